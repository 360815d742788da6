#include "comp/CompActions.h"

#include <algorithm>

#include "app/streams/MemoryReader.h"
#include "app/streams/MemoryWriter.h"
#include "app/undo/UndoCommander.h"
#include "comp/CompGraph.h"
#include "comp/LayerStream.h"
#include "platform/classlib/LException.h"
#include "platform/toolbox/MacMemory.h"

namespace {
NodeGraphFinder* gFinder = nullptr;
}

NodeGraphFinder::~NodeGraphFinder() {
  if (gFinder == this) gFinder = nullptr;
}

void SetNodeGraphFinder(NodeGraphFinder* finder) { gFinder = finder; }

NodeGraphFinder* GetNodeGraphFinder() { return gFinder; }

Parameter* CompParameterFinder::FindParameter(const ParameterLocation& where) {
  NodeGraph* graph = gFinder ? gFinder->FindGraph(where.composition) : nullptr;
  CompLayer* layer = graph ? graph->FindLayerByID(where.layer) : nullptr;
  CompNode* node = layer ? layer->FindNodeByID(where.node) : nullptr;
  if (!node) return nullptr;
  for (SInt32 i = 0; i < node->GetParameterCount(); ++i)
    if (node->GetParameter(i).GetObjectID() == where.parameter) return &node->GetParameter(i);
  return nullptr;
}

CompGraphAction::CompGraphAction(NodeGraph* graph) {
  if (!graph) ThrowLException(kNilPointerError, "composition action: no composition");
  mGraphID = graph->GetGraphID();
}

NodeGraph& CompGraphAction::FindGraph() const {
  NodeGraph* graph = gFinder ? gFinder->FindGraph(mGraphID) : nullptr;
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
      graph, layer, enabled, "Layer On/Off", [](CompLayer& l) { return l.IsEnabled(); },
      [](CompLayer& l, const bool& v) { l.SetEnabled(v); });
}

