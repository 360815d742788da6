/*
 * Checks the twelve-byte sub-window record and the crop rectangle arithmetic that goes with it.
 * Record tests go from crop edges to bytes and back, then through version handling and damaged
 * input, which is reported by exception. The crop tests cover clamping, moving, the resize handle
 * and the numbers shown in the fields. Edge order differs between the types: records and Rect run
 * top, left, bottom, right, while CropRect runs left, top, right, bottom.
 */
#include "viewers/clip/SubWindowFile.h"

#include "viewers/clip/SubWindowCrop.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/classlib/LException.h"

namespace {

// The 12-byte form of version 2, rectangle top 10, left -2, bottom 300, right 1000.
const std::vector<UInt8> kVersion2 = {2, 0, 0, 0, 10, 0, 0xFE, 0xFF, 0x2C, 1, 0xE8, 3};

TEST(SubWindowFile, WritesTheTwelveByteLittleEndianForm) {
  // The arguments run left, top, right, bottom, but the bytes hold top first. Fractions are
  // dropped toward zero, so -2.9 becomes -2, stored as FE FF, and 300.99 becomes 300, stored as 2C
  // 01.
  const SubWindowRecord r = SubWindowRecordFromCrop(-2.9f, 10.7f, 1000.2f, 300.99f);
  const auto bytes = WriteSubWindowRecord(r);
  EXPECT_EQ(std::vector<UInt8>(bytes.begin(), bytes.end()), kVersion2);
  SubWindowRecord back;
  ASSERT_TRUE(ReadSubWindowRecord(bytes.data(), bytes.size(), back));
  EXPECT_EQ(back.version, 2);
  EXPECT_EQ(back.top, 10);
  EXPECT_EQ(back.left, -2);
  EXPECT_EQ(back.bottom, 300);
  EXPECT_EQ(back.right, 1000);
}

TEST(SubWindowFile, CropEdgesAreTruncatedAndHeldToSixteenBits) {
  struct Case {
    float v;
    SInt16 stored;
  } cases[] = {{0.99f, 0},          {-0.99f, 0},       {12.5f, 12},        {40000.0f, 32767},
               {-40000.0f, -32768}, {32767.9f, 32767}, {-32768.5f, -32768}};
  for (const Case& c : cases) {
    // Values outside the 16-bit range must stop at its ends: 40000 wrapped into 16 bits would turn
    // into a negative edge.
    const SubWindowRecord r = SubWindowRecordFromCrop(c.v, c.v, c.v, c.v);
    EXPECT_EQ(r.left, c.stored) << c.v;
    EXPECT_EQ(r.bottom, c.stored) << c.v;
  }
}

TEST(SubWindowFile, VersionOneHoldsImagePixelsAndOtherVersionsAreIgnored) {
  struct Case {
    UInt32 version;
    bool used;
    float left;  // at scale 2
  } cases[] = {
      {1, true, 5.0f}, {2, true, 10.0f}, {3, false, 0}, {0, false, 0}, {0xFFFFFFFF, false, 0}};
  for (const Case& c : cases) {
    std::vector<UInt8> b = kVersion2;
    // The version is the first four bytes, lowest byte first.
    for (int i = 0; i < 4; ++i) b[size_t(i)] = UInt8(c.version >> (8 * i));
    b[6] = 10;  // left 10
    b[7] = 0;
    SubWindowRecord r;
    ASSERT_EQ(ReadSubWindowRecord(b.data(), b.size(), r), c.used) << c.version;
    // The version is filled in even when the record is refused; 0xFFFFFFFF reads as -1.
    EXPECT_EQ(r.version, SInt32(c.version));
    if (!c.used) continue;
    float crop[4];
    // Version 1 edges are divided by the scale, so left 10 and right 1000 become 5 and 500 at
    // scale 2. Version 2 edges come back unchanged.
    CropFromSubWindowRecord(r, 2.0f, crop);
    EXPECT_EQ(crop[0], c.left) << c.version;
    EXPECT_EQ(crop[2], c.version == 1 ? 500.0f : 1000.0f);
  }
}

TEST(SubWindowFile, DamageNamesTheFieldAndValue) {
  struct Case {
    std::vector<UInt8> bytes;
    const char* words;
  } cases[] = {
      {{}, "sub-window file: 0 bytes, 12 needed"},
      {std::vector<UInt8>(kVersion2.begin(), kVersion2.end() - 1), "11 bytes, 12 needed"},
      {[] {
         auto b = kVersion2;
         b.push_back(0);
         return b;
       }(),
       "13 bytes, 12 needed"},
      {{2, 0, 0, 0, 10, 0, 50, 0, 20, 0, 40, 0}, "right 40 left of left 50"},
      {{2, 0, 0, 0, 30, 0, 0, 0, 20, 0, 40, 0}, "bottom 20 above top 30"},
  };
  // The length must be exactly 12, so one byte too many fails just as one too few does. Each of
  // the last two records reverses a single axis, so the message can only come from that check.
  for (const Case& c : cases) {
    SubWindowRecord r;
    try {
      ReadSubWindowRecord(c.bytes.data(), c.bytes.size(), r);
      ADD_FAILURE() << c.words;
    } catch (const LException& e) {
      EXPECT_EQ(e.GetErrorCode(), paramErr);
      EXPECT_NE(std::string(e.what()).find(c.words), std::string::npos) << e.what();
    }
  }
  SubWindowRecord v1;
  v1.version = 1;
  float crop[4];
  // A scale of zero cannot divide the version 1 edges and has to throw.
  EXPECT_THROW(CropFromSubWindowRecord(v1, 0.0f, crop), LException);
}

// The crop view's safe rectangles: a picture 200 x 150 at (0, 0).
constexpr Rect kPicture{0, 0, 150, 200};

// Comparing text covers all four edges at once and prints the whole rectangle when a case fails.
std::string Describe(const CropRect& r) {
  return std::to_string(r.left) + ", " + std::to_string(r.top) + ", " + std::to_string(r.right) +
         ", " + std::to_string(r.bottom);
}

TEST(SubWindowCrop, RectanglesAreKeptSafe) {
  struct Case {
    const char* what;
    CropRect in;
    CropRect applied;  // from the fields or a file
    CropRect dragged;  // after a drag or resize
  } cases[] = {
      {"inside", {10, 20, 60, 70}, {10, 20, 60, 70}, {10, 20, 60, 70}},
      {"past the right and bottom",
       {150, 100, 260, 190},
       {150, 100, 200, 150},
       {150, 100, 200, 150}},
      {"negative corner", {-5, -8, 40, 30}, {0, 0, 40, 30}, {0, 0, 40, 30}},
      {"narrower than 10", {30, 30, 33, 80}, {30, 30, 33, 80}, {30, 30, 40, 80}},
      {"collapsed to nothing", {0, 0, 0, 0}, {0, 0, 1, 1}, {0, 0, 10, 10}},
      {"reversed", {50, 50, 20, 20}, {50, 50, 20, 20}, {50, 50, 60, 60}},
  };
  // Both paths cut at the picture's edges but differ in the smallest size. Applied values keep a
  // width of 3 and grow an empty rectangle to 1 x 1, while a drag widens to at least 10. Reversed
  // edges pass through the applied path unchanged; the drag path puts right and bottom 10 beyond
  // left and top.
  for (const Case& c : cases) {
    CropRect applied = c.in, dragged = c.in;
    ClampCropToImage(applied, kPicture);
    ClampCropAfterDrag(dragged, kPicture);
    EXPECT_EQ(Describe(applied), Describe(c.applied)) << c.what;
    EXPECT_EQ(Describe(dragged), Describe(c.dragged)) << c.what;
  }
}

TEST(SubWindowCrop, DraggingAgainstAnEdgeShrinksTheRectangle) {
  struct Case {
    float dh, dv;
    CropRect moved;
  } cases[] = {
      {10, 5, {110, 65, 170, 105}},
      {50, 0, {150, 60, 200, 100}},  // 10 past the right: 10 narrower
      // Wholly past the right: held at the edge, then widened to 10 by its right edge, which
      // leaves it past the picture (the widening comes after the edge).
      {100, 0, {200, 60, 210, 100}},
      {-120, -70, {0, 0, 40, 30}},  // past the left and top: the near edges stop at 0
  };
  for (const Case& c : cases)
    EXPECT_EQ(Describe(MoveCrop(CropRect{100, 60, 160, 100}, c.dh, c.dv, kPicture)),
              Describe(c.moved))
        << c.dh << ", " << c.dv;
}

TEST(SubWindowCrop, TheHandleAndTheFieldsFollowTheRectangle) {
  // The handle is a 5 x 5 square inside the bottom right corner, with the corner truncated first:
  // 60.7 and 40.2 give 60 and 40, so it starts at 55 and 35.
  const Rect h = CropHandle(CropRect{10, 10, 60.7f, 40.2f});
  EXPECT_EQ(h.left, 55);
  EXPECT_EQ(h.top, 35);
  EXPECT_EQ(h.right, 60);
  EXPECT_EQ(h.bottom, 40);
  struct Case {
    CropRect r;
    float scale;
    CropFields fields;
  } cases[] = {
      {{10, 20, 60, 70}, 2.0f, {20, 40, 100, 100}},
      {{10.2f, 20.25f, 30.5f, 40.0f}, 1.0f, {10, 20, 20, 20}},  // 20.3 and 19.75 round to 20
      {{0.25f, 0, 100, 100}, 2.0f, {1, 0, 200, 200}},           // 0.5 rounds up
      {{50, 50, 20, 20}, 1.0f, {50, 50, 0, 0}},                 // reversed edges show 0
  };
  for (const Case& c : cases) {
    // Width is rounded from the scaled difference, not taken between rounded edges: at scale 2,
    // 0.25 to 100 gives 199.5 and shows 200, whereas the rounded edges 1 and 200 would give 199.
    const CropFields f = CropFieldsFor(c.r, c.scale);
    EXPECT_EQ(f.x, c.fields.x) << Describe(c.r);
    EXPECT_EQ(f.y, c.fields.y) << Describe(c.r);
    EXPECT_EQ(f.width, c.fields.width) << Describe(c.r);
    EXPECT_EQ(f.height, c.fields.height) << Describe(c.r);
  }
}

}  // namespace
