// QuickDraw core: worlds and pixel formats, CopyBits conversions and modes, regions, drawing and
// text against golden images, pictures.
//
// Golden images live in tests/data/quickdraw as binary PPM (colour) and PGM (grey), viewable in any
// image viewer. Run with VISTREL_REGENERATE_GOLDEN=1 to rewrite them (and the PICT fuzz seeds)
// after a deliberate change, then look at them before committing.
#include "platform/toolbox/QuickDraw.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/toolbox/MacMemory.h"
#include "platform/toolbox/Pictures.h"

namespace {

// Both directories come from macros that the build defines, so the tests find their data whatever
// directory they are started in.
const std::string kData = VISTREL_QUICKDRAW_DATA;
const std::string kPictSeeds = VISTREL_PICT_SEEDS;

// Looks at the first character alone: "1" turns regeneration on, while an unset variable, an empty
// one or "true" leaves it off.
bool Regenerating() {
  const char* v = std::getenv("VISTREL_REGENERATE_GOLDEN");
  return v != nullptr && v[0] == '1';
}

// Takes left, top, right, bottom, whereas Rect stores top, left, bottom, right. R(2, 3, 4, 5)
// becomes Rect{3, 2, 5, 4}: columns 2 and 3 of rows 3 and 4.
Rect R(SInt16 l, SInt16 t, SInt16 r, SInt16 b) { return Rect{t, l, b, r}; }
bool Same(const Rect& a, const Rect& b) { return MacEqualRect(&a, &b); }

// A Pascal string from a C string.
struct PStr {
  // Byte 0 holds the length and the characters follow it without a closing zero.
  unsigned char b[256];
  explicit PStr(const char* s) {
    size_t n = std::strlen(s);
    b[0] = static_cast<unsigned char>(n);
    std::memcpy(b + 1, s, n);
  }
  // The pointer leads into this object. A temporary passed straight to a call, as in
  // DrawString(PStr("By")), lives until that call has returned.
  operator ConstStr255Param() const { return b; }
};

// A world that is disposed with the test and made current while it lives.
class World {
 public:
  // The old port is saved before the new world becomes current, so worlds in one test nest: the
  // last one declared is the current port, and locals are destroyed in reverse order, which
  // restores the ports step by step. Tests rely on this when they draw without calling Use(). A
  // failed creation is reported with EXPECT, since ASSERT cannot be used in a constructor, and
  // leaves the current port as it was.
  World(OSType format, Rect bounds, CTabHandle ctab = nullptr) {
    EXPECT_EQ(QTNewGWorld(&mWorld, format, &bounds, ctab, nullptr, 0), noErr);
    GetGWorld(&mSavedPort, &mSavedDevice);
    if (mWorld) SetGWorld(mWorld, nullptr);
  }
  // Switches ports first, so that the world being disposed is no longer the current one.
  ~World() {
    SetGWorld(mSavedPort, mSavedDevice);
    DisposeGWorld(mWorld);
  }
  // A copy would dispose the same world a second time.
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  GWorldPtr get() const { return mWorld; }
  const BitMap* bits() const { return GetPortBitMapForCopyBits(mWorld); }
  PixMapPtr pm() const { return *GetGWorldPixMap(mWorld); }
  // y counts from the first stored row, not in port coordinates: after the bounds move to top 50,
  // Row(0) is still the first row of the buffer. The row length comes from the accessor because
  // the rowBytes field also carries flags, or a sentinel for long rows.
  uint8_t* Row(int y) const {
    return reinterpret_cast<uint8_t*>(pm()->baseAddr) + size_t(y) * QTGetPixMapPtrRowBytes(pm());
  }
  // Makes the world current again without saving anything. The destructor still goes back to the
  // port found at construction.
  void Use() const { SetGWorld(mWorld, nullptr); }

 private:
  GWorldPtr mWorld = nullptr;
  CGrafPtr mSavedPort = nullptr;
  GDHandle mSavedDevice = nullptr;
};

// --- Worlds
// ---------------------------------------------------------------------------------------

TEST(GWorld, PixelsArePageAlignedAndPaddedToWholePages) {
  World w(k32BGRAPixelFormat, R(0, 0, 33, 7));
  ASSERT_NE(w.get(), nullptr);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(w.pm()->baseAddr) % kQDPageSize, 0u);
  // Rows are not padded: 33 pixels of 4 bytes take exactly 132 bytes. Other tests count on this
  // when they clear several rows with a single memset.
  EXPECT_EQ(QTGetPixMapPtrRowBytes(w.pm()), 33u * 4);
  EXPECT_EQ(GetGWorldPixelBytes(w.get()), kQDPageSize);  // 924 bytes of rows round up to one page
  EXPECT_EQ(w.pm()->cmpCount, 4);
  EXPECT_EQ(w.pm()->pixelSize, 32);
  Rect vis;
  GetRegionBounds(w.get()->visRgn, &vis);
  EXPECT_TRUE(MacEqualRect(&vis, &w.get()->portRect));
  // A rectangular region is stored as its size and bounding box alone, so this size shows that no
  // row data was added.
  EXPECT_EQ((**w.get()->visRgn).rgnSize, kRectRgnSize);
  Rect clip;
  GetRegionBounds(w.get()->clipRgn, &clip);
  // A new port's clip is wide open and not cut to the port rectangle, unlike its visible region
  // checked above.
  EXPECT_EQ(clip.left, -32768);
  EXPECT_EQ(clip.right, 32767);
}

TEST(GWorld, WideFramesKeepLongRowBytes) {
  // 5000 'BGRA' pixels need 20000 bytes a row, past the 16-bit field's 0x3FFE.
  World w(k32BGRAPixelFormat, R(0, 0, 5000, 2));
  ASSERT_NE(w.get(), nullptr);
  // The 16-bit field holds just the sentinel. The real 20,000 comes from the accessor, so code
  // that reads the field itself gets a wrong row length.
  EXPECT_EQ(UInt16(w.pm()->rowBytes), kLongRowBytesSentinel);
  EXPECT_EQ(QTGetPixMapHandleRowBytes(GetGWorldPixMap(w.get())), 20000u);
  EXPECT_TRUE(IsPixMap(w.bits()));
  RGBColor red{0xFFFF, 0, 0};
  RGBForeColor(&red);
  // A single pixel at column 4999 of row 1, whose red byte is byte 19,998 of the 20,000 in that
  // row.
  Rect last = R(4999, 1, 5000, 2);
  PaintRect(&last);
  EXPECT_EQ(w.Row(1)[4999 * 4 + 2], 0xFF);  // red byte of the last pixel of the second row
}

TEST(GWorld, FlagsOfTheRowBytesField) {
  // A bare pixel map without a world, so that the field can be set by hand.
  PixMapHandle pm = NewPixMap();
  ASSERT_NE(pm, nullptr);
  (**pm).rowBytes = SInt16(0xBFFE);  // both flag bits: masked
  EXPECT_EQ(QTGetPixMapHandleRowBytes(pm), 0x3FFEu);
  (**pm).rowBytes = kLongRowBytesSentinel;  // the sentinel without an extension stands for itself
  EXPECT_EQ(QTGetPixMapHandleRowBytes(pm), 0x3FFEu);
  DisposePixMap(pm);
}

TEST(GWorld, RefusesBadArguments) {
  // Starts as a non-null pointer, so that the null expected below must have been stored by the
  // failing call.
  GWorldPtr gw = reinterpret_cast<GWorldPtr>(1);
  // Zero wide and 10 high: one empty dimension is enough for a refusal.
  Rect empty = R(0, 0, 0, 10);
  EXPECT_EQ(QTNewGWorld(&gw, k32BGRAPixelFormat, &empty, nullptr, nullptr, 0), paramErr);
  EXPECT_EQ(gw, nullptr);
  Rect ok = R(0, 0, 4, 4);
  EXPECT_EQ(QTNewGWorld(&gw, FourCC("zzzz"), &ok, nullptr, nullptr, 0), paramErr);
  // NewGWorld takes a depth or a format, and 7 is neither.
  EXPECT_EQ(NewGWorld(&gw, 7, &ok, nullptr, nullptr, 0), paramErr);
  Rect huge = R(-32768, -32768, 32767, 32767);  // 16 GB of 'b64a'
  EXPECT_EQ(QTNewGWorld(&gw, k64ARGBPixelFormat, &huge, nullptr, nullptr, 0), paramErr);
}

TEST(GWorld, FromPtrUsesTheCallersRowsAndNeverFreesThem) {
  // Ten rows of 64 bytes for an image 10 pixels wide: the rows are longer than needed, so the
  // world has to step by the caller's 64. The filling of 0x11 shows which bytes were touched.
  std::vector<uint8_t> pixels(10 * 64, 0x11);
  Rect b = R(0, 0, 10, 10);
  GWorldPtr gw = nullptr;
  ASSERT_EQ(NewGWorldFromPtr(&gw, k8IndexedGrayPixelFormat, &b, nullptr, nullptr, 0,
                             Ptr(pixels.data()), 64),
            noErr);
  EXPECT_EQ(QTGetPixMapHandleRowBytes(GetGWorldPixMap(gw)), 64u);
  CGrafPtr savedPort;
  GDHandle savedDevice;
  GetGWorld(&savedPort, &savedDevice);
  SetGWorld(gw, nullptr);
  // One pixel at column 2 of row 3, which is byte 3 * 64 + 2 = 194 of the buffer.
  Rect cell = R(2, 3, 3, 4);
  PaintRect(&cell);  // black in grey 40 is byte 255
  SetGWorld(savedPort, savedDevice);
  DisposeGWorld(gw);
  // The buffer is read after the world is gone: the painted byte is there and its right neighbour
  // still has the filling.
  EXPECT_EQ(pixels[3 * 64 + 2], 0xFF);
  EXPECT_EQ(pixels[3 * 64 + 3], 0x11);
  // Ten 'BGRA' pixels need 40 bytes a row, so rows of 20 bytes are refused.
  EXPECT_EQ(
      NewGWorldFromPtr(&gw, k32BGRAPixelFormat, &b, nullptr, nullptr, 0, Ptr(pixels.data()), 20),
      paramErr);
}

