#include "comp/RotoMatteNode.h"

#include <algorithm>
#include <vector>

#include "comp/CompLayer.h"
#include "comp/NodeGraph.h"
#include "platform/classlib/LException.h"
#include "roto/CurveRender.h"

namespace {

// Every live node, so the resolver needs no pointer from the set to its layer.
std::vector<RotoMatteNode*>& LiveNodes() {
  static std::vector<RotoMatteNode*> nodes;
  return nodes;
}

class CompResolver : public RotoLayerResolver {
 public:
  RotoLayer* FindLayer(const ObjectID& composition, const ObjectID& layer) override {
    for (RotoMatteNode* node : LiveNodes()) {
      const CompLayer* owner = node->GetLayer();
      NodeGraph* graph = node->GetNodeGraph();
      if (!owner || !graph || owner->GetObjectID() != layer || graph->GetGraphID() != composition)
        continue;
      // A layer taken out for an undo keeps its graph pointer: only the one in the graph counts.
      if (graph->FindLayerByID(layer) == owner) return node;
    }
    return nullptr;
  }
};

CompResolver gCompResolver;

}  // namespace

RotoLayerResolver& GetCompRotoLayerResolver() { return gCompResolver; }

// No id of its own: ids are drawn in a fixed order that saved layers depend on, and the key
// names the layer instead.
RotoMatteNode::RotoMatteNode() : CompNode(kStreamTag, false) {
  AddInputs(1);
  AddOutput(2);
  LiveNodes().push_back(this);
}

RotoMatteNode::~RotoMatteNode() {
  auto& nodes = LiveNodes();
  nodes.erase(std::remove(nodes.begin(), nodes.end(), this), nodes.end());
}

void RotoMatteNode::SyncOwnerIDs() {
  if (!mCurves) return;
  ObjectID layer, composition = mCurves->GetCompositionID();
  if (!GetLayerID(&layer)) layer = mCurves->GetLayerID();
  if (GetNodeGraph()) composition = GetNodeGraph()->GetGraphID();
  mCurves->SetOwnerIDs(layer, composition);
}

MultiCurves& RotoMatteNode::GetMultiCurves() {
  if (!mCurves) mCurves = std::make_unique<MultiCurves>(ObjectID(), ObjectID(), &gCompResolver);
  SyncOwnerIDs();
  return *mCurves;
}

std::unique_ptr<MultiCurves> RotoMatteNode::SetMultiCurves(std::unique_ptr<MultiCurves> curves) {
  std::swap(mCurves, curves);
  ++mSetGeneration;
  SyncOwnerIDs();
  if (GetNodeGraph()) GetNodeGraph()->MarkDirty();
  return curves;
}

bool RotoMatteNode::HasContent() const {
  const RotosplineMotionBlurSettings fresh;
  const RotosplineMotionBlurSettings& s = mBlurSettings;
  const bool settingsChanged =
      s.enabled != fresh.enabled || s.shutterAngle != fresh.shutterAngle ||
      s.startAngle != fresh.startAngle || s.sampleCount != fresh.sampleCount ||
      s.automaticCount != fresh.automaticCount || s.sampleMultiplier != fresh.sampleMultiplier;
  return (mCurves && mCurves->GetCount() > 0) || mMotionBlur || settingsChanged;
}

SInt32 RotoMatteNode::ClipFrameAt(const Time& t) const {
  const CompLayer* layer = GetLayer();
  ClipFrameSource* clip = layer ? layer->GetInputNode().GetClip() : nullptr;
  if (!clip) return -1;
  const SInt32 frame = layer->GetInputNode().TimeToSourceFrame(t);
  return frame < 0 ? -1 : frame + clip->GetFirstFrameNumber();
}

ClipFrameSource& RotoMatteNode::InputClip() const {
  ClipFrameSource* clip = GetLayer() ? GetLayer()->GetInputNode().GetClip() : nullptr;
  if (!clip) ThrowLException(kNilPointerError, "rotospline matte: the layer has no clip");
  return *clip;
}

