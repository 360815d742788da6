/*
 * Turns tracked points into parallel lists of times and values for one parameter. An entry
 * function runs one integrator through a fixed sequence: Prepare asks the dialog and cuts the
 * frame span to the trackers, CollectTimes lists the times, and ComputeValues makes one value for
 * each. The settings and the span are the shared state, so the later steps rest on Prepare having
 * succeeded. Values are either absolute or built on what the parameter holds at that time.
 */
#include "track/TrackerIntegrators.h"

#include <algorithm>

#include "anim/PointConversions.h"
#include "base/Alerts.h"
#include "base/PStrings.h"
#include "comp/CompGraph.h"
#include "comp/NodeGraph.h"
#include "platform/classlib/LException.h"

namespace {

constexpr const char* kOutOfRange =
    "Could not apply the tracker data because it is not within the time range of the "
    "parameter.";

constexpr double kPi = 3.141592653589793;

// The composition's frames 1 .. duration as times.
Range<Time> CompositionSpan(const ParameterGraph& graph) {
  // The pointer form of dynamic_cast gives null for a graph of another type, so that case and a
  // missing composition end in the same exception.
  const auto* nodes = dynamic_cast<const NodeGraph*>(&graph);
  const CompGraph* comp = nodes != nullptr ? nodes->GetComposition() : nullptr;
  if (comp == nullptr)
    ThrowLException(kNilPointerError,
                    "tracker integrator: the parameter's graph has no composition");
  return Range<Time>(graph.FrameToTime(1), graph.FrameToTime(comp->GetDuration()));
}

// A 16.16 parameter comes back as its raw number, which callers divide by 65536; 1.5 reads as
// 98304.
SInt32 RawAt(KeyframedParameter& parameter, const Time& t) {
  const auto* v = dynamic_cast<const LongParameterValue*>(&parameter.GetValueAt(t));
  if (v == nullptr)
    ThrowLException(kNilPointerError, "tracker integrator: the parameter holds no single number");
  return v->GetValue();
}

Point2D<float> PointAt(KeyframedParameter& parameter, const Time& t) {
  const auto* v = dynamic_cast<const Point2DFloatParameterValue*>(&parameter.GetValueAt(t));
  if (v == nullptr)
    ThrowLException(kNilPointerError, "tracker integrator: the parameter holds no point");
  return {v->x, v->y};
}

const ClipRef& ClipOf(const Tracker* tracker) {
  if (tracker == nullptr)
    ThrowLException(kNilPointerError, "tracker integrator: no tracker chosen");
  return tracker->GetClipRef();
}

// How a relative value takes the scale or the axis coordinate; absolute values are set per
// dimension.
template <class V>
struct Family;

template <>
struct Family<Point2DFloatParameterValue> {
  // How many dimensions fitting to a range rewrites: both coordinates of a point, one for the
  // plain numbers below.
  static constexpr SInt32 kFitted = 2;
  static Point2DFloatParameterValue Old(KeyframedParameter& p, const Time& t) {
    return Point2DFloatParameterValue(PointAt(p, t));
  }
  static void Scale(Point2DFloatParameterValue& v, float s) {
    v.x *= s;
    v.y *= s;
  }
  static void Add(Point2DFloatParameterValue& v, float d) {
    v.x += d;
    v.y += d;
  }
};

template <>
struct Family<FixedParameterValue> {
  static constexpr SInt32 kFitted = 1;
  static FixedParameterValue Old(KeyframedParameter& p, const Time& t) {
    return FixedParameterValue(RawAt(p, t));
  }
  // Goes through whole units and back to 16.16: raw 98304 is 1.5, times 2 gives 3.0, stored as
  // 196608.
  static void Scale(FixedParameterValue& v, float s) {
    v.SetRaw(TruncateToLong(double(v.GetValue()) / 65536.0 * s * 65536.0));
  }
  static void Add(FixedParameterValue& v, float d) {
    v.SetRaw(TruncateToLong((double(v.GetValue()) / 65536.0 + d) * 65536.0));
  }
};

template <>
struct Family<LongParameterValue> {
  static constexpr SInt32 kFitted = 1;
  static LongParameterValue Old(KeyframedParameter& p, const Time& t) {
    return LongParameterValue(RawAt(p, t));
  }
  static void Scale(LongParameterValue& v, float s) {
    v.SetRaw(TruncateToLong(double(v.GetValue()) * s));
  }
  static void Add(LongParameterValue& v, float d) {
    v.SetRaw(TruncateToLong(double(v.GetValue()) + d));
  }
};

template <class V, class Integrator, class... Args>
bool RunIntegrator(KeyframedParameter* parameter, const TrackerIntegratorDialogs& dialogs,
                   std::vector<Time>& times, std::vector<V>& values, Args... args) {
  Integrator integrator(parameter, dialogs, args...);
  if (!integrator.Prepare()) return false;
  // Filled locally and appended only at the end, so an exception during the calculation leaves the
  // caller's lists as they were.
  std::vector<Time> t;
  std::vector<V> v;
  integrator.CollectTimes(t);
  integrator.ComputeValues(t, v);
  times.insert(times.end(), t.begin(), t.end());
  values.insert(values.end(), v.begin(), v.end());
  return true;
}

}  // namespace

