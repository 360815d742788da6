#include "comp/CompActions.h"

#include <algorithm>

#include "base/streams/MemoryReader.h"
#include "base/streams/MemoryWriter.h"
#include "base/undo/UndoCommander.h"
#include "comp/CompGraph.h"
#include "comp/LayerStream.h"
#include "platform/classlib/LException.h"
#include "platform/toolbox/MacMemory.h"

NodeGraphFinder::~NodeGraphFinder() = default;

namespace {

Parameter* FindInLayer(const CompLayer* layer, const ParameterLocation& where) {
  CompNode* node = layer ? layer->FindNodeByID(where.node) : nullptr;
  if (!node) return nullptr;
  for (SInt32 i = 0; i < node->GetParameterCount(); ++i)
    if (node->GetParameter(i).GetObjectID() == where.parameter) return &node->GetParameter(i);
  return nullptr;
}

}  // namespace

Parameter* CompParameterFinder::FindParameter(const ParameterLocation& where) {
  NodeGraph* graph = mGraphs.FindGraph(where.composition);
  if (!graph) return nullptr;
  if (Parameter* found = FindInLayer(graph->FindLayerByID(where.layer), where)) return found;
  // An effect moved to another layer since the step was made keeps its id and its parameters':
  // the step acts on it where it is now.
  for (SInt32 i = 0; i < graph->GetLayerCount(); ++i)
    if (Parameter* found = FindInLayer(&graph->GetLayer(i), where)) return found;
  return nullptr;
}

CompGraphAction::CompGraphAction(NodeGraph* graph)
    : mFinder(graph != nullptr ? graph->GetGraphFinder() : nullptr) {
  if (!graph) ThrowLException(kNilPointerError, "composition action: no composition");
  mGraphID = graph->GetGraphID();
}

NodeGraph* CompGraphAction::FindGraphIfAny() const {
  return mFinder != nullptr ? mFinder->FindGraph(mGraphID) : nullptr;
}

NodeGraph& CompGraphAction::FindGraph() const {
  NodeGraph* graph = FindGraphIfAny();
  if (!graph)
    ThrowLException(kNilPointerError, "composition action: composition ({}, {}) not found",
                    mGraphID.stamp, mGraphID.serial);
  return *graph;
}

CompLayer& CompGraphAction::FindLayer(const ObjectID& id) const {
  CompLayer* layer = FindGraph().FindLayerByID(id);
  if (!layer)
    ThrowLException(kNilPointerError, "composition action: layer ({}, {}) not found", id.stamp,
                    id.serial);
  return *layer;
}

std::unique_ptr<UndoAction> MakeTransferModeAction(NodeGraph* graph, const ObjectID& layer,
                                                   CompositeOp mode) {
  return std::make_unique<LayerSettingAction<CompositeOp>>(
      graph, layer, mode, "Transfer Mode Change",
      [](CompLayer& l) { return l.GetCombineNode().GetTransferMode(); },
      [](CompLayer& l, const CompositeOp& v) { l.GetCombineNode().SetTransferMode(v); });
}

std::unique_ptr<UndoAction> MakeLayerEnabledAction(NodeGraph* graph, const ObjectID& layer,
                                                   bool enabled) {
  return std::make_unique<LayerSettingAction<bool>>(
      graph, layer, enabled, "Layer Visibility Change", [](CompLayer& l) { return l.IsEnabled(); },
      [](CompLayer& l, const bool& v) { l.SetEnabled(v); });
}

std::unique_ptr<UndoAction> MakeMotionBlurAction(NodeGraph* graph, const ObjectID& layer, bool on) {
  return std::make_unique<LayerSettingAction<bool>>(
      graph, layer, on, "Motion Blur Change",
      [](CompLayer& l) { return l.GetGeometryNode().GetMotionBlur(); },
      [](CompLayer& l, const bool& v) { l.GetGeometryNode().SetMotionBlur(v); });
}

std::unique_ptr<UndoAction> MakeLayerLockAction(NodeGraph* graph, const ObjectID& layer, bool on) {
  return std::make_unique<LayerSettingAction<bool>>(
      graph, layer, on, "Layer Lock State Change", [](CompLayer& l) { return l.IsLocked(); },
      [](CompLayer& l, const bool& v) { l.SetLocked(v); });
}

std::unique_ptr<UndoAction> MakeFrameBlendAction(NodeGraph* graph, const ObjectID& layer, bool on) {
  return std::make_unique<LayerSettingAction<bool>>(
      graph, layer, on, "Frame Blend Change", [](CompLayer& l) { return l.IsFrameBlend(); },
      [](CompLayer& l, const bool& v) { l.SetFrameBlend(v); });
}

