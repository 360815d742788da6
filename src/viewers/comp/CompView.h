// The composition window ('comP' in view hierarchy 10008 "Comp Window") and its document. The
// view is a film canvas whose clip is the composition's output clip: every drawing renders the
// composition's frame at its current time into that clip's frame and shows it the way a clip
// window shows a frame, then draws the overlays over it (the outline, handles and anchor point of
// the selected layers, their position paths and their effects' point controls and paths, the
// action- and title-safe marker when switched on). A click on a point control or a path mark
// drags it (PointDrags), elsewhere on a layer drags the layer (LayerDrag), one undo action per
// drag; with a paint tool chosen a press is the tool's instead and paints the paint layer's
// source frame under the pointer (found back through the layer's place), one undo step per
// stroke. A clip row of the bin dropped on the view becomes a new layer whose anchor lands where
// it was dropped. A right click offers the menu of what it lands on: a key of a position path, the
// path's parameter, an effect's point control, a layer, or else the composition.
//
//   CompViewDoc (a ClipDoc, under the project document)
//     AWindow 'awin' 10008
//       CompView 1002  the composition view, over the output clip the document owns
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "comp/ClipLayerSource.h"
#include "comp/CompGraph.h"
#include "platform/classlib/LDragAndDrop.h"
#include "platform/classlib/LPeriodical.h"
#include "viewers/clip/ClipView.h"
#include "viewers/clip/ClipWindow.h"
#include "viewers/comp/CompOverlays.h"
#include "viewers/comp/EffectOverlay.h"

enum : ResID { kCompWindowID = 10008 };
enum : PaneIDT { kOverlayPopupPane = 'OPop', kResolutionPopupPane = 'RPch' };
enum : MessageT { msg_OverlayOptions = 'OPop', msg_ResolutionChoice = 'RPch' };

// The overlay options popup's items (MENU 27308): the toggles carry a check mark.
enum : SInt32 {
  kOverlaysWhilePlayingItem = 1,
  kShowEffectsItem = 3,
  kShowLayerHandlesItem = 4,
  kShowMotionPathsItem = 5,
  kShowSafeAreaItem = 6,
  kSetEffectsColorItem = 8,
  kSetLayerHandlesColorItem = 9,
  kSetMotionPathColorItem = 10,
  kSetSafeAreaColorItem = 11,
};

// Where the composition view finds a dragged clip row's clip again, and the frame source a layer
// of it reads (null when the project has no such clip).
// Part of what the application lends (CompViewDocServices).
using CompClipFinder = ClipFrameSource* (*)(const ObjectID& clipID);

class CPicturePopupButton;
class CompViewState;

class CompView : public FilmClass, public LPeriodical {
  friend class CompViewCMAttachment;

 public:
  static constexpr ClassIDT class_ID = 'comP';
  explicit CompView(const SPaneInfo& info);
  ~CompView() override;
  ClassIDT GetClassID() const override { return class_ID; }
  bool IsCompositionCanvas() const override { return true; }
  // The composition's frames are painted through its paint layer: false without one, or when it
  // is switched off, or its source is no clip; else the paint canvas's test of that clip.
  bool CanEditFrames() const override;
  // The paint tools paint the paint layer's source clip: the frame it shows at the composition's
  // current time (clamped into the clip's frames), the pixel under a point found back through
  // the layer's placement (position, anchor, scale and rotation) at that time. Without a paint
  // layer or a clip behind it there is nothing to paint.
  Clip* GetPaintClip() const override;
  SInt32 GetCurrentFrameNumber() const override;
  void LocalToPaintImage(Point local, float& x, float& y) const override;
  void PaintImageToImage(double x, double y, double& ix, double& iy) const override;
  CompGraph* GetPaintComposition() const override { return mComposition; }
  void SetCompositionPlaying(bool playing) override;

  void SetComposition(CorvaxCompGraph* composition);
  CorvaxCompGraph* GetComposition() const { return mComposition; }
  bool GetShowSafeArea() const { return mShowSafeArea; }
  bool GetShowLayerHandles() const { return mShowLayerHandles; }
  // An item of the overlay options popup: a toggle flips its switch and its check mark; a colour
  // item asks for its overlay colour.
  void ChooseOverlayOption(SInt32 item);
  void ListenToMessage(MessageT message, void* ioParam) override;

  // 2 to the composition's resolution exponent (1 full, 2 half, 4 quarter, 8 eighth): the frame
  // rendered at that resolution is shown at full size. 1 without a composition.
  float GetDisplayScale() const override;
  // Composition pixels to view coordinates (the zoom and where the image lies in the view).
  CompViewMapping GetMapping() const;
  // Renders the composition's frame at its current time into the output clip's current frame,
  // which first becomes the composition's current frame (the frame caption shows it).
  void RenderFrame();
  // The output clip's frames and current frame follow the composition's duration and time.
  void SyncFrames();
  // The composition's frame `frame` (1 at time 0) in a new port of the output clip's frame: what
  // the view would show at that time, its current time left alone. Empty when the render was
  // interrupted; 'nilP' without a composition or clip.
  GrPortPtr RenderFramePort(SInt32 frame);

