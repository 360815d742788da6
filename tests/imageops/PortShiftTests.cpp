// The port shift by a tracker transform: identity, the bilinear weights, background and wrap.
#include <gtest/gtest.h>

#include "imageops/frameops/PortShift.h"
#include "tests/imageops/ImageOpsTestSupport.h"

namespace {

TEST_F(ImageOpsTest, PortShiftByTransform) {
  // A 12 x 2 grey source whose column x holds 10 x + 1 (row 1: 10 x + 2).
  GrPortPtr s = NewPort(12, 2, kPixelFormatGrey), d = NewPort(12, 2, kPixelFormatGrey);
  std::vector<UInt8> src;
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 12; ++x) src.push_back(UInt8(10 * x + 1 + y));

  TrackerSignature identity;
  SetBytes(s, src);
  EXPECT_TRUE(ShiftPortByTransform(s, d, identity));
  EXPECT_EQ(Bytes(d), src);

  // Half a pixel to the right between two 200s: (200 x 255 x 127 + 200 x 255 x 128 + 32767) >> 16.
  GrPortPtr flat = NewPort(3, 2, kPixelFormatBGRA), flatOut = NewPort(3, 2, kPixelFormatBGRA);
  SetBytes(flat, std::vector<UInt8>(24, 200));
  TrackerSignature half;
  half.offsetX = 0.5f;
  ShiftPortByTransform(flat, flatOut, half);
  EXPECT_EQ(Bytes(flatOut)[0], 198);

  // Ten pixels to the right: the first ten columns are background without wrap, the source's
  // last ten columns with it.
  TrackerSignature right;
  right.offsetX = -10;
  ShiftPortByTransform(s, d, right);
  std::vector<UInt8> d0 = Bytes(d);
  for (int x = 0; x < 10; ++x) EXPECT_EQ(d0[x], 0) << x;
  EXPECT_EQ(d0[10], src[0]);
  right.wrapEdges = true;
  ShiftPortByTransform(s, d, right);
  d0 = Bytes(d);
  for (int x = 0; x < 10; ++x) EXPECT_EQ(d0[x], src[x + 2]) << x;

  // Whole pixels truncate the position: 0.9 to the left samples the pixel itself.
  TrackerSignature whole;
  whole.offsetX = 0.9f;
  whole.wholePixels = true;
  ShiftPortByTransform(s, d, whole);
  EXPECT_EQ(Bytes(d), src);

  // A half turn about the centre of the frame reverses it.
  TrackerSignature turn;
  turn.centerX = 5.5f, turn.centerY = 0.5f;
  turn.hasRotation = true, turn.minusSin = 0, turn.cosine = -1;
  turn.wholePixels = true;
  ShiftPortByTransform(s, d, turn);
  EXPECT_EQ(Bytes(d)[0], src[23]);

  GrPortPtr wide = NewPort(12, 2, kPixelFormatBGRA);
  EXPECT_EQ(ThrownCode([&] { ShiftPortByTransform(s, wide, identity); }), SInt32(kGenericError));
}

}  // namespace