TEST(GWorld, UpdateInPlaceKeepsPixelsAndMovesBounds) {
  World w(k32BGRAPixelFormat, R(0, 0, 8, 8));
  Ptr base = w.pm()->baseAddr;
  w.Row(0)[0] = 0x42;
  // Narrows the clip to the port, so that the wide open clip found at the end can only come from
  // the update.
  ClipRect(&w.get()->portRect);
  GWorldPtr gw = w.get();
  // Still 8 by 8 pixels. Because just the position changes, the same buffer can serve, and the
  // result flags are expected to be 0.
  Rect moved = R(100, 50, 108, 58);
  EXPECT_EQ(UpdateGWorld(&gw, 0, &moved, nullptr, nullptr, 0), 0u);
  EXPECT_EQ(gw, w.get());
  EXPECT_EQ(w.pm()->baseAddr, base);
  // The marked byte is still in the first stored row, although that row is now row 50 of the port.
  EXPECT_EQ(w.Row(0)[0], 0x42);
  EXPECT_TRUE(MacEqualRect(&gw->portRect, &moved));
  EXPECT_TRUE(MacEqualRect(&w.pm()->bounds, &moved));
  Rect clip;
  GetRegionBounds(gw->clipRgn, &clip);
  EXPECT_EQ(clip.left, -32768);
}

TEST(GWorld, LockingAndReleasingPixels) {
  World w(k32BGRAPixelFormat, R(0, 0, 16, 16));
  PixMapHandle pm = GetGWorldPixMap(w.get());
  EXPECT_EQ(GetPixelsState(pm) & pixelsLocked, 0u);
  EXPECT_TRUE(LockPixels(pm));
  EXPECT_NE(GetPixelsState(pm) & pixelsLocked, 0u);
  EXPECT_EQ(ReleaseGWorldPixels(w.get()), paramErr);  // locked
  UnlockPixels(pm);
  // Once unlocked, the pixels can go while the world itself stays. The base address is then null
  // and LockPixels answers false until ReallocateGWorldPixels has supplied a new buffer, so
  // callers have to check the result of locking.
  ASSERT_EQ(ReleaseGWorldPixels(w.get()), noErr);
  EXPECT_EQ(GetPixBaseAddr(pm), nullptr);
  EXPECT_FALSE(LockPixels(pm));
  ASSERT_EQ(ReallocateGWorldPixels(w.get()), noErr);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(GetPixBaseAddr(pm)) % kQDPageSize, 0u);
  EXPECT_TRUE(LockPixels(pm));
  UnlockPixels(pm);
}

TEST(ColorTables, BuiltInGreyAndHandMadeTables) {
  CTabHandle grey = GetCTable(40);
  ASSERT_NE(grey, nullptr);
  // ctSize is the last index, one less than the number of entries.
  EXPECT_EQ((**grey).ctSize, 255);
  EXPECT_EQ((**grey).ctTable[0].rgb.red, 0xFFFF);  // index 0 white
  EXPECT_EQ((**grey).ctTable[255].rgb.red, 0);     // index 255 black
  DisposeCTable(grey);
  // The ids are a depth alone, a depth plus 32, or a depth plus 64. Id 36 gives 36 - 32 = 4 bits
  // and 16 entries, id 72 gives 72 - 64 = 8 bits and 256 entries.
  for (SInt16 id : {1, 2, 4, 8, 33, 34, 36, 66, 68, 72}) {
    CTabHandle t = GetCTable(id);
    ASSERT_NE(t, nullptr) << id;
    int depth = id > 64 ? id - 64 : (id > 32 ? id - 32 : id);
    EXPECT_EQ((**t).ctSize + 1, 1 << depth) << id;
    DisposeCTable(t);
  }
  EXPECT_EQ(GetCTable(12345), nullptr);

  // A table made by hand, as movie code builds one: seed 0x711, entry i the grey i.
  Handle h = NewHandleClear(ColorTableHandleSize(256));
  CTabHandle hand = CTabHandle(h);
  (**hand).ctSeed = 0x711;
  (**hand).ctSize = 255;
  // Multiplying by 257 repeats the byte in both halves of the 16-bit component, so 255 becomes
  // 65,535. This table runs from black at 0 to white at 255, the reverse of the built-in grey one.
  for (int i = 0; i < 256; ++i) {
    (**hand).ctTable[i].value = SInt16(i);
    (**hand).ctTable[i].rgb = RGBColor{UInt16(i * 257), UInt16(i * 257), UInt16(i * 257)};
  }
  World indexed(k8IndexedPixelFormat, R(0, 0, 4, 1), hand);
  World bgra(k32BGRAPixelFormat, R(0, 0, 4, 1));
  const uint8_t idx[4] = {0, 1, 128, 255};
  std::memcpy(indexed.Row(0), idx, 4);
  Rect r = R(0, 0, 4, 1);
  CopyBits(indexed.bits(), bgra.bits(), &r, &r, srcCopy, nullptr);
  // With entry i the grey i, the blue byte of each 'BGRA' pixel equals its index. A conversion
  // that used a built-in table instead would give other values.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(bgra.Row(0)[i * 4], idx[i]) << i;
  DisposeCTable(hand);
}

// --- CopyBits conversions ------------------------------------------------------------------------

// Each format's pixels go to 'BGRA' and back unchanged; the 'BGRA' they pass through is given.
struct RoundTrip {
  // Also the last part of the test's name, so it must be unique and made of letters and digits.
  const char* name;
  OSType format;
  std::vector<uint8_t> raw;    // the pixels, in the format's bytes (whole bytes of a row)
  std::vector<uint32_t> argb;  // what each pixel becomes in 'BGRA', as ARGB
};

// Formats without alpha give 0 in the top byte. Packed pixels start at the high bits: 0x1B is 00
// 01 10 11, so the 2-bit row shows indexes 0 to 3 in order. Five-bit components widen by repeating
// their top bits: 0x4210 has 16 in each, and 16 * 8 + 16 / 4 = 132, which is 0x84. The colours are
// chosen to survive the way back unchanged.
std::vector<RoundTrip> RoundTrips() {
  return {
      {"1", k1MonochromePixelFormat, {0xA0}, {0x000000, 0xFFFFFF, 0x000000, 0xFFFFFF}},
      {"2", k2IndexedPixelFormat, {0x1B}, {0xFFFFFF, 0xACACAC, 0x555555, 0x000000}},
      {"4", k4IndexedPixelFormat, {0x0F, 0x6C}, {0xFFFFFF, 0x000000, 0x0000D4, 0xC0C0C0}},
      {"8", k8IndexedPixelFormat, {0, 215, 255, 5}, {0xFFFFFF, 0xEE0000, 0x000000, 0xFFFF00}},
      {"36", k4IndexedGrayPixelFormat, {0x0F, 0x7A}, {0xFFFFFF, 0x000000, 0x888888, 0x555555}},
      {"40", k8IndexedGrayPixelFormat, {0, 255, 1, 128}, {0xFFFFFF, 0x000000, 0xFEFEFE, 0x7F7F7F}},
      {"16",
       k16BE555PixelFormat,
       {0x7C, 0x00, 0x03, 0xE0, 0x00, 0x1F, 0x42, 0x10},
       {0xFF0000, 0x00FF00, 0x0000FF, 0x848484}},
      {"L555",
       k16LE555PixelFormat,
       {0x00, 0x7C, 0xE0, 0x03, 0x1F, 0x00, 0x10, 0x42},
       {0xFF0000, 0x00FF00, 0x0000FF, 0x848484}},
      {"L565",
       k16LE565PixelFormat,
       {0x00, 0xF8, 0xE0, 0x07, 0x1F, 0x00, 0x00, 0x00},
       {0xFF0000, 0x00FF00, 0x0000FF, 0x000000}},
      {"24", k24RGBPixelFormat, {1, 2, 3, 250, 251, 252}, {0x010203, 0xFAFBFC}},
      {"24BG", k24BGRPixelFormat, {1, 2, 3, 250, 251, 252}, {0x030201, 0xFCFBFA}},
      {"32", k32ARGBPixelFormat, {0x80, 1, 2, 3, 0xFF, 9, 8, 7}, {0x80010203, 0xFF090807}},
      {"BGRA", k32BGRAPixelFormat, {1, 2, 3, 0x80}, {0x80030201}},
      {"RGBA", k32RGBAPixelFormat, {1, 2, 3, 0x80}, {0x80010203}},
      {"b16g", k16GrayPixelFormat, {0x12, 0x12, 0xFF, 0xFF}, {0x121212, 0xFFFFFF}},
      {"b64a", k64ARGBPixelFormat, {0x80, 0x80, 0x01, 0x01, 0x02, 0x02, 0x03, 0x03}, {0x80010203}},
  };
}

