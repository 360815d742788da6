// The histogram pane: counting a port, the channel it hands out, and the readout while the
// button is held.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/StLockPxls.h"
#include "platform/classlib/LControl.h"
#include "platform/classlib/UMouseTracking.h"
#include "tests/graphics/GraphicPortTestSupport.h"
#include "viewers/HistogramPane.h"

namespace {

// The points the pointer passes through while the button is held, one poll each.
class HeldMouse : public MouseSource {
 public:
  explicit HeldMouse(std::vector<Point> points) : mPoints(std::move(points)) {
    SetMouseSource(this);
  }
  ~HeldMouse() override { SetMouseSource(nullptr); }
  bool StillDown() override { return mAt < mPoints.size(); }
  Point GetMouse(const LWindow*) override { return mPoints[mAt++]; }
  UInt16 GetModifiers() override { return 0; }

 private:
  std::vector<Point> mPoints;
  size_t mAt = 0;
};

std::string Text(const LPane& pane) {
  Str255 text;
  pane.GetDescriptor(text);
  return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
}

Point At(SInt16 h, SInt16 v) { return Point{v, h}; }

class HistogramPaneTest : public PortTest {
 protected:
  HistogramPaneTest() : mPane(Info(256, 128)) {}
  static SPaneInfo Info(SInt16 width, SInt16 height) {
    SPaneInfo info;
    info.width = width;
    info.height = height;
    return info;
  }
  static ConstStr255Param Empty() {
    static const Str255 empty = {0};
    return empty;
  }
  // A 4 x 2 frame: the red byte of pixel i is 10 × i, green 255, blue 0; the matte 255.
  GrPortPtr Frame() {
    GrPortPtr port = NewPort(4, 2);
    StLockPxls lock(port, kLockWrite, kLockWait);
    for (SInt16 y = 0; y < 2; ++y)
      for (SInt16 x = 0; x < 4; ++x) {
        UInt8* p = reinterpret_cast<UInt8*>(lock.GetBaseAddr()) + y * port->GetRowBytes() + x * 4;
        p[0] = 0, p[1] = 255, p[2] = UInt8(10 * (y * 4 + x)), p[3] = 255;
      }
    return port;
  }

  HistogramPane mPane;
  LStaticText mLevel{Info(70, 16), Empty()}, mPercent{Info(70, 16), Empty()},
      mCount{Info(70, 16), Empty()};
};

TEST_F(HistogramPaneTest, CountsThePortIntoTheChannelsOfThePopup) {
  EXPECT_EQ(mPane.GetChannel(), 0) << "nothing drawn until a channel is chosen";
  mPane.ComputeHistogram(Frame());
  const struct {
    SInt32 channel;
    int level;
    uint32_t count;
  } expected[] = {{HistogramPane::kRed, 30, 1},
                  {HistogramPane::kRed, 70, 1},
                  {HistogramPane::kGreen, 255, 8},
                  {HistogramPane::kBlue, 0, 8},
                  {HistogramPane::kMatte, 255, 8},
                  // 0.31 × 255 = 79.05, with 0.58 × 20 = 11.6 for the third pixel.
                  {HistogramPane::kLuminance, 79, 1},
                  {HistogramPane::kLuminance, 90, 1}};
  for (const auto& e : expected) {
    const colour::HistogramChannel* h = mPane.GetChannelHistogram(e.channel);
    ASSERT_NE(h, nullptr) << e.channel;
    EXPECT_EQ(h->total, 8) << e.channel;
    EXPECT_EQ(h->counts[e.level], e.count) << e.channel << " level " << e.level;
  }
  EXPECT_EQ(mPane.GetChannelHistogram(0), nullptr);
  EXPECT_EQ(mPane.GetChannelHistogram(6), nullptr);

  // Another depth is refused, and the counts stay.
  EXPECT_EQ(ThrownCode([&] { mPane.ComputeHistogram(NewPort(4, 2, kPixelFormatGrey)); }), -1);
  EXPECT_EQ(mPane.GetChannelHistogram(HistogramPane::kGreen)->counts[255], 8u);
}

TEST_F(HistogramPaneTest, TheLevelUnderAPointIsItsColumnHeldToTheLevels) {
  const struct {
    SInt16 h;
    SInt32 level;
  } cases[] = {{0, 0}, {37, 37}, {255, 255}, {300, 255}, {-4, 0}};
  for (const auto& c : cases) EXPECT_EQ(HistogramPane::LevelAt(At(c.h, 60)), c.level) << c.h;
}

// The pane sits at the port's origin, so port and local points agree.
TEST_F(HistogramPaneTest, HoldingTheButtonReadsOutLevelCountAndPercentUnderThePointer) {
  mPane.ComputeHistogram(Frame());
  mPane.SetReadouts(&mLevel, &mPercent, &mCount);
  EXPECT_EQ(Text(mLevel) + "/" + Text(mPercent) + "/" + Text(mCount), "0/0/0");
  mPane.SetChannel(HistogramPane::kRed);

  SMouseDownEvent press{};
  press.whereLocal = At(5, 60);
  press.whereWindow = press.whereLocal;
  struct Step {
    std::vector<Point> held;
    const char* readout;  // level/percent/count after the release
    const char* what;
  };
  const Step steps[] = {
      {{At(5, 60)}, "0/0/0", "a press that does not move reads nothing"},
      // Levels 0..70 hold one pixel each 10 levels: at 30 four of eight are at or below.
      {{At(12, 60), At(30, 61)}, "30/50/1", "the level under the pointer"},
      {{At(31, 60)}, "31/50/0", "an empty level"},
      {{At(69, 60)}, "69/87/0", "below the highest level"},
      {{At(70, 60)}, "70/100/1", "the highest non-empty level"},
      {{At(200, 60)}, "200/100/0", "above it"},
      // Leaving the pane reads once more, held to the edge, and then no more outside.
      {{At(40, 60), At(280, 60), At(290, 70)}, "255/100/0", "out past the right edge"},
      {{At(40, 60), At(-8, 60), At(40, 140)}, "0/12/1", "out past the left edge, then below"},
  };
  for (const Step& step : steps) {
    HeldMouse mouse(step.held);
    mPane.ClickSelf(press);
    EXPECT_EQ(Text(mLevel) + "/" + Text(mPercent) + "/" + Text(mCount), step.readout) << step.what;
  }

  // The matte of an opaque frame: one bar at 255.
  mPane.SetChannel(HistogramPane::kMatte);
  HeldMouse mouse({At(254, 10), At(255, 10)});
  mPane.ClickSelf(press);
  EXPECT_EQ(Text(mLevel) + "/" + Text(mPercent) + "/" + Text(mCount), "255/100/8");
}

TEST_F(HistogramPaneTest, WithoutAChannelOrCaptionsAClickReadsNothing) {
  mPane.ComputeHistogram(Frame());
  SMouseDownEvent press{};
  press.whereLocal = At(5, 5);
  {
    HeldMouse mouse({At(30, 5)});
    mPane.ClickSelf(press);  // channel 0: nothing to read
  }
  mPane.SetChannel(HistogramPane::kRed);
  HeldMouse mouse({At(30, 5)});
  mPane.ClickSelf(press);  // no captions: nothing to write
  SUCCEED();
}

}  // namespace