bool HasTrackerIntegratorDialogs(const TrackerIntegratorDialogs& dialogs) {
  return dialogs.position && dialogs.rotation && dialogs.scale;
}

// ---- the base

ParamTrackerIntegrator::ParamTrackerIntegrator(KeyframedParameter* parameter,
                                               const TrackerIntegratorDialogs& dialogs)
    : mDialogs(dialogs), mParameter(parameter) {
  // Tested before anything is read through the parameter. The graph must then be set before the
  // span, and the span before the frames, since each is computed from the one before.
  if (parameter == nullptr) ThrowLException(kNilPointerError, "tracker integrator: no parameter");
  mGraph = &parameter->GetCompGraph();
  mCompSpan = CompositionSpan(*mGraph);
  mFrames = {mGraph->TimeToFrame(mCompSpan.GetStart()), mGraph->TimeToFrame(mCompSpan.GetEnd())};
}

void ParamTrackerIntegrator::CollectTimes(std::vector<Time>& times) {
  // ComputeValues makes the same test, which keeps both lists empty together for a span of a
  // single frame.
  if (mFrames.first == mFrames.last) return;
  const bool only = OnlyExistingKeys();
  for (SInt32 f = mFrames.first; f <= mFrames.last; ++f) {
    const Time t = mGraph->FrameToTime(f);
    KeyPosition at;
    if (!only || mParameter->FindKeyframeAtTime(t, &at)) times.push_back(t);
  }
}

// Works on times and converts the overlap back to frames. A composition of frames 1 to 30 and a
// track of 10 to 50 leave 10 to 30; a second tracker of 20 to 60 then leaves 20 to 30.
bool ParamTrackerIntegrator::RestrictTo(const Tracker& tracker) {
  const TrackRange& tracked = tracker.GetTrackedRange();
  const Range<Time> track(mGraph->FrameToTime(tracked.GetFirst()),
                          mGraph->FrameToTime(tracked.GetLast()));
  // The span so far, not the composition's: a second tracker narrows the first's cut.
  const Range<Time> span(mGraph->FrameToTime(mFrames.first), mGraph->FrameToTime(mFrames.last));
  const Range<Time> common = track.Intersect(span);
  // The end is the time of the last frame itself, so sharing a single frame has zero length and
  // fails. The span is then left as it was.
  if (common.IsEmpty() || common.IsZeroLength()) return false;
  mFrames = {mGraph->TimeToFrame(common.GetStart()), mGraph->TimeToFrame(common.GetEnd())};
  return true;
}

// Returns false so that callers can join it to the restriction with an or: the warning shows only
// when the restriction fails.
bool ParamTrackerIntegrator::WarnOutOfRange() {
  Str255 text;
  StdStringToPStr(kOutOfRange, text);
  ShowWarningBox(text);
  return false;
}

// ---- points

bool Pt2DTrackerIntegrator::Prepare() {
  if (!mDialogs.position || !mDialogs.position(mSettings)) return false;
  return RestrictToTrackerRange() || WarnOutOfRange();
}

bool Pt2DTrackerIntegrator::RestrictToTrackerRange() {
  if (mSettings.tracker == nullptr)
    ThrowLException(kNilPointerError, "point tracker integrator: no tracker chosen");
  return RestrictTo(*mSettings.tracker);
}

void Pt2DTrackerIntegrator::ComputeValues(const std::vector<Time>& times,
                                          std::vector<Point2DFloatParameterValue>& values) {
  if (mFrames.first == mFrames.last) return;
  const Tracker& tracker = *mSettings.tracker;
  const bool relative = mSettings.mode == 0;
  // The reference is the first frame of the cut span, which may lie after the tracker's own first
  // frame. In absolute mode it is zero, so the differences below are the tracked coordinates
  // themselves.
  const RoundedFloatPoint ref =
      relative ? tracker.GetFloatPoint(mFrames.first, false) : RoundedFloatPoint{0, 0};
  for (const Time& t : times) {
    const RoundedFloatPoint cur = tracker.GetFloatPoint(mGraph->TimeToFrame(t), false);
    Point2D<float> v = PointAt(*mParameter, t);
    // The sum is made in pixels, so the parameter's value is converted before the tracked movement
    // is added and converted back afterwards.
    PointParameterToPixels(*mParameter, v);
    // With the reference at x 100, the current point at 112 and the parameter at 50, relative mode
    // gives 62, or 38 when inverted; absolute mode gives 112 or -112.
    float dx = cur.x - ref.x, dy = cur.y - ref.y;
    if (mSettings.invertX) dx = -dx;
    if (mSettings.invertY) dy = -dy;
    // Starts as the parameter's value, so a coordinate that isn't applied keeps it.
    Point2D<float> n = v;
    if (mSettings.applyX) n.x = relative ? v.x + dx : dx;
    if (mSettings.applyY) n.y = relative ? v.y + dy : dy;
    PointParameterFromPixels(*mParameter, n);
    values.emplace_back(n);
  }
}

