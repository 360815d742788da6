// The resampling engine through real graphic ports: the identity copy, equality with the surface
// form, what ends or refuses a call before anything is locked, and paging.

#include <algorithm>
#include <random>
#include <vector>

#include "graphics/StLockPxls.h"
#include "pixel/resample/ResampleBlitPort.h"
#include "tests/graphics/GraphicPortTestSupport.h"
#include "tests/graphics/PortPixelsTestSupport.h"
#include "tests/pixel/resample/ResampleTestSupport.h"

namespace {

using namespace port_test;

using resample_test::Affine;
using resample_test::Identity;

// Draws random pixels from one port to another and checks the result against bytes obtained
// without the port form of the blit. Those come from a copy made by hand or from the surface form
// run on snapshots, which the wrapper here turns into surfaces that borrow the snapshot's bytes.
// Change counts, lock counts and whether a port holds pixels then show which locks were taken.
// Snapshots for the expected result have to be made before the blit, since it alters the
// destination.
ResampleSurface SurfaceOver(PortBytes& b, const GrPortPtr& p) {
  return ResampleSurface{b.bytes.data(), b.rowBytes, uint32_t(p->GetPixelFormat()),
                         int16_t(p->GetPixelSize()), p->Bounds()};
}

// The defaults describe a plain copy: identity matrix, full opacity, outside pixel 0 and a clip
// spanning the 16-bit plane, so that the port's own bounds do the limiting. A test sets just what
// it varies.
struct Call {
  CompositeOp op = 201;
  int32_t sampler = 0;
  Matrix3x3d matrix = Identity();
  Rect clip = {-32768, -32768, 32767, 32767};
  uint32_t opacity = 255;
  uint32_t outside = 0;
};

// The fixed arguments must stay the same as in ExpectedBySurfaces, or the two forms would be
// compared on different calls.
void BlitPorts(const GrPortPtr& s, const GrPortPtr& d, const Call& c) {
  ResampleBlit(s, d, c.sampler, &c.matrix, 1, &c.clip, c.opacity, 0, c.outside, 1, nullptr, 0, 0.0,
               c.op);
}

// Draws into a snapshot, so the real destination keeps its pixels for the blit that follows. Both
// snapshots are locals that outlive the call, because the surfaces merely point into them.
std::vector<uint8_t> ExpectedBySurfaces(const GrPortPtr& s, const GrPortPtr& d, const Call& c) {
  PortBytes sb = Snapshot(s), db = Snapshot(d);
  ResampleBlit(SurfaceOver(sb, s), SurfaceOver(db, d), c.sampler, &c.matrix, 1, &c.clip, c.opacity,
               0, c.outside, 1, nullptr, 0, 0.0, c.op);
  return db.bytes;
}

using ResamplePortTest = PortTest;

// Ports at (left 100, top 50): pixel (x, y) takes source pixel (x, y), byte-reversed between the
// two layouts; the row padding stays.
TEST_F(ResamplePortTest, IdentityCopyInEveryFormatPair) {
  const PixelFormat formats[] = {kPixelFormatARGB, kPixelFormatBGRA};
  const Rect bounds = MakeRect(50, 100, 63, 109);
  uint32_t seed = 1;
  for (PixelFormat sf : formats) {
    for (PixelFormat df : formats) {
      // With the identity matrix every position has fraction 0, where bilinear reads a single
      // pixel, so both samplers must give the same copy.
      for (int32_t sampler : {0, 1}) {
        SCOPED_TRACE(::testing::Message() << sf << " to " << df << " sampler " << sampler);
        GrPortPtr source = NewPortAt(bounds, sf), destination = NewPortAt(bounds, df);
        FillRandom(source, ++seed);
        FillRandom(destination, ++seed);
        const PortBytes s = Snapshot(source);
        PortBytes expected = Snapshot(destination);
        for (int y = 0; y < destination->GetHeight(); ++y) {
          for (int x = 0; x < destination->GetWidth(); ++x) {
            const uint8_t* from = &s.bytes[size_t(y * s.rowBytes + 4 * x)];
            uint8_t* to = &expected.bytes[size_t(y * expected.rowBytes + 4 * x)];
            // For unlike layouts bytes 10, 20, 30, 40 arrive as 40, 30, 20, 10; for like ones they
            // stay in order.
            for (int i = 0; i < 4; ++i) to[i] = from[sf == df ? i : 3 - i];
          }
        }
        // Read after the fills so that these don't count. The snapshot after the blit falls inside
        // the measured span, so the exact counts below also rely on it adding nothing.
        const UInt32 sourceChanges = source->GetChangeCount();
        const UInt32 destinationChanges = destination->GetChangeCount();
        Call c;
        c.sampler = sampler;
        BlitPorts(source, destination, c);
        EXPECT_EQ(Snapshot(destination).bytes, expected.bytes);
        EXPECT_EQ(source->GetChangeCount(), sourceChanges);
        EXPECT_EQ(destination->GetChangeCount(), destinationChanges + 1) << "one write lock";
        EXPECT_EQ(source->GetLockCount(), 0);
        EXPECT_EQ(destination->GetLockCount(), 0);
      }
    }
  }
}

TEST_F(ResamplePortTest, PortsGiveTheSurfaceFormsPixels) {
  // 0.8 and 0.6 are a cosine and sine (0.64 + 0.36 = 1), so the matrices built from them turn
  // without scaling.
  const double c = 0.8, s = 0.6;
  const struct {
    CompositeOp op;
    int32_t sampler;
    Matrix3x3d matrix;
  } cases[] = {
      {201, 1, Affine(c, s, -3.25, -s, c, 9.5)},
      {1, 0, Affine(c, s, -3.25, -s, c, 9.5)},
      {6, 1, Affine(0.7, 0.0, 2.0, 0.1, 1.3, -1.0)},
      {13, 0, Affine(1.0, 0.0, 0.5, 0.0, 1.0, 0.5)},  // drawn as the copy
  };
  uint32_t seed = 40;
  for (PixelFormat sf : {kPixelFormatARGB, kPixelFormatBGRA}) {
    for (const auto& k : cases) {
      SCOPED_TRACE(::testing::Message() << "op " << k.op << " from " << sf);
      GrPortPtr source = NewPortAt(MakeRect(-3, 4, 21, 30), sf);
      GrPortPtr destination = NewPortAt(MakeRect(0, 0, 26, 31), kPixelFormatBGRA);
      FillRandom(source, ++seed);
      FillRandom(destination, ++seed);
      Call call;
      call.op = k.op;
      call.sampler = k.sampler;
      call.matrix = k.matrix;
      // Cuts the port on three sides and overhangs it on the left: rows 2 to 23 and columns 0 to
      // 28 remain of 26 rows and 31 columns.
      call.clip = MakeRect(2, -5, 24, 29);
      call.opacity = 0x3C0;  // only the low byte counts
      call.outside = resample_test::Word(1, 2, 3, 4);
      const std::vector<uint8_t> expected = ExpectedBySurfaces(source, destination, call);
      ASSERT_NE(expected, Snapshot(destination).bytes) << "the case draws nothing";
      BlitPorts(source, destination, call);
      EXPECT_EQ(Snapshot(destination).bytes, expected);
    }
  }
}

// Calls that draw nothing or throw leave the destination unlocked: its change count stays.
TEST_F(ResamplePortTest, CallsEndedOrRefusedBeforeAnyLock) {
  const Rect bounds = MakeRect(0, 0, 96, 128);
  struct Case {
    const char* what;
    PixelFormat source, destination;  // 0: an empty handle
    CompositeOp op;
    Matrix3x3d matrix;
    Rect clip;
    SInt32 code;
  };
  const Matrix3x3d id = Identity(), singular = Affine(0, 0, 0, 0, 0, 0);
  // The rows pin the order of the checks as well as the codes. A grey source ends the call before
  // the missing destination is noticed; a clip starting at column 130, beside a port 128 wide,
  // ends it before the singular matrix is; an empty clip gives the matrix error even with the
  // identity.
  const Case cases[] = {
      {"grey source", kPixelFormatGrey, kPixelFormatBGRA, 201, id, bounds, 0},
      {"grey destination", kPixelFormatBGRA, kPixelFormatGrey, 204, id, bounds, 0},
      {"grey source, no destination", kPixelFormatGrey, 0, 201, id, bounds, 0},
      {"16-bit destination, a code drawn as the copy", kPixelFormatARGB, kPixelFormat16, 13, id,
       bounds, 0},
      {"8-bit destination, multiply", kPixelFormatARGB, kPixelFormat8, 6, id, bounds, 0},
      {"no source", 0, kPixelFormatBGRA, 201, id, bounds, kNilPointerError},
      {"no destination", kPixelFormatBGRA, 0, 201, id, bounds, kNilPointerError},
      {"no destination, multiply", kPixelFormatARGB, 0, 6, id, bounds, kNilPointerError},
      {"singular matrix", kPixelFormatBGRA, kPixelFormatBGRA, 201, singular, bounds,
       kSingularMatrixError},
      {"singular matrix, multiply", kPixelFormatARGB, kPixelFormatARGB, 6, singular, bounds,
       kSingularMatrixError},
      {"singular matrix, clip beside the port", kPixelFormatBGRA, kPixelFormatBGRA, 201, singular,
       MakeRect(0, 130, 20, 150), 0},
      {"empty clip", kPixelFormatBGRA, kPixelFormatBGRA, 201, id, MakeRect(5, 5, 5, 9),
       kSingularMatrixError},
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
      before = Snapshot(destination).bytes;
      changes = destination->GetChangeCount();
    }
    // Even a lazy lock starts a page-in: ports paged out must stay out.
    const bool sourceOut = source && PageOutNow(source);
    const bool destinationOut = destination && PageOutNow(destination);
    Call c;
    c.op = k.op;
    c.matrix = k.matrix;
    c.clip = k.clip;
    EXPECT_EQ(ThrownCode([&] { BlitPorts(source, destination, c); }), k.code);
    // A port that could not be paged out proves nothing, so the flag switches the check off. These
    // checks come before the closing snapshot, which has to read the pixels.
    EXPECT_FALSE(sourceOut && source->HoldsPixels()) << "the source was paged in";
    if (destination) {
      EXPECT_FALSE(destinationOut && destination->HoldsPixels()) << "the destination was paged in";
      EXPECT_EQ(destination->GetChangeCount(), changes) << "a write lock was taken";
      EXPECT_EQ(destination->GetLockCount(), 0);
      EXPECT_EQ(Snapshot(destination).bytes, before);
    }
    if (source) {
      EXPECT_EQ(source->GetLockCount(), 0);
    }
  }
}

