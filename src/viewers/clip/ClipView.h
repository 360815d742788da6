// The clip view: the scrolling view that shows one frame of a clip in a clip window. It owns where
// the image sits (ClipViewGeometry), what is shown of it (the display channel and the field view,
// ClipDisplay) and which frame (the clip's current frame), and draws it into its window:
//
//   DrawSelf    the visible part of the view
//     direct    at 100 % with the image covering the whole frame: the frame's visible rectangle
//               straight to the window, no temporary port
//     offscreen otherwise: one port of the frame's size (kept while the size stays) gets the
//               canvas colour, the black line around the image and the image placed and scaled by
//               the transform blit, then goes to the window in one copy
//
// Every view is on one program-wide list whose last entry is the frontmost view (the one menu
// commands, tools and palettes address); activating a window moves its view there.
//
// The view has no clip geometry of its own: without a clip it draws nothing and the operations
// that need the clip throw 'nilP'.
#pragma once

#include <vector>

#include "clip/Clip.h"
#include "platform/classlib/LBroadcaster.h"
#include "platform/classlib/LView.h"
#include "viewers/clip/ClipDisplay.h"
#include "viewers/clip/ClipViewGeometry.h"

class LCommander;
class LScrollBar;
class LWindow;

enum : MessageT { msg_FrontmostClipViewChanged = 5022 };

class ClipView : public LView, public LListener {
 public:
  explicit ClipView(const SPaneInfo& info);
  ~ClipView() override;

  // --- The view list.
  static ClipView* GetFrontmost();
  static void MakeFrontmost(ClipView* view);
  static const std::vector<ClipView*>& GetViewList();
  // Broadcast through it when the frontmost view changes or a view goes; null: nothing is sent.
  static void SetFrontmostBroadcaster(LBroadcaster* broadcaster);

  // --- Clip and document.
  void SetClip(const ClipRef& clip);
  Clip& GetClip() const { return *mClip.GetClip(); }  // 'nilP' without one
  bool HasClip() const { return mClip.HasClip(); }
  void SetDocument(LCommander* document) { mDocument = document; }
  LCommander* GetDocument() const { return mDocument; }
  // The clip's frame bounds (image coordinates; the frame ports' size).
  void GetImageRect(Rect& out) const;

  // --- Geometry.
  const ClipViewGeometry& GetGeometry() const { return mGeometry; }
  float GetZoom() const { return mGeometry.GetZoom(); }
  double GetHitTolerance() const { return HitTolerance(mGeometry.GetZoom()); }
  // Zooms about the frame's centre. Unless keepWindowSize, the window is sized to the zoomed
  // image (ResizeWindowForImage).
  void SetZoom(float zoom, bool absolute, bool redraw, bool snap, bool keepWindowSize);
  void ZoomTo100() { SetZoom(1.0f, true, true, true, false); }
  void ToggleCanvas();
  bool IsCanvasShown() const { return mGeometry.IsCanvasShown(); }
  void ScrollTo(SInt32 h, SInt32 v);
  void ScrollBy(SInt32 dh, SInt32 dv) {
    ScrollTo(mGeometry.GetScrollH() + dh, mGeometry.GetScrollV() + dv);
  }
  void ScrollToImagePoint(SInt32 h, SInt32 v);
  void ResizeFrameBy(SInt16 dWidth, SInt16 dHeight) override;
  // Lays the image out again for the current frame size and zoom.
  void LayOut();
  // The content size of the window that shows the zoomed image whole (limited by the window's
  // maximum); the window's own layout places the view and its bars in it.
  void ResizeWindowForImage();
  void SetScrollBars(LScrollBar* horizontal, LScrollBar* vertical);

  // --- Display.
  SInt32 GetDisplayChannel() const { return mDisplay.channel; }
  void SetDisplayChannel(SInt32 channel, bool refresh);
  SInt32 GetFieldMode() const { return mDisplay.fieldMode; }
  void SetFieldMode(SInt32 mode, bool refresh);
  const RGBColor& GetCanvasColor() const { return mCanvasColor; }
  void SetCanvasColor(const RGBColor& color) { mCanvasColor = color; }
  void SetOverlay(const RGBColor& color, SInt32 opacity);

