// Two read-outs of what the user looks at. The Info palette's view ('IVew') shows the image
// position under the mouse and that pixel's colour while the mouse moves over a canvas; the zoom
// pane ('info', at the left end of a clip or composition window's bottom strip) shows the view's
// zoom, and while the mouse is held on it, the clip's frame size, depth and memory per frame in a
// box over the view's bottom-left corner.
#pragma once

#include <array>
#include <string>

#include "platform/classlib/LView.h"

class ClipView;
class FastCaption;

struct InfoValues {
  SInt32 x = 0, y = 0, r = 0, g = 0, b = 0, a = 0;
};

class InfoView : public LView {
 public:
  static constexpr ClassIDT class_ID = 'IVew';
  explicit InfoView(const SPaneInfo& info) : LView(info) {}
  ClassIDT GetClassID() const override { return class_ID; }

  // Finds the value captions 1 to 6 (x, y, R, G, B, A); a missing one, or one that is not a
  // FastCaption, throws -1. Each erases before drawing, so a shorter number leaves no trace.
  void FinishCreateSelf() override;
  // Shows the values unless the position is the one last shown (the first call always shows).
  // Nothing before the captions are found.
  void SetValues(const InfoValues& values);

 private:
  std::array<FastCaption*, 6> mCaptions{};
  SInt32 mLastX = 0, mLastY = 0;
  bool mShown = false;
};

// The Info palette's view the canvases feed: the application lends the link up the windows'
// commander chain, and fills it in when it builds the palette. None lent (or none filled): no
// read-out.
struct InfoPaletteLink {
  InfoView* view = nullptr;
};

class InfoPane : public LPane {
 public:
  static constexpr ClassIDT class_ID = 'info';
  explicit InfoPane(const SPaneInfo& info) : LPane(info) {}
  ClassIDT GetClassID() const override { return class_ID; }

  // The view it reports on (borrowed); the window hands it over when it is built.
  void SetView(ClipView* view) { mView = view; }
  ClipView* GetView() const { return mView; }

  void DrawSelf() override;
  // Shows the frame information box until the button is up (nothing without a view; 'nilP' for
  // a view without a clip).
  void ClickSelf(const SMouseDownEvent& event) override;
  // A point hits the pane only while it is enabled and active.
  LPane* FindSubPaneHitBy(SInt32 h, SInt32 v) const override;

 private:
  ClipView* mView = nullptr;
};

// What the zoom pane shows: the zoom times 100, truncated, then "%" (0.333: "33%").
std::string InfoZoomText(float zoom);
// The memory of one frame in units of 1024 bytes: depth / 8 x width x height / 1024, truncated.
SInt32 InfoFrameMemoryK(SInt32 width, SInt32 height, SInt32 depth);
// The four lines of the held zoom pane's box.
std::array<std::string, 4> InfoFrameLines(SInt32 width, SInt32 height, SInt32 depth);

void RegisterInfoClasses();
