// The layer commands that do not depend on a window: the Layer menu's Transfer Mode items (8400 to
// 8424), which act on the selected layers of the window in front, and a layer's context menu,
// whose messages (27330 to 27369) carry the layer they act on. Each change is one undo action
// handed back to post; nothing here posts.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "anim/ValueDialogRules.h"
#include "base/undo/UndoAction.h"
#include "comp/NodeGraph.h"
#include "platform/classlib/LCommander.h"
#include "track/TrackerIntegrators.h"
#include "ui/rows/ContextMenus.h"

struct AppliedTrackerSettings;
class KeyframedParameter;
class LPane;
struct LayerDialogs;

enum : CommandT {
  cmd_FirstTransferMode = 8400,  // "Normal"
  cmd_LastTransferMode = 8424,   // "Luminescent Premult"
};

// The layer context menu's messages; 27334 and 27336 have no item.
enum : CommandT {
  msg_OpenLayerClipWindow = 27330,
  msg_ReplaceLayer = 27331,
  msg_StabilizeLayer = 27332,
  msg_MatchMoveLayer = 27333,
  msg_AddTrackMatte = 27335,
  msg_LayerLock = 27336,  // the Layer menu's Lock; no context item
  msg_LayerFrameBlend = 27337,
  msg_LayerMotionBlur = 27338,
  msg_LayerHighQuality = 27339,
  msg_EditAnchorPoint = 27340,
  msg_EditPosition = 27341,
  msg_EditScale = 27342,
  msg_EditRotation = 27343,
  msg_EditOpacity = 27344,
  msg_FirstLayerTransferMode = 27345,  // "Normal"
  msg_LastLayerTransferMode = 27369,   // "Luminescent Premult"
};

// The mode of a Transfer Mode item: its position in the menu with the separators counted; 0 for
// any other number.
CompositeOp TransferModeForCommand(CommandT command);
// The same for the context menu's Transfer Mode items.
CompositeOp TransferModeForLayerMessage(CommandT message);

// The layer whose mode the menu's check mark shows: of the selected layers (in composition order),
// the one that comes last, the highest in the stack; null for none.
CompLayer* CurrentLayerOf(const std::vector<CompLayer*>& selected);

// A Transfer Mode item's status for the selected layers: enabled while one is selected, checked
// when the current layer has the item's mode. False for a number that is not such an item.
bool FindTransferModeCommandStatus(const std::vector<CompLayer*>& selected, CommandT command,
                                   bool& enabled, bool& checked);

// The mode given to every layer of `layers` that has another one, as one undo step; null when
// every one has it already (or none is given, or the mode is 0).
std::unique_ptr<UndoAction> MakeLayersTransferModeAction(NodeGraph& graph,
                                                         const std::vector<CompLayer*>& layers,
                                                         CompositeOp mode);

// Duplicate (8430) on the selected layers (composition order): whether it copies effects, that
// is whether one of them has a selected effect ("Duplicate Effect(s)"; else "Duplicate
// Layer(s)").
bool DuplicatesEffects(const std::vector<CompLayer*>& selected);
// The first selected layer that has selected effects gets copies of them, right after the last
// of them, in their order; without selected effects every selected layer is copied. One undo
// step; null with nothing selected.
std::unique_ptr<UndoAction> MakeDuplicateAction(NodeGraph& graph,
                                                const std::vector<CompLayer*>& selected);

// A layer's context: its settings, its transform's value dialogs and its transfer mode, as
// submenus. The current mode's item is checked. Items whose command nothing carries out yet are
// shown disabled; Stabilize and Match Move appear only while the project has a motion tracker.
class LayerContext : public MenuContext {
 public:
  // The dialogs say which items are carried out; they outlive the context.
  LayerContext(CompLayer& layer, bool trackersExist, const LayerDialogs& dialogs)
      : mLayer(layer), mTrackers(trackersExist), mDialogs(dialogs) {}
  void AddItems(SContextMenu& menu) override;
  // 27330 to 27369: sent with the layer to the commander.
  bool HandleCommand(LCommander& commander, CommandT command) override;

 private:
  CompLayer& mLayer;  // not owned
  bool mTrackers;
  const LayerDialogs& mDialogs;
};

// The dialog that takes a typed 16.16 value between two limits (shown x 100 with `percent`):
// true with the value when confirmed. Without one "Opacity..." is not carried out.
using FixedValueEditor = std::function<bool(const std::string& name, Fixed minimum, Fixed maximum,
                                            Fixed& value, bool percent)>;

// The dialog that chooses the clip a layer shows instead (the program's Replace Layer dialog):
// the frame source of the clip chosen, null when cancelled. Without one "Replace Layer..." is not
// carried out.
using LayerClipChooser = std::function<ClipFrameSource*(NodeGraph& graph)>;

// Opens the window of the clip the layer shows, its rotosplines the layer's (the program's Open
// Layer Clip Window). Without one "Open Layer Clip Window" is not carried out.
using LayerClipWindowOpener = std::function<void(NodeGraph& graph, CompLayer& layer)>;

