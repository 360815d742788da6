#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "graphics/StLockPxls.h"
#include "tests/graphics/GraphicPortTestSupport.h"
#include "viewers/clip/ClipDisplay.h"
#include "viewers/clip/ClipViewModes.h"

namespace {

using Bytes = std::array<int, 4>;  // as stored: B, G, R, A

class ClipDisplayTest : public PortTest {
 protected:
  // 2 x 2 of one pixel, except that row 1 is darker, so that field views show.
  GrPortPtr Frame(Bytes top, Bytes bottom) {
    GrPortPtr p = NewPort(2, 2);
    StPxlAccess<UInt32> px(p, kLockWrite);
    for (SInt32 y = 0; y < 2; ++y)
      for (SInt32 x = 0; x < 2; ++x) {
        UInt8* b = reinterpret_cast<UInt8*>(&px.Pixel(x, y));
        const Bytes& v = y == 0 ? top : bottom;
        for (int i = 0; i < 4; ++i) b[i] = UInt8(v[size_t(i)]);
      }
    return p;
  }
  static Bytes At(const GrPortPtr& p, SInt32 x, SInt32 y) {
    StPxlAccess<UInt32> px(p, kLockRead);
    const UInt8* b = reinterpret_cast<const UInt8*>(&px.Pixel(x, y));
    return Bytes{b[0], b[1], b[2], b[3]};
  }
};

TEST_F(ClipDisplayTest, EachChannelShowsAsTheDisplayCodesGiveIt) {
  const Bytes top{30, 60, 90, 200}, bottom{3, 6, 9, 100};
  struct Row {
    SInt32 channel;
    Bytes expected;
  } rows[] = {
      {kDisplayRGB, top},
      {kDisplayMatte, {200, 200, 200, 200}},
      {kDisplayRed, {90, 90, 90, 200}},
      {kDisplayGreen, {60, 60, 60, 200}},
      {kDisplayBlue, {30, 30, 30, 200}},
      {kDisplayBackdrop, top},
  };
  for (const Row& r : rows) {
    const GrPortPtr frame = Frame(top, bottom);
    ClipDisplaySettings s;
    s.channel = r.channel;
    const GrPortPtr shown = BuildDisplayPort(frame, EmptyGrPortPtr(), s);
    EXPECT_EQ(At(shown, 1, 0), r.expected) << "channel " << r.channel;
    EXPECT_EQ(At(frame, 1, 0), top) << "channel " << r.channel << " wrote the frame";
    EXPECT_EQ(shown == frame, r.channel == kDisplayRGB || r.channel == kDisplayBackdrop);
  }
}

TEST_F(ClipDisplayTest, TheMatteOverlayTintsByTheMatteAndTheOpacity) {
  // Opaque: the colour mixed in at the opacity; clear: the frame as it is.
  const GrPortPtr frame = Frame({0, 0, 0, 255}, {200, 200, 200, 0});
  ClipDisplaySettings s;
  s.channel = kDisplayMatteOverlay;
  s.overlayColor = RGBColor{65535, 0, 0};
  s.overlayOpacity = 100;
  const GrPortPtr shown = BuildDisplayPort(frame, EmptyGrPortPtr(), s);
  EXPECT_EQ(At(shown, 0, 0), (Bytes{0, 0, 255, 255}));
  EXPECT_EQ(At(shown, 0, 1), (Bytes{200, 200, 200, 0}));
}

TEST_F(ClipDisplayTest, FieldViewsCopyOrDoubleTheFieldRows) {
  const Bytes top{30, 60, 90, 255}, bottom{3, 6, 9, 255};
  struct Row {
    SInt32 mode, dominance;
    Bytes row1;
  } rows[] = {
      {kFieldFirst, kDominanceNone, {0, 0, 0, 0}},  // field 0 in its own rows
      {kFieldFirst, kDominanceLower, top},          // field 0 doubled
      {kFieldSecond, kDominanceNone, bottom},       // field 1 doubled
      {kFieldSecond, kDominanceLower, bottom},      // field 1 in its own rows
  };
  for (const Row& r : rows) {
    ClipDisplaySettings s;
    s.fieldMode = r.mode;
    s.dominance = r.dominance;
    const GrPortPtr shown = BuildDisplayPort(Frame(top, bottom), EmptyGrPortPtr(), s);
    EXPECT_EQ(At(shown, 0, 1), r.row1) << r.mode << " " << r.dominance;
  }
}

TEST_F(ClipDisplayTest, ATransparentClipShowsOverItsBackdropExceptTheMatte) {
  const Bytes half{0, 0, 200, 128}, clear{0, 0, 0, 0};
  const GrPortPtr backdrop = Frame({100, 100, 100, 255}, {100, 100, 100, 255});
  struct Row {
    SInt32 channel;
    Bytes expected;
  } rows[] = {
      {kDisplayMatte, {128, 128, 128, 128}},  // the matte, not over the backdrop
      {kDisplayBackdrop, {100, 100, 100, 255}},
  };
  for (const Row& r : rows) {
    ClipDisplaySettings s;
    s.channel = r.channel;
    s.transparent = true;
    const GrPortPtr shown = BuildDisplayPort(Frame(half, clear), backdrop, s);
    EXPECT_EQ(At(shown, 0, 0), r.expected) << r.channel;
  }
  ClipDisplaySettings s;
  s.transparent = true;
  const GrPortPtr shown = BuildDisplayPort(Frame(half, clear), backdrop, s);
  EXPECT_EQ(At(shown, 0, 1), (Bytes{100, 100, 100, 255})) << "a clear pixel shows the backdrop";
  const Bytes mixed = At(shown, 0, 0);
  EXPECT_NEAR(mixed[2], (200 * 128 + 100 * 127) / 255, 1);
}

// Frames 1 to 6 of one grey each (40 x the frame number), the in/out range 2 to 5: the onion
// skin's pixel against the same blends worked in floating point (215 mixes the source into the
// destination by the opacity), and which frames were read.
TEST_F(ClipDisplayTest, OnionSkinBlendsTheNeighboursInsideTheRangeUnderTheCurrentFrame) {
  auto grey = [](SInt32 f) { return double(40 * f); };
  auto mix = [](double d, double s, double opacity) { return d + (s - d) * opacity; };
  struct Row {
    SInt32 current, before, after;
    double expected;
    std::vector<SInt32> read;  // in order
  } rows[] = {
      {3, 1, 0, mix(grey(2), grey(3), 0.6), {3, 2}},
      {2, 2, 0, grey(2), {2}},  // at the in point nothing is before
      {4, 2, 0, mix(mix(grey(2), grey(3), 0.8), grey(4), 0.6), {4, 2, 3}},
      {3, 0, 2, mix(mix(grey(5), grey(4), 0.8), grey(3), 0.6), {3, 5, 4}},
      {5, 0, 1, grey(5), {5}},  // at the out point nothing is after
      {3, 1, 1, mix(mix(grey(4), grey(2), 0.5), grey(3), 0.6), {3, 2, 4}},
      {4, 9, 0, mix(mix(grey(2), grey(3), 0.8), grey(4), 0.6), {4, 2, 3}},  // held to the range
  };
  for (const Row& r : rows) {
    std::vector<GrPortPtr> frames;
    for (SInt32 f = 0; f <= 6; ++f) {
      const int v = int(grey(f));
      frames.push_back(Frame({v, v, v, 255}, {v, v, v, 255}));
    }
    std::vector<SInt32> read;
    const OnionSkinSettings settings{60, r.before, r.after};
    const GrPortPtr shown = BuildOnionSkinPort(
        [&](SInt32 f) {
          read.push_back(f);
          return frames[size_t(f)];
        },
        r.current, 2, 5, settings);
    const Bytes got = At(shown, 0, 0);
    for (int i = 0; i < 3; ++i)
      EXPECT_NEAR(got[size_t(i)], r.expected, 2.0)
          << "frame " << r.current << ", " << r.before << " before, " << r.after << " after";
    EXPECT_EQ(read, r.read) << "frame " << r.current;
    for (SInt32 f = 0; f <= 6; ++f)
      EXPECT_EQ(At(frames[size_t(f)], 0, 0)[0], int(grey(f))) << "frame " << f << " written";
    EXPECT_EQ(shown == frames[size_t(r.current)], r.read.size() == 1);
  }
}

}  // namespace
