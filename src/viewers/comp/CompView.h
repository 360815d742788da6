// The composition window ('comP' in view hierarchy 10008 "Comp Window") and its document. The
// view is a film canvas whose clip is the composition's output clip: every drawing renders the
// composition's frame at its current time into that clip's frame and shows it the way a clip
// window shows a frame, then draws the overlays over it (the outline, handles and anchor point of
// the selected layers, their position paths and their effects' point controls and paths, the
// action- and title-safe marker when switched on). A click on a point control or a path mark
// drags it (PointDrags), elsewhere on a layer drags the layer (LayerDrag), one undo action per
// drag; a clip row of the bin dropped on the view becomes a new layer whose anchor lands where it
// was dropped. A right click offers the menu of what it lands on: a key of a position path, the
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
using CompClipFinder = ClipFrameSource* (*)(const ObjectID& clipID);
void SetCompClipFinder(CompClipFinder finder);

class CPicturePopupButton;

class CompView : public FilmClass, public LDropArea, public LPeriodical {
  friend class CompViewCMAttachment;

 public:
  static constexpr ClassIDT class_ID = 'comP';
  explicit CompView(const SPaneInfo& info);
  ~CompView() override;
  ClassIDT GetClassID() const override { return class_ID; }
  bool IsCompositionCanvas() const override { return true; }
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

  // LDropArea
  LPane* GetDropPane() override { return this; }
  bool ItemIsAcceptable(const SDragItem& item) override;
  bool ReceiveDragItems(const SDragData& drag) override;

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

  CorvaxCompGraph* mComposition = nullptr;
  bool mShowOverlaysWhilePlaying = false;
  bool mShowEffects = true;
  bool mShowLayerHandles = true;
  bool mShowMotionPaths = true;
  bool mShowSafeArea = false;
  UInt64 mShownStamp = 0;
  UInt64 mRenderedStamp = 0;  // what the last render showed (GeometryStamp)
  bool mRenderSuspended = false;
  SInt32 mRenderedFrame = 0;  // the output clip's frame the last render went to
  struct EffectOverlayEntry {
    CompLayer* layer;
    LayerEffectNode* effect;
    ObjectID effectID;
    std::unique_ptr<CompEffectOverlay> overlay;  // null for an effect without one
  };
  std::vector<EffectOverlayEntry> mEffectOverlays;
};

// The output clip the view shows: made before the clip document that shows it.
class CompOutputClip {
 protected:
  explicit CompOutputClip(const CorvaxCompGraph& composition);
  ~CompOutputClip();
  std::unique_ptr<Clip> mOutput;
};

// What the composition document's keys ask of the application: the digits set the brush opacity
// (percent), and while the super clone shows its overlay on the canvas under its tool the arrows
// move its source's offset instead of the layers (true when they did, the palette shown again).
// Unset, the digits do nothing and the arrows always move the layers.
// Caps Lock's state comes from the same place: while it is on, the views render nothing (unset:
// never on).
struct CompViewDocServices {
  void (*setBrushOpacity)(SInt32 percent) = nullptr;
  bool (*nudgeSuperCloneSource)(const FilmClass& canvas, float dx, float dy) = nullptr;
  bool (*isCapsLockOn)() = nullptr;
};
void SetCompViewDocServices(const CompViewDocServices& services);

class CompViewDoc : private CompOutputClip, public ClipDoc, public LListener {
 public:
  // Opens the composition's window under the commander; the composition is not owned.
  CompViewDoc(LCommander* superCommander, CorvaxCompGraph& composition);
  ~CompViewDoc() override;

  CorvaxCompGraph& GetComposition() const { return mComposition; }
  CompView* GetCompView() const;
  // After the composition's settings changed (msg_CompSettingsChanged): the title takes its
  // name, and a new frame size makes the output clip and the window of that size at 100 %.
  void ListenToMessage(MessageT message, void* ioParam) override;
  // The composition's own keys before the clip window's: Enter is taken and does nothing;
  // Ctrl+Alt+Shift+` and the characters 218 to 222 choose the paint channels RGB, Red, Green,
  // Blue, Alpha and RGBA; the digits set the brush opacity ('1' 10 % to '9' 90 %, '0' 100 %); the
  // arrows nudge the selected layers by one screen pixel (Shift: ten) as one undo step. The arrows
  // and a ` without all three modifiers go on up the chain unless Ctrl is held.
  bool HandleKeyPress(const EventRecord& event) override;

 private:
  void ShowTitle();
  void NudgeByArrow(SInt32 dx, SInt32 dy);
  CorvaxCompGraph& mComposition;
};

// The composition's open window document, or null.
CompViewDoc* FindCompViewDoc(const CorvaxCompGraph& composition);
// Opens the composition's window, or brings the open one forward.
CompViewDoc* OpenCompWindow(CorvaxCompGraph& composition, LCommander* superCommander);
// Registers 'comP' with the view reader.
void RegisterCompViewClasses();
