// The accelerator library's binding, and a tracking run through it, with a library of the test's
// own: its entries record what the program handed them and answer matches the test chose.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "tests/track/TrackTestSupport.h"
#include "track/MultiTrackers.h"
#include "track/PluginTrackingAlgorithm.h"
#include "track/Tracker.h"
#include "track/TrackerOptions.h"

namespace {

struct FakeLibrary {
  std::set<std::string> exported;
  bool correlates = true;
  // What the entries were handed.
  std::vector<AcceleratorTrackerRecord> made;
  AcceleratorTrackerSettings settings{};
  bool madeWithPixels = false;
  std::vector<std::vector<AcceleratorTrackerRecord>> searched;  // the records each frame
  int disposed = 0;
  void* disposedObject = nullptr;
};
FakeLibrary* gLibrary = nullptr;
int gObject;  // the library's tracker object

void* NewObject(AcceleratorTrackerRecord* records, SInt32 count, void* pixels,
                AcceleratorTrackerSettings settings) {
  gLibrary->made.assign(records, records + count);
  gLibrary->settings = settings;
  gLibrary->madeWithPixels = pixels != nullptr;
  return &gObject;
}
UInt8 Correlate(void* object, void* pixels, AcceleratorTrackerRecord* records, SInt32 count) {
  if (object != &gObject || pixels == nullptr) return 0;
  gLibrary->searched.emplace_back(records, records + count);
  const float frame = float(gLibrary->searched.size());
  for (SInt32 i = 0; i < count; ++i) {
    records[i].x = 50.0f + 10.0f * float(i) + frame;
    records[i].y = 40.0f + frame / 2;
    records[i].score = 0.75f;
  }
  return gLibrary->correlates ? 1 : 0;
}
SInt32 Dispose(void* object, AcceleratorTrackerRecord*, SInt32) {
  ++gLibrary->disposed;
  gLibrary->disposedObject = object;
  return 0;
}
void* Lookup(const char* name) {
  if (gLibrary->exported.count(name) == 0) return nullptr;
  const std::string n = name;
  if (n == "NewTrackerObject") return reinterpret_cast<void*>(&NewObject);
  if (n == "DoCorrelate") return reinterpret_cast<void*>(&Correlate);
  if (n == "DisposeTrackerObject") return reinterpret_cast<void*>(&Dispose);
  return reinterpret_cast<void*>(&Lookup);  // an init entry the binding never calls
}

const std::set<std::string> kAll = {"IceTrackerInit", "NewTrackerObject", "DoCorrelate",
                                    "DisposeTrackerObject"};

class AcceleratorTest : public TrackClipTest {
 protected:
  void SetUp() override {
    TrackClipTest::SetUp();
    gLibrary = &mLibrary;
  }
  void TearDown() override {
    SetPluginTrackingAlgorithm(nullptr);
    gLibrary = nullptr;
    TrackClipTest::TearDown();
  }
  void InstallBound() {
    mLibrary.exported = kAll;
    auto algorithm = std::make_unique<PluginTrackingAlgorithm>();
    ASSERT_TRUE(algorithm->Bind(Lookup));
    SetPluginTrackingAlgorithm(std::move(algorithm));
  }
  FakeLibrary mLibrary;
};

TEST_F(AcceleratorTest, BindsAllThreeEntriesOrSaysOneIsMissing) {
  struct Case {
    const char* what;
    std::set<std::string> exported;
    bool bound;
    bool alert;
  };
  const Case cases[] = {
      {"no library", {}, false, false},
      {"no init entry", {"NewTrackerObject", "DoCorrelate", "DisposeTrackerObject"}, false, false},
      {"all", kAll, true, false},
      {"no DoCorrelate",
       {"IceTrackerInit", "NewTrackerObject", "DisposeTrackerObject"},
       false,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    mBoxes.shown.clear();
    mLibrary.exported = c.exported;
    PluginTrackingAlgorithm algorithm;
    EXPECT_EQ(algorithm.Bind(Lookup), c.bound);
    EXPECT_EQ(algorithm.IsBound(), c.bound);
    if (c.alert) {
      ASSERT_EQ(mBoxes.shown.size(), 1u);
      EXPECT_EQ(mBoxes.shown[0], "One of the Tracker Alogirthm Symbols was not found");
    } else {
      EXPECT_TRUE(mBoxes.shown.empty()) << mBoxes.shown[0];
    }
    // Unbound, the calls do nothing.
    if (!c.bound) {
      EXPECT_FALSE(algorithm.DoCorrelate(&gObject, &gObject, nullptr, 0));
      EXPECT_EQ(algorithm.NewTrackerObject(nullptr, 0, nullptr, {}), nullptr);
    }
  }
}

// Method 3: one tracker object for the run, made from the start patterns and the settings; every
// frame the search rectangles go in and each tracker stores the library's match; then disposed.
TEST_F(AcceleratorTest, ARunWithTheLibraryStoresItsMatchesForEveryTracker) {
  MakeClip(120, 100, 1, 3);
  InstallBound();
  TrackerOptions& options = GetTrackerOptions();
  options.trackingMethod = 3;
  options.channel = 1;
  options.changingTarget = 2;
  options.retargetPercent = 80;
  options.subpixelChoice = 3;
  MultiTrackers set(Ref(), true);
  Tracker& a = set.NewTracker(40, 40);
  Tracker& b = set.NewTracker(70, 50);
  a.SetSelected(true);
  b.SetSelected(true);
  ASSERT_EQ(TrackFrames(set, 1, 3), TrackRunResult::kDone);

  ASSERT_EQ(mLibrary.made.size(), 2u);
  const SInt16 pattern[4] = {20, 20, 60, 60};  // top, left, bottom, right: 40 pixels about (40, 40)
  EXPECT_EQ(std::memcmp(mLibrary.made[0].pattern, pattern, sizeof pattern), 0);
  EXPECT_EQ(mLibrary.made[1].pattern[1], 50);
  EXPECT_TRUE(mLibrary.madeWithPixels);
  EXPECT_EQ(mLibrary.settings.trackUsing, 1);
  EXPECT_EQ(mLibrary.settings.patternUpdate, 2);
  EXPECT_EQ(mLibrary.settings.regrabPercent, 80);
  EXPECT_EQ(mLibrary.settings.subpixelDivisor, 4);
  ASSERT_EQ(mLibrary.searched.size(), 3u);
  // Each frame's search rectangle, 70 pixels wide, about the match of the frame before.
  EXPECT_EQ(mLibrary.searched[0][0].search[1], 5);
  EXPECT_EQ(mLibrary.searched[1][0].search[1], 51 - 35);
  EXPECT_EQ(mLibrary.searched[2][1].search[1], 62 - 35);
  for (SInt32 f = 1; f <= 3; ++f) {
    EXPECT_FLOAT_EQ(a.GetFrameData(f).x, 50.0f + float(f));
    EXPECT_FLOAT_EQ(b.GetFrameData(f).x, 60.0f + float(f));
    EXPECT_FLOAT_EQ(b.GetFrameData(f).y, 40.0f + float(f) / 2);
    EXPECT_FLOAT_EQ(a.GetFrameData(f).score, 0.75f);
  }
  EXPECT_EQ(mLibrary.disposed, 1);
  EXPECT_EQ(mLibrary.disposedObject, &gObject);
}

// A call that finds nothing matches nothing (the run stops below tolerance, the object still
// disposed); the software method never calls the library.
TEST_F(AcceleratorTest, AFailedCallStopsTheRunAndTheSoftwareMethodLeavesTheLibraryAlone) {
  MakeClip(120, 100, 1, 3);
  InstallBound();
  mLibrary.correlates = false;
  GetTrackerOptions().trackingMethod = 3;
  {
    MultiTrackers set(Ref(), true);
    set.NewTracker(40, 40).SetSelected(true);
    EXPECT_EQ(TrackFrames(set, 1, 3), TrackRunResult::kToleranceFailure);
  }
  EXPECT_EQ(mLibrary.searched.size(), 1u);
  EXPECT_EQ(mLibrary.disposed, 1);

  mLibrary = FakeLibrary{};
  GetTrackerOptions().trackingMethod = 1;
  MultiTrackers set(Ref(), true);
  set.NewTracker(40, 40).SetSelected(true);
  TrackFrames(set, 1, 2);
  EXPECT_TRUE(mLibrary.made.empty());
  EXPECT_TRUE(mLibrary.searched.empty());
  EXPECT_EQ(mLibrary.disposed, 0);
}

}  // namespace
