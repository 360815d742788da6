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

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/streams/ObjectID.h"
#include "clip/Clip.h"
#include "paint/select/CanvasSelection.h"
#include "platform/classlib/LBroadcaster.h"
#include "platform/classlib/LDragAndDrop.h"
#include "platform/classlib/LPeriodical.h"
#include "platform/classlib/LView.h"
#include "roto/XRegion.h"
#include "viewers/clip/ClipDisplay.h"
#include "viewers/clip/ClipViewGeometry.h"

class CompGraph;
class CColorIconPopupButton;
class CompLayer;
class LCommander;
class LScrollBar;
class LWindow;
struct MarqueeStyle;

enum : MessageT { msg_FrontmostClipViewChanged = 5022 };

class ClipView : public LView, public LListener {
 public:
  explicit ClipView(const SPaneInfo& info);
  ~ClipView() override;

  // --- The view list.
  static ClipView* GetFrontmost();
  static void MakeFrontmost(ClipView* view);
  // This view made the frontmost, the frontmost's listeners told when that changed it.
  void BecomeFrontmost();
  static const std::vector<ClipView*>& GetViewList();
  // Broadcast through it when the frontmost view changes or a view goes; null: nothing is sent.
  static void SetFrontmostBroadcaster(LBroadcaster* broadcaster);

  // --- Clip and document.
  void SetClip(const ClipRef& clip);
  Clip& GetClip() const { return *mClip.GetClip(); }  // 'nilP' without one
  bool HasClip() const { return mClip.HasClip(); }
  // A composition's canvas (its clip is the composition's output, not footage).
  virtual bool IsCompositionCanvas() const { return false; }
  // A composition canvas's composition is marked playing for the time the player plays it.
  virtual void SetCompositionPlaying(bool /*playing*/) {}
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
  // The window's Hide Screen mode (AWindow); 'nilP' when the view is not in a clip window.
  bool IsScreenHidden() const;
  void SetHideScreen(bool on);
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
  // How many image pixels one pixel of the frame port stands for on each axis: 1 for a clip; a
  // composition rendered at reduced resolution shows its smaller frame at the image's size
  // (ReducedFrameCopies).
  virtual float GetDisplayScale() const { return 1.0f; }
  // The same as a whole power of two, 1 to 8.
  SInt32 GetDisplayScaleFactor() const;
  SInt32 GetDisplayChannel() const { return mDisplay.channel; }
  void SetDisplayChannel(SInt32 channel, bool refresh);
  SInt32 GetFieldMode() const { return mDisplay.fieldMode; }
  void SetFieldMode(SInt32 mode, bool refresh);
  const RGBColor& GetCanvasColor() const { return mCanvasColor; }
  void SetCanvasColor(const RGBColor& color) { mCanvasColor = color; }
  void SetOverlay(const RGBColor& color, SInt32 opacity);
  // Whether the neighbouring frames show under the current one; the paint canvas's switch.
  virtual bool IsOnionSkinShown() const { return false; }
  // The display preferences' onion skin, as the view's window finds it (OnionSkinSource).
  OnionSkinSettings GetOnionSkinSettings() const;

  // --- Viewer region (the Viewer tool's): an area of the view, in view coordinates, that a
  // change of frame redraws while the rest keeps the frame shown before, so that the artist
  // compares the area across frames against a still surround. It moves with the image's origin
  // and scales with the zoom; its outline shows over the image while the outline flag is set.
  XRegion* GetViewerRegion() const { return mViewerRegion.get(); }
  void SetViewerRegion(std::unique_ptr<XRegion> region);
  void DeleteViewerRegion();
  // Cleared while a full redraw is wanted (a tool's click, the hand's scroll).
  bool IsViewerRegionEnabled() const { return mViewerRegionEnabled; }
  void SetViewerRegionEnabled(bool on) { mViewerRegionEnabled = on; }
  bool IsViewerOutlineChanged() const { return mViewerOutlineChanged; }
  void SetViewerOutlineChanged(bool on) { mViewerOutlineChanged = on; }
  bool IsViewerOutlineShown() const { return mViewerOutlineShown; }
  void SetViewerOutlineShown(bool on) { mViewerOutlineShown = on; }

