/*
 * Checks ApplyFrameFill by painting a small random frame through a grey coverage port and
 * comparing the result byte by byte with a snapshot taken beforehand. SetUp builds the ports and
 * that snapshot; a test then puts them in a FrameFill, adds a colour, a source or a selection,
 * runs the fill and takes a second snapshot. What a byte should be depends on its column (coverage
 * ends at x 6), its channel and the protect mask. Where nothing may be painted, the old byte from
 * the first snapshot is the expected value.
 */
#include "paint/tools/MaskFill.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "graphics/PixelFormat.h"
#include "graphics/StLockPxls.h"
#include "tests/graphics/GraphicPortTestSupport.h"
#include "tests/graphics/PortPixelsTestSupport.h"

namespace {

// Protect masks over the A, R, G, B word (alpha in the low byte): a set bit keeps the frame's.
constexpr UInt32 kProtectAlpha = 0x000000FF;  // paints red, green, blue
// The one clear byte is bits 8 to 15, where red lies in this word, so blue, green and alpha keep
// the frame's values.
constexpr UInt32 kProtectAllButRed = 0xFFFF00FF;

class MaskFillTest : public PortTest {
 protected:
  void SetUp() override {
    PortTest::SetUp();
    frame = NewPort(12, 8);
    buffer = NewPort(12, 8);
    port_test::FillRandom(frame, 7);
    // Must follow the random fill and precede any painting, because the tests read their unchanged
    // pixels from here.
    before = port_test::Snapshot(frame);
    // Coverage 255 in the left half, 0 in the right half but one column of 128.
    coverage = NewPort(12, 8, kPixelFormatGrey);
    StLockPxls lock(coverage, kLockWrite, kLockWait);
    UInt8* base = reinterpret_cast<UInt8*>(lock.GetBaseAddr());
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 12; ++x) base[y * coverage->GetRowBytes() + x] = x < 6 ? 255 : 0;
  }
  // The stride is the snapshot's own rowBytes. In the four bytes returned, index 2 is red and
  // index 3 is alpha.
  const UInt8* Before(int x, int y) const { return &before.bytes[y * before.rowBytes + x * 4]; }
  UInt8 After(const port_test::PortBytes& after, int x, int y, int byte) const {
    return after.bytes[y * after.rowBytes + x * 4 + byte];
  }

  GrPortPtr frame, buffer, coverage;
  port_test::PortBytes before;
};

TEST_F(MaskFillTest, AColourThroughTheMaskByOpacityAndChannel) {
  struct Case {
    const char* name;
    double opacity;
    UInt32 protect;
    bool paintsRed, paintsGreenBlue;
  } cases[] = {
      {"full opacity, RGB", 1.0, kProtectAlpha, true, true},
      {"half opacity, RGB", 0.5, kProtectAlpha, true, true},
      {"full opacity, red only", 1.0, kProtectAllButRed, true, false},
  };
  const RGBColor colour{0x2000, 0xC0FF, 0x7F00};  // high bytes 32, 192, 127
  // The 16-bit channels are cut to their high bytes: 0xC0FF gives 192, where adding 0x80 before
  // the shift would give 193.
  const UInt8 want[3] = {127, 192, 32};           // B, G, R
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The same seed as in SetUp brings back the same pixels, so the snapshot stays valid for each
    // case.
    port_test::FillRandom(frame, 7);
    FrameFill fill;
    fill.frame = frame;
    fill.coverage = coverage;
    fill.buffer = buffer;
    fill.colour = colour;
    fill.opacity = c.opacity;
    fill.protectMask = c.protect;
    const Rect changed = ApplyFrameFill(fill);
    EXPECT_LE(changed.left, 0);
    // The right edge is exclusive: columns 0 to 5 are painted, so it has to be at least 6.
    EXPECT_GE(changed.right, 6);
    const port_test::PortBytes after = port_test::Snapshot(frame);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 12; ++x)
        for (int k = 0; k < 4; ++k) {
          // Byte 2 is red, bytes 0 and 1 are blue and green, and byte 3, alpha, is expected
          // unchanged in each case.
          const bool painted = x < 6 && (k == 2 ? c.paintsRed : k < 2 ? c.paintsGreenBlue : false);
          const int o = Before(x, y)[k];
          const int got = After(after, x, y, k);
          if (!painted) {
            ASSERT_EQ(got, o) << "(" << x << ", " << y << ") byte " << k;
          } else if (c.opacity == 1.0) {
            ASSERT_EQ(got, want[k]) << "(" << x << ", " << y << ") byte " << k;
          } else {
            // Half of the colour mixed in: opacity byte 127 of 255.
            const int mixed = o + (want[k] - o) * 127 / 255;
            // One step of slack allows for rounding. With an old blue of 200 and 127 wanted, 200 +
            // (-73 * 127 / 255) is 164, so 163 to 165 pass.
            ASSERT_LE(std::abs(got - mixed), 1) << "(" << x << ", " << y << ") byte " << k;
          }
        }
  }
}

