// Turning a motion track into keyframe values of one parameter: a point follows the tracked
// point, an angle the turn of the line between two trackers, a scale that line's change of length,
// and any number one coordinate of a tracker. Each entry function asks how (a dialog the program
// installs), keeps to the frames where both the track and the composition exist, and hands back
// parallel lists of times and values. The parameter itself is never changed here: the caller
// writes the values as one undoable keyframe change.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "anim/KeyframedParameter.h"
#include "anim/ParameterValue.h"
#include "track/AppliedTracker.h"

struct PointApplySettings {
  Tracker* tracker = nullptr;
  bool applyX = true, applyY = true;
  bool invertX = false, invertY = false;
  UInt32 mode = 1;  // 0 relative to the first frame, 1 absolute
  bool onlyExistingKeys = false;
};

struct ScaleOrAxisSettings {
  TrackerPairSettings scale;  // invert: the scale inverted
  bool fitToRange = false;
  SInt32 fitLow = 0, fitHigh = 0;
  // The axis tracker; applyX or applyY names the coordinate, invertX inverts it.
  PointApplySettings axis;
  bool isScale = false, isArbitrary = false;  // the dialog's page confirmed
};

enum : SInt32 { kTrackerAxisCommand = 27315, kTrackerScaleCommand = 27316 };
enum : SInt32 { kScalePage = 1, kArbitraryPage = 2 };

// The questions the integrators ask; each true on OK with the settings filled. Whoever runs an
// integrator hands the program's dialogs with it; a question nobody answers counts as cancelled.
struct TrackerIntegratorDialogs {
  std::function<bool(PointApplySettings&)> position;
  std::function<bool(TrackerPairSettings&)> rotation;
  std::function<bool(ScaleOrAxisSettings&, SInt32 page)> scale;
};
// Whether all three are there.
bool HasTrackerIntegratorDialogs(const TrackerIntegratorDialogs& dialogs);

// The composition frames an integrator works over, first and last.
struct IntegratorFrames {
  SInt32 first = 1, last = 1;
};

class ParamTrackerIntegrator {
 public:
  // 'nilP' for a null parameter or one without a composition. The dialogs outlive the integrator.
  ParamTrackerIntegrator(KeyframedParameter* parameter, const TrackerIntegratorDialogs& dialogs);
  virtual ~ParamTrackerIntegrator() = default;
  // Asks the dialog and keeps to the track's frames; false when cancelled or when the track and
  // the composition share no time (after a warning).
  virtual bool Prepare() = 0;
  // Every composition frame's time of the span (with only-existing-keys, those holding a key);
  // none for a span of one frame.
  virtual void CollectTimes(std::vector<Time>& times);
  virtual bool RestrictToTrackerRange() = 0;
  virtual bool OnlyExistingKeys() = 0;

  const IntegratorFrames& GetFrames() const { return mFrames; }

 protected:
  // The span cut to the tracker's tracked frames (-1 for a tracker without any); false when the
  // cut has no duration.
  bool RestrictTo(const Tracker& tracker);
  // The restriction failed: the warning, and false.
  bool WarnOutOfRange();

  const TrackerIntegratorDialogs& mDialogs;
  KeyframedParameter* mParameter;
  ParameterGraph* mGraph;
  IntegratorFrames mFrames;
  Range<Time> mCompSpan;
};

class Pt2DTrackerIntegrator : public ParamTrackerIntegrator {
 public:
  using ParamTrackerIntegrator::ParamTrackerIntegrator;
  bool Prepare() override;
  bool RestrictToTrackerRange() override;
  bool OnlyExistingKeys() override { return mSettings.onlyExistingKeys; }
  virtual void ComputeValues(const std::vector<Time>& times,
                             std::vector<Point2DFloatParameterValue>& values);

  PointApplySettings mSettings;
};

class RotationTrackerIntegrator : public ParamTrackerIntegrator {
 public:
  using ParamTrackerIntegrator::ParamTrackerIntegrator;
  bool Prepare() override;
  bool RestrictToTrackerRange() override;
  bool OnlyExistingKeys() override { return mSettings.onlyExistingKeys; }
  virtual void ComputeValues(const std::vector<Time>& times,
                             std::vector<FixedParameterValue>& values);

  TrackerPairSettings mSettings;
  std::unique_ptr<AppliedTracker> mAppliedTracker;
};

template <class V>
class ScaleOrXOrYTrackerIntegrator : public ParamTrackerIntegrator {
 public:
  ScaleOrXOrYTrackerIntegrator(KeyframedParameter* parameter,
                               const TrackerIntegratorDialogs& dialogs, SInt32 page)
      : ParamTrackerIntegrator(parameter, dialogs), mPage(page) {}
  bool Prepare() override;
  bool RestrictToTrackerRange() override;
  bool OnlyExistingKeys() override {
    return mUseScale ? mSettings.scale.onlyExistingKeys : mSettings.axis.onlyExistingKeys;
  }
  virtual void ComputeValues(const std::vector<Time>& times, std::vector<V>& values);

  ScaleOrAxisSettings mSettings;
  std::unique_ptr<AppliedTracker> mAppliedTracker;
  bool mUseScale = false;

 private:
  SInt32 mPage;
};

// Each true when the dialog was confirmed and the track overlaps the composition, the lists then
// appended to in step (possibly with nothing); false with the lists untouched otherwise.
bool ApplyTrackerToPointParameter(const TrackerIntegratorDialogs& dialogs,
                                  KeyframedParameter* parameter, std::vector<Time>& times,
                                  std::vector<Point2DFloatParameterValue>& values);
// Degrees, 16.16.
bool ApplyTrackerToRotationParameter(const TrackerIntegratorDialogs& dialogs,
                                     KeyframedParameter* parameter, std::vector<Time>& times,
                                     std::vector<FixedParameterValue>& values);
// kTrackerScaleCommand opens the dialog on its scale page, any other command on the axis page.
bool ApplyTrackerScaleOrAxisPoint2D(const TrackerIntegratorDialogs& dialogs,
                                    KeyframedParameter* parameter, SInt32 command,
                                    std::vector<Time>& times,
                                    std::vector<Point2DFloatParameterValue>& values);
bool ApplyTrackerScaleOrAxisFixed(const TrackerIntegratorDialogs& dialogs,
                                  KeyframedParameter* parameter, SInt32 command,
                                  std::vector<Time>& times,
                                  std::vector<FixedParameterValue>& values);
bool ApplyTrackerScaleOrAxisLong(const TrackerIntegratorDialogs& dialogs,
                                 KeyframedParameter* parameter, SInt32 command,
                                 std::vector<Time>& times, std::vector<LongParameterValue>& values);