// The point dialog ("Point"): the frames it converts units with and the stored value (percent of
// the parameter's frame) in and out; true when confirmed.
using PointValueEditor = std::function<bool(const Parameter& parameter, const DialogFrames& frames,
                                            Point2D<float>& value)>;
// The scale dialog ("Scale"): factors (1.0 unscaled) between the two limit pairs, in and out.
using ScaleValueEditor =
    std::function<bool(Parameter& parameter, const DialogFrames& frames, Point2D<float> minimum,
                       Point2D<float> maximum, Point2D<float>& value)>;
// The angle dialog ("Angle Input"): a 16.16 angle in degrees, in and out.
using AngleValueEditor = std::function<bool(const std::string& name, Fixed& value)>;
// The dialog that takes a whole number between two limits ("Slider Control"): true with the value
// when confirmed. Without one an integer row opens no dialog.
using IntegerValueEditor =
    std::function<bool(const std::string& name, SInt32 minimum, SInt32 maximum, SInt32& value)>;
// The program's curve editor shown with a parameter among its curves. Without one "View In
// Curve Editor" is not carried out.
using ParameterCurveViewer = std::function<void(KeyframedParameter& parameter)>;
// The Apply Tracker dialog of Stabilize (mode 1) and Match Move (mode 2): the trackers and what
// they drive, in `settings`; true when confirmed. Without one "Stabilize Layer..." and "Match Move
// Layer..." are not carried out.
using ApplyTrackerChooser = std::function<bool(AppliedTrackerSettings& settings, UInt32 mode)>;

// The program's dialogs the layer and key commands run, found up the commander chain of the
// window that shows the layers (the application lends them); what makes a context menu or a
// carrier of its messages hands them to it.
struct LayerDialogs {
  FixedValueEditor fixedValue;
  PointValueEditor pointValue;
  ScaleValueEditor scaleValue;
  AngleValueEditor angleValue;
  IntegerValueEditor integerValue;
  LayerClipChooser layerClip;
  LayerClipWindowOpener openLayerClip;
  ApplyTrackerChooser applyTracker;
  ParameterCurveViewer curveViewer;
  // "Apply Tracker Data..." on one parameter.
  TrackerIntegratorDialogs trackerIntegrators;
};
// Those lent up the chain of `commander`, of the window of `pane`; none lent: none at all.
const LayerDialogs& LayerDialogsOf(const LCommander* commander);
const LayerDialogs& LayerDialogsOf(const LPane& pane);

// The opener run for a layer whose input has a clip; false when nothing was run.
bool OpenLayerSource(const LayerDialogs& dialogs, NodeGraph& graph, CompLayer& layer);

// The dialog of the parameter's kind (fixed, angle, point, locked pair) over its value at t, the
// layer's frames for the point and scale dialogs: the value confirmed, or null when cancelled,
// unchanged, of another kind or without that dialog. Nothing is set.
std::unique_ptr<ParameterValue> RunParameterValueDialog(const LayerDialogs& dialogs,
                                                        NodeGraph& graph, CompLayer& layer,
                                                        KeyframedParameter& parameter,
                                                        const Time& t);

// The frames the point and scale dialogs convert with for the layer: the composition's frame,
// the layer source's frame at the origin, and where that frame's corner lies in composition
// pixels at time t (the position less the anchor point, both in pixels).
DialogFrames LayerDialogFrames(NodeGraph& graph, CompLayer& layer, const Time& t);

// Whether a layer message is carried out by LayerMessageCommander with those dialogs.
bool IsLayerMessageCarriedOut(const LayerDialogs& dialogs, CommandT message);

// Carries out the layer messages with the layer as parameter, handing each change to `post` as
// one undo action; a message that changes nothing (the layer's mode chosen again, a value
// dialog cancelled or confirmed unchanged) posts nothing. The switches (Lock, Frame Blend, Motion
// Blur, High Quality) are set to the negation of the layer's; "Anchor Point...", "Position...",
// "Scale...", "Rotation..." and "Opacity..." edit their value at the composition's current time;
// "Replace Layer..." gives the chosen clip to the layer, or to every selected layer when the layer
// is one of them; "Stabilize Layer..." and "Match Move Layer..." write the chosen tracks into the
// layer's transform. Messages it does not carry out go up the chain.
class LayerMessageCommander : public LCommander {
 public:
  // The dialogs outlive the commander.
  LayerMessageCommander(NodeGraph& graph, std::function<void(std::unique_ptr<UndoAction>)> post,
                        const LayerDialogs& dialogs, LCommander* superCommander = nullptr)
      : LCommander(superCommander), mGraph(graph), mDialogs(dialogs), mPost(std::move(post)) {}
  bool ObeyCommand(CommandT command, void* ioParam) override;

 private:
  NodeGraph& mGraph;
  const LayerDialogs& mDialogs;
  std::function<void(std::unique_ptr<UndoAction>)> mPost;
};