  // --- Current frame.
  SInt32 GetCurrentFrame() const { return GetClip().GetCurrentFrame(); }
  // Makes the frame current (clamped into the in/out range) and shows it. With updateInfo, a new
  // frame of a clip whose compositions follow it is announced (msg_ClipFollowFrame).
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
  // The zoom pane (given by the window) is drawn again when the zoom changes.
  void SetZoomPane(LPane* pane) { mZoomPane = pane; }
  // The window's field indicator 'Vido' shows the field on display (0 whole frames, else the
  // field's place in time); redrawn, and set without broadcasting, so it changes no display.
  // Nothing when the window holds no indicator.
  void UpdateChannelIndicator();
  // The window's view-mode button 'VewB' shows the display channel (ViewModeForChannel), set
  // without broadcasting. Nothing when the window holds no such button.
  void UpdateViewModeButton();

  // --- Updates. Painting adds what it changed (clip coordinates, 32 bits: the cut to the
  // Toolbox's 16 bits comes only when drawn); Update redraws it and empties it. While a
  // ClipViewUpdateLock holds the view, Update (false) only notes that one is due, and the last
  // release runs it once: a stroke's many small updates become one.
  void AddDamage(const LongRect& clipRect);
  const LongRect& GetPendingDamage() const { return mDamage; }
  void Update(bool live);
  SInt32 GetUpdateLockCount() const { return mUpdateLocks; }
  // The video mirror (VideoMirror.h) gets the current frame after the view draws, shows another
  // frame and after an ordinary update; after an immediate one only with live paint updating on
  // or Alt down. Nothing unless this is the mirrored view.
  void SendToVideoMirror();
  // The same after painting, whose strokes change the pixels under one rise of the change count.
  void SendPaintedToVideoMirror();
  bool IsVideoMirrorHeld() const { return mMirrorHeld; }
  bool IsUpdatePending() const { return mUpdatePending; }

  // --- Drawing.
  void DrawSelf() override;
  // The current frame as the clip keeps it (no display channel, zoom or overlays); empty without
  // a clip.
  GrPortPtr GetFramePort() const;
  // Has the view drawn by the window's next update: outside one the window's port is not the
  // current port, so the drawing waits for it (it comes before any other input is handled).
  void DrawNow();
  void Activate() override;
  // A window's activation reaches its panes here rather than through Activate.
  void SuperActivate() override;
  void ListenToMessage(MessageT message, void* ioParam) override;

 protected:
  // The frame port drawn for the current frame: the frame itself here; the canvas lays its
  // floating selection and selection outline on a copy.
  virtual GrPortPtr PrepareShownFrame(const GrPortPtr& frame) { return frame; }
  // Told after SetCurrentFrame made a frame current, before it is shown.
  virtual void CurrentFrameSet() {}
  // A point of the window's port in view coordinates.
  void PortToView(Point port, SInt32& h, SInt32& v) const;
  // What a view draws over the frame goes into the port that then goes to the window whole (its
  // coordinates are local: view minus the scroll position); a view that draws anything says so,
  // and its frame then never takes the direct path.
  virtual bool DrawsOverlays() const { return false; }
  virtual void DrawOverlays(const GrPortPtr& /*local*/) {}

 private:
  void SyncScrollBars();
  void DrawVisible();
  // The region's outline into the local port (view minus the scroll position).
  void DrawViewerOutline(const GrPortPtr& local);

  ClipViewGeometry mGeometry;
  ClipDisplaySettings mDisplay;
  ClipRef mClip;
  LCommander* mDocument = nullptr;
  RGBColor mCanvasColor{40000, 40000, 40000};
  LScrollBar* mScrollH = nullptr;
  LScrollBar* mScrollV = nullptr;
  LPane* mFramePane = nullptr;
  LPane* mZoomPane = nullptr;
  GrPortPtr mOffscreen;            // the offscreen path's port, of the frame's size
  LongRect mDamage{0, 0, -1, -1};  // empty: right before left
  SInt32 mUpdateLocks = 0;
  bool mUpdatePending = false;
  std::unique_ptr<XRegion> mViewerRegion;
  bool mViewerRegionEnabled = true;
  bool mViewerOutlineChanged = false;
  bool mViewerOutlineShown = true;
  // A new frame made current: the next draw renews only the viewer region, when there is one.
  bool mFrameChanged = false;
  // An immediate update left the mirror out: the next ordinary one sends.
  bool mMirrorHeld = false;
  friend class ClipViewUpdateLock;
};

