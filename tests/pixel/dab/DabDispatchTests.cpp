// The dispatchers' choices and refusals, and the bounding boxes of a transformed dab.
#include <cmath>
#include <cstdint>
#include <string>

#include "platform/classlib/LException.h"
#include "tests/pixel/dab/DabTestSupport.h"

namespace dab {
namespace {

struct ChoiceCase {
  uint32_t protectMask;
  bool alphaCompositing, preserve;
  int32_t eraseMode;
  PixelStore colour, other;  // ColorDabDispatch's choice, the other dispatchers'
};

constexpr uint32_t kRgb = 0x000000FF, kRgba = 0, kRed = 0xFFFF00FF, kGreen = 0xFF00FFFF,
                   kBlue = 0x00FFFFFF, kAlpha = 0xFFFFFF00;
using S = PixelStore;

const ChoiceCase kChoices[] = {
    {kRgb, false, false, 0, S::kMixRgb, S::kMixRgb},
    {kRgb, true, false, 0, S::kOverRgb, S::kOverRgb},
    {kRgb, true, true, 0, S::kOverRgbPreserve, S::kOverRgbPreserve},
    {kRgba, false, false, 0, S::kMixRgba, S::kMixRgba},
    {kRgba, true, false, 0, S::kOverRgb, S::kOverRgb},
    {kAlpha, false, false, 0, S::kMixAlpha, S::kMixAlpha},
    {kAlpha, true, true, 0, S::kOverAlpha, S::kOverAlpha},
    {kRed, false, false, 0, S::kMixRed, S::kMixRed},
    {kRed, true, false, 0, S::kOverRedPreserve, S::kOverRed},
    {kGreen, true, false, 0, S::kOverGreenPreserve, S::kOverGreen},
    {kBlue, true, true, 0, S::kOverBluePreserve, S::kOverBluePreserve},
    {kBlue, false, true, 0, S::kMixBlue, S::kMixBlue},
    // Erasing: only the value 1 counts, only the colour dab reads it, preserve wins over it.
    {kRgb, true, false, 1, S::kOverRgbErase, S::kOverRgb},
    {kRgba, true, false, 1, S::kOverRgbErase, S::kOverRgb},
    {kRgba, false, false, 1, S::kMixRgbaErase, S::kMixRgba},
    {kRgb, false, false, 1, S::kMixRgb, S::kMixRgb},
    {kRgb, true, true, 1, S::kOverRgbPreserve, S::kOverRgbPreserve},
    {kRgba, true, false, 2, S::kOverRgb, S::kOverRgb},
    // A mask that names no channel paints RGB.
    {0x12345678, true, false, 0, S::kOverRgb, S::kOverRgb},
};

TEST(DabDispatch, ChoosesTheStoreByChannelAndFlags) {
  for (const ChoiceCase& c : kChoices) {
    DabRecord r;
    r.protectMask = c.protectMask;
    r.alphaCompositing = c.alphaCompositing;
    r.preserveTransparency = c.preserve;
    r.eraseMode = c.eraseMode;
    ChoosePixelStore(r, true);
    EXPECT_STREQ(PixelStoreName(r.storeKind), PixelStoreName(c.colour))
        << "mask " << std::hex << c.protectMask << " over " << c.alphaCompositing << " preserve "
        << c.preserve << " erase " << c.eraseMode;
    EXPECT_EQ(r.storePixel, PixelStoreFunction(c.colour));
    ChoosePixelStore(r, false);
    EXPECT_STREQ(PixelStoreName(r.storeKind), PixelStoreName(c.other))
        << "mask " << std::hex << c.protectMask;
  }
}

TEST(DabDispatch, PaintChannelOfEachMask) {
  EXPECT_EQ(PaintChannelIndex(kRgb), 0);
  EXPECT_EQ(PaintChannelIndex(kRgba), 1);
  EXPECT_EQ(PaintChannelIndex(kRed), 3);
  EXPECT_EQ(PaintChannelIndex(kGreen), 4);
  EXPECT_EQ(PaintChannelIndex(kBlue), 5);
  EXPECT_EQ(PaintChannelIndex(kAlpha), 6);
  EXPECT_EQ(PaintChannelIndex(0xFF), 0);
  EXPECT_EQ(PaintChannelIndex(0xFFFFFFFF), 0);
}

TEST(DabDispatch, RefusesSeparatorsAndValuesOutsideTheMenu) {
  for (BrushBlendMode mode : {0, 8, 13, 21, -1}) {
    DabScene scene(MakeRect(0, 0, 8, 8), MakeRect(0, 0, 4, 4));
    scene.dest.Fill({1, 2, 3, 4});
    scene.tip.FillBytes(255);
    scene.record.blendMode = mode;
    scene.record.alphaCompositing = true;
    scene.record.changedRect = MakeRect(7, 7, 9, 9);
    const std::vector<uint8_t> before = scene.dest.Bytes();
    try {
      ColorDabDispatch(scene.record);
      ADD_FAILURE() << "mode " << mode << " ran";
    } catch (const LException& e) {
      EXPECT_EQ(e.GetErrorCode(), kBadBrushBlendModeError);
      EXPECT_NE(std::string(e.what()).find("blend mode " + std::to_string(mode)), std::string::npos)
          << e.what();
    }
    EXPECT_EQ(scene.record.storePixel, &OverRgb) << "the store is chosen before the mode";
    EXPECT_EQ(scene.record.changedRect, MakeRect(7, 7, 9, 9));
    EXPECT_TRUE(scene.dest.Bytes() == before);
  }
  for (int m = -2; m <= 22; ++m)
    EXPECT_EQ(IsBrushBlendMode(m), m >= 1 && m <= 20 && m != 8 && m != 13) << m;
}

struct BoundsCase {
  const char* what;
  DabBounds rect;
  Matrix3x3d m;
  DabBounds rounded, truncated;
};

TEST(DabFrameBounds, RoundsAcrossOutwardAndDownInward) {
  Matrix3x3d identity;
  identity.SetIdentity();
  Matrix3x3d scale = identity;
  scale.PreScale(2.0, 0.5);
  const BoundsCase cases[] = {
      {"identity", {0, 0, 10, 10}, identity, {0, 0, 10, 10}, {0, 0, 10, 10}},
      {"half-pixel shift", {0, 0, 10, 10}, Translation(0.5, 0.5), {0, 1, 11, 10}, {0, 0, 10, 10}},
      {"corner left of 0", {0, 0, 4, 4}, Translation(-0.5, -0.5), {-1, 0, 4, 3}, {0, 0, 3, 3}},
      {"scaled", {1, 1, 3, 5}, scale, {2, 1, 6, 2}, {2, 0, 6, 2}},
      // Fractions either side of the 32-bit limits: the rounding that crosses one saturates.
      {"at the limits",
       {0, 0, 1, 1},
       Translation(2147483646.5, -2147483647.5),
       {2147483646, -2147483647, INT32_MAX, -2147483647},
       {2147483646, -2147483647, INT32_MAX, -2147483646}},
      {"past the limits",
       {0, 0, 4, 4},
       Translation(3e9, -3e9),
       {INT32_MAX, INT32_MIN, INT32_MAX, INT32_MIN},
       {INT32_MAX, INT32_MIN, INT32_MAX, INT32_MIN}},
      // A NaN column leaves its bounds at their starting values, as fmin and fmax do.
      {"NaN across",
       {0, 0, 4, 4},
       Translation(std::nan(""), 0.5),
       {INT32_MAX, 1, INT32_MIN, 4},
       {INT32_MAX, 0, INT32_MIN, 4}},
  };
  for (const BoundsCase& c : cases) {
    DabBounds r, t;
    DabFrameBounds(r, c.rect, c.m);
    DabFrameBoundsTruncated(t, c.rect, c.m);
    EXPECT_TRUE(r.left == c.rounded.left && r.top == c.rounded.top && r.right == c.rounded.right &&
                r.bottom == c.rounded.bottom)
        << c.what << ": " << r.left << " " << r.top << " " << r.right << " " << r.bottom;
    EXPECT_TRUE(t.left == c.truncated.left && t.top == c.truncated.top &&
                t.right == c.truncated.right && t.bottom == c.truncated.bottom)
        << c.what << " truncated: " << t.left << " " << t.top << " " << t.right << " " << t.bottom;
  }
}

}  // namespace
}  // namespace dab