class FormatRoundTrip : public ::testing::TestWithParam<RoundTrip> {};

TEST_P(FormatRoundTrip, ThroughBGRAAndBack) {
  const RoundTrip& t = GetParam();
  SInt16 n = SInt16(t.argb.size());
  Rect r = R(0, 0, n, 1);
  // The row is as wide as the list of expected colours, so raw has to hold exactly that many
  // pixels.
  World src(t.format, r), bgra(k32BGRAPixelFormat, r), back(t.format, r);
  ASSERT_NE(src.get(), nullptr);
  std::memcpy(src.Row(0), t.raw.data(), t.raw.size());
  CopyBits(src.bits(), bgra.bits(), &r, &r, srcCopy, nullptr);
  for (SInt16 i = 0; i < n; ++i) {
    const uint8_t* p = bgra.Row(0) + i * 4;
    // 'BGRA' is stored blue first, so the last byte is the alpha and goes to the top.
    uint32_t got = uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
    EXPECT_EQ(got, t.argb[size_t(i)]) << t.name << " pixel " << i;
  }
  CopyBits(bgra.bits(), back.bits(), &r, &r, srcCopy, nullptr);
  // Compares the given bytes and not whole rows or pages. For 1-bit pixels, 0xA0 has its four
  // pixels in the upper half, and the four unused bits must come back as 0 too.
  EXPECT_EQ(std::vector<uint8_t>(back.Row(0), back.Row(0) + t.raw.size()), t.raw) << t.name;
}

INSTANTIATE_TEST_SUITE_P(AllFormats, FormatRoundTrip, ::testing::ValuesIn(RoundTrips()),
                         [](const ::testing::TestParamInfo<RoundTrip>& info) {
                           return std::string(info.param.name);
                         });

TEST(GreyConvention, FortyIsWhiteAtZeroBlackAt255) {
  Rect r = R(0, 0, 3, 1);
  World grey(k8IndexedGrayPixelFormat, r), argb(k32ARGBPixelFormat, r),
      mono(k1MonochromePixelFormat, r);
  const uint8_t levels[3] = {0, 255, 64};
  std::memcpy(grey.Row(0), levels, 3);
  // 40 -> 32
  CopyBits(grey.bits(), argb.bits(), &r, &r, srcCopy, nullptr);
  // In 'ARGB' the red byte is the second of four, hence offsets 1, 5 and 9 for the three pixels.
  EXPECT_EQ(argb.Row(0)[1], 0xFF);  // index 0: white
  EXPECT_EQ(argb.Row(0)[5], 0x00);  // index 255: black
  EXPECT_EQ(argb.Row(0)[9], 191);   // index 64: grey 191
  // 32 -> 40
  std::memset(grey.Row(0), 0x55, 3);
  CopyBits(argb.bits(), grey.bits(), &r, &r, srcCopy, nullptr);
  EXPECT_EQ(grey.Row(0)[0], 0);
  EXPECT_EQ(grey.Row(0)[1], 255);
  EXPECT_EQ(grey.Row(0)[2], 64);
  // 40 -> 1: byte 255 becomes a set bit, byte 0 a clear one
  CopyBits(grey.bits(), mono.bits(), &r, &r, srcCopy, nullptr);
  // The mask keeps the three pixels of the row. Just the middle one, black, is set: 0x40 is 010 in
  // the top three bits. Level 64 is the light grey 191 and stays clear.
  EXPECT_EQ(mono.Row(0)[0] & 0xE0, 0x40);
}

// A copy to 1 bit sets the bit where the luma is below 128, whatever the source format; a deeper
// pixel map's region instead takes every pixel that is not white.
TEST(CopyBits, OneBitIsSetBelowHalfLuma) {
  struct Case {
    const char* what;
    uint8_t r, g, b;
    bool set;
  };
  // The order matters to the loops below: the first four rows must be greys, because the grey
  // world is filled from their red value alone, and white must stay at index 3, where the region
  // check expects its one gap.
  const Case cases[] = {
      {"grey 127", 127, 127, 127, true},
      {"grey 128", 128, 128, 128, false},
      {"black", 0, 0, 0, true},
      {"white", 255, 255, 255, false},
      {"near white", 254, 254, 254, false},
      {"red: luma 77", 255, 0, 0, true},
      {"green: luma 150", 0, 255, 0, false},
      {"blue: luma 29", 0, 0, 255, true},
      {"cyan: luma 178", 0, 255, 255, false},
  };
  const int n = int(sizeof cases / sizeof cases[0]);
  Rect r = R(0, 0, n, 1);
  World bgra(k32BGRAPixelFormat, r), grey(k8IndexedGrayPixelFormat, r),
      mono(k1MonochromePixelFormat, r);
  for (int i = 0; i < n; ++i) {
    uint8_t* px = bgra.Row(0) + 4 * i;
    px[0] = cases[i].b;
    px[1] = cases[i].g;
    px[2] = cases[i].r;
    px[3] = 0xFF;
  }
  // Pixel 0 is the top bit of byte 0. The ninth pixel, i = 8, is the top bit of byte 1.
  auto bit = [&](int i) { return ((mono.Row(0)[i >> 3] >> (7 - (i & 7))) & 1) != 0; };
  CopyBits(bgra.bits(), mono.bits(), &r, &r, srcCopy, nullptr);
  for (int i = 0; i < n; ++i) EXPECT_EQ(bit(i), cases[i].set) << "BGRA " << cases[i].what;
  // The greys through format 40, where byte 255 - level is stored.
  for (int i = 0; i < 4; ++i) grey.Row(0)[i] = uint8_t(255 - cases[i].r);
  // Clears both bytes that nine pixels take, so that bits left by the first copy cannot pass for
  // results of the second.
  std::memset(mono.Row(0), 0, 2);
  CopyBits(grey.bits(), mono.bits(), &r, &r, srcCopy, nullptr);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(bit(i), cases[i].set) << "grey 40 " << cases[i].what;
  // The region of the deep map itself: everything but the pure white pixel.
  RgnHandle rgn = NewRgn();
  ASSERT_EQ(BitMapToRegion(rgn, bgra.bits()), noErr);
  // Near white at index 4 belongs to the region although its 1-bit copy is clear, which is where
  // the two rules differ.
  for (int i = 0; i < n; ++i)
    EXPECT_EQ(PtInRgn(Point{0, SInt16(i)}, rgn), i != 3) << "region " << cases[i].what;
  DisposeRgn(rgn);
}

TEST(CopyBits, ScalesByNearestPixel) {
  World src(k8IndexedGrayPixelFormat, R(0, 0, 2, 2)), dst(k8IndexedGrayPixelFormat, R(0, 0, 5, 3));
  const uint8_t px[4] = {10, 20, 30, 40};
  std::memcpy(src.Row(0), px, 2);
  std::memcpy(src.Row(1), px + 2, 2);
  // Doubles the width and keeps the height. The destination's fifth column lies outside the
  // rectangle and must keep its 0.
  Rect s = R(0, 0, 2, 2), d = R(0, 0, 4, 2);
  CopyBits(src.bits(), dst.bits(), &s, &d, srcCopy, nullptr);
  EXPECT_EQ(std::vector<uint8_t>(dst.Row(0), dst.Row(0) + 5),
            (std::vector<uint8_t>{10, 10, 20, 20, 0}));
  EXPECT_EQ(std::vector<uint8_t>(dst.Row(1), dst.Row(1) + 5),
            (std::vector<uint8_t>{30, 30, 40, 40, 0}));
  // Shrinking takes the pixel under each destination pixel's centre.
  World wide(k8IndexedGrayPixelFormat, R(0, 0, 6, 1));
  const uint8_t ramp[6] = {1, 2, 3, 4, 5, 6};
  std::memcpy(wide.Row(0), ramp, 6);
  // Six pixels go into three in row 2. The centre of destination pixel 0 is 0.5 * 2 = 1, source
  // index 1, value 2. The next centres fall on indexes 3 and 5, values 4 and 6.
  Rect ws = R(0, 0, 6, 1), wd = R(0, 2, 3, 3);
  CopyBits(wide.bits(), dst.bits(), &ws, &wd, srcCopy, nullptr);
  EXPECT_EQ(std::vector<uint8_t>(dst.Row(2), dst.Row(2) + 3), (std::vector<uint8_t>{2, 4, 6}));
}

TEST(CopyBits, MaskRegionAndClipToBounds) {
  World src(k32BGRAPixelFormat, R(0, 0, 4, 4)), dst(k32BGRAPixelFormat, R(0, 0, 4, 4));
  // Clears four rows of 16 bytes in one go, which works because the rows follow each other without
  // padding.
  std::memset(src.Row(0), 0, 4 * 16);  // all black
  RgnHandle mask = NewRgn();
  // Covers pixels 1 and 2 of row 1. Those two turn black, while their neighbours in the row and
  // pixel 1 of the row above stay white.
  MacSetRectRgn(mask, 1, 1, 3, 2);
  Rect r = R(0, 0, 4, 4), off = R(2, 2, 6, 6);  // reaches past the destination
  CopyBits(src.bits(), dst.bits(), &r, &r, srcCopy, mask);
  for (int x = 0; x < 4; ++x) EXPECT_EQ(dst.Row(1)[x * 4], (x == 1 || x == 2) ? 0 : 0xFF) << x;
  EXPECT_EQ(dst.Row(0)[4], 0xFF);
  // Only the part from (2, 2) to (4, 4) lies inside the destination, so pixel (3, 3) turns black
  // and pixel (3, 1), above the rectangle, stays white.
  CopyBits(src.bits(), dst.bits(), &r, &off, srcCopy, nullptr);
  EXPECT_EQ(dst.Row(3)[3 * 4], 0);
  EXPECT_EQ(dst.Row(1)[3 * 4], 0xFF);
  DisposeRgn(mask);
}