std::unique_ptr<UndoAction> MakeLayerQualityAction(NodeGraph* graph, const ObjectID& layer,
                                                   bool high) {
  return std::make_unique<LayerSettingAction<bool>>(
      graph, layer, high, "Quality Change", [](CompLayer& l) { return l.IsHighQuality(); },
      [](CompLayer& l, const bool& v) { l.SetHighQuality(v); });
}

namespace {

class RenderSwitchAction : public CompGraphAction {
 public:
  RenderSwitchAction(NodeGraph* graph, NodeGraph::RenderSwitch which, bool on)
      : CompGraphAction(graph), mWhich(which), mNew(on), mOld(on) {
    if (which < 0 || which >= NodeGraph::kRenderSwitchCount)
      ThrowLException(kGenericError, "render switch action: switch {}, 0 to {} allowed", int(which),
                      int(NodeGraph::kRenderSwitchCount) - 1);
  }
  void Redo() override {
    NodeGraph& graph = FindGraph();
    mOld = graph.GetRenderSwitch(mWhich);
    graph.SetRenderSwitch(mWhich, mNew);
    graph.MarkDirty();
  }
  void Undo() override {
    NodeGraph& graph = FindGraph();
    graph.SetRenderSwitch(mWhich, mOld);
    graph.MarkDirty();
  }
  OSType GetTypeCode() const override {
    static const OSType kCodes[NodeGraph::kRenderSwitchCount] = {'gmAC', 'cmAC', 'gqAC',
                                                                 'cqAC', 'gfAC', 'cfAC'};
    return kCodes[mWhich];
  }
  void GetDescription(std::string& out) const override {
    static const char* const kNames[NodeGraph::kRenderSwitchCount] = {
        "Global Motion Blur Toggle", "Motion Blur Change",
        "Global Quality Toggle",     "Quality Change",
        "Global Frame Blend Toggle", "Frame Blend Change"};
    out = kNames[mWhich];
  }

 private:
  NodeGraph::RenderSwitch mWhich;
  bool mNew, mOld;
};

}  // namespace

std::unique_ptr<UndoAction> MakeRenderSwitchAction(NodeGraph* graph, NodeGraph::RenderSwitch which,
                                                   bool on) {
  return std::make_unique<RenderSwitchAction>(graph, which, on);
}

namespace {

class PaintLayerAction : public CompGraphAction {
 public:
  PaintLayerAction(NodeGraph* graph, const ObjectID& layer, bool on)
      : CompGraphAction(graph), mLayer(layer), mNew(on) {}
  OSType GetTypeCode() const override { return 'lpAC'; }
  void Redo() override {
    NodeGraph& graph = FindGraph();
    CompLayer& layer = FindLayer(mLayer);
    CompLayer* before = graph.GetPaintLayer();
    mPrevious = before != nullptr ? before->GetObjectID() : ObjectID();
    if (mNew)
      graph.SetPaintLayer(&layer);
    else if (before == &layer)
      graph.SetPaintLayer(nullptr);
    graph.MarkDirty();
  }
  void Undo() override {
    NodeGraph& graph = FindGraph();
    FindLayer(mLayer);
    graph.SetPaintLayer(mPrevious.IsValid() ? graph.FindLayerByID(mPrevious) : nullptr);
    graph.MarkDirty();
  }
  void GetDescription(std::string& out) const override { out = "Layer Paint State Change"; }

 private:
  ObjectID mLayer;
  bool mNew;
  ObjectID mPrevious;
};

}  // namespace

std::unique_ptr<UndoAction> MakePaintLayerAction(NodeGraph* graph, const ObjectID& layer, bool on) {
  return std::make_unique<PaintLayerAction>(graph, layer, on);
}

std::unique_ptr<UndoAction> MakeLayerNameAction(NodeGraph* graph, const ObjectID& layer,
                                                const std::string& name) {
  return std::make_unique<LayerSettingAction<std::string>>(
      graph, layer, name, "Layer Name", [](CompLayer& l) { return l.GetName(); },
      [](CompLayer& l, const std::string& v) { l.SetName(v); });
}

