// The composite blend: the per-byte rules against worked values, the loops' matte, weight, protect
// and rectangle handling on small ports, and a seeded sweep of every mode of the composite against
// the rules a pixel at a time.
#include <algorithm>
#include <functional>
#include <random>
#include <string>

#include "app/filmimage/CompositeToDisk.h"
#include "base/undo/UndoCommander.h"
#include "imageops/composite/CompositeBlend.h"
#include "imageops/composite/MathIter.h"
#include "imageops/driver/UndoFilmAction.h"
#include "tests/imageops/ImageOpsTestSupport.h"

using namespace imageops;

namespace {

Pixel4 Grey(UInt8 v, UInt8 a) { return Pixel4{{v, v, v, a}}; }
Pixel4 Of(UInt8 b0, UInt8 b1, UInt8 b2, UInt8 b3) { return Pixel4{{b0, b1, b2, b3}}; }
std::vector<UInt8> Repeat(const Pixel4& p, size_t n) {
  std::vector<UInt8> out;
  for (size_t i = 0; i < n; ++i) out.insert(out.end(), p.b, p.b + 4);
  return out;
}
std::vector<UInt8> Bytes4(const Pixel4& p) { return {p.b[0], p.b[1], p.b[2], p.b[3]}; }
Pixel4 Load4(const std::vector<UInt8>& bytes, size_t pixel) {
  return Pixel4{
      {bytes[pixel * 4], bytes[pixel * 4 + 1], bytes[pixel * 4 + 2], bytes[pixel * 4 + 3]}};
}

class CompositeBlendTest : public ImageOpsTest {
 protected:
  void SetUp() override {
    ImageOpsTest::SetUp();
    BuildMultiplyTable();
  }
  GrPortPtr Filled(SInt16 w, SInt16 h, const Pixel4& p) {
    GrPortPtr port = NewPort(w, h, kPixelFormatBGRA);
    SetBytes(port, Repeat(p, size_t(w) * h));
    return port;
  }
  GrPortPtr Matte(SInt16 w, SInt16 h, UInt8 v) {
    GrPortPtr port = NewPort(w, h, kPixelFormatGrey);
    SetBytes(port, std::vector<UInt8>(size_t(w) * h, v));
    return port;
  }
};

}  // namespace

TEST(CompositeRules, EffectsAndMixesGiveTheWorkedValues) {
  BuildMultiplyTable();
  EXPECT_EQ(BlendAdd::Effect(200, 100), 255u);
  EXPECT_EQ(BlendSubtract::Effect(50, 100), 0u);
  EXPECT_EQ(BlendSubtract::Effect(100, 50), 50u);
  EXPECT_EQ(BlendScreen::Effect(128, 128), 192u);
  EXPECT_EQ(BlendScreen::Effect(0, 77), 77u);
  EXPECT_EQ(BlendDifference::Effect(30, 200), 170u);
  EXPECT_EQ(BlendDarker::Effect(30, 200), 30u);
  EXPECT_EQ(BlendLighter::Effect(30, 200), 200u);

  // Without a matte every byte (the fourth too) is (E (255 - o) + C o) >> 8: the source never
  // comes through exact.
  struct Row {
    const char* what;
    Pixel4 (*fn)(const Pixel4&, const Pixel4&, uint32_t, uint32_t);
    UInt8 s, c;
    UInt32 o;
    UInt8 expected;
  } rows[] = {
      {"normal 255 at 0", BlendPixel<BlendNormal>, 255, 9, 0, 254},
      {"normal 128 at 0", BlendPixel<BlendNormal>, 128, 9, 0, 127},
      {"normal 1 at 0", BlendPixel<BlendNormal>, 1, 9, 0, 0},
      {"blend at 255", BlendPixel<BlendNormal>, 10, 200, 255, 199},
      {"add at 0", BlendPixel<BlendAdd>, 200, 100, 0, 254},
      {"add at 255", BlendPixel<BlendAdd>, 200, 100, 255, 99},
      {"subtract at 0", BlendPixel<BlendSubtract>, 100, 50, 0, 49},
      {"screen at 0", BlendPixel<BlendScreen>, 128, 128, 0, 191},
      {"difference at 0", BlendPixel<BlendDifference>, 30, 200, 0, 169},
      {"darker at 128", BlendPixel<BlendDarker>, 30, 200, 128, (30 * 127 + 200 * 128) >> 8},
      {"lighter at 64", BlendPixel<BlendLighter>, 30, 200, 64, (200 * 191 + 200 * 64) >> 8},
  };
  for (const Row& r : rows)
    EXPECT_EQ(Bytes4(r.fn(Grey(r.s, r.s), Grey(r.c, r.c), r.o, 0)),
              Bytes4(Grey(r.expected, r.expected)))
        << r.what;

  // Through a matte: 255 keeps C; 0 with o = 255 and refine gives C; 0 with o = 0 gives exactly
  // E with a fourth byte of 0.
  const Pixel4 s = Of(10, 200, 30, 90), c = Of(100, 50, 250, 255);
  EXPECT_EQ(Bytes4(BlendPixelMatte<BlendAdd>(s, c, 255, 0, 0, true)), Bytes4(c));
  EXPECT_EQ(Bytes4(BlendPixelMatte<BlendAdd>(s, c, 0, 255, 0, true)), Bytes4(c));
  EXPECT_EQ(Bytes4(BlendPixelMatte<BlendAdd>(s, c, 0, 0, 0, true)), Bytes4(Of(110, 250, 255, 0)));
  // A comp-against that is not opaque mixes by w before the refine step.
  const Pixel4 ch = Of(100, 50, 250, 128);
  const UInt32 w = 255 - (255 - 100) * (255 - 40) / 255, a = 128 * w / 255;
  const UInt32 mixed = (10 * (255 - w) + 100 * w) / 255;
  EXPECT_EQ(BlendPixelMatte<BlendNormal>(s, ch, 100, 40, 0, false).b[0], mixed);
  EXPECT_EQ(BlendPixelMatte<BlendNormal>(s, ch, 100, 40, 0, true).b[0],
            (mixed * (255 - a) + 100 * a) / 255);
  EXPECT_EQ(BlendPixelMatte<BlendNormal>(s, ch, 100, 40, 0, true).b[3], a);
  // The protect mask keeps the source's bits.
  EXPECT_EQ(Bytes4(BlendPixel<BlendNormal>(s, c, 255, 0xFF0000F0u)),
            Bytes4(Of(UInt8((99 & 0x0F) | (10 & 0xF0)), 49, 249, 90)));

  // Multiply: exact table values at 255; a white matte gives C's colour and S's fourth byte.
  EXPECT_EQ(Bytes4(MultiplyPixel(Of(77, 128, 255, 5), Of(255, 128, 77, 200), 255)),
            Bytes4(Of(77, 64, 77, 5)));
  EXPECT_EQ(Bytes4(MultiplyPixel(s, c, (255 - 255) * 255 / 255)), Bytes4(Of(100, 50, 250, 90)));

  // Transparent with key (255, 255, 255) and tolerance 50: 205 keys, 204 does not.
  const KeyRange key{{255, 255, 255}, {205, 205, 205}};
  EXPECT_EQ(Bytes4(KeyPixel(s, Of(205, 230, 255, 7), key, nullptr)), Bytes4(s));
  EXPECT_EQ(Bytes4(KeyPixel(s, Of(205, 204, 255, 7), key, nullptr)), Bytes4(Of(205, 204, 255, 7)));
  const UInt8 white = 255;
  EXPECT_EQ(Bytes4(KeyPixel(s, Of(205, 230, 255, 7), key, &white)), Bytes4(Of(205, 230, 255, 7)));
}