TEST(CopyBits, IntoTheCurrentPortHonoursItsClip) {
  World src(k32BGRAPixelFormat, R(0, 0, 4, 4)), dst(k32BGRAPixelFormat, R(0, 0, 4, 4));
  std::memset(src.Row(0), 0, 4 * 16);
  // The clip belongs to a port and counts here because the destination is the current one.
  dst.Use();
  // Leaves columns 0 and 1 open, so column 3 must keep its white although the copy covers it.
  Rect clip = R(0, 0, 2, 4);
  ClipRect(&clip);
  Rect r = R(0, 0, 4, 4);
  CopyBits(src.bits(), dst.bits(), &r, &r, srcCopy, nullptr);
  EXPECT_EQ(dst.Row(0)[0], 0);
  EXPECT_EQ(dst.Row(0)[3 * 4], 0xFF);
}

// One pixel through a mode: source and destination 'BGRA' (given as ARGB), op colour white.
struct ModeCase {
  SInt16 mode;
  uint32_t src, dst, expected;
};

TEST(CopyBits, TransferModes) {
  // Each component is worked out alone. addOver wraps: 0xF0 + 0x20 gives 0x10, where addPin stops
  // at 0xFF. subOver takes the source from the destination and wraps as well, 0x00 - 0x01 = 0xFF,
  // where subPin ends at 0. addMax and adMin pick the larger or smaller component, so 10 50 20 and
  // 40 20 10 give 40 50 20 or 10 20 10. The top byte is expected to stay 0.
  const ModeCase cases[] = {
      {srcCopy, 0x00102030, 0x00FFFFFF, 0x00102030},
      {ditherCopy, 0x00102030, 0x00FFFFFF, 0x00102030},
      {srcOr, 0x000000FF, 0x00F0F0F0, 0x000000F0},   // black ink wins
      {srcXor, 0x00000000, 0x00F0F00F, 0x000F0FF0},  // black inverts
      {srcXor, 0x00FFFFFF, 0x00F0F00F, 0x00F0F00F},  // white leaves alone
      {srcBic, 0x00000000, 0x00123456, 0x00FFFFFF},
      {notSrcCopy, 0x00102030, 0, 0x00EFDFCF},
      {addMax, 0x00105020, 0x00402010, 0x00405020},
      {adMin, 0x00105020, 0x00402010, 0x00102010},
      {addPin, 0x00F01010, 0x00201010, 0x00FF2020},  // pinned at the op colour, white
      {subPin, 0x00101020, 0x00201010, 0x00100000},
      {addOver, 0x00F00101, 0x00200101, 0x00100202},
      {subOver, 0x00010000, 0x00000001, 0x00FF0001},
      {transparent, 0x00FFFFFF, 0x00123456, 0x00123456},  // background-coloured source skipped
      {transparent, 0x00FFFFFE, 0x00123456, 0x00FFFFFE},
  };
  for (const ModeCase& c : cases) {
    // New worlds for each case keep colours and pixels from carrying over. The destination is
    // declared last and so is the current port, whose default white background is the colour that
    // transparent skips.
    World src(k32BGRAPixelFormat, R(0, 0, 1, 1)), dst(k32BGRAPixelFormat, R(0, 0, 1, 1));
    // Stores an ARGB value blue byte first, the opposite of the gathering into got below.
    auto put = [](uint8_t* p, uint32_t v) {
      p[0] = uint8_t(v);
      p[1] = uint8_t(v >> 8);
      p[2] = uint8_t(v >> 16);
      p[3] = uint8_t(v >> 24);
    };
    put(src.Row(0), c.src);
    put(dst.Row(0), c.dst);
    Rect r = R(0, 0, 1, 1);
    CopyBits(src.bits(), dst.bits(), &r, &r, c.mode, nullptr);
    const uint8_t* p = dst.Row(0);
    uint32_t got = uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
    EXPECT_EQ(got, c.expected) << "mode " << c.mode;
  }
}

TEST(CopyBits, BlendWeighsByTheOpColour) {
  World src(k8IndexedGrayPixelFormat, R(0, 0, 1, 1)), dst(k8IndexedGrayPixelFormat, R(0, 0, 1, 1));
  src.Row(0)[0] = 255;  // black
  dst.Row(0)[0] = 0;    // white
  // OpColor acts on the current port, so the destination has to be current before the weight is
  // set.
  dst.Use();
  RGBColor half{0x8080, 0x8080, 0x8080};
  OpColor(&half);
  Rect r = R(0, 0, 1, 1);
  CopyBits(src.bits(), dst.bits(), &r, &r, blend, nullptr);
  EXPECT_EQ(dst.Row(0)[0], 128);  // grey 127 = (0 * 128 + 255 * 127) / 255
}

TEST(CopyBits, OverlappingCopyInOneWorld) {
  World w(k8IndexedGrayPixelFormat, R(0, 0, 6, 1));
  const uint8_t px[6] = {1, 2, 3, 4, 5, 6};
  std::memcpy(w.Row(0), px, 6);
  // Moves four pixels two places to the right within one row. A plain copy from left to right
  // would read pixels it had already overwritten and give 1 2 1 2 1 2.
  Rect s = R(0, 0, 4, 1), d = R(2, 0, 6, 1);
  CopyBits(w.bits(), w.bits(), &s, &d, srcCopy, nullptr);
  EXPECT_EQ(std::vector<uint8_t>(w.Row(0), w.Row(0) + 6), (std::vector<uint8_t>{1, 2, 1, 2, 3, 4}));
}

TEST(CopyMask, OneBitAndDeepMasks) {
  Rect r = R(0, 0, 3, 1);
  World src(k8IndexedGrayPixelFormat, r), dst(k8IndexedGrayPixelFormat, r),
      mono(k1MonochromePixelFormat, r), deep(k8IndexedGrayPixelFormat, r);
  // The source is all black and the destination starts white, so each result shows directly how
  // much of the source the mask let through.
  std::memset(src.Row(0), 255, 3);
  mono.Row(0)[0] = 0xA0;  // pixels 0 and 2
  CopyMask(src.bits(), mono.bits(), dst.bits(), &r, &r, &r);
  EXPECT_EQ(std::vector<uint8_t>(dst.Row(0), dst.Row(0) + 3), (std::vector<uint8_t>{255, 0, 255}));
  // Back to white, so that the deep mask is not judged on what the 1-bit mask has drawn.
  std::memset(dst.Row(0), 0, 3);
  const uint8_t m[3] = {255, 0, 128};  // black: source; white: destination; grey: between
  std::memcpy(deep.Row(0), m, 3);
  CopyMask(src.bits(), deep.bits(), dst.bits(), &r, &r, &r);
  EXPECT_EQ(dst.Row(0)[0], 255);
  EXPECT_EQ(dst.Row(0)[1], 0);
  // The middle grey may round either way, so one level of difference is allowed.
  EXPECT_NEAR(dst.Row(0)[2], 128, 1);
}

// --- Regions
// --------------------------------------------------------------------------------------

struct RgnOpCase {
  // One operation on two fixed squares, with what its result must look like. rectangular says
  // whether the result has to be stored as a bare rectangle.
  const char* name;
  void (*op)(RgnHandle, RgnHandle, RgnHandle);
  Rect expectBounds;
  bool rectangular;
  // A Point has its vertical part first: {2, 9} is row 2, column 9.
  std::vector<Point> inside, outside;
};

TEST(Regions, BandOperationsOnTwoRects) {
  // a: (0,0)-(10,10); b: (5,5)-(15,15)
  const RgnOpCase cases[] = {
      {"sect", SectRgn, R(5, 5, 10, 10), true, {{5, 5}, {9, 9}}, {{4, 4}, {10, 10}}},
      {"union",
       MacUnionRgn,
       R(0, 0, 15, 15),
       false,
       {{0, 0}, {14, 14}, {2, 9}},
       {{14, 0}, {0, 14}}},
      {"diff", DiffRgn, R(0, 0, 10, 10), false, {{0, 0}, {4, 9}, {9, 4}}, {{5, 5}, {9, 9}}},
      {"xor", MacXorRgn, R(0, 0, 15, 15), false, {{0, 0}, {14, 14}}, {{5, 5}, {9, 9}, {0, 14}}},
  };
  // The outside points include the right and bottom edges, which do not belong to a region, and
  // corners of the bounding box that the shape leaves empty. For the union, {14, 0} lies within
  // the bounds but in neither square, so a result that had kept just its bounds would fail.
  for (const RgnOpCase& c : cases) {
    RgnHandle a = NewRgn(), b = NewRgn(), d = NewRgn();
    MacSetRectRgn(a, 0, 0, 10, 10);
    MacSetRectRgn(b, 5, 5, 15, 15);
    c.op(a, b, d);
    Rect bounds;
    GetRegionBounds(d, &bounds);
    EXPECT_TRUE(MacEqualRect(&bounds, &c.expectBounds)) << c.name;
    // Checked both ways: an L or a cross must have row data, and the plain overlap must not.
    EXPECT_EQ((**d).rgnSize == kRectRgnSize, c.rectangular) << c.name;
    for (Point p : c.inside) EXPECT_TRUE(PtInRgn(p, d)) << c.name << " " << p.h << "," << p.v;
    for (Point p : c.outside) EXPECT_FALSE(PtInRgn(p, d)) << c.name << " " << p.h << "," << p.v;
    // In place: the destination may be an operand.
    c.op(a, b, a);
    // Here a has been overwritten with its own result, which must equal the one made in a separate
    // region.
    EXPECT_TRUE(MacEqualRgn(a, d)) << c.name;
    DisposeRgn(a);
    DisposeRgn(b);
    DisposeRgn(d);
  }
}

