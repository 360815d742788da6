#include <cstring>
#include <string>
#include <vector>

#include "graphics/PortUtilities.h"
#include "platform/toolbox/Files.h"
#include "platform/toolbox/MacMemory.h"
#include "platform/toolbox/Pictures.h"
#include "tests/graphics/GraphicPortTestSupport.h"
#include "tests/platform/toolbox/TempDir.h"

namespace {

using CopyTest = PortTest;

// A 'BGRA' port with one column per test colour.
GrPortPtr ColourStrip(const std::vector<UInt32>& rgb) {
  GrPortPtr p;
  GraphicPort::NewOffscreen(p, MakeRect(0, 0, 2, SInt16(rgb.size())), kPixelFormatBGRA, 0, 1);
  StPxlAccess<UInt8> access(p, kLockWrite);
  for (SInt32 v = 0; v < 2; ++v)
    for (size_t i = 0; i < rgb.size(); ++i) {
      UInt8* px = access.Row(v) + 4 * i;
      px[0] = UInt8(rgb[i]);        // blue
      px[1] = UInt8(rgb[i] >> 8);   // green
      px[2] = UInt8(rgb[i] >> 16);  // red
      px[3] = UInt8(rgb[i] >> 24);  // alpha
    }
  return p;
}

UInt32 ReadBGRA(const GrPortPtr& p, SInt32 h, SInt32 v) {
  StPxlReader<UInt8> reader(p);
  const UInt8* px = reader.Row(v) + 4 * h;
  return UInt32(px[0]) | UInt32(px[1]) << 8 | UInt32(px[2]) << 16 | UInt32(px[3]) << 24;
}

TEST_F(CopyTest, EveryFormatRoundTripsThroughBGRA) {
  // Colours each format holds exactly (alpha only where the format has it).
  const std::vector<UInt32> greys = {0xFFFFFF, 0x000000, 0x808080, 0x333333};
  const std::vector<UInt32> grey16 = {0xFFFFFF, 0x000000, 0x888888, 0x222222};
  const std::vector<UInt32> cube = {0xFFFFFF, 0x000000, 0xFF0000, 0x00CC33, 0x336699};
  const std::vector<UInt32> five = {0xFFFFFF, 0x000000, 0xFF0000, 0x08C6AD, 0x4A2910};
  const std::vector<UInt32> any = {0xFFFFFF, 0x000000, 0x123456, 0xFEDCBA, 0x7F8081};
  const std::vector<UInt32> alpha = {0xFF123456, 0x00FEDCBA, 0x807F8081};
  struct Row {
    PixelFormat format;
    const std::vector<UInt32>* colours;
    UInt32 mask;  // compared bits
  };
  const Row rows[] = {
      {kPixelFormat1, &greys, 0},  // handled below: black and white only
      {kPixelFormat8, &cube, 0xFFFFFF},
      {kPixelFormat16, &five, 0xFFFFFF},
      {kPixelFormat24, &any, 0xFFFFFF},
      {kPixelFormatARGB, &alpha, 0xFFFFFFFF},
      {kPixelFormatGrey4, &grey16, 0xFFFFFF},
      {kPixelFormatGrey, &greys, 0xFFFFFF},
      {kPixelFormatBGRA, &alpha, 0xFFFFFFFF},
      {kPixelFormat24BG, &any, 0xFFFFFF},
      {kPixelFormatL555, &five, 0xFFFFFF},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << "format " << std::hex << r.format);
    std::vector<UInt32> colours =
        r.format == kPixelFormat1 ? std::vector<UInt32>{0xFFFFFF, 0x000000} : *r.colours;
    UInt32 mask = r.format == kPixelFormat1 ? 0xFFFFFF : r.mask;
    GrPortPtr src = ColourStrip(colours);
    GrPortPtr mid, back;
    Rect bounds = src->Bounds();
    GraphicPort::NewOffscreen(mid, bounds, r.format, 0, 1);
    GraphicPort::NewOffscreen(back, bounds, kPixelFormatBGRA, 0, 1);
    EXPECT_EQ(mid->GetPixelDepth(), PixelFormatDepth(r.format));
    src->CopyTo(mid, bounds, bounds, kCopyModeCopy);
    mid->CopyTo(back, bounds, bounds, kCopyModeCopy);
    for (size_t i = 0; i < colours.size(); ++i)
      EXPECT_EQ(ReadBGRA(back, SInt32(i), 1) & mask, colours[i] & mask) << "column " << i;
  }
}

