// The matte primitives: bounds of a selection, the write-back's area rule and depth pairs, the
// one-channel write-back and the merge of two selections.
#include <gtest/gtest.h>

#include "imageops/masks/MaskOps.h"
#include "tests/imageops/ImageOpsTestSupport.h"

namespace {

TEST_F(ImageOpsTest, MaskBounds) {
  const struct {
    const char* name;
    std::vector<UInt8> matte;  // 4 x 3
    Rect expected;             // top, left, bottom, right
  } cases[] = {
      {"nothing selected", std::vector<UInt8>(12, 255), {32767, 32767, -32766, -32766}},
      {"one pixel", {255, 255, 255, 255, 255, 255, 0, 255, 255, 255, 255, 255}, {1, 2, 2, 3}},
      {"all selected", std::vector<UInt8>(12, 0), {0, 0, 3, 4}},
      {"254 counts, 255 does not",
       {255, 255, 255, 255, 254, 255, 255, 255, 255, 255, 255, 254},
       {1, 0, 3, 4}},
  };
  for (const auto& c : cases) {
    GrPortPtr matte = NewPort(4, 3, kPixelFormatGrey);
    SetBytes(matte, c.matte);
    const Rect r = GetMaskBounds(matte, 254);
    EXPECT_TRUE(SameRect(r, c.expected)) << c.name << ": " << RectText(r);
  }
  EXPECT_EQ(ThrownCode([] { GetMaskBounds(GrPortPtr(), 254); }), SInt32(kNilPointerError));
}

TEST_F(ImageOpsTest, WriteBackByDepthPair) {
  const struct {
    const char* name;
    PixelFormat source, destination;
    bool withMatte;
    std::vector<UInt8> src, dst, matte, expected;
  } cases[] = {
      {"32 to 32",
       kPixelFormatBGRA,
       kPixelFormatBGRA,
       true,
       {255, 255, 255, 9},
       {0, 0, 0, 7},
       {128},
       {127, 127, 127, 7}},
      // Without a matte the source's alpha weighs it: 0 takes it, 255 keeps the destination.
      {"own alpha 0",
       kPixelFormatBGRA,
       kPixelFormatBGRA,
       false,
       {10, 20, 30, 0},
       {1, 2, 3, 4},
       {},
       {10, 20, 30, 4}},
      {"own alpha 255",
       kPixelFormatBGRA,
       kPixelFormatBGRA,
       false,
       {10, 20, 30, 255},
       {1, 2, 3, 4},
       {},
       {1, 2, 3, 4}},
      {"8 to 8", kPixelFormatGrey, kPixelFormatGrey, true, {200}, {100}, {255}, {100}},
      {"8 to 8 without matte", kPixelFormatGrey, kPixelFormatGrey, false, {200}, {100}, {}, {200}},
      {"8 to 32",
       kPixelFormatGrey,
       kPixelFormatBGRA,
       true,
       {0},
       {0, 0, 0, 5},
       {0},
       {255, 255, 255, 5}},
      {"white 32 to 8",
       kPixelFormatBGRA,
       kPixelFormatGrey,
       true,
       {255, 255, 255, 0},
       {77},
       {0},
       {0}},
      {"black 32 to 8", kPixelFormatBGRA, kPixelFormatGrey, true, {0, 0, 0, 0}, {77}, {0}, {255}},
  };
  for (const auto& c : cases) {
    GrPortPtr s = NewPort(1, 1, c.source), d = NewPort(1, 1, c.destination);
    SetBytes(s, c.src);
    SetBytes(d, c.dst);
    GrPortPtr m;
    if (c.withMatte) {
      m = NewPort(1, 1, kPixelFormatGrey);
      SetBytes(m, c.matte);
    }
    ApplyFilterThroughMask(s, m, d, nullptr, nullptr, nullptr);
    EXPECT_EQ(Bytes(d), c.expected) << c.name;
  }
}

TEST_F(ImageOpsTest, WriteBackArea) {
  // A source rectangle sticking out of its port by 5 columns on the right shrinks the area by 5
  // columns for all three ports.
  GrPortPtr s = NewPort(10, 2, kPixelFormatGrey), d = NewPort(10, 2, kPixelFormatGrey),
            m = NewPort(10, 2, kPixelFormatGrey);
  SetBytes(s, std::vector<UInt8>(20, 200));
  SetBytes(d, std::vector<UInt8>(20, 1));
  SetBytes(m, std::vector<UInt8>(20, 0));
  const Rect srcRect{0, 2, 2, 15}, dstRect{0, 0, 2, 13};
  ApplyFilterThroughMask(s, m, d, &srcRect, nullptr, &dstRect);
  std::vector<UInt8> want(20, 1);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 8; ++x) want[y * 10 + x] = 200;
  EXPECT_EQ(Bytes(d), want);