// Holds a view's updates for its scope (the view may be null).
// A's share of frame i in Blend Frames over first .. last: (1 - (i - first + 1) / (last - first))
// x 65535, truncated (first = 5, last = 8: frame 5 2/3, frame 6 1/3, frame 7 0).
UInt16 BlendFramesWeight(SInt32 i, SInt32 first, SInt32 last);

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
//
// The selection's outline marches: it is drawn over the zoomed frame at the screen's scale with
// every redraw, and the canvas's idle task redraws the view whenever the outline's next step is
// due (every 3 ticks), each step turning the stripe pattern by one row.
class FilmClass : public ClipView, public LBroadcaster, public LDropArea {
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
  // A clip set "Transparent" keeps its alpha for the transparency it shows: painting may not
  // write RGBA into it (the RGBA choice falls back to RGB). False without a clip.
  bool IsRGBAPaintBlocked() const { return HasClip() && GetClip().GetTransparent(); }

  // Whether the frames shown may be painted: not while a scaled proxy stands in for them, nor
  // while the footage shown (the proxy file in proxy-file mode, else the main footage) is
  // unavailable. 'nilP' without a clip.
  virtual bool CanEditFrames() const;
  // The same test of a clip's frames, for a canvas that paints another clip's.
  static bool ClipFramesEditable(const Clip& clip);
  // What the paint tools paint: the clip, its frame number and the pixel of that frame under a
  // point of the canvas. A clip's canvas paints its own current frame; a composition's canvas
  // paints the source of the layer being painted, at the frame and place it shows. Null clip:
  // nothing to paint.
  virtual Clip* GetPaintClip() const { return HasClip() ? &GetClip() : nullptr; }
  Clip& PaintClip() const;  // 'nilP' without one
  // 'nilP' without a paint clip.
  virtual SInt32 GetCurrentFrameNumber() const { return GetCurrentFrame(); }
  virtual void LocalToPaintImage(Point local, float& x, float& y) const {
    LocalToImageFloat(local, x, y);
  }
  // Where a paint-image point shows in the canvas's image: the same point on a clip's canvas,
  // placed as the paint layer is on a composition's. An affine map (callers may take it from three
  // points).
  virtual void PaintImageToImage(double x, double y, double& ix, double& iy) const {
    ix = x;
    iy = y;
  }
  // The composition a composition's canvas shows (its layers are the super clone's sources
  // there); null on a clip's canvas.
  virtual CompGraph* GetPaintComposition() const { return nullptr; }
  // Whether a press goes to the program's tools (true) or to the canvas's own handling (a
  // composition's layers and handles); the tool registry gives the test (CanvasHooks).
  using CanvasToolQuery = bool (*)();
  bool IsCanvasToolChosen() const;

  // Onion skin (command 26002): switched here, shown by the window's toggle 'Onon' (set without
  // broadcasting) and drawn at once.
  bool IsOnionSkinShown() const override { return mOnionSkin; }
  void ToggleOnionSkin();