TEST_F(CopyTest, GreyFollowsTheMacConvention) {
  GrPortPtr grey, argb, mono;
  Rect r = MakeRect(0, 0, 1, 3);
  GraphicPort::NewOffscreen(grey, r, kPixelFormatGrey, 0, 1);
  GraphicPort::NewOffscreen(argb, r, kPixelFormatARGB, 0, 1);
  GraphicPort::NewOffscreen(mono, r, kPixelFormat1, 0, 1);
  {
    StPxlAccess<UInt8> g(grey, kLockWrite);
    g.Pixel(0, 0) = 0;    // white
    g.Pixel(1, 0) = 255;  // black
    g.Pixel(2, 0) = 192;  // dark grey: level 63
  }
  grey->CopyTo(argb, r, r, kCopyModeCopy);
  {
    StPxlReader<UInt8> a(argb);
    const UInt8* p = &a.Pixel(0, 0);
    EXPECT_EQ(p[1], 255);  // ARGB: red byte at 1
    EXPECT_EQ(p[5], 0);
    EXPECT_EQ(p[9], 63);
  }
  grey->CopyTo(mono, r, r, kCopyModeCopy);
  {
    StPxlReader<UInt8> m(mono);
    EXPECT_EQ(m.Pixel(0, 0) & 0xE0, 0x60) << "white is 0, black and dark grey are 1 bits";
  }
  GrPortPtr back;
  GraphicPort::NewOffscreen(back, r, kPixelFormatGrey, 0, 1);
  argb->CopyTo(back, r, r, kCopyModeCopy);
  StPxlReader<UInt8> b(back);
  EXPECT_EQ(b.Pixel(0, 0), 0);
  EXPECT_EQ(b.Pixel(1, 0), 255);
  EXPECT_EQ(b.Pixel(2, 0), 192);
}

SInt32 gBlits = 0;
SInt32 gLastOperation = 0;
void RecordingBlit(const GrPortPtr& src, const GrPortPtr& dst, const Rect& s, const Rect& d,
                   CopyMode mode, SInt32 operation) {
  ++gBlits;
  gLastOperation = operation;
}

// The native drawing switch steers only copies onto the screen's pixels: offscreen ones go to the
// engine handed either way.
TEST_F(CopyTest, PlainOffscreenCopiesGoToTheEngineOthersToCopyBits) {
  GrPortPtr a = NewPort(20, 20), b = NewPort(20, 20);
  Rect r = a->Bounds();
  for (bool native : {false, true}) {
    SetUseNativeDrawingMethods(native);
    gBlits = 0;
    for (CopyMode m : {0, 2, 3, 8}) a->CopyTo(b, r, r, m, nullptr, RecordingBlit);
    EXPECT_EQ(gBlits, 4) << "native drawing " << native;
    EXPECT_EQ(gLastOperation, 201);
    a->CopyTo(b, r, r, kCopyModeTransparent, nullptr, RecordingBlit);
    EXPECT_EQ(gLastOperation, 200);
  }
  SetUseNativeDrawingMethods(false);
  gBlits = 0;
  Rect outside = MakeRect(10, 10, 30, 30);
  a->CopyTo(b, r, outside, kCopyModeCopy, nullptr, RecordingBlit);  // sticks out: CopyBits clips
  RgnHandle mask = NewRgn();
  RectRgn(mask, &r);
  a->CopyTo(b, r, r, kCopyModeCopy, mask, RecordingBlit);
  DisposeRgn(mask);
  a->CopyTo(b, MakeRect(0, 0, 0, 100), r, kCopyModeCopy, nullptr, RecordingBlit);  // empty
  EXPECT_EQ(gBlits, 0);
  EXPECT_EQ(ThrownCode([&] { a->CopyTo(b, r, outside, 11, nullptr, RecordingBlit); }), -1);
}