namespace {

// The matte source by id, so the setting survives its source being deleted and put back.
struct MatteSourceAction : CompGraphAction {
  MatteSourceAction(NodeGraph* graph, const ObjectID& layer, const ObjectID& source)
      : CompGraphAction(graph), mLayer(layer), mNew(source) {}
  OSType GetTypeCode() const override { return 'mlAC'; }
  void Set(const ObjectID& source) {
    NodeGraph& graph = FindGraph();
    CompLayer& layer = FindLayer(mLayer);
    if (source.IsValid()) {
      CompLayer& from = FindLayer(source);
      layer.SetMatteSource(&from);
      layer.GetMatteNode()->SetChannel(ChannelMatteNode::kLuminance);
    } else {
      layer.SetMatteSource(nullptr);
    }
    graph.MarkDirty();
  }
  void Redo() override {
    CompLayer* current = FindLayer(mLayer).GetMatteSource();
    mOld = current ? current->GetObjectID() : ObjectID();
    Set(mNew);
  }
  void Undo() override { Set(mOld); }
  void GetDescription(std::string& out) const override { out = "Matte Layer Change"; }
  ObjectID mLayer, mNew, mOld;
};

}  // namespace

std::unique_ptr<UndoAction> MakeMatteSourceAction(NodeGraph* graph, const ObjectID& layer,
                                                  const ObjectID& source) {
  return std::make_unique<MatteSourceAction>(graph, layer, source);
}

namespace {

// The index of the layer's matte with the id, the first for an invalid id; 'nilP' for none.
SInt32 MatteIndex(const CompLayer& layer, const ObjectID& matte) {
  const SInt32 index = matte.IsValid() ? layer.FindMatte(matte) : 0;
  if (index < 0 || index >= layer.GetMatteCount()) {
    if (matte.IsValid())
      ThrowLException(kNilPointerError, "matte action: layer \"{}\" has no track matte ({}, {})",
                      layer.GetName(), matte.stamp, matte.serial);
    ThrowLException(kNilPointerError, "matte action: layer \"{}\" has no track matte",
                    layer.GetName());
  }
  return index;
}

// One setting of one track matte, found again by the layer's and the matte's ids.
template <class Value>
struct MatteSettingAction : CompGraphAction {
  using Getter = Value (*)(CompLayer&, SInt32 index);
  using Setter = void (*)(CompLayer&, SInt32 index, const Value&);
  MatteSettingAction(NodeGraph* graph, const ObjectID& layer, const ObjectID& matte,
                     const Value& value, const char* description, Getter get, Setter set)
      : CompGraphAction(graph),
        mLayer(layer),
        mMatte(matte),
        mNew(value),
        mOld(value),
        mDescription(description),
        mGet(get),
        mSet(set) {
    SetTypeCode(LayerSettingTypeCode(description));
  }
  void Redo() override {
    CompLayer& layer = FindLayer(mLayer);
    const SInt32 index = MatteIndex(layer, mMatte);
    mOld = mGet(layer, index);
    mSet(layer, index, mNew);
    FindGraph().MarkDirty();
  }
  void Undo() override {
    CompLayer& layer = FindLayer(mLayer);
    mSet(layer, MatteIndex(layer, mMatte), mOld);
    FindGraph().MarkDirty();
  }
  void GetDescription(std::string& out) const override { out = mDescription; }
  ObjectID mLayer, mMatte;
  Value mNew, mOld;
  std::string mDescription;
  Getter mGet;
  Setter mSet;
};

template <class Value>
std::unique_ptr<UndoAction> MakeMatteSetting(NodeGraph* graph, const ObjectID& layer,
                                             const ObjectID& matte, const Value& value,
                                             const char* description,
                                             typename MatteSettingAction<Value>::Getter get,
                                             typename MatteSettingAction<Value>::Setter set) {
  return std::make_unique<MatteSettingAction<Value>>(graph, layer, matte, value, description, get,
                                                     set);
}

// Adds a matte last; undo holds it and redo puts the same matte back.
struct AddTrackMatteAction : CompGraphAction {
  AddTrackMatteAction(NodeGraph* graph, const ObjectID& layer)
      : CompGraphAction(graph), mLayer(layer) {}
  OSType GetTypeCode() const override { return 'amAC'; }
  void Redo() override {
    CompLayer& layer = FindLayer(mLayer);
    mMatte = layer.InsertMatte(std::move(mHeld)).GetObjectID();
    FindGraph().MarkDirty();
  }
  void Undo() override {
    CompLayer& layer = FindLayer(mLayer);
    mHeld = layer.TakeMatte(MatteIndex(layer, mMatte));
    FindGraph().MarkDirty();
  }
  void GetDescription(std::string& out) const override { out = "New Matte"; }
  ObjectID mLayer, mMatte;
  std::unique_ptr<ChannelMatteNode> mHeld;
};

}  // namespace

std::unique_ptr<UndoAction> MakeAddTrackMatteAction(NodeGraph* graph, const ObjectID& layer) {
  return std::make_unique<AddTrackMatteAction>(graph, layer);
}

