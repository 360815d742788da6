// The transform blit through real graphic ports: equality with the surface form on the pixel and
// Toolbox paths, what ends or refuses a call before anything is locked, paging, and the drawing
// state the Toolbox copy borrows.

#include <random>
#include <vector>

#include "graphics/StLockPxls.h"
#include "pixel/warp/TransformBlitPort.h"
#include "tests/graphics/GraphicPortTestSupport.h"
#include "tests/graphics/PortPixelsTestSupport.h"

namespace {

using namespace port_test;

// Runs TransformBlit on graphic ports and holds the outcome against the same blit on plain
// surfaces laid over byte copies of those ports. A test makes its ports, records what should hold
// afterwards, makes the call and then reads back pixels, change counts, lock counts and port
// state. The order counts: expected bytes are worked out while the destination still has its old
// pixels, and paging state is asked before the final Snapshot, which needs the pixels in memory.
TransformSurface SurfaceOver(PortBytes& b, const GrPortPtr& p) {
  // The surface points into b's bytes, so b must outlive the result.
  return TransformSurface{b.bytes.data(), b.rowBytes, uint32_t(p->GetPixelFormat()),
                          int16_t(p->GetPixelSize()), p->Bounds()};
}

// What the surface form makes of copies of the two ports' pixels.
std::vector<uint8_t> ExpectedBySurfaces(const GrPortPtr& s, const GrPortPtr& d, const Rect& sr,
                                        const Rect& dr, TransformCopyMode mode, CompositeOp op) {
  // The blit writes into db alone, so the destination port keeps its old pixels for the port call
  // that is compared with this result.
  PortBytes sb = Snapshot(s), db = Snapshot(d);
  const TransformSurface ss = SurfaceOver(sb, s), ds = SurfaceOver(db, d);
  TransformBlit(&ss, &ds, &sr, &dr, mode, op);
  return db.bytes;
}

// The first byte offset at which two images differ, -1 when they are equal.
int64_t FirstDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  // Images of different length give -2, which also fails a comparison with -1.
  if (a.size() != b.size()) return -2;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i] != b[i]) return int64_t(i);
  }
  return -1;
}

RGBColor ForeColorOf(const GrPortPtr& p) {
  // GetForeColor reads whichever port is current, so p has to be current for this scope.
  StPortChange change(p, kLockRead);
  RGBColor c;
  GetForeColor(&c);
  return c;
}

void SetForeColorOf(const GrPortPtr& p, const RGBColor& c) {
  StPortChange change(p, kLockRead);
  RGBForeColor(&c);
}

// QuickDraw's default foreground is black, so a blit that set its own colours and left them there
// would show against this one.
constexpr RGBColor kRed = {65535, 0, 0};

using WarpPortTest = PortTest;

