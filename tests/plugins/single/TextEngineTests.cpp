// The text engine under the two text effects: error texts, the stored state, the rasteriser's
// coverage rules, the TrueType reader over fonts made in memory, and the layout along the path.
#include "plugins/single/textengine/EngineErrors.h"
#include "plugins/single/textengine/Rasterizer.h"
#include "plugins/single/textengine/TextRenderer.h"
#include "plugins/single/textengine/TextState.h"
#include "tests/plugins/single/TtfBuilder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace text;

namespace {

std::vector<std::string> gMessages;
void Record(int32_t, const char* message) { gMessages.push_back(message); }

TEST(EngineErrors, TextsOfTheEngineAndThePlatform) {
  struct Case {
    int32_t code;
    const char* text;
  };
  const Case cases[] = {
      {3, "out of memory"}, {-108, "out of memory"}, {10, "file too short"}, {4, "4"},
      {-1, "-1"},           {-43, "file not found"}};
  for (const Case& c : cases) EXPECT_STREQ(ErrorText(c.code), c.text) << c.code;
  // A four-character code above 256: its bytes as memory holds them, least significant first.
  EXPECT_STREQ(OsErrorText(int32_t('d' << 24 | 'c' << 16 | 'b' << 8 | 'a')), "abcd");
  EXPECT_STREQ(OsErrorText(256), "256");
}

// ---- state
// -----------------------------------------------------------------------------------------

TextState Read(const std::string& bytes) {
  TextState s;
  gMessages.clear();
  ReadState(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), s, Record);
  return s;
}

TEST(TextState, WritesFiveChunksAndReadsThemBack) {
  TextState s;
  std::strcpy(s.text, "A\r\nB");
  std::strcpy(s.fontName, "Arial");
  s.hasFont = true;
  s.font = {1, 2, 0, 255, ' '};
  const std::string bytes = WriteState(s);
  EXPECT_EQ(bytes, std::string("vers1 text4 A\r\nBfnam5 Arialftyp0 font5 ") +
                       std::string("\x01\x02\0\xff ", 5));
  const TextState back = Read(bytes);
  EXPECT_STREQ(back.text, "A\r\nB");
  EXPECT_STREQ(back.fontName, "Arial");
  EXPECT_EQ(back.fontKind, 0);
  EXPECT_TRUE(back.hasFont);
  EXPECT_EQ(back.font, s.font);
  EXPECT_TRUE(gMessages.empty());
}

TEST(TextState, LengthsNotDelimitersBoundTheStrings) {
  // A text holding a tag and a number, chunks in another order, a repeated chunk (the last wins).
  const TextState s = Read("ftyp1 fnam3 Abctext7 font12 text2 Hivers1 ");
  EXPECT_STREQ(s.text, "Hi");
  EXPECT_STREQ(s.fontName, "Abc");
  EXPECT_EQ(s.fontKind, 1);
  EXPECT_FALSE(s.hasFont);
  const TextState t = Read("text7 font12 ");
  EXPECT_STREQ(t.text, "font12 ");
  const TextState empty = Read("");
  EXPECT_STREQ(empty.text, "");
  EXPECT_STREQ(empty.fontName, "");
  EXPECT_FALSE(empty.hasFont);
}

TEST(TextState, BadCountsEndTheStateWithoutReadingPastIt) {
  struct Case {
    const char* bytes;
    const char* text;  // what survives
    bool font;
  };
  const Case cases[] = {
      {"text2 Hitext-3 abc", "Hi", false},  // a negative length is refused
      {"text2 Hifont99 abc", "Hi", false},  // a font running past the end
      {"text2 Hitext9 abc", "Hi", false},   // a text running past the end
      {"text2 Hitext3", "Hi", false},       // a number with no blank before the end
      {"text2 Hifont-1 ", "Hi", false},
      {"font3 abctext2 Hi", "Hi", true},
      {"font0 text2 Hi", "Hi", false},  // an empty font chunk is no font
      {"tex", "", false},               // a tag cut short
  };
  for (const Case& c : cases) {
    const TextState s = Read(c.bytes);
    EXPECT_STREQ(s.text, c.text) << c.bytes;
    EXPECT_EQ(s.hasFont, c.font) << c.bytes;
  }
}