  // --- Current frame.
  SInt32 GetCurrentFrame() const { return GetClip().GetCurrentFrame(); }
  // Makes the frame current (clamped into the in/out range) and shows it.
  void SetCurrentFrame(SInt32 frame, bool updateInfo, bool redraw);
  // Wraps into the loaded range first; a negative frame or an empty loaded range throws -1.
  void ShowFrame(SInt32 frame, SInt32 fieldMode);
  // One frame, or one field while fields are shown, wrapping inside the in/out range.
  void StepFrame(bool backward, bool redraw);
  // The clip's loaded range first ... last (-1 when first > last); with updatePlayer the player
  // palette shows it.
  void SetLoadedRange(SInt32 first, SInt32 last, bool updatePlayer);
  // The frame pane (a caption given by the window) follows the current frame.
  void SetFramePane(LPane* pane) { mFramePane = pane; }
  void UpdateFramePane();

  // --- Updates. Painting adds what it changed (clip coordinates, 32 bits: the cut to the
  // Toolbox's 16 bits comes only when drawn); Update redraws it and empties it. While a
  // ClipViewUpdateLock holds the view, Update (false) only notes that one is due, and the last
  // release runs it once: a stroke's many small updates become one.
  void AddDamage(const LongRect& clipRect);
  const LongRect& GetPendingDamage() const { return mDamage; }
  void Update(bool live);
  SInt32 GetUpdateLockCount() const { return mUpdateLocks; }
  bool IsUpdatePending() const { return mUpdatePending; }

  // --- Drawing.
  void DrawSelf() override;
  // Has the view drawn by the window's next update: outside one the window's port is not the
  // current port, so the drawing waits for it (it comes before any other input is handled).
  void DrawNow();
  void Activate() override;
  void ListenToMessage(MessageT message, void* ioParam) override;

 private:
  void SyncScrollBars();
  void DrawVisible();

  ClipViewGeometry mGeometry;
  ClipDisplaySettings mDisplay;
  ClipRef mClip;
  LCommander* mDocument = nullptr;
  RGBColor mCanvasColor{40000, 40000, 40000};
  LScrollBar* mScrollH = nullptr;
  LScrollBar* mScrollV = nullptr;
  LPane* mFramePane = nullptr;
  GrPortPtr mOffscreen;            // the offscreen path's port, of the frame's size
  LongRect mDamage{0, 0, -1, -1};  // empty: right before left
  SInt32 mUpdateLocks = 0;
  bool mUpdatePending = false;
  friend class ClipViewUpdateLock;
};

// Holds a view's updates for its scope (the view may be null).
class ClipViewUpdateLock {
 public:
  explicit ClipViewUpdateLock(ClipView* view);
  ~ClipViewUpdateLock();
  ClipViewUpdateLock(const ClipViewUpdateLock&) = delete;
  ClipViewUpdateLock& operator=(const ClipViewUpdateLock&) = delete;

 private:
  ClipView* mView;
};

enum : MessageT { msg_FilmDied = 9876 };

// The paint canvas's place in the view hierarchies ('film'): the clip view with the canvas's
// hooks, which come with the paint tools. Each canvas has a token unique within the run (what
// streams name it by) and tells its listeners msg_FilmDied when it goes.
class FilmClass : public ClipView, public LBroadcaster {
 public:
  static constexpr ClassIDT class_ID = 'film';
  explicit FilmClass(const SPaneInfo& info);
  ~FilmClass() override;
  ClassIDT GetClassID() const override { return class_ID; }

  UInt32 GetFilmToken() const { return mToken; }
  // The open canvas of a token, or null.
  static FilmClass* FindByToken(UInt32 token);

  // Which channels painting writes (clip/PaintChannel.h).
  SInt32 GetPaintChannel() const { return mPaintChannel; }
  void SetPaintChannel(SInt32 channel) { mPaintChannel = channel; }

  // A mouse-down on the canvas goes to the program's tool dispatch (the paint tools install it);
  // without one the click does nothing.
  using ClickHandler = void (*)(FilmClass& canvas, const SMouseDownEvent& event);
  static void SetClickHandler(ClickHandler handler);
  void ClickSelf(const SMouseDownEvent& event) override;
  // A point of the canvas's frame (local coordinates) in canvas pixels, as floats.
  void LocalToImageFloat(Point local, float& x, float& y) const;

 private:
  UInt32 mToken;
  SInt32 mPaintChannel = 0;
};