TEST_F(CompositeBlendTest, ModesOfTheCompositeGiveTheWorkedValues) {
  const Pixel4 src = Of(255, 128, 1, 200), clip = Of(60, 70, 80, 255);
  struct Row {
    const char* what;
    SInt32 mode, kind;
    UInt32 weight;
    Pixel4 expected;
  } rows[] = {
      {"normal", kCompositeNormal, kCompAgainstClip, 255, Of(254, 127, 0, 199)},
      {"blend at 100 %", kCompositeBlend, kCompAgainstClip, 255, Of(59, 69, 79, 254)},
      {"blend at 0 %", kCompositeBlend, kCompAgainstClip, 0, Of(254, 127, 0, 199)},
      {"BG Color at 100 %", kCompositeBGColor, kCompAgainstClip, 255, Of(254, 127, 0, 199)},
      {"mode 0", 0, kCompAgainstClip, 255, src},
      {"mode 13", 13, kCompAgainstClip, 255, src},
      {"multiply at 100 %", kCompositeMultiply, kCompAgainstClip, 255,
       Of(60, 70 * 128 / 255, 0, 200)},
  };
  for (const Row& r : rows) {
    GrPortPtr source = Filled(3, 2, src), target = Filled(3, 2, clip);
    CompositeRecord record;
    record.mode = r.mode;
    record.compKind = r.kind;
    record.Composite(source, GrPortPtr(), target, nullptr, nullptr, nullptr, 0, r.weight, true);
    EXPECT_EQ(Bytes(target), Repeat(r.expected, 6)) << r.what;
    EXPECT_EQ(Bytes(source), Repeat(src, 6)) << r.what << ": the source changed";
  }

  // BG Color at 0 % and the comp-against colour lay the source over the colour, whatever the
  // target held.
  GrPortPtr source = Filled(2, 2, src), target = Filled(2, 2, clip);
  CompositeRecord record;
  record.mode = kCompositeBGColor;
  record.backColor = RGBColor{0x2000, 0x4000, 0x8000};
  record.Composite(source, GrPortPtr(), target, nullptr, nullptr, nullptr, 0, 0, true);
  const std::vector<UInt8> bg = Bytes(target);
  EXPECT_EQ(bg[0], 0x80 * 255 / 256);
  EXPECT_EQ(bg[1], 0x40 * 255 / 256);
  EXPECT_EQ(bg[2], 0x20 * 255 / 256);

  source = Filled(2, 2, src), target = Filled(2, 2, clip);
  record = CompositeRecord{};
  record.mode = kCompositeBlend;
  record.compKind = kCompAgainstColor;
  record.compColor = RGBColor{0xEEEE, 0, 0};
  record.Composite(source, GrPortPtr(), target, nullptr, nullptr, nullptr, 0, 255, true);
  EXPECT_EQ(Bytes(target)[2], 0xEE * 255 / 256);
  EXPECT_EQ(Bytes(target)[0], 0);
}

TEST_F(CompositeBlendTest, TheMatteSteersTheModeAndIsLeftAsItCame) {
  const Pixel4 src = Of(10, 20, 30, 40), clip = Of(100, 110, 120, 255);
  // White (Invert off) lets the mode through wholly: Normal gives the source's colour, alpha 0
  // (o = 0 is Normal's weight); black keeps the clip.
  for (UInt8 m : {UInt8(255), UInt8(0)}) {
    GrPortPtr source = Filled(3, 3, src), target = Filled(3, 3, clip), matte = Matte(3, 3, m);
    CompositeRecord record;
    record.Composite(source, matte, target, nullptr, nullptr, nullptr, 0, 255, true);
    EXPECT_EQ(Bytes(target), Repeat(m == 255 ? Of(10, 20, 30, 0) : clip, 9)) << int(m);
    EXPECT_EQ(Bytes(matte), std::vector<UInt8>(9, m)) << "the matte was not inverted back";
    // Invert on: the matte reaches the loop as it is.
    target = Filled(3, 3, clip);
    record.matteInvert = true;
    record.Composite(source, matte, target, nullptr, nullptr, nullptr, 0, 255, true);
    EXPECT_EQ(Bytes(target), Repeat(m == 255 ? clip : Of(10, 20, 30, 0), 9)) << int(m);
  }
  // Multiply through a black matte (inverted to white): C's colour, S's fourth byte.
  GrPortPtr source = Filled(2, 1, src), target = Filled(2, 1, clip), matte = Matte(2, 1, 0);
  CompositeRecord record;
  record.mode = kCompositeMultiply;
  record.Composite(source, matte, target, nullptr, nullptr, nullptr, 0, 255, true);
  EXPECT_EQ(Bytes(target), Repeat(Of(100, 110, 120, 40), 2));

  // A failing loop (an 8-bit target for the key) arrives as -1 with the matte inverted back.
  GrPortPtr greyTarget = Matte(2, 1, 9);
  record.mode = kCompositeTransparent;
  EXPECT_EQ(ThrownCode([&] {
              record.Composite(Matte(2, 1, 1), matte, greyTarget, nullptr, nullptr, nullptr, 0, 255,
                               true);
            }),
            kGenericError);
  EXPECT_EQ(Bytes(matte), std::vector<UInt8>(2, 0));
  EXPECT_EQ(ThrownCode([&] {
              record.Composite(GrPortPtr(), matte, target, nullptr, nullptr, nullptr, 0, 255, true);
            }),
            SInt32(kNilPointerError));
}