std::unique_ptr<UndoAction> MakeMatteLayerAction(NodeGraph* graph, const ObjectID& layer,
                                                 const ObjectID& source, const ObjectID& matte) {
  return MakeMatteSetting<ObjectID>(
      graph, layer, matte, source, "Matte Layer Change",
      [](CompLayer& l, SInt32 i) {
        return l.GetMatteSource(i) ? l.GetMatteSource(i)->GetObjectID() : ObjectID();
      },
      [](CompLayer& l, SInt32 i, const ObjectID& id) {
        CompLayer* from = nullptr;
        if (id.IsValid()) {
          from = l.GetGraph() ? l.GetGraph()->FindLayerByID(id) : nullptr;
          if (from == nullptr)
            ThrowLException(kNilPointerError, "matte action: source layer ({}, {}) not found",
                            id.stamp, id.serial);
        }
        l.SetMatteLayer(i, from);
      });
}

std::unique_ptr<UndoAction> MakeMatteChannelAction(NodeGraph* graph, const ObjectID& layer,
                                                   SInt32 channel, const ObjectID& matte) {
  return MakeMatteSetting<SInt32>(
      graph, layer, matte, channel, "Matte Channel Change",
      [](CompLayer& l, SInt32 i) { return l.GetMatte(i).GetChannel(); },
      [](CompLayer& l, SInt32 i, const SInt32& v) { l.GetMatte(i).SetChannel(v); });
}

std::unique_ptr<UndoAction> MakeMatteCombineAction(NodeGraph* graph, const ObjectID& layer,
                                                   SInt32 mode, const ObjectID& matte) {
  return MakeMatteSetting<SInt32>(
      graph, layer, matte, mode, "Matte Combine Mode Change",
      [](CompLayer& l, SInt32 i) { return l.GetMatte(i).GetCombineMode(); },
      [](CompLayer& l, SInt32 i, const SInt32& v) { l.GetMatte(i).SetCombineMode(v); });
}

std::unique_ptr<UndoAction> MakeMatteInvertAction(NodeGraph* graph, const ObjectID& layer,
                                                  bool invert, const ObjectID& matte) {
  return MakeMatteSetting<bool>(
      graph, layer, matte, invert, "Matte Invert Change",
      [](CompLayer& l, SInt32 i) { return l.GetMatte(i).GetInvert(); },
      [](CompLayer& l, SInt32 i, const bool& v) { l.GetMatte(i).SetInvert(v); });
}

std::unique_ptr<UndoAction> MakeMatteEnabledAction(NodeGraph* graph, const ObjectID& layer,
                                                   bool enabled, const ObjectID& matte) {
  return MakeMatteSetting<bool>(
      graph, layer, matte, enabled, "Enable Change",
      [](CompLayer& l, SInt32 i) { return l.GetMatte(i).IsEnabled(); },
      [](CompLayer& l, SInt32 i, const bool& v) { l.GetMatte(i).SetEnabled(v); });
}

namespace {

// A move takes the matte node itself (its id and settings go with it); a duplicate puts a new
// node with the same settings and source there, and redo puts that same copy back.
struct MoveTrackMatteAction : CompGraphAction {
  MoveTrackMatteAction(NodeGraph* graph, const ObjectID& from, const ObjectID& to, bool duplicate,
                       const ObjectID& matte, SInt32 index)
      : CompGraphAction(graph),
        mFrom(from),
        mTo(to),
        mMatte(matte),
        mIndex(index),
        mDuplicate(duplicate) {}
  OSType GetTypeCode() const override { return mDuplicate ? 'dMAC' : 'mmAC'; }
  void Redo() override {
    CompLayer& from = FindLayer(mFrom);
    CompLayer& to = FindLayer(mTo);
    const SInt32 at = MatteIndex(from, mMatte);
    CompLayer* source = from.GetMatteSource(at);
    if (source == &to)
      ThrowLException(kGenericError, "matte move: layer \"{}\" would be its own matte's source",
                      to.GetName());
    mMatte = from.GetMatte(at).GetObjectID();
    if (mDuplicate) {
      if (!mHeld) {
        const ChannelMatteNode& matte = from.GetMatte(at);
        mHeld = std::make_unique<ChannelMatteNode>();
        mHeld->SetChannel(matte.GetChannel());
        mHeld->SetCombineMode(matte.GetCombineMode());
        mHeld->SetInvert(matte.GetInvert());
        mHeld->SetEnabled(matte.IsEnabled());
      }
      mPlaced = to.InsertMatte(std::move(mHeld), source, mIndex).GetObjectID();
    } else {
      mOldIndex = at;
      std::unique_ptr<ChannelMatteNode> moved = from.TakeMatte(at);
      mPlaced = to.InsertMatte(std::move(moved), source, mIndex).GetObjectID();
    }
    FindGraph().MarkDirty();
  }
  void Undo() override {
    CompLayer& to = FindLayer(mTo);
    const SInt32 at = MatteIndex(to, mPlaced);
    CompLayer* source = to.GetMatteSource(at);
    std::unique_ptr<ChannelMatteNode> taken = to.TakeMatte(at);
    if (mDuplicate)
      mHeld = std::move(taken);
    else
      FindLayer(mFrom).InsertMatte(std::move(taken), source, mOldIndex);
    FindGraph().MarkDirty();
  }
  void GetDescription(std::string& out) const override {
    out = mDuplicate ? "Duplicate Matte(s)" : "Move Matte";
  }
  ObjectID mFrom, mTo, mMatte, mPlaced;
  SInt32 mIndex, mOldIndex = -1;
  bool mDuplicate;
  std::unique_ptr<ChannelMatteNode> mHeld;  // the copy while it is out of the layer
};

}  // namespace