TEST(TextState, UnknownTagsAreNamedFourBytesAtATime) {
  const TextState s = Read("zzzzqqqqtext2 Ok");
  EXPECT_STREQ(s.text, "Ok");
  ASSERT_EQ(gMessages.size(), 2u);
  EXPECT_EQ(gMessages[0], "Unknown data type: zzzz");
  EXPECT_EQ(gMessages[1], "Unknown data type: qqqq");
}

TEST(TextState, OverlongTextAndNameAreCutToTheirCapacity) {
  const std::string longText(1500, 'x'), longName(400, 'n');
  const TextState s = Read("text1500 " + longText + "fnam400 " + longName + "ftyp1 ");
  EXPECT_EQ(std::strlen(s.text), kTextCapacity - 1);
  EXPECT_EQ(std::strlen(s.fontName), kFontNameCapacity - 1);
  EXPECT_EQ(s.fontKind, 1) << "the chunk after the cut one is still read";
}

// ---- rasteriser
// -------------------------------------------------------------------------------------

struct Mask {
  int w, h;
  std::vector<uint8_t> px;
  Mask(int width, int height, uint8_t fill = 0)
      : w(width), h(height), px(size_t(width * height), fill) {}
  uint8_t At(int x, int y) const { return px[size_t(y * w + x)]; }
};

void AddRect(std::vector<Contour>& cs, std::vector<PathVertex>& vs, float x0, float y0, float x1,
             float y1, int32_t role = 0) {
  cs.push_back(Contour{role, uint32_t(vs.size()), 4});
  for (auto p : {std::pair<float, float>{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}})
    vs.push_back(PathVertex{p.first, p.second, p.first, p.second, p.first, p.second});
}

TEST(Rasterizer, CoverageCountsSubsamples) {
  struct Case {
    const char* what;
    float x0, x1;
    int pixel;
    uint8_t value;
  };
  const Case cases[] = {
      {"an edge through the middle of a pixel covers 4 of 8 subcolumns", 2.5f, 10.0f, 2, 127},
      {"a whole pixel", 2.5f, 10.0f, 3, 255},
      {"outside the span", 2.5f, 10.0f, 1, 0},
      {"subcolumns 3 to 5 add 2, not 5", 3.0f / 8, 5.0f / 8, 0, 63},
  };
  for (const Case& c : cases) {
    std::vector<Contour> cs;
    std::vector<PathVertex> vs;
    AddRect(cs, vs, c.x0, 0, c.x1, 2);
    Mask m(8, 3, 9);
    RasterizeShapes(cs, vs, m.px.data(), m.w, m.h, m.w);
    EXPECT_EQ(m.At(c.pixel, 1), c.value) << c.what;
    EXPECT_EQ(m.At(c.pixel, 2), 0) << c.what << ": below the shape the first contour clears";
  }
}

TEST(Rasterizer, DegenerateContoursClearButDrawNothing) {
  for (uint32_t n : {1u, 4u}) {
    std::vector<Contour> cs{Contour{0, 0, n}};
    // One vertex; or a flat contour whose edges are all horizontal.
    std::vector<PathVertex> vs(4, PathVertex{1, 1, 1, 1, 1, 1});
    vs[1].x = vs[1].inX = vs[1].outX = 5;
    Mask m(6, 4, 9);
    RasterizeShapes(cs, vs, m.px.data(), m.w, m.h, m.w);
    EXPECT_EQ(m.px, std::vector<uint8_t>(24, 0)) << n;
  }
}

TEST(Rasterizer, HolesLowerWhatTheOuterContourRaised) {
  std::vector<Contour> cs;
  std::vector<PathVertex> vs;
  AddRect(cs, vs, 2, 2, 6, 6, 1);  // the hole stands first: the list is drawn from its end
  AddRect(cs, vs, 0, 0, 8, 8);
  AddRect(cs, vs, 20, 0, 30, 8);  // wholly right of the mask
  Mask m(10, 8);
  RasterizeShapes(cs, vs, m.px.data(), m.w, m.h, m.w);
  EXPECT_EQ(m.At(1, 1), 255);
  EXPECT_EQ(m.At(4, 4), 0);
  EXPECT_EQ(m.At(7, 7), 255);
  EXPECT_EQ(m.At(9, 4), 0);
}

