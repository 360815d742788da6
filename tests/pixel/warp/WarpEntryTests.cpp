// The entry's routing: every code reaches its instances or the default
// operation for all nine pairs, 223 skips grey pairs, and ports of other
// formats and other copy modes go to CopyBits.

#include <gtest/gtest.h>

#include "platform/toolbox/QuickDraw.h"
#include "tests/pixel/warp/WarpTestSupport.h"

namespace {

using namespace warp_test;

// The default operation's result for one pixel, worked by hand in the rule
// tests; here every code without instances must give the same bytes as 200
// does, in every pair.
TEST(TransformRouting, CodesWithoutInstancesTakeTheDefaultOperation) {
  std::mt19937 rng(11);
  const Rect r = R(0, 0, 4, 4);
  // The negative and very large codes would break a lookup that used the code as an array index;
  // the small ones are gaps between codes that have instances.
  for (CompositeOp op : {0,   -1,  -100000, 2,   3,   5,   6,   25,  31,  100,
                         103, 105, 202,     203, 209, 211, 215, 224, 225, 100000}) {
    // Addresses are compared, so the lookup has to hand out the one default entry itself, not an
    // equal copy of it.
    EXPECT_EQ(&warp::FindTransformOp(op), &warp::TransformDefaultOp()) << op;
    for (uint32_t sf : kFormats) {
      for (uint32_t df : kFormats) {
        Port src(sf, r), a(df, r), b(df, r);
        src.FillRandom(rng);
        a.FillRandom(rng);
        // Both destinations must start from the same bytes, because the default operation can
        // leave an old pixel standing, as it does for a source alpha of 0.
        b.CopyFrom(a);
        TransformBlit(src.P(), a.P(), &r, &r, 0, op);
        TransformBlit(src.P(), b.P(), &r, &r, 0, 200);
        EXPECT_EQ(a.Pixels(), b.Pixels()) << op << " " << FormatName(sf) << ">" << FormatName(df);
      }
    }
  }
}

// Walks the table the lookup searches: each entry must be found by its own code, which also rules
// out two entries sharing a code, since the lookup could return only one of them.
TEST(TransformRouting, CodesWithInstancesFindTheirOwn) {
  size_t count = 0;
  const warp::TransformOpEntry* entries = warp::TransformOpEntries(count);
  EXPECT_EQ(count, 16u);
  for (size_t i = 0; i < count; ++i) {
    EXPECT_EQ(&warp::FindTransformOp(entries[i].mOp), &entries[i]);
    for (int pair = 0; pair < 9; ++pair) {
      // A pair index packs two formats in base 3, so pair / 3 is one side and pair % 3 the other.
      // Grey on either side covers one row and one column of the 3x3 table, five of the nine
      // slots.
      const bool grey = pair / 3 == warp::kPairGrey || pair % 3 == warp::kPairGrey;
      // Comparing two booleans checks both directions: the five grey slots of 223 must be null,
      // and no other slot may be.
      EXPECT_EQ(entries[i].mPairs[pair] == nullptr, entries[i].mOp == 223 && grey)
          << entries[i].mOp << " " << pair;
    }
  }
}

TEST(TransformRouting, UnpremultiplyWithAGreySideLeavesTheDestination) {
  std::mt19937 rng(5);
  const Rect r = R(0, 0, 3, 3);
  for (uint32_t sf : kFormats) {
    for (uint32_t df : kFormats) {
      if (sf != kTransformFormatGrey && df != kTransformFormatGrey) continue;
      Port src(sf, r), dst(df, r);
      src.FillRandom(rng);
      dst.FillRandom(rng);
      // const auto makes this a copy of the bytes, so the blit below cannot change what it is
      // compared with.
      const auto before = dst.Pixels();
      TransformBlit(src.P(), dst.P(), &r, &r, 0, 223);
      EXPECT_EQ(dst.Pixels(), before);
    }
  }
}

// What CopyBits makes of the same copy, through worlds the test makes itself.
std::vector<uint8_t> ByCopyBits(Port& src, Port& dstTemplate, const Rect& s, const Rect& d,
                                SInt16 mode) {
  // The copy is drawn into a second port of the same format, bounds and depth, so the template
  // keeps its bytes and the caller can still blit onto it. Call this before TransformBlit: it
  // starts from the pixels the template holds at that moment.
  Port out(dstTemplate.S().mPixelFormat, dstTemplate.S().mBounds, dstTemplate.S().mDepth);
  out.CopyFrom(dstTemplate);
  GWorldPtr sw = nullptr, dw = nullptr;
  // The worlds wrap the ports' own buffers, so CopyBits writes straight into out. Disposing of
  // them later leaves those buffers alone, as they belong to the ports.
  EXPECT_EQ(NewGWorldFromPtr(&sw, src.S().mPixelFormat, &src.S().mBounds, nullptr, nullptr, 0,
                             static_cast<Ptr>(src.S().mBaseAddr), src.S().mRowBytes),
            noErr);
  EXPECT_EQ(NewGWorldFromPtr(&dw, out.S().mPixelFormat, &out.S().mBounds, nullptr, nullptr, 0,
                             static_cast<Ptr>(out.S().mBaseAddr), out.S().mRowBytes),
            noErr);
  CopyBits(GetPortBitMapForCopyBits(sw), GetPortBitMapForCopyBits(dw), &s, &d, mode, nullptr);
  DisposeGWorld(sw);
  DisposeGWorld(dw);
  return out.Pixels();
}

TEST(TransformRouting, OtherFormatsGoToCopyBitsWhateverTheOperation) {
  std::mt19937 rng(9);
  const Rect r = R(0, 0, 6, 8);
  // Twice r on both axes. Between two handled formats off the screen this ratio would take the
  // integral path, so the format alone sends the copy to CopyBits.
  const Rect big = R(0, 0, 12, 16);
  for (uint32_t other : {uint32_t(1), uint32_t(8)}) {
    for (CompositeOp op : {201, 204, 1, 223}) {
      for (bool otherIsSource : {true, false}) {
        Port src(otherIsSource ? other : kTransformFormatBGRA, r);
        Port dst(otherIsSource ? kTransformFormatARGB : other, big);
        src.FillRandom(rng);
        dst.FillRandom(rng);
        const auto expected = ByCopyBits(src, dst, r, big, srcCopy);
        TransformBlit(src.P(), dst.P(), &r, &big, 0, op);
        EXPECT_EQ(dst.Pixels(), expected) << other << " " << op;
        EXPECT_TRUE(dst.CanariesIntact());
      }
    }
  }
}

TEST(TransformRouting, CopyModesOtherThanCopyAndTransparentGoToCopyBits) {
  std::mt19937 rng(13);
  const Rect r = R(0, 0, 4, 4);
  // The copy mode numbers are not QuickDraw's own: mode 1 stands for srcXor, which QuickDraw
  // numbers 2, and mode 3 for addMax, not srcBic. Each case therefore names its partner.
  struct ModeCase {
    TransformCopyMode mode;
    SInt16 qd;
  };
  for (const ModeCase& m :
       {ModeCase{1, srcXor}, ModeCase{8, blend}, ModeCase{10, addPin}, ModeCase{3, addMax}}) {
    Port src(kTransformFormatARGB, r), dst(kTransformFormatBGRA, r);
    src.FillRandom(rng);
    dst.FillRandom(rng);
    const auto expected = ByCopyBits(src, dst, r, r, m.qd);
    TransformBlit(src.P(), dst.P(), &r, &r, m.mode, 217);
    EXPECT_EQ(dst.Pixels(), expected) << m.mode;
  }
}

TEST(TransformRouting, ScaledCopyOntoTheScreenGoesToCopyBits) {
  std::mt19937 rng(17);
  const Rect s = R(0, 0, 3, 3), d = R(0, 0, 6, 6);
  for (TransformCopyMode mode : {0, 9}) {
    Port src(kTransformFormatARGB, s), dst(kTransformFormatARGB, d);
    src.FillRandom(rng);
    dst.FillRandom(rng);
    const auto expected = ByCopyBits(src, dst, s, d, mode == 0 ? srcCopy : transparent);
    // A surface counts as the screen when its base address equals the one registered here. The
    // setting is global, so it is cleared right after the blit; left in place, it would affect
    // later tests.
    SetTransformScreenBase(dst.S().mBaseAddr);
    TransformBlit(src.P(), dst.P(), &s, &d, mode, 201);
    SetTransformScreenBase(nullptr);
    EXPECT_EQ(dst.Pixels(), expected) << mode;
  }
  // At 1:1 the screen is drawn by the rule.
  Port src(kTransformFormatARGB, s), dst(kTransformFormatARGB, s);
  src.SetPx(0, 0, {0x80, 1, 2, 3});
  SetTransformScreenBase(dst.S().mBaseAddr);
  TransformBlit(src.P(), dst.P(), &s, &s, 0, 217);
  SetTransformScreenBase(nullptr);
  // Operation 217 stores 255 minus the source alpha, 255 - 0x80 = 0x7F, and takes the source
  // colour.
  EXPECT_EQ(dst.Px(0, 0), (Argb{0x7F, 1, 2, 3}));
}

TEST(TransformRouting, TransparentCopyModeDrawsAsCopy) {
  std::mt19937 rng(19);
  size_t count = 0;
  const warp::TransformOpEntry* entries = warp::TransformOpEntries(count);
  // From a 4x4 source these give ratios 1, 2 and 1.5, so modes 0 and 9 are compared on the
  // integral path and on the resampling one.
  for (const Rect& d : {R(0, 0, 4, 4), R(0, 0, 8, 8), R(0, 0, 6, 6)}) {
    for (size_t i = 0; i < count; ++i) {
      const Rect s = R(0, 0, 4, 4);
      Port src(kTransformFormatBGRA, s), a(kTransformFormatARGB, d), b(kTransformFormatARGB, d);
      src.FillRandom(rng);
      a.FillRandom(rng);
      b.CopyFrom(a);
      TransformBlit(src.P(), a.P(), &s, &d, 0, entries[i].mOp);
      TransformBlit(src.P(), b.P(), &s, &d, 9, entries[i].mOp);
      EXPECT_EQ(a.Pixels(), b.Pixels()) << entries[i].mOp;
    }
  }
}

}  // namespace
