// The compositor through real graphic ports: what it refuses before locking, that it equals the
// surface form on the same pixels, and what the locks do to paging and change counts.

#include <cstring>
#include <random>
#include <stdexcept>
#include <vector>

#include "graphics/StLockPxls.h"
#include "pixel/xfer/TransferModeCompositePort.h"
#include "tests/graphics/GraphicPortTestSupport.h"
#include "tests/graphics/PortPixelsTestSupport.h"

namespace {

using namespace port_test;

// Each test fills real ports with seeded random pixels, runs TransferModeComposite on them, then
// looks at the pixels, the lock and change counts and whether the ports hold their pixels in
// memory. For expected pixels, Snapshot copies a port's bytes, SurfaceOver wraps the copy in a
// surface with the port's format and bounds, and the surface form composites there. That must
// happen before the ports are composited, because the destination is overwritten in place. The
// remaining tests cover refused calls, bytes per pixel, paging under a small budget and an
// interrupt thrown midway.
XferSurface SurfaceOver(PortBytes& b, const GrPortPtr& p) {
  XferSurface s;
  // The surface borrows the bytes, so the PortBytes must outlive it and its vector must not be
  // resized meanwhile.
  s.mBaseAddr = b.bytes.data();
  s.mRowBytes = b.rowBytes;
  s.mPixelFormat = OSType(p->GetPixelFormat());
  s.mPixelSize = p->GetPixelSize();
  s.mBounds = p->Bounds();
  return s;
}

// What the surface form makes of the destination from the ports' present pixels.
std::vector<uint8_t> ExpectedBySurfaces(const GrPortPtr& source, const GrPortPtr& destination,
                                        float opacity, const Rect& area, CompositeWeights w,
                                        bool invert, CompositeOp op) {
  // Both snapshots are copies, so the ports stay as they were; the surface form writes into `db`,
  // whose bytes are the result.
  PortBytes sb = Snapshot(source), db = Snapshot(destination);
  const XferSurface s = SurfaceOver(sb, source);
  XferSurface d = SurfaceOver(db, destination);
  TransferModeCompositeSurfaces(&s, &d, opacity, area, w.mBytes, 0, invert, nullptr, op);
  return db.bytes;
}

// Four different values, so a weight applied to the wrong channel can show up in the pixels.
constexpr CompositeWeights kWeights = {{40, 90, 160, 230}};

using XferPortTest = PortTest;

TEST_F(XferPortTest, CodesWithoutAnOperationTouchNoPort) {
  GrPortPtr source = NewPort(64, 48), destination = NewPort(64, 48);
  FillRandom(source, 1);
  FillRandom(destination, 2);
  const PortBytes before = Snapshot(destination);
  const UInt32 changes = destination->GetChangeCount();
  ASSERT_TRUE(PageOutNow(source));  // and stays out: nothing is locked
  const Rect area = destination->Bounds();
  // Values between, beyond and below the usable codes, negatives included; -201 is here because
  // 201 itself is an operation.
  for (CompositeOp op : {0, 4, 11, 32, 99, 106, 199, 218, 223, 225, -1, -201}) {
    SCOPED_TRACE(op);
    GrPortPtr none;
    // With three empty handles a valid code throws kNilPointerError, as the next test shows, so
    // silence here proves that the code is looked at before the handles.
    EXPECT_NO_THROW(
        TransferModeComposite(none, none, none, 1.0f, area, kWeights, 0, 0, nullptr, op));
    // The same codes with usable ports: a lock would bring the source back into memory or raise
    // the destination's change count.
    TransferModeComposite(source, none, destination, 1.0f, area, kWeights, 0, 0, nullptr, op);
    EXPECT_FALSE(source->HoldsPixels());
    EXPECT_EQ(destination->GetChangeCount(), changes);
  }
  EXPECT_EQ(Snapshot(destination).bytes, before.bytes);
}

// Valid codes are used here, so a throw can come only from the ports. The state checks follow the
// loop over codes and so cover all four attempts on the same pair of ports.
TEST_F(XferPortTest, RefusalsComeBeforeAnyLock) {
  struct Case {
    const char* what;
    PixelFormat source;  // 0: an empty handle
    PixelFormat destination;
    SInt32 code;
  };
  // The third row has two faults at once and expects the nil code, which fixes the order: handles
  // are checked before formats.
  const Case cases[] = {
      {"empty source", 0, kPixelFormatBGRA, kNilPointerError},
      {"empty destination", kPixelFormatARGB, 0, kNilPointerError},
      {"empty source before a grey destination", 0, kPixelFormatGrey, kNilPointerError},
      {"grey mattes", kPixelFormatGrey, kPixelFormatGrey, kGenericError},
      {"grey source", kPixelFormatGrey, kPixelFormatBGRA, kGenericError},
      {"grey destination", kPixelFormatARGB, kPixelFormatGrey, kGenericError},
      {"8 bits", kPixelFormat8, kPixelFormat8, kGenericError},
      {"16 bits", kPixelFormat16, kPixelFormat16, kGenericError},
      {"1 bit", kPixelFormat1, kPixelFormat1, kGenericError},
      {"depths differ", kPixelFormatBGRA, kPixelFormat16, kGenericError},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GrPortPtr source, destination, none;
    if (c.source != 0) source = NewPort(128, 96, c.source);
    if (c.destination != 0) destination = NewPort(128, 96, c.destination);
    const UInt32 changes = destination ? destination->GetChangeCount() : 0;
    // Even a lazy lock starts a page-in: ports paged out must stay out.
    const bool sourceOut = source && PageOutNow(source);
    // Remembers whether the page-out worked, since a port that never left memory would say nothing
    // about being paged in.
    const bool destinationOut = destination && PageOutNow(destination);
    const Rect area = MakeRect(0, 0, 96, 128);
    for (CompositeOp op : {1, 6, 100, 201}) {
      EXPECT_EQ(ThrownCode([&] {
                  TransferModeComposite(source, none, destination, 1.0f, area, kWeights, 0, 0,
                                        nullptr, op);
                }),
                c.code)
          << op;
    }
    if (destination) {
      EXPECT_EQ(destination->GetChangeCount(), changes) << "a write lock was taken";
      EXPECT_EQ(destination->GetLockCount(), 0);
      EXPECT_FALSE(destinationOut && destination->HoldsPixels()) << "the destination was paged in";
    }
    EXPECT_FALSE(sourceOut && source->HoldsPixels()) << "the source was paged in";
    if (source) {
      EXPECT_EQ(source->GetLockCount(), 0);
    }
  }
}

TEST_F(XferPortTest, BytesPerPixelByDepth) {
  const struct {
    PixelFormat format;
    SInt32 size, bytes;  // bytes 0: refused with -1
  } cases[] = {{kPixelFormat1, 1, 0},   {kPixelFormat8, 8, 1},     {kPixelFormatGrey, 8, 1},
               {kPixelFormat16, 16, 2}, {kPixelFormatARGB, 32, 4}, {kPixelFormatBGRA, 32, 4}};
  for (const auto& c : cases) {
    GrPortPtr p = NewPort(16, 16, c.format);
    EXPECT_EQ(p->GetPixelSize(), c.size) << c.format;
    EXPECT_EQ(p->GetPixelFormat(), c.format);
    // A 1-bit pixel fills no whole byte, so there is no count to return and the call throws
    // instead.
    if (c.bytes == 0) {
      EXPECT_EQ(ThrownCode([&] { p->GetBytesPerPixel(); }), kGenericError) << c.format;
    } else {
      EXPECT_EQ(p->GetBytesPerPixel(), c.bytes) << c.format;
    }
  }
}

// Offset bounds and an area that overhangs both ports, in every format pair, with an extra port
// that would be refused if it were read.
TEST_F(XferPortTest, PortsGiveTheSurfaceFormsPixels) {
  const PixelFormat formats[] = {kPixelFormatARGB, kPixelFormatBGRA};
  const struct {
    CompositeOp op;
    float opacity;
    bool invert;
  } cases[] = {{1, 0.6f, false},   {6, 1.0f, false},   {7, 0.5f, true},   {12, 0.8f, false},
               {22, 0.7f, false},  {100, 1.0f, false}, {104, 1.0f, true}, {201, 1.0f, false},
               {205, 0.4f, false}, {215, 0.3f, false}};
  GrPortPtr extra = NewPort(8, 8, kPixelFormatGrey);
  // MakeRect takes top, left, bottom, right. The source spans rows 3 to 28 and columns 2 to 21,
  // the destination rows -2 to 23 and columns 0 to 27, so with this area the common part is rows 3
  // to 23 and columns 5 to 21: 20 rows of 16 pixels.
  const Rect area = MakeRect(-4, 5, 40, 30);
  uint32_t seed = 10;
  for (PixelFormat sf : formats) {
    for (PixelFormat df : formats) {
      for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "op " << c.op << " " << sf << " to " << df);
        GrPortPtr source = NewPortAt(MakeRect(3, 2, 28, 21), sf);
        GrPortPtr destination = NewPortAt(MakeRect(-2, 0, 23, 27), df);
        // Two formats each way and ten cases make 40 rounds with two fills each, so seeds 11 to 90
        // are used once.
        FillRandom(source, ++seed);
        FillRandom(destination, ++seed);
        const std::vector<uint8_t> expected =
            ExpectedBySurfaces(source, destination, c.opacity, area, kWeights, c.invert, c.op);
        // Without this, a compositor that did nothing would pass whenever the expected pixels
        // equal the old ones.
        ASSERT_NE(expected, Snapshot(destination).bytes) << "the case composites nothing";
        const UInt32 sourceChanges = source->GetChangeCount();
        const UInt32 destinationChanges = destination->GetChangeCount();
        // ExpectedBySurfaces passes 0 where this call passes 12345, so equal pixels also show that
        // the argument does not affect these operations.
        TransferModeComposite(source, extra, destination, c.opacity, area, kWeights, 12345,
                              c.invert, nullptr, c.op);
        EXPECT_EQ(Snapshot(destination).bytes, expected);
        EXPECT_EQ(source->GetChangeCount(), sourceChanges);
        EXPECT_EQ(destination->GetChangeCount(), destinationChanges + 1) << "one write lock";
        EXPECT_EQ(source->GetLockCount(), 0);
        EXPECT_EQ(destination->GetLockCount(), 0);
      }
    }
  }
}

