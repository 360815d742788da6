// The undoable edits of a composition. An action keeps ids, never pointers: it finds its
// composition through the finder its graph was handed (the open project's), and its layers by id,
// each time it runs. Redo takes the value it replaces, so undo puts back exactly that; an action
// made with the value already there changes nothing either way.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "base/undo/UndoAction.h"
#include "comp/CompSettings.h"
#include "comp/NodeGraph.h"

class NodeGraphFinder {
 public:
  virtual ~NodeGraphFinder();
  // Null when no open composition has the id.
  virtual NodeGraph* FindGraph(const ObjectID& id) = 0;
};

// What the open project hands its compositions for parameter undo: composition, layer, node and
// parameter found again by their ids through the composition finder (not owned).
class CompParameterFinder : public ParameterFinder {
 public:
  explicit CompParameterFinder(NodeGraphFinder& graphs) : mGraphs(graphs) {}
  Parameter* FindParameter(const ParameterLocation& where) override;

 private:
  NodeGraphFinder& mGraphs;
};

class CompGraphAction : public UndoAction {
 public:
  // 'nilP' for a null composition. The action finds it again through the graph's finder.
  explicit CompGraphAction(NodeGraph* graph);
  bool CanRedo() const override { return true; }
  bool CanUndo() const override { return true; }
  bool IsAlreadyDone() const override { return false; }
  // The kind of step, as the undo stack's records name it; twin actions share a code.
  OSType GetTypeCode() const override { return mTypeCode; }
  void SetTypeCode(OSType code) { mTypeCode = code; }

 protected:
  // 'nilP' naming the id when the composition is gone.
  NodeGraph& FindGraph() const;
  // Null when it is gone.
  NodeGraph* FindGraphIfAny() const;
  // 'nilP' naming the id when the layer is gone.
  CompLayer& FindLayer(const ObjectID& id) const;

  ObjectID mGraphID;

 private:
  NodeGraphFinder* mFinder;
  OSType mTypeCode = kDefaultTypeCode;
};

// The type code of a one-setting action by its description ('unAC' for a name of none).
OSType LayerSettingTypeCode(const std::string& description);

// One layer setting, changed and put back.
template <class Value>
class LayerSettingAction : public CompGraphAction {
 public:
  using Getter = Value (*)(CompLayer&);
  using Setter = void (*)(CompLayer&, const Value&);
  LayerSettingAction(NodeGraph* graph, const ObjectID& layer, const Value& value,
                     const char* description, Getter get, Setter set)
      : CompGraphAction(graph),
        mLayer(layer),
        mNew(value),
        mOld(value),
        mDescription(description),
        mGet(get),
        mSet(set) {
    SetTypeCode(LayerSettingTypeCode(mDescription));
  }
  void Redo() override {
    CompLayer& layer = FindLayer(mLayer);
    mOld = mGet(layer);
    mSet(layer, mNew);
    FindGraph().MarkDirty();
  }
  void Undo() override {
    mSet(FindLayer(mLayer), mOld);
    FindGraph().MarkDirty();
  }
  void GetDescription(std::string& out) const override { out = mDescription; }

 private:
  ObjectID mLayer;
  Value mNew, mOld;
  std::string mDescription;
  Getter mGet;
  Setter mSet;
};

std::unique_ptr<UndoAction> MakeTransferModeAction(NodeGraph* graph, const ObjectID& layer,
                                                   CompositeOp mode);
std::unique_ptr<UndoAction> MakeLayerEnabledAction(NodeGraph* graph, const ObjectID& layer,
                                                   bool enabled);
std::unique_ptr<UndoAction> MakeMotionBlurAction(NodeGraph* graph, const ObjectID& layer, bool on);
// The layer switches of the Layer menu: "Layer Lock State Change", "Frame Blend Change",
// "Quality Change"; the visibility and motion-blur switches are "Layer Visibility Change" and
// "Motion Blur Change".
std::unique_ptr<UndoAction> MakeLayerLockAction(NodeGraph* graph, const ObjectID& layer, bool on);
std::unique_ptr<UndoAction> MakeFrameBlendAction(NodeGraph* graph, const ObjectID& layer, bool on);
std::unique_ptr<UndoAction> MakeLayerQualityAction(NodeGraph* graph, const ObjectID& layer,
                                                   bool high);
