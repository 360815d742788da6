/*
 * Keeps a layer's nodes wired as one chain and turns its trim, held in clip frames, into times of
 * the composition and back. mEffects and mMattes say what stands between the fixed nodes; edits of
 * either list finish in Relink, which makes the connections anew from them. AttachTo carries the
 * composition, its ids and the parameters' first values to the nodes. Nodes refer to each other
 * and to the layer by bare pointers, so an effect or matte taken out is disconnected before it is
 * handed over.
 */
#include "comp/CompLayer.h"

#include <algorithm>

#include "anim/FrameTime.h"
#include "comp/LayerEffect.h"
#include "comp/NodeGraph.h"
#include "platform/classlib/LException.h"

CompLayer::CompLayer(ClipFrameSource* clip, const ObjectID* id)
    : mInput(std::make_unique<FilmInputNode>(clip)),
      mRoto(std::make_unique<RotoMatteNode>()),
      mGeometry(std::make_unique<GeometryNode>()),
      mCombine(std::make_unique<CombineNode>()) {
  if (id) mID = *id;
  mInput->SetLayer(this);
  mRoto->SetLayer(this);
  mGeometry->SetLayer(this);
  mCombine->SetLayer(this);
  Relink();
}

const CompNode* CompLayer::GetFirstSelectedEffect() const {
  for (const auto& effect : mEffects) {
    const auto* selectable = dynamic_cast<const LayerEffectNode*>(effect.get());
    if (selectable && selectable->IsSelected()) return effect.get();
  }
  return nullptr;
}

CompNode* CompLayer::FindNodeByID(const ObjectID& id) const {
  for (CompNode* node :
       {static_cast<CompNode*>(mInput.get()), static_cast<CompNode*>(mGeometry.get()),
        static_cast<CompNode*>(mCombine.get())})
    if (node->GetObjectID() == id) return node;
  for (const TrackMatte& matte : mMattes)
    if (matte.node->GetObjectID() == id) return matte.node.get();
  for (auto& effect : mEffects)
    if (effect->GetObjectID() == id) return effect.get();
  // The rotospline matte has no id of its own.
  return nullptr;
}

Parameter* CompLayer::FindParameterByID(const ObjectID& id) const {
  // Unlike FindNodeByID this includes the rotospline matte: that node has no id, but its
  // parameters can have them.
  std::vector<CompNode*> nodes{mInput.get(), mRoto.get()};
  for (const auto& effect : mEffects) nodes.push_back(effect.get());
  nodes.push_back(mGeometry.get());
  for (const TrackMatte& matte : mMattes) nodes.push_back(matte.node.get());
  nodes.push_back(mCombine.get());
  for (CompNode* node : nodes) {
    if (node == nullptr) continue;
    for (SInt32 i = 0; i < node->GetParameterCount(); ++i)
      if (node->GetParameter(i).GetObjectID() == id) return &node->GetParameter(i);
  }
  return nullptr;
}

std::vector<CompNode*> CompLayer::ChainInBuildOrder() const {
  // IssueMissingIDs draws ids in this order, so moving an entry changes which node gets which id.
  // It is not the order in which the nodes render; Relink sets that.
  std::vector<CompNode*> chain{mInput.get(), mRoto.get(), mGeometry.get(), mCombine.get()};
  for (const TrackMatte& matte : mMattes) chain.push_back(matte.node.get());
  for (const auto& effect : mEffects) chain.push_back(effect.get());
  return chain;
}

void CompLayer::IssueMissingIDs(ObjectIDSource& ids) {
  // The chain first and the layer last, the order in which a layer is built.
  for (CompNode* node : ChainInBuildOrder()) node->IssueMissingIDs(ids);
  ids.IssueIfMissing(&mID);
}

void CompLayer::AttachTo(NodeGraph* graph) {
  mGraph = graph;
  // The ids are issued before the nodes join, so SetNodeGraph finds none missing when it sets the
  // first values. Null skips this and only takes the composition away from the nodes; ids already
  // given stay.
  if (ObjectIDSource* ids = graph != nullptr ? graph->GetIDSource() : nullptr)
    IssueMissingIDs(*ids);
  for (CompNode* node : ChainInBuildOrder()) node->SetNodeGraph(graph);
}

CompNode& CompLayer::GetEffect(SInt32 index) const {
  if (index < 0 || index >= GetEffectCount())
    ThrowLException(kNilPointerError, "layer: effect {}, {} effects", index, GetEffectCount());
  return *mEffects[size_t(index)];
}

void CompLayer::InsertEffect(std::unique_ptr<CompNode> effect, SInt32 index) {
  if (!effect) ThrowLException(kNilPointerError, "layer: no effect to insert");
  if (index < 0 || index > GetEffectCount()) index = GetEffectCount();
  effect->SetLayer(this);
  effect->SetNodeGraph(mGraph);
  mEffects.insert(mEffects.begin() + index, std::move(effect));
  Relink();
}

std::unique_ptr<CompNode> CompLayer::RemoveEffect(SInt32 index) {
  // Called for its range check alone: a bad index throws before the list is touched.
  GetEffect(index);
  std::unique_ptr<CompNode> effect = std::move(mEffects[size_t(index)]);
  mEffects.erase(mEffects.begin() + index);
  // Held by an undo, it may outlive the layer.
  effect->Connect(0, nullptr);
  effect->SetLayer(nullptr);
  Relink();
  return effect;
}

ChannelMatteNode& CompLayer::GetMatte(SInt32 index) const {
  if (index < 0 || index >= GetMatteCount())
    ThrowLException(kNilPointerError, "layer: track matte {}, {} mattes", index, GetMatteCount());
  return *mMattes[size_t(index)].node;
}