// The combine node fades a layer frame's alpha in place: one port as both source and destination.
TEST_F(XferPortTest, OnePortAsSourceAndDestination) {
  GrPortPtr frame = NewPort(33, 20);
  FillRandom(frame, 77);
  PortBytes b = Snapshot(frame);
  XferSurface s = SurfaceOver(b, frame);
  const Rect area = frame->Bounds();
  // The same surface is passed twice so that the expected pixels come from the same in-place
  // reading and writing as the port call below.
  TransferModeCompositeSurfaces(&s, &s, 0.45f, area, nullptr, 0, false, nullptr,
                                kCompositeOpCopyFaded);
  GrPortPtr none;
  TransferModeComposite(frame, none, frame, 0.45f, area, {}, 0, 0, nullptr, kCompositeOpCopyFaded);
  EXPECT_EQ(Snapshot(frame).bytes, b.bytes);
  EXPECT_EQ(frame->GetLockCount(), 0);
}

// A port pushed out by the budget is paged back in by its lock; the source's disk copy stays
// current, the destination's goes stale.
TEST_F(XferPortTest, PagedOutPortsArePagedInAndComposited) {
  const SInt16 w = 128, h = 64;
  const UInt32 frameBytes = UInt32(w) * h * 4;
  for (bool sourceOut : {true, false}) {
    SCOPED_TRACE(sourceOut ? "source paged out" : "destination paged out");
    // A frame is 128 * 64 * 4 = 32768 bytes and the budget 98304, so three ports fit exactly and a
    // fourth forces one out.
    SetGWorldBudgetForTesting(3 * frameBytes);
    GrPortPtr source = NewPort(w, h), destination = NewPort(w, h), other = NewPort(w, h);
    FillRandom(source, 5);
    FillRandom(destination, 6);
    FillRandom(other, 7);
    const Rect area = MakeRect(3, 9, 60, 120);
    // Taken before the touches below, so that reading the pixels cannot disturb the order of use
    // they set up.
    const std::vector<uint8_t> expected =
        ExpectedBySurfaces(source, destination, 0.7f, area, kWeights, false, kCompositeOpNormal);
    GrPortPtr& victim = sourceOut ? source : destination;
    (sourceOut ? destination : source)->Touch();
    other->Touch();  // the victim is now the least recently used
    GrPortPtr newcomer = NewPort(w, h);
    // These two checks stop the test if the setup failed; otherwise it could pass without any
    // paging in.
    ASSERT_FALSE(victim->HoldsPixels());
    ASSERT_TRUE(victim->IsSavedToDisk());

    GrPortPtr none;
    TransferModeComposite(source, none, destination, 0.7f, area, kWeights, 0, 0, nullptr,
                          kCompositeOpNormal);
    EXPECT_TRUE(victim->HoldsPixels());
    // Checked only when the source was the one paged out, as in the other round it need not have a
    // disk copy.
    EXPECT_TRUE(source->IsSavedToDisk() || !sourceOut) << "a read lock marked the source changed";
    EXPECT_FALSE(destination->IsSavedToDisk());
    EXPECT_EQ(Snapshot(destination).bytes, expected);
    PurgePorts(kPurgeAllBytes);
  }
}