TEST_F(CompositeBlendTest, TransparentAndDifferenceMatteModes) {
  // Key white with tolerance 50: a clip pixel at 205 everywhere takes the source, 204 in green
  // keeps the clip.
  GrPortPtr source = Filled(2, 1, Of(1, 2, 3, 4)), target = NewPort(2, 1, kPixelFormatBGRA);
  SetBytes(target, {205, 205, 205, 9, 205, 204, 255, 9});
  CompositeRecord record;
  record.mode = kCompositeTransparent;
  record.Composite(source, GrPortPtr(), target, nullptr, nullptr, nullptr, 0, 255, true);
  EXPECT_EQ(Bytes(target), (std::vector<UInt8>{1, 2, 3, 4, 205, 204, 255, 9}));

  // Difference (item 11): a hard difference matte into the fourth byte, colour mixed towards it.
  source = NewPort(2, 1, kPixelFormatBGRA), target = NewPort(2, 1, kPixelFormatBGRA);
  SetBytes(source, {10, 20, 30, 0, 10, 20, 31, 0});
  SetBytes(target, {10, 20, 30, 0, 10, 20, 30, 0});
  record.mode = kCompositeDifferenceMatte;
  record.Composite(source, GrPortPtr(), target, nullptr, nullptr, nullptr, 0, 128, true);
  EXPECT_EQ(
      Bytes(target),
      (std::vector<UInt8>{UInt8(10 * 127 / 255), UInt8(20 * 127 / 255), UInt8(30 * 127 / 255), 0,
                          UInt8((10 * 127 + 255 * 128) / 255), UInt8((20 * 127 + 255 * 128) / 255),
                          UInt8((30 * 127 + 255 * 128) / 255), 255}));
  // Mix 0 copies the first input's colour; mix 255 is the value everywhere; a grey destination
  // takes the value; unequal sizes work on the common top-left area.
  GrPortPtr a = NewPort(3, 2, kPixelFormatBGRA), b = NewPort(2, 3, kPixelFormatBGRA);
  Pattern(a, 1), Pattern(b, 2);
  GrPortPtr d = Filled(3, 3, Of(7, 7, 7, 7)), g = Matte(2, 2, 7);
  BuildDifferenceMatte(a, b, d, 1, 1, 1, 0);
  BuildDifferenceMatte(a, b, g, 256, 256, 256, 0);
  const std::vector<UInt8> ab = Bytes(a), db = Bytes(d);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x) {
      const size_t i = size_t(y * 3 + x) * 4;
      if (y < 2 && x < 2) {
        EXPECT_EQ(
            std::vector<UInt8>(db.begin() + i, db.begin() + i + 3),
            std::vector<UInt8>(ab.begin() + (y * 3 + x) * 4, ab.begin() + (y * 3 + x) * 4 + 3));
        EXPECT_EQ(db[i + 3], 255);  // the patterns differ everywhere
      } else {
        EXPECT_EQ(std::vector<UInt8>(db.begin() + i, db.begin() + i + 4), Repeat(Of(7, 7, 7, 7), 1))
            << x << " " << y << " outside the common area";
      }
    }
  EXPECT_EQ(Bytes(g), std::vector<UInt8>(4, 0));
  BuildDifferenceMatte(a, b, d, 1, 1, 1, 255);
  const std::vector<UInt8> whole = Bytes(d);
  EXPECT_EQ(std::vector<UInt8>(whole.begin(), whole.begin() + 4), Repeat(Grey(255, 255), 1));
}

TEST_F(CompositeBlendTest, LoopsClipTheirRectanglesAndIgnoreOnesOutside) {
  struct Row {
    const char* what;
    Rect r;
    bool any;
  } rows[] = {
      {"inside", Rect{1, 1, 3, 3}, true},
      {"over the top left", Rect{-1, -1, 2, 2}, true},
      {"over the bottom right", Rect{3, 4, 6, 7}, true},
      {"right of the port", Rect{0, 6, 2, 8}, false},
      {"above the port", Rect{-4, 0, -1, 2}, false},
  };
  for (const Row& row : rows) {
    GrPortPtr comp = Filled(5, 4, Grey(200, 255)), target = NewPort(5, 4, kPixelFormatBGRA);
    Pattern(target, 3);
    const std::vector<UInt8> before = Bytes(target);
    MathBlendNormal(comp, GrPortPtr(), target, &row.r, nullptr, &row.r, 0, 255, false);
    const std::vector<UInt8> after = Bytes(target);
    bool changed = false;
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 5; ++x) {
        const bool in = x >= row.r.left && x < row.r.right && y >= row.r.top && y < row.r.bottom;
        for (int k = 0; k < 4; ++k) {
          const size_t i = size_t(y * 5 + x) * 4 + k;
          const UInt8 want = in && row.any ? UInt8((k == 3 ? 255 : 200) * 255 >> 8) : before[i];
          EXPECT_EQ(after[i], want) << row.what << " at " << x << " " << y;
          changed = changed || after[i] != before[i];
        }
      }
    EXPECT_EQ(changed, row.any) << row.what;
  }
  // A comp-against rectangle offset from the target's: each walk position meets its partner.
  GrPortPtr comp = NewPort(4, 4, kPixelFormatBGRA), target = Filled(4, 4, Grey(0, 0));
  Pattern(comp, 5);
  const Rect from{2, 2, 5, 5}, to{0, 0, 3, 3};  // one row and column over the comp's edge
  MathBlendNormal(comp, GrPortPtr(), target, &from, nullptr, &to, 0, 255, false);
  const std::vector<UInt8> c = Bytes(comp), t = Bytes(target);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) {
      const bool in = x < 2 && y < 2;
      const size_t ci = size_t((y + 2) * 4 + x + 2) * 4, ti = size_t(y * 4 + x) * 4;
      EXPECT_EQ(t[ti], in ? UInt8(c[ci] * 255 >> 8) : 0) << x << " " << y;
    }
  EXPECT_EQ(ThrownCode([&] {
              MathBlendNormal(GrPortPtr(), GrPortPtr(), target, nullptr, nullptr, nullptr, 0, 0,
                              false);
            }),
            SInt32(kNilPointerError));
  EXPECT_EQ(
      ThrownCode([&] { MathBlendKey(comp, comp, target, nullptr, nullptr, nullptr, KeyRange{}); }),
      kGenericError);
}

