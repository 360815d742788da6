// Drawing operations, checkerboards and bevel frames against small golden images in
// tests/data/graphics (binary PPM, viewable in any image viewer). Run with
// VISTREL_REGENERATE_GOLDEN=1 to rewrite them after a deliberate change, then look at them.
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "graphics/BlurMattes.h"
#include "graphics/DecimalFormat.h"
#include "graphics/PortUtilities.h"
#include "graphics/draw/ChexPatMgr.h"
#include "graphics/draw/DrawObject.h"
#include "graphics/draw/QDDrawContext.h"
#include "tests/graphics/GraphicPortTestSupport.h"

namespace {

// Looks at the first character alone, so "1" and "10" both switch rewriting on, while an unset or
// empty variable or "0" leaves the comparison in force.
bool Regenerating() {
  const char* v = std::getenv("VISTREL_REGENERATE_GOLDEN");
  return v != nullptr && *v == '1';
}

// The literal must carry its own length as its first byte, as "\002Ab" does for two characters;
// nothing here checks that the two agree.
ConstStr255Param P(const char* lit) { return reinterpret_cast<ConstStr255Param>(lit); }

// The port's pixels as packed RGB rows.
std::vector<UInt8> RgbOf(const GrPortPtr& port) {
  // Reads from row 0 and column 0 at four bytes a pixel, so it suits 32-bit BGRA ports whose
  // bounds start at the origin.
  std::vector<UInt8> rgb;
  StPxlReader<UInt8> reader(port);
  for (SInt32 v = 0; v < port->GetHeight(); ++v) {
    const UInt8* row = reader.Row(v);
    for (SInt32 h = 0; h < port->GetWidth(); ++h) {
      // Memory order is blue, green, red, alpha, so offsets 2, 1, 0 give RGB. Alpha is dropped,
      // and a difference in alpha alone can't fail a golden comparison.
      rgb.push_back(row[4 * h + 2]);
      rgb.push_back(row[4 * h + 1]);
      rgb.push_back(row[4 * h + 0]);
    }
  }
  return rgb;
}

// Builds the PPM header from the port's size and then either writes header and pixels or compares
// both with the file. The ASSERT macros leave only this helper, so a test goes on with its later
// checks after a failure here.
void ExpectMatchesGolden(const GrPortPtr& port, const std::string& name) {
  const std::string path = std::string(VISTREL_GRAPHICS_DATA) + "/" + name + ".ppm";
  std::vector<UInt8> rgb = RgbOf(port);
  std::ostringstream header;
  header << "P6\n" << port->GetWidth() << " " << port->GetHeight() << "\n255\n";
  // Returns before any comparison: while rewriting, this helper can't report a mismatch, though a
  // test's direct pixel checks still run.
  if (Regenerating()) {
    std::ofstream out(path, std::ios::binary);
    out << header.str();
    out.write(reinterpret_cast<const char*>(rgb.data()), std::streamsize(rgb.size()));
    return;
  }
  std::ifstream in(path, std::ios::binary);
  ASSERT_TRUE(in.good()) << "missing golden " << path << " (VISTREL_REGENERATE_GOLDEN=1 writes it)";
  // Holds the bytes read from the file, as many as the port's own header has. For 64 by 48 that is
  // "P6", "64 48" and "255" with their newlines, 13 bytes, after which the pixels begin. A golden
  // of another size therefore fails at the header.
  std::string expectHeader(header.str().size(), '\0');
  in.read(&expectHeader[0], std::streamsize(expectHeader.size()));
  ASSERT_EQ(expectHeader, header.str()) << path;
  std::vector<UInt8> golden(rgb.size());
  in.read(reinterpret_cast<char*>(golden.data()), std::streamsize(golden.size()));
  // A file that ends early fails here rather than having its missing bytes compared as zeros.
  // Bytes beyond the expected length are not looked at.
  ASSERT_EQ(in.gcount(), std::streamsize(golden.size())) << path;
  // `diffs` counts bytes, not pixels, and its increment runs only on a mismatch, so `first` keeps
  // the earliest one. In a 64-wide port byte 200 is pixel 66, reported as x 2, y 1.
  size_t diffs = 0, first = 0;
  for (size_t i = 0; i < rgb.size(); ++i)
    if (rgb[i] != golden[i] && diffs++ == 0) first = i;
  EXPECT_EQ(diffs, 0u) << name << ": first difference at pixel " << first / 3 << " (x "
                       << (first / 3) % port->GetWidth() << ", y " << (first / 3) / port->GetWidth()
                       << ")";
}

using DrawingTest = PortTest;

// Later shapes invert or cover what earlier ones left where they overlap, so the order of the
// calls is part of the golden image. MakeRect takes top, left, bottom, right.
TEST_F(DrawingTest, PortDrawingOperations) {
  GrPortPtr p = NewPort(64, 48);
  EraseGrPort(p);
  p->RGBForeColor(RGBColor{65535, 0, 0});
  p->PaintRect(MakeRect(4, 4, 16, 20));
  p->RGBForeColor(RGBColor{0, 0, 65535});
  p->PenSize(2);
  p->StrokeRect(MakeRect(4, 24, 16, 40));
  // Back to one pixel before the round rectangle and the line, which would otherwise be drawn with
  // the two-pixel pen.
  p->PenSize(1);
  p->RGBForeColor(RGBColor{0, 40000, 0});
  p->PaintOval(MakeRect(4, 44, 20, 60));
  p->RGBForeColor(kBlackColor);
  p->StrokeRoundRect(MakeRect(22, 4, 40, 30), 8);
  p->MoveTo(34, 22);
  p->LineTo(60, 44);
  p->InvertRect(MakeRect(30, 40, 46, 50));
  Pattern grey;
  p->FillRect(MakeRect(24, 52, 44, 62), *GetQDGlobalsGray(&grey));
  ExpectMatchesGolden(p, "port_drawing");
}

TEST_F(DrawingTest, TextInBoxAndLabels) {
  GrPortPtr p = NewPort(80, 40);
  EraseGrPort(p);
  p->SetTextStyle(9, normal, 3);
  p->DrawTextInBox(P("\002Ab"), MakeRect(0, 0, 20, 80), GraphicPort::kAlignCenter, true);
  // A Point holds v before h: this is row 38, column 40, near the bottom middle of the 80 by 40
  // port and below the text box, which ends at row 20.
  Point at = {38, 40};
  DrawFrameNumber(p, &at, 42, 4, 9, RGBColor{65535, 0, 0});
  ExpectMatchesGolden(p, "port_text");
}

// The four rectangles tile the whole 64 by 40 port, pattern 0 on the left half and 1 to 3 stacked
// on the right, so no erase is needed first. Shrinking one would leave unpainted pixels in the
// golden.
TEST_F(DrawingTest, CheckerboardPatterns) {
  GrPortPtr p = NewPort(64, 40);
  ChexPatMgr& m = ChexPatMgr::Instance();
  m.PaintRect(p, MakeRect(0, 0, 40, 32), 0);
  m.PaintRect(p, MakeRect(0, 32, 16, 64), 1);
  m.PaintRect(p, MakeRect(16, 32, 24, 64), 2);
  m.PaintRect(p, MakeRect(24, 32, 40, 64), 3);
  ExpectMatchesGolden(p, "checkerboards");
  // Indexes outside the patterns, above or below, fall back to pattern 0 instead of failing.
  EXPECT_EQ(m.GetPattern(7), m.GetPattern(0));
  EXPECT_EQ(m.GetPattern(-1), m.GetPattern(0));
  EXPECT_EQ(m.GetPattern(3)->squareSize, 2);
}

// The manager is one instance shared with the other tests, so this one saves its colours, changes
// them and puts them back. The checks are EXPECTs, which let a failing run still reach the
// clean-up lines.
TEST_F(DrawingTest, SetAllColorsBroadcastsOnce) {
  struct Listener : ChexPatListener {
    void ListenToMessage(SInt32 message, void*) override {
      if (message == kChexPatChangedMessage) ++count;
    }
    int count = 0;
  } listener;
  ChexPatMgr& m = ChexPatMgr::Instance();
  // Read before anything changes, for the restoring call at the end.
  RGBColor first, second;
  m.GetColors(&first, &second);
  m.AddListener(&listener);
  m.SetAllColors(RGBColor{65535, 0, 0}, RGBColor{0, 0, 65535});
  RGBColor a, b;
  m.GetColors(&a, &b);
  EXPECT_EQ(a.red, 65535);
  EXPECT_EQ(b.blue, 65535);
  EXPECT_EQ(m.GetPattern(2)->colors[1].blue, 65535);
  // One message for the whole call, although the new colours reach the single patterns too, as
  // pattern 2 shows.
  EXPECT_EQ(listener.count, 1);
  // The listener lives on this stack frame, so it must be off the manager's list before the test
  // returns; the restoring call below then no longer notifies it.
  m.RemoveListener(&listener);
  m.SetAllColors(first, second);
}

TEST_F(DrawingTest, BevelFrames) {
  GrPortPtr p = NewPort(130, 60);
  // 52428 is 0xCCCC, so each background byte reads 0xCC in the checks below.
  FillGrPort(p, RGBColor{52428, 52428, 52428});
  BevelFrame sunken(MakeRect(10, 10, 20, 110), 4 | 8);
  sunken.Draw(p);
  BevelFrame outlined(MakeRect(35, 10, 48, 110), 0);
  outlined.Draw(p);
  ExpectMatchesGolden(p, "bevel_frames");
  // Without outline the recessed frame's dark edges start at 7 and its light edges end at 112
  // and 22.
  StPxlReader<UInt8> r(p);
  // Offset 4 * h + 2 is the red byte of column h. The checks go in pairs, the outermost frame
  // pixel and then the background next to it. The rectangle's left is 10 and its right 110, so
  // columns 7 and 112 put the frame three pixels outside it on either side.
  EXPECT_EQ(r.Row(7)[4 * 7 + 2], 0xAA);
  EXPECT_EQ(r.Row(6)[4 * 7 + 2], 0xCC);
  EXPECT_EQ(r.Row(15)[4 * 112 + 2], 0xFF);
  EXPECT_EQ(r.Row(15)[4 * 113 + 2], 0xCC);
  EXPECT_EQ(r.Row(22)[4 * 50 + 2], 0xFF);
  EXPECT_EQ(r.Row(23)[4 * 50 + 2], 0xCC);
}

// Drawing goes to the port given by SetDrawPort, not to the target the context was built on, which
// is why the golden is taken from `draw`.
TEST_F(DrawingTest, QDDrawContextMapsPointsAndRectangles) {
  GrPortPtr target = NewPort(120, 100);
  FloatRect frame{0, 0, 120, 100};
  QDDrawContext up(frame, target->GetColorPort(), QDDrawContext::kOwnerPort, 1);
  GrPortPtr draw = NewPort(120, 100);
  EraseGrPort(draw);
  up.SetDrawPort(draw);
  // Points and rectangles round differently: a point's -2.5 becomes -2, while a rectangle grows
  // outward, -2.5 to -3 and 2.5 to 3, and so takes in the pixels it only partly covers.
  EXPECT_EQ(up.MapPoint({-2.5f, 0}).h, -2);
  EXPECT_EQ(up.PrepareRect({-2.5f, 10, 2.5f, 20}).left, -3);
  EXPECT_EQ(up.PrepareRect({-2.5f, 10, 2.5f, 20}).right, 3);
  // With y up in a frame 100 high, y 0 to 10 lands on rows 100 - 10 = 90 to 100 - 0 = 100.
  Rect flipped = up.PrepareRect({0, 0, 10, 10});
  EXPECT_EQ(flipped.top, 90);
  EXPECT_EQ(flipped.bottom, 100);
  up.BeginPixelSpace();
  up.SetColor(RGBColor{65535, 0, 0});
  up.FillRect({0, 0, 10, 10});
  up.EndPixelSpace();
  up.SetColor(kBlackColor);
  up.DrawLine({20, 10}, {60, 50});
  up.DrawDashedPolyline({{70, 10}, {110, 10}, {110, 60}});
  up.StrokeOval({20, 60, 60, 90});
  // An empty handle takes the drawing port away, and the next fill must then throw instead of
  // drawing. `draw` still holds its pixels for the golden check.
  up.SetDrawPort(GrPortPtr());
  EXPECT_EQ(ThrownCode([&] { up.FillRect({0, 0, 1, 1}); }), 'nilP');
  ExpectMatchesGolden(draw, "draw_context");
  // -40000 does not fit a 16-bit coordinate. The edge is pinned at -32768; a plain wrap would give
  // 25536, to the right of the frame.
  QDDrawContext far(FloatRect{-40000, 0, 100, 50}, target->GetColorPort(),
                    QDDrawContext::kOwnerPort, 0);
  EXPECT_EQ(far.GetTargetRect().left, -32768);
  // Only the third argument differs from a valid call, so -1 is the constructor's refusal of the
  // unknown port mode.
  EXPECT_EQ(ThrownCode([&] { QDDrawContext bad(frame, target->GetColorPort(), 3, 0); }), -1);
}

TEST_F(DrawingTest, OwnOffscreenContextCopiesToTheTarget) {
  GrPortPtr target = NewPort(40, 30);
  // The white left here is what the last check expects above the square.
  EraseGrPort(target);
  QDDrawContext ctx(FloatRect{10, 5, 30, 25}, target->GetColorPort(), QDDrawContext::kOwnOffscreen,
                    1);
  // An all-zero rectangle doesn't stop the frame from reaching the target.
  ctx.BeginFrame(FloatRect{});
  ctx.SetColor(RGBColor{0, 0, 65535});
  ctx.BeginPixelSpace();
  ctx.FillRect({0, 0, 5, 5});  // bottom-left corner of the frame in a y-up context
  ctx.EndPixelSpace();
  ctx.EndFrame();
  // Read after EndFrame, when the offscreen pixels have been copied. The frame ends at row 25 and
  // starts at column 10, so the 5 by 5 square fills rows 20 to 24 and columns 10 to 14, and row 19
  // is the first one above it.
  StPxlReader<UInt8> r(target);
  EXPECT_EQ(r.Row(24)[4 * 10 + 0], 0xFF);
  EXPECT_EQ(r.Row(24)[4 * 10 + 2], 0x00);
  EXPECT_EQ(r.Row(19)[4 * 10 + 2], 0xFF) << "above the square: still white";
}

// Checks matrix arithmetic alone, with no drawing, so a null target port will do for both
// contexts.
TEST(DrawContextTest, FramesLimitsAndInverse) {
  struct Fake : QDDrawContext {
    using QDDrawContext::QDDrawContext;
  };
  Fake down(FloatRect{10, 20, 110, 70}, nullptr, QDDrawContext::kOwnerPort, 0);
  FloatPoint p = down.GetPortMatrix().Apply({0, 0});
  EXPECT_EQ(p.x, 10);
  EXPECT_EQ(p.y, 20);
  EXPECT_EQ(down.GetPixelBounds().right, 100);
  EXPECT_EQ(down.GetPixelBounds().bottom, 50);
  Fake up(FloatRect{10, 20, 110, 70}, nullptr, QDDrawContext::kOwnerPort, 1);
  p = up.GetPortMatrix().Apply({0, 0});
  // With y up the origin sits on the frame's bottom edge, 70, and y 50 maps to 70 - 50 = 20, its
  // top. The pixel bounds turn over as well: their top is the height, 50.
  EXPECT_EQ(p.y, 70);
  EXPECT_EQ(up.GetPortMatrix().Apply({0, 50}).y, 20);
  EXPECT_EQ(up.GetPixelBounds().top, 50);
  // The last two values limit the y scale: 30000 is refused below although it would pass the x
  // limit of 100000.
  up.SetScaleLimits(0.0001f, 100000.0f, 0.0001f, 10000.0f);
  Matrix3x3 tall = Matrix3x3::Scale(2, 30000);
  up.SetObjectTransform(tall);
  // A scale out of range is refused, not clamped to 10000, and the earlier value stays: 1 here,
  // and 2 after the zero x scale further down.
  EXPECT_EQ(up.GetModelMatrix().m[1][1], 1.0f);
  up.SetObjectTransform(Matrix3x3::Scale(2, 4));
  EXPECT_EQ(up.GetModelMatrix().m[1][1], 4.0f);
  up.SetObjectTransform(Matrix3x3::Scale(0, 4));
  EXPECT_EQ(up.GetModelMatrix().m[0][0], 2.0f);
  Matrix3x3 fit;
  up.ComputeFitTransform(FloatRect{0, 10, 5, 0}, 1, &fit);
  // The 2 comes from the Scale(2, 4) still in force; fitting the 5-wide rectangle to the 100-wide
  // frame in x would give 20.
  EXPECT_EQ(fit.m[0][0], 2.0f) << "mode 1 leaves the x scale";
  EXPECT_EQ(fit.m[0][2], 0.0f);
  DrawObject flat;
  // A zero x scale can't be inverted, so pushing this object's transform throws.
  flat.SetTransform(Matrix3x3::Scale(0, 1));
  EXPECT_EQ(ThrownCode([&] { up.PushTransform(flat); }), -2);
}

TEST(DrawObjectTest, FlagsHitTestAndRender) {
  struct Box : DrawObject {
    void GetBounds(DrawContext&, FloatRect* b) override { *b = FloatRect{0, 20, 10, 80}; }
    void Draw(DrawContext&) override {
      // Counted before the throw, so a failing draw is counted too.
      ++draws;
      if (fail) ThrowLException(-1);
    }
    int draws = 0;
    bool fail = false;
  };
  // Counts pushes against pops so the test can see whether Render leaves them balanced. SetColor
  // does nothing because this context has no port to colour.
  struct Counting : QDDrawContext {
    using QDDrawContext::QDDrawContext;
    void PushTransform(DrawObject& o) override {
      ++depth;
      QDDrawContext::PushTransform(o);
    }
    void PopTransform() override { --depth; }
    void SetColor(const RGBColor&) override {}
    int depth = 0;
  };
  Counting ctx(FloatRect{0, 0, 100, 100}, nullptr, QDDrawContext::kOwnerPort, 1);
  Box box;
  std::vector<DrawObject*> selected;
  // Selected, but not yet enabled and visible: rendering, hit testing and collecting must all pass
  // the box over.
  box.SetSelected(true);
  box.Render(ctx);
  box.CollectSelected(selected);
  EXPECT_EQ(box.draws, 0);
  EXPECT_EQ(box.HitTestPart(ctx, {5, 50}), 0);
  EXPECT_TRUE(selected.empty());
  box.SetEnabled(true);
  box.SetVisible(true);
  box.CollectSelected(selected);
  box.CollectSelected(selected);
  // CollectSelected appends without clearing the list or looking for duplicates, so two calls list
  // the same box twice.
  EXPECT_EQ(selected.size(), 2u);
  EXPECT_EQ(box.HitTestPart(ctx, {5, 50}), 10);
  EXPECT_TRUE(box.HitTest(ctx, {5, 50}));
  // The box spans x 0 to 10 and y 20 to 80, so y 90 misses it, and x 0 lies exactly on its left
  // edge.
  EXPECT_FALSE(box.HitTest(ctx, {5, 90}));
  EXPECT_FALSE(box.HitTest(ctx, {0, 50})) << "the edge is outside";
  box.fail = true;
  // Render has to swallow the exception from Draw, or it would end this test, and must still pop
  // the transform it pushed, bringing the depth back to 0.
  box.Render(ctx);
  EXPECT_EQ(ctx.depth, 0);
  EXPECT_EQ(box.GetKind(), 0x6472774Fu);
}

TEST(DecimalFormatTest, ConversionsByTable) {
  struct Row {
    UInt8 style;
    SInt16 digits;
    double value;
    const char* text;
  };
  // Digits count decimal places in the fixed style and significant digits in the floating style,
  // where a leading space holds the place of a minus sign. Rounding may carry into a new digit,
  // 0.999 to "1.00" and 9.96 to "1.0e+1"; -0.5 with no places goes to "-1"; 73 digits give "?".
  const Row rows[] = {
      {kFixedDecimal, 2, 3.14159, "3.14"},    {kFixedDecimal, 2, 0.999, "1.00"},
      {kFixedDecimal, 3, 0.05, "0.050"},      {kFixedDecimal, 0, -0.5, "-1"},
      {kFloatDecimal, 3, 1234.5, " 1.23e+3"}, {kFloatDecimal, 3, 0.0, " 0.00e+0"},
      {kFixedDecimal, 2, 1000.0, "1000.00"},  {kFixedDecimal, 2, 99.995, "100.00"},
      {kFloatDecimal, 2, 9.96, " 1.0e+1"},    {kFloatDecimal, 73, 1.0, "?"},
      {kFixedDecimal, 2, 0.001, "0.00"},      {kFloatDecimal, 4, -0.0012345, "-1.235e-3"},
  };
  for (const Row& r : rows) {
    DecimalForm form{r.style, 0, r.digits};
    DecimalNumber d;
    NumToDecimal(form, r.value, &d);
    char text[81];
    DecimalToString(form, d, text);
    EXPECT_STREQ(text, r.text) << r.value << " digits " << r.digits;
  }
  DecimalForm fixed2{kFixedDecimal, 0, 2};
  DecimalNumber d;
  NumToDecimal(fixed2, 3.14159, &d);
  EXPECT_EQ(d.sign, 0);
  // The digits are stored as an integer with a power of ten: 314 with exponent -2 is 3.14.
  EXPECT_EQ(d.exp, -2);
  EXPECT_EQ(std::string(d.sig.text, d.sig.length), "314");
  // Written out with two places this would take 301 digits before the point. The text has to stay
  // within 80 characters plus the terminator, which is all the buffer holds.
  NumToDecimal(fixed2, 1e300, &d);
  char text[81];
  DecimalToString(fixed2, d, text);
  EXPECT_LE(std::strlen(text), 80u);
}

using UtilityTest = PortTest;

TEST_F(UtilityTest, ChannelCopiesAndAlpha) {
  GrPortPtr argb = NewPort(4, 2), grey;
  GraphicPort::NewOffscreen(grey, argb->Bounds(), kPixelFormatGrey, 0, 1);
  {
    // The inner block ends the write lock before the copies below use the port.
    StPxlAccess<UInt8> a(argb, kLockWrite);
    for (SInt32 v = 0; v < 2; ++v)
      for (SInt32 h = 0; h < 4; ++h) {
        UInt8* px = a.Row(v) + 4 * h;
        px[0] = 10;  // blue
        px[1] = 20;
        px[2] = 30;
        px[3] = 0;  // alpha
      }
  }
  // Alpha bytes exist but are all 0, which counts as having no alpha; a grey port has none to look
  // at.
  EXPECT_FALSE(GrPortHasAlpha(argb));
  EXPECT_FALSE(GrPortHasAlpha(grey));
  // Channel numbers are not byte offsets: 1 is red, stored at offset 2, and 0 is alpha, stored at
  // offset 3.
  CopyChannelFrom(argb, grey, 1);  // red
  {
    StPxlReader<UInt8> g(grey);
    EXPECT_EQ(g.Row(1)[3], 30);
  }
  GrPortPtr grey2 = NewGrPortLike(grey);
  CopyChannel(grey, grey2, 0, 0);
  {
    StPxlReader<UInt8> g(grey2);
    EXPECT_EQ(g.Row(0)[0], 255 - 30) << "grey to grey inverts";
  }
  // Puts the grey value 30 into the alpha channel, which is enough for the port to count as having
  // alpha.
  CopyChannelTo(grey, argb, 0);
  EXPECT_TRUE(GrPortHasAlpha(argb));
  // A null pointer is accepted when the length is 0.
  ClearBytes(nullptr, 0);
  UInt8 bytes[8] = {1, 1, 1, 1, 1, 1, 1, 1};
  ClearBytes(bytes, 5);
  EXPECT_EQ(bytes[4], 0);
  EXPECT_EQ(bytes[5], 1);
}

TEST_F(UtilityTest, CopyChannelToGreyRectClips) {
  GrPortPtr src = NewPort(40, 40), dst;
  GraphicPort::NewOffscreen(dst, MakeRect(0, 0, 40, 40), kPixelFormatGrey, 0, 1);
  {
    StPxlAccess<UInt8> a(src, kLockWrite);
    for (SInt32 v = 0; v < 40; ++v)
      for (SInt32 h = 0; h < 40; ++h) a.Row(v)[4 * h + 1] = UInt8(v * 40 + h);
  }
  // Source and destination are 5 apart, so the part above and left of the source is cut and pixel
  // (0, 0) lands at (5, 5). Pixel (19, 19) lands at (24, 24) with 779 mod 256 = 11. The final 1
  // picks the green byte here, not red as in CopyChannelFrom.
  CopyChannelToGreyRect(src, dst, MakeRect(-5, -5, 20, 20), MakeRect(0, 0, 25, 25), 1);
  StPxlReader<UInt8> g(dst);
  EXPECT_EQ(g.Row(5)[5], 0);
  EXPECT_EQ(g.Row(24)[24], UInt8(19 * 40 + 19));
  EXPECT_EQ(g.Row(4)[4], 0) << "the clipped rows stay as they were";
  EXPECT_EQ(g.Row(25)[25], 0);
  // The ports are swapped here, grey as source and colour as destination, and the call is refused.
  EXPECT_EQ(ThrownCode([&] {
              CopyChannelToGreyRect(dst, src, MakeRect(0, 0, 1, 1), MakeRect(0, 0, 1, 1), 0);
            }),
            -1);
}

TEST_F(UtilityTest, ScaledRectCopyCarriesAlpha) {
  GrPortPtr src = NewPort(2, 2), dst = NewPort(4, 4);
  {
    StPxlAccess<UInt8> a(src, kLockWrite);
    a.Row(0)[3] = 200;
    a.Row(1)[4 + 3] = 50;
  }
  // Each source pixel becomes a 2 by 2 block: alpha 200 fills the top-left one and 50 the
  // bottom-right one. Column 3 of row 0 comes from the top-right source pixel, whose alpha was
  // never set.
  CopyGrPortRect(src, dst, src->Bounds(), dst->Bounds());
  StPxlReader<UInt8> r(dst);
  EXPECT_EQ(r.Row(1)[4 * 1 + 3], 200);
  EXPECT_EQ(r.Row(3)[4 * 3 + 3], 50);
  EXPECT_EQ(r.Row(0)[4 * 3 + 3], 0);
}

TEST_F(UtilityTest, ThresholdMasksAndRegions) {
  GrPortPtr p = NewPort(40, 30);
  EXPECT_EQ(NewThresholdMask(p, 128, 0.5f)->GetWidth(), 20);
  GrPortPtr small = NewThresholdMask(p, 128, 0.33f);
  // Scaled sizes are cut, not rounded: 40 * 0.33 = 13.2 gives 13 and 30 * 0.33 = 9.9 gives 9.
  EXPECT_EQ(small->GetWidth(), 13);
  EXPECT_EQ(small->GetHeight(), 9);
  EXPECT_EQ(small->GetPixelFormat(), kPixelFormat1);
  EraseGrPort(p);
  p->RGBForeColor(kBlackColor);
  p->PaintRect(MakeRect(10, 20, 20, 30));
  RgnHandle rgn = NewRgn();
  EXPECT_EQ(MakeThresholdMaskRegion(p, rgn, 1, 1.0f), 0);
  Rect box;
  GetRegionBounds(rgn, &box);
  // The black square lies at columns 20 to 30, yet this region starts at 0: it is moved to the
  // origin, while MakeBitmapRegion below keeps the square's place.
  EXPECT_EQ(box.left, 0);
  EXPECT_EQ(box.right, 10);
  EXPECT_EQ(MakeBitmapRegion(p, rgn, 1.0f), 0);
  GetRegionBounds(rgn, &box);
  EXPECT_EQ(box.left, 20);
  EraseGrPort(p);
  // A level above the largest byte value is accepted, and an all-white port gives an empty region
  // with result 0, not an error.
  EXPECT_EQ(MakeThresholdMaskRegion(p, rgn, 256, 1.0f), 0);
  EXPECT_TRUE(EmptyRgn(rgn));
  DisposeRgn(rgn);
}

// RecordKernel gets no context argument, so it reports through this global. Being a counted
// handle, it keeps the padded port alive after the blur returns.
GrPortPtr gSeenSrc;
void RecordKernel(const GrPortPtr& src, const GrPortPtr& dst, SInt32 radius) { gSeenSrc = src; }

TEST_F(UtilityTest, BlurMatteWorksOnPaddedPorts) {
  BlurMatteKernels kernels;
  kernels.black8 = RecordKernel;
  GrPortPtr grey;
  GraphicPort::NewOffscreen(grey, MakeRect(0, 0, 50, 100), kPixelFormatGrey, 0, 1);
  {
    StPxlAccess<UInt8> a(grey, kLockWrite);
    a.Row(0)[0] = 77;
  }
  EXPECT_EQ(BlurMatteBlack(grey, 4, 0, kernels), 0);
  ASSERT_FALSE(gSeenSrc.IsEmpty());
  // The blur radius 4 is added on both sides: 100 + 8 = 108 wide and 50 + 8 = 58 high.
  EXPECT_EQ(gSeenSrc->GetWidth(), 108);
  EXPECT_EQ(gSeenSrc->GetHeight(), 58);
  {
    StPxlReader<UInt8> r(gSeenSrc);
    EXPECT_EQ(r.Row(0)[0], 77) << "the border repeats the edge";
  }
  // Must happen before the test ends, or the port would outlive it and the next PortTest set-up
  // would fail on a port list that isn't empty.
  gSeenSrc.Release();
  EXPECT_EQ(grey->GetWidth(), 100);
  EXPECT_EQ(ThrownCode([&] { BlurMatteWhite(grey, 1, 0, kernels); }), -1)
      << "no white kernel installed";
}

}  // namespace