// ---- rotation

bool RotationTrackerIntegrator::Prepare() {
  if (!mDialogs.rotation || !mDialogs.rotation(mSettings)) return false;
  mAppliedTracker = std::make_unique<AppliedTracker>(AppliedTracker::Pair::kRotation, mSettings,
                                                     ClipOf(mSettings.first));
  return RestrictToTrackerRange() || WarnOutOfRange();
}

bool RotationTrackerIntegrator::RestrictToTrackerRange() {
  if (mSettings.first == nullptr)
    ThrowLException(kNilPointerError, "rotation tracker integrator: no tracker chosen");
  if (!RestrictTo(*mSettings.first)) return false;
  // The second tracker is found through the applied tracker, which Prepare therefore builds first;
  // its range cuts what the first one left.
  return mAppliedTracker == nullptr || mAppliedTracker->secondTracker == nullptr ||
         RestrictTo(*mAppliedTracker->secondTracker);
}

void RotationTrackerIntegrator::ComputeValues(const std::vector<Time>& times,
                                              std::vector<FixedParameterValue>& values) {
  if (mFrames.first == mFrames.last) return;
  if (mAppliedTracker == nullptr)
    ThrowLException(kNilPointerError, "rotation tracker integrator: no applied tracker");
  for (const Time& t : times) {
    const SInt32 frame = mGraph->TimeToFrame(t);
    // The angle arrives in radians and changes sign: a quarter turn of pi/2 becomes -90 degrees.
    const double r = -double(mAppliedTracker->ComputeRotation(frame, true)) * 180.0 / kPi;
    // Any mode other than 1 adds the turn to the parameter's own angle at that time: 45 degrees,
    // raw 2949120, with a turn of -90 gives -45.
    const double value = mSettings.mode == 1 ? r : double(RawAt(*mParameter, t)) / 65536.0 + r;
    values.emplace_back(Fixed(TruncateToLong(value * 65536.0)));
  }
}

// ---- scale or one axis

template <class V>
bool ScaleOrXOrYTrackerIntegrator<V>::Prepare() {
  if (!mDialogs.scale || !mDialogs.scale(mSettings, mPage)) return false;
  // isScale in the filled settings, not the page passed in, decides between scale and axis. It is
  // copied before the restriction because RestrictToTrackerRange, OnlyExistingKeys and
  // ComputeValues all choose their settings by the copy.
  mUseScale = mSettings.isScale;
  if (mUseScale)
    mAppliedTracker = std::make_unique<AppliedTracker>(
        AppliedTracker::Pair::kScale, mSettings.scale, ClipOf(mSettings.scale.first));
  return RestrictToTrackerRange() || WarnOutOfRange();
}

template <class V>
bool ScaleOrXOrYTrackerIntegrator<V>::RestrictToTrackerRange() {
  const Tracker* first = mUseScale ? mSettings.scale.first : mSettings.axis.tracker;
  if (first == nullptr)
    ThrowLException(kNilPointerError, "scale or axis tracker integrator: no tracker chosen");
  if (!RestrictTo(*first)) return false;
  return !mUseScale || mAppliedTracker == nullptr || mAppliedTracker->secondTracker == nullptr ||
         RestrictTo(*mAppliedTracker->secondTracker);
}