std::unique_ptr<UndoAction> MakeMoveTrackMatteAction(NodeGraph* graph, const ObjectID& from,
                                                     const ObjectID& to, bool duplicate,
                                                     const ObjectID& matte, SInt32 index) {
  return std::make_unique<MoveTrackMatteAction>(graph, from, to, duplicate, matte, index);
}

std::unique_ptr<UndoAction> MakeRotoMatteEnabledAction(NodeGraph* graph, const ObjectID& layer,
                                                       bool enabled) {
  return std::make_unique<LayerSettingAction<bool>>(
      graph, layer, enabled, "Enable Change",
      [](CompLayer& l) { return l.GetRotoMatteNode().IsEnabled(); },
      [](CompLayer& l, const bool& v) { l.GetRotoMatteNode().SetEnabled(v); });
}

std::unique_ptr<UndoAction> MakeRotoMotionBlurAction(NodeGraph* graph, const ObjectID& layer,
                                                     bool on) {
  auto action = std::make_unique<LayerSettingAction<bool>>(
      graph, layer, on, "Motion Blur Change",
      [](CompLayer& l) { return l.GetRotoMatteNode().GetMotionBlur(); },
      [](CompLayer& l, const bool& v) { l.GetRotoMatteNode().SetMotionBlur(v); });
  action->SetTypeCode('rmAC');
  return action;
}

AddLayerAction::AddLayerAction(NodeGraph* graph, ClipFrameSource* clip, SInt32 index)
    : CompGraphAction(graph), mClip(clip), mIndex(index) {}

void AddLayerAction::Redo() {
  NodeGraph& graph = FindGraph();
  auto layer = std::make_unique<CompLayer>(mClip, mHasID ? &mLayerID : nullptr);
  if (mClip != nullptr) layer->SetName(mClip->GetClipName());
  // A first redo's layer takes its id as it joins the graph; later ones make it again with it.
  mLayerID = graph.AddLayer(std::move(layer), mIndex).GetObjectID();
  mHasID = true;
}

void AddLayerAction::Undo() { FindGraph().RemoveLayer(mLayerID); }

CompLayer* PostDroppedClipLayer(NodeGraph& graph, ClipFrameSource* clip) {
  if (clip == nullptr) return nullptr;
  const SInt32 before = graph.GetLayerCount();
  auto action = std::make_unique<AddLayerAction>(&graph, clip, -1);
  PostUndoAction(action.get());
  // Not read from the action: without an undo stack it is performed and deleted at once.
  action.release();
  if (graph.GetLayerCount() != before + 1) return nullptr;
  CompLayer& layer = graph.GetLayer(before);
  graph.SelectOnlyLayer(&layer);
  graph.MarkDirty();
  return &layer;
}

DeleteLayerAction::DeleteLayerAction(NodeGraph* graph, const ObjectID& layer)
    : CompGraphAction(graph), mLayerID(layer) {}

void DeleteLayerAction::Redo() {
  NodeGraph& graph = FindGraph();
  CompLayer& layer = FindLayer(mLayerID);
  mMatted.clear();
  for (SInt32 i = 0; i < graph.GetLayerCount(); ++i) {
    const CompLayer& other = graph.GetLayer(i);
    for (SInt32 m = 0; m < other.GetMatteCount(); ++m)
      if (other.GetMatteSource(m) == &layer)
        mMatted.emplace_back(other.GetObjectID(), other.GetMatte(m).GetObjectID());
  }
  mKept = graph.RemoveLayer(mLayerID, &mIndex);
}