  // The empty rectangle of an empty selection writes nothing and raises nothing, even for ports
  // the write-back could not take.
  SetBytes(d, std::vector<UInt8>(20, 1));
  const Rect none = GetMaskBounds(d, 0);
  ApplyFilterThroughMask(s, m, d, &none, &none, &none);
  EXPECT_EQ(Bytes(d), std::vector<UInt8>(20, 1));
}

TEST_F(ImageOpsTest, ChannelWriteBack) {
  GrPortPtr s = NewPort(1, 1, kPixelFormatBGRA), m = NewPort(1, 1, kPixelFormatGrey);
  SetBytes(s, {1, 2, 3, 4});
  SetBytes(m, {0});
  GrPortPtr d32 = NewPort(1, 1, kPixelFormatBGRA), d8 = NewPort(1, 1, kPixelFormatGrey);
  SetBytes(d32, {9, 9, 9, 9});
  SetBytes(d8, {9});
  BlendThroughMask(s, m, d32, nullptr, nullptr, nullptr, 2);
  BlendThroughMask(s, m, d8, nullptr, nullptr, nullptr, 3);
  EXPECT_EQ(Bytes(d32), (std::vector<UInt8>{9, 9, 3, 9}));
  EXPECT_EQ(Bytes(d8), (std::vector<UInt8>{4}));
  EXPECT_EQ(ThrownCode([&] { BlendThroughMask(s, GrPortPtr(), d8, nullptr, nullptr, nullptr, 0); }),
            SInt32(kNilPointerError));
  EXPECT_EQ(ThrownCode([&] { BlendThroughMask(d8, m, d8, nullptr, nullptr, nullptr, 0); }),
            SInt32(kGenericError));
}

TEST_F(ImageOpsTest, CombineMasks) {
  const struct {
    SInt16 mode;
    std::vector<UInt8> previous, fresh, expected;
  } cases[] = {
      // Add of two disjoint full shapes; partial strengths 100 + 200 saturate.
      {4, {0, 255, 255}, {255, 0, 255}, {0, 0, 255}},
      {4, {155, 255, 255}, {55, 255, 255}, {0, 255, 255}},
      // Subtract: the covered part leaves, the rest stays, the new shape alone stays unselected;
      // strengths 200 - 50 give 150 (values 55 and 205 give 105).
      {5, {0, 0, 255}, {0, 255, 0}, {255, 0, 255}},
      {5, {55, 255, 255}, {205, 255, 255}, {105, 255, 255}},
  };
  for (const auto& c : cases) {
    GrPortPtr p = NewPort(3, 1, kPixelFormatGrey), n = NewPort(3, 1, kPixelFormatGrey);
    SetBytes(p, c.previous);
    SetBytes(n, c.fresh);
    CombineMasks(p, n, c.mode);
    EXPECT_EQ(Bytes(n), c.expected) << "mode " << c.mode;
    EXPECT_EQ(Bytes(p), c.previous);
  }
  GrPortPtr a = NewPort(3, 1, kPixelFormatGrey), b = NewPort(4, 1, kPixelFormatGrey);
  SetBytes(b, {1, 2, 3, 4});
  EXPECT_EQ(ThrownCode([&] { CombineMasks(a, b, 4); }), SInt32(kGenericError));
  EXPECT_EQ(Bytes(b), (std::vector<UInt8>{1, 2, 3, 4}));
  EXPECT_EQ(ThrownCode([&] { CombineMasks(a, a, 9); }), SInt32(kGenericError));
  EXPECT_EQ(ThrownCode([&] { CombineMasks(GrPortPtr(), a, 4); }), SInt32(kNilPointerError));
}

}  // namespace