// ---- motion blur
// -------------------------------------------------------------------------------------

TEST(MotionBlur, SampleTimesRunFromTheFirstKeyToTheSecond) {
  EXPECT_EQ(MotionSampleTimes(5), (std::vector<float>{1, 1.25f, 1.5f, 1.75f, 2}));
  EXPECT_EQ(MotionSampleTimes(3), (std::vector<float>{1, 1.5f, 2}));
  EXPECT_EQ(MotionSampleTimes(9).size(), 9u);
  EXPECT_EQ(MotionSampleTimes(1), (std::vector<float>{1}));
}

// A rectangle 0..10 x 0..4 whose second key lies dx further right.
void AddMovingRect(std::vector<Contour>& cs, std::vector<PathVertex>& vs, float dx) {
  AddRect(cs, vs, 0, 0, 10, 4);
  cs.back().motion = true;
  cs.back().second = uint32_t(vs.size());
  for (uint32_t k = 0; k < 4; ++k) {
    PathVertex v = vs[cs.back().first + k];
    v.x += dx, v.inX += dx, v.outX += dx;
    vs.push_back(v);
  }
}

TEST(MotionBlur, PassesAreAveragedPerPixel) {
  struct Case {
    float dx;
    int32_t samples;
    int x;
    uint8_t value;
  };
  const Case cases[] = {
      {4, 5, 11, 153},  // covered in 3 of the 5 passes (shifts 0, 1, 2, 3, 4)
      {4, 5, 10, 204},  // 4 of 5
      {4, 5, 5, 255},   // every pass
      {4, 5, 14, 0},
      {9, 0, 12, 177},  // automatic: 9 passes 1.125 px apart: 6 full, one a quarter (63)
      {0, 0, 9, 255},   // a contour that does not move equals the sharp one
      {0, 0, 10, 0},
  };
  for (const Case& c : cases) {
    std::vector<Contour> cs;
    std::vector<PathVertex> vs;
    AddMovingRect(cs, vs, c.dx);
    Mask m(16, 5, 9);
    MotionBlur blur;
    blur.samples = c.samples;
    RasterizeShapes(cs, vs, m.px.data(), m.w, m.h, m.w, &blur);
    EXPECT_EQ(m.At(c.x, 2), c.value) << c.dx << " " << c.samples << " x " << c.x;
    EXPECT_EQ(m.At(c.x, 4), 0) << "outside fill below the shape";
  }
}

TEST(MotionBlur, SecondKeysHoldTheSameVerticesInOrder) {
  TextRenderer r(nullptr, 0, 220, 100, Record);
  std::strcpy(r.State().text, "OH");
  r.State().hasFont = true;
  r.State().font = ttf::Build(ttf::TestFont());
  LayoutValues v;
  v.size = 100;
  v.path[0] = Vec2{0, 80};
  v.path[1] = Vec2{200.0f / 3, 80};
  v.path[2] = Vec2{400.0f / 3, 80};
  v.path[3] = Vec2{200, 80};
  LayoutValues w = v;
  for (Vec2& p : w.path) p.x += 6;
  r.RenderLayout(v, &w, 0);
  ASSERT_EQ(r.Contours().size(), 4u);
  for (const Contour& c : r.Contours()) {
    EXPECT_TRUE(c.motion);
    EXPECT_EQ(c.count, 5u);  // four corners and the line back to the start
  }
  // The ring's left edge (x 0) smeared over 6 px: half covered near 3, full from 6 on.
  const uint8_t* px = r.Coverage();
  EXPECT_EQ(px[50 * 220 + 7], 255);
  EXPECT_GT(px[50 * 220 + 2], 0);
  EXPECT_LT(px[50 * 220 + 2], 255);
}

// ---- TrueType and layout
// ----------------------------------------------------------------------------

