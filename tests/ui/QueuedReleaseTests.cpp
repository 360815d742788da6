// A loop that follows the pointer while the button is held, over a system that queues the release
// with its point: when the pointer moved on and the button came up between two polls, the loop is
// answered the release point before the button reads as up.
#include <gtest/gtest.h>

#include <vector>

#include "platform/classlib/UMouseTracking.h"
#include "tests/ui/UITestSupport.h"
#include "ui/rows/Attachments.h"
#include "ui/sliders/DualHorzSlider.h"
#include "ui/sliders/HorzSlider.h"

namespace {

// The button held at each point in turn (one per Pause), then up, its release queued at
// `release` until Take(); screen and port coordinates are the same.
class QueuedMouse : public QueuedReleaseMouseSource {
 public:
  QueuedMouse(std::vector<Point> held, Point release) : mHeld(std::move(held)), mRelease(release) {
    SetMouseSource(this);
  }
  ~QueuedMouse() override { SetMouseSource(nullptr); }
  UInt16 GetModifiers() override { return 0; }
  void Pause() override { ++mAt; }
  // The window took the release from the queue.
  void Take() { mTaken = true; }
  // The next click: held at each point, released at `release`.
  void PressAgain(std::vector<Point> held, Point release) {
    mHeld = std::move(held);
    mRelease = release;
    mAt = 0;
    mTaken = false;
    ++mStamp;
  }

 protected:
  bool ButtonHeld() override { return mAt < mHeld.size(); }
  bool QueuedRelease(Release& outRelease) override {
    if (mAt < mHeld.size() || mTaken) return false;
    outRelease = Release{mRelease, mStamp};
    return true;
  }
  Point CursorNow(bool) override { return mAt < mHeld.size() ? mHeld[mAt] : mRelease; }
  Point ToPort(const LWindow*, Point screen) override { return screen; }

