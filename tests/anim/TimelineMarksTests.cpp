#include <gtest/gtest.h>

#include "anim/TimelineMarks.h"
#include "platform/classlib/LException.h"
#include "platform/toolbox/QuickDraw.h"

namespace {

const RGBColor kRed{0xFFFF, 0, 0}, kGreen{0, 0xFFFF, 0}, kBlue{0, 0, 0xFFFF};
const RGBColor kWhite{0xFFFF, 0xFFFF, 0xFFFF};

// A white 64 x 32 'BGRA' world, current while it lives.
class MarksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Rect bounds{0, 0, 32, 64};
    ASSERT_EQ(QTNewGWorld(&mWorld, k32BGRAPixelFormat, &bounds, nullptr, nullptr, 0), noErr);
    GetGWorld(&mSavedPort, &mSavedDevice);
    SetGWorld(mWorld, nullptr);
    Erase();
    RGBColor black{0, 0, 0};
    RGBForeColor(&black);
  }
  void Erase() {
    Rect bounds{0, 0, 32, 64};
    RGBBackColor(&kWhite);
    EraseRect(&bounds);
  }
  void TearDown() override {
    SetGWorld(mSavedPort, mSavedDevice);
    DisposeGWorld(mWorld);
  }
  // 'r', 'g', 'b', 'w' (white) or '?' for anything else.
  char At(int h, int v) const {
    PixMapPtr pm = *GetGWorldPixMap(mWorld);
    const UInt8* p = reinterpret_cast<const UInt8*>(pm->baseAddr) +
                     size_t(v) * QTGetPixMapPtrRowBytes(pm) + size_t(h) * 4;
    if (p[0] == 0xFF && p[1] == 0xFF && p[2] == 0xFF) return 'w';
    if (p[2] == 0xFF && p[1] == 0 && p[0] == 0) return 'r';
    if (p[1] == 0xFF && p[2] == 0 && p[0] == 0) return 'g';
    if (p[0] == 0xFF && p[1] == 0 && p[2] == 0) return 'b';
    return '?';
  }
  int CountNotWhite() const {
    int n = 0;
    for (int v = 0; v < 32; ++v)
      for (int h = 0; h < 64; ++h) n += At(h, v) != 'w';
    return n;
  }

  GWorldPtr mWorld = nullptr;
  CGrafPtr mSavedPort = nullptr;
  GDHandle mSavedDevice = nullptr;
};

TEST_F(MarksTest, KeyframeDotIsRoundFilledAndFramed) {
  DrawKeyframeDot(Point{10, 20}, &kRed, &kBlue);
  EXPECT_EQ(At(20, 10), 'r');  // the centre
  EXPECT_EQ(At(17, 10), 'b');  // the left edge
  EXPECT_EQ(At(17, 7), 'w');   // a rounded-off corner
  EXPECT_EQ(At(24, 10), 'w');  // one past the 7 pixels
}

TEST_F(MarksTest, LayerBarNeedsMoreThanEightPixels) {
  struct {
    SInt16 outH;
    bool always;
    bool bar;
  } cases[] = {{28, false, false}, {29, false, true}, {26, true, true}};
  for (const auto& c : cases) {
    Erase();
    Point in{16, 20}, out{16, c.outH};
    DrawLayerBar(in, out, in, out, &kGreen, &kBlue, &kBlue, &kRed, &kWhite, kFilledLayerMarker,
                 kFilledLayerMarker, false, false, c.always);
    EXPECT_EQ(At(20, 16), 'r') << c.outH;               // the in marker's fill
    EXPECT_EQ(At(c.outH, 16) == 'r', c.bar) << c.outH;  // the out marker comes with the bar
    EXPECT_EQ(At(23, 15) == 'g', c.bar) << c.outH;      // the bar, one row up
  }
}

TEST_F(MarksTest, LayerBarOpenBoxesAndTicks) {
  Point in{16, 20}, out{16, 40};
  DrawLayerBar(Point{16, 5}, Point{16, 55}, in, out, &kGreen, &kBlue, &kBlue, &kRed, &kWhite,
               kNoLayerMarker, 1, true, true, false);
  EXPECT_EQ(At(5, 10), 'g');   // the left tick
  EXPECT_EQ(At(10, 14), 'g');  // the top of the left box
  EXPECT_EQ(At(55, 22), 'g');  // the right tick
  EXPECT_EQ(At(40, 13), 'b');  // the outlined out marker
}

TEST_F(MarksTest, LayerBarOnTwoRowsFailsAndRestoresThePen) {
  RGBColor fore{0x1234, 0x5678, 0x9ABC};
  RGBForeColor(&fore);
  PenSize(3, 4);
  try {
    DrawLayerBar(Point{16, 5}, Point{17, 55}, Point{16, 20}, Point{17, 40}, &kGreen, &kBlue, &kBlue,
                 &kRed, &kRed, 2, 2, true, true, true);
    FAIL();
  } catch (const LException& e) {
    EXPECT_EQ(e.GetErrorCode(), kNilPointerError);
    EXPECT_NE(std::string(e.what()).find("in on row 16, out on row 17"), std::string::npos);
  }
  EXPECT_EQ(CountNotWhite(), 0);
  RGBColor now;
  GetForeColor(&now);
  EXPECT_EQ(now.blue, fore.blue);
  PenState pen;
  GetPenState(&pen);
  EXPECT_EQ(pen.pnSize.h, 3);
  EXPECT_EQ(pen.pnSize.v, 4);
}

TEST_F(MarksTest, SegmentsByStyle) {
  SInt32 zigzag = 2;
  DrawKeyframeSegment(Point{10, 10}, Point{10, 16}, &kRed, &zigzag);  // 6 pixels: nothing
  EXPECT_EQ(CountNotWhite(), 0);
  DrawKeyframeSegment(Point{10, 10}, Point{10, 40}, &kRed, &zigzag);
  EXPECT_EQ(At(12, 11), 'r');  // the first stroke starts at a.h + 2, a row below a
  EXPECT_EQ(At(16, 9), 'r');   // and rises 2
  SInt32 solid = 0;
  DrawKeyframeSegment(Point{20, 10}, Point{20, 40}, &kBlue, &solid);
  EXPECT_EQ(At(25, 20), 'b');
  SInt32 dotted = 1;
  DrawKeyframeSegment(Point{25, 0}, Point{25, 16}, &kGreen, &dotted);
  int on = 0;
  for (int h = 0; h < 16; ++h) on += At(h, 25) == 'g';
  EXPECT_EQ(on, 12);  // three of every four
}

TEST_F(MarksTest, TrianglesAndSpans) {
  DrawTimeTriangle(Point{10, 20}, true, &kRed);
  EXPECT_EQ(At(23, 10), 'r');  // the widest row reaches 3 right
  EXPECT_EQ(At(24, 10), 'w');
  EXPECT_EQ(At(19, 10), 'w');
  DrawTimeTriangle(Point{10, 40}, false, &kBlue);
  EXPECT_EQ(At(37, 9), 'b');  // one row higher, reaching left

  DrawSpanArrows(Point{25, 4}, Point{3, 50});  // the end on another row: drawn on a's row
  EXPECT_NE(At(48, 25), 'w');
  EXPECT_NE(At(48, 27), 'w');
  EXPECT_NE(At(6, 25), 'w');
  EXPECT_EQ(At(48, 3), 'w');
}

}  // namespace