template <class V>
void ScaleOrXOrYTrackerIntegrator<V>::ComputeValues(const std::vector<Time>& times,
                                                    std::vector<V>& values) {
  if (mFrames.first == mFrames.last) return;
  const UInt32 mode = mUseScale ? mSettings.scale.mode : mSettings.axis.mode;
  // Marks where this call's values begin, so that fitting leaves earlier entries alone when the
  // caller's list isn't empty.
  const size_t start = values.size();
  for (const Time& t : times) {
    const SInt32 frame = mGraph->TimeToFrame(t);
    float amount;
    if (mUseScale) {
      if (mAppliedTracker == nullptr)
        ThrowLException(kNilPointerError, "scale tracker integrator: no applied tracker");
      amount = mAppliedTracker->ComputeScale(frame, true);
    } else {
      const RoundedFloatPoint p = mSettings.axis.tracker->GetFloatPoint(frame, false);
      amount = mSettings.axis.applyX ? p.x : p.y;
      if (mSettings.axis.invertX) amount = -amount;
    }
    V v;
    if (mode == 1) {
      for (SInt32 i = 0; i < v.GetDimensionCount(); ++i) v.SetDimension(i, amount);
    } else {
      v = Family<V>::Old(*mParameter, t);
      if (mUseScale)
        Family<V>::Scale(v, amount);
      else
        Family<V>::Add(v, amount);
    }
    values.push_back(v);
  }
  // The empty case must leave here, since values[start] below would lie past the end.
  if (!mSettings.fitToRange || values.size() == start) return;
  // Only the first coordinate sets the range; a point's second coordinate is mapped with the same
  // base and factor.
  double lo = values[start].GetDimension(0), hi = lo;
  for (size_t i = start; i < values.size(); ++i) {
    lo = std::min(lo, values[i].GetDimension(0));
    hi = std::max(hi, values[i].GetDimension(0));
  }
  const double range = hi - lo;
  // Equal first coordinates leave nothing to spread: the values stay as computed.
  if (range == 0.0) return;
  // Absolute values 2, 4, 6 fitted to 0 to 100 become 0, 50, 100. Relative values put their first
  // entry on fitLow instead, so 4, 2, 6 become 0, -50, 50. The base is read before the loop
  // because the loop overwrites that entry.
  const double base = mode == 1 ? lo : values[start].GetDimension(0);
  const double width = double(mSettings.fitHigh) - double(mSettings.fitLow);
  for (size_t i = start; i < values.size(); ++i)
    for (SInt32 d = 0; d < Family<V>::kFitted; ++d)
      values[i].SetDimension(
          d, (values[i].GetDimension(d) - base) * width / range + double(mSettings.fitLow));
}

// The member templates are defined in this file, so other files can link only against the types
// instantiated here; a further type also needs its own Family.
template class ScaleOrXOrYTrackerIntegrator<Point2DFloatParameterValue>;
template class ScaleOrXOrYTrackerIntegrator<FixedParameterValue>;
template class ScaleOrXOrYTrackerIntegrator<LongParameterValue>;

// ---- the entry functions

namespace {
SInt32 PageFor(SInt32 command) {
  return command == kTrackerScaleCommand ? kScalePage : kArbitraryPage;
}
}  // namespace

bool ApplyTrackerToPointParameter(const TrackerIntegratorDialogs& dialogs,
                                  KeyframedParameter* parameter, std::vector<Time>& times,
                                  std::vector<Point2DFloatParameterValue>& values) {
  return RunIntegrator<Point2DFloatParameterValue, Pt2DTrackerIntegrator>(parameter, dialogs, times,
                                                                          values);
}

bool ApplyTrackerToRotationParameter(const TrackerIntegratorDialogs& dialogs,
                                     KeyframedParameter* parameter, std::vector<Time>& times,
                                     std::vector<FixedParameterValue>& values) {
  return RunIntegrator<FixedParameterValue, RotationTrackerIntegrator>(parameter, dialogs, times,
                                                                       values);
}

bool ApplyTrackerScaleOrAxisPoint2D(const TrackerIntegratorDialogs& dialogs,
                                    KeyframedParameter* parameter, SInt32 command,
                                    std::vector<Time>& times,
                                    std::vector<Point2DFloatParameterValue>& values) {
  // The command becomes a page here and travels to the integrator's constructor as RunIntegrator's
  // extra argument.
  return RunIntegrator<Point2DFloatParameterValue,
                       ScaleOrXOrYTrackerIntegrator<Point2DFloatParameterValue>>(
      parameter, dialogs, times, values, PageFor(command));
}

bool ApplyTrackerScaleOrAxisFixed(const TrackerIntegratorDialogs& dialogs,
                                  KeyframedParameter* parameter, SInt32 command,
                                  std::vector<Time>& times,
                                  std::vector<FixedParameterValue>& values) {
  return RunIntegrator<FixedParameterValue, ScaleOrXOrYTrackerIntegrator<FixedParameterValue>>(
      parameter, dialogs, times, values, PageFor(command));
}

bool ApplyTrackerScaleOrAxisLong(const TrackerIntegratorDialogs& dialogs,
                                 KeyframedParameter* parameter, SInt32 command,
                                 std::vector<Time>& times,
                                 std::vector<LongParameterValue>& values) {
  return RunIntegrator<LongParameterValue, ScaleOrXOrYTrackerIntegrator<LongParameterValue>>(
      parameter, dialogs, times, values, PageFor(command));
}