// One of the composition's render switches (the timeline's strip): "Global Quality Toggle",
// "Quality Change", "Global Motion Blur Toggle", "Motion Blur Change", "Global Frame Blend
// Toggle", "Frame Blend Change".
std::unique_ptr<UndoAction> MakeRenderSwitchAction(NodeGraph* graph, NodeGraph::RenderSwitch which,
                                                   bool on);
// The layer made the composition's paint layer (on) or no longer one (off). Undo gives the role
// back to the layer that had it, when the composition still holds it.
std::unique_ptr<UndoAction> MakePaintLayerAction(NodeGraph* graph, const ObjectID& layer, bool on);
std::unique_ptr<UndoAction> MakeLayerNameAction(NodeGraph* graph, const ObjectID& layer,
                                                const std::string& name);
// The matte of `layer` from `source`'s luminance; an invalid source id removes the matte.
std::unique_ptr<UndoAction> MakeMatteSourceAction(NodeGraph* graph, const ObjectID& layer,
                                                  const ObjectID& source);

// A track matte added last to the layer's mattes, without a source (the layer shows unchanged
// until it has one); undo takes that matte away and redo puts the same one back.
std::unique_ptr<UndoAction> MakeAddTrackMatteAction(NodeGraph* graph, const ObjectID& layer);
// A track matte's settings: the matte with the id `matte`, the layer's first when the id is
// invalid. 'nilP' at redo when the layer has no such matte.
// An invalid source id sets no source; the matte stays.
std::unique_ptr<UndoAction> MakeMatteLayerAction(NodeGraph* graph, const ObjectID& layer,
                                                 const ObjectID& source,
                                                 const ObjectID& matte = ObjectID());
// 1 red to 5 luminance (ChannelMatteNode::Channel).
std::unique_ptr<UndoAction> MakeMatteChannelAction(NodeGraph* graph, const ObjectID& layer,
                                                   SInt32 channel,
                                                   const ObjectID& matte = ObjectID());
// 100 Replace to 105 Intersect (ChannelMatteNode::Combine).
std::unique_ptr<UndoAction> MakeMatteCombineAction(NodeGraph* graph, const ObjectID& layer,
                                                   SInt32 mode, const ObjectID& matte = ObjectID());
std::unique_ptr<UndoAction> MakeMatteInvertAction(NodeGraph* graph, const ObjectID& layer,
                                                  bool invert, const ObjectID& matte = ObjectID());
std::unique_ptr<UndoAction> MakeMatteEnabledAction(NodeGraph* graph, const ObjectID& layer,
                                                   bool enabled,
                                                   const ObjectID& matte = ObjectID());
// The layer's track matte `matte` (the first for an invalid id), with its source and settings,
// taken to `to` at `index` among its mattes (-1: last; counted with the moved one out), in the
// same layer or another; `duplicate` leaves the original where it is and puts a copy there.
// 'nilP' at redo when `from` has no such matte, -1 when `to` is the matte's source.
std::unique_ptr<UndoAction> MakeMoveTrackMatteAction(NodeGraph* graph, const ObjectID& from,
                                                     const ObjectID& to, bool duplicate,
                                                     const ObjectID& matte = ObjectID(),
                                                     SInt32 index = -1);

// The layer's rotospline matte switched on or off (off passes the clip's frame uncut), and the
// motion blur of its rotosplines.
std::unique_ptr<UndoAction> MakeRotoMatteEnabledAction(NodeGraph* graph, const ObjectID& layer,
                                                       bool enabled);
std::unique_ptr<UndoAction> MakeRotoMotionBlurAction(NodeGraph* graph, const ObjectID& layer,
                                                     bool on);