  // A clip dropped at a view point: a new layer on top (one undo action), its anchor at the
  // image pixel under the point, and it becomes the only selected layer. False when the id finds
  // no clip.
  bool DropClip(const ObjectID& clipID, DPoint viewPoint);

  void DrawSelf() override;
  // With a paint tool chosen a press is the tools' (it paints the paint layer's source); else it
  // takes the effects' points, the paths, the layers and their handles.
  void ClickSelf(const SMouseDownEvent& event) override;
  // A right click: the menu of what lies under it (CompViewCMAttachment); the press selects and
  // drags nothing.
  void ContextClick(SMouseDownEvent& event) override;
  // The view's attachments first (msg_AdjustCursor), then the canvas's cursor when they let it.
  void AdjustMouse(Point portPoint, const EventRecord& event) override;
  void SpendTime(const EventRecord& event) override;
  // Caps Lock holds the rendering back, so that an artist can make several changes to a heavy
  // composition without waiting for each: the view keeps the frame it rendered last, framed in
  // red once something has changed since, and renders again when Caps Lock is released. Called
  // by every idle call.
  void CheckRenderSuspension();
  bool IsRenderSuspended() const { return mRenderSuspended; }

  // LDropArea. While a clip row is dragged over the view, a frame of the clip's size at the zoom
  // with a cross through its centre shows where it would land, following the pointer; it goes
  // when the drag leaves or drops.
  LPane* GetDropPane() override { return this; }
  bool ItemIsAcceptable(const SDragItem& item) override;
  void EnterDropArea(const SDragData& drag) override;
  void InsideDropArea(Point portPoint) override;
  void LeaveDropArea() override;
  bool ReceiveDragItems(const SDragData& drag) override;
  bool IsDropFeedbackShown() const { return mDropFeedbackShown; }
  const Rect& GetDropFeedbackRect() const { return mDropFeedback; }

 private:
  // The colour picker for an overlay colour slot, with the prompt of string `prompt`.
  void AskOverlayColor(int slot, SInt32 prompt);
  bool DrawsOverlays() const override { return mComposition != nullptr; }
  // A frame made current here (the player, stepping) moves the composition's time.
  void CurrentFrameSet() override;
  void DrawOverlays(const GrPortPtr& local) override;
  UInt64 GeometryStamp() const;
  // A mouse-down on an effect's point control or on a path of a selected layer: the drag it
  // starts, tracked to the button's release and posted; false when none is under the mouse.
  bool ClickPoints(DPoint where, bool shift);
  // The effects' own overlays follow the composition's effects (an overlay made for each new one,
  // dropped with its effect).
  void SyncEffectOverlays();
  // The overlays taking part now (their effect selected and switched on, its layer visible, the
  // effects overlay shown), first to last with the place of their layer.
  std::vector<std::pair<CompEffectOverlay*, EffectOverlayPlace>> ActiveEffectOverlays();
  // A press offered to the effects' overlays, top first; the one that takes it follows the mouse
  // to the button's release. False when none took it.
  bool ClickEffectOverlays(Point portPoint, UInt16 modifiers);
  // Whether a press at the point would be offered to an effect's overlay over its layer (the
  // pointer then shows a cross: the press is the effect's, not a selection).
  bool EffectOverlayAt(Point portPoint);
  // Calls `step` with every new mouse position until the button goes up, drawing after a change.
  void TrackDrag(const std::function<bool(DPoint)>& step);
  DPoint PortToView(Point portPoint) const;

  void SetUpOverlayPopup();
  LPane* FindOverlayPopup();
  // The strip's resolution popup (items 1-4 for exponents 0-3) shows the composition's resolution,
  // set without broadcasting; its choice is posted as one undo step.
  CPicturePopupButton* FindResolutionPopup();
  void ShowResolutionInPopup();
  void ChooseResolution(SInt32 item);

  CompLayer* PaintLayer() const;
  // The tools' stroke, its changes shown as they land; afterwards a change of the composition
  // (an undo of the stroke) shows at the next idle call.
  void PaintClick(const SMouseDownEvent& event);

  CorvaxCompGraph* mComposition = nullptr;
  bool mPainting = false;
  bool mChangedSinceDrawn = false;
  bool mShowOverlaysWhilePlaying = false;
  bool mShowEffects = true;
  bool mShowLayerHandles = true;
  bool mShowMotionPaths = true;
  bool mShowSafeArea = false;
  UInt64 mShownStamp = 0;
  UInt64 mRenderedStamp = 0;  // what the last render showed (GeometryStamp)
  bool mRenderSuspended = false;
  SInt32 mRenderedFrame = 0;
  // A clip row's drag over the view: its size in view pixels once recognised, the last pointer
  // position (view coordinates) and the frame shown there.
  bool mDropRecognised = false;
  SInt32 mDropClipWidth = 0, mDropClipHeight = 0;
  Point mLastDragPoint{0, 0};
  Rect mDropFeedback{0, 0, 0, 0};
  bool mDropFeedbackShown = false;
  void EndDropFeedback();
  void DrawDropFeedback(const GrPortPtr& local);  // the output clip's frame the last render went to
  struct EffectOverlayEntry {
    CompLayer* layer;
    LayerEffectNode* effect;
    ObjectID effectID;
    std::unique_ptr<CompEffectOverlay> overlay;  // null for an effect without one
  };
  std::vector<EffectOverlayEntry> mEffectOverlays;
};

