#include "comp/CompLayer.h"

#include "comp/NodeGraph.h"
#include "platform/classlib/LException.h"

CompLayer::CompLayer(ClipFrameSource* clip, const ObjectID* id)
    : mInput(std::make_unique<FilmInputNode>(clip)),
      mRoto(std::make_unique<RotoMatteNode>()),
      mGeometry(std::make_unique<GeometryNode>()),
      mCombine(std::make_unique<CombineNode>()) {
  if (id) {
    mID = *id;
  } else if (GetObjectIDSource()) {
    NewUniqueObjectID(&mID);
  }
  mInput->SetLayer(this);
  mRoto->SetLayer(this);
  mGeometry->SetLayer(this);
  mCombine->SetLayer(this);
  Relink();
}

CompNode* CompLayer::FindNodeByID(const ObjectID& id) const {
  for (CompNode* node :
       {static_cast<CompNode*>(mInput.get()), static_cast<CompNode*>(mGeometry.get()),
        static_cast<CompNode*>(mMatte.get()), static_cast<CompNode*>(mCombine.get())})
    if (node && node->GetObjectID() == id) return node;
  for (auto& effect : mEffects)
    if (effect->GetObjectID() == id) return effect.get();
  // The rotospline matte has no id of its own.
  return nullptr;
}

Parameter* CompLayer::FindParameterByID(const ObjectID& id) const {
  std::vector<CompNode*> nodes{mInput.get(), mRoto.get()};
  for (const auto& effect : mEffects) nodes.push_back(effect.get());
  nodes.insert(nodes.end(), {mGeometry.get(), mMatte.get(), mCombine.get()});
  for (CompNode* node : nodes) {
    if (node == nullptr) continue;
    for (SInt32 i = 0; i < node->GetParameterCount(); ++i)
      if (node->GetParameter(i).GetObjectID() == id) return &node->GetParameter(i);
  }
  return nullptr;
}

void CompLayer::AttachTo(NodeGraph* graph) {
  mGraph = graph;
  for (CompNode* node :
       {static_cast<CompNode*>(mInput.get()), static_cast<CompNode*>(mRoto.get()),
        static_cast<CompNode*>(mGeometry.get()), static_cast<CompNode*>(mCombine.get()),
        static_cast<CompNode*>(mMatte.get())})
    if (node) node->SetNodeGraph(graph);
  for (auto& effect : mEffects) effect->SetNodeGraph(graph);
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
  GetEffect(index);
  std::unique_ptr<CompNode> effect = std::move(mEffects[size_t(index)]);
  mEffects.erase(mEffects.begin() + index);
  // Held by an undo, it may outlive the layer.
  effect->Connect(0, nullptr);
  effect->SetLayer(nullptr);
  Relink();
  return effect;
}

void CompLayer::SetMatteSource(CompLayer* source) {
  mMatteSource = source;
  if (source && !mMatte) {
    mMatte = std::make_unique<ChannelMatteNode>();
    mMatte->SetLayer(this);
    mMatte->SetNodeGraph(mGraph);
  } else if (!source) {
    mMatte.reset();
  }
  Relink();
}

ChannelMatteNode& CompLayer::AddMatte() {
  if (!mMatte) {
    mMatte = std::make_unique<ChannelMatteNode>();
    mMatte->SetLayer(this);
    mMatte->SetNodeGraph(mGraph);
    Relink();
  }
  return *mMatte;
}

void CompLayer::SetMatteLayer(CompLayer* source) {
  if (!mMatte) ThrowLException(kNilPointerError, "layer: \"{}\" has no track matte", mName);
  mMatteSource = source;
  Relink();
}

void CompLayer::Relink() {
  mRoto->Connect(0, &mInput->GetOutput(0));
  OutputPlug* below = &mRoto->GetOutput(0);
  for (auto& effect : mEffects) {
    effect->Connect(0, below);
    below = &effect->GetOutput(0);
  }
  mGeometry->Connect(0, below);
  if (mMatte) {
    mMatte->Connect(0, &mGeometry->GetOutput(0));
    mMatte->Connect(1, mMatteSource ? &mMatteSource->GetGeometryNode().GetOutput(0) : nullptr);
    mCombine->Connect(0, &mMatte->GetOutput(0));
  } else {
    mCombine->Connect(0, &mGeometry->GetOutput(0));
  }
}