  // --- The linked layer (CanvasLayerLink.cpp): the composition layer of this clip whose
  // rotosplines the canvas draws and edits. Until one is chosen (the window's layer popup 'OPop',
  // LinkLayer), the canvas follows the layer the program's follower answers (the one the
  // rotospline palette shows, else the clip's top layer); "None" chosen links none. The popup
  // lists "None", then every layer of the clip in the project, the last first, the one in use
  // marked; the window's title names that layer. A composition's canvas has no link.
  struct LayerLinkServices {
    // The layers of the canvas's clip in the popup's order.
    std::vector<CompLayer*> (*layersOfClip)(const FilmClass& canvas) = nullptr;
    CompLayer* (*followedLayer)(const FilmClass& canvas) = nullptr;
    // After a layer (or none) was linked: the palette shows it, its composition selects it.
    void (*linked)(FilmClass& canvas, CompLayer* layer) = nullptr;
  };
  // The services are found up the commander chain of the canvas's window.
  bool IsLayerLinkChosen() const { return mLinkChosen; }
  // The layer in use: the chosen one (null for "None" or when it is gone), else the followed.
  CompLayer* GetLinkedLayer() const;
  // Links the layer (null: none) as the popup's choice does; 'FmLA' is broadcast every time.
  void LinkLayer(CompLayer* layer);
  // The chosen link as ids, to be kept with the window's layout: false when none was chosen
  // (the canvas follows); `graph` and `layer` are invalid for "None".
  bool GetChosenLayerLink(ObjectID& graph, ObjectID& layer) const;
  // A kept link put back as the window opens: the layer is found through the project when used
  // (gone since: none), the popup and title follow; nothing is broadcast.
  void RestoreLayerLink(const ObjectID& graph, const ObjectID& layer);
  // The popup's item n: 1 none, 2.. the listed layers; any other item changes nothing, and so
  // does the layer already in use.
  void ChooseLayerPopupItem(SInt32 item);
  // The popup's items and the title made again when the project's layers, their names or the
  // layer in use changed (the idle task's turn; cheap when nothing did).
  void SyncLayerLink();
  // "clip (composition, Layer-n)" for the layer in use, the clip's name without one.
  std::string BuildLayerTitle() const;
  // The popup's texts as they stand, item 1 first, and the item marked (0 none).
  const std::vector<std::string>& GetLayerPopupTexts() const { return mPopupTexts; }
  SInt32 GetLayerPopupMark() const { return mPopupMark; }
  // The layer popup's choice ('OPop'), then the clip view's messages.
  void ListenToMessage(MessageT message, void* ioParam) override;

  // --- Picture drops (CanvasPictureDrop.cpp): 'PICT' bytes or a picture file dropped on the
  // canvas are drawn into the current frame, scaled to it; with one channel shown, the
  // picture's grey goes into that channel alone. One undo step, and the frame is told changed;
  // a picture that cannot be read changes nothing.
  LPane* GetDropPane() override { return this; }
  bool ItemIsAcceptable(const SDragItem& item) override;
  bool ReceiveDragItems(const SDragData& drag) override;

  // --- Selection (FilmSelection.cpp). Image coordinates. The steps that change the frame
  // (lifting, dropping, cutting, pasting) post one undo step each to the document's chain.
  const CanvasSelection& GetSelection() const { return mSelection; }
  // Undo and redo put a kept state back.
  void RestoreSelection(const CanvasSelection& state);
  bool HasSelection() const { return mSelection.HasSelection(); }
  bool HasFloatingSelection() const { return mSelection.IsFloating(); }
  bool PointInSelection(SInt32 h, SInt32 v) const { return mSelection.PointInSelection(h, v); }
  // A rectangle selected in place of the selection (a floating one is dropped first).
  void SelectRect(const Rect& imageRect);
  // Drops a floating selection, then selects nothing.
  void SelectNone();
  // The whole frame selected (a floating selection is dropped first).
  void SelectAll();
  // The selection turned inside out (a floating one dropped first); nothing without one.
  void InvertSelection();
  // Hide/Show Selection: the outline is not drawn while hidden; the selection still acts.
  void ToggleSelectionHidden();
  bool IsSelectionHidden() const { return mSelectionHidden; }
  // Auto Load Selection: commands over a range take each other frame's alpha as its selection.
  void SetAutoLoadSelection(bool on) { mAutoLoadSelection = on; }
  bool IsAutoLoadSelection() const { return mAutoLoadSelection; }
  // Lifts the committed selection (nothing without one); true when a selection floats after.
  bool FloatSelection(bool keepSource);
  // Lifts the selection when needed and moves it by image pixels.
  void NudgeFloatingSelection(SInt32 dh, SInt32 dv, bool keepSource);
  // Follows the mouse from a point of the window's port while the button is down.
  void DragFloatingSelection(Point startPort, bool keepSource);
  // Drops the floating selection into the frame, keeping it selected.
  void MakeFloatingSelection();
  // The floating pixels written into the frame where they lie now, as one undo step; they stay
  // floating (a stamp of them). Nothing when no selection floats.
  void CommitFloatingPixels();
  // Paste Floater Range: the floating selection written into every frame of the in/out range
  // (it stays floating), one undo step for all. -1 without an in/out range; nothing when no
  // selection floats.
  void PasteFloaterRange();
  // Load Selection: the frame's alpha as the selection. Save Selection: the selection into the
  // frame's alpha (a floating one dropped first), an undoable frame change.
  void LoadSelectionFromAlpha();
  void SaveSelectionToAlpha();