std::unique_ptr<UndoAction> MakeMotionBlurAction(NodeGraph* graph, const ObjectID& layer, bool on) {
  return std::make_unique<LayerSettingAction<bool>>(
      graph, layer, on, "Motion Blur",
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

class PaintLayerAction : public CompGraphAction {
 public:
  PaintLayerAction(NodeGraph* graph, const ObjectID& layer, bool on)
      : CompGraphAction(graph), mLayer(layer), mNew(on) {}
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
  void GetDescription(std::string& out) const override { out = "Matte"; }
  ObjectID mLayer, mNew, mOld;
};

}  // namespace

std::unique_ptr<UndoAction> MakeMatteSourceAction(NodeGraph* graph, const ObjectID& layer,
                                                  const ObjectID& source) {
  return std::make_unique<MatteSourceAction>(graph, layer, source);
}

namespace {

ChannelMatteNode& MatteOf(CompLayer& layer) {
  if (layer.GetMatteNode() == nullptr)
    ThrowLException(kNilPointerError, "matte action: layer \"{}\" has no track matte",
                    layer.GetName());
  return *layer.GetMatteNode();
}

// Adds the matte, and undo takes away only a matte it added.
struct AddTrackMatteAction : CompGraphAction {
  AddTrackMatteAction(NodeGraph* graph, const ObjectID& layer)
      : CompGraphAction(graph), mLayer(layer) {}
  void Redo() override {
    CompLayer& layer = FindLayer(mLayer);
    mAdded = layer.GetMatteNode() == nullptr;
    layer.AddMatte();
    FindGraph().MarkDirty();
  }
  void Undo() override {
    if (mAdded) FindLayer(mLayer).RemoveMatte();
    FindGraph().MarkDirty();
  }
  void GetDescription(std::string& out) const override { out = "Add Track Matte"; }
  ObjectID mLayer;
  bool mAdded = false;
};

}  // namespace

std::unique_ptr<UndoAction> MakeAddTrackMatteAction(NodeGraph* graph, const ObjectID& layer) {
  return std::make_unique<AddTrackMatteAction>(graph, layer);
}

std::unique_ptr<UndoAction> MakeMatteLayerAction(NodeGraph* graph, const ObjectID& layer,
                                                 const ObjectID& source) {
  return std::make_unique<LayerSettingAction<ObjectID>>(
      graph, layer, source, "Matte Layer Change",
      [](CompLayer& l) {
        MatteOf(l);
        return l.GetMatteSource() ? l.GetMatteSource()->GetObjectID() : ObjectID();
      },
      [](CompLayer& l, const ObjectID& id) {
        CompLayer* from = nullptr;
        if (id.IsValid()) {
          from = l.GetGraph() ? l.GetGraph()->FindLayerByID(id) : nullptr;
          if (from == nullptr)
            ThrowLException(kNilPointerError, "matte action: source layer ({}, {}) not found",
                            id.stamp, id.serial);
        }
        l.SetMatteLayer(from);
      });
}

std::unique_ptr<UndoAction> MakeMatteChannelAction(NodeGraph* graph, const ObjectID& layer,
                                                   SInt32 channel) {
  return std::make_unique<LayerSettingAction<SInt32>>(
      graph, layer, channel, "Matte Channel Change",
      [](CompLayer& l) { return MatteOf(l).GetChannel(); },
      [](CompLayer& l, const SInt32& v) { MatteOf(l).SetChannel(v); });
}

std::unique_ptr<UndoAction> MakeMatteCombineAction(NodeGraph* graph, const ObjectID& layer,
                                                   SInt32 mode) {
  return std::make_unique<LayerSettingAction<SInt32>>(
      graph, layer, mode, "Matte Combine Mode Change",
      [](CompLayer& l) { return MatteOf(l).GetCombineMode(); },
      [](CompLayer& l, const SInt32& v) { MatteOf(l).SetCombineMode(v); });
}

std::unique_ptr<UndoAction> MakeMatteInvertAction(NodeGraph* graph, const ObjectID& layer,
                                                  bool invert) {
  return std::make_unique<LayerSettingAction<bool>>(
      graph, layer, invert, "Matte Invert Change",
      [](CompLayer& l) { return MatteOf(l).GetInvert(); },
      [](CompLayer& l, const bool& v) { MatteOf(l).SetInvert(v); });
}

std::unique_ptr<UndoAction> MakeMatteEnabledAction(NodeGraph* graph, const ObjectID& layer,
                                                   bool enabled) {
  return std::make_unique<LayerSettingAction<bool>>(
      graph, layer, enabled, "Enable Change", [](CompLayer& l) { return MatteOf(l).IsEnabled(); },
      [](CompLayer& l, const bool& v) { MatteOf(l).SetEnabled(v); });
}

namespace {

// The matte's settings and source, copied onto the target's new matte; undo takes that matte
// away and, for a move, gives the original layer its matte back as it was.
struct MoveTrackMatteAction : CompGraphAction {
  MoveTrackMatteAction(NodeGraph* graph, const ObjectID& from, const ObjectID& to, bool duplicate)
      : CompGraphAction(graph), mFrom(from), mTo(to), mDuplicate(duplicate) {}
  void Redo() override {
    CompLayer& from = FindLayer(mFrom);
    CompLayer& to = FindLayer(mTo);
    const ChannelMatteNode& matte = MatteOf(from);
    if (to.GetMatteNode() != nullptr)
      ThrowLException(kGenericError, "matte move: layer \"{}\" has a track matte already",
                      to.GetName());
    if (from.GetMatteSource() == &to || &from == &to)
      ThrowLException(kGenericError, "matte move: layer \"{}\" would be its own matte's source",
                      to.GetName());
    mSource = from.GetMatteSource() ? from.GetMatteSource()->GetObjectID() : ObjectID();
    mChannel = matte.GetChannel();
    mCombine = matte.GetCombineMode();
    mInvert = matte.GetInvert();
    mEnabled = matte.IsEnabled();
    Put(to, from.GetMatteSource());
    if (!mDuplicate) from.RemoveMatte();
    FindGraph().MarkDirty();
  }
  void Undo() override {
    FindLayer(mTo).RemoveMatte();
    if (!mDuplicate) {
      NodeGraph& graph = FindGraph();
      Put(FindLayer(mFrom), mSource.IsValid() ? graph.FindLayerByID(mSource) : nullptr);
    }
    FindGraph().MarkDirty();
  }
  void Put(CompLayer& layer, CompLayer* source) const {
    ChannelMatteNode& matte = layer.AddMatte();
    layer.SetMatteLayer(source);
    matte.SetChannel(mChannel);
    matte.SetCombineMode(mCombine);
    matte.SetInvert(mInvert);
    matte.SetEnabled(mEnabled);
  }
  void GetDescription(std::string& out) const override {
    out = mDuplicate ? "Duplicate Track Matte" : "Move Track Matte";
  }
  ObjectID mFrom, mTo, mSource;
  bool mDuplicate;
  SInt32 mChannel = ChannelMatteNode::kAlpha, mCombine = ChannelMatteNode::kReplace;
  bool mInvert = false, mEnabled = true;
};

}  // namespace

std::unique_ptr<UndoAction> MakeMoveTrackMatteAction(NodeGraph* graph, const ObjectID& from,
                                                     const ObjectID& to, bool duplicate) {
  return std::make_unique<MoveTrackMatteAction>(graph, from, to, duplicate);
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
  return std::make_unique<LayerSettingAction<bool>>(
      graph, layer, on, "Motion Blur Change",
      [](CompLayer& l) { return l.GetRotoMatteNode().GetMotionBlur(); },
      [](CompLayer& l, const bool& v) { l.GetRotoMatteNode().SetMotionBlur(v); });
}

AddLayerAction::AddLayerAction(NodeGraph* graph, ClipFrameSource* clip, SInt32 index)
    : CompGraphAction(graph), mClip(clip), mIndex(index) {}

void AddLayerAction::Redo() {
  NodeGraph& graph = FindGraph();
  auto layer = std::make_unique<CompLayer>(mClip, mHasID ? &mLayerID : nullptr);
  if (mClip != nullptr) layer->SetName(mClip->GetClipName());
  mLayerID = layer->GetObjectID();
  mHasID = true;
  graph.AddLayer(std::move(layer), mIndex);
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
  for (SInt32 i = 0; i < graph.GetLayerCount(); ++i)
    if (graph.GetLayer(i).GetMatteSource() == &layer)
      mMatted.push_back(graph.GetLayer(i).GetObjectID());
  mKept = graph.RemoveLayer(mLayerID, &mIndex);
}

void DeleteLayerAction::Undo() {
  NodeGraph& graph = FindGraph();
  if (!mKept) return;
  CompLayer& layer = graph.AddLayer(std::move(mKept), mIndex);
  // The mattes it fed kept their settings while it was gone.
  for (const ObjectID& id : mMatted)
    if (CompLayer& matted = FindLayer(id); matted.GetMatteNode() != nullptr)
      matted.SetMatteLayer(&layer);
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
  graph.SetResolution(mNew);
  graph.MarkDirty();
}

void ChangeResolutionAction::Undo() {
  NodeGraph& graph = FindGraph();
  graph.SetResolution(mOld);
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
  scratch.SetCompRect(graph.GetCompRect());
  scratch.SetCurrentTime(graph.GetCurrentTime());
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
    ObjectID fresh;
    NewUniqueObjectID(&fresh);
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
