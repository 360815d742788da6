// Port copies with the transform-blit engine handed, as the program runs them: which copies the
// engine takes and which stay with CopyBits, told apart by pixels the two make differently, and the
// port utilities that need the engine's own operations.
#include <vector>

#include "graphics/PortUtilities.h"
#include "graphics/StLockPxls.h"
#include "pixel/warp/TransformBlitPort.h"
#include "tests/graphics/GraphicPortTestSupport.h"

namespace {

class EngineCopyTest : public PortTest {
 protected:
  // Every pixel of a port set to one value: four bytes in memory order, or one grey byte.
  static void Fill(const GrPortPtr& p, std::vector<UInt8> pixel) {
    StPxlAccess<UInt8> access(p, kLockWrite);
    const size_t n = pixel.size();
    for (SInt32 v = p->Bounds().top; v < p->Bounds().bottom; ++v)
      for (SInt32 h = 0; h < p->GetWidth(); ++h)
        for (size_t i = 0; i < n; ++i) access.Row(v)[size_t(h) * n + i] = pixel[i];
  }
  static std::vector<UInt8> Read(const GrPortPtr& p, SInt32 h, SInt32 v) {
    const size_t n = size_t(p->GetPixelDepth() / 8);
    StPxlReader<UInt8> reader(p);
    const UInt8* px = reader.Row(v) + size_t(h - p->Bounds().left) * n;
    return std::vector<UInt8>(px, px + n);
  }
};

// A grey byte 64 stands for alpha 191 to the engine's plain copy (a black pixel) and for the grey
// level 191 to CopyBits; a transparent 'BGRA' pixel is skipped by the engine's transparent copy and
// copied by CopyBits' transparent mode (its colour is not the background's).
TEST_F(EngineCopyTest, PlainOffscreenCopiesTakeTheEngineOthersCopyBits) {
  enum Place { kInside, kStickingOut, kMasked };
  struct Case {
    const char* what;
    PixelFormat srcFormat;
    std::vector<UInt8> srcPixel;
    PixelFormat dstFormat;
    CopyMode mode;
    Place place;
    std::vector<UInt8> expected;  // the destination pixel at (1, 1)
  };
  const std::vector<UInt8> grey64 = {64};
  const std::vector<UInt8> clear = {0x33, 0x22, 0x11, 0x00};  // 'BGRA' bytes, alpha 0
  const std::vector<UInt8> opaque = {0x30, 0x20, 0x10, 0xFF};
  const Case cases[] = {
      {"grey to BGRA, copy: engine",
       kPixelFormatGrey,
       grey64,
       kPixelFormatBGRA,
       kCopyModeCopy,
       kInside,
       {0, 0, 0, 191}},
      {"grey to ARGB, copy: engine",
       kPixelFormatGrey,
       grey64,
       kPixelFormatARGB,
       kCopyModeCopy,
       kInside,
       {191, 0, 0, 0}},
      {"BGRA to grey, copy: engine",
       kPixelFormatBGRA,
       opaque,
       kPixelFormatGrey,
       kCopyModeCopy,
       kInside,
       {0}},
      {"grey to BGRA, dither: CopyBits inside the engine",
       kPixelFormatGrey,
       grey64,
       kPixelFormatBGRA,
       kCopyModeDither,
       kInside,
       {191, 191, 191, 0}},
      {"grey to BGRA, sticking out: CopyBits",
       kPixelFormatGrey,
       grey64,
       kPixelFormatBGRA,
       kCopyModeCopy,
       kStickingOut,
       {191, 191, 191, 0}},
      {"grey to BGRA, masked: CopyBits",
       kPixelFormatGrey,
       grey64,
       kPixelFormatBGRA,
       kCopyModeCopy,
       kMasked,
       {191, 191, 191, 0}},
      {"grey to 24BG: CopyBits",
       kPixelFormatGrey,
       grey64,
       kPixelFormat24BG,
       kCopyModeCopy,
       kInside,
       {191, 191, 191}},
      {"transparent BGRA pixel, transparent: engine skips it",
       kPixelFormatBGRA,
       clear,
       kPixelFormatBGRA,
       kCopyModeTransparent,
       kInside,
       {0x30, 0x20, 0x10, 0xFF}},
      {"transparent BGRA pixel, sticking out: CopyBits copies it",
       kPixelFormatBGRA,
       clear,
       kPixelFormatBGRA,
       kCopyModeTransparent,
       kStickingOut,
       {0x33, 0x22, 0x11, 0x00}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GrPortPtr src = NewPort(4, 4, c.srcFormat), dst = NewPort(4, 4, c.dstFormat);
    Fill(src, c.srcPixel);
    if (c.dstFormat == kPixelFormatBGRA) Fill(dst, opaque);
    Rect r = src->Bounds();
    Rect to = c.place == kStickingOut ? MakeRect(0, 0, 4, 5) : r;
    RgnHandle mask = nullptr;
    if (c.place == kMasked) {
      mask = NewRgn();
      RectRgn(mask, &r);
    }
    src->CopyTo(dst, r, to, c.mode, mask, TransformBlitEngine);
    if (mask) DisposeRgn(mask);
    EXPECT_EQ(Read(dst, 1, 1), c.expected);
  }
}

TEST_F(EngineCopyTest, EngineCopiesScaleAndLeaveColoursAndPortsAsFound) {
  GrPortPtr src = NewPort(2, 2), dst = NewPort(4, 4);
  {
    StPxlAccess<UInt32> s(src, kLockWrite);
    s.Pixel(0, 0) = 0x11111111;
    s.Pixel(1, 0) = 0x22222222;
    s.Pixel(0, 1) = 0x33333333;
    s.Pixel(1, 1) = 0x44444444;
  }
  const RGBColor red = {65535, 0, 0}, green = {0, 65535, 0};
  dst->RGBForeColor(red);
  dst->RGBBackColor(green);
  CGrafPtr before = nullptr;
  GDHandle device = nullptr;
  GetGWorld(&before, &device);
  const UInt32 changes = dst->GetChangeCount();

  src->CopyTo(dst, src->Bounds(), dst->Bounds(), kCopyModeCopy, nullptr, TransformBlitEngine);

  StPxlReader<UInt32> d(dst);
  const UInt32 expected[4][4] = {{0x11111111, 0x11111111, 0x22222222, 0x22222222},
                                 {0x11111111, 0x11111111, 0x22222222, 0x22222222},
                                 {0x33333333, 0x33333333, 0x44444444, 0x44444444},
                                 {0x33333333, 0x33333333, 0x44444444, 0x44444444}};
  for (SInt32 v = 0; v < 4; ++v)
    for (SInt32 h = 0; h < 4; ++h) EXPECT_EQ(d.Pixel(h, v), expected[v][h]) << h << "," << v;
  RGBColor f, b;
  dst->GetForeColor(&f);
  dst->GetBackColor(&b);
  EXPECT_EQ(f.red, 65535);
  EXPECT_EQ(f.green, 0);
  EXPECT_EQ(b.green, 65535);
  EXPECT_EQ(b.red, 0);
  CGrafPtr after = nullptr;
  GetGWorld(&after, &device);
  EXPECT_EQ(after, before);
  EXPECT_EQ(dst->GetChangeCount(), changes + 1);
  EXPECT_EQ(dst->GetLockCount(), 1) << "only the reader above";
}

// Colour premultiplied against a background comes back as straight colour, by the port's own
// alpha; the alpha itself is kept.
TEST_F(EngineCopyTest, CompositeWithColorTakesTheBackgroundOut) {
  struct Case {
    const char* what;
    PixelFormat format;
    RGBColor background;
    UInt8 alpha, stored;
    UInt8 expected;
  };
  const Case cases[] = {
      {"opaque: unchanged", kPixelFormatBGRA, {65535, 65535, 65535}, 255, 77, 77},
      {"half over white", kPixelFormatBGRA, {65535, 65535, 65535}, 128, 191, 128},
      {"half over black", kPixelFormatBGRA, {0, 0, 0}, 128, 64, 128},
      {"half over black in ARGB", kPixelFormatARGB, {0, 0, 0}, 128, 64, 128},
      {"darker than the background would allow: 0",
       kPixelFormatBGRA,
       {65535, 65535, 65535},
       128,
       100,
       0},
      {"transparent: what is left above the background",
       kPixelFormatBGRA,
       {0x4040, 0x4040, 0x4040},
       0,
       100,
       36},
      {"capped at 255", kPixelFormatBGRA, {0, 0, 0}, 64, 200, 255},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GrPortPtr p = NewPort(3, 2, c.format);
    const bool bgra = c.format == kPixelFormatBGRA;
    Fill(p, bgra ? std::vector<UInt8>{c.stored, c.stored, c.stored, c.alpha}
                 : std::vector<UInt8>{c.alpha, c.stored, c.stored, c.stored});
    CompositeWithColor(p, c.background);
    const std::vector<UInt8> want =
        bgra ? std::vector<UInt8>{c.expected, c.expected, c.expected, c.alpha}
             : std::vector<UInt8>{c.alpha, c.expected, c.expected, c.expected};
    EXPECT_EQ(Read(p, 2, 1), want);
  }
  GrPortPtr grey = NewPort(2, 2, kPixelFormatGrey);
  EXPECT_EQ(ThrownCode([&] { CompositeWithColor(grey, kWhiteColor); }), -1);
  EXPECT_EQ(ThrownCode([&] { CompositeWithColor(EmptyGrPortPtr(), kWhiteColor); }), 'nilP');
}

// The alpha of a 32-bit copy that changes size is scaled on its own: at every ratio each pixel's
// alpha comes from the same source pixel as its colour. The grey ports it goes through come from
// the reuse pool, holding what earlier cases left in them.
TEST_F(EngineCopyTest, RectCopiesCarryTheAlphaWithTheColourAtAnyRatio) {
  struct Case {
    SInt16 srcW, dstW;
  };
  for (Case c : {Case{4, 2}, Case{2, 4}, Case{6, 4}, Case{4, 6}, Case{5, 3}}) {
    SCOPED_TRACE(testing::Message() << c.srcW << " to " << c.dstW);
    GrPortPtr src = NewPort(c.srcW, c.srcW), dst = NewPort(c.dstW, c.dstW);
    {
      StPxlAccess<UInt8> s(src, kLockWrite);
      for (SInt32 v = 0; v < c.srcW; ++v)
        for (SInt32 h = 0; h < c.srcW; ++h) {
          UInt8* px = s.Row(v) + 4 * h;
          px[0] = px[1] = px[2] = px[3] = UInt8(10 * (h + 1) + v);
        }
    }
    Fill(dst, {0, 0, 0, 7});
    CopyGrPortRect(src, dst, src->Bounds(), dst->Bounds());
    for (SInt32 v = 0; v < c.dstW; ++v)
      for (SInt32 h = 0; h < c.dstW; ++h) {
        const std::vector<UInt8> px = Read(dst, h, v);
        EXPECT_EQ(px[3], px[2]) << "pixel " << h << "," << v;
      }
  }
}

}  // namespace