void DeleteLayerAction::Undo() {
  NodeGraph& graph = FindGraph();
  if (!mKept) return;
  CompLayer& layer = graph.AddLayer(std::move(mKept), mIndex);
  // The mattes it fed kept their settings while it was gone.
  for (const auto& [id, matte] : mMatted) {
    CompLayer& matted = FindLayer(id);
    if (const SInt32 index = matted.FindMatte(matte); index >= 0)
      matted.SetMatteLayer(index, &layer);
  }
}

MoveLayerAction::MoveLayerAction(NodeGraph* graph, const ObjectID& layer, SInt32 index)
    : CompGraphAction(graph), mLayerID(layer), mIndex(index) {}

void MoveLayerAction::Redo() {
  FindLayer(mLayerID);
  mOldIndex = FindGraph().MoveLayer(mLayerID, mIndex);
}

void MoveLayerAction::Undo() {
  FindLayer(mLayerID);
  FindGraph().MoveLayer(mLayerID, mOldIndex);
}

MoveLayersAction::MoveLayersAction(NodeGraph* graph, const std::vector<ObjectID>& layers,
                                   const ObjectID& after)
    : CompGraphAction(graph), mLayers(layers), mAfter(after) {}

namespace {

// Each layer to its index in `order`, bottom first: the composition then runs in that order.
void PutInOrder(NodeGraph& graph, const std::vector<ObjectID>& order) {
  for (size_t i = 0; i < order.size(); ++i) graph.MoveLayer(order[i], SInt32(i));
}

}  // namespace

std::vector<ObjectID> MoveLayersAction::OrderAfter(const NodeGraph& graph,
                                                   const std::vector<ObjectID>& layers,
                                                   const ObjectID& after) {
  auto moved = [&](const ObjectID& id) {
    return std::find(layers.begin(), layers.end(), id) != layers.end();
  };
  std::vector<ObjectID> order, group;
  for (SInt32 i = 0; i < graph.GetLayerCount(); ++i) {
    const ObjectID& id = graph.GetLayer(i).GetObjectID();
    (moved(id) ? group : order).push_back(id);
  }
  auto at = order.begin();
  if (after.IsValid() && !moved(after)) {
    at = std::find(order.begin(), order.end(), after);
    if (at != order.end()) ++at;
  }
  order.insert(at, group.begin(), group.end());
  return order;
}

void MoveLayersAction::Redo() {
  NodeGraph& graph = FindGraph();
  for (const ObjectID& id : mLayers) FindLayer(id);
  if (mAfter.IsValid()) FindLayer(mAfter);
  mOldOrder.clear();
  for (SInt32 i = 0; i < graph.GetLayerCount(); ++i)
    mOldOrder.push_back(graph.GetLayer(i).GetObjectID());
  PutInOrder(graph, OrderAfter(graph, mLayers, mAfter));
  graph.MarkDirty();
}

void MoveLayersAction::Undo() {
  NodeGraph& graph = FindGraph();
  PutInOrder(graph, mOldOrder);
  graph.MarkDirty();
}

ChangeResolutionAction::ChangeResolutionAction(NodeGraph* graph, SInt32 exponent)
    : CompGraphAction(graph), mNew(exponent) {
  if (exponent < 0 || exponent > 3)
    ThrowLException(kGenericError, "resolution action: exponent {}, 0 to 3 allowed", exponent);
}

void ChangeResolutionAction::Redo() {
  NodeGraph& graph = FindGraph();
  mOld = graph.GetResolutionExponent();
  graph.SetResolution(mNew, true);
  graph.MarkDirty();
}

void ChangeResolutionAction::Undo() {
  NodeGraph& graph = FindGraph();
  graph.SetResolution(mOld, true);
  graph.MarkDirty();
}

ChangeBackgroundAction::ChangeBackgroundAction(NodeGraph* graph, bool transparent,
                                               const RGBColor& color)
    : CompGraphAction(graph), mNewTransparent(transparent), mNewColor(color) {}

void ChangeBackgroundAction::Redo() {
  NodeGraph& graph = FindGraph();
  mOldTransparent = graph.IsBackgroundTransparent();
  mOldColor = graph.GetBackgroundColor();
  graph.SetBackgroundFlag(mNewTransparent);
  graph.SetBackgroundColor(mNewColor);
  graph.MarkDirty();
}

void ChangeBackgroundAction::Undo() {
  NodeGraph& graph = FindGraph();
  graph.SetBackgroundFlag(mOldTransparent);
  graph.SetBackgroundColor(mOldColor);
  graph.MarkDirty();
}

LayerSourceOffsetAction::LayerSourceOffsetAction(NodeGraph* graph, const ObjectID& layer,
                                                 const Time& offset, bool shiftKeyframes)
    : CompGraphAction(graph), mLayerID(layer), mNew(offset), mShiftKeyframes(shiftKeyframes) {}

