/*
 * Turns motion tracker data into keyframes, either for a whole layer or for one parameter. The
 * layer route checks its inputs, captures the four geometry parameters in an undo action, then
 * walks the span frame by frame, reading an AppliedTracker and setting a key per frame. The
 * single-parameter route picks an integrator by control kind, lets it fill parallel lists of times
 * and values, and writes them through one clamping helper. In both routes the undo action is built
 * before the first change to a parameter, and that order must stay, because the action holds the
 * keys as they were.
 */
#include "timeline/LayerTracking.h"

#include <cmath>

#include "anim/ParameterUIAttributes.h"
#include "anim/ParameterValue.h"
#include "anim/actions/ParameterActions.h"
#include "comp/NodeGraph.h"
#include "platform/classlib/LException.h"
#include "track/TrackerIntegrators.h"

double RadiansToDegrees(double radians) { return radians * 57.296083; }

Fixed FoldedRotation(double v) {
  // The two tests hold only past half a turn: 270 exceeds |270 - 360| = 90 and becomes -90, and
  // -200 becomes 160, while 180 and -180 stay as they are. At most one turn is removed, so 600
  // ends at 240.
  if (v < 0 && std::fabs(v) > v + 360)
    v += 360;
  else if (v > 0 && v > std::fabs(v - 360))
    v -= 360;
  return Fixed(std::trunc(v * 65536.0));
}

namespace {

Point2D<float> PointAt(KeyframedParameter& p, const Time& t) {
  // Casting the address gives null for another value type instead of raising std::bad_cast, so a
  // mismatch is reported as 'nilP' like the other failures here.
  const auto* value = dynamic_cast<const Point2DFloatParameterValue*>(&p.GetValueAt(t));
  if (value == nullptr) ThrowLException('nilP', "apply tracker: parameter holds no point");
  return {value->x, value->y};
}

}  // namespace

std::unique_ptr<UndoAction> ApplyTrackerToLayer(CompLayer& layer, UInt32 mode,
                                                const AppliedTrackerSettings& settings) {
  // The graph, the tracker and its clip are checked before anything is touched, so a failed check
  // leaves the layer's parameters unchanged.
  NodeGraph* graph = layer.GetGraph();
  if (graph == nullptr) ThrowLException('nilP', "apply tracker: the layer is in no composition");
  if (settings.positionTracker == nullptr)
    ThrowLException('nilP', "apply tracker: no position tracker");
  const ClipRef& clipRef = settings.positionTracker->GetClipRef();
  Clip* clip = clipRef.GetClipOrNull();
  if (clip == nullptr) ThrowLException('nilP', "apply tracker: the tracker's clip is gone");
  AppliedTracker applied(settings, clipRef);

  GeometryNode& geometry = layer.GetGeometryNode();
  KeyframedParameter& anchor = geometry.GetAnchorParameter();
  KeyframedParameter& position = geometry.GetPositionParameter();
  KeyframedParameter& scale = geometry.GetScaleParameter();
  KeyframedParameter& rotation = geometry.GetRotationParameter();
  // Must come before SetKeyframingEnabled below, or undo would bring back parameters already
  // switched to keyframing.
  auto action = std::make_unique<MultiParameterKeyframeAction>(
      std::vector<KeyframedParameter*>{&anchor, &position, &scale, &rotation});
  for (KeyframedParameter* p : {&anchor, &position, &scale, &rotation})
    p->SetKeyframingEnabled(true);
  applied.SetReferenceFrame(kReferenceFrame, clip->GetCurrentFrame());

  const Range<Time> span = layer.GetSpan();
  // An empty span or another mode writes no keys, yet keyframing is already on for all four
  // parameters, so the action is still returned to make that undoable.
  if (span.IsEmpty() || (mode != kApplyStabilize && mode != kApplyMatchMove)) return action;
  // With f0 = 11, d is 10: composition frame 11 reads tracker index 1 and frame 15 reads index 5.
  const SInt32 f0 = graph->TimeToFrame(span.GetStart());
  const SInt32 f1 = graph->TimeToFrame(span.GetEnd());
  // A composition's frames start at 1: the layer's first frame reads the tracker there.
  const SInt32 d = f0 - 1;
  const Rect& bounds = clip->GetFrameBounds();
  const double w = double(bounds.right - bounds.left);
  const double h = double(bounds.bottom - bounds.top);
  // For a clip frame 720 pixels wide, pixel 180 gives 25 percent.
  auto percentX = [w](double px) { return float(px * 100.0 / w); };
  auto percentY = [h](double px) { return float(px * 100.0 / h); };
  const bool trackX = settings.applyX, trackY = settings.applyY;
  const bool withSecond = settings.secondTracker != nullptr;
  // Rotation and scale come from the line between two trackers, so without a second one both flags
  // are false whatever the settings ask for.
  const bool trackRotation = settings.applyRotation && withSecond;
  const bool trackScale = settings.applyScale && withSecond;

  if (mode == kApplyStabilize) {
    const Time start = graph->FrameToTime(f0);
    // The base point is read once, before the loop sets anchor keys. Each frame then adds its
    // offset to this same s, so offsets do not pile up from frame to frame.
    Point2D<float> s = PointAt(anchor, start);
    if (trackX) s.x = percentX(applied.GetTrackerX(f0 - d));
    if (trackY) s.y = percentY(applied.GetTrackerY(f0 - d));
    if (trackX || trackY) position.SetValue(Point2DFloatParameterValue(s), start);
    for (SInt32 f = f0; f <= f1; ++f) {
      const Time t = graph->FrameToTime(f);
      if (trackX || trackY) {
        // An untracked axis keeps the coordinate in s. For a tracked one with s.x = 25 and a clip
        // 720 wide, an offset of 7.2 pixels adds 1 percent and the key gets 26.
        Point2D<float> a = s;
        if (trackX)
          a.x = float(double(s.x) + double(percentX(applied.ComputeOffsetX(f - d, true))));
        if (trackY)
          a.y = float(double(s.y) + double(percentY(applied.ComputeOffsetY(f - d, true))));
        anchor.SetValue(Point2DFloatParameterValue(a), t);
      }
      if (trackScale) {
        // The reciprocal cancels the tracked size change: a tracked scale of 1.25 writes 0.8 to
        // both axes.
        const float inverse = float(1.0 / double(applied.ComputeScale(f - d, true)));
        scale.SetValue(Point2DFloatParameterValue(inverse, inverse), t);
      }
      if (trackRotation)
        rotation.SetValue(FixedParameterValue(FoldedRotation(
                              RadiansToDegrees(applied.ComputeRotation(f - d, true)))),
                          t);
    }
  } else {
    for (SInt32 f = f0; f <= f1; ++f) {
      const Time t = graph->FrameToTime(f);
      if (trackX || trackY) {
        // Both coordinates are written together, so the current point is read first and an
        // untracked axis is put back with the value it had at t.
        Point2D<float> p = PointAt(position, t);
        if (trackX) p.x = percentX(applied.GetTrackerX(f - d));
        if (trackY) p.y = percentY(applied.GetTrackerY(f - d));
        position.SetValue(Point2DFloatParameterValue(p), t);
      }
      if (trackScale) {
        const float s = applied.ComputeScale(f - d, true);
        scale.SetValue(Point2DFloatParameterValue(s, s), t);
      }
      // The sign is opposite to the stabilize branch, and it is applied before folding: 0.5
      // radians gives about -28.65 degrees.
      if (trackRotation)
        rotation.SetValue(FixedParameterValue(FoldedRotation(
                              -RadiansToDegrees(applied.ComputeRotation(f - d, true)))),
                          t);
    }
  }
  return action;
}