  // --- Frame operations the film document runs through the canvas.
  // Blend Frames: frames first .. last - 1 become a cross-fade from frame first - 1 (A) to frame
  // last - 1 (B): each is overwritten with B, then A is blended on at BlendFramesWeight. -1 for
  // last - first below 1 or a frame without pixels.
  void BlendFrames(SInt32 first, SInt32 last);
  // Blend Frames as the user asks for it: from the frame `start` to the frame `end` (either
  // order, held to the clip's frames), the two kept as the ends and the frames between made a
  // cross-fade from the first to the last. False when the two meet (nothing changes).
  bool BlendFramesBetween(SInt32 start, SInt32 end);
  // What the 3:2 pulldown conversion that made this canvas's clip was: mode 0 none, 1 made by
  // insertion, 2 by removal; its phase (0-4) and leading field (0 lower, 1 upper). The next
  // conversion starts from it.
  SInt32 GetPulldownMode() const { return mPulldownMode; }
  SInt32 GetPulldownPhase() const { return mPulldownPhase; }
  SInt32 GetPulldownField() const { return mPulldownField; }
  void SetPulldownState(SInt32 mode, SInt32 phase, SInt32 field) {
    mPulldownMode = mode;
    mPulldownPhase = phase;
    mPulldownField = field;
  }

  // --- Clipboard (the Edit menu's Cut, Copy and Paste). Copy takes a channel shown alone as a
  // grey picture (each byte that channel's); Cut takes the pixels as they are.
  void Copy();
  void Cut();
  bool Paste();  // false without a picture on the clipboard

  // The selection tools' click: a drag inside the selection moves it (floating), elsewhere a
  // rectangle is drawn.
  void ClickSelection(const SMouseDownEvent& event);
  // A mask a selection tool made (the frame's size; 0 selected, 255 outside) as the committed
  // selection in place of any other; empty: no selection. Does not drop a floating one first.
  void SetSelectionMask(const GrPortPtr& mask);
  // The rubber band of a rectangle (or the oval inscribed in it) from a point of the window's
  // port, shown until the button is up: answers the image rectangle (cut to the frame; empty
  // when the drag covered no pixel).
  Rect TrackSelectionRect(Point startPort, bool oval);
  // The same in one of the marquee's styles, with Shift squaring and Alt centring it.
  Rect TrackSelectionRect(Point startPort, bool oval, const MarqueeStyle& style);
  // A free-hand path from a point of the window's port, shown until the button is up: answers
  // the image grid points the pointer went through, one for each change of the pixel under it,
  // the press first.
  std::vector<Point> TrackLasso(Point startPort);

  // A mouse-down on the canvas goes to the program's tool dispatch (CanvasHooks);
  // without one the marquee chosen on the Tools palette takes it.
  using ClickHandler = void (*)(FilmClass& canvas, const SMouseDownEvent& event);
  void ClickSelf(const SMouseDownEvent& event) override;
  // The cursor over the canvas, after the Info palette has its pixel: the tools' handler sets it
  // (the tool registry's, CanvasHooks); unset, the arrow.
  using CursorHandler = void (*)(FilmClass& canvas, Point portPoint, const EventRecord& event);
  // The image pixel under a port point (the pixel whose top-left corner the point rounds down to).
  Point PortToImageGrid(Point port) const;
  // The Info palette, while shown, follows the image pixel under the mouse; then the cursor.
  void AdjustMouse(Point portPoint, const EventRecord& event) override;
  // The Info palette shows the pixel under the point (zero colour outside the frame).
  void ShowPixelInInfo(Point portPoint);
  // A point of the canvas's frame (local coordinates) in canvas pixels, as floats.
  void LocalToImageFloat(Point local, float& x, float& y) const;
  // The line a drag shows over the frame while it runs (image coordinates, both ends included),
  // every pixel of it inverted, drawn at once; HideDragLine takes it away.
  void ShowDragLine(Point from, Point to);
  void HideDragLine();
  // The clone stroke's source cross over an image pixel (five pixels out each way, every pixel
  // inverted), drawn at once when it moves; HideCloneCross takes it away.
  void ShowCloneCross(Point pixel);
  void HideCloneCross();

