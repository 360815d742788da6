// The image-operation rows: worked values, the write-back's division over every operand pair, and
// every fast row held byte for byte to its reference over widths, misalignments and canaries.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "pixel/imageops/ImageOpRows.h"
#include "pixel/imageops/MultiplyTable.h"

using namespace imageops;

namespace {

struct WorkedCase {
  ImageOp op;
  std::vector<uint8_t> source, destination, matte;
  uint32_t byteOffset;
  std::vector<uint8_t> expected;
};

// A table that adds 1 (255 stays), and three channel tables: bytes 2, 1, 0 to 10, 20, 30 + v / 64.
std::vector<uint8_t> Tables() {
  std::vector<uint8_t> t(1024);
  for (int i = 0; i < 256; ++i) {
    t[i] = uint8_t(i == 255 ? 255 : i + 1);
    t[256 + i] = uint8_t(10 + i / 64);
    t[512 + i] = uint8_t(20 + i / 64);
    t[768 + i] = uint8_t(30 + i / 64);
  }
  return t;
}

// The fast row sets this processor runs, narrowest first.
std::vector<ImageOpRowSet> FastSets() {
  std::vector<ImageOpRowSet> sets;
  for (ImageOpRowSet set : {ImageOpRowSet::kSse2, ImageOpRowSet::kAvx2})
    if (int(set) <= int(ImageOpWidestRowSet())) sets.push_back(set);
  return sets;
}

const char* SetName(ImageOpRowSet set) { return set == ImageOpRowSet::kAvx2 ? "AVX2" : "SSE2"; }

TEST(ImageOpRows, WorkedValues) {
  const std::vector<uint8_t> tables = Tables();
  const WorkedCase cases[] = {
      // Lookups: LookupColour keeps the destination's byte 3, LookupRgb reads byte 2 first.
      {ImageOp::kLookupBytes, {0, 7, 255, 128}, {9, 9, 9, 9}, {}, 0, {1, 8, 255, 129}},
      {ImageOp::kLookupColour, {0, 7, 254, 99}, {5, 5, 5, 44}, {}, 0, {1, 8, 255, 44}},
      {ImageOp::kLookupRgb, {0, 100, 255, 99}, {5, 5, 5, 44}, {}, 0, {30, 21, 13, 44}},
      {ImageOp::kNegateColour, {0, 100, 255, 99}, {0, 0, 0, 44}, {}, 0, {255, 155, 0, 44}},
      {ImageOp::kInvertByte, {1, 2, 3, 4}, {0, 0, 0, 0}, {}, 3, {1, 2, 3, 251}},
      {ImageOp::kInvertByte, {1, 2, 3, 4}, {0, 0, 0, 0}, {}, 0, {254, 2, 3, 4}},
      // The write-back: m 0 takes the source, 255 keeps the destination; 128 and 127 split
      // s 255, d 0 as 127 and 128 (the terms round up from a remainder of 127).
      {ImageOp::kMatteWrite32, {255, 255, 255, 9}, {0, 0, 0, 7}, {0}, 0, {255, 255, 255, 7}},
      {ImageOp::kMatteWrite32, {255, 255, 255, 9}, {0, 0, 0, 7}, {255}, 0, {0, 0, 0, 7}},
      {ImageOp::kMatteWrite32, {255, 255, 255, 9}, {0, 0, 0, 7}, {128}, 0, {127, 127, 127, 7}},
      {ImageOp::kMatteWrite32, {255, 255, 255, 9}, {0, 0, 0, 7}, {127}, 0, {128, 128, 128, 7}},
      // The whole write-back mixes byte 3 as it mixes the colour.
      {ImageOp::kMatteWriteWhole32, {255, 255, 255, 9}, {0, 0, 0, 7}, {0}, 0, {255, 255, 255, 9}},
      {ImageOp::kMatteWriteWhole32, {255, 255, 255, 9}, {0, 0, 0, 7}, {255}, 0, {0, 0, 0, 7}},
      {ImageOp::kMatteWriteWhole32,
       {255, 255, 255, 255},
       {0, 0, 0, 0},
       {128},
       0,
       {127, 127, 127, 127}},
      {ImageOp::kAlphaWrite32, {10, 20, 30, 0}, {0, 0, 0, 7}, {}, 0, {10, 20, 30, 7}},
      {ImageOp::kAlphaWrite32, {10, 20, 30, 255}, {1, 2, 3, 7}, {}, 0, {1, 2, 3, 7}},
      {ImageOp::kMatteWrite8, {200}, {100}, {0}, 0, {200}},
      // An 8-bit value v is the intensity 255 - v against a 32-bit pixel, both ways.
      {ImageOp::kMatteWrite8To32, {55}, {0, 0, 0, 7}, {0}, 0, {200, 200, 200, 7}},
      {ImageOp::kMatteWrite32To8, {255, 255, 255, 0}, {99}, {0}, 0, {0}},
      {ImageOp::kMatteWrite32To8, {0, 0, 0, 0}, {99}, {0}, 0, {255}},
      // grey(1, 1, 1) truncates to 0.
      {ImageOp::kMatteWrite32To8, {1, 1, 1, 0}, {99}, {0}, 0, {255}},
      {ImageOp::kChannelWrite32, {1, 2, 3, 4}, {9, 9, 9, 9}, {0}, 1, {9, 2, 9, 9}},
      {ImageOp::kChannelWrite8, {1, 2, 3, 4}, {9}, {0}, 2, {3}},
      // The fill colour (30, 20, 10, 255) through the matte, byte 3 protected.
      {ImageOp::kFillMatte32, {0, 0, 0, 0}, {0, 0, 255, 7}, {0}, 0, {30, 20, 10, 7}},
      {ImageOp::kFillMatte32, {0, 0, 0, 0}, {0, 0, 255, 7}, {128}, 0, {15, 10, 133, 7}},
      // The clear to the background (30, 20, 10, 255), alpha too: m 0 takes it exactly, 255 keeps
      // the pixel, and the terms round to nearest: byte 0 at m 127 is 127 x 1 / 255 (0.498, to 0)
      // plus 128 x 30 / 255 (15.06), 15, where the write-back's rounding would give 1 + 15.
      {ImageOp::kClearMatte32, {0, 0, 0, 0}, {200, 100, 0, 7}, {0}, 0, {30, 20, 10, 255}},
      {ImageOp::kClearMatte32, {0, 0, 0, 0}, {200, 100, 0, 7}, {255}, 0, {200, 100, 0, 7}},
      {ImageOp::kClearMatte32, {0, 0, 0, 0}, {1, 100, 0, 7}, {127}, 0, {15, 60, 5, 131}},
  };
  for (const WorkedCase& c : cases) {
    for (bool reference : {true, false}) {
      SetImageOpReferenceRows(reference);
      std::vector<uint8_t> d = c.destination;
      ImageOpParams p;
      p.table = c.op == ImageOp::kLookupRgb ? tables.data() + 256 : tables.data();
      p.byteOffset = c.byteOffset;
      const uint8_t fill[4] = {30, 20, 10, 255};
      std::copy(fill, fill + 4, p.colour);
      p.protect = 0xFF000000u;
      const int32_t width = c.op == ImageOp::kLookupBytes ? int32_t(c.source.size()) : 1;
      ImageOpRow(c.op)(c.source.data(), d.data(), c.matte.empty() ? nullptr : c.matte.data(), width,
                       p);
      EXPECT_EQ(d, c.expected) << ImageOpName(c.op) << (reference ? " reference" : " fast");
    }
  }
  SetImageOpReferenceRows(false);
}

// The Math rows: the frame (destination) against the operand (source), byte 3 kept except by Add
// Over, which lays the frame over the operand by the frame's alpha.
TEST(ImageOpRows, MathWorkedValues) {
  BuildMultiplyTable();
  struct MathCase {
    ImageOp op;
    std::vector<uint8_t> operand, frame, expected;
  } cases[] = {
      // Add holds each sum to 255; 0 + 0 stays 0.
      {ImageOp::kMathAdd, {100, 0, 255, 9}, {200, 7, 255, 44}, {255, 7, 255, 44}},
      {ImageOp::kMathAdd, {1, 2, 0, 255}, {10, 20, 0, 0}, {11, 22, 0, 0}},
      // Subtract takes the operand from the frame, held to 0.
      {ImageOp::kMathSubtract, {100, 50, 255, 9}, {50, 100, 255, 44}, {0, 50, 0, 44}},
      {ImageOp::kMathDifference, {200, 30, 0, 9}, {30, 200, 255, 44}, {170, 170, 255, 44}},
      // The mean truncates: 255 and 0 give 127.
      {ImageOp::kMathBlend, {0, 255, 8, 9}, {255, 255, 7, 44}, {127, 255, 7, 44}},
      {ImageOp::kMathLighter, {20, 100, 5, 9}, {10, 200, 5, 44}, {20, 200, 5, 44}},
      {ImageOp::kMathDarker, {20, 100, 5, 9}, {10, 200, 5, 44}, {10, 100, 5, 44}},
      // 255 and x give x, 128 and 128 give 64, 0 gives 0.
      {ImageOp::kMathMultiply, {255, 128, 0, 9}, {7, 128, 255, 44}, {7, 64, 0, 44}},
      // 128 over 128 is 192; 0 gives the other; 255 gives 255.
      {ImageOp::kMathScreen, {128, 77, 255, 9}, {128, 0, 3, 44}, {192, 77, 255, 44}},
      // An opaque frame keeps itself, a clear one takes the operand, alpha too; a half-clear one
      // adds the operand by 127 / 255, held to 255.
      {ImageOp::kMathAddOver, {200, 200, 200, 255}, {10, 20, 30, 255}, {10, 20, 30, 255}},
      {ImageOp::kMathAddOver, {200, 100, 50, 255}, {0, 0, 0, 0}, {200, 100, 50, 255}},
      {ImageOp::kMathAddOver, {200, 200, 0, 100}, {100, 250, 7, 128}, {200, 255, 7, 178}},
  };
  for (const MathCase& c : cases)
    for (bool reference : {true, false}) {
      SetImageOpReferenceRows(reference);
      std::vector<uint8_t> d = c.frame;
      ImageOpRow(c.op)(c.operand.data(), d.data(), nullptr, 1, ImageOpParams{});
      EXPECT_EQ(d, c.expected) << ImageOpName(c.op) << (reference ? " reference" : " fast");
    }
  SetImageOpReferenceRows(false);
}

// Every s and m through the fast 32-bit write-back against the formula, each destination byte
// a function of both, so that both terms of the mix are walked in full.
TEST(ImageOpRows, WriteBackOverEveryOperandPair) {
  std::vector<uint8_t> s(256 * 4), d(256 * 4), m(256);
  for (ImageOpRowSet set : FastSets()) {
    SetImageOpRowSet(set);
    for (uint32_t mv = 0; mv < 256; ++mv) {
      for (uint32_t i = 0; i < 256; ++i) {
        const uint8_t di = uint8_t(i * 97 + mv);
        s[4 * i] = s[4 * i + 1] = s[4 * i + 2] = uint8_t(i);
        s[4 * i + 3] = 0;
        d[4 * i] = d[4 * i + 1] = d[4 * i + 2] = di;
        d[4 * i + 3] = 0x5A;
        m[i] = uint8_t(mv);
      }
      ImageOpParams p;
      ImageOpRow(ImageOp::kMatteWrite32)(s.data(), d.data(), m.data(), 256, p);
      for (uint32_t i = 0; i < 256; ++i) {
        const uint32_t di = uint8_t(i * 97 + mv);
        const uint32_t want = (((255 - mv) * i + 128) / 255) + ((mv * di + 128) / 255);
        ASSERT_LE(want, 255u);
        ASSERT_EQ(d[4 * i], want) << SetName(set) << " s " << i << " d " << di << " m " << mv;
        ASSERT_EQ(d[4 * i + 3], 0x5A);
      }
    }
  }
  SetImageOpReferenceRows(false);
}

// Every fast row of every row set against its reference: widths 0 to 2N + 1 (N the widest
// register's pixels, the 8-bit write-back's bytes counted as pixels), the rows offset by 0 to 3
// bytes, both matte steps, canaries after each row. The seed is printed on failure.
TEST(ImageOpRows, FastRowsMatchTheReference) {
  constexpr int32_t kMaxWidth = 2 * 32 + 1;
  const uint32_t seed = std::random_device{}();
  std::mt19937 rng(seed);
  std::vector<uint8_t> table(768);
  for (uint8_t& t : table) t = uint8_t(rng());
  for (ImageOpRowSet set : FastSets()) {
    for (int op = 0; op < kImageOpCount; ++op) {
      const ImageOp o = ImageOp(op);
      if (!ImageOpHasFastRow(o)) continue;
      for (int32_t width = 0; width <= kMaxWidth; ++width) {
        for (int32_t shift = 0; shift < 4; ++shift) {
          for (int32_t step : {1, 4}) {
            const size_t bytes = size_t(width) * 4 + 64;
            std::vector<uint8_t> s(bytes), d(bytes), m(bytes);
            for (auto* v : {&s, &d, &m})
              for (uint8_t& b : *v) b = uint8_t(rng());
            // Matte runs of 0 and 255 hit the ends of the mix.
            for (size_t i = 0; i < bytes; i += 7) m[i] = (i & 8) ? 0 : 255;
            std::vector<uint8_t> dRef = d;
            ImageOpParams p;
            p.table = table.data();
            p.byteOffset = uint32_t(rng() & 3);
            p.matteStep = step;
            for (uint8_t& c : p.colour) c = uint8_t(rng());
            p.protect = uint32_t(rng());
            SetImageOpRowSet(ImageOpRowSet::kReference);
            ImageOpRow(o)(s.data() + shift, dRef.data() + shift, m.data() + shift, width, p);
            SetImageOpRowSet(set);
            ImageOpRow(o)(s.data() + shift, d.data() + shift, m.data() + shift, width, p);
            ASSERT_EQ(d, dRef) << SetName(set) << " " << ImageOpName(o) << " width " << width
                               << " shift " << shift << " matte step " << step << " seed " << seed;
          }
        }
      }
    }
  }
  SetImageOpReferenceRows(false);
}

// In place (source and destination one row), as the port routines run them.
TEST(ImageOpRows, FastRowsInPlaceMatchTheReference) {
  std::mt19937 rng(7);
  std::vector<uint8_t> table(768);
  for (uint8_t& t : table) t = uint8_t(rng());
  for (ImageOp o : {ImageOp::kLookupBytes, ImageOp::kLookupColour, ImageOp::kLookupRgb,
                    ImageOp::kNegateColour, ImageOp::kInvertByte}) {
    std::vector<uint8_t> row(4 * 37);
    for (uint8_t& b : row) b = uint8_t(rng());
    std::vector<uint8_t> ref = row;
    ImageOpParams p;
    p.table = table.data();
    p.byteOffset = 2;
    SetImageOpReferenceRows(true);
    ImageOpRow(o)(ref.data(), ref.data(), nullptr, 37, p);
    for (ImageOpRowSet set : FastSets()) {
      std::vector<uint8_t> fast = row;
      SetImageOpRowSet(set);
      ImageOpRow(o)(fast.data(), fast.data(), nullptr, 37, p);
      EXPECT_EQ(fast, ref) << SetName(set) << " " << ImageOpName(o);
    }
    SetImageOpReferenceRows(false);
  }
}

TEST(MultiplyTable, WorkedValuesAndSymmetry) {
  BuildMultiplyTable();
  const struct {
    int a, b, product;
  } cases[] = {{100, 200, 78}, {254, 255, 254}, {128, 128, 64}, {255, 255, 255},
               {1, 254, 0},    {0, 255, 0},     {255, 17, 17}};
  for (const auto& c : cases)
    EXPECT_EQ(MultiplyTable[c.a * 256 + c.b], c.product) << c.a << " x " << c.b;
  for (int a = 0; a < 256; ++a)
    for (int b = 0; b < 256; ++b) ASSERT_EQ(MultiplyTable[a * 256 + b], MultiplyTable[b * 256 + a]);
}

}  // namespace
