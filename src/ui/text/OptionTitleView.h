// The title strip of a collapsible section of a palette: a white strip with a black outline and a
// disclosure triangle at the left that points right while the section is closed and down while it
// is open. The title's text is a caption inside the strip (and some strips hold a pop-up on their
// right); the strip draws only itself. It starts open whatever its record holds: the palette that
// owns it sets the state it keeps in the preferences.
//
// A click on the triangle is tracked while the button is held: the triangle shows pressed while
// the mouse is over it and normal while it is not. A release elsewhere leaves everything as it
// was; a release over it turns the triangle through its half-turned look to the new state, then
// the open flag turns over and 'Drop' goes out with the strip itself. The owner shows or hides
// the section; the strip lays out nothing. A click beside the triangle does nothing.
#pragma once

#include "platform/classlib/LBroadcaster.h"
#include "platform/classlib/LView.h"

struct SViewRecord;

class OptionTitleView : public LView, public LBroadcaster {
 public:
  static constexpr ClassIDT class_ID = 'Optl';
  static constexpr MessageT kDropMessage = 'Drop';
  // The triangle's looks, numbered as the class library's disclosure icon family; kBlank is the
  // white square the turn paints between two looks.
  enum Triangle : SInt16 {
    kBlank = 0,
    kClosed = 800,
    kClosedPressed = 801,
    kOpen = 802,
    kOpenPressed = 803,
    kHalfTurned = 804,
  };
  // Ticks each look of the turn stays.
  static constexpr UInt32 kTurnTicks = 4;

  // The record's pane fields only.
  OptionTitleView(const SViewRecord& record, LView* superView);
  ClassIDT GetClassID() const override { return class_ID; }

  bool IsOpen() const { return mOpen; }
  // Redraws; broadcasts nothing.
  void SetOpen(bool open);
  // Where the triangle is hit, from the strip's top-left corner; its look is drawn 2 pixels
  // higher (16 by 16 over the 16 by 12 rectangle).
  const Rect& GetTriangleRect() const { return mTriangleRect; }
  Triangle GetShownTriangle() const { return mShown; }
  void ClickSelf(const SMouseDownEvent& event) override;
  void DrawSelf() override;

 protected:
  // Shows one look at once (outside an update).
  virtual void ShowTriangle(Triangle look);

 private:
  bool InTriangle(Point port) const;
  void DrawTriangle(Triangle look) const;

  bool mOpen = true;
  Rect mTriangleRect{2, 2, 14, 18};  // top, left, bottom, right
  Triangle mShown;
};