  // What the layers above draw over every canvas's frame (the trackers, the rotosplines), one
  // slot each, in slot order: whether it has anything to draw, and the drawing into the local
  // port. Unset: nothing.
  struct OverlayHook {
    bool (*draws)(const FilmClass& canvas) = nullptr;
    void (*draw)(FilmClass& canvas, const GrPortPtr& local) = nullptr;
  };
  // The super clone's source lies under the trackers and curves.
  enum : int {
    kSuperCloneOverlay = 0,
    kTrackerOverlay = 1,
    kRotosplineOverlay = 2,
    kOverlaySlots = 3
  };
  // The one slot's overlay drawn into the local port when its hook draws on this canvas.
  void DrawOverlayHook(int slot, const GrPortPtr& local);
  // A key offered to the same layer before the canvas's own keys (the arrows nudge the selected
  // trackers); true when it took the key. Unset: none taken.
  using KeyHook = bool (*)(FilmClass& canvas, UInt8 character, bool shift);
  bool OfferKeyToHook(UInt8 character, bool shift);
  // The rotosplines' keys, asked after a pixel selection has had the arrows.
  bool OfferKeyToCurves(UInt8 character, bool shift);
  // What the program puts into every canvas (the tool dispatch's click, cursor and tool test,
  // the overlays, the keys), found up the commander chain of the canvas's window, where the
  // application lends it; none lent: the canvas's own handling alone.
  struct CanvasHooks {
    ClickHandler click = nullptr;
    CursorHandler cursor = nullptr;
    CanvasToolQuery toolQuery = nullptr;
    OverlayHook overlays[kOverlaySlots];
    KeyHook key = nullptr;
    KeyHook curveKey = nullptr;
  };
  // Draws the view into its window at once (inside a mouse-tracking loop).
  void DrawNowInWindow();
  // A port of the frame's bounds shown in place of the current frame, without the selection and
  // the overlays, until it is cleared (empty); the rotospline palette's matte preview.
  void SetPreviewFrame(const GrPortPtr& port);
  bool IsPreviewing() const { return bool(mPreview); }

  // The brush outline: while the program wants it (its "Cursor matches brush" preference on and a
  // paint tool current, not the wire removal's Seam or the FX brush), the outline of the brush
  // tip at the view's zoom follows the pointer over the canvas of the active window, inverted on
  // the screen so that a second inversion takes it off; a redraw of the view puts it back.
  // Found up the commander chain of the canvas's window; none lent: no outline.
  struct BrushOutlineServices {
    bool (*wanted)(const FilmClass& canvas) = nullptr;
    SInt32 (*diameter)(const FilmClass& canvas) = nullptr;  // the tip's size in image pixels
  };
  // Takes the brush outline off the screen (`force`: also while the window is inactive);
  // `rebuild` has its shape made afresh at its next use.
  void DrawSelectionOutline(bool rebuild, bool force);
  // Moves the outline to a port point: off when the point is outside the view or another window
  // lies over it there; drawn again at once with `force`.
  void TrackBrushOutline(Point portPoint, bool force);
  bool IsBrushOutlineShown() const { return mBrushOutlineShown; }
  // The outline's region is made (it is kept while the outline is wanted at that size).
  bool HasBrushOutlineRegion() const { return mBrushShape != nullptr; }
  void DrawSelf() override;

  // The idle task's turn: the outline's next step when it is due.
  void MarchSelectionOutline();
  // Whether a marching outline is shown (a selection, not hidden, no marquee running).
  bool IsSelectionOutlineShown() const;
  // The outline taken away and drawn afresh at once by the next redraw (after a zoom).
  void ClearSelectionOutline();

 protected:
  GrPortPtr PrepareShownFrame(const GrPortPtr& frame) override;
  bool DrawsOverlays() const override;
  void DrawOverlays(const GrPortPtr& local) override;

