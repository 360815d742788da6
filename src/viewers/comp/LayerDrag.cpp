#include "viewers/comp/LayerDrag.h"

#include <cmath>

#include "anim/ParameterUIAttributes.h"
#include "anim/actions/ParameterActions.h"

namespace {

Point2D<float> PointOf(const ParameterValue& v) {
  return {float(v.GetDimension(0)), float(v.GetDimension(1))};
}

// The geometry node reads its position in percent of the composition frame (whatever frame its
// attributes name for typed values), so the overlays convert the same way to stay on the image.
double FrameWidth(const NodeGraph& graph) {
  SInt32 w = 0, h = 0;
  graph.GetFrameSize(&w, &h);
  return w;
}

double FrameHeight(const NodeGraph& graph) {
  SInt32 w = 0, h = 0;
  graph.GetFrameSize(&w, &h);
  return h;
}

bool ScaleIsLocked(const KeyframedParameter& scale) {
  auto* attributes = dynamic_cast<FixedSliderLockedPairUIAttributes*>(scale.GetUIAttributes());
  return attributes != nullptr && attributes->IsLocked();
}

}  // namespace

LayerPlacement PlaceLayer(CompLayer& layer, const Time& t) {
  LayerPlacement p;
  if (ClipFrameSource* clip = layer.GetInputNode().GetClip()) {
    SInt32 width = 0, height = 0;
    clip->GetFrameSize(&width, &height);
    p.right = width;
    p.bottom = height;
  }
  // The anchor is percent of the clip's frame, as the geometry node reads it.
  GeometryNode& geometry = layer.GetGeometryNode();
  const Point2D<float> anchor = PointOf(geometry.GetAnchorParameter().GetValueAt(t));
  p.anchor = {p.left + anchor.x / 100.0 * (p.right - p.left),
              p.top + anchor.y / 100.0 * (p.bottom - p.top)};
  const Point2D<float> position = PointOf(geometry.GetPositionParameter().GetValueAt(t));
  if (const NodeGraph* graph = layer.GetGraph())
    p.position = {position.x / 100.0 * FrameWidth(*graph),
                  position.y / 100.0 * FrameHeight(*graph)};
  const ParameterValue& scale = geometry.GetScaleParameter().GetValueAt(t);
  p.scaleX = scale.GetDimension(0);
  p.scaleY = scale.GetDimension(1);
  p.rotation = geometry.GetRotationParameter().GetValueAt(t).GetDimension(0);  // degrees
  return p;
}

void SetLayerPosition(CompLayer& layer, double x, double y, const Time& t) {
  const NodeGraph* graph = layer.GetGraph();
  if (!graph) return;
  const double w = FrameWidth(*graph), h = FrameHeight(*graph);
  layer.GetGeometryNode().GetPositionParameter().SetValue(
      Point2DFloatParameterValue(float(w > 0 ? x / w * 100.0 : 0),
                                 float(h > 0 ? y / h * 100.0 : 0)),
      t);
}

void SetLayerAnchor(CompLayer& layer, double x, double y, const Time& t) {
  ClipFrameSource* clip = layer.GetInputNode().GetClip();
  SInt32 w = 0, h = 0;
  if (clip) clip->GetFrameSize(&w, &h);
  if (w <= 0 || h <= 0) return;
  layer.GetGeometryNode().GetAnchorParameter().SetValue(
      Point2DFloatParameterValue(float(x / w * 100.0), float(y / h * 100.0)), t);
}

std::unique_ptr<UndoAction> NudgeSelectedLayers(NodeGraph& graph, double dx, double dy,
                                                const Time& t) {
  const std::vector<CompLayer*> layers = graph.GetSelectedLayers();
  if (layers.empty()) return nullptr;
  std::vector<KeyframedParameter*> positions;
  for (CompLayer* layer : layers)
    positions.push_back(&layer->GetGeometryNode().GetPositionParameter());
  // Built before the first change: it records every position as it was.
  auto action = std::make_unique<MultiParameterStateChangeAction>(positions);
  for (CompLayer* layer : layers) {
    const DPoint at = PlaceLayer(*layer, t).position;
    SetLayerPosition(*layer, at.x + dx, at.y + dy, t);
  }
  graph.MarkDirty();
  return action;
}

