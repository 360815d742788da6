// Panes: rectangles of a window that draw themselves and take clicks. A pane's frame is kept in its
// window's port coordinates; "local" coordinates are relative to the frame's top-left corner, which
// is what a pane's click handling receives. Visibility, enabling and activity are each the pane's
// own flag combined with its super view's state, so hiding or disabling a view reaches everything
// inside.
#pragma once

#include "platform/classlib/LAttachment.h"
#include "platform/classlib/LBroadcaster.h"
#include "platform/toolbox/MacTypes.h"

using PaneIDT = SInt32;
using ClassIDT = OSType;

enum : PaneIDT { PaneIDT_Undefined = -1, PaneIDT_Unspecified = 0 };

class LView;
class LWindow;
class ViewBackend;

struct SPaneInfo {
  PaneIDT paneID = PaneIDT_Unspecified;
  SInt16 width = 0;
  SInt16 height = 0;
  bool visible = true;
  bool enabled = true;
  SInt32 left = 0;  // relative to the super view's frame
  SInt32 top = 0;
  SInt32 userCon = 0;
  LView* superView = nullptr;
};

// What a click hands to the pane that takes it.
struct SMouseDownEvent {
  Point whereWindow;  // port coordinates of the window
  Point whereLocal;   // relative to the clicked pane's frame
  EventRecord macEvent;
  Boolean delaySelect;
};

class LPane : public virtual LAttachable {
 public:
  static constexpr ClassIDT class_ID = 'pane';

  explicit LPane(const SPaneInfo& info);
  ~LPane() override;  // leaves its super view

  virtual ClassIDT GetClassID() const { return class_ID; }
  PaneIDT GetPaneID() const { return mPaneID; }
  void SetPaneID(PaneIDT id) { mPaneID = id; }
  SInt32 GetUserCon() const { return mUserCon; }
  void SetUserCon(SInt32 userCon) { mUserCon = userCon; }

  LView* GetSuperView() const { return mSuperView; }
  virtual void PutInside(LView* superView);
  LWindow* GetWindow() const;  // the window the pane is in, or null
  ViewBackend* GetBackend() const;

  // Geometry, in the window's port coordinates.
  void GetFrame(Rect& outFrame) const;
  Rect GetFrameRect() const;
  Point GetFrameLocation() const { return Point{SInt16(mFrameTop), SInt16(mFrameLeft)}; }
  SInt16 GetWidth() const { return mWidth; }
  SInt16 GetHeight() const { return mHeight; }
  virtual void MoveBy(SInt32 dh, SInt32 dv);
  virtual void ResizeFrameBy(SInt16 dWidth, SInt16 dHeight);
  void ResizeFrameTo(SInt16 width, SInt16 height) {
    ResizeFrameBy(width - mWidth, height - mHeight);
  }
  bool PointIsInFrame(SInt32 h, SInt32 v) const;
  void PortToLocalPoint(Point& ioPoint) const;
  void LocalToPortPoint(Point& ioPoint) const;

  // State: the pane's own flag and its super view's state.
  bool IsVisible() const;
  bool IsEnabled() const;
  bool IsActive() const;
  virtual void Show();
  virtual void Hide();
  virtual void Enable();
  virtual void Disable();
  virtual void Activate();
  virtual void Deactivate();
  void SetVisible(bool visible) { visible ? Show() : Hide(); }
  void SetEnabled(bool enabled) { enabled ? Enable() : Disable(); }

  // Called when the super view's state changes, so native parts can follow.
  virtual void SuperShow() { StateChanged(); }
  virtual void SuperHide() { StateChanged(); }
  virtual void SuperEnable() { StateChanged(); }
  virtual void SuperDisable() { StateChanged(); }
  virtual void SuperActivate() { StateChanged(); }
  virtual void SuperDeactivate() { StateChanged(); }

  // Value and descriptor; a plain pane has neither (value 0, empty text).
  virtual SInt32 GetValue() const { return 0; }
  virtual void SetValue(SInt32 /*value*/) {}
  virtual StringPtr GetDescriptor(Str255 outDescriptor) const;
  virtual void SetDescriptor(ConstStr255Param /*descriptor*/) {}

  // Clicks: the deepest visible, enabled pane under the port point takes it.
  virtual LPane* FindSubPaneHitBy(SInt32 h, SInt32 v) const;
  virtual LPane* FindPaneByID(PaneIDT id);
  // The pane's click: attachments see msg_Click first.
  virtual void Click(SMouseDownEvent& event);
  virtual void ClickSelf(const SMouseDownEvent& /*event*/) {}
  virtual void ContextClick(SMouseDownEvent& event);
  virtual void MiddleClick(SMouseDownEvent& event);
  virtual void EventMouseUp(const EventRecord& /*event*/) {}
  // The cursor over the pane: the arrow unless the pane shows its own.
  virtual void AdjustMouse(Point portPoint, const EventRecord& event);
  // The pane that received the last click (for mouse-up), or null.
  static LPane* GetLastPaneClicked() { return sLastPaneClicked; }
  static void SetLastPaneClicked(LPane* pane) { sLastPaneClicked = pane; }

  // Drawing; a view draws its subpanes after itself. The region is the update area, or null for
  // all.
  virtual void Draw(const Rect* updateArea);
  virtual void DrawSelf() {}
  void Refresh();
  // Called once the whole hierarchy it belongs to has been read.
  virtual void FinishCreate() { FinishCreateSelf(); }
  virtual void FinishCreateSelf() {}

  // How many times the pane drew itself (a cheap check for tests and the headless backend).
  SInt32 GetDrawCount() const { return mDrawCount; }

 protected:
  friend class LView;
  virtual void StateChanged() {}
  SInt32 mDrawCount = 0;

 private:
  PaneIDT mPaneID;
  SInt32 mUserCon;
  LView* mSuperView = nullptr;
  SInt32 mFrameLeft = 0;  // port coordinates
  SInt32 mFrameTop = 0;
  SInt16 mWidth;
  SInt16 mHeight;
  bool mVisible;
  bool mEnabled;
  bool mActive = true;
  static LPane* sLastPaneClicked;
};
