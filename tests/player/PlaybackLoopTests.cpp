// The playback loop over a scripted host: a clock that moves only when the loop sleeps or a frame
// takes time to show, a clip of frames with versions, and a message drain that can stop the play.
#include "player/PlaybackLoop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <utility>

#include "platform/classlib/LException.h"

namespace {

struct Shown {
  SInt32 frame;
  SInt32 field;  // 0 for whole frames
  bool operator==(const Shown& o) const { return frame == o.frame && field == o.field; }
};
std::ostream& operator<<(std::ostream& out, const Shown& s) {
  return out << "(" << s.frame << "," << s.field << ")";
}

class FakeHost : public PlaybackHost {
 public:
  class Lock : public PlaybackLock {
   public:
    Lock(FakeHost& host, SInt32 frame) : mHost(host), mFrame(frame) { ++mHost.locked[frame]; }
    ~Lock() override { --mHost.locked[mFrame]; }

   private:
    FakeHost& mHost;
    SInt32 mFrame;
  };

  // Clock and pacing.
  UInt32 now = 1000;
  UInt32 frameWork = 0;  // ms a frame takes to show
  UInt32 Milliseconds() override { return now; }
  void SleepAlertable() override { ++now; }

  // The view.
  PlaybackRange inOut{1, 100}, loaded{1, 5};
  SInt32 current = 1;
  SInt32 field = 0;
  bool composition = false, disk = false, spaceDown = false, diskLow = false;
  SInt32 budgetFrames = 1000;
  std::map<SInt32, bool> notInMemory;
  std::map<SInt32, SInt32> locked;  // frame -> locks held
  std::map<SInt32, UInt32> versions;
  SInt32 changeOnShow = -1;  // a frame whose pixels change while it is shown
  SInt32 failOnShow = -1;    // a frame that cannot be read
  std::vector<PlaybackRange> loadedRanges;
  PlaybackRange InOutRange() override { return inOut; }
  PlaybackRange LoadedRange() override { return loaded; }
  SInt32 CurrentFrame() override { return current; }
  SInt32 FieldSelector() override { return field; }
  void SetFieldSelector(SInt32 f) override { field = f; }
  bool IsCompositionView() override { return composition; }
  void RevealWindow() override { ++revealed; }
  void SetCompositionPlaying(bool playing) override { compositionPlaying.push_back(playing); }
  bool PlaysFromDisk() override { return disk; }
  void LoadFrames(const PlaybackRange& r) override { loadedRanges.push_back(r); }
  SInt32 FramesThatFitInBudget() override { return budgetFrames; }
  bool IsFrameInMemory(SInt32 f) override { return !notInMemory[f]; }
  std::unique_ptr<PlaybackLock> LockFrame(SInt32 f, bool readAhead) override {
    lockCalls.push_back({f, readAhead});
    return std::make_unique<Lock>(*this, f);
  }
  UInt32 FrameVersion(SInt32 f) override { return versions[f]; }
  void DisplayFrame(SInt32 f, bool redraw) override {
    if (f == failOnShow) ThrowLException(-108, "frame {} cannot be read", f);
    if (redraw) {
      redraws.push_back(f);
      return;
    }
    shown.push_back({f, field});
    times.push_back(now);
    now += frameWork;
    if (f == changeOnShow) {
      ++versions[f];
      changeOnShow = -1;
    }
  }
  void ShowFrameOnce(SInt32 f) override { shown.push_back({f, 0}); }
  void UpdateClipInfo() override {}
  void UpdateChannelIndicator() override {}
  void DrainMessages() override {
    ++drains;
    heldAtDrain.push_back(LocksHeld());
    if (loop != nullptr && stopAfter > 0 && SInt32(shown.size()) >= stopAfter) loop->RequestStop();
  }
  bool DiskSpaceLow() override { return diskLow; }
  bool IsSpaceKeyDown() override { return spaceDown; }
  void EnableStepButtons(bool enabled) override { stepButtons.push_back(enabled); }
  void SetDirectionButtons(bool forward, bool backward) override {
    direction = forward ? 1 : backward ? -1 : 0;
  }
  void ShowTrueRate(double fps) override { rates.push_back(fps); }
  void SetStopped() override { ++stopped; }
  void ReportError(SInt32 code) override { reported.push_back(code); }