// Integral zooms both ways, a ratio for the resampler and the Toolbox copy for copy modes and
// formats outside the engine; ports placed away from the origin so a wrong origin shows.
TEST_F(WarpPortTest, PortsGiveTheSurfaceFormsPixels) {
  const Rect srcBounds = MakeRect(-3, 4, 21, 30), dstBounds = MakeRect(10, -6, 40, 29);
  const struct {
    const char* what;
    PixelFormat source, destination;
    CompositeOp op;
    TransformCopyMode mode;
    // The two sizes set the zoom: 12 by 14 onto 24 by 28 is x2, onto 18 by 21 is 3/2. The clipped
    // case spans 10 to 46 and -6 to 36 while the destination's bounds end at 40 and 29, so 6 and 7
    // pixels hang over.
    Rect srcRect, dstRect;
  } cases[] = {
      {"copy 1:1", kPixelFormatARGB, kPixelFormatBGRA, 201, 0, MakeRect(0, 6, 12, 20),
       MakeRect(14, -2, 26, 12)},
      {"copy x2", kPixelFormatBGRA, kPixelFormatBGRA, 201, 9, MakeRect(0, 6, 12, 20),
       MakeRect(12, -4, 36, 24)},
      {"copy 1/2", kPixelFormatBGRA, kPixelFormatGrey, 201, 0, MakeRect(-3, 4, 21, 30),
       MakeRect(12, 0, 24, 13)},
      {"copy x2 from grey", kPixelFormatGrey, kPixelFormatARGB, 201, 0, MakeRect(0, 6, 12, 20),
       MakeRect(12, -4, 36, 24)},
      {"normal x2", kPixelFormatARGB, kPixelFormatARGB, 1, 0, MakeRect(0, 6, 12, 20),
       MakeRect(12, -4, 36, 24)},
      {"inverted alpha 1:1", kPixelFormatBGRA, kPixelFormatARGB, 217, 0, MakeRect(2, 8, 9, 17),
       MakeRect(20, 0, 27, 9)},
      {"default operation 3/2", kPixelFormatARGB, kPixelFormatBGRA, 6, 0, MakeRect(0, 6, 12, 20),
       MakeRect(12, 0, 30, 21)},
      {"grey copy x3, clipped", kPixelFormatGrey, kPixelFormatGrey, 201, 0, MakeRect(0, 6, 12, 20),
       MakeRect(10, -6, 46, 36)},
      {"xor copy mode", kPixelFormatARGB, kPixelFormatBGRA, 201, 1, MakeRect(0, 6, 12, 20),
       MakeRect(14, -2, 26, 12)},
      {"add-max copy mode, scaled", kPixelFormatBGRA, kPixelFormatARGB, 1, 3,
       MakeRect(0, 6, 12, 20), MakeRect(12, 0, 30, 21)},
      {"24-bit source", kPixelFormat24BG, kPixelFormatBGRA, 201, 0, MakeRect(0, 6, 12, 20),
       MakeRect(12, 0, 30, 21)},
      {"16-bit destination, an operation of no effect", kPixelFormatARGB, kPixelFormat16, 217, 0,
       MakeRect(0, 6, 12, 20), MakeRect(14, -2, 26, 12)},
      {"16-bit to 24-bit, xor", kPixelFormat16, kPixelFormat24BG, 201, 1, MakeRect(0, 6, 12, 20),
       MakeRect(12, -4, 36, 24)},
  };
  // Two seeds go to each case, 71 and 72 to the first, so a case's pixels depend on its place in
  // the table.
  uint32_t seed = 70;
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    GrPortPtr source = NewPortAt(srcBounds, k.source),
              destination = NewPortAt(dstBounds, k.destination);
    FillRandom(source, ++seed);
    FillRandom(destination, ++seed);
    SetForeColorOf(destination, kRed);
    const std::vector<uint8_t> expected =
        ExpectedBySurfaces(source, destination, k.srcRect, k.dstRect, k.mode, k.op);
    // Without this a case whose expected image equals the untouched destination would pass even if
    // the port call did nothing.
    ASSERT_NE(expected, Snapshot(destination).bytes) << "the case draws nothing";
    // Read after the fills, the colour change and the snapshots, so the differences checked below
    // are the blit's alone.
    const UInt32 sourceChanges = source->GetChangeCount();
    const UInt32 destinationChanges = destination->GetChangeCount();
    TransformBlit(source, destination, &k.srcRect, &k.dstRect, k.mode, k.op);
    const std::vector<uint8_t> got = Snapshot(destination).bytes;
    EXPECT_EQ(FirstDifference(got, expected), -1) << "row bytes " << destination->GetRowBytes();
    EXPECT_EQ(source->GetChangeCount(), sourceChanges);
    // A second write lock would make this +2; the source is only read, so its count must not move
    // at all.
    EXPECT_EQ(destination->GetChangeCount(), destinationChanges + 1) << "one write lock";
    EXPECT_EQ(source->GetLockCount(), 0);
    EXPECT_EQ(destination->GetLockCount(), 0);
    const RGBColor fore = ForeColorOf(destination);
    EXPECT_TRUE(fore.red == kRed.red && fore.green == kRed.green && fore.blue == kRed.blue)
        << "the destination's colours were not put back";
  }
}