void LayerSourceOffsetAction::MoveTo(const Time& offset) {
  CompLayer& layer = FindLayer(mLayerID);
  FilmInputNode& input = layer.GetInputNode();
  Time delta = offset - input.GetSourceOffset();
  input.SetSourceOffset(offset);
  if (mShiftKeyframes) {
    for (CompNode* node : {static_cast<CompNode*>(&layer.GetGeometryNode()),
                           static_cast<CompNode*>(&layer.GetCombineNode())})
      for (SInt32 i = 0; i < node->GetParameterCount(); ++i)
        node->GetParameter(i).OffsetTime(delta);
  }
  FindGraph().MarkDirty();
}

void LayerSourceOffsetAction::Redo() {
  mOld = FindLayer(mLayerID).GetInputNode().GetSourceOffset();
  MoveTo(mNew);
}

void LayerSourceOffsetAction::Undo() { MoveTo(mOld); }

LayerSpanAction::LayerSpanAction(NodeGraph* graph, const ObjectID& layer, const Range<Time>& span)
    : CompGraphAction(graph), mLayerID(layer), mNew(span) {}

void LayerSpanAction::Redo() {
  FilmInputNode& input = FindLayer(mLayerID).GetInputNode();
  mOldIn = input.GetTrimInTime();
  mOldOut = input.GetTrimOutTime();
  FindLayer(mLayerID).SetSpan(mNew);
  FindGraph().MarkDirty();
}

void LayerSpanAction::Undo() {
  FindLayer(mLayerID).GetInputNode().SetTrimTimes(mOldIn, mOldOut);
  FindGraph().MarkDirty();
}

ChangeCompSettingsAction::ChangeCompSettingsAction(NodeGraph* graph) : CompGraphAction(graph) {
  if (graph->GetComposition() == nullptr)
    ThrowLException(kNilPointerError, "settings change: the graph belongs to no composition");
  mBefore.CopyFrom(*graph->GetComposition());
}

CompGraph& ChangeCompSettingsAction::FindComposition() const {
  CompGraph* composition = FindGraph().GetComposition();
  if (composition == nullptr)
    ThrowLException(kNilPointerError, "settings change: the graph belongs to no composition");
  return *composition;
}

void ChangeCompSettingsAction::Restore(const CompSettings& settings) {
  CompGraph& composition = FindComposition();
  settings.ApplyTo(composition);
  composition.BroadcastMessage(msg_CompSettingsChanged, nullptr);
}

void ChangeCompSettingsAction::Redo() {
  if (mFirstTime) {
    mAfter.CopyFrom(FindComposition());
    mFirstTime = false;
    return;
  }
  Restore(mAfter);
}

void ChangeCompSettingsAction::Undo() { Restore(mBefore); }

LayerInputClipChangeAction::LayerInputClipChangeAction(NodeGraph* graph,
                                                       const std::vector<ObjectID>& layers,
                                                       ClipFrameSource* clip)
    : CompGraphAction(graph), mLayers(layers), mNew(clip) {
  if (clip == nullptr) ThrowLException(kNilPointerError, "Replace Layer: no clip");
}

void LayerInputClipChangeAction::Redo() {
  std::vector<ClipFrameSource*> old;
  std::vector<std::string> oldNames;
  for (const ObjectID& id : mLayers) {
    old.push_back(FindLayer(id).GetInputNode().GetClip());
    oldNames.push_back(FindLayer(id).GetName());
  }
  // A layer is named after the clip it shows.
  for (const ObjectID& id : mLayers) {
    FindLayer(id).GetInputNode().SetClip(mNew);
    FindLayer(id).SetName(mNew->GetClipName());
  }
  mOld = std::move(old);
  mOldNames = std::move(oldNames);
  FindGraph().MarkDirty();
}

void LayerInputClipChangeAction::Undo() {
  for (size_t i = 0; i < mLayers.size() && i < mOld.size(); ++i) {
    FindLayer(mLayers[i]).GetInputNode().SetClip(mOld[i]);
    FindLayer(mLayers[i]).SetName(mOldNames[i]);
  }
  FindGraph().MarkDirty();
}

void LayerInputClipChangeAction::GetDescription(std::string& out) const {
  out = mLayers.size() > 1 ? "Replace Layers" : "Replace Layer";
}

namespace {

// The clips of a composition's layers, found again by id when its layers are read back.
class GraphClips : public ClipResolver {
 public:
  explicit GraphClips(const NodeGraph& graph) {
    for (SInt32 i = 0; i < graph.GetLayerCount(); ++i)
      if (ClipFrameSource* clip = graph.GetLayer(i).GetInputNode().GetClip())
        mClips.push_back(clip);
  }
  ClipFrameSource* FindClip(const ObjectID& id) override {
    for (ClipFrameSource* clip : mClips)
      if (clip->GetClipID() == id) return clip;
    return nullptr;
  }