// Every mode, with and without a matte and Invert, against a clip or the colour, on small frames
// of seeded pixels, against the rules a pixel at a time.
TEST_F(CompositeBlendTest, SeededSweepOfEveryModeMatchesTheRules) {
  const UInt32 seed = 34;
  std::mt19937 random(seed);
  auto byte = [&] { return UInt8(random() & 255); };
  for (SInt32 mode = 1; mode <= 12; ++mode)
    for (int pass = 0; pass < 8; ++pass) {
      const SInt16 w = SInt16(1 + random() % 7), h = SInt16(1 + random() % 4);
      const bool withMatte = pass & 1, invert = pass & 2, colour = pass & 4;
      const UInt32 weight = random() % 256;
      GrPortPtr source = NewPort(w, h, kPixelFormatBGRA), target = NewPort(w, h, kPixelFormatBGRA);
      GrPortPtr matte = withMatte ? NewPort(w, h, kPixelFormatGrey) : GrPortPtr();
      std::vector<UInt8> s(size_t(w) * h * 4), c(s.size()), m(size_t(w) * h);
      for (UInt8& b : s) b = byte();
      for (UInt8& b : c) b = byte();
      // Some opaque, some clear comp-against pixels and matte ends, for the shortcuts.
      for (size_t i = 0; i < m.size(); ++i) {
        if (random() % 3 == 0) c[i * 4 + 3] = random() % 2 ? 255 : 0;
        m[i] = random() % 4 == 0 ? UInt8(random() % 2 ? 255 : 0) : byte();
      }
      SetBytes(source, s), SetBytes(target, c);
      if (withMatte) SetBytes(matte, m);
      CompositeRecord record;
      record.mode = mode;
      record.matteInvert = invert;
      record.compKind = colour ? kCompAgainstColor : kCompAgainstClip;
      record.compColor = RGBColor{UInt16(byte() * 257), UInt16(byte() * 257), UInt16(byte() * 257)};
      record.backColor = RGBColor{UInt16(byte() * 257), UInt16(byte() * 257), UInt16(byte() * 257)};
      record.modeColor = RGBColor{UInt16(c[2] * 257), UInt16(c[1] * 257), UInt16(c[0] * 257)};
      // The comp-against as the composite sees it: the colour painted over the clip.
      GrPortPtr painted = NewPort(w, h, kPixelFormatBGRA);
      SetBytes(painted, c);
      if (mode == kCompositeBGColor)
        FillGrPortRect(painted, painted->Bounds(), record.backColor);
      else if (colour)
        FillGrPortRect(painted, painted->Bounds(), record.compColor);
      const std::vector<UInt8> comp = Bytes(painted);
      record.Composite(source, matte, target, nullptr, nullptr, nullptr, 0, weight, true);
      const std::vector<UInt8> got = Bytes(target);
      for (size_t p = 0; p < m.size(); ++p) {
        const Pixel4 sp = Load4(s, p), cp = Load4(comp, p);
        const UInt32 mb = invert ? m[p] : 255 - m[p];
        Pixel4 want = sp;
        auto common = [&](auto rule, UInt32 o) {
          using E = decltype(rule);
          return withMatte ? BlendPixelMatte<E>(sp, cp, mb, o, 0, true)
                           : BlendPixel<E>(sp, cp, o, 0);
        };
        switch (mode) {
          case kCompositeBGColor:
            want = common(BlendNormal{}, 255 - weight);
            break;
          case kCompositeNormal:
            want = common(BlendNormal{}, 0);
            break;
          case kCompositeBlend:
            want = common(BlendNormal{}, weight);
            break;
          case kCompositeDarker:
            want = common(BlendDarker{}, weight);
            break;
          case kCompositeLighter:
            want = common(BlendLighter{}, weight);
            break;
          case kCompositeAdd:
            want = common(BlendAdd{}, weight);
            break;
          case kCompositeSubtract:
            want = common(BlendSubtract{}, weight);
            break;
          case kCompositeScreen:
            want = common(BlendScreen{}, weight);
            break;
          case kCompositeDifference:
            want = common(BlendDifference{}, weight);
            break;
          case kCompositeMultiply:
            want = MultiplyPixel(sp, cp, withMatte ? (255 - mb) * weight / 255 : weight);
            break;
          case kCompositeTransparent: {
            const UInt8 mm = UInt8(mb);
            // The key colour is one fixed colour; rebuild it as the composite does.
            const KeyRange fixed{
                {UInt16(std::min(c[2] + 50, 255)), UInt16(std::min(c[1] + 50, 255)),
                 UInt16(std::min(c[0] + 50, 255))},
                {UInt16(std::max(c[2] - 50, 0)), UInt16(std::max(c[1] - 50, 0)),
                 UInt16(std::max(c[0] - 50, 0))}};
            want = KeyPixel(sp, cp, fixed, withMatte ? &mm : nullptr);
            break;
          }
          case kCompositeDifferenceMatte: {
            const bool same = sp.b[0] == cp.b[0] && sp.b[1] == cp.b[1] && sp.b[2] == cp.b[2];
            const UInt32 v = same ? 0 : 255;
            for (int k = 0; k < 3; ++k)
              want.b[k] = UInt8(weight == 255 ? v : (cp.b[k] * (255 - weight) + v * weight) / 255);
            want.b[3] = UInt8(v);
            break;
          }
        }
        ASSERT_EQ(std::vector<UInt8>(got.begin() + p * 4, got.begin() + p * 4 + 4), Bytes4(want))
            << "seed " << seed << ", mode " << mode << ", pass " << pass << ", pixel " << p
            << ", weight " << weight;
      }
      if (withMatte) {
        EXPECT_EQ(Bytes(matte), m) << "mode " << mode << ": the matte changed";
      }
    }
}

// The command over the in/out range: each frame over the comp-against frame by the record, as
// one undo step named after the mode, which gives every frame back.
TEST_F(CompositeBlendTest, CommandCompositesTheRangeAsOneUndoStep) {
  auto clip = NewClip(3, 5, 3);
  std::vector<std::vector<UInt8>> footage;
  for (SInt32 f = 1; f <= 3; ++f) {
    Pattern(clip->GetFrame(f), UInt32(f));
    footage.push_back(Bytes(clip->GetFrame(f)));
  }
  RecordingUndoDocument doc;
  LCommander::SwitchTarget(&doc);
  RecordingCanvas canvas(clip.get(), &mProgress);
  canvas.current = 2;
  const GrPortPtr comp = NewGrPortLike(clip->GetFrame(2));
  CopyGrPort(clip->GetFrame(2), comp);
  CompositeRecord record;
  record.mode = kCompositeScreen;
  record.compKind = kCompAgainstClip;
  record.opacityPercent = 50;
  EXPECT_EQ(CompositeCommand(canvas, record, comp, GrPortPtr()), 0);
  LCommander::SwitchTarget(nullptr);
  for (SInt32 f = 1; f <= 3; ++f) {
    GrPortPtr source = NewPort(5, 3, kPixelFormatBGRA), target = NewPort(5, 3, kPixelFormatBGRA);
    SetBytes(source, footage[size_t(f - 1)]);
    SetBytes(target, footage[1]);
    record.Composite(source, GrPortPtr(), target, nullptr, nullptr, nullptr, 0, 127, true);
    EXPECT_EQ(Bytes(clip->GetFrame(f)), Bytes(target)) << "frame " << f;
  }
  ASSERT_EQ(doc.attachment->GetStack().CountActions(), 1);
  doc.attachment->GetStack().Undo();
  for (SInt32 f = 1; f <= 3; ++f)
    EXPECT_EQ(Bytes(clip->GetFrame(f)), footage[size_t(f - 1)]) << "frame " << f << " after undo";
  EXPECT_EQ(CompositeWeight(100), 255u);
  EXPECT_EQ(CompositeWeight(50), 127u);
  EXPECT_EQ(CompositeWeight(1), 2u);
  EXPECT_EQ(CompositeWeight(140), 255u);
  EXPECT_EQ(CompositeWeight(-3), 0u);
}