// The output clip the view shows: made before the clip document that shows it, on the compression
// lent up the document's commander chain (NewClipCompression).
class CompOutputClip {
 protected:
  CompOutputClip(const CorvaxCompGraph& composition, const LCommander* superCommander);
  ~CompOutputClip();
  std::unique_ptr<Clip> mOutput;
};

// What the composition document's keys ask of the application: the digits set the brush opacity
// (percent), and while the super clone shows its overlay on the canvas under its tool the arrows
// move its source's offset instead of the layers (true when they did, the palette shown again).
// Unset, the digits do nothing and the arrows always move the layers.
// Caps Lock's state comes from the same place: while it is on, the views render nothing (unset:
// never on).
// And where the windows' states are kept between a close and the next opening (the project): a
// closing window hands its state to `keepViewState`; a new window asks `savedViewStates` for the
// kept block (the caller's, null for none) and takes on its composition's state. Unset: nothing is
// kept and every window opens as new.
// And the dragged clips' finder and the effects' on-screen controls of the views (unset: no clip
// is dropped, no effect shows controls). All found up the window's commander chain.
struct CompViewDocServices {
  // From the composition document whose key it was.
  void (*setBrushOpacity)(const LCommander& from, SInt32 percent) = nullptr;
  bool (*nudgeSuperCloneSource)(const FilmClass& canvas, float dx, float dy) = nullptr;
  bool (*isCapsLockOn)() = nullptr;
  void (*keepViewState)(const CompViewState& state) = nullptr;
  Handle (*savedViewStates)() = nullptr;
  CompClipFinder clipFinder = nullptr;
  EffectOverlayMaker overlayMaker = nullptr;
};
// What is lent up the chain of `commander` (the view's window, the document); all unset when none.
const CompViewDocServices& CompViewServicesOf(const LCommander* commander);

class CompViewDoc : private CompOutputClip, public ClipDoc, public LListener {
 public:
  // Opens the composition's window under the commander; the composition is not owned.
  CompViewDoc(LCommander* superCommander, CorvaxCompGraph& composition);
  ~CompViewDoc() override;

  CorvaxCompGraph& GetComposition() const { return mComposition; }
  CompView* GetCompView() const;
  // The window's state as a record; false without a view.
  bool CaptureViewState(CompViewState& out) const;
  // Hands the window's state to the project (at a close, and when the window is hidden) unless
  // it is the state the project holds already: the one the window opened with, handed last or
  // the project stored at its last save.
  void KeepViewState();
  // The project holds the window's state as it is now (a save stored it): the window hands its
  // state at a close only when it changed since.
  void HoldViewState();
  // After the composition's settings changed (msg_CompSettingsChanged): the title takes its
  // name, and a new frame size makes the output clip and the window of that size at 100 %.
  void ListenToMessage(MessageT message, void* ioParam) override;
  // The composition's own keys before the clip window's: Enter is taken and does nothing;
  // Ctrl+Alt+Shift+` and the characters 218 to 222 choose the paint channels RGB, Red, Green,
  // Blue, Alpha and RGBA; the digits set the brush opacity ('1' 10 % to '9' 90 %, '0' 100 %); the
  // arrows nudge the selected layers by one screen pixel (Shift: ten) as one undo step. The arrows
  // and a ` without all three modifiers go on up the chain unless Ctrl is held.
  bool HandleKeyPress(const EventRecord& event) override;
  // The window lives as long as the project holds the composition: Close and the close box stop
  // its playing and hide it.
  bool ObeyCommand(CommandT command, void* ioParam) override;
  bool AllowSubRemoval(LCommander* sub) override;

 private:
  void ShowTitle();
  void NudgeByArrow(SInt32 dx, SInt32 dy);
  // The stream bytes of a state of the window; empty without a view.
  std::vector<UInt8> ViewStateBytes(CompViewState& state) const;
  CorvaxCompGraph& mComposition;
  // The state the project holds for the window, as stream bytes: the one it opened with (the
  // file's, or a new window's own when the file held none), then the last one handed over or
  // stored at a save.
  std::vector<UInt8> mHeldState;
};

// The composition's open window document, or null.
CompViewDoc* FindCompViewDoc(const CorvaxCompGraph& composition);
// A new block (the caller's): the kept block's states with every open window's state in place of
// its composition's (CompViewState.h), for a project's save; null when no window is open.
Handle MergeOpenCompViewStates(Handle block);
// Every open window's HoldViewState, once the project has stored their states.
void HoldOpenCompViewStates();
// Opens the composition's window, or brings the open one forward.
CompViewDoc* OpenCompWindow(CorvaxCompGraph& composition, LCommander* superCommander);
// Registers 'comP' with the view reader.
void RegisterCompViewClasses();