  PlaybackLoop* loop = nullptr;
  SInt32 stopAfter = 0;  // stop once this many frames were shown
  std::vector<Shown> shown;
  std::vector<UInt32> times;
  std::vector<SInt32> redraws;
  std::vector<std::pair<SInt32, bool>> lockCalls;
  std::vector<bool> stepButtons, compositionPlaying;
  std::vector<double> rates;
  std::vector<SInt32> reported;
  std::vector<SInt32> heldAtDrain;
  SInt32 direction = 0, drains = 0, stopped = 0, revealed = 0;

  SInt32 LocksHeld() const {
    SInt32 n = 0;
    for (const auto& [frame, count] : locked) n += count;
    return n;
  }
};

class PlaybackTest : public ::testing::Test {
 protected:
  PlaybackTest() : loop(host) { host.loop = &loop; }
  std::vector<Shown> Frames(std::initializer_list<SInt32> frames) {
    std::vector<Shown> out;
    for (SInt32 f : frames) out.push_back({f, 0});
    return out;
  }
  FakeHost host;
  PlaybackLoop loop;
};

TEST_F(PlaybackTest, PacingCarriesTheFractionOfEachPeriod) {
  loop.SetRate(29.97);
  loop.WaitForNextFrame();  // the first period (33 ms) ends at once after a reset
  std::vector<UInt32> waits;
  for (int i = 0; i < 6; ++i) {
    const UInt32 before = host.now;
    loop.WaitForNextFrame();
    waits.push_back(host.now - before);
  }
  EXPECT_EQ(waits, (std::vector<UInt32>{33, 34, 33, 33, 34, 33}));

  // A frame that took longer than the period is shown at once: nothing is skipped.
  host.now += 50;
  const UInt32 before = host.now;
  loop.WaitForNextFrame();
  EXPECT_EQ(host.now, before);

  loop.SetRate(0);  // "Max"
  loop.WaitForNextFrame();
  EXPECT_EQ(host.now, before);
}

TEST_F(PlaybackTest, FrameOrderOfEachModeAndDirection) {
  struct Case {
    const char* what;
    UInt32 flags;
    SInt32 current;
    SInt32 stopAfter;
    std::vector<SInt32> frames;
  } cases[] = {
      {"loop from the current frame", kPlayLoop, 3, 9, {3, 4, 5, 1, 2, 3, 4, 5, 1}},
      {"loop, current outside: from the first", kPlayLoop, 9, 6, {1, 2, 3, 4, 5, 1}},
      {"backward, current outside: from the last",
       kPlayLoop | kPlayBackward,
       0,
       6,
       {5, 4, 3, 2, 1, 5}},
      // The turning frame shows twice, as the end of one pass and the start of the next.
      {"ping-pong from the middle", kPlayPingPong, 3, 12, {3, 4, 5, 5, 4, 3, 2, 1, 1, 2, 3, 4}},
      {"once", kPlayOnce, 2, 0, {2, 3, 4, 5}},
      {"once backward", kPlayOnce | kPlayBackward, 2, 0, {2, 1}},
  };
  for (const Case& c : cases) {
    FakeHost h;
    PlaybackLoop l(h);
    h.loop = &l;
    h.current = c.current;
    h.stopAfter = c.stopAfter;
    l.Play(c.flags);
    std::vector<Shown> expected;
    for (SInt32 f : c.frames) expected.push_back({f, 0});
    EXPECT_EQ(h.shown, expected) << c.what;
    EXPECT_FALSE(l.IsPlaying()) << c.what;
    EXPECT_EQ(h.LocksHeld(), 0) << c.what;
    EXPECT_EQ(h.stepButtons, (std::vector<bool>{false, true})) << c.what;
    ASSERT_FALSE(h.redraws.empty()) << c.what;
    EXPECT_EQ(h.redraws.back(), c.frames.back()) << c.what;  // the last frame stays up
  }
}

TEST_F(PlaybackTest, FieldsPlayInTurnAndInOutStartsOnTheFirstField) {
  host.loaded = {10, 12};
  host.current = 11;
  host.field = 2;
  host.stopAfter = 9;
  loop.Play(kPlayLoop);
  EXPECT_EQ(host.shown,
            (std::vector<Shown>{
                {11, 2}, {12, 1}, {12, 2}, {10, 1}, {10, 2}, {11, 1}, {11, 2}, {12, 1}, {12, 2}}));

  for (UInt32 backward : {0u, UInt32(kPlayBackward)}) {
    FakeHost h;
    PlaybackLoop l(h);
    h.inOut = {20, 22};
    h.current = 0;
    h.field = 2;
    l.Play(kPlayOnce | kPlayInOut | backward);
    ASSERT_FALSE(h.shown.empty());
    EXPECT_EQ(h.shown.front(), (Shown{backward ? 22 : 20, 1})) << backward;
    EXPECT_EQ(h.shown.size(), backward ? 5u : 6u) << backward;
  }
}

TEST_F(PlaybackTest, AOneFrameLoopHoldsEachPassForTwoPeriods) {
  host.loaded = {7, 7};
  host.current = 7;
  host.stopAfter = 4;
  loop.SetRate(25);
  loop.Play(kPlayLoop);
  ASSERT_EQ(host.times.size(), 4u);
  for (size_t i = 1; i < host.times.size(); ++i)
    EXPECT_EQ(host.times[i] - host.times[i - 1], 80u) << i;
}

TEST_F(PlaybackTest, TheTrueRateIsMeasuredAndSnappedToTheChosenRate) {
  EXPECT_EQ(loop.SnapToRate(29.96), 30.0);  // the rate starts at 30
  loop.SetRate(29.97);
  EXPECT_EQ(loop.SnapToRate(29.96), 29.97);
  EXPECT_EQ(loop.SnapToRate(29.91), 29.91);
  loop.SetRate(0);
  EXPECT_EQ(loop.SnapToRate(0.01), 0.01);  // "Max" snaps to nothing
  loop.SetRate(30);

  // Frames that take 50 ms each play at 20 fps whatever the rate asked.
  host.loaded = {1, 100};
  host.frameWork = 50;
  loop.Play(kPlayOnce);
  ASSERT_GE(host.rates.size(), 3u);
  EXPECT_NEAR(host.rates[0], 20.0, 0.5);
  EXPECT_NEAR(host.rates.back(), 20.0, 0.5);
  // At "Max" the caption is refreshed every 30 frames.
  FakeHost fast;
  PlaybackLoop max(fast);
  fast.loaded = {1, 95};
  fast.frameWork = 10;
  max.SetRate(0);
  max.Play(kPlayOnce);
  EXPECT_EQ(fast.rates.size(), 4u);  // frames 30, 60, 90 and the pass end
  EXPECT_NEAR(fast.rates.front(), 100.0, 0.5);
}

TEST_F(PlaybackTest, FramesAreLockedAheadWithinTheBudget) {
  host.loaded = {1, 20};
  host.budgetFrames = 4;
  host.notInMemory = {{2, true}, {3, true}};
  host.stopAfter = 3;
  loop.Play(kPlayLoop);
  // RAM play locks only resident frames (the first always), then reads one ahead per frame.
  ASSERT_GE(host.lockCalls.size(), 3u);
  EXPECT_EQ(host.lockCalls[0].first, 1);
  EXPECT_EQ(host.lockCalls[1].first, 4);
  EXPECT_EQ(host.lockCalls[2].first, 2);  // read ahead of frame 1
  EXPECT_EQ(host.LocksHeld(), 0);

  // Disk play: the range is cached first and at most ten locks ring ahead of the play head.
  FakeHost d;
  PlaybackLoop disk(d);
  d.loop = &disk;
  d.disk = true;
  d.loaded = {1, 40};
  d.stopAfter = 15;
  disk.Play(kPlayLoop);
  ASSERT_EQ(d.loadedRanges.size(), 1u);
  EXPECT_EQ(d.loadedRanges[0].last, 40);
  EXPECT_EQ(*std::max_element(d.heldAtDrain.begin(), d.heldAtDrain.end()), 10);
  // Frames 1 to 10 before play; then each shown frame moves the oldest lock ten frames ahead.
  ASSERT_GE(d.lockCalls.size(), 12u);
  EXPECT_EQ(d.lockCalls[9], std::make_pair(10, false));
  EXPECT_EQ(d.lockCalls[10], std::make_pair(11, true));
  EXPECT_EQ(d.lockCalls[11], std::make_pair(12, true));
  EXPECT_EQ(d.LocksHeld(), 0);
}

TEST_F(PlaybackTest, AFrameChangedWhileShownIsDrawnAgainAndLocksAreDropped) {
  host.loaded = {1, 5};
  host.changeOnShow = 2;
  host.stopAfter = 3;
  loop.Play(kPlayLoop);
  EXPECT_EQ(host.redraws.front(), 2);
  EXPECT_EQ(host.shown, Frames({1, 2, 3}));
  // Five locked before play; after frame 2 only the frame read ahead of it.
  EXPECT_EQ(host.heldAtDrain[0], 5);
  EXPECT_EQ(host.heldAtDrain[1], 1);
}

TEST_F(PlaybackTest, FailuresStopThePlayerReportAndThrowOn) {
  host.loaded = {1, 5};
  host.failOnShow = 3;
  try {
    loop.Play(kPlayLoop);
    ADD_FAILURE() << "the failure is thrown on";
  } catch (const LException& e) {
    EXPECT_EQ(e.GetErrorCode(), -108);
  }
  EXPECT_EQ(host.reported, (std::vector<SInt32>{-108}));
  EXPECT_EQ(host.stopped, 1);
  EXPECT_FALSE(loop.IsPlaying());
  EXPECT_EQ(host.LocksHeld(), 0);

  FakeHost empty;
  PlaybackLoop l(empty);
  empty.loaded = {5, 4};
  try {
    l.Play(kPlayLoop);
    ADD_FAILURE() << "an empty range is refused";
  } catch (const LException& e) {
    EXPECT_EQ(e.GetErrorCode(), -1);
    EXPECT_STREQ(e.what(), "playback: the play range is empty");
  }
  EXPECT_EQ(empty.stopped, 1);
  EXPECT_TRUE(empty.reported.empty());
  EXPECT_FALSE(l.IsPlaying());
}

TEST_F(PlaybackTest, LowDiskSpaceStopsAfterTheCurrentFrame) {
  host.loaded = {1, 5};
  host.diskLow = true;
  loop.Play(kPlayLoop);
  EXPECT_EQ(host.shown, Frames({1}));
}

TEST_F(PlaybackTest, CompositionsPlayMarkedAndInAVisibleWindow) {
  host.composition = true;
  loop.Play(kPlayOnce);
  EXPECT_EQ(host.revealed, 1);
  EXPECT_EQ(host.compositionPlaying, (std::vector<bool>{true, false}));
}

TEST_F(PlaybackTest, AFrameListPlaysOnceAndTheSpaceBarStopsIt) {
  host.loaded = {10, 20};
  loop.SetRate(0);
  loop.PlayFrameList({0, 2, 1});
  EXPECT_EQ(host.shown, Frames({10, 12, 11}));
  EXPECT_EQ(host.rates.size(), 1u);

  FakeHost h;
  PlaybackLoop l(h);
  h.loaded = {10, 20};
  h.spaceDown = true;
  l.PlayFrameList({0, 1, 2});
  EXPECT_EQ(h.shown, Frames({10}));
  EXPECT_TRUE(h.rates.empty());  // a stopped list leaves the caption as it was
  EXPECT_FALSE(l.IsPlaying());
}

}  // namespace