// Calls that draw nothing or throw before the locks leave both ports on disk and the
// destination's change count as it was.
TEST_F(WarpPortTest, CallsEndedOrRefusedBeforeAnyLock) {
  const Rect bounds = MakeRect(0, 0, 64, 128);
  const Rect r = MakeRect(0, 0, 32, 64);
  struct Case {
    const char* what;
    PixelFormat source, destination;  // 0: an empty handle
    CompositeOp op;
    // Only the source rectangle becomes null; the destination rectangle is valid in every case.
    bool nullRect;
    // 0 stands for a call that returns without throwing, as the two grey unpremultiply cases do.
    SInt32 code;
  };
  const Case cases[] = {
      {"no source", 0, kPixelFormatBGRA, 201, false, kNilPointerError},
      {"no destination", kPixelFormatARGB, 0, 201, false, kNilPointerError},
      {"neither", 0, 0, 201, false, kNilPointerError},
      {"no source, another format", 0, kPixelFormat24BG, 201, false, kNilPointerError},
      {"no destination, another format", kPixelFormat16, 0, 201, false, kNilPointerError},
      {"null rectangle", kPixelFormatBGRA, kPixelFormatBGRA, 201, true, kNilPointerError},
      {"null rectangle, another format", kPixelFormat24BG, kPixelFormatBGRA, 201, true,
       kNilPointerError},
      {"unpremultiply, grey source", kPixelFormatGrey, kPixelFormatBGRA, 223, false, 0},
      {"unpremultiply, grey destination", kPixelFormatARGB, kPixelFormatGrey, 223, false, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    GrPortPtr source, destination;
    if (k.source != 0) source = NewPortAt(bounds, k.source);
    if (k.destination != 0) destination = NewPortAt(bounds, k.destination);
    if (source) FillRandom(source, 3);
    std::vector<uint8_t> before;
    UInt32 changes = 0;
    if (destination) {
      // Taken before the port is sent to disk, since reading its bytes needs them in memory.
      before = Snapshot(destination).bytes;
      changes = destination->GetChangeCount();
    }
    // The results are kept because the checks below mean something only for a port that really
    // left memory; if paging out fails, the HoldsPixels check passes and the other checks still
    // run.
    const bool sourceOut = source && PageOutNow(source);
    const bool destinationOut = destination && PageOutNow(destination);
    EXPECT_EQ(ThrownCode([&] {
                TransformBlit(source, destination, k.nullRect ? nullptr : &r, &r, 0, k.op);
              }),
              k.code);
    EXPECT_FALSE(sourceOut && source->HoldsPixels()) << "the source was paged in";
    if (destination) {
      EXPECT_FALSE(destinationOut && destination->HoldsPixels()) << "the destination was paged in";
      // Compared before the Snapshot below, so nothing that reading the pixels does to the port
      // can affect this check.
      EXPECT_EQ(destination->GetChangeCount(), changes) << "a write lock was taken";
      EXPECT_EQ(destination->GetLockCount(), 0);
      EXPECT_EQ(Snapshot(destination).bytes, before);
    }
    if (source) {
      EXPECT_EQ(source->GetLockCount(), 0);
    }
  }
}

// Both ports on disk before the call; the locks bring them back, on the pixel paths and on the
// Toolbox copy alike.
TEST_F(WarpPortTest, PagedOutPortsArePagedInAndDrawn) {
  const Rect bounds = MakeRect(0, 0, 64, 128);
  const Rect srcRect = MakeRect(0, 0, 32, 64), dstRect = MakeRect(0, 0, 64, 128);
  const struct {
    // The first case stays on the pixel path; copy mode 1 and the 24-bit source reach the Toolbox
    // copy by different ways, one by mode and one by format.
    PixelFormat source;
    TransformCopyMode mode;
  } cases[] = {{kPixelFormatBGRA, 0}, {kPixelFormatARGB, 1}, {kPixelFormat24BG, 0}};
  uint32_t seed = 20;
  for (const auto& k : cases) {
    SCOPED_TRACE(::testing::Message() << "source " << k.source << " copy mode " << k.mode);
    GrPortPtr source = NewPortAt(bounds, k.source),
              destination = NewPortAt(bounds, kPixelFormatBGRA);
    FillRandom(source, ++seed);
    FillRandom(destination, ++seed);
    const std::vector<uint8_t> expected =
        ExpectedBySurfaces(source, destination, srcRect, dstRect, k.mode, 201);
    // Paging out comes after the expected image, whose snapshots would bring the pixels back, and
    // is asserted because the test is pointless with the ports still in memory.
    ASSERT_TRUE(PageOutNow(source));
    ASSERT_TRUE(PageOutNow(destination));
    const UInt32 sourceChanges = source->GetChangeCount();
    const UInt32 destinationChanges = destination->GetChangeCount();
    TransformBlit(source, destination, &srcRect, &dstRect, k.mode, 201);
    EXPECT_TRUE(source->HoldsPixels());
    EXPECT_TRUE(destination->HoldsPixels());
    EXPECT_TRUE(source->IsSavedToDisk()) << "the read lock left the disk copy current";
    // Once drawn on, the disk copy is out of date; if it still counted as current, a later page-in
    // could bring the old pixels back.
    EXPECT_FALSE(destination->IsSavedToDisk()) << "the write lock did not mark the pixels changed";
    EXPECT_EQ(source->GetChangeCount(), sourceChanges);
    EXPECT_EQ(destination->GetChangeCount(), destinationChanges + 1);
    EXPECT_EQ(Snapshot(destination).bytes, expected);
  }
}

// A copy mode CopyModeToQDMode refuses: -1 with the destination's colours, the current port and
// the locks as they were, on both ways to the Toolbox copy.
TEST_F(WarpPortTest, RefusedCopyModeRestoresTheDrawingState) {
  const Rect r = MakeRect(0, 0, 8, 8);
  // ARGB goes to the Toolbox copy because of the copy mode, the 16-bit source because of its
  // format.
  for (PixelFormat sf : {kPixelFormatARGB, kPixelFormat16}) {
    for (TransformCopyMode mode : {11, -1}) {
      SCOPED_TRACE(::testing::Message() << "source " << sf << " copy mode " << mode);
      GrPortPtr source = NewPortAt(r, sf), destination = NewPortAt(r, kPixelFormatBGRA);
      FillRandom(destination, 5);
      SetForeColorOf(destination, kRed);
      const std::vector<uint8_t> before = Snapshot(destination).bytes;
      CGrafPtr port = nullptr;
      GDHandle device = nullptr;
      GetGWorld(&port, &device);
      // The refusal is an exception, so the colours, current port, device and locks have to be
      // restored while it unwinds.
      EXPECT_EQ(ThrownCode([&] { TransformBlit(source, destination, &r, &r, mode, 201); }),
                kGenericError);
      CGrafPtr portAfter = nullptr;
      GDHandle deviceAfter = nullptr;
      GetGWorld(&portAfter, &deviceAfter);
      EXPECT_EQ(portAfter, port);
      EXPECT_EQ(deviceAfter, device);
      EXPECT_EQ(source->GetLockCount(), 0);
      EXPECT_EQ(destination->GetLockCount(), 0);
      // ForeColorOf changes the current port itself, so it comes after the port and device were
      // compared.
      const RGBColor fore = ForeColorOf(destination);
      EXPECT_TRUE(fore.red == kRed.red && fore.green == kRed.green && fore.blue == kRed.blue);
      EXPECT_EQ(Snapshot(destination).bytes, before);
    }
  }
}

}  // namespace