TEST_F(ResamplePortTest, APagedOutSourceIsPagedInAndCopied) {
  const SInt16 w = 128, h = 64;
  // Room for exactly three ports: 3 x 128 x 64 x 4 = 98304 bytes, 32768 each. The fourth must push
  // one out.
  SetGWorldBudgetForTesting(3u * w * h * 4);
  GrPortPtr source = NewPort(w, h), destination = NewPort(w, h), other = NewPort(w, h);
  FillRandom(source, 11);
  FillRandom(destination, 12);
  const PortBytes sourceBytes = Snapshot(source);
  // Makes the source the port used longest ago, hence the one to go when the newcomer needs room.
  destination->Touch();
  other->Touch();
  GrPortPtr newcomer = NewPort(w, h);
  ASSERT_FALSE(source->HoldsPixels());
  const UInt32 sourceChanges = source->GetChangeCount();
  BlitPorts(source, destination, Call{});
  EXPECT_TRUE(source->HoldsPixels());
  EXPECT_EQ(source->GetChangeCount(), sourceChanges);
  EXPECT_TRUE(source->IsSavedToDisk()) << "the read lock left the disk copy current";
  const PortBytes copied = Snapshot(destination);
  // Only the 4 * 128 = 512 pixel bytes of a row are compared, each row found by its own port's row
  // bytes, because padding is not copied.
  for (int y = 0; y < h; ++y) {
    EXPECT_TRUE(std::equal(sourceBytes.bytes.begin() + y * sourceBytes.rowBytes,
                           sourceBytes.bytes.begin() + y * sourceBytes.rowBytes + 4 * w,
                           copied.bytes.begin() + y * copied.rowBytes))
        << "row " << y;
  }
}

}  // namespace