SInt32 RotoMatteNode::GetInputCurrentFrame() {
  ClipFrameSource& clip = InputClip();
  // The frame the clip's views show; a clip seen only through the composition: the one the
  // composition's current time shows.
  const SInt32 shown = clip.GetShownFrameNumber();
  if (shown >= 0) return shown;
  NodeGraph* graph = GetNodeGraph();
  const SInt32 frame = ClipFrameAt(graph ? graph->GetCurrentTime() : Time(0, 1000, 30000));
  return frame < 0 ? clip.GetFirstFrameNumber() : frame;
}

bool RotoMatteNode::GetInputFrameRange(SInt32& first, SInt32& last) {
  ClipFrameSource& clip = InputClip();
  first = clip.GetFirstFrameNumber();
  last = first + clip.GetFrameCount() - 1;
  return last >= first;
}

CompFramePtr RotoMatteNode::Render(OutputPlug& output, const Time& t, EvalContext& context) {
  const SInt32 frame = ClipFrameAt(t);
  if (!mCurves || frame < 0 || mCurves->CountCurves(Keyed | ClosedShape) == 0)
    return GetInputFrame(0, t, context);  // nothing to cut with: shared, not copied
  SyncOwnerIDs();
  CompFramePtr layer;
  Rect area;
  if (const PartialUpdate* partial = output.GetPartialUpdate()) {
    // The changed area of the clip's frame is taken again into the frame cut before, and the
    // matte drawn and cut over that area alone.
    CompFramePtr in = GetInputFrame(0, t, context);
    const Rect& b = partial->frame->mBounds;
    if (in && in->mBounds.top == b.top && in->mBounds.left == b.left &&
        in->mBounds.bottom == b.bottom && in->mBounds.right == b.right) {
      layer = partial->frame;
      area = partial->area;
      const size_t bytes = size_t(area.right - area.left) * 4;
      for (SInt32 y = area.top; y < area.bottom; ++y) {
        const UInt8* from = in->Pixel(area.left - b.left, y - b.top);
        std::copy(from, from + bytes, layer->Pixel(area.left - b.left, y - b.top));
      }
    }
  }
  if (!layer) {
    layer = GetInputCopy(0, t, context);
    if (!layer) return nullptr;
    layer->mMadeBy = this;
    area = layer->mBounds;
  }
  // The matte in the alpha bytes of a frame of the area, then intersected with the layer's own
  // alpha.
  CompFrame matte(area);
  if (!mCurves->RenderMatte(frame, kMatteFormatBgra, matte.mBounds, matte.mPixels.data(),
                            matte.Width() * 4, mMotionBlur, 0))
    return layer;
  UInt8 weights[4];
  ChannelMatteNode::ChannelWeights(ChannelMatteNode::kAlpha, weights);
  XferSurface src = matte.Surface(), dst = layer->Surface();
  TransferModeCompositeSurfaces(&src, &dst, 1.0f, area, weights, 0, false,
                                GetNodeGraph()->GetInterruptChecker(),
                                ChannelMatteNode::kIntersect);
  return layer;
}

void RotoMatteNode::AppendOwnKey(CacheID& id, const Time& t) {
  CompNode::AppendOwnKey(id, t);
  id.AppendByte(',');
  id.AppendBool(mMotionBlur);
  if (mMotionBlur) {
    const RotosplineMotionBlurSettings& s = mBlurSettings;
    for (SInt32 v : {s.shutterAngle, s.startAngle, s.sampleCount, SInt32(s.automaticCount)})
      id.AppendLong(UInt32(v));
    id.AppendDouble(s.sampleMultiplier);
  }
  if (!mCurves || mCurves->GetCount() == 0) return;
  // Stamps count per set: the layer's id tells two sets apart.
  ObjectID layer;
  if (GetLayerID(&layer)) {
    const UInt32 words[2] = {layer.stamp, layer.serial};
    id.AppendWordPair(words);
  }
  id.AppendLong(mSetGeneration);
  id.AppendLong(mCurves->GetChangeStamp());
  // The frame the curves are taken at, which the input's key does not say once it is shared.
  id.AppendLong(UInt32(ClipFrameAt(t)));
}
