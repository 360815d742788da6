#include "viewers/comp/PointDrags.h"

#include <cmath>

#include "anim/Keyframe.h"
#include "anim/KeyframedParameter.h"
#include "anim/ParameterUIAttributes.h"
#include "anim/actions/ParameterActions.h"
#include "comp/LayerEffect.h"
#include "viewers/comp/LayerDrag.h"

DPoint PointSpace::ToView(DPoint percent) const {
  const DPoint pixels{percent.x * 0.01 * width, percent.y * 0.01 * height};
  return view.CompToView(inLayer ? layer.LayerToComp(pixels) : pixels);
}

DPoint PointSpace::ViewDeltaToPercent(DPoint from, DPoint to) const {
  DPoint a = view.ViewToComp(from), b = view.ViewToComp(to);
  if (inLayer) {
    a = layer.CompToLayer(a);
    b = layer.CompToLayer(b);
  }
  return {width != 0 ? (b.x - a.x) / width * 100.0 : 0,
          height != 0 ? (b.y - a.y) / height * 100.0 : 0};
}

PointSpace PositionSpace(CompLayer& layer, const CompViewMapping& view) {
  PointSpace space;
  space.view = view;
  if (const NodeGraph* graph = layer.GetGraph()) {
    SInt32 w = 0, h = 0;
    graph->GetFrameSize(&w, &h);
    space.width = w;
    space.height = h;
  }
  return space;
}

PointSpace EffectPointSpace(CompLayer& layer, const Time& t, const CompViewMapping& view) {
  PointSpace space;
  space.view = view;
  space.inLayer = true;
  space.layer = PlaceLayer(layer, t);
  space.width = space.layer.right - space.layer.left;
  space.height = space.layer.bottom - space.layer.top;
  return space;
}

DPoint PointValueAt(KeyframedParameter& parameter, const Time& t) {
  const ParameterValue& v = parameter.GetValueAt(t);
  return {v.GetDimension(0), v.GetDimension(1)};
}

std::vector<PathMark> MotionPathMarks(KeyframedParameter& parameter, const NodeGraph& graph,
                                      const PointSpace& space) {
  std::vector<PathMark> marks;
  const std::vector<Keyframe*>& keys = parameter.GetKeyframes();
  if (!parameter.IsKeyframingEnabled() || keys.size() < 2) return marks;
  const Time first = keys.front()->GetTime(), last = keys.back()->GetTime();
  if (!(first < last)) return marks;
  const SInt32 from = graph.TimeToFrame(first), to = graph.TimeToFrame(last);
  for (SInt32 frame = from; frame <= to; ++frame) {
    const Time t = graph.FrameToTime(frame);
    PathMark mark;
    KeyPosition at = kBeforeFirst;
    if (parameter.FindKeyframeAtTime(t, &at)) {
      mark.key = at;
      const ParameterValue& v = keys[size_t(at)]->GetValue();
      mark.at = space.ToView({v.GetDimension(0), v.GetDimension(1)});
    } else {
      mark.at = space.ToView(PointValueAt(parameter, t));
    }
    marks.push_back(mark);
  }
  return marks;
}

PathHit HitTestMotionPath(const std::vector<PathMark>& marks, DPoint mouse) {
  PathHit hit;
  for (const PathMark& m : marks) {
    if (m.key >= 0) {
      if (std::abs(mouse.x - m.at.x) < 3 && std::abs(mouse.y - m.at.y) < 3) {
        hit.hit = true;
        hit.key = m.key;
        return hit;
      }
    } else if (mouse.x > m.at.x && mouse.x < m.at.x + 2 && mouse.y > m.at.y &&
               mouse.y < m.at.y + 2) {
      hit.hit = true;
      return hit;
    }
  }
  return hit;
}

bool HitTestPointControl(DPoint control, DPoint mouse) {
  return std::abs(mouse.x - control.x) < 6 && std::abs(mouse.y - control.y) < 6;
}

std::vector<KeyframedParameter*> EffectPointParameters(CompLayer& layer) {
  std::vector<KeyframedParameter*> out;
  if (!layer.IsEnabled()) return out;
  for (SInt32 e = 0; e < layer.GetEffectCount(); ++e) {
    auto* node = dynamic_cast<LayerEffectNode*>(&layer.GetEffect(e));
    if (!node || !node->IsSelected()) continue;
    CompNode& effect = *node;
    for (SInt32 i = 0; i < effect.GetParameterCount(); ++i) {
      auto* p = dynamic_cast<KeyframedParameter*>(&effect.GetParameter(i));
      if (p && p->GetUIAttributes() && p->GetUIAttributes()->GetControlKind() == kPointControl)
        out.push_back(p);
    }
  }
  return out;
}

// Paths

PathDrag::PathDrag(KeyframedParameter& parameter, const NodeGraph& graph, const PointSpace& space,
                   DPoint mouse, bool shift)
    : mParameter(parameter), mSpace(space), mLast(mouse) {
  const PathHit hit = HitTestMotionPath(MotionPathMarks(parameter, graph, space), mouse);
  if (!hit.hit) return;
  mGrabbed = true;
  if (hit.key < 0) {
    parameter.DeselectAllKeyframes();
    return;
  }
  mClicked = parameter.KeyAt(hit.key);
  if (shift) {
    if (mClicked->IsSelected())
      parameter.DeselectKeyframe(mClicked);
    else
      parameter.SelectKeyframe(mClicked);
  } else if (!mClicked->IsSelected()) {
    parameter.SelectOnlyKeyframe(mClicked);
  }
}

PathDrag::~PathDrag() = default;

bool PathDrag::MoveTo(DPoint mouse) {
  if (!mGrabbed || (mouse.x == mLast.x && mouse.y == mLast.y)) return false;
  const DPoint delta = mSpace.ViewDeltaToPercent(mLast, mouse);
  mLast = mouse;
  KeyframeList keys;
  if (mClicked)
    mParameter.GetSelectedKeyframes(keys);
  else
    keys = mParameter.GetKeyframes();
  if (keys.empty()) return false;
  if (!mUndo) mUndo = std::make_unique<ParameterKeyframeAction>(mParameter);
  for (Keyframe* key : keys) {
    const ParameterValue& v = key->GetValue();
    const Point2DFloatParameterValue moved(float(v.GetDimension(0) + delta.x),
                                           float(v.GetDimension(1) + delta.y));
    mParameter.KeyframeChanged(*key);
    key->SetValue(moved);
  }
  return true;
}

std::unique_ptr<UndoAction> PathDrag::Finish() { return std::move(mUndo); }

// Point controls

PointDrag::PointDrag(KeyframedParameter& parameter, const Time& t, const PointSpace& space,
                     DPoint mouse)
    : mParameter(parameter), mTime(t), mSpace(space), mLast(mouse) {}

PointDrag::~PointDrag() = default;

bool PointDrag::MoveTo(DPoint mouse) {
  if (mouse.x == mLast.x && mouse.y == mLast.y) return false;
  const DPoint delta = mSpace.ViewDeltaToPercent(mLast, mouse);
  mLast = mouse;
  if (!mUndo) mUndo = std::make_unique<ParameterStateChangeAction>(mParameter);
  const DPoint value = PointValueAt(mParameter, mTime);
  mParameter.SetValue(
      Point2DFloatParameterValue(float(value.x + delta.x), float(value.y + delta.y)), mTime);
  return true;
}

std::unique_ptr<UndoAction> PointDrag::Finish() { return std::move(mUndo); }
