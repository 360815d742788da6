#include <fstream>
#include <string>
#include <vector>

#include "GraphicPortTestSupport.h"
#include "Files.h"
#include "MacMemory.h"
#include "Pictures.h"
#include "PortUtilities.h"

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
    std::vector<UInt32> colours = r.format == kPixelFormat1 ? std::vector<UInt32>{0xFFFFFF, 0x000000} : *r.colours;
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
void RecordingBlit(const GrPortPtr& src, const GrPortPtr& dst, const Rect& s, const Rect& d, CopyMode mode,
                   SInt32 operation) {
  ++gBlits;
  gLastOperation = operation;
}

TEST_F(CopyTest, PlainOffscreenCopiesGoToTheEngineOthersToCopyBits) {
  SetTransformBlitHandler(RecordingBlit);
  GrPortPtr a = NewPort(20, 20), b = NewPort(20, 20);
  Rect r = a->Bounds();
  gBlits = 0;
  for (CopyMode m : {0, 2, 3, 8}) a->CopyTo(b, r, r, m);
  EXPECT_EQ(gBlits, 4);
  EXPECT_EQ(gLastOperation, 201);
  a->CopyTo(b, r, r, kCopyModeTransparent);
  EXPECT_EQ(gLastOperation, 200);
  gBlits = 0;
  Rect outside = MakeRect(10, 10, 30, 30);
  a->CopyTo(b, r, outside, kCopyModeCopy);  // sticks out: CopyBits clips
  RgnHandle mask = NewRgn();
  RectRgn(mask, &r);
  a->CopyTo(b, r, r, kCopyModeCopy, mask);
  DisposeRgn(mask);
  a->CopyTo(b, MakeRect(0, 0, 0, 100), r, kCopyModeCopy);  // empty: nothing
  EXPECT_EQ(gBlits, 0);
  EXPECT_EQ(ThrownCode([&] { a->CopyTo(b, r, outside, 11); }), -1);
  SetTransformBlitHandler(nullptr);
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
  for (SInt32 h = 0; h < 4; ++h) EXPECT_EQ(ReadBGRA(dst, h, 1) & 0xFFFFFF, ReadBGRA(src, h, 1) & 0xFFFFFF) << h;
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
  int focus = 0, solid = 0;
  Rect last = {0, 0, 0, 0};
  RGBColor colour = {0, 0, 0};
};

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

TEST_F(CopyTest, PictureFilesAreReadIntoPorts) {
  GrPortPtr src = ColourStrip({0xFF0000, 0x0000FF});
  PicHandle pic = src->MakePicture();
  ASSERT_NE(pic, nullptr);
  std::string path = ::testing::TempDir() + "graphicport_picture.pict";
  {
    std::ofstream out(path, std::ios::binary);
    std::string header(kPictFileHeaderSize, '\0');
    out.write(header.data(), std::streamsize(header.size()));
    out.write(*reinterpret_cast<Handle>(pic), GetPictureByteSize(pic));
  }
  KillPicture(pic);
  FSSpec spec;
  FSMakeFSSpecFromPath(path.c_str(), &spec);
  GrPortPtr dst = NewPort(2, 2);
  EXPECT_EQ(ReadPictureFileIntoPort(spec, dst), noErr);
  EXPECT_EQ(ReadBGRA(dst, 1, 1) & 0xFFFFFF, 0x0000FFu);
  FSSpec missing;
  FSMakeFSSpecFromPath((path + ".none").c_str(), &missing);
  EXPECT_EQ(ReadPictureFileIntoPort(missing, dst), fnfErr);
}

}  // namespace