CompLayer* FindLayerAt(NodeGraph& graph, const CompViewMapping& view, DPoint mouse) {
  const Time t = graph.GetCurrentTime();
  CompLayer* unselected = nullptr;
  for (SInt32 i = graph.GetLayerCount() - 1; i >= 0; --i) {
    CompLayer& layer = graph.GetLayer(i);
    // A locked layer lets the click through to the layers under it, and so does a hidden one:
    // nothing of it shows where the click lands.
    if (layer.IsLocked() || !layer.IsEnabled()) continue;
    if (!LayerContains(PlaceLayer(layer, t), view, mouse, layer.IsSelected())) continue;
    if (layer.IsSelected()) return &layer;
    if (!unselected) unselected = &layer;
  }
  return unselected;
}

LayerDrag::LayerDrag(NodeGraph& graph, const CompViewMapping& view, DPoint mouse, bool shift)
    : mGraph(graph), mView(view), mLast(mouse), mTime(graph.GetCurrentTime()) {
  mLayer = FindLayerAt(graph, view, mouse);
  if (!mLayer) return;
  mHandle = HitTestLayerHandles(PlaceLayer(*mLayer, mTime), view, mouse);
  if (!mLayer->IsSelected()) {
    if (shift)
      mLayer->SetSelected(true);
    else
      graph.SelectOnlyLayer(mLayer);
    mSelectionChanged = true;
  }
}

LayerDrag::~LayerDrag() = default;

void LayerDrag::OpenUndo() {
  if (mUndo) return;
  std::vector<KeyframedParameter*> parameters;
  for (CompLayer* layer : mGraph.GetSelectedLayers()) {
    if (layer->IsLocked()) continue;
    GeometryNode& geometry = layer->GetGeometryNode();
    if (mHandle == kHandleNone)
      parameters.push_back(&geometry.GetPositionParameter());
    else if (mHandle == kHandleRotate)
      parameters.push_back(&geometry.GetRotationParameter());
    else if (mHandle == kHandleAnchor) {
      parameters.push_back(&geometry.GetAnchorParameter());
      parameters.push_back(&geometry.GetPositionParameter());
    } else if (mHandle < kHandleAnchor)
      parameters.push_back(&geometry.GetScaleParameter());
  }
  mUndo = std::make_unique<MultiParameterStateChangeAction>(parameters);
}

void LayerDrag::EditLayer(CompLayer& layer, double dx, double dy) {
  GeometryNode& geometry = layer.GetGeometryNode();
  if (mHandle == kHandleNone) {
    SetLayerPosition(layer, PlaceLayer(layer, mTime).position.x + dx,
                     PlaceLayer(layer, mTime).position.y + dy, mTime);
  } else if (mHandle == kHandleAnchor) {
    // The anchor moves by the step seen in the layer's own axes and the position by the step
    // itself, so the image stays in place.
    const LayerPlacement p = PlaceLayer(layer, mTime);
    const DPoint anchor = p.CompToLayer({p.position.x + dx, p.position.y + dy});
    SetLayerAnchor(layer, anchor.x, anchor.y, mTime);
    SetLayerPosition(layer, p.position.x + dx, p.position.y + dy, mTime);
  } else if (mHandle == kHandleRotate) {
    KeyframedParameter& rotation = geometry.GetRotationParameter();
    const double degrees = rotation.GetValueAt(mTime).GetDimension(0);
    rotation.SetValue(FixedParameterValue(Fixed((degrees + dx) * 65536.0)), mTime);
  } else if (mHandle < kHandleAnchor) {
    KeyframedParameter& scale = geometry.GetScaleParameter();
    double sx = 1, sy = 1;
    ScaleByHandle(PlaceLayer(layer, mTime), mHandle, dx, dy, ScaleIsLocked(scale), &sx, &sy);
    scale.SetValue(Point2DFloatParameterValue(float(sx), float(sy)), mTime);
  }
}

bool LayerDrag::MoveTo(DPoint mouse) {
  if (!mLayer) return false;
  if (mouse.x == mLast.x && mouse.y == mLast.y) return false;
  const double dx = (mouse.x - mLast.x) / mView.zoom, dy = (mouse.y - mLast.y) / mView.zoom;
  mLast = mouse;
  OpenUndo();
  // A locked layer selected with the dragged ones stays where it is.
  for (CompLayer* layer : mGraph.GetSelectedLayers())
    if (!layer->IsLocked()) EditLayer(*layer, dx, dy);
  mGraph.MarkDirty();
  return true;
}

std::unique_ptr<UndoAction> LayerDrag::Finish() { return std::move(mUndo); }