 private:
  GrPortPtr CurrentFrame();
  void PutOnClipboard(bool asShown);
  void TrackMarquee(Point startPort);
  void ShowSelectionChange();
  // The marching outline into the local port (view minus the scroll position).
  void DrawSelectionOutline(const GrPortPtr& local);
  // The floating pixels written into the frame as one undo step named `undoName`; `drop` also
  // ends the float, keeping the selection.
  void WriteFloatingSelection(const char* undoName, bool drop);

  // The floating pixels written into the frame (dropped when `drop`): every channel, or with a
  // single channel shown that channel alone. The frame's changed rectangle.
  Rect WriteFloatingShown(const GrPortPtr& frame, bool drop);
  // A Transparent clip shown in any channel but its matte: a lift goes by alpha
  // (CanvasSelection.h).
  bool FloatsByAlpha() const;
  // The window's layer popup, or null (a composition's canvas has none of its own).
  CColorIconPopupButton* FindLayerPopup() const;
  CompLayer* FindChosenLayer() const;
  CompLayer* FindLayer(const ObjectID& graph, const ObjectID& layer) const;

  bool mLinkChosen = false;
  ObjectID mLinkGraph, mLinkLayer;  // invalid: "None"
  // What the popup and the title were made from, to see when they are out of date.
  // (graph, layer) ids: a layer deleted since the popup was made is found no more.
  std::vector<std::pair<ObjectID, ObjectID>> mPopupLayers;
  std::vector<std::string> mPopupTexts;
  SInt32 mPopupMark = 0;
  std::string mShownTitle;
  bool mPopupListening = false;
  UInt32 mToken;
  SInt32 mPaintChannel = 0;
  bool mOnionSkin = false;
  CanvasSelection mSelection;
  LongRect mMarquee{0, 0, 0, 0};  // the rectangle a marquee drag shows while it runs
  bool mMarqueeOval = false;      // ... as the oval inscribed in it
  bool mSelectionHidden = false;
  bool mAutoLoadSelection = false;
  SInt32 mPulldownMode = 0, mPulldownPhase = 0, mPulldownField = 0;
  std::vector<Point> mLassoPath;  // the path a lasso drag shows while it runs
  GrPortPtr mShown;               // the frame with the selection or a drag's line laid on
  bool mDragLineShown = false;
  Point mDragFrom{0, 0}, mDragTo{0, 0};
  bool mCloneCrossShown = false;
  Point mCloneCross{0, 0};
  GrPortPtr mPreview;
  bool mBrushOutlineShown = false;
  Point mBrushOutlinePos{0, 0};  // port point the brush outline is centred on
  // The shape it was drawn with: the tip's oval at the zoom, at the port's origin.
  RgnHandle mBrushShape = nullptr;
  SInt32 mBrushShapeSize = 0;
  // The outline's size in screen pixels now; 0 when none is wanted.
  SInt32 WantedBrushOutlineSize() const;
  bool MakeBrushOutlineShape(SInt32 size);
  void DisposeBrushOutlineShape();
  void InvertBrushOutline(Point at);
  // The idle task's part: the outline follows the pointer, and goes when it leaves.
  void FollowPointerWithBrushOutline();
  UInt32 mAntsNextTick = 0;  // the tick of the outline's next step
  // The canvas's idle task (a member: the composition view is a periodical of its own).
  class AntsTask : public LPeriodical {
   public:
    explicit AntsTask(FilmClass& canvas) : mCanvas(canvas) { StartIdling(); }
    void SpendTime(const EventRecord&) override {
      mCanvas.MarchSelectionOutline();
      mCanvas.FollowPointerWithBrushOutline();
      mCanvas.SyncLayerLink();
    }

   private:
    FilmClass& mCanvas;
  };
  AntsTask mAntsTask{*this};
};

// A linked layer's name in the clip window's title and layer popup: "clip (composition, Layer-n)",
// n counting the composition's layers from its front one (1).
std::string CanvasLayerTitle(const std::string& clipName, const std::string& compositionName,
                             SInt32 layerNumber);

// The frontmost paint canvas's marching outline erased, to be rebuilt at the view's new zoom.
void ClearSelectionOutline();