// Chosen clips are read frame by frame: frame n takes the comp-against and matte clips' frames at
// n plus each one's offset from the source's current frame, held at their ends; a matte clip
// that gives no frame names the frame.
TEST_F(CompositeBlendTest, CommandTakesTheChosenClipsFramesFrameByFrame) {
  auto clip = NewClip(4, 5, 3), against = NewClip(3, 5, 3), matteClip = NewClip(3, 5, 3);
  std::vector<std::vector<UInt8>> footage;
  for (SInt32 f = 1; f <= 4; ++f) {
    Pattern(clip->GetFrame(f), UInt32(f));
    footage.push_back(Bytes(clip->GetFrame(f)));
  }
  for (SInt32 f = 1; f <= 3; ++f) {
    Pattern(against->GetFrame(f), UInt32(10 + f));
    Pattern(matteClip->GetFrame(f), UInt32(20 + f));
  }
  RecordingUndoDocument doc;
  LCommander::SwitchTarget(&doc);
  RecordingCanvas canvas(clip.get(), &mProgress);
  canvas.current = 2;
  CompositeSources sources;
  sources.sourceCurrent = 2;
  sources.comp = against.get();
  sources.compCurrent = 1;  // source frame 2 goes with the comp-against's frame 1
  sources.matte = matteClip.get();
  sources.matteCurrent = 3;
  CompositeRecord record;
  record.mode = kCompositeAdd;
  record.compKind = kCompAgainstClip;
  record.matteOn = true;
  record.opacityPercent = 70;
  EXPECT_EQ(CompositeCommand(canvas, record, sources), 0);
  LCommander::SwitchTarget(nullptr);
  const struct {
    SInt32 frame, comp, matte;
  } pairs[] = {{1, 1, 2}, {2, 1, 3}, {3, 2, 3}, {4, 3, 3}};
  for (const auto& p : pairs) {
    GrPortPtr source = NewPort(5, 3, kPixelFormatBGRA);
    SetBytes(source, footage[size_t(p.frame - 1)]);
    const CompositeInputs in = CompositeInputsOf(record, source, matteClip->GetFrame(p.matte),
                                                 against->GetFrame(p.comp), source->Bounds());
    GrPortPtr target = NewPort(5, 3, kPixelFormatBGRA);
    CopyGrPort(in.comp, target);
    record.Composite(source, in.matte, target, nullptr, nullptr, nullptr, 0, CompositeWeight(70),
                     true);
    EXPECT_EQ(Bytes(clip->GetFrame(p.frame)), Bytes(target)) << "frame " << p.frame;
  }
  // Without a comp-against clip each frame is composited over itself.
  auto own = NewClip(2, 5, 3);
  for (SInt32 f = 1; f <= 2; ++f) Pattern(own->GetFrame(f), UInt32(30 + f));
  const std::vector<UInt8> second = Bytes(own->GetFrame(2));
  RecordingCanvas ownCanvas(own.get(), &mProgress);
  ownCanvas.current = 1;
  CompositeRecord plain;
  plain.mode = kCompositeScreen;
  plain.compKind = kCompAgainstClip;
  LCommander::SwitchTarget(&doc);
  EXPECT_EQ(CompositeCommand(ownCanvas, plain, CompositeSources{}), 0);
  LCommander::SwitchTarget(nullptr);
  GrPortPtr source = NewPort(5, 3, kPixelFormatBGRA), target = NewPort(5, 3, kPixelFormatBGRA);
  SetBytes(source, second);
  SetBytes(target, second);
  plain.Composite(source, GrPortPtr(), target, nullptr, nullptr, nullptr, 0, 255, true);
  EXPECT_EQ(Bytes(own->GetFrame(2)), Bytes(target));
  // A matte clip without frames stops the run with the frame in the words.
  auto empty = NewClip(0, 5, 3);
  CompositeSources missing;
  missing.matte = empty.get();
  LCommander::SwitchTarget(&doc);
  try {
    CompositeCommand(ownCanvas, record, missing);
    ADD_FAILURE() << "no failure";
  } catch (const LException& e) {
    EXPECT_NE(std::string(e.what()).find("frame 1: the matte clip gives no frame"),
              std::string::npos)
        << e.what();
  }
  LCommander::SwitchTarget(nullptr);
}

