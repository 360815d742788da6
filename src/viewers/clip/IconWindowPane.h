// The pane of the small "Icon" window (view hierarchy 5025) that stands for a minimised clip
// window: a thumbnail of the clip's current frame, and a click on it asks for the clip window back.
#pragma once

#include "platform/classlib/LBroadcaster.h"
#include "platform/classlib/LPane.h"

class ClipView;

enum : ResID { kIconWindowID = 5025 };
enum : PaneIDT { kIconWindowPaneID = 1 };
enum : MessageT {
  msg_ClipWindowMinimize = 40015,  // the clip window's minimise box
  msg_IconWindowExpand = 40016,    // a click on the icon pane
};

class IconWindowPane : public LPane, public LBroadcaster {
 public:
  static constexpr ClassIDT class_ID = 'IWPn';
  explicit IconWindowPane(const SPaneInfo& info);
  ~IconWindowPane() override;
  ClassIDT GetClassID() const override { return class_ID; }

  // Not owned: the clip document that made the window outlives it.
  void SetSourceView(ClipView* view) { mSourceView = view; }
  ClipView* GetSourceView() const { return mSourceView; }

  // The source view's current frame stretched over the pane (a cross without one), outlined.
  void DrawSelf() override;
  // Every click, whatever its count, broadcasts msg_IconWindowExpand.
  void ClickSelf(const SMouseDownEvent& event) override;

  // Icon panes alive: where the next icon window goes.
  static SInt32 CountInstances() { return sInstanceCount; }

 private:
  ClipView* mSourceView = nullptr;
  static SInt32 sInstanceCount;
};

// Where the n-th icon window (counted from 0) goes on a screen of the given size: tiles of the
// window's size and 5 pixels apart in columns from 75 pixels in, below the menu bar; rows wrap to
// the top when the screen is full. Top-left corner of the window.
Point IconWindowTile(SInt32 n, SInt16 width, SInt16 height, SInt16 screenWidth, SInt16 screenHeight,
                     SInt16 menuBarHeight);

// Registers 'IWPn' with the view reader.
void RegisterIconWindowPaneClass();