// A new layer of a clip at an index (-1 on top); redo makes the layer with the same id again.
class AddLayerAction : public CompGraphAction {
 public:
  AddLayerAction(NodeGraph* graph, ClipFrameSource* clip, SInt32 index);
  OSType GetTypeCode() const override { return 'alAC'; }
  void Redo() override;
  void Undo() override;
  void GetDescription(std::string& out) const override { out = "New Layer"; }
  const ObjectID& GetLayerID() const { return mLayerID; }

 private:
  ClipFrameSource* mClip;
  SInt32 mIndex;
  ObjectID mLayerID;
  bool mHasID = false;
};

// Takes a layer out and keeps it (with its keys) until the action goes; undo puts it back at its
// place and gives the mattes it fed their source again.
// A clip dropped on a composition (on its window or its bin row): a new layer of it on top,
// posted as one undo step, which becomes the only selected layer. Null, posting nothing, without
// a clip; an undo commander's refusal (LException -1) goes on, the action deleted.
CompLayer* PostDroppedClipLayer(NodeGraph& graph, ClipFrameSource* clip);

class DeleteLayerAction : public CompGraphAction {
 public:
  DeleteLayerAction(NodeGraph* graph, const ObjectID& layer);
  OSType GetTypeCode() const override { return 'dlAC'; }
  void Redo() override;
  void Undo() override;
  void GetDescription(std::string& out) const override { out = "Delete Layer"; }

 private:
  ObjectID mLayerID;
  std::unique_ptr<CompLayer> mKept;
  SInt32 mIndex = -1;
  // The layers and mattes the deleted layer was the source of.
  std::vector<std::pair<ObjectID, ObjectID>> mMatted;
};

// Copies of layers (their clips, switches, parameters with their keys, effects, rotosplines and
// track mattes, the matte from the same source), each with an id of its own, put right above the
// first of them in their composition order and made the selected layers. Undo takes the copies
// out and selects the originals; redo puts the same copies back. 'nilP' at the first redo when a
// layer is gone.
class DuplicateLayersAction : public CompGraphAction {
 public:
  DuplicateLayersAction(NodeGraph* graph, const std::vector<ObjectID>& layers);
  OSType GetTypeCode() const override { return 'dLAC'; }
  ~DuplicateLayersAction() override;
  void Redo() override;
  void Undo() override;
  void GetDescription(std::string& out) const override { out = "Duplicate Layer(s)"; }
  const std::vector<ObjectID>& GetCopyIDs() const { return mCopyIDs; }

 private:
  void MakeCopies(NodeGraph& graph);

  std::vector<ObjectID> mOriginals;
  std::vector<ObjectID> mCopyIDs;
  std::vector<ObjectID> mMatteSources;            // per copy: its matte's source, invalid for none
  std::vector<std::unique_ptr<CompLayer>> mHeld;  // the copies while they are out
  SInt32 mIndex = -1;
};

class MoveLayerAction : public CompGraphAction {
 public:
  MoveLayerAction(NodeGraph* graph, const ObjectID& layer, SInt32 index);
  OSType GetTypeCode() const override { return 'mlAC'; }
  void Redo() override;
  void Undo() override;
  void GetDescription(std::string& out) const override { out = "Move Layer"; }

 private:
  ObjectID mLayerID;
  SInt32 mIndex, mOldIndex = -1;
};

// Layers moved together, in their order, to just above `after` (an invalid id: to the bottom);
// one undo step that puts the whole order of before back. The anchor must not be one of the
// moved layers: the caller steps down past them.
class MoveLayersAction : public CompGraphAction {
 public:
  // The composition's layer ids, bottom first, as the move would leave them.
  static std::vector<ObjectID> OrderAfter(const NodeGraph& graph,
                                          const std::vector<ObjectID>& layers,
                                          const ObjectID& after);
  MoveLayersAction(NodeGraph* graph, const std::vector<ObjectID>& layers, const ObjectID& after);
  OSType GetTypeCode() const override { return 'mlAC'; }
  void Redo() override;
  void Undo() override;
  void GetDescription(std::string& out) const override { out = "Move Layer"; }

 private:
  std::vector<ObjectID> mLayers, mOldOrder;
  ObjectID mAfter;
};

