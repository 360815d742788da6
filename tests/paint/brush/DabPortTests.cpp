/*
 * Locks a port as a dab surface and checks that the surface describes the port's own memory, in a
 * 32-bit and an 8-bit format. A byte stored through the surface must appear in a snapshot of the
 * port, and an empty port must give an invalid surface.
 */
#include "paint/brush/DabPort.h"

#include <gtest/gtest.h>

#include "tests/graphics/GraphicPortTestSupport.h"
#include "tests/graphics/PortPixelsTestSupport.h"

namespace {

class DabPortTest : public PortTest {};

TEST_F(DabPortTest, SurfaceIsThePortsPixels) {
  struct Case {
    PixelFormat format;
    Rect bounds;
    SInt32 depth;
  } cases[] = {
      {kPixelFormatBGRA, {10, 20, 15, 27}, 32},
      {40, {0, 0, 3, 33}, 8},
  };
  for (const Case& c : cases) {
    GrPortPtr p = port_test::NewPortAt(c.bounds, c.format);
    {
      LockedDabSurface locked(p, kLockWrite);
      const dab::DabSurface& s = locked.Surface();
      ASSERT_TRUE(s.Valid());
      EXPECT_EQ(s.mRowBytes, p->GetRowBytes());
      EXPECT_EQ(s.mBounds.top, c.bounds.top);
      EXPECT_EQ(s.mBounds.left, c.bounds.left);
      EXPECT_EQ(s.mPixelSize, c.depth);
      EXPECT_EQ(s.mPixelFormat, uint32_t(c.format));
      // The last byte of the last row, written through the surface.
      s.mPixels[(p->GetHeight() - 1) * s.mRowBytes + p->GetWidth() * c.depth / 8 - 1] = 0x5A;
    }
    // The inner block has ended, so the lock is gone before the snapshot. In the 32-bit case, 7
    // pixels wide and 5 high, the byte sits at 4 * rowBytes + 27.
    const port_test::PortBytes b = port_test::Snapshot(p);
    EXPECT_EQ(b.bytes[(p->GetHeight() - 1) * b.rowBytes + p->GetWidth() * c.depth / 8 - 1], 0x5A);
  }
  LockedDabSurface none(GrPortPtr(), kLockRead);
  EXPECT_FALSE(none.Surface().Valid());
}

}  // namespace