TEST(Regions, NormalisedSoEqualShapesAreEqual) {
  RgnHandle left = NewRgn(), right = NewRgn(), whole = NewRgn(), u = NewRgn();
  MacSetRectRgn(left, 0, 0, 5, 8);
  MacSetRectRgn(right, 5, 0, 9, 8);
  MacSetRectRgn(whole, 0, 0, 9, 8);
  MacUnionRgn(left, right, u);
  // Without merging, an edge would remain at x 5 and comparing with the whole rectangle would
  // fail, although both cover the same pixels.
  EXPECT_EQ((**u).rgnSize, kRectRgnSize);  // two touching halves make one rectangle
  EXPECT_TRUE(MacEqualRgn(u, whole));
  // The same region serves as both operands and as the destination. The difference is empty, and
  // its bounds must then be an empty rectangle.
  DiffRgn(u, u, u);
  EXPECT_TRUE(EmptyRgn(u));
  Rect b;
  GetRegionBounds(u, &b);
  EXPECT_TRUE(EmptyRect(&b));
  for (RgnHandle h : {left, right, whole, u}) DisposeRgn(h);
}

TEST(Regions, OffsetInsetAndRectInRgn) {
  RgnHandle a = NewRgn(), b = NewRgn();
  MacSetRectRgn(a, 0, 0, 10, 10);
  MacSetRectRgn(b, 20, 0, 30, 10);
  // Two squares 10 wide with a gap of 10 between them, the result written over the first operand.
  MacUnionRgn(a, b, a);
  // The squares now span x 5 to 15 and 25 to 35, y 7 to 17. Row 7, column 15 is just past the
  // first one's right edge.
  MacOffsetRgn(a, 5, 7);
  EXPECT_TRUE(PtInRgn(Point{7, 5}, a));
  EXPECT_FALSE(PtInRgn(Point{7, 15}, a));
  // Each part shrinks by itself, to x 7 to 13 and 27 to 33, y 10 to 14. Shrinking just the outer
  // bounds would leave the edges at the gap where they were.
  InsetRgn(a, 2, 3);
  Rect bounds;
  GetRegionBounds(a, &bounds);
  EXPECT_TRUE(Same(bounds, R(7, 10, 33, 14)));
  // gap lies inside the bounding box but between the parts, ending at 26 where the second begins
  // at 27. hit crosses the second part. RectInRgn therefore has to look at the shape and not only
  // at its bounds.
  Rect gap = R(18, 10, 26, 14), hit = R(20, 10, 40, 11);
  EXPECT_FALSE(RectInRgn(&gap, a));
  EXPECT_TRUE(RectInRgn(&hit, a));
  InsetRgn(a, -2, -3);  // grows back, and the two parts stay apart
  GetRegionBounds(a, &bounds);
  EXPECT_TRUE(Same(bounds, R(5, 7, 35, 17)));
  EXPECT_FALSE(PtInRgn(Point{10, 20}, a));
  DisposeRgn(a);
  DisposeRgn(b);
}

TEST(Regions, BitMapToRegionFromOneBitImage) {
  // An L: column 0 of rows 0-2, then row 2 across 3 pixels.
  std::vector<uint8_t> rows = {0x80, 0x00, 0x80, 0x00, 0xE0, 0x00};
  // Each row is 2 bytes, 16 pixels. The bounds start at (10, 20), and the region must come out in
  // those coordinates: the top bit of the first byte is the point x 10, y 20.
  BitMap bm{reinterpret_cast<Ptr>(rows.data()), 2, R(10, 20, 26, 23)};
  RgnHandle rgn = NewRgn();
  ASSERT_EQ(BitMapToRegion(rgn, &bm), noErr);
  Rect b;
  GetRegionBounds(rgn, &b);
  // The bounds are those of the set bits, 3 by 3, and not the 16 pixels of the bitmap's width.
  EXPECT_TRUE(Same(b, R(10, 20, 13, 23)));
  EXPECT_TRUE(PtInRgn(Point{20, 10}, rgn));
  EXPECT_TRUE(PtInRgn(Point{22, 12}, rgn));
  EXPECT_FALSE(PtInRgn(Point{20, 11}, rgn));
  EXPECT_EQ(BitMapToRegion(rgn, nullptr), paramErr);
  DisposeRgn(rgn);

  // From a grey world: every pixel that is not white.
  World grey(k8IndexedGrayPixelFormat, R(0, 0, 4, 2));
  // Byte 1 is the lightest grey short of white, at column 3 of row 1, and must count as part of
  // the shape.
  grey.Row(1)[3] = 1;
  RgnHandle g = NewRgn();
  ASSERT_EQ(BitMapToRegion(g, grey.bits()), noErr);
  GetRegionBounds(g, &b);
  EXPECT_TRUE(Same(b, R(3, 1, 4, 2)));
  DisposeRgn(g);
}

TEST(Regions, RecordedFromLines) {
  World w(k32BGRAPixelFormat, R(0, 0, 20, 20));
  RgnHandle rgn = NewRgn();
  // Between OpenRgn and CloseRgn the lines are gathered as an outline. The path returns to its
  // start, which closes it.
  OpenRgn();
  MoveTo(2, 2);
  MacLineTo(12, 2);
  MacLineTo(12, 8);
  MacLineTo(2, 8);
  MacLineTo(2, 2);
  CloseRgn(rgn);
  RgnHandle expect = NewRgn();
  // The lines are the border between inside and outside, so the region runs from 2 up to but not
  // including 12 and 8, whatever the pen size.
  MacSetRectRgn(expect, 2, 2, 12, 8);
  EXPECT_TRUE(MacEqualRgn(rgn, expect));
  EXPECT_EQ(w.Row(2)[2 * 4], 0xFF);  // nothing drawn while recording
  DisposeRgn(rgn);
  DisposeRgn(expect);
}

// --- Drawing against golden images ---------------------------------------------------------------

// Binary PPM (P6) of a 'BGRA' world, or PGM (P5) of a grey 40 world as grey levels.
std::string Encode(const World& w) {
  // Knows two layouts: grey 40, and otherwise four bytes a pixel with blue first. Other formats
  // would be read wrongly. The pad byte is not written, so two worlds that differ only there
  // encode alike.
  const PixMapPtr pm = w.pm();
  int width = pm->bounds.right - pm->bounds.left, height = pm->bounds.bottom - pm->bounds.top;
  bool grey = pm->pixelFormat == k8IndexedGrayPixelFormat;
  std::ostringstream out;
  out << (grey ? "P5\n" : "P6\n") << width << " " << height << "\n255\n";
  for (int y = 0; y < height; ++y) {
    const uint8_t* row = w.Row(y);
    for (int x = 0; x < width; ++x) {
      if (grey) {
        // Format 40 stores black as 255 while PGM has white there, so the level is turned round.
        out.put(char(255 - row[x]));
      } else {
        out.put(char(row[x * 4 + 2]));
        out.put(char(row[x * 4 + 1]));
        out.put(char(row[x * 4]));
      }
    }
  }
  return out.str();
}