 private:
  std::vector<ClipFrameSource*> mClips;
};

}  // namespace

DuplicateLayersAction::DuplicateLayersAction(NodeGraph* graph, const std::vector<ObjectID>& layers)
    : CompGraphAction(graph), mOriginals(layers) {}

DuplicateLayersAction::~DuplicateLayersAction() = default;

void DuplicateLayersAction::MakeCopies(NodeGraph& graph) {
  // The layers' own stream form read back into a scratch composition: whatever a saved project
  // keeps of a layer, its copy has.
  GraphClips clips(graph);
  NodeGraph scratch;
  scratch.SetCopyOf(&graph);
  scratch.SetCompRect(graph.GetCompRect());
  scratch.SetCurrentTime(graph.GetCurrentTime());
  scratch.SetEffectMaker(graph.GetEffectMaker());
  {
    MemoryWriter writer(NewHandle(0), 0);
    writer.WriteObject(LayerList(graph));
    MemoryReader reader(writer.DetachDataHandle(), 0);
    LayerList read(scratch, &clips);
    reader.ReadObject(read);
  }
  for (const ObjectID& id : mOriginals) {
    CompLayer& original = FindLayer(id);
    CompLayer* source = original.GetMatteSource();
    std::unique_ptr<CompLayer> copy = scratch.RemoveLayer(id);
    if (!copy) ThrowLException(kNilPointerError, "duplicate layers: layer not copied");
    // Its matte's source is a scratch layer: the copy takes the original's source once placed.
    if (copy->GetMatteNode() != nullptr) copy->SetMatteLayer(nullptr);
    copy->SetPaintLayerFlag(false);
    const ObjectID fresh = graph.NewObjectID();
    copy->SetObjectID(fresh);
    mCopyIDs.push_back(fresh);
    mMatteSources.push_back(source != nullptr ? source->GetObjectID() : ObjectID());
    mHeld.push_back(std::move(copy));
  }
}

void DuplicateLayersAction::Redo() {
  NodeGraph& graph = FindGraph();
  if (mOriginals.empty()) return;
  if (mCopyIDs.empty()) {
    SInt32 first = graph.GetLayerCount();
    for (const ObjectID& id : mOriginals)
      first = std::min(first, graph.GetLayerIndex(FindLayer(id).GetObjectID()));
    mIndex = first + 1;
    MakeCopies(graph);
  }
  graph.SelectOnlyLayer(nullptr);
  for (size_t i = 0; i < mHeld.size(); ++i) {
    CompLayer& placed = graph.AddLayer(std::move(mHeld[i]), mIndex + SInt32(i));
    if (placed.GetMatteNode() != nullptr && mMatteSources[i].IsValid())
      placed.SetMatteLayer(graph.FindLayerByID(mMatteSources[i]));
    placed.SetSelected(true);
  }
  mHeld.clear();
  graph.MarkDirty();
}

void DuplicateLayersAction::Undo() {
  NodeGraph& graph = FindGraph();
  if (!mHeld.empty()) return;
  for (const ObjectID& id : mCopyIDs) {
    std::unique_ptr<CompLayer> copy = graph.RemoveLayer(id);
    if (!copy) ThrowLException(kNilPointerError, "duplicate layers: copy gone");
    copy->SetSelected(false);
    mHeld.push_back(std::move(copy));
  }
  // The layers that were copied are the selection again.
  for (const ObjectID& id : mOriginals)
    if (CompLayer* layer = graph.FindLayerByID(id)) layer->SetSelected(true);
  graph.MarkDirty();
}

OSType LayerSettingTypeCode(const std::string& description) {
  // Twin settings share a code: the layer's visibility, quality and motion blur; a node's enable
  // switch and a matte's combine mode.
  static const struct {
    const char* description;
    OSType code;
  } kCodes[] = {
      {"Transfer Mode Change", 'tmAC'}, {"Layer Visibility Change", 'lvAC'},
      {"Quality Change", 'lvAC'},       {"Motion Blur Change", 'lvAC'},
      {"Frame Blend Change", 'lfAC'},   {"Layer Lock State Change", 'llAC'},
      {"Enable Change", 'mcAC'},        {"Matte Layer Change", 'mlAC'},
      {"Matte Channel Change", 'msAC'}, {"Matte Combine Mode Change", 'mcAC'},
      {"Matte Invert Change", 'imAC'},
  };
  for (const auto& c : kCodes)
    if (description == c.description) return c.code;
  return UndoAction::kDefaultTypeCode;
}