CompLayer* CompLayer::GetMatteSource(SInt32 index) const {
  GetMatte(index);
  return mMattes[size_t(index)].source;
}

void CompLayer::SetMatteLayer(SInt32 index, CompLayer* source) {
  GetMatte(index);
  mMattes[size_t(index)].source = source;
  Relink();
}

SInt32 CompLayer::FindMatte(const ObjectID& id) const {
  for (size_t i = 0; i < mMattes.size(); ++i)
    if (mMattes[i].node->GetObjectID() == id) return SInt32(i);
  return -1;
}

ChannelMatteNode& CompLayer::InsertMatte(std::unique_ptr<ChannelMatteNode> matte, CompLayer* source,
                                         SInt32 index) {
  if (!matte) matte = std::make_unique<ChannelMatteNode>();
  if (index < 0 || index > GetMatteCount()) index = GetMatteCount();
  matte->SetLayer(this);
  matte->SetNodeGraph(mGraph);
  ChannelMatteNode& added = *matte;
  mMattes.insert(mMattes.begin() + index, TrackMatte{std::move(matte), source});
  Relink();
  return added;
}

std::unique_ptr<ChannelMatteNode> CompLayer::TakeMatte(SInt32 index) {
  GetMatte(index);
  std::unique_ptr<ChannelMatteNode> matte = std::move(mMattes[size_t(index)].node);
  mMattes.erase(mMattes.begin() + index);
  // Held by an undo, it may outlive the layer and its source.
  matte->Connect(0, nullptr);
  matte->Connect(1, nullptr);
  matte->SetLayer(nullptr);
  Relink();
  return matte;
}

void CompLayer::SetMatteSource(CompLayer* source) {
  if (source && mMattes.empty()) {
    InsertMatte(nullptr, source);
  } else if (source) {
    SetMatteLayer(0, source);
  } else if (!mMattes.empty()) {
    // Only the first matte goes, and is destroyed with the discarded result. Of two mattes the
    // second moves up to index 0 and now cuts the layer first.
    TakeMatte(0);
  }
}

ChannelMatteNode& CompLayer::AddMatte() {
  return mMattes.empty() ? InsertMatte() : *mMattes[0].node;
}

void CompLayer::SetMatteLayer(CompLayer* source) {
  if (mMattes.empty()) ThrowLException(kNilPointerError, "layer: \"{}\" has no track matte", mName);
  SetMatteLayer(0, source);
}

// To be called before `source` is destroyed: the mattes hold both the layer and its geometry
// output by bare pointer. Relink drops the plug, and runs once however many mattes used the
// source.
void CompLayer::ForgetMatteSource(const CompLayer* source) {
  bool changed = false;
  for (TrackMatte& matte : mMattes)
    if (matte.source == source) {
      matte.source = nullptr;
      changed = true;
    }
  if (changed) Relink();
}

// Walks the chain with `below` as the output that feeds the next node. Effects A and B give
// rotospline matte, A, B, geometry, then the mattes and the combine node. Only input 0 of the
// combine node is set; any other input it has is left alone.
void CompLayer::Relink() {
  mRoto->Connect(0, &mInput->GetOutput(0));
  OutputPlug* below = &mRoto->GetOutput(0);
  for (auto& effect : mEffects) {
    effect->Connect(0, below);
    below = &effect->GetOutput(0);
  }
  mGeometry->Connect(0, below);
  below = &mGeometry->GetOutput(0);
  for (TrackMatte& matte : mMattes) {
    matte.node->Connect(0, below);
    // The source's image as its geometry places it, before the source's own mattes and combine
    // node; a null source disconnects the input.
    matte.node->Connect(1, matte.source ? &matte.source->GetGeometryNode().GetOutput(0) : nullptr);
    below = &matte.node->GetOutput(0);
  }
  mCombine->Connect(0, below);
}

namespace {

SInt32 FrameCount(const FilmInputNode& input) { return input.GetSpanFrameCount(); }

}  // namespace

Range<Time> CompLayer::GetSourceRange() const {
  const SInt32 count = FrameCount(*mInput);
  if (count < 1) return Range<Time>();
  return Range<Time>(mInput->LayerFrameToTime(0), mInput->LayerFrameToTime(count - 1));
}

Range<Time> CompLayer::GetSpan() const {
  const SInt32 count = FrameCount(*mInput);
  if (count < 1) return Range<Time>();
  // The trim may reach past the clip. With 10 frames, an in of 12 becomes 9, and an out of 4 is
  // then raised to 9, leaving the one last frame.
  const SInt32 in = std::min(mInput->GetTrimIn(), count - 1);
  const SInt32 out =
      mInput->GetTrimOut() < 0 ? count - 1 : std::min(mInput->GetTrimOut(), count - 1);
  return Range<Time>(mInput->LayerFrameToTime(in), mInput->LayerFrameToTime(std::max(in, out)));
}

void CompLayer::SetSpan(const Range<Time>& span) {
  if (span.IsEmpty()) {
    mInput->SetTrim(0, -1);
    return;
  }
  // In the clip's frames, so the span moves with the layer's start.
  const Time& base = mGraph ? mGraph->GetCurrentTime() : mInput->GetSourceOffset();
  // Both ends are counted from the frame the layer starts on: a start on frame 5 and a span from 8
  // to 12 give in 3 and out 7. All three use the same base, so where the count begins drops out.
  const SInt32 first = ::TimeToFrame(mInput->GetSourceOffset(), base);
  const SInt32 in = ::TimeToFrame(span.GetStart(), base) - first;
  // Not below frame 0: a negative out would read as the clip's end.
  const SInt32 out = std::max({in, SInt32(0), ::TimeToFrame(span.GetEnd(), base) - first});
  mInput->SetTrim(in, out);
}