// The destinations: Preview composites the range in place as before; Flatten does too and makes
// each result opaque; New Clip writes the in/out range's composites into the clip made, numbered
// as the range, and changes neither the source nor the undo stack; To Disk's job gives the same
// frames to the file and changes nothing.
TEST_F(CompositeBlendTest, EachDestinationGetsTheRangesCompositesWhereItSays) {
  auto against = NewClip(3, 5, 3);
  for (SInt32 f = 1; f <= 3; ++f) Pattern(against->GetFrame(f), UInt32(40 + f));
  const auto makeSource = [this] {
    auto clip = NewClip(3, 5, 3);
    for (SInt32 f = 1; f <= 3; ++f) Pattern(clip->GetFrame(f), UInt32(f));
    clip->SetInOutRange(ClipFrameRange{false, 2, 3});
    return clip;
  };
  CompositeSources sources;
  sources.sourceCurrent = 2;
  sources.comp = against.get();
  sources.compCurrent = 2;
  CompositeRecord record;
  record.mode = kCompositeScreen;
  record.compKind = kCompAgainstClip;
  record.opacityPercent = 60;
  // What frame f of the range becomes: the source over the comp-against's frame that goes with it.
  const auto expected = [&](const std::vector<UInt8>& sourceBytes, SInt32 f, bool opaque) {
    GrPortPtr source = NewPort(5, 3, kPixelFormatBGRA), target = NewPort(5, 3, kPixelFormatBGRA);
    SetBytes(source, sourceBytes);
    CopyGrPort(against->GetFrame(f), target);
    record.Composite(source, GrPortPtr(), target, nullptr, nullptr, nullptr, 0, CompositeWeight(60),
                     true);
    std::vector<UInt8> out = Bytes(target);
    if (opaque)
      for (size_t i = 3; i < out.size(); i += 4) out[i] = 255;
    return out;
  };

  for (SInt32 destination : {kCompositeToPreview, kCompositeFlatten}) {
    SCOPED_TRACE(destination);
    auto clip = makeSource();
    const std::vector<UInt8> first = Bytes(clip->GetFrame(1));
    std::vector<std::vector<UInt8>> before;
    for (SInt32 f = 2; f <= 3; ++f) before.push_back(Bytes(clip->GetFrame(f)));
    RecordingUndoDocument doc;
    LCommander::SwitchTarget(&doc);
    RecordingCanvas canvas(clip.get(), &mProgress);
    record.destination = destination;
    EXPECT_EQ(CompositeCommand(canvas, record, sources), 0);
    LCommander::SwitchTarget(nullptr);
    EXPECT_EQ(Bytes(clip->GetFrame(1)), first) << "outside the range";
    for (SInt32 f = 2; f <= 3; ++f)
      EXPECT_EQ(Bytes(clip->GetFrame(f)),
                expected(before[size_t(f - 2)], f, destination == kCompositeFlatten))
          << "frame " << f;
    EXPECT_EQ(doc.attachment->GetStack().CountActions(), 1);
  }
  // Flatten of a composite whose result is not opaque: the alpha changes and nothing else.
  {
    const GrPortPtr frame = Filled(2, 1, Of(10, 20, 30, 40));
    CompositeRecord flat;
    flat.compKind = kCompAgainstColor;
    flat.compColor = RGBColor{0, 0, 0};
    flat.mode = kCompositeNormal;
    flat.destination = kCompositeToPreview;
    const GrPortPtr kept = Filled(2, 1, Of(10, 20, 30, 40));
    CompositeFrameInPlace(flat, CompositeSources{}, kept, 1);
    flat.destination = kCompositeFlatten;
    CompositeFrameInPlace(flat, CompositeSources{}, frame, 1);
    std::vector<UInt8> want = Bytes(kept);
    ASSERT_NE(want[3], 255) << "the fixture should leave a see-through result";
    want[3] = want[7] = 255;
    EXPECT_EQ(Bytes(frame), want);
  }

  record.destination = kCompositeToNewClip;
  {
    auto clip = makeSource();
    std::vector<std::vector<UInt8>> before;
    for (SInt32 f = 1; f <= 3; ++f) before.push_back(Bytes(clip->GetFrame(f)));
    RecordingUndoDocument doc;
    LCommander::SwitchTarget(&doc);
    RecordingCanvas canvas(clip.get(), &mProgress);
    auto made = NewClip(3, 5, 3);
    RecordingCanvas target(made.get(), &mProgress);
    SInt32 first = 0, count = 0;
    EXPECT_EQ(CompositeToNewClip(canvas, record, sources,
                                 [&](SInt32 f, SInt32 n) -> FilmCanvas* {
                                   first = f, count = n;
                                   return &target;
                                 }),
              0);
    LCommander::SwitchTarget(nullptr);
    EXPECT_EQ(first, 2);
    EXPECT_EQ(count, 2);
    for (SInt32 f = 2; f <= 3; ++f)
      EXPECT_EQ(Bytes(made->GetFrame(f)), expected(before[size_t(f - 1)], f, false))
          << "frame " << f;
    for (SInt32 f = 1; f <= 3; ++f)
      EXPECT_EQ(Bytes(clip->GetFrame(f)), before[size_t(f - 1)]) << "source frame " << f;
    EXPECT_EQ(doc.attachment->GetStack().CountActions(), 0);
    EXPECT_EQ(target.log, (std::vector<std::string>{"invalidate", "now"}));
    // No clip made: nothing more. A clip of another depth is refused by its depth.
    EXPECT_EQ(CompositeToNewClip(canvas, record, sources, [](SInt32, SInt32) { return nullptr; }),
              0);
    auto grey = NewClip(3, 5, 3, kPixelFormatGrey);
    RecordingCanvas greyCanvas(grey.get(), &mProgress);
    try {
      CompositeToNewClip(canvas, record, sources,
                         [&](SInt32, SInt32) -> FilmCanvas* { return &greyCanvas; });
      ADD_FAILURE() << "no error for an 8-bit new clip";
    } catch (const LException& e) {
      EXPECT_STREQ(e.what(), "composite: new clip of 8 bits, 32 needed");
    }
  }

  record.destination = kCompositeToDisk;
  {
    auto clip = makeSource();
    clip->SetLoadRange(ClipFrameRange{false, 1, 3});
    std::vector<std::vector<UInt8>> before;
    for (SInt32 f = 1; f <= 3; ++f) before.push_back(Bytes(clip->GetFrame(f)));
    CompositeSaveJob job(ClipRef(clip.get()), record, sources);
    EXPECT_EQ(job.bounds.right, 5);
    EXPECT_EQ(job.bounds.bottom, 3);
    job.SetRange();
    EXPECT_EQ(job.firstFrame, 2) << "the in/out range is offered";
    EXPECT_EQ(job.lastFrame, 3);
    EXPECT_EQ(job.rangeLow, 1) << "within the loaded range";
    EXPECT_EQ(job.rangeHigh, 3);
    for (SInt32 f = 1; f <= 3; ++f) {
      const GrPortPtr port = NewPort(5, 3, kPixelFormatBGRA);
      EXPECT_EQ(job.GetFrame(port, f), 0);
      EXPECT_EQ(Bytes(port), expected(before[size_t(f - 1)], f, false)) << "frame " << f;
    }
    for (SInt32 f = 1; f <= 3; ++f)
      EXPECT_EQ(Bytes(clip->GetFrame(f)), before[size_t(f - 1)]) << "source frame " << f;
  }
  EXPECT_EQ(SuggestedCompositeFileName("C:\\a.b\\shot.mov"), "C:\\a.b\\shotComposite.mov");
  EXPECT_EQ(SuggestedCompositeFileName("C:\\a.b\\shot"), "C:\\a.b\\shotComposite");
}