// A renderer of w x h over a state with the font and text; the path runs left to right along
// y = baseline from x = 0 to 200 with its handles at the thirds, so glyph units map straight to
// pixels (size 100: a tenth of a pixel per unit).
struct Scene {
  TextRenderer r;
  LayoutValues v;
  Scene(const std::vector<uint8_t>& font, const char* textValue, int w = 220, int h = 100,
        float baseline = 80)
      : r(nullptr, 0, w, h, Record) {
    gMessages.clear();
    std::strcpy(r.State().text, textValue);
    std::strcpy(r.State().fontName, "Test");
    r.State().hasFont = true;
    r.State().font = font;
    v.size = 100;
    v.path[0] = Vec2{0, baseline};
    v.path[1] = Vec2{200.0f / 3, baseline};
    v.path[2] = Vec2{400.0f / 3, baseline};
    v.path[3] = Vec2{200, baseline};
  }
  uint8_t At(int x, int y) const { return r.Coverage()[size_t(y * r.Width() + x)]; }
  // Which of the probe columns at row y are covered.
  std::string Row(int y, std::initializer_list<int> xs) const {
    std::string s;
    for (int x : xs) s += At(x, y) == 255 ? '#' : At(x, y) == 0 ? '.' : '?';
    return s;
  }
};

TEST(TrueTypeText, GlyphsAdvanceAlongThePath) {
  struct Case {
    const char* text;
    int32_t justification;
    const char* row;  // columns 5, 20, 45, 60, 75, 100 at row 40
  };
  const Case cases[] = {
      {"I", 1, ".#...."},
      {"II", 1, ".#.#.."},   // the second bar one advance (40) further
      {"H", 1, ".#.##."},    // the composite's second bar 500 units (50 px) right: 60..80
      {"I I", 1, ".#...#"},  // a space (glyph 0, advance 50) draws nothing: the bar at 100..120
  };
  for (const Case& c : cases) {
    Scene s(ttf::Build(ttf::TestFont()), c.text);
    s.v.justification = c.justification;
    s.r.RenderLayout(s.v);
    EXPECT_EQ(s.r.Error(), 0) << c.text;
    EXPECT_EQ(s.Row(40, {5, 20, 45, 60, 75, 100}), c.row) << c.text;
  }
}

TEST(TrueTypeText, InnerContoursStayOpen) {
  Scene s(ttf::Build(ttf::TestFont()), "O");
  s.r.RenderLayout(s.v);
  // The ring: outer 0..60, hole 20..40 (y up from the baseline at 80).
  EXPECT_EQ(s.Row(50, {10, 30, 50, 65}), "#.#.");
  EXPECT_EQ(s.Row(30, {10, 30, 50}), "###");
}

TEST(TrueTypeText, CentredAndRightJustifiedLines) {
  struct Case {
    int32_t justification;
    float track;
    int covered, clear;
  };
  // Width 40 (tracking after the last character counted) on a path of 200.
  const Case cases[] = {{2, 0, 100, 85}, {3, 0, 175, 150}, {2, 20, 90, 75}};
  for (const Case& c : cases) {
    Scene s(ttf::Build(ttf::TestFont()), "I");
    s.v.justification = c.justification;
    s.v.track = c.track;
    s.r.RenderLayout(s.v);
    EXPECT_EQ(s.At(c.covered, 40), 255) << c.justification << " " << c.track;
    EXPECT_EQ(s.At(c.clear, 40), 0) << c.justification << " " << c.track;
  }
}

TEST(TrueTypeText, EarlierLinesStackAboveThePath) {
  // Three lines: "I", an empty one, "I"; the last on the path, the first two line heights up.
  Scene s(ttf::Build(ttf::TestFont()), "I\r\nI", 220, 300, 280);
  s.r.RenderLayout(s.v);
  EXPECT_EQ(s.Row(250, {20}), "#");
  EXPECT_EQ(s.Row(150, {20}), ".");
  EXPECT_EQ(s.Row(50, {20}), "#");
}

TEST(TrueTypeText, GlyphsPastThePathEndAreHidden) {
  Scene s(ttf::Build(ttf::TestFont()), "IIIIII");  // pens 0, 40, ... 200: the sixth is past the end
  s.r.RenderLayout(s.v);
  EXPECT_EQ(s.Row(40, {20, 180, 215}), "##.");
}