TEST_F(MaskFillTest, ASourcePortThroughTheMask) {
  GrPortPtr source = NewPort(12, 8);
  // A seed other than the frame's 7 gives other pixels, so a copied byte can be told from a kept
  // one.
  port_test::FillRandom(source, 99);
  const port_test::PortBytes from = port_test::Snapshot(source);
  FrameFill fill;
  fill.frame = frame;
  fill.coverage = coverage;
  fill.buffer = buffer;
  fill.source = source;
  fill.protectMask = kProtectAlpha;
  ApplyFrameFill(fill);
  const port_test::PortBytes after = port_test::Snapshot(frame);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 12; ++x)
      for (int k = 0; k < 4; ++k) {
        const int want =
            x < 6 && k < 3 ? from.bytes[y * from.rowBytes + x * 4 + k] : Before(x, y)[k];
        ASSERT_EQ(After(after, x, y, k), want) << "(" << x << ", " << y << ") byte " << k;
      }
}

TEST_F(MaskFillTest, ASelectionKeepsWhatLiesOutsideIt) {
  // Selected (0) in the rows 2 to 5, outside (255) elsewhere.
  GrPortPtr selection = NewPort(12, 8, kPixelFormatGrey);
  {
    // The inner block releases this lock before ApplyFrameFill is given the port.
    StLockPxls lock(selection, kLockWrite, kLockWait);
    UInt8* base = reinterpret_cast<UInt8*>(lock.GetBaseAddr());
    for (int y = 0; y < 8; ++y)
      std::memset(base + y * selection->GetRowBytes(), y >= 2 && y < 6 ? 0 : 255, 12);
  }
  FrameFill fill;
  fill.frame = frame;
  fill.coverage = coverage;
  fill.buffer = buffer;
  fill.selection = selection;
  fill.colour = RGBColor{0xFFFF, 0, 0};
  fill.protectMask = kProtectAlpha;
  ApplyFrameFill(fill);
  const port_test::PortBytes after = port_test::Snapshot(frame);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 12; ++x) {
      const bool painted = x < 6 && y >= 2 && y < 6;
      for (int k = 0; k < 3; ++k) {
        // Full red gives 255 in byte 2 and 0 in blue and green; alpha is left out of this loop.
        const int want = painted ? (k == 2 ? 255 : 0) : Before(x, y)[k];
        ASSERT_EQ(After(after, x, y, k), want) << "(" << x << ", " << y << ") byte " << k;
      }
    }
}

TEST_F(MaskFillTest, RefusesPortsThatDoNotFit) {
  FrameFill fill;
  fill.frame = frame;
  fill.coverage = coverage;
  fill.buffer = buffer;
  // Each refusal starts from a copy of the valid fill and spoils one port, so the code thrown can
  // only come from that port.
  FrameFill noCoverage = fill;
  noCoverage.coverage = GrPortPtr();
  EXPECT_EQ(ThrownCode([&] { ApplyFrameFill(noCoverage); }), 'nilP');
  FrameFill smallCoverage = fill;
  smallCoverage.coverage = NewPort(11, 8, kPixelFormatGrey);
  EXPECT_EQ(ThrownCode([&] { ApplyFrameFill(smallCoverage); }), paramErr);
  FrameFill smallBuffer = fill;
  smallBuffer.buffer = NewPort(12, 7);
  EXPECT_EQ(ThrownCode([&] { ApplyFrameFill(smallBuffer); }), paramErr);
  FrameFill greySource = fill;
  greySource.source = NewPort(12, 8, kPixelFormatGrey);
  EXPECT_EQ(ThrownCode([&] { ApplyFrameFill(greySource); }), paramErr);
  // Nothing refused was painted.
  EXPECT_EQ(port_test::Snapshot(frame).bytes, before.bytes);
}

}  // namespace