// Which frame of a chosen clip a source frame goes with: the shown pair stays a pair and the
// frames after it follow in time, rounded down in the chosen clip's frames, held at its ends.
TEST(CompositePairing, SourceFramesFollowTheShownPairInTime) {
  const ClipRate r30{30000, 1000}, r15{15000, 1000}, r24{24000, 1000}, r60{60, 1}, none{0, 0};
  struct Case {
    const char* name;
    SInt32 n, sourceCurrent;
    ClipRate sourceRate;
    SInt32 chosenCurrent;
    ClipRate chosenRate;
    ClipFrameRange chosen;
    SInt32 want;
  } cases[] = {
      {"the shown pair", 5, 5, r30, 12, r30, {false, 1, 20}, 12},
      {"same rate, two frames on", 7, 5, r30, 12, r30, {false, 1, 20}, 14},
      {"same rate, before the shown frame", 3, 5, r30, 12, r30, {false, 1, 20}, 10},
      {"the in point before the shown frame, held at the first frame",
       1,
       9,
       r30,
       3,
       r30,
       {false, 1, 20},
       1},
      {"a chosen clip shorter than the source: its last frame held",
       30,
       1,
       r30,
       1,
       r30,
       {false, 1, 8},
       8},
      {"the source's last frame on the chosen clip's last", 10, 3, r30, 1, r30, {false, 1, 8}, 8},
      {"a chosen clip not starting at 1", 4, 1, r30, 100, r30, {false, 100, 110}, 103},
      {"half the rate holds each frame twice", 6, 1, r30, 1, r15, {false, 1, 20}, 3},
      {"half the rate, one frame on", 2, 1, r30, 1, r15, {false, 1, 20}, 1},
      {"half the rate, one frame back rounds down", 4, 5, r30, 10, r15, {false, 1, 20}, 9},
      {"twice the rate skips a frame", 4, 1, r30, 1, r60, {false, 1, 20}, 7},
      {"24 against 30: 5 source frames are 4 chosen", 6, 1, r30, 1, r24, {false, 1, 20}, 5},
      {"24 against 30: 4 source frames are 3.2 chosen", 5, 1, r30, 1, r24, {false, 1, 20}, 4},
      {"no rate counts frame for frame", 6, 1, none, 1, r15, {false, 1, 20}, 6},
      {"extreme frames held at the ends", 0x7FFFFFFF, -0x7FFFFFFF, r30, 1, r60, {false, 1, 20}, 20},
      {"extreme frames before held at the start",
       -0x7FFFFFFF,
       0x7FFFFFFF,
       r30,
       5,
       r30,
       {false, 1, 20},
       1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(
        PairedFrame(c.n, c.sourceCurrent, c.sourceRate, c.chosenCurrent, c.chosenRate, c.chosen),
        c.want)
        << c.name;
}

// A 32-bit matte clip gives 255 - its alpha (an opaque pixel 0), an 8-bit one its bytes, scaled
// to the bounds asked; another depth fails with the depth in the words.
TEST_F(CompositeBlendTest, MatteOfAFrameIsTheInverseAlphaOrTheGreyBytes) {
  GrPortPtr frame = NewPort(2, 2, kPixelFormatBGRA);
  SetBytes(frame, {1, 2, 3, 255, 1, 2, 3, 0, 1, 2, 3, 100, 1, 2, 3, 7});
  EXPECT_EQ(Bytes(CompositeMatteOf(frame, frame->Bounds())),
            (std::vector<UInt8>{0, 255, 155, 248}));
  // Scaled to twice the size, each matte byte covers four pixels.
  const std::vector<UInt8> doubled = Bytes(CompositeMatteOf(frame, Rect{0, 0, 4, 4}));
  EXPECT_EQ(doubled[0], 0);
  EXPECT_EQ(doubled[3], 255);
  EXPECT_EQ(doubled[15], 248);
  GrPortPtr grey = Matte(2, 1, 0);
  SetBytes(grey, {9, 200});
  EXPECT_EQ(Bytes(CompositeMatteOf(grey, grey->Bounds())), (std::vector<UInt8>{9, 200}));
  GrPortPtr wide = NewPort(2, 1, kPixelFormat16);
  try {
    CompositeMatteOf(wide, wide->Bounds());
    ADD_FAILURE() << "a 16-bit matte frame was taken";
  } catch (const LException& e) {
    EXPECT_EQ(e.GetErrorCode(), kGenericError);
    EXPECT_NE(std::string(e.what()).find("16 bits"), std::string::npos) << e.what();
  }
}

// The Math commands over the in/out range: each frame against the operand clip's frame of its
// number as the row gives it, frames outside in/out untouched, one undo step giving them back;
// a missing operand frame takes the colour; inside a selection only the selected pixels change.
TEST_F(CompositeBlendTest, MathCommandsCombineTheRangeFrameForFrameAsOneUndoStep) {
  auto clip = NewClip(3, 5, 3);
  clip->SetInOutRange(ClipFrameRange{false, 2, 3});
  std::vector<std::vector<UInt8>> footage;
  std::vector<GrPortPtr> other;
  for (SInt32 f = 1; f <= 3; ++f) {
    Pattern(clip->GetFrame(f), UInt32(f));
    footage.push_back(Bytes(clip->GetFrame(f)));
    other.push_back(NewPort(5, 3, kPixelFormatBGRA));
    Pattern(other.back(), UInt32(f + 10));
  }
  const auto expected = [&](ImageOp row, const GrPortPtr& operand, SInt32 f) {
    std::vector<UInt8> d = footage[size_t(f - 1)];
    const std::vector<UInt8> s = Bytes(operand);
    ImageOpReferenceRow(row)(s.data(), d.data(), nullptr, 15, ImageOpParams{});
    return d;
  };
  RecordingUndoDocument doc;
  LCommander::SwitchTarget(&doc);
  RecordingCanvas canvas(clip.get(), &mProgress);
  const MathOperandFrames operand = [&](SInt32 f) { return other[size_t(f - 1)]; };
  EXPECT_EQ(MathCommand(canvas, kMathDifference, operand, RGBColor{}), 0);
  EXPECT_EQ(Bytes(clip->GetFrame(1)), footage[0]) << "frame 1 lies outside in/out";
  for (SInt32 f = 2; f <= 3; ++f)
    EXPECT_EQ(Bytes(clip->GetFrame(f)), expected(ImageOp::kMathDifference, other[size_t(f - 1)], f))
        << "frame " << f;
  ASSERT_EQ(doc.attachment->GetStack().CountActions(), 1);
  doc.attachment->GetStack().Undo();
  for (SInt32 f = 1; f <= 3; ++f)
    EXPECT_EQ(Bytes(clip->GetFrame(f)), footage[size_t(f - 1)]) << "frame " << f << " after undo";

  // No operand frame: the colour, blue 0, green 128, red 255 in 'BGRA' order.
  const RGBColor colour{0xFFFF, 0x8000, 0};
  EXPECT_EQ(MathCommand(
                canvas, kMathSubtract, [](SInt32) { return GrPortPtr(); }, colour),
            0);
  const GrPortPtr flat = Filled(5, 3, Of(0, 128, 255, 255));
  for (SInt32 f = 2; f <= 3; ++f)
    EXPECT_EQ(Bytes(clip->GetFrame(f)), expected(ImageOp::kMathSubtract, flat, f))
        << "frame " << f << " less the colour";
  doc.attachment->GetStack().Undo();

  // A one-pixel operand covers the frame; the selection keeps every pixel but the first.
  canvas.selection = Matte(5, 3, 255);
  SetBytes(canvas.selection, [] {
    std::vector<UInt8> m(15, 255);
    m[0] = 0;
    return m;
  }());
  const GrPortPtr dot = Filled(1, 1, Of(250, 250, 250, 255));
  EXPECT_EQ(MathCommand(
                canvas, kMathLighter, [&](SInt32) { return dot; }, RGBColor{}),
            0);
  for (SInt32 f = 2; f <= 3; ++f) {
    std::vector<UInt8> want = footage[size_t(f - 1)];
    for (int k = 0; k < 3; ++k) want[size_t(k)] = std::max<UInt8>(want[size_t(k)], 250);
    EXPECT_EQ(Bytes(clip->GetFrame(f)), want) << "frame " << f << " through the selection";
  }
  doc.attachment->GetStack().Undo();
  canvas.selection = GrPortPtr();
  LCommander::SwitchTarget(nullptr);
}

// An operation outside the menu's nine fails before any step is posted, and a frame or operand
// of another depth than 32 bits fails naming it.
TEST_F(CompositeBlendTest, MathCommandsRefuseAnUnknownOperationAndOtherDepths) {
  auto clip = NewClip(2, 4, 2);
  RecordingUndoDocument doc;
  LCommander::SwitchTarget(&doc);
  RecordingCanvas canvas(clip.get(), &mProgress);
  const auto failure = [](const std::function<void()>& run) {
    try {
      run();
    } catch (const LException& e) {
      EXPECT_EQ(e.GetErrorCode(), kGenericError);
      return std::string(e.what());
    }
    return std::string("no failure");
  };
  for (SInt32 operation : {0, 10})
    EXPECT_EQ(failure([&] { MathCommand(canvas, operation, nullptr, RGBColor{}); }),
              "math: operation " + std::to_string(operation) + ", 1 to 9 allowed");
  EXPECT_EQ(doc.attachment->GetStack().CountActions(), 0);
  const GrPortPtr grey = Matte(4, 2, 0);
  EXPECT_EQ(failure([&] { MathCommand(canvas, kMathAdd, [&](SInt32) { return grey; }, {}); }),
            "math: an operand frame of 8 bits, 32 needed");
  auto wide = NewClip(2, 4, 2, kPixelFormat16);
  RecordingCanvas wideCanvas(wide.get(), &mProgress);
  EXPECT_EQ(failure([&] { MathCommand(wideCanvas, kMathAdd, nullptr, RGBColor{}); }),
            "math: a frame of 16 bits, 32 needed");
  LCommander::SwitchTarget(nullptr);
}

namespace {

// What the Composite dialog's Matte and Comp Against pop-ups choose, carried to the pixels: the
// comp-against and the matte built from the chosen clips' frames (2 x 1 frames scaled to the 4 x 2
// source, so the halves show that each pixel comes from its part of the chosen clip), then the
// composite as the dialog's destination preview and the command run it.
class CompositeChoiceTest : public CompositeBlendTest {
 protected:
  const Pixel4 src = Of(200, 20, 130, 40);
  const Pixel4 compLeft = Of(100, 110, 120, 255), compRight = Of(250, 5, 140, 255);
  GrPortPtr Halves(const Pixel4& left, const Pixel4& right) {
    GrPortPtr port = NewPort(2, 1, kPixelFormatBGRA);
    std::vector<UInt8> bytes = Bytes4(left);
    const std::vector<UInt8> r = Bytes4(right);
    bytes.insert(bytes.end(), r.begin(), r.end());
    SetBytes(port, bytes);
    return port;
  }
  // Four pixels a row: the left two from the left half.
  static std::vector<UInt8> Split(const Pixel4& left, const Pixel4& right) {
    std::vector<UInt8> out;
    for (int y = 0; y < 2; ++y)
      for (const Pixel4* p : {&left, &left, &right, &right}) out.insert(out.end(), p->b, p->b + 4);
    return out;
  }
  // The result, with the comp-against the dialog's preview shows.
  std::vector<UInt8> Run(const CompositeRecord& record, const GrPortPtr& matteFrame,
                         const GrPortPtr& compFrame, std::vector<UInt8>* shownComp = nullptr) {
    const GrPortPtr frame = Filled(4, 2, src);
    const CompositeInputs inputs =
        CompositeInputsOf(record, frame, matteFrame, compFrame, frame->Bounds());
    if (shownComp) *shownComp = Bytes(inputs.comp);
    EXPECT_EQ(bool(inputs.matte), record.matteOn);
    const GrPortPtr source = Filled(4, 2, src), target = NewPort(4, 2, kPixelFormatBGRA);
    SetBytes(target, Bytes(inputs.comp));
    record.Composite(source, inputs.matte, target, nullptr, nullptr, nullptr, 0,
                     CompositeWeight(record.opacityPercent), true);
    return Bytes(target);
  }
};

}  // namespace

TEST_F(CompositeChoiceTest, CompAgainstTakesTheChosenClipTheColourOrTheSourceItself) {
  // Darker at 0 %: min(S, C) x 255 / 256 in every byte.
  const GrPortPtr clip = Halves(compLeft, compRight);
  struct Row {
    const char* what;
    SInt32 mode, kind;
    bool clipChosen;
    std::vector<UInt8> shown, result;
  } rows[] = {
      {"the chosen clip", kCompositeDarker, kCompAgainstClip, true, Split(compLeft, compRight),
       Split(Of(99, 19, 119, 39), Of(199, 4, 129, 39))},
      {"no clip chosen: the source itself", kCompositeDarker, kCompAgainstNone, false,
       Split(src, src), Split(Of(199, 19, 129, 39), Of(199, 19, 129, 39))},
      // Painting a colour leaves the fourth byte 0, as the composite's own painting does.
      {"the colour, whatever clip", kCompositeDarker, kCompAgainstColor, true,
       Split(Of(5, 255, 16, 0), Of(5, 255, 16, 0)), Split(Of(4, 19, 15, 0), Of(4, 19, 15, 0))},
      // BG Color at 0 % hands the loop weight 255: the background colour x 255 / 256.
      {"BG Color, whatever the choice", kCompositeBGColor, kCompAgainstClip, true,
       Split(Of(0x80, 0x40, 0x20, 0), Of(0x80, 0x40, 0x20, 0)),
       Split(Of(127, 63, 31, 0), Of(127, 63, 31, 0))},
  };
  for (const Row& r : rows) {
    CompositeRecord record;
    record.mode = r.mode;
    record.compKind = r.kind;
    record.opacityPercent = 0;
    record.compColor = RGBColor{0x1000, 0xFF00, 0x0500};
    record.backColor = RGBColor{0x2000, 0x4000, 0x8000};
    std::vector<UInt8> shown;
    EXPECT_EQ(Run(record, GrPortPtr(), r.clipChosen ? clip : GrPortPtr(), &shown), r.result)
        << r.what;
    EXPECT_EQ(shown, r.shown) << r.what << ": the comp-against preview";
  }
}

TEST_F(CompositeChoiceTest, TheMatteComesFromTheChosenClip) {
  // Normal (weight 0) over the chosen comp clip: where the matte reaching the loop is white the
  // source's colour goes in with a fourth byte of 0, where black the comp-against stays.
  const GrPortPtr clip = Halves(compLeft, compRight);
  const GrPortPtr alphaClip = Halves(Of(0, 0, 0, 255), Of(9, 9, 9, 0));  // opaque, clear
  const GrPortPtr greyClip = NewPort(2, 1, kPixelFormatGrey);
  SetBytes(greyClip, {255, 0});
  const Pixel4 through = Of(200, 20, 130, 0);
  struct Row {
    const char* what;
    bool matteOn, invert;
    GrPortPtr matteFrame;
    std::vector<UInt8> result;
  } rows[] = {
      {"matte off", false, false, alphaClip, Split(Of(199, 19, 129, 39), Of(199, 19, 129, 39))},
      // 255 - alpha: the clip's clear pixels let the mode through.
      {"a 32-bit clip", true, false, alphaClip, Split(compLeft, through)},
      {"a 32-bit clip, Invert", true, true, alphaClip, Split(through, compRight)},
      {"an 8-bit clip as it is", true, false, greyClip, Split(through, compRight)},
  };
  for (const Row& r : rows) {
    CompositeRecord record;
    record.compKind = kCompAgainstClip;
    record.matteOn = r.matteOn;
    record.matteInvert = r.invert;
    EXPECT_EQ(Run(record, r.matteFrame, clip), r.result) << r.what;
  }

  // The matte on with no clip chosen for it fails before anything is composed.
  CompositeRecord record;
  record.matteOn = true;
  const GrPortPtr frame = Filled(4, 2, src);
  try {
    CompositeInputsOf(record, frame, GrPortPtr(), clip, frame->Bounds());
    ADD_FAILURE() << "no error";
  } catch (const LException& e) {
    EXPECT_EQ(e.GetErrorCode(), kNilPointerError);
    EXPECT_NE(std::string(e.what()).find("no matte clip"), std::string::npos) << e.what();
  }
}