void ExpectGolden(const World& w, const std::string& name) {
  std::string path = kData + "/" + name;
  std::string actual = Encode(w);
  if (Regenerating()) {
    // Writes the image and returns without comparing, so a regenerating run says nothing about
    // whether the drawing is right.
    std::ofstream(path, std::ios::binary) << actual;
    return;
  }
  std::ifstream in(path, std::ios::binary);
  ASSERT_TRUE(in.good()) << "missing golden " << path << " (VISTREL_REGENERATE_GOLDEN=1 writes it)";
  std::string expected((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (expected != actual) {
    // The failing image goes to the working directory and leaves the golden file alone, so that
    // the two can be looked at side by side.
    std::ofstream(name + ".actual", std::ios::binary) << actual;
    // Finds the first differing byte. If one image is the beginning of the other, this is the
    // length of the shorter one.
    size_t at = 0;
    while (at < expected.size() && at < actual.size() && expected[at] == actual[at]) ++at;
    FAIL() << name << " differs from its golden at byte " << at << "; this run's image is in "
           << name << ".actual";
  }
}

// Draws into the current port, be it a world or one that is recording a picture. Pen, colour and
// text face are put back after use, so the scene can be drawn again with the same result. Any
// change to the order or the coordinates changes both golden images.
void DrawScene() {
  Rect all = GetQDPort()->portRect;
  EraseRect(&all);
  Rect frame = R(2, 2, 30, 20);
  PenSize(2, 2);
  MacFrameRect(&frame);
  PenNormal();
  Rect oval = R(34, 2, 62, 20);
  RGBColor blue{0, 0, 0xFFFF};
  RGBForeColor(&blue);
  PaintOval(&oval);
  RGBColor black{0, 0, 0};
  RGBForeColor(&black);
  Rect rr = R(2, 24, 30, 44);
  FrameRoundRect(&rr, 10, 10);
  Pattern gray;
  Rect filled = R(6, 28, 26, 40);
  // The call fills the local pattern and hands it back, so it can be used within the same
  // statement.
  MacFillRect(&filled, GetQDGlobalsGray(&gray));
  MoveTo(34, 24);
  PenSize(1, 2);
  MacLineTo(62, 44);
  PenNormal();
  // Covers part of the diagonal drawn just before, so the inversion meets both black and white
  // pixels.
  Rect inv = R(40, 30, 60, 40);
  MacInvertRect(&inv);
  // The second diagonal crosses the first and the inverted box. Xor makes the result depend on
  // what is already there, so the order of these steps shows in the image.
  PenMode(patXor);
  MoveTo(34, 44);
  MacLineTo(62, 24);
  PenNormal();
  RgnHandle rgn = NewRgn(), hole = NewRgn();
  MacSetRectRgn(rgn, 66, 2, 94, 20);
  MacSetRectRgn(hole, 74, 8, 86, 14);
  // Cuts a hole in the rectangle, so that the frame has to follow an inner edge as well as the
  // outer one.
  DiffRgn(rgn, hole, rgn);
  MacFrameRgn(rgn);
  DisposeRgn(rgn);
  DisposeRgn(hole);
  MoveTo(66, 34);
  DrawString(PStr("Qd 42!"));
  TextFace(bold);
  MoveTo(66, 45);
  DrawString(PStr("By"));
  TextFace(normal);
}

TEST(Drawing, SceneInBGRA) {
  World w(k32BGRAPixelFormat, R(0, 0, 100, 48));
  DrawScene();
  ExpectGolden(w, "scene-bgra.ppm");
}

TEST(Drawing, SceneInGrey40) {
  World w(k8IndexedGrayPixelFormat, R(0, 0, 100, 48));
  DrawScene();
  ExpectGolden(w, "scene-grey40.pgm");
}

TEST(Drawing, EraseStoresBackgroundWithPadAlpha) {
  World w(k32BGRAPixelFormat, R(0, 0, 2, 1));
  RGBColor black{0, 0, 0};
  RGBBackColor(&black);
  Rect r = R(0, 0, 2, 1);
  EraseRect(&r);
  // Two pixels of four bytes, all 0: the black background is stored with a pad byte of 0, not 255.
  EXPECT_EQ(std::vector<uint8_t>(w.Row(0), w.Row(0) + 8), std::vector<uint8_t>(8, 0));
}

TEST(Drawing, InvertInGreyComplementsTheByte) {
  World w(k8IndexedGrayPixelFormat, R(0, 0, 2, 1));
  w.Row(0)[0] = 10;
  w.Row(0)[1] = 200;
  Rect r = R(0, 0, 2, 1);
  MacInvertRect(&r);
  // 255 - 10 = 245 and 255 - 200 = 55: the stored byte is complemented directly.
  EXPECT_EQ(w.Row(0)[0], 245);
  EXPECT_EQ(w.Row(0)[1], 55);
}

TEST(Drawing, PenAndTextState) {
  World w(k32BGRAPixelFormat, R(0, 0, 50, 20));
  PenState saved;
  PenSize(3, 4);
  PenMode(patXor);
  MoveTo(5, 6);
  // Saved after the changes, so the values checked below must have come back through SetPenState
  // once PenNormal had reset them.
  GetPenState(&saved);
  PenNormal();
  SetPenState(&saved);
  Point pen;
  GetPen(&pen);
  EXPECT_EQ(pen.h, 5);
  EXPECT_EQ(GetQDPort()->pnMode, patXor);
  EXPECT_EQ(GetQDPort()->pnSize.h, 3);
  FontInfo fi;
  GetFontInfo(&fi);
  EXPECT_GT(fi.ascent, 0);
  EXPECT_GT(fi.descent, 0);
  // The font has one width for all characters, so three letters take three times the width of one.
  EXPECT_EQ(StringWidth(PStr("abc")), 3 * CharWidth('a'));
  SInt16 before = GetQDPort()->pnLoc.h;
  DrawString(PStr("abc"));
  // Drawing moves the pen by exactly the measured width, which is what lets a following string
  // join on.
  EXPECT_EQ(GetQDPort()->pnLoc.h, before + StringWidth(PStr("abc")));
  TextSize(24);
  // At the default size three characters of 6 pixels take 18, so the larger size must give more.
  EXPECT_GT(StringWidth(PStr("abc")), 3 * 6);
}

TEST(Drawing, TextBoxWrapsAndJustifies) {
  World w(k8IndexedGrayPixelFormat, R(0, 0, 60, 40));
  Rect box = R(10, 0, 50, 40);  // 40 pixels: six characters a line
  const char text[] = "abc def ghi";
  // The length leaves out the closing zero. "abc def" would need seven characters where six fit,
  // so each word gets a line of its own.
  TETextBox(text, SInt32(sizeof(text) - 1), &box, teFlushRight);
  FontInfo fi;
  GetFontInfo(&fi);
  int lineHeight = fi.ascent + fi.descent + fi.leading;
  for (int line = 0; line < 3; ++line) {
    // Starts at the world's width. A line without any ink keeps 60 and fails the second check
    // below, so a missing line cannot pass.
    int leftmost = 60;
    for (int y = line * lineHeight; y < (line + 1) * lineHeight; ++y) {
      for (int x = 0; x < 60; ++x) {
        if (w.Row(y)[x] != 0) leftmost = std::min(leftmost, x);
      }
    }
    // The box ends at x 50 and three characters of 6 pixels take 18, so no ink may lie left of 32.
    EXPECT_GE(leftmost, 50 - 3 * CharWidth('a'))
        << "line " << line;  // three characters, flush right
    EXPECT_LT(leftmost, 50) << "line " << line;
  }
}

// --- Native backend
// -------------------------------------------------------------------------------

TEST(Native, DeviceContextsAreMadeOnRequest) {
  World bgra(k32BGRAPixelFormat, R(0, 0, 8, 8)), argb(k32ARGBPixelFormat, R(0, 0, 8, 8)),
      mono(k1MonochromePixelFormat, R(0, 0, 40, 3)), grey(k8IndexedGrayPixelFormat, R(0, 0, 5, 5));
  EXPECT_EQ(bgra.get()->native, nullptr);  // nothing until asked
#if defined(_WIN32)
  void* dc = GetPortHDC(bgra.get());
  EXPECT_NE(dc, nullptr);
  // Asking again must return the context already made, not a second one for the same world.
  EXPECT_EQ(GetPortHDC(bgra.get()), dc);
  EXPECT_NE(GetPortHBITMAP(mono.get()), nullptr);  // 1-bit worlds give monochrome bitmaps for masks
  EXPECT_NE(GetPortHDC(grey.get()), nullptr);
  EXPECT_EQ(GetPortHDC(argb.get()), nullptr);  // no DIB has ARGB byte order
  // Drops the context but not the world, so the next request can make a new one.
  ReleasePortNative(bgra.get());
  EXPECT_EQ(bgra.get()->native, nullptr);
  EXPECT_NE(GetPortHDC(bgra.get()), nullptr);
  RgnHandle rgn = NewRgn();
  MacSetRectRgn(rgn, 1, 2, 3, 4);
  EXPECT_NE(MacRegionToNativeRegion(rgn), nullptr);  // leaked on purpose: a test process
  DisposeRgn(rgn);
#else
  // Without the Windows backend there is no device context to give, and callers get null.
  EXPECT_EQ(GetPortHDC(bgra.get()), nullptr);
  EXPECT_EQ(GetPortHBITMAP(mono.get()), nullptr);
  (void)argb;
  (void)grey;
#endif
  CGrafPtr wmgr = nullptr;
  GetCWMgrPort(&wmgr);
  ASSERT_NE(wmgr, nullptr);
  EXPECT_TRUE(IsWindowPort(wmgr));
  EXPECT_EQ(GetPortHDC(wmgr), nullptr);  // window ports: the caller uses GetDC
  EXPECT_EQ((**GetGDevPixMap(GetMainDevice())).baseAddr, Ptr(-1));
}

TEST(Native, WindowPortsDrawIntoTheirBacking) {
  // Only the address is used, as the key that ties a port to its window. No real window is opened.
  int fakeWindow = 0;
  Rect b = R(0, 0, 10, 10);
  CGrafPtr port = NewWindowPort(&fakeWindow, &b);
  ASSERT_NE(port, nullptr);
  EXPECT_EQ(GetNativeWindowPort(&fakeWindow), port);
  EXPECT_EQ(GetPortNativeWindow(port), &fakeWindow);
  CGrafPtr saved;
  GDHandle savedDevice;
  GetGWorld(&saved, &savedDevice);
  MacSetPort(port);
  Rect cell = R(2, 3, 4, 5);
  PaintRect(&cell);
  SetGWorld(saved, savedDevice);
  // The port's pixels live in its backing world, so the test reads them from there.
  const uint8_t* pixels = reinterpret_cast<const uint8_t*>((**port->backing->portPixMap).baseAddr);
  UInt32 rowBytes = QTGetPixMapHandleRowBytes(port->backing->portPixMap);
  // Column 2 of row 3 was painted. Column 4 is the rectangle's right edge, which is not part of
  // it, and stays white.
  EXPECT_EQ(pixels[3 * rowBytes + 2 * 4], 0);
  EXPECT_EQ(pixels[3 * rowBytes + 4 * 4], 0xFF);
  DisposeWindowPort(port);
  // The lookup must forget the window together with its port, or it would hand out a pointer to a
  // disposed one.
  EXPECT_EQ(GetNativeWindowPort(&fakeWindow), nullptr);
}

// A resized window port draws over its whole new size, keeps what both sizes share, and its
// visible region follows only when it was the port rectangle.
TEST(Native, ResizedWindowPortsDrawOverTheirNewSize) {
  int fakeWindow = 0;
  Rect b = R(0, 0, 10, 10);
  CGrafPtr port = NewWindowPort(&fakeWindow, &b);
  ASSERT_NE(port, nullptr);
  CGrafPtr saved;
  GDHandle savedDevice;
  GetGWorld(&saved, &savedDevice);
  MacSetPort(port);
  Rect cell = R(2, 3, 4, 5);
  PaintRect(&cell);
  ASSERT_EQ(ResizeWindowPort(port, 30, 20), noErr);
  Rect bounds;
  GetPortBounds(port, &bounds);
  EXPECT_EQ(bounds.right, 30);
  EXPECT_EQ(bounds.bottom, 20);
  // The visible region was still the port rectangle before the call, so it grows along with it.
  EXPECT_EQ((**port->visRgn).rgnBBox.right, 30);
  Rect far = R(25, 15, 28, 18);  // beyond the creation size
  PaintRect(&far);
  SetGWorld(saved, savedDevice);
  // Looks up the backing and its row length on each call, because a resize can replace both. A
  // pointer kept from before would lead to the old pixels.
  auto pixel = [&](int h, int v) {
    const uint8_t* pixels =
        reinterpret_cast<const uint8_t*>((**port->backing->portPixMap).baseAddr);
    return pixels[v * QTGetPixMapHandleRowBytes(port->backing->portPixMap) + h * 4];
  };
  EXPECT_EQ(pixel(2, 3), 0);  // kept from before the resize
  EXPECT_EQ(pixel(26, 16), 0);
  EXPECT_EQ(pixel(24, 16), 0xFF);

  // Shrinking keeps the origin; a visible region the caller opened wide stays as it is.
  MacSetRectRgn(port->visRgn, -32768, -32768, 32767, 32767);
  // SetOrigin works on the current port, so the window port has to be current first.
  MacSetPort(port);
  SetOrigin(5, 5);
  SetGWorld(saved, savedDevice);
  // Width and height are counted from the origin: 5 + 8 = 13 on the right and 5 + 6 = 11 at the
  // bottom.
  ASSERT_EQ(ResizeWindowPort(port, 8, 6), noErr);
  GetPortBounds(port, &bounds);
  EXPECT_EQ(bounds.left, 5);
  EXPECT_EQ(bounds.top, 5);
  EXPECT_EQ(bounds.right, 13);
  EXPECT_EQ(bounds.bottom, 11);
  EXPECT_EQ((**port->visRgn).rgnBBox.right, 32767);

  // An empty size, a null port and an offscreen world, which is no window port, are all refused.
  EXPECT_EQ(ResizeWindowPort(port, 0, 6), paramErr);
  EXPECT_EQ(ResizeWindowPort(nullptr, 8, 6), paramErr);
  GWorldPtr world = nullptr;
  Rect wb = R(0, 0, 4, 4);
  ASSERT_EQ(QTNewGWorld(&world, k32BGRAPixelFormat, &wb, nullptr, nullptr, 0), noErr);
  EXPECT_EQ(ResizeWindowPort(world, 8, 6), paramErr);
  DisposeGWorld(world);
  DisposeWindowPort(port);
}

// --- Pictures
// -------------------------------------------------------------------------------------

std::vector<uint8_t> PictBytes(PicHandle pic) {
  // Copies the whole handle and takes the length from its size, not from the picture's size word,
  // which has just 16 bits.
  return std::vector<uint8_t>(reinterpret_cast<uint8_t*>(*pic),
                              reinterpret_cast<uint8_t*>(*pic) + GetHandleSize(Handle(pic)));
}

// Fills bytes and not pixels, so any depth of at least 8 bits works; below that bpp is 0 and
// nothing is written. Values wrap at 256, and each fifth byte gets 100 more to break the even
// slope: byte 5 of row 2 is 35 + 26 + 100 = 161.
void FillTestPattern(const World& w) {
  PixMapPtr pm = w.pm();
  int width = pm->bounds.right - pm->bounds.left, height = pm->bounds.bottom - pm->bounds.top;
  int bpp = pm->pixelSize / 8;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width * bpp; ++x)
      w.Row(y)[x] = uint8_t(x * 7 + y * 13 + (x % 5 == 0 ? 100 : 0));
    if (pm->pixelSize == 16) {
      // The even byte is the high one, because the 16-bit format used here is big-endian.
      for (int x = 0; x < width; ++x) w.Row(y)[x * 2] &= 0x7F;  // 555 has no 16th bit to keep
    }
  }
}