namespace {

// A view's mouse event becomes a context point through the inverse port matrix (y up here) and
// four modifier flags; a view without a context refuses.
TEST_F(DrawingTest, MouseInfoFromAPanePointAndModifiers) {
  DrawContextView view;
  MouseInfo info;
  EXPECT_EQ(ThrownCode([&] { view.MakeMouseInfo(Point{0, 0}, 0, &info); }), 'nilP');
  GrPortPtr target = NewPort(120, 100);
  QDDrawContext ctx(FloatRect{10, 20, 110, 70}, target->GetColorPort(), QDDrawContext::kOwnerPort,
                    1);
  view.SetDrawContext(&ctx);
  view.MakeMouseInfo(Point{70, 10}, 0x1000 | 0x0100, &info);  // (v, h): the frame's bottom-left
  EXPECT_FLOAT_EQ(info.panePoint.x, 10);
  EXPECT_FLOAT_EQ(info.panePoint.y, 70);
  EXPECT_FLOAT_EQ(info.contextPoint.x, 0);
  EXPECT_FLOAT_EQ(info.contextPoint.y, 0);
  EXPECT_EQ(info.control, 1);
  EXPECT_EQ(info.command, 1);
  EXPECT_EQ(info.shift, 0);
  EXPECT_EQ(info.option, 0);
  // Inverse of the port matrix: x = 60 - 10 = 50 and y = 70 - 20 = 50. `info` is reused, so
  // control and command also have to be set back to 0.
  view.MakeMouseInfo(Point{20, 60}, 0x0200 | 0x0800, &info);
  EXPECT_FLOAT_EQ(info.contextPoint.x, 50);
  EXPECT_FLOAT_EQ(info.contextPoint.y, 50);
  EXPECT_EQ(info.control, 0);
  EXPECT_EQ(info.shift, 1);
  EXPECT_EQ(info.option, 1);
  EXPECT_EQ(info.command, 0);
}

}  // namespace