TEST_F(CopyTest, CopiesLeaveTheDestinationColoursAndScale) {
  GrPortPtr src = ColourStrip({0xFF0000, 0x0000FF});
  GrPortPtr dst = NewPort(4, 4);
  RGBColor red = {65535, 0, 0}, green = {0, 65535, 0};
  dst->RGBForeColor(red);
  dst->RGBBackColor(green);
  src->CopyTo(dst, src->Bounds(), dst->Bounds(), kCopyModeDither);
  RGBColor f, b;
  dst->GetForeColor(&f);
  dst->GetBackColor(&b);
  EXPECT_EQ(f.red, 65535);
  EXPECT_EQ(b.green, 65535);
  EXPECT_EQ(ReadBGRA(dst, 0, 3) & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(ReadBGRA(dst, 3, 0) & 0xFFFFFF, 0x0000FFu);
  GrPortPtr whole = NewPort(8, 2);
  src->CopyBitsTo(whole, whole->Bounds(), kCopyModeCopy);
  EXPECT_EQ(ReadBGRA(whole, 7, 1) & 0xFFFFFF, 0x0000FFu);
}

TEST_F(CopyTest, CopyMaskCopiesOnlyWhereTheMaskIsSet) {
  GrPortPtr src = ColourStrip({0x112233, 0x112233, 0x112233});
  GrPortPtr mask, dst = NewPort(3, 2);
  GraphicPort::NewOffscreen(mask, src->Bounds(), kPixelFormat1, 0, 1);
  mask->PaintRect(MakeRect(0, 1, 2, 2));
  src->CopyMaskTo(mask, dst, src->Bounds(), mask->Bounds(), dst->Bounds());
  EXPECT_EQ(ReadBGRA(dst, 0, 0) & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_EQ(ReadBGRA(dst, 1, 0) & 0xFFFFFF, 0x112233u);
}

TEST_F(CopyTest, MakePictureDrawsBackTheSamePixels) {
  GrPortPtr src = ColourStrip({0xFF0000, 0x00FF00, 0x0000FF, 0x123456});
  PicHandle pic = src->MakePicture();
  ASSERT_NE(pic, nullptr);
  GrPortPtr dst = NewPort(4, 2);
  dst->DrawPicture(pic, dst->Bounds());
  KillPicture(pic);
  for (SInt32 h = 0; h < 4; ++h)
    EXPECT_EQ(ReadBGRA(dst, h, 1) & 0xFFFFFF, ReadBGRA(src, h, 1) & 0xFFFFFF) << h;
}

}  // namespace

namespace {

struct FakeBridge : NativePortBridge {
  void* GetDrawingDC() override { return this; }
  void DrawFocusRect(void*, SInt32 l, SInt32 t, SInt32 r, SInt32 b) override {
    ++focus;
    last = {SInt16(t), SInt16(l), SInt16(b), SInt16(r)};
  }
  void PaintSolidRect(void*, const RGBColor& c, SInt32 l, SInt32 t, SInt32 r, SInt32 b) override {
    ++solid;
    last = {SInt16(t), SInt16(l), SInt16(b), SInt16(r)};
    colour = c;
  }
  bool ReadWindowPixel(void*, SInt32 x, SInt32 y, RGBColor* c) override {
    ++reads;
    readAt = Point{SInt16(y), SInt16(x)};
    *c = RGBColor{0x1111, 0x2222, 0x3333};
    return true;
  }
  int focus = 0, solid = 0, reads = 0;
  Rect last = {0, 0, 0, 0};
  RGBColor colour = {0, 0, 0};
  Point readAt = {0, 0};
};

// The GDI window copy runs with the window current and black on white, whatever was current
// before; both are back afterwards.
struct CopyingBridge : NativePortBridge {
  bool CopyToWindow(GraphicPort&, GraphicPort& dest, const Rect&, const Rect&, CopyMode,
                    RgnHandle) override {
    ++copies;
    GetGWorld(&current, &device);
    ::GetForeColor(&fore);
    ::GetBackColor(&back);
    destPort = dest.GetColorPort();
    return true;
  }
  int copies = 0;
  CGrafPtr current = nullptr, destPort = nullptr;
  GDHandle device = nullptr;
  RGBColor fore = {1, 1, 1}, back = {1, 1, 1};
};

TEST_F(CopyTest, WindowCopyRunsWithTheWindowCurrentInNormalColours) {
  CopyingBridge bridge;
  SetNativePortBridge(&bridge);
  Rect bounds = MakeRect(0, 0, 40, 60);
  int token = 0;
  CGrafPtr window = NewWindowPort(&token, &bounds);
  ASSERT_NE(window, nullptr);
  {
    GrPortPtr w = GraphicPort::FromToolboxPort(window);
    w->RGBForeColor(RGBColor{0, 0, 65535});
    GrPortPtr other = NewPort(8, 8), src = NewPort(8, 8);
    other->RGBForeColor(RGBColor{65535, 0, 0});
    StPortChange otherCurrent(other, kLockRead);
    RgnHandle mask = NewRgn();
    Rect dst = MakeRect(0, 0, 16, 16);
    RectRgn(mask, &dst);
    src->CopyTo(w, src->Bounds(), dst, kCopyModeCopy, mask);
    DisposeRgn(mask);
    EXPECT_EQ(bridge.copies, 1);
    EXPECT_EQ(bridge.current, window);
    EXPECT_EQ(bridge.destPort, window);
    EXPECT_EQ(bridge.fore.red | bridge.fore.green | bridge.fore.blue, 0);
    EXPECT_EQ(bridge.back.red & bridge.back.green & bridge.back.blue, 65535);
    CGrafPtr now = nullptr;
    GDHandle device = nullptr;
    GetGWorld(&now, &device);
    EXPECT_EQ(now, other->GetColorPort());
    RGBColor c;
    w->GetForeColor(&c);
    EXPECT_EQ(c.blue, 65535) << "the window's own colours are back";
  }
  DisposeWindowPort(window);
  SetNativePortBridge(nullptr);
}

TEST_F(CopyTest, WindowPortsDrawThroughTheBridge) {
  FakeBridge bridge;
  SetNativePortBridge(&bridge);
  Rect bounds = MakeRect(0, 0, 100, 200);
  int token = 0;
  CGrafPtr window = NewWindowPort(&token, &bounds);
  ASSERT_NE(window, nullptr);
  {
    GrPortPtr w = GraphicPort::FromToolboxPort(window);
    EXPECT_TRUE(w->IsWindowPort());
    EXPECT_EQ(w->GetPixelFormat(), kPixelFormatBGRA);
    EXPECT_EQ(w->GetChannelOffsets(), &kBGRAChannelOffsets);
    w->RGBForeColor(RGBColor{65535, 0, 0});
    w->PaintRect(MakeRect(10, 20, 30, 40));
    EXPECT_EQ(bridge.solid, 1);
    EXPECT_EQ(bridge.last.left, 20);
    EXPECT_EQ(bridge.last.top, 10);
    EXPECT_EQ(bridge.last.right, 41);
    EXPECT_EQ(bridge.last.bottom, 31);
    EXPECT_EQ(bridge.colour.red, 65535);
    // The window path without a GDI copy falls back to CopyBits into the window's pixels.
    GrPortPtr src = ColourStrip({0x00FF00});
    RgnHandle mask = NewRgn();
    Rect dst = MakeRect(0, 0, 2, 1);
    RectRgn(mask, &dst);
    src->CopyTo(w, src->Bounds(), dst, kCopyModeCopy, mask);
    DisposeRgn(mask);
    GrPortPtr backing = GraphicPort::FromToolboxPort(window->backing);
    EXPECT_EQ(ReadBGRA(backing, 0, 1) & 0xFFFFFF, 0x00FF00u);
  }
  DisposeWindowPort(window);
  // An xor frame goes to the bridge's focus rectangle and leaves the pixels alone.
  GrPortPtr p = NewPort(20, 20);
  p->PenMode(1);
  UInt32 before = 0, after = 0;
  p->GetPixel32(5, 5, &before);
  p->StrokeRect(MakeRect(5, 5, 15, 15));
  p->GetPixel32(5, 5, &after);
  EXPECT_EQ(before, after);
  EXPECT_EQ(bridge.focus, 1);
  SetNativePortBridge(nullptr);
  p->StrokeRect(MakeRect(5, 5, 15, 15));  // no DC: nothing at all
  p->GetPixel32(5, 5, &after);
  EXPECT_EQ(before, after);
}

// The colour under a point: 24-bit worlds are read straight from their bytes, other offscreen
// ports as the Toolbox reads a pixel, window ports through the Windows layer in client coordinates.
TEST_F(CopyTest, ScreenPixelsOfEveryKindOfPort) {
  struct Case {
    const char* what;
    PixelFormat format;
    std::vector<UInt8> bytes;  // the pixel at (2, 1) in memory order
    SInt16 h, v;
    RGBColor expected;
  };
  const Case cases[] = {
      {"BGRA", kPixelFormatBGRA, {0x33, 0x22, 0x11, 0x80}, 2, 1, {0x1111, 0x2222, 0x3333}},
      {"ARGB", kPixelFormatARGB, {0x80, 0x11, 0x22, 0x33}, 2, 1, {0x1111, 0x2222, 0x3333}},
      {"24BG: blue first", kPixelFormat24BG, {0x33, 0x22, 0x11}, 2, 1, {0x1111, 0x2222, 0x3333}},
      {"24: red first", kPixelFormat24, {0x11, 0x22, 0x33}, 2, 1, {0x1111, 0x2222, 0x3333}},
      {"grey 40: 255 minus the byte",
       kPixelFormatGrey,
       {64},
       2,
       1,
       {191 * 257, 191 * 257, 191 * 257}},
      {"24BG outside: white", kPixelFormat24BG, {0x33, 0x22, 0x11}, 9, 1, {65535, 65535, 65535}},
      {"BGRA outside: white",
       kPixelFormatBGRA,
       {0x33, 0x22, 0x11, 0x80},
       2,
       -1,
       {65535, 65535, 65535}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GrPortPtr p;
    GraphicPort::NewOffscreen(p, MakeRect(0, 0, 3, 4), c.format, 0, 1);
    {
      StLockPxls lock(p, kLockWrite, kLockWait);
      UInt8* row = reinterpret_cast<UInt8*>(lock.GetBaseAddr()) + p->GetRowBytes();
      std::memcpy(row + 2 * c.bytes.size(), c.bytes.data(), c.bytes.size());
    }
    RGBColor got = {1, 2, 3};
    p->GetScreenPixel(c.h, c.v, &got);
    EXPECT_EQ(got.red, c.expected.red);
    EXPECT_EQ(got.green, c.expected.green);
    EXPECT_EQ(got.blue, c.expected.blue);
  }

  Rect bounds = MakeRect(100, 50, 120, 80);
  int token = 0;
  CGrafPtr window = NewWindowPort(&token, &bounds);
  ASSERT_NE(window, nullptr);
  {
    GrPortPtr w = GraphicPort::FromToolboxPort(window);
    GrPortPtr backing = GraphicPort::FromToolboxPort(window->backing);
    backing->RGBForeColor(RGBColor{0, 65535, 0});
    backing->PaintRect(bounds);
    RGBColor got;
    w->GetScreenPixel(55, 104, &got);  // no Windows layer: the window port's own pixels
    EXPECT_EQ(got.green, 65535);
    EXPECT_EQ(got.red, 0);
    FakeBridge bridge;
    SetNativePortBridge(&bridge);
    w->GetScreenPixel(55, 104, &got);
    SetNativePortBridge(nullptr);
    EXPECT_EQ(bridge.reads, 1);
    EXPECT_EQ(bridge.readAt.h, 5);
    EXPECT_EQ(bridge.readAt.v, 4);
    EXPECT_EQ(got.blue, 0x3333);
  }
  DisposeWindowPort(window);
}

// `pic` as a picture file (the zeroed header, then the picture) in `dir`; the picture goes.
FSSpec WritePictureFile(const TempDir& dir, const std::string& name, PicHandle pic) {
  std::vector<uint8_t> bytes(kPictFileHeaderSize, 0);
  const auto* data = reinterpret_cast<const uint8_t*>(*reinterpret_cast<Handle>(pic));
  bytes.insert(bytes.end(), data, data + GetPictureByteSize(pic));
  KillPicture(pic);
  dir.Write(name, bytes);
  return dir.Spec(name);
}

TEST_F(CopyTest, PictureFilesAreReadIntoPorts) {
  GrPortPtr src = ColourStrip({0xFF0000, 0x0000FF});
  PicHandle pic = src->MakePicture();
  ASSERT_NE(pic, nullptr);
  TempDir dir;
  const FSSpec spec = WritePictureFile(dir, "picture.pict", pic);
  GrPortPtr dst = NewPort(2, 2);
  EXPECT_EQ(ReadPictureFileIntoPort(spec, dst), noErr);
  EXPECT_EQ(ReadBGRA(dst, 1, 1) & 0xFFFFFF, 0x0000FFu);
  FSSpec missing;
  FSMakeFSSpecFromPath(dir.Path("picture.pict.none").c_str(), &missing);
  EXPECT_EQ(ReadPictureFileIntoPort(missing, dst), fnfErr);
}

// With an import record the picture is drawn at the footage's depth into a port of the record's
// frame and copied from there onto the record's source rectangle; only the plain record draws
// straight into the port.
TEST_F(CopyTest, PictureFilesFollowTheirImportRecord) {
  const UInt32 red = 0xFFFF0000, blue = 0xFF0000FF, black = 0xFF000000;
  GrPortPtr strip = ColourStrip({red, red, blue, blue});
  PicHandle pic = strip->MakePicture();
  ASSERT_NE(pic, nullptr);
  TempDir dir;
  const FSSpec file = WritePictureFile(dir, "record.pict", pic);

  PictureImportInfo plain;
  plain.workingDepth = 32;
  plain.depth = 32;
  plain.bounds = plain.sourceBounds = MakeRect(0, 0, 2, 4);
  PictureImportInfo half = plain;
  half.scalePercent = 50;
  half.bounds = MakeRect(10, 20, 12, 24);  // only its size counts
  half.sourceBounds = MakeRect(0, 0, 1, 2);
  PictureImportInfo part = plain;
  part.useSourceRect = true;
  part.sourceBounds = MakeRect(0, 2, 2, 4);
  PictureImportInfo grey = plain;
  grey.depth = 8;
  grey.grey = true;
  grey.workingDepth = 8;
  PictureImportInfo indexed = grey;
  indexed.grey = false;
  const UInt32 grey77 = 0x4D4D4D, grey29 = 0x1D1D1D;  // the luma of red and of blue
  struct Case {
    const char* what;
    const PictureImportInfo* record;
    UInt32 expected[2][4];  // RGB
  };
  const Case cases[] = {
      {"no record", nullptr, {{red, red, blue, blue}, {red, red, blue, blue}}},
      {"plain record", &plain, {{red, red, blue, blue}, {red, red, blue, blue}}},
      {"half size into the source rectangle",
       &half,
       {{red, blue, black, black}, {black, black, black, black}}},
      {"the source rectangle of the frame",
       &part,
       {{blue, blue, black, black}, {blue, blue, black, black}}},
      {"grey footage", &grey, {{grey77, grey77, grey29, grey29}, {grey77, grey77, grey29, grey29}}},
      {"indexed colour footage", &indexed, {{red, red, blue, blue}, {red, red, blue, blue}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GrPortPtr dst = ColourStrip({black, black, black, black});
    ASSERT_EQ(ReadPictureFileIntoPort(file, c.record, dst), noErr);
    for (SInt32 v = 0; v < 2; ++v)
      for (SInt32 h = 0; h < 4; ++h)
        EXPECT_EQ(ReadBGRA(dst, h, v) & 0xFFFFFF, c.expected[v][h] & 0xFFFFFF) << h << "," << v;
  }
  EXPECT_EQ(ThrownCode([&] { ReadPictureFileIntoPort(file, &plain, EmptyGrPortPtr()); }), 'asrt');
  EXPECT_EQ(ThrownCode([&] { ReadPictureFileIntoPort(file, &half, EmptyGrPortPtr()); }), 'nilP');
}

}  // namespace