class PictureFormats : public ::testing::TestWithParam<OSType> {};

TEST_P(PictureFormats, RecordedCopyBitsReplaysIdentically) {
  OSType format = GetParam();
  Rect r = R(0, 0, 37, 9);
  World src(format, r);
  FillTestPattern(src);
  PicHandle pic = OpenPicture(&r);
  ASSERT_NE(pic, nullptr);
  // Copies the world onto itself. While the picture is open this is recorded, and the source is
  // also the current port, so no second world is needed.
  CopyBits(src.bits(), src.bits(), &r, &r, srcCopy, nullptr);
  ClosePicture();
  Rect frame;
  ASSERT_EQ(GetPictureFrame(pic, &frame), noErr);
  EXPECT_TRUE(MacEqualRect(&frame, &r));
  // The first two bytes are the size word. It holds the low 16 bits of the full size, hence the
  // mask.
  EXPECT_EQ(uint32_t(PictBytes(pic)[0] << 8 | PictBytes(pic)[1]),
            uint32_t(GetPictureByteSize(pic) & 0xFFFF));
  // Made after recording has ended, so that it becomes the current port that DrawPicture draws
  // into.
  World dst(format, r);
  DrawPicture(pic, &r);
  EXPECT_EQ(QDError(), noErr);
  for (int y = 0; y < 9; ++y) {
    // Compares the raw bytes of the row, pad or alpha included: 37 * 4 = 148 of them in a 32-bit
    // format.
    ASSERT_EQ(std::memcmp(src.Row(y), dst.Row(y), size_t(37 * src.pm()->pixelSize / 8)), 0)
        << "row " << y;
  }
  KillPicture(pic);
}

INSTANTIATE_TEST_SUITE_P(Formats, PictureFormats,
                         ::testing::Values(k32BGRAPixelFormat, k32ARGBPixelFormat,
                                           k8IndexedGrayPixelFormat, k8IndexedPixelFormat,
                                           k16BE555PixelFormat));

TEST(Pictures, ShapesAndTextReplayAsDrawn) {
  Rect r = R(0, 0, 100, 48);
  World direct(k32BGRAPixelFormat, r);
  DrawScene();
  // Each world becomes current when it is declared, so the declarations decide where a drawing
  // goes: direct gets the scene itself, recorded is the port during recording, and played receives
  // the replay.
  World recorded(k32BGRAPixelFormat, r);
  PicHandle pic = OpenPicture(&r);
  DrawScene();
  ClosePicture();
  World played(k32BGRAPixelFormat, r);
  DrawPicture(pic, &r);
  EXPECT_EQ(QDError(), noErr);
  EXPECT_EQ(Encode(played), Encode(direct));
  // The image header "P6", "100 48" and "255" with its line ends takes 14 bytes, so these 40 are
  // the first colour bytes of row 0.
  EXPECT_EQ(Encode(recorded).substr(14, 40), std::string(40, '\xFF'));  // recording drew nothing
  if (Regenerating()) {
    // The vector from PictBytes is a temporary that lives to the end of this statement, long
    // enough for write to read it.
    std::ofstream(kPictSeeds + "/scene.pict", std::ios::binary)
        .write(reinterpret_cast<const char*>(PictBytes(pic).data()),
               std::streamsize(GetPictureByteSize(pic)));
  }
  KillPicture(pic);
}

TEST(Pictures, MaskedCopyBitsReplaysAsDrawn) {
  Rect r = R(0, 0, 16, 12);
  World src(k32BGRAPixelFormat, r);
  FillTestPattern(src);
  RgnHandle mask = NewRgn(), hole = NewRgn();
  MacSetRectRgn(mask, 1, 1, 15, 11);
  MacSetRectRgn(hole, 4, 3, 9, 7);
  // The hole makes the mask more than a rectangle, so the picture has to carry the region's row
  // data too.
  DiffRgn(mask, hole, mask);
  World direct(k32BGRAPixelFormat, r);
  CopyBits(src.bits(), direct.bits(), &r, &r, srcCopy, mask);
  // Recording belongs to the current port, so the copy has to go to this world to be caught.
  World recorder(k32BGRAPixelFormat, r);
  PicHandle pic = OpenPicture(&r);
  CopyBits(src.bits(), recorder.bits(), &r, &r, srcCopy, mask);
  ClosePicture();
  World played(k32BGRAPixelFormat, r);
  DrawPicture(pic, &r);
  EXPECT_EQ(QDError(), noErr);
  EXPECT_EQ(Encode(played), Encode(direct));
  if (Regenerating()) {
    std::ofstream(kPictSeeds + "/masked.pict", std::ios::binary)
        .write(reinterpret_cast<const char*>(PictBytes(pic).data()),
               std::streamsize(GetPictureByteSize(pic)));
  }
  KillPicture(pic);
  DisposeRgn(mask);
  DisposeRgn(hole);
}

