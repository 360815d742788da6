#include "comp/CompLayer.h"

#include "comp/NodeGraph.h"

CompLayer::CompLayer(ClipFrameSource* clip, const ObjectID* id)
    : mInput(std::make_unique<FilmInputNode>(clip)),
      mGeometry(std::make_unique<GeometryNode>()),
      mCombine(std::make_unique<CombineNode>()) {
  if (id) {
    mID = *id;
  } else if (GetObjectIDSource()) {
    NewUniqueObjectID(&mID);
  }
  mInput->SetLayer(this);
  mGeometry->SetLayer(this);
  mCombine->SetLayer(this);
  Relink();
}

CompNode* CompLayer::FindNodeByID(const ObjectID& id) const {
  for (CompNode* node :
       {static_cast<CompNode*>(mInput.get()), static_cast<CompNode*>(mGeometry.get()),
        static_cast<CompNode*>(mMatte.get()), static_cast<CompNode*>(mCombine.get())})
    if (node && node->GetObjectID() == id) return node;
  return nullptr;
}

void CompLayer::AttachTo(NodeGraph* graph) {
  mGraph = graph;
  for (CompNode* node :
       {static_cast<CompNode*>(mInput.get()), static_cast<CompNode*>(mGeometry.get()),
        static_cast<CompNode*>(mCombine.get()), static_cast<CompNode*>(mMatte.get())})
    if (node) node->SetNodeGraph(graph);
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

void CompLayer::Relink() {
  mGeometry->Connect(0, &mInput->GetOutput(0));
  if (mMatte) {
    mMatte->Connect(0, &mGeometry->GetOutput(0));
    mMatte->Connect(1, mMatteSource ? &mMatteSource->GetGeometryNode().GetOutput(0) : nullptr);
    mCombine->Connect(0, &mMatte->GetOutput(0));
  } else {
    mCombine->Connect(0, &mGeometry->GetOutput(0));
  }
}