namespace {

// Writes the values at their times, each coordinate of the first `clamped` dimensions held to
// the attributes' range.
template <class V>
void WriteTrackerValues(KeyframedParameter& parameter, const std::vector<Time>& times,
                        std::vector<V>& values, SInt32 clamped) {
  parameter.SetKeyframingEnabled(true);
  const ParameterUIAttributes* ui = parameter.GetUIAttributes();
  // Stops at the shorter of the two lists. With empty lists no key is set, though keyframing has
  // been turned on above.
  for (size_t i = 0; i < values.size() && i < times.size(); ++i) {
    V& v = values[i];
    // Without attributes there is no range to hold to, and with `clamped` 0 the loop does not run,
    // so values pass unchanged in both cases.
    for (SInt32 d = 0; ui != nullptr && d < clamped; ++d) {
      const double c = v.GetDimension(d), lo = ui->GetMinimum(d), hi = ui->GetMaximum(d);
      if (c < lo)
        v.SetDimension(d, lo);
      else if (c > hi)
        v.SetDimension(d, hi);
    }
    parameter.SetValue(v, times[i]);
  }
}

}  // namespace

std::unique_ptr<UndoAction> ApplyTrackerToParameter(KeyframedParameter& parameter,
                                                    const TrackerIntegratorDialogs& dialogs) {
  // Built before the dialogs run and before WriteTrackerValues enables keyframing, so it captures
  // the untouched state.
  auto action = std::make_unique<ParameterKeyframeAction>(parameter);
  const ParameterUIAttributes* ui = parameter.GetUIAttributes();
  const SInt32 kind = ui != nullptr ? ui->GetControlKind() : -1;
  std::vector<Time> times;
  switch (kind) {
    case kFixedSliderControl: {
      std::vector<FixedParameterValue> values;
      ApplyTrackerScaleOrAxisFixed(dialogs, &parameter, kTrackerAxisCommand, times, values);
      WriteTrackerValues(parameter, times, values, 1);
      break;
    }
    case kIntegerSliderControl: {
      std::vector<LongParameterValue> values;
      ApplyTrackerScaleOrAxisLong(dialogs, &parameter, kTrackerAxisCommand, times, values);
      WriteTrackerValues(parameter, times, values, 1);
      break;
    }
    case kAngleControl: {
      std::vector<FixedParameterValue> values;
      ApplyTrackerToRotationParameter(dialogs, &parameter, times, values);
      // Zero clamped dimensions: an angle may run past the attributes' range, for example over
      // several turns.
      WriteTrackerValues(parameter, times, values, 0);
      break;
    }
    case kPointControl: {
      std::vector<Point2DFloatParameterValue> values;
      ApplyTrackerToPointParameter(dialogs, &parameter, times, values);
      WriteTrackerValues(parameter, times, values, 2);
      parameter.BroadcastChanged();
      break;
    }
    case kLockedPairControl: {
      std::vector<Point2DFloatParameterValue> values;
      ApplyTrackerScaleOrAxisPoint2D(dialogs, &parameter, kTrackerScaleCommand, times, values);
      WriteTrackerValues(parameter, times, values, 2);
      break;
    }
    default:
      break;
  }
  return action;
}

// Tracker data moves numbers, angles and points: the kinds a track's path can drive.
bool TakesTrackerData(const KeyframedParameter& parameter) {
  const ParameterUIAttributes* ui = parameter.GetUIAttributes();
  if (ui == nullptr) return false;
  // Keep these cases in step with the switch in ApplyTrackerToParameter: a kind accepted here but
  // not handled there would produce an action with nothing written.
  switch (ui->GetControlKind()) {
    case kFixedSliderControl:
    case kIntegerSliderControl:
    case kAngleControl:
    case kPointControl:
    case kLockedPairControl:
      return true;
    default:
      return false;
  }
}