TEST(Pictures, DrawsScaled) {
  Rect small = R(0, 0, 2, 2), big = R(0, 0, 4, 4);
  World src(k8IndexedGrayPixelFormat, small);
  const uint8_t px[4] = {0, 255, 255, 0};
  std::memcpy(src.Row(0), px, 2);
  std::memcpy(src.Row(1), px + 2, 2);
  PicHandle pic = OpenPicture(&small);
  CopyBits(src.bits(), src.bits(), &small, &small, srcCopy, nullptr);
  ClosePicture();
  World dst(k8IndexedGrayPixelFormat, big);
  DrawPicture(pic, &big);
  // Each source pixel becomes a block of 2 by 2. Destination row 1 still comes from source row 0
  // and row 2 from source row 1, so the two middle rows show where the change falls.
  EXPECT_EQ(std::vector<uint8_t>(dst.Row(1), dst.Row(1) + 4),
            (std::vector<uint8_t>{0, 0, 255, 255}));
  EXPECT_EQ(std::vector<uint8_t>(dst.Row(2), dst.Row(2) + 4),
            (std::vector<uint8_t>{255, 255, 0, 0}));
  if (Regenerating()) {
    std::ofstream(kPictSeeds + "/grey-scaled.pict", std::ios::binary)
        .write(reinterpret_cast<const char*>(PictBytes(pic).data()),
               std::streamsize(GetPictureByteSize(pic)));
  }
  KillPicture(pic);
}

// The picture proc gets no context argument, so the bytes are gathered in a global. Clear it
// before recording.
std::vector<uint8_t> gStreamed;
void CollectPicBytes(const void* data, SInt16 n) {
  const uint8_t* p = static_cast<const uint8_t*>(data);
  gStreamed.insert(gStreamed.end(), p, p + n);
}

int gBitsCalls = 0;
SInt16 gBitsDepth = 0;
// Counts and draws nothing. A plain bitmap has no pixel size field, so it is taken as 1 bit deep.
void CountBits(const BitMap* bits, const Rect*, const Rect*, SInt16, RgnHandle) {
  ++gBitsCalls;
  gBitsDepth = IsPixMap(bits) ? reinterpret_cast<const PixMap*>(bits)->pixelSize : 1;
}

TEST(Pictures, PutPicProcStreamsEveryByte) {
  Rect r = R(0, 0, 20, 6);
  World src(k32BGRAPixelFormat, r);
  FillTestPattern(src);
  PicHandle inHandle = OpenPicture(&r);
  CopyBits(src.bits(), src.bits(), &r, &r, srcCopy, nullptr);
  ClosePicture();

  CQDProcs procs;
  // Fills the table with the standard procs first, so that replacing one leaves the others
  // working.
  SetStdCProcs(&procs);
  procs.putPicProc = &CollectPicBytes;
  SetPortGrafProcs(src.get(), &procs);
  gStreamed.clear();
  PicHandle streamed = OpenPicture(&r);
  CopyBits(src.bits(), src.bits(), &r, &r, srcCopy, nullptr);
  ClosePicture();
  // Takes the table off the port before it is changed again. It is a local that goes out of scope
  // before the world does.
  SetPortGrafProcs(src.get(), nullptr);
  // The stream holds the same bytes but for the size word, which only the handle gets patched.
  std::vector<uint8_t> whole = PictBytes(inHandle);
  ASSERT_EQ(gStreamed.size(), whole.size());
  // The size is known only at the end, when its two bytes have already been streamed, so they stay
  // 0 and the comparison below starts at byte 2.
  EXPECT_EQ(gStreamed[0], 0);
  EXPECT_EQ(gStreamed[1], 0);
  EXPECT_TRUE(std::equal(whole.begin() + 2, whole.end(), gStreamed.begin() + 2));
  // With the data sent elsewhere, the handle keeps just the 10-byte header.
  EXPECT_EQ(GetPictureByteSize(streamed), 10);

  // A bits proc sees each pixel map a picture draws.
  World dst(k32BGRAPixelFormat, r);
  // Puts the standard procs back, which also removes the streaming one, before the bits proc is
  // set.
  SetStdCProcs(&procs);
  procs.bitsProc = &CountBits;
  SetPortGrafProcs(dst.get(), &procs);
  gBitsCalls = 0;
  DrawPicture(inHandle, &r);
  SetPortGrafProcs(dst.get(), nullptr);
  EXPECT_EQ(gBitsCalls, 1);
  EXPECT_EQ(gBitsDepth, 32);
  gBitsCalls = 0;
  // Scanning calls the proc by itself, without a port that has it installed.
  EXPECT_EQ(ScanPicture(inHandle, &CountBits, nullptr), noErr);
  EXPECT_EQ(gBitsCalls, 1);
  KillPicture(inHandle);
  KillPicture(streamed);
}

TEST(Pictures, FileWithHeaderAndMalformedBytes) {
  Rect r = R(0, 0, 12, 3);
  World src(k32BGRAPixelFormat, r);
  FillTestPattern(src);
  PicHandle pic = OpenPicture(&r);
  CopyBits(src.bits(), src.bits(), &r, &r, srcCopy, nullptr);
  ClosePicture();
  // A picture file has a header in front that is not part of the picture. Its content is left 0
  // here.
  std::vector<uint8_t> file(kPictFileHeaderSize, 0);
  std::vector<uint8_t> bytes = PictBytes(pic);
  file.insert(file.end(), bytes.begin(), bytes.end());
  PicHandle fromFile = NewPictureFromPictFile(file.data(), file.size());
  ASSERT_NE(fromFile, nullptr);
  World dst(k32BGRAPixelFormat, r);
  DrawPicture(fromFile, &r);
  EXPECT_EQ(QDError(), noErr);
  // The last row, 12 pixels of 4 bytes, shows that the data was read to its end.
  EXPECT_EQ(std::memcmp(dst.Row(2), src.Row(2), 48), 0);
  EXPECT_EQ(NewPictureFromPictFile(file.data(), 400), nullptr);

  // Every truncation fails cleanly, never reading past the end.
  for (size_t cut = 10; cut < bytes.size(); cut += 7) {
    PicHandle part = NewPictureFromBytes(bytes.data(), cut);
    ASSERT_NE(part, nullptr);
    DrawPicture(part, &r);
    EXPECT_EQ(QDError(), pictInfoBadErr) << "cut at " << cut;
    // The checks for missing bytes end their message with what is left, so this tells a short read
    // from another fault with the same code.
    EXPECT_NE(std::string(PictErrorText()).find(" left"), std::string::npos)
        << "cut at " << cut << ": " << PictErrorText();
    KillPicture(part);
  }
  // An unknown version.
  std::vector<uint8_t> bad = bytes;
  // Byte 11 is the low half of the version opcode behind the 10-byte header, which turns 0x0011
  // into 0x0003.
  bad[11] = 0x03;
  PicHandle wrong = NewPictureFromBytes(bad.data(), bad.size());
  DrawPicture(wrong, &r);
  EXPECT_EQ(QDError(), pictVersionErr);
  EXPECT_STREQ(PictErrorText(), "picture: version 0x0003, 0x1101 or 0x0011 0x02FF expected");
  KillPicture(wrong);
  if (Regenerating()) {
    std::ofstream(kPictSeeds + "/direct32.pict", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  KillPicture(pic);
  KillPicture(fromFile);
}

TEST(PackBits, RoundTripsAndRejectsShortInput) {
  // No bytes at all, a single one, a short run, plain literals, a run of 300, which is more than
  // the 128 that one PackBits code can stand for, and a mix of runs and literals.
  const std::vector<std::vector<uint8_t>> inputs = {
      {}, {1}, {1, 1}, {1, 2, 3}, std::vector<uint8_t>(300, 9), {5, 5, 5, 1, 2, 2, 3, 3, 3, 3}};
  for (const auto& in : inputs) {
    std::vector<uint8_t> packed(PackBitsBound(in.size()));
    size_t n = PackBits(in.data(), in.size(), packed.data());
    std::vector<uint8_t> out(in.size());
    size_t used = 0;
    ASSERT_TRUE(UnpackBits(packed.data(), n, out.data(), out.size(), &used));
    EXPECT_EQ(out, in);
    // The decoder must use exactly what the encoder wrote, since a reader finds the next data by
    // this count.
    EXPECT_EQ(used, n);
    // Takes away the last packed byte, after which the output cannot be filled. Empty input has
    // nothing to cut and is left out.
    if (n > 0 && !in.empty()) {
      EXPECT_FALSE(UnpackBits(packed.data(), n - 1, out.data(), out.size(), &used));
    }
  }
}

}  // namespace
