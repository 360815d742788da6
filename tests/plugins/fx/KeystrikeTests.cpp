// "Key Strike": the markup, the stored record, and the typed text's coverage drawn with the box
// face of builds without GDI (cells 7 x 12 pixels at Font Size 12: 9 above the baseline, a solid
// block from one pixel inside the cell's left to one inside its right, rows 1 to 8 below its top).
#include "plugins/fx/Keystrike/KeyText.h"
#include "tests/plugins/fx/FxTestSupport.h"

#include <cstring>

using namespace pftest;

namespace {

enum {
  kFontSize = 1,
  kPosition = 3,
  kColor,
  kRasterEffect,
  kCompletion,
  kTrackingScale = 9,
  kTypingEffect = 11,
  kTransferMode,
  kCursorMode,
  kSpaceTimeScale = 17,
  kRateVariation,
  kRasterHeight,
  kRasterRatio,
  kGrimewash = 23,
  kDotScatter,
  kFadeMode,
  kFadeSize,
  kFadeCompletion,
  kBlend
};

const PF_Pixel kGrey = Px(255, 40, 40, 40), kWhite = Px(255, 255, 255, 255);

TEST(KeystrikeMarkup, CodesToggleAttributesAndVanish) {
  struct Case {
    const char* text;
    const char* chars;
    std::vector<uint8_t> attrs;
  } cases[] = {
      {"ab", "ab", {0, 0}},        {"\\ia\\Ib", "ab", {1, 0}},    {"\\r\\Bx", "x", {6}},
      {"\\b\\i\\ry\\R", "y", {7}}, {"a\\\\b", "a\\b", {0, 0, 0}}, {"a\\qb", "ab", {0, 0}},
      {"a\\", "a", {0}},           {"\\i\\\\", "\\", {1}},        {"a\rb", "a\rb", {0, 0, 0}},
  };
  for (const Case& c : cases) {
    const fx::ParsedText p = fx::ParseMarkup(c.text);
    ASSERT_EQ(p.count, int32_t(std::strlen(c.chars))) << c.text;
    EXPECT_EQ(std::string(p.chars, size_t(p.count)), c.chars) << c.text;
    EXPECT_EQ(std::vector<uint8_t>(p.attrs, p.attrs + p.count), c.attrs) << c.text;
  }
  const std::string longText(300, 'x');
  EXPECT_EQ(fx::ParseMarkup(longText.c_str()).count, 255);
}

TEST(KeystrikeRecord, RoundTripAndDamageWords) {
  fx::TextSettings s;
  s.face = "Courier New";
  s.style = fx::kStyleBold | fx::kStyleUnderline;
  s.alignment = 2;
  s.text = "one\rtwo";
  uint8_t bytes[fx::kTextRecordSize];
  fx::WriteTextSettings(s, bytes);
  EXPECT_EQ(bytes[0], 11);
  EXPECT_EQ(bytes[12], 0);
  EXPECT_EQ(bytes[256], 5);
  EXPECT_EQ(bytes[257], 1);
  EXPECT_EQ(bytes[259], 2);
  EXPECT_EQ(std::memcmp(bytes + 260, "one\rtwo", 8), 0);
  fx::TextSettings back;
  std::string error;
  ASSERT_TRUE(fx::ReadTextSettings(bytes, sizeof bytes, back, error)) << error;
  EXPECT_EQ(back.face, s.face);
  EXPECT_EQ(back.style, s.style);
  EXPECT_EQ(back.alignment, s.alignment);
  EXPECT_EQ(back.text, s.text);

  struct Damage {
    size_t at;
    uint8_t value;
    const char* words;
  } damages[] = {
      {0, 32, "text record: font name length 32, 0-31 allowed"},
      {259, 3, "text record: alignment 3, 0-2 allowed"},
  };
  for (const Damage& d : damages) {
    uint8_t bad[fx::kTextRecordSize];
    std::memcpy(bad, bytes, sizeof bad);
    bad[d.at] = d.value;
    EXPECT_FALSE(fx::ReadTextSettings(bad, sizeof bad, back, error));
    EXPECT_EQ(error, d.words);
  }
  uint8_t full[fx::kTextRecordSize];
  std::memcpy(full, bytes, sizeof full);
  std::memset(full + 260, 'x', 256);
  EXPECT_FALSE(fx::ReadTextSettings(full, sizeof full, back, error));
  EXPECT_EQ(error, "text record: text without its ending 0 in 255 characters");
  EXPECT_FALSE(fx::ReadTextSettings(bytes, 515, back, error));
  EXPECT_EQ(error, "text record: size 515, 516 expected");
  // The text is cut to 255 characters, the face to 31.
  s.text.assign(400, 'y');
  s.face.assign(40, 'f');
  fx::WriteTextSettings(s, bytes);
  ASSERT_TRUE(fx::ReadTextSettings(bytes, sizeof bytes, back, error)) << error;
  EXPECT_EQ(back.text.size(), 255u);
  EXPECT_EQ(back.face.size(), 31u);
}

// A 40 x 24 layer with the text in the sequence record, white on grey, Replace unless set, at
// draft quality (one raster pixel per pixel).
struct Typed {
  FxHarness h{"Keystrike", 40, 24};
  explicit Typed(const char* text, uint8_t alignment = 0) {
    fx::TextSettings s;
    s.text = text;
    s.alignment = alignment;
    PF_Handle seq = h.host.InData().sequence_data;
    fx::WriteTextSettings(s, static_cast<uint8_t*>(*seq));
    h.input.Fill(kGrey);
    h.Set([](TestHost& host) {
      host.InData().quality = PF_Quality_LO;
      host.SetFixed(kFontSize, 12);
      host.Param(kPosition).u.td.x_value = 2 << 16;
      host.Param(kPosition).u.td.y_value = 10 << 16;
      host.SetPopup(kTransferMode, 1);
    });
  }
  // Columns of row y that carry any coverage, as a string of '#' and '.'.
  std::string Row(int y) {
    std::string r;
    for (int x = 0; x < h.output.Width(); ++x) r += h.output.At(x, y).alpha ? '#' : '.';
    return r;
  }
  std::string Render() {
    EXPECT_EQ(h.Render(), PF_Err_NONE);
    return Row(5);
  }
};

TEST(Keystrike, NewInstanceHoldsAnEmptyRecordAndAsksForTheDialog) {
  FxHarness h("Keystrike", 8, 6);
  EXPECT_EQ(h.host.OutData().flat_sdata_size, 516);
  EXPECT_EQ(h.host.OutData().out_flags & PF_OutFlag_SEND_DO_DIALOG, PF_OutFlag_SEND_DO_DIALOG);
  PF_Handle seq = h.host.InData().sequence_data;
  ASSERT_NE(seq, nullptr);
  EXPECT_EQ(h.host.Utils().host_get_handle_size(seq), 516);
  fx::TextSettings s;
  std::string error;
  ASSERT_TRUE(fx::ReadTextSettings(static_cast<uint8_t*>(*seq), 516, s, error)) << error;
  EXPECT_EQ(s.face, "Arial");
  EXPECT_EQ(s.text, "");
  EXPECT_EQ(h.host.Definitions().size(), 28u);
  // Over with no text: the input.
  EXPECT_EQ(h.RenderPixel(kGrey), kGrey);
}

TEST(Keystrike, GlyphsLandWhereTheLayoutPutsThem) {
  Typed t("AB");
  EXPECT_EQ(t.Render(), "...#####..#####.........................");
  EXPECT_EQ(t.Row(1), std::string(40, '.'));
  EXPECT_EQ(t.Row(2).substr(0, 16), "...#####..#####.");
  EXPECT_EQ(t.Row(9).substr(0, 16), "...#####..#####.");
  EXPECT_EQ(t.Row(10), std::string(40, '.'));
  EXPECT_EQ(t.h.output.At(4, 5), kWhite);
  EXPECT_EQ(t.h.output.At(0, 0), Px(0, 0, 0, 0)) << "Replace leaves only the text";
  // Right alignment ends the line at the Position, centre centres it there.
  Typed right("AB", 2);
  right.h.Set([](TestHost& host) { host.Param(kPosition).u.td.x_value = 30 << 16; });
  EXPECT_EQ(right.Render(), ".................#####..#####...........");
  Typed centre("AB", 1);
  centre.h.Set([](TestHost& host) { host.Param(kPosition).u.td.x_value = 20 << 16; });
  EXPECT_EQ(centre.Render(), "..............#####..#####..............");
  // A negative tracking lays the line from right to left.
  Typed back("AB");
  back.h.Set([](TestHost& host) {
    host.SetFixed(kTrackingScale, -1);
    host.Param(kPosition).u.td.x_value = 20 << 16;
  });
  EXPECT_EQ(back.Render(), ".......#####..#####.....................");
}

TEST(Keystrike, KerningAndLinesMoveCharacters) {
  Typed kerned("AV");
  EXPECT_EQ(kerned.Render(), "...#####.#####..........................") << "one pixel in";
  Typed lines("A\rB");
  EXPECT_EQ(lines.Render(), "...#####................................");
  EXPECT_EQ(lines.Row(14).substr(0, 10), "...#####..") << "the next baseline 12 rows down";
}

// Every character costs 2 but the last (1), a space the space scale + 1: half of "ABCD" (7)
// types two characters.
TEST(Keystrike, CompletionTypesByCost) {
  struct Case {
    double completion, spaceScale;
    const char* text;
    const char* row;
  } cases[] = {
      {0.5, 1, "ABCD", "...#####..#####.........................."},
      {1.0, 1, "ABCD", "...#####..#####..#####..#####............"},
      {0.0, 1, "ABCD", "........................................"},
      {0.01, 1, "ABCD", "...#####................................"},
      // "A B": costs 2, 2, 1 of 5; 60 % (3) takes A and the space. With a space scale 0 the
      // space costs nothing: 2, 0, 1, and 60 % (1.8) stops after A, 70 % types all.
      {0.6, 1, "A B", "...#####................................"},
      {0.6, 0, "A B", "...#####................................"},
      {0.7, 0, "A B", "...#####.........#####.................."},
  };
  for (const Case& c : cases) {
    Typed t(c.text);
    t.h.Set([c](TestHost& host) {
      host.SetFixed(kCompletion, c.completion);
      host.SetFixed(kSpaceTimeScale, c.spaceScale);
    });
    EXPECT_EQ(t.Render(), std::string(c.row).substr(0, 40)) << c.text << " " << c.completion;
  }
}

TEST(Keystrike, TypewriterModeHoldsTheTypingPoint) {
  for (double completion : {0.3, 0.6, 1.0}) {
    Typed t("ABC");
    t.h.Set([completion](TestHost& host) {
      host.SetPopup(kTypingEffect, 3);
      host.SetFixed(kCompletion, completion);
      host.Param(kPosition).u.td.x_value = 30 << 16;
    });
    const std::string row = t.Render();
    EXPECT_EQ(row.substr(23, 8), ".#####..") << completion;
  }
}

TEST(Keystrike, RandomOrderIsTheSameEveryFrameAndTypesEveryGlyphInPlace) {
  Typed t("ABCDEF");
  t.h.Set([](TestHost& host) {
    host.SetPopup(kTypingEffect, 2);
    host.SetFixed(kCompletion, 0.5);
  });
  const std::string first = t.Render();
  EXPECT_EQ(t.Render(), first);
  EXPECT_NE(first, "...#####..#####..#####...................") << "not in text order";
  int blocks = 0;
  for (int i = 0; i < 6; ++i) blocks += first[size_t(3 + 7 * i)] == '#';
  EXPECT_EQ(blocks, 3);
  Typed all("ABCDEF");
  all.h.Set([](TestHost& host) { host.SetPopup(kTypingEffect, 2); });
  EXPECT_EQ(all.Render().substr(0, 44 - 4), "...#####..#####..#####..#####..#####..##");
}

TEST(Keystrike, InvertedCharactersAndCursors) {
  // An inverted character is a box two pixels wider each side with the glyph cut out.
  Typed inv("\\iA");
  EXPECT_EQ(inv.Render(), "###.....###.............................");
  EXPECT_EQ(inv.Row(13).substr(0, 12), "###########.");
  EXPECT_EQ(inv.Row(14), std::string(40, '.')) << "the box ends a row below the descent";
  EXPECT_EQ(inv.Row(11).substr(0, 12), "###########.");
  // No character typed with a box cursor: the cursor alone at the first character, n wide.
  Typed cursor("AB");
  cursor.h.Set([](TestHost& host) {
    host.SetFixed(kCompletion, 0);
    host.SetPopup(kCursorMode, 2);
  });
  EXPECT_EQ(cursor.Render(), "..#######...............................");
  EXPECT_EQ(cursor.Row(12).substr(0, 10), "..#######.");
  // A box on the last typed character inverts it; a vertical line leads the next one.
  Typed onLast("AB");
  onLast.h.Set([](TestHost& host) {
    host.SetFixed(kCompletion, 0.5);
    host.SetPopup(kCursorMode, 2);
  });
  EXPECT_EQ(onLast.Render(), "..#.....#...............................");
  Typed line("AB");
  line.h.Set([](TestHost& host) {
    host.SetFixed(kCompletion, 0.5);
    host.SetPopup(kCursorMode, 6);
  });
  EXPECT_EQ(line.Render(), "...#####.##.............................");
}

TEST(Keystrike, FadesRasterLinesErosionAndScatter) {
  Typed uniform("A");
  uniform.h.Set([](TestHost& host) { host.SetFixed(kFadeCompletion, 0.5); });
  uniform.Render();
  EXPECT_EQ(uniform.h.output.At(4, 5).alpha, 127);
  // Fade Right at half way over 3 pixels: the front at 0.5 x 44 = 22, nothing left of 19.
  Typed right("ABCDE");
  right.h.Set([](TestHost& host) {
    host.SetPopup(kFadeMode, 4);
    host.SetSlider(kFadeSize, 3);
    host.SetFixed(kFadeCompletion, 0.5);
  });
  EXPECT_EQ(right.Render(), "...................###..#####..#####....");
  // Lines of 4 rows, half kept at full strength, half darkened by the full contrast.
  Typed lines("A");
  lines.h.Set([](TestHost& host) {
    host.SetPopup(kRasterEffect, 2);
    host.SetFixed(kRasterHeight, 4);
  });
  lines.Render();
  std::string column;
  for (int y = 2; y < 10; ++y) column += lines.h.output.At(4, y).alpha ? '#' : '.';
  EXPECT_EQ(column, "..##..##");
  // Erosion and scatter change the glyph and are the same on every frame.
  for (int which : {kGrimewash, kDotScatter}) {
    Typed t("AB");
    t.h.Set([which](TestHost& host) { host.SetFixed(which, which == kGrimewash ? 0.5 : 3); });
    t.Render();
    const std::vector<uint8_t> once = t.h.output.Bytes();
    t.Render();
    EXPECT_EQ(t.h.output.Bytes(), once) << which;
    Typed plain("AB");
    plain.Render();
    EXPECT_NE(plain.h.output.Bytes(), once) << which;
  }
}

TEST(Keystrike, HighQualityCoversWholePixelsFully) {
  Typed t("A");
  t.h.Set([](TestHost& host) { host.InData().quality = PF_Quality_HI; });
  t.Render();
  EXPECT_EQ(t.h.output.At(4, 5).alpha, 255);
  EXPECT_EQ(t.Row(10), std::string(40, '.'));
}

TEST(Keystrike, FullBlendIsTheInput) {
  Typed t("AB");
  t.h.Set([](TestHost& host) { host.SetFixed(kBlend, 1); });
  t.Render();
  EXPECT_EQ(t.h.output.At(4, 5), kGrey);
}

}  // namespace