 private:
  std::vector<Point> mHeld;
  Point mRelease;
  size_t mAt = 0;
  bool mTaken = false;
  UInt32 mStamp = 100;
};

Point At(SInt16 h) { return Point{5, h}; }

// The points a loop saw, by its shape.
std::vector<SInt16> WhileLoop(MouseSource& mouse) {
  std::vector<SInt16> seen;
  while (mouse.StillDown()) {
    seen.push_back(mouse.GetMouse(nullptr).h);
    mouse.Pause();
  }
  return seen;
}

std::vector<SInt16> DoWhileLoop(MouseSource& mouse) {
  std::vector<SInt16> seen;
  do {
    seen.push_back(mouse.GetMouse(nullptr).h);
    mouse.Pause();
  } while (mouse.StillDown());
  return seen;
}

// A pressed button: it polls the button only.
std::vector<SInt16> ButtonLoop(MouseSource& mouse) {
  std::vector<SInt16> seen;
  while (mouse.StillDown()) {
    seen.push_back(0);
    mouse.Pause();
  }
  return seen;
}

TEST(QueuedReleaseMouse, EveryLoopThatFollowsThePointerEndsAtTheRelease) {
  using Loop = std::vector<SInt16> (*)(MouseSource&);
  const struct {
    const char* what;
    Loop loop;
    std::vector<SInt16> held;
    SInt16 release;
    std::vector<SInt16> seen;
  } cases[] = {
      {"polled loop, moved past the last poll", WhileLoop, {10, 20}, 35, {10, 20, 35}},
      {"polled loop, released at the last poll", WhileLoop, {10, 20}, 20, {10, 20}},
      {"do-while loop, moved past the last poll", DoWhileLoop, {10, 20}, 35, {10, 20, 35}},
      // Pressed and released before the loop first looked: nothing was followed.
      {"released before the first poll", WhileLoop, {}, 35, {}},
      {"a button loop follows no pointer", ButtonLoop, {10, 20}, 35, {0, 0}},
  };
  for (const auto& c : cases) {
    std::vector<Point> held;
    for (SInt16 h : c.held) held.push_back(At(h));
    QueuedMouse mouse(held, At(c.release));
    EXPECT_EQ(c.loop(mouse), c.seen) << c.what;
    EXPECT_FALSE(mouse.StillDown()) << c.what << ": up once the loop ended";
    Point end;
    ASSERT_TRUE(mouse.GetReleasePoint(nullptr, end));
    EXPECT_EQ(end.h, c.release) << c.what;
  }
}

TEST(QueuedReleaseMouse, AReleaseEndsOneClickOnlyOnce) {
  QueuedMouse mouse({At(10)}, At(30));
  EXPECT_EQ(WhileLoop(mouse), (std::vector<SInt16>{10, 30}));
  // A later loop of the same click (waiting for the next press, following again) sees the button
  // up while the release still waits in the queue, even after reading the pointer.
  (void)mouse.GetMouse(nullptr);
  EXPECT_TRUE(WhileLoop(mouse).empty());
  EXPECT_TRUE(DoWhileLoop(mouse) == std::vector<SInt16>{30});
  // The next click, released past its last poll too, gets its own release.
  mouse.Take();
  mouse.PressAgain({At(50), At(60)}, At(90));
  EXPECT_EQ(WhileLoop(mouse), (std::vector<SInt16>{50, 60, 90}));
}

// The drags of the pane families, played through the queued source: the value they end with is
// the one at the release, not at the last poll.
class QueuedReleaseDragTest : public uitest::ControlsFixture {};

TEST_F(QueuedReleaseDragTest, DraggedValuesEndAtTheRelease) {
  constexpr MessageT kLive = 'sld1', kRelease = 'rels';
  constexpr MessageT kWhite = 'out2', kBlack = 'out1';
  auto* slider = new CXHorzSlider(Info(10, 20, 104, 16, 'sld1'), kLive, 0, 255);
  slider->SetReleaseMessage(kRelease);
  auto* dual = new DualHorzSlider(Info(10, 60, 267, 17), 0, 0, 255);
  dual->SetThumbMessage(kWhite, 0);
  dual->SetThumbMessage(kBlack, 1);
  dual->SetThumbValue(0, 1);  // black at 0, white at 255, as in the levels dialog
  dual->SetThumbValue(255, 0);
  uitest::Ear ear;
  slider->AddListener(&ear);
  dual->AddListener(&ear);
  const struct {
    const char* what;
    LPane* pane;
    SInt16 press;
    std::vector<SInt16> held;  // local h, each one poll
    SInt16 release;
    MessageT message;
    SInt32 last;  // the last value the message carried
  } cases[] = {
      // The thumb at 0 spans 0..10; dragged from 5 by 30 then released 30 further: left 60 of
      // 93 is 164 (the last poll's left 30, 82).
      {"slider thumb", slider, 5, {20, 35}, 65, kRelease, 164},
      // The black thumb's tip at 5, 256 pixels for 0..255: released 150 pixels right, 149 (the
      // last poll, 100 right, held 99).
      {"levels thumb", dual, 5, {55, 105}, 155, kBlack, 149},
  };
  for (const auto& c : cases) {
    const Rect frame = c.pane->GetFrameRect();
    const SInt16 v = SInt16(frame.top + 12);
    std::vector<Point> held;
    for (SInt16 h : c.held) held.push_back(Point{v, SInt16(frame.left + h)});
    ear.heard.clear();
    {
      QueuedMouse mouse(held, Point{v, SInt16(frame.left + c.release)});
      SMouseDownEvent event = uitest::Down(SInt16(frame.left + c.press), v);
      c.pane->Click(event);
    }
    const std::vector<SInt32> values = ear.ValuesOf(c.message);
    ASSERT_FALSE(values.empty()) << c.what;
    EXPECT_EQ(values.back(), c.last) << c.what;
  }
}

// A switch that counts its completed clicks.
class CountingSwitch : public LControl {
 public:
  using LControl::LControl;
  int results = 0;
  void HotSpotResult(SInt16) override { ++results; }
};

TEST_F(QueuedReleaseDragTest, ADragAcrossSwitchesClicksTheOneUnderTheRelease) {
  // Five switches 10 wide side by side; polled over the second and the third, released over the
  // fifth.
  std::vector<std::unique_ptr<CountingSwitch>> switches;
  for (int i = 0; i < 5; ++i)
    switches.push_back(std::make_unique<CountingSwitch>(Info(i * 10, 0, 10, 10), 0, 0, 0, 1));
  auto* drag = new DragClickAttachment;
  switches[0]->AddAttachment(drag);
  for (auto& s : switches) drag->AddControl(s.get());
  {
    QueuedMouse mouse({Point{5, 15}, Point{5, 25}}, Point{5, 45});
    SMouseDownEvent down = uitest::Down(5, 5);
    switches[0]->Click(down);
  }
  std::vector<int> results;
  for (auto& s : switches) results.push_back(s->results);
  EXPECT_EQ(results, (std::vector<int>{1, 1, 1, 0, 1})) << "the fifth switch, under the release";
  switches[0]->RemoveAttachment(drag);
  delete drag;
}

}  // namespace
