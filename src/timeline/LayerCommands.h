// The layer commands that do not depend on a window: the Layer menu's Transfer Mode items (8400 to
// 8424), which act on the selected layers of the window in front, and a layer's context menu,
// whose messages (27330 to 27369) carry the layer they act on. Each change is one undo action
// handed back to post; nothing here posts.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/undo/UndoAction.h"
#include "comp/NodeGraph.h"
#include "platform/classlib/LCommander.h"
#include "ui/rows/ContextMenus.h"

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

// A layer's context: its settings, its transform's value dialogs and its transfer mode, as
// submenus. The current mode's item is checked. Items whose command nothing carries out yet are
// shown disabled; Stabilize and Match Move appear only while the project has a motion tracker.
class LayerContext : public MenuContext {
 public:
  LayerContext(CompLayer& layer, bool trackersExist) : mLayer(layer), mTrackers(trackersExist) {}
  void AddItems(SContextMenu& menu) override;
  // 27330 to 27369: sent with the layer to the commander.
  bool HandleCommand(LCommander& commander, CommandT command) override;

 private:
  CompLayer& mLayer;  // not owned
  bool mTrackers;
};

// The dialog that takes a typed 16.16 value between two limits (shown x 100 with `percent`):
// true with the value when confirmed. The program installs it; without one "Opacity..." is not
// carried out.
using FixedValueEditor = std::function<bool(const std::string& name, Fixed minimum, Fixed maximum,
                                            Fixed& value, bool percent)>;
void SetFixedValueEditor(FixedValueEditor editor);

// The dialog that chooses the clip a layer shows instead (the program's Replace Layer dialog):
// the frame source of the clip chosen, null when cancelled. Without one "Replace Layer..." is not
// carried out.
using LayerClipChooser = std::function<ClipFrameSource*(NodeGraph& graph)>;
void SetLayerClipChooser(LayerClipChooser chooser);

// Whether a layer message is carried out by LayerMessageCommander.
bool IsLayerMessageCarriedOut(CommandT message);

// Carries out the layer messages with the layer as parameter, handing each change to `post` as
// one undo action; a message that changes nothing (the layer's mode chosen again, a value
// dialog cancelled or confirmed unchanged) posts nothing. "Opacity..." edits the opacity at the
// composition's current time; "Replace Layer..." gives the chosen clip to the layer, or to every
// selected layer when the layer is one of them.
// Messages it does not carry out go up the chain.
class LayerMessageCommander : public LCommander {
 public:
  LayerMessageCommander(NodeGraph& graph, std::function<void(std::unique_ptr<UndoAction>)> post,
                        LCommander* superCommander = nullptr)
      : LCommander(superCommander), mGraph(graph), mPost(std::move(post)) {}
  bool ObeyCommand(CommandT command, void* ioParam) override;

 private:
  NodeGraph& mGraph;
  std::function<void(std::unique_ptr<UndoAction>)> mPost;
};
