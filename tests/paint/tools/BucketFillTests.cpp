#include "paint/tools/BucketFill.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "graphics/PixelFormat.h"
#include "graphics/StLockPxls.h"
#include "paint/tools/SeedFill.h"
#include "tests/graphics/GraphicPortTestSupport.h"

namespace {

using PixelFn = std::function<UInt8(int x, int y)>;

class BucketFillTest : public PortTest {
 protected:
  static GrPortPtr Grey(int w, int h, const PixelFn& value) {
    GrPortPtr p = NewPort(SInt16(w), SInt16(h), kPixelFormatGrey);
    StLockPxls lock(p, kLockWrite, kLockWait);
    UInt8* base = reinterpret_cast<UInt8*>(lock.GetBaseAddr());
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) base[y * p->GetRowBytes() + x] = value(x, y);
    return p;
  }
  static UInt8 At(const GrPortPtr& p, int x, int y) {
    StLockPxls lock(p, kLockRead, kLockWait);
    return reinterpret_cast<const UInt8*>(lock.GetBaseAddr())[y * p->GetRowBytes() + x];
  }
  static const UInt8* Pixel(StLockPxls& lock, const GrPortPtr& p, int x, int y) {
    return reinterpret_cast<const UInt8*>(lock.GetBaseAddr()) + y * p->GetRowBytes() + x * 4;
  }
};

TEST_F(BucketFillTest, BlendMaskMinMixesTheMinimumWithTheSourceByWeight) {
  struct Case {
    UInt8 destination, source;
    SInt32 weight;
    UInt8 want;
  };
  const Case cases[] = {
      {200, 100, 255, 99},  // the minimum, times 255 / 256
      {255, 255, 255, 254}, {50, 200, 255, 49},
      {200, 100, 0, 99},   // the source alone, times 255 / 256
      {0, 255, 128, 126},  // (0 x 128 + 255 x 127) / 256
      {0, 0, 255, 0},
  };
  for (const Case& c : cases) {
    GrPortPtr source = Grey(3, 2, [&](int, int) { return c.source; });
    GrPortPtr destination = Grey(3, 2, [&](int, int) { return c.destination; });
    BlendMaskMin(source, destination, nullptr, nullptr, c.weight);
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 3; ++x)
        EXPECT_EQ(At(destination, x, y), c.want)
            << int(c.destination) << " over " << int(c.source) << " weight " << c.weight;
  }
}

TEST_F(BucketFillTest, BlendMaskMinClipsEachRectangleAndTrimsTheOther) {
  struct Case {
    Rect source, destination;      // top, left, bottom, right
    int left, top, right, bottom;  // the destination pixels changed
  };
  const Case cases[] = {
      {{-1, -1, 3, 3}, {0, 0, 4, 4}, 1, 1, 4, 4},  // the source's cut moves the destination in
      {{0, 0, 4, 4}, {-2, 0, 4, 4}, 0, 0, 4, 2},   // the destination's cut shortens the source
      {{0, 0, 2, 3}, {1, 1, 4, 4}, 1, 1, 4, 3},    // the smaller width and height
      {{0, 0, 9, 9}, {2, 2, 9, 9}, 2, 2, 4, 4},    // the far sides held to each port
  };
  for (const Case& c : cases) {
    GrPortPtr source = Grey(4, 4, [](int, int) { return UInt8(100); });
    GrPortPtr destination = Grey(4, 4, [](int, int) { return UInt8(255); });
    BlendMaskMin(source, destination, &c.source, &c.destination, 255);
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 4; ++x) {
        const bool in = x >= c.left && x < c.right && y >= c.top && y < c.bottom;
        EXPECT_EQ(At(destination, x, y), in ? 99 : 255)
            << "(" << x << ", " << y << ") with the destination from " << c.destination.left << ", "
            << c.destination.top;
      }
  }
}

TEST_F(BucketFillTest, BlendMaskMinRefusesWhatItCannotBlend) {
  GrPortPtr mask = Grey(2, 2, [](int, int) { return UInt8(0); });
  GrPortPtr colour = NewPort(2, 2);
  EXPECT_EQ(ThrownCode([&] { BlendMaskMin(GrPortPtr(), mask, nullptr, nullptr, 255); }), 'nilP');
  EXPECT_EQ(ThrownCode([&] { BlendMaskMin(colour, mask, nullptr, nullptr, 255); }), paramErr);
  EXPECT_EQ(ThrownCode([&] { BlendMaskMin(mask, mask, nullptr, nullptr, 256); }), paramErr);
  EXPECT_EQ(ThrownCode([&] { CartoonBand(mask, 101); }), paramErr);
}

// A square region from (5, 5) to (8, 8) inclusive in a 14 x 14 mask.
bool InSquare(int x, int y) { return x >= 5 && x <= 8 && y >= 5 && y <= 8; }
int Distance(int x, int y) {  // the square's distance under the maximum filter's window
  const int dx = x < 5 ? 5 - x : x > 8 ? x - 8 : 0;
  const int dy = y < 5 ? 5 - y : y > 8 ? y - 8 : 0;
  return std::max(dx, dy);
}