// A type of its own, so that EXPECT_THROW cannot be satisfied by an error the compositor raises
// itself.
struct Interrupted : std::runtime_error {
  Interrupted() : std::runtime_error("interrupted") {}
};

struct StopAfterFirstRow : EvalInterruptContext {
  // Throws at the first call whatever the arguments; the row checks in the test below establish
  // that this call comes after row 0 is written.
  void Check(int32_t, int32_t) override { throw Interrupted(); }
};

TEST_F(XferPortTest, AnInterruptReleasesBothLocks) {
  GrPortPtr source = NewPort(20, 20), destination = NewPort(20, 20);
  FillRandom(source, 8);
  FillRandom(destination, 9);
  const PortBytes before = Snapshot(destination);
  StopAfterFirstRow stop;
  GrPortPtr none;
  EXPECT_THROW(TransferModeComposite(source, none, destination, 1.0f, destination->Bounds(), {}, 0,
                                     0, &stop, kCompositeOpCopy),
               Interrupted);
  EXPECT_EQ(source->GetLockCount(), 0);
  EXPECT_EQ(destination->GetLockCount(), 0);
  const PortBytes after = Snapshot(destination);
  const size_t row = size_t(after.rowBytes);
  // 20 pixels of 4 bytes make 80, which leaves out any padding at the end of the row. The next
  // check starts a full row stride in, so rows 1 to 19 must be untouched.
  EXPECT_NE(std::memcmp(after.bytes.data(), before.bytes.data(), 80), 0) << "row 0 is written";
  EXPECT_TRUE(std::equal(after.bytes.begin() + row, after.bytes.end(), before.bytes.begin() + row));
}

}  // namespace