// The composition's resolution exponent (0 to 3) and its background.
class ChangeResolutionAction : public CompGraphAction {
 public:
  // -1 naming the value outside 0 to 3.
  ChangeResolutionAction(NodeGraph* graph, SInt32 exponent);
  OSType GetTypeCode() const override { return 'rsAC'; }
  void Redo() override;
  void Undo() override;
  void GetDescription(std::string& out) const override { out = "Resolution Change"; }

 private:
  SInt32 mNew, mOld = 0;
};

class ChangeBackgroundAction : public CompGraphAction {
 public:
  ChangeBackgroundAction(NodeGraph* graph, bool transparent, const RGBColor& color);
  void Redo() override;
  void Undo() override;
  void GetDescription(std::string& out) const override { out = "Background"; }

 private:
  bool mNewTransparent, mOldTransparent = false;
  RGBColor mNewColor, mOldColor{0, 0, 0};
};

// Moves a layer in time: the composition time its clip starts at, and with shiftKeyframes the
// keys of its parameters by the same amount, so its animation stays on the same clip frames.
class LayerSourceOffsetAction : public CompGraphAction {
 public:
  LayerSourceOffsetAction(NodeGraph* graph, const ObjectID& layer, const Time& offset,
                          bool shiftKeyframes);
  OSType GetTypeCode() const override { return 'loAC'; }
  void Redo() override;
  void Undo() override;
  void GetDescription(std::string& out) const override { out = "Slide Layer"; }

 private:
  void MoveTo(const Time& offset);
  ObjectID mLayerID;
  Time mNew, mOld;
  bool mShiftKeyframes;
};

// Trims a layer: its in and out points (CompLayer::SetSpan, cut to the layer's source).
class LayerSpanAction : public CompGraphAction {
 public:
  LayerSpanAction(NodeGraph* graph, const ObjectID& layer, const Range<Time>& span);
  OSType GetTypeCode() const override { return 'lsAC'; }
  void Redo() override;
  void Undo() override;
  void GetDescription(std::string& out) const override { out = "Adjust Layer Duration"; }

 private:
  ObjectID mLayerID;
  Range<Time> mNew;
  // The trim replaced, as the layer keeps it (times), so undo puts back exactly that.
  Time mOldIn, mOldOut;
};

// The settings of a composition as a settings dialog changed them. Made before the dialog, it
// keeps the settings of then; its first redo (when posted) only keeps those of now, which the
// dialog has set. Undo and redo put the ones of before or after back, and the composition says
// so (msg_CompSettingsChanged). 'nilP' for a graph that no composition holds.
class ChangeCompSettingsAction : public CompGraphAction {
 public:
  explicit ChangeCompSettingsAction(NodeGraph* graph);
  OSType GetTypeCode() const override { return 'csAC'; }
  void Redo() override;
  void Undo() override;
  void GetDescription(std::string& out) const override { out = "Composition Settings Change"; }

 private:
  CompGraph& FindComposition() const;
  void Restore(const CompSettings& settings);
  CompSettings mBefore, mAfter;
  bool mFirstTime = true;
};

// The clip every layer of a list shows, changed as one step; a layer already on the clip is left
// out. Undo gives each layer its clip of before. 'nilP' for a null clip.
class LayerInputClipChangeAction : public CompGraphAction {
 public:
  LayerInputClipChangeAction(NodeGraph* graph, const std::vector<ObjectID>& layers,
                             ClipFrameSource* clip);
  // 'miAC' when it changes more than one layer.
  OSType GetTypeCode() const override { return mLayers.size() > 1 ? 'miAC' : 'liAC'; }
  void Redo() override;
  void Undo() override;
  // "Replace Layers" when it changes more than one layer.
  void GetDescription(std::string& out) const override;

 private:
  std::vector<ObjectID> mLayers;
  ClipFrameSource* mNew;  // the project's, not owned: the undo stack goes with the project
  std::vector<ClipFrameSource*> mOld;
  std::vector<std::string> mOldNames;
};