TEST_F(BucketFillTest, TheCartoonBandIsTheRingOfItsRadiusOutsideTheRegion) {
  GrPortPtr mask = Grey(14, 14, [](int x, int y) { return UInt8(InSquare(x, y) ? 255 : 0); });
  for (SInt32 radius : {0, 1, 3}) {
    GrPortPtr band = CartoonBand(mask, radius);
    for (int y = 0; y < 14; ++y)
      for (int x = 0; x < 14; ++x) {
        const int d = Distance(x, y);
        EXPECT_EQ(At(band, x, y), d >= 1 && d <= radius ? 254 : 0)
            << "(" << x << ", " << y << ") radius " << radius;
      }
  }
  // The mask's edge repeats outward: a region on the border grows no band past it, and the mask
  // itself is left as it was.
  GrPortPtr edge = Grey(6, 6, [](int x, int) { return UInt8(x < 2 ? 255 : 0); });
  GrPortPtr band = CartoonBand(edge, 2);
  for (int x = 0; x < 6; ++x) {
    EXPECT_EQ(At(band, x, 0), x == 2 || x == 3 ? 254 : 0) << x;
    EXPECT_EQ(At(edge, x, 0), x < 2 ? 255 : 0) << x;
  }
}

TEST_F(BucketFillTest, ASoftEdgeGivesABandOfWhatItLeftUnfilled) {
  FillRecord record;
  record.antialias = 1;
  SetFillTolerance(&record, 0, 0, 0);
  GrPortPtr source = NewPort(14, 14);
  {
    StLockPxls lock(source, kLockWrite, kLockWait);
    UInt8* base = reinterpret_cast<UInt8*>(lock.GetBaseAddr());
    for (int y = 0; y < 14; ++y)
      for (int x = 0; x < 14; ++x)
        for (int k = 0; k < 3; ++k)
          base[y * source->GetRowBytes() + x * 4 + k] = InSquare(x, y) ? 0 : 200;
  }
  GrPortPtr mask = SeedFillMask(source, Point{6, 6}, &record);
  ASSERT_EQ(At(mask, 4, 6), 96);  // beside three filled pixels
  ASSERT_EQ(At(mask, 4, 4), 32);  // a corner
  GrPortPtr band = CartoonBand(mask, 1);
  EXPECT_EQ(At(band, 4, 6), (255 - 96) * 255 / 256);
  EXPECT_EQ(At(band, 4, 4), (255 - 32) * 255 / 256);
  EXPECT_EQ(At(band, 6, 6), 0);
  // A pixel further out takes the grown soft edge; one more, nothing.
  EXPECT_EQ(At(band, 3, 6), 96 * 255 / 256);
  EXPECT_EQ(At(band, 2, 6), 0);
}

// A frame of a grey ring (128) around the square and a black outline around that, on white: the
// seed fill of the square takes the square alone; the cartoon band of radius 1 reaches the ring.
TEST_F(BucketFillTest, TheBucketPaintsTheRegionAndTheBandOnlyMovesTowardTheColour) {
  struct Case {
    bool cartoon, alpha;
    UInt8 ringRed, ringGreen;  // the ring's red and green after the fill
  };
  const Case cases[] = {
      {false, false, 128, 128},  // the ring left as it was
      {true, false, 128, 0},     // Darker: green down to the colour's, red kept below it
      {true, true, 200, 128},    // Lighter on a clip with alpha: red up to the colour's
  };
  for (const Case& c : cases) {
    GrPortPtr frame = NewPort(14, 14), buffer = NewPort(14, 14);
    {
      StLockPxls lock(frame, kLockWrite, kLockWait);
      UInt8* base = reinterpret_cast<UInt8*>(lock.GetBaseAddr());
      for (int y = 0; y < 14; ++y)
        for (int x = 0; x < 14; ++x) {
          const int d = Distance(x, y);
          const UInt8 v = d == 0 ? 60 : d == 1 ? 128 : d == 2 ? 0 : 255;
          UInt8* p = base + y * frame->GetRowBytes() + x * 4;
          p[0] = p[1] = p[2] = v;
          p[3] = 255;
        }
    }
    FillRecord record;
    SetFillTolerance(&record, 0, 0, 0);
    GrPortPtr mask = SeedFillMask(frame, Point{6, 6}, &record);
    FrameFill fill;
    fill.frame = frame;
    fill.buffer = buffer;
    fill.colour = RGBColor{200 * 257, 0, 0};
    fill.protectMask = 0x000000FF;  // red, green and blue painted
    fill.alphaFlag = c.alpha;
    const Rect changed = ApplyBucketFill(fill, mask, c.cartoon, 1);
    EXPECT_FALSE(changed.right <= changed.left || changed.bottom <= changed.top);
    StLockPxls lock(frame, kLockRead, kLockWait);
    for (int y = 0; y < 14; ++y)
      for (int x = 0; x < 14; ++x) {
        const UInt8* p = Pixel(lock, frame, x, y);
        const int d = Distance(x, y);
        const std::string where = "(" + std::to_string(x) + ", " + std::to_string(y) + ") " +
                                  (c.cartoon ? "cartoon" : "plain") + (c.alpha ? " alpha" : "");
        if (d == 0) {
          EXPECT_EQ(p[2], 200) << where;
          EXPECT_EQ(p[1], 0) << where;
        } else if (d == 1) {
          // The band's coverage is 254 of 255: a unit of the old value may stay.
          EXPECT_LE(std::abs(p[2] - c.ringRed), 1) << where;
          EXPECT_LE(std::abs(p[1] - c.ringGreen), 1) << where;
          EXPECT_EQ(p[0], p[1]) << where;
        } else {
          const UInt8 v = d == 2 ? 0 : 255;
          EXPECT_EQ(p[2], v) << where;
          EXPECT_EQ(p[1], v) << where;
        }
      }
  }
}

}  // namespace
