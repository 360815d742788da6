// Captions of the program: ClickCaption reports single and double clicks to its listeners;
// FastCaption draws a new text at once (read-outs that change often), erasing first when asked;
// MovingCaption is a FastCaption that moves sideways (the timing strip). All draw their text
// themselves, on the window's background.
#pragma once

#include "platform/classlib/LBroadcaster.h"
#include "platform/classlib/LControl.h"

struct SViewRecord;

class ClickCaption : public LCaption {
 public:
  static constexpr ClassIDT class_ID = 'ClkC';
  ClickCaption(const SPaneInfo& info, ConstStr255Param text);
  ClassIDT GetClassID() const override { return class_ID; }

  // The second click of a double click without Shift: the double-click message (nothing when
  // it is 0); any other click: the single-click message (also when 0). The caption is the
  // parameter.
  void ClickSelf(const SMouseDownEvent& event) override;
  void DrawSelf() override;

  void SetDoubleClickMessage(MessageT message) { mDoubleClickMessage = message; }
  void SetSingleClickMessage(MessageT message) { mSingleClickMessage = message; }
  bool IsHilited() const { return mHilite; }

 private:
  bool mHilite = false;
  MessageT mDoubleClickMessage = 'DBLc';
  MessageT mSingleClickMessage = 'Sngl';
};

class FastCaption : public LCaption {
 public:
  static constexpr ClassIDT class_ID = 'Fcap';
  FastCaption(const SPaneInfo& info, ConstStr255Param text);
  ClassIDT GetClassID() const override { return class_ID; }

  // The number as decimal text.
  void SetValue(SInt32 value) override;
  // Stores the text and draws it at once (erasing the frame first when asked).
  void SetDescriptor(ConstStr255Param text) override;
  void ClickSelf(const SMouseDownEvent& event) override;
  void DrawSelf() override;
  void SetEraseFirst(bool eraseFirst) { mEraseFirst = eraseFirst; }

 private:
  bool mEraseFirst = false;
  MessageT mClickMessage = 0;
};

class MovingCaption : public FastCaption {
 public:
  static constexpr ClassIDT class_ID = 'Mcap';
  using FastCaption::FastCaption;
  ClassIDT GetClassID() const override { return class_ID; }
  // Erases the caption where it is and puts its frame's left edge at port x; with `refresh` it is
  // drawn there on the next update.
  void MoveToX(SInt32 x, bool refresh);
};

// Paints the frame in the window's background (white on a section title strip) and draws the
// text flush left.
void DrawCaptionText(const LPane& pane, ConstStr255Param text, bool invert);