TEST(TrueTypeText, CmapAndMetricsEdges) {
  {
    ttf::Font f = ttf::TestFont();
    f.platform = 3;  // a Windows subtable only
    Scene s(ttf::Build(f), "I");
    s.r.RenderLayout(s.v);
    EXPECT_EQ(s.r.Error(), 10);
    ASSERT_EQ(gMessages.size(), 1u);
    EXPECT_EQ(gMessages[0], "'Test' is not a valid TrueType font.");
    EXPECT_EQ(s.At(20, 40), 0);
  }
  {
    ttf::Font f = ttf::TestFont();
    f.cmapFormat = 6;
    f.firstCode = 'H';
    f.entries = 2;  // 'H', 'I'; 'O' lies beyond and draws glyph 0 with its advance 50
    Scene s(ttf::Build(f), "OI");
    s.r.RenderLayout(s.v);
    EXPECT_EQ(s.r.Error(), 0);
    EXPECT_EQ(s.Row(40, {20, 65}), ".#");
  }
  {
    ttf::Font f = ttf::TestFont();
    f.hMetrics = 1;  // every glyph advances by the last entry's width (glyph 0's 500)
    Scene s(ttf::Build(f), "II");
    s.r.RenderLayout(s.v);
    EXPECT_EQ(s.Row(40, {20, 55, 70}), "#.#");
  }
}

TEST(TrueTypeText, TruncatedFontsFailWithoutReadingPastTheImage) {
  const std::vector<uint8_t> whole = ttf::Build(ttf::TestFont());
  for (size_t keep = 0; keep < whole.size(); keep += 7) {
    Scene s(std::vector<uint8_t>(whole.begin(), whole.begin() + std::ptrdiff_t(keep)), "IOH");
    s.r.RenderLayout(s.v);
    EXPECT_NE(s.r.Error(), 0) << keep;
  }
}

TEST(TextLayout, PathLengthAndPlacement) {
  const Vec2 line[4] = {{0, 0}, {10, 0}, {20, 0}, {30, 0}};
  EXPECT_NEAR(PathLength(line), 30.0f, 1e-3f);
  const Vec2 point[4] = {{5, 5}, {5, 5}, {5, 5}, {5, 5}};
  EXPECT_EQ(PathLength(point), 0.0f);
  // A path going down the raster: glyph x runs down, glyph y (up) runs to the path's left (+x).
  const Vec2 down[4] = {{0, 0}, {0, 10}, {0, 20}, {0, 30}};
  const Placement m = PlaceGlyph(down, 0.5f, 0.01f, 2, 3, -4, 1);
  EXPECT_NEAR(m.m[0], 0, 1e-6);
  EXPECT_NEAR(m.m[1], 2, 1e-6);
  EXPECT_NEAR(m.m[2], -3, 1e-6);
  EXPECT_NEAR(m.m[3], 0, 1e-6);
  EXPECT_NEAR(m.m[4], 12, 1e-4);  // -3 x -4, the line offset, then the origin at x 0
  EXPECT_NEAR(m.m[5], 14, 1e-4);  // the centre at 15 moved back by half
}

TEST(TextLayout, BuiltInFaceDrawsWithoutAFontFile) {
  TextRenderer r(nullptr, 0, 60, 30, Record);
  std::strcpy(r.State().text, "Hi");
  LayoutValues v;
  v.size = 20;
  v.path[0] = Vec2{0, 20};
  v.path[1] = Vec2{20, 20};
  v.path[2] = Vec2{40, 20};
  v.path[3] = Vec2{60, 20};
  r.RenderLayout(v);
  EXPECT_EQ(r.Error(), 0);
  int covered = 0;
  for (int i = 0; i < 60 * 30; ++i) covered += r.Coverage()[i] == 255;
  EXPECT_GT(covered, 40);
  // 'H' has its left column set on every row above the baseline: x 0..2 from y 6 to 20.
  EXPECT_EQ(r.Coverage()[size_t(10 * 60 + 1)], 255);
}

}  // namespace
