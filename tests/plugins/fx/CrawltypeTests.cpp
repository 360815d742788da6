// "Crawl Type": the stored record, the text file, and the lines rolled up through the window,
// drawn with the box face of builds without GDI (at Char Size 24 and the default aspect: cells
// 14 x 24 pixels, a solid block from one pixel inside the cell to one above the baseline, which is
// 18 below the line's top).
#include "plugins/fx/Crawltype/CrawlText.h"
#include "tests/plugins/fx/FxTestSupport.h"

#include <cstdio>
#include <cstring>

using namespace pftest;

namespace {

enum {
  kStartOffset = 1,
  kScrollRate,
  kTextColor,
  kCharSize,
  kLeading = 7,
  kUpperLeft,
  kLowerRight,
  kShadowDistance,
  kShadowAngle,
  kShadowColor,
  kShadowOpacity,
  kShadowBlur,
  kFadeDistance,
  kCompositeMode,
  kFieldRendering,
  kBlend
};

const PF_Pixel kGrey = Px(255, 100, 100, 100), kBlack = Px(255, 0, 0, 0);

TEST(CrawltypeRecord, RoundTripDamageWordsAndFiles) {
  fx::TextSettings s{"Times New Roman", 2, 1, "One\rTwo"};
  const std::vector<uint8_t> bytes = fx::WriteCrawlSettings(s);
  ASSERT_EQ(bytes.size(), 259u + 7u);
  EXPECT_EQ(bytes[0], 15);
  EXPECT_EQ(bytes[256], 2);
  EXPECT_EQ(bytes[257], 1);
  EXPECT_EQ(std::memcmp(bytes.data() + 258, "One\rTwo", 8), 0);
  fx::TextSettings back;
  std::string error;
  ASSERT_TRUE(fx::ReadCrawlSettings(bytes.data(), bytes.size(), back, error)) << error;
  EXPECT_EQ(back.face, s.face);
  EXPECT_EQ(back.text, s.text);
  EXPECT_EQ(back.alignment, 1);

  struct Damage {
    size_t at;
    uint8_t value;
    const char* words;
  } damages[] = {
      {0, 40, "crawl record: font name length 40, 0-31 allowed"},
      {257, 7, "crawl record: alignment 7, 0-2 allowed"},
      {258 + 7, 'x', "crawl record: text of 7 characters without its ending 0"},
  };
  for (const Damage& d : damages) {
    std::vector<uint8_t> bad = bytes;
    bad[d.at] = d.value;
    EXPECT_FALSE(fx::ReadCrawlSettings(bad.data(), bad.size(), back, error));
    EXPECT_EQ(error, d.words);
  }
  EXPECT_FALSE(fx::ReadCrawlSettings(bytes.data(), 258, back, error));
  EXPECT_EQ(error, "crawl record: size 258, at least 259 expected");
  std::vector<uint8_t> huge(259 + 32768, 0);
  EXPECT_FALSE(fx::ReadCrawlSettings(huge.data(), huge.size(), back, error));
  EXPECT_EQ(error, "crawl record: text length 32768, at most 32767 allowed");

  // CR LF and CR line ends give the same text; empty and too long files are refused.
  std::string a, b;
  const char crlf[] = "One\r\nTwo\r\n", cr[] = "One\rTwo\r";
  ASSERT_TRUE(fx::TextFromFile(reinterpret_cast<const uint8_t*>(crlf), 10, a, error));
  ASSERT_TRUE(fx::TextFromFile(reinterpret_cast<const uint8_t*>(cr), 8, b, error));
  EXPECT_EQ(a, "One\rTwo\r");
  EXPECT_EQ(a, b);
  const uint8_t utf16[] = {0xFF, 0xFE, 'H', 0, 'i', 0};
  ASSERT_TRUE(fx::TextFromFile(utf16, sizeof utf16, a, error));
  EXPECT_EQ(a, "\xFF\xFEHi");
  EXPECT_FALSE(fx::TextFromFile(utf16, 0, a, error));
  EXPECT_EQ(error, "text file: size 0 bytes, 1 to 32767 allowed");
  std::vector<uint8_t> big(32768, 'x');
  EXPECT_FALSE(fx::TextFromFile(big.data(), big.size(), a, error));
  EXPECT_EQ(error, "text file: size 32768 bytes, 1 to 32767 allowed");
}

TEST(CrawltypeRecord, FilesAreReadOnlyAsFarAsAllowed) {
  std::vector<uint8_t> bytes;
  std::string error;
  EXPECT_FALSE(fx::ReadTextFile("/nonexistent/credits.txt", bytes, error));
  EXPECT_EQ(error,
            "text file: \"/nonexistent/credits.txt\" cannot be opened: No such file or "
            "directory");
  const std::string path = ::testing::TempDir() + "crawl_big.txt";
  {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    const std::vector<char> block(100000, 'x');
    std::fwrite(block.data(), 1, block.size(), f);
    std::fclose(f);
  }
  ASSERT_TRUE(fx::ReadTextFile(path.c_str(), bytes, error)) << error;
  EXPECT_EQ(bytes.size(), 32768u) << "one byte past the limit tells a long file";
  std::string text;
  EXPECT_FALSE(fx::TextFromFile(bytes.data(), bytes.size(), text, error));
  std::remove(path.c_str());
}

// A 40 x 60 layer of grey, the text in the sequence record, black text In Front, drafts; the
// window the corners' defaults give (10 % to 90 % across, all the way down).
struct Crawl {
  FxHarness h{"Crawltype", 40, 60};
  explicit Crawl(const char* text, uint8_t alignment = 0) {
    if (text) {
      fx::TextSettings s{"", 0, alignment, text};
      const std::vector<uint8_t> bytes = fx::WriteCrawlSettings(s);
      PF_Handle old = h.host.InData().sequence_data;
      h.host.Utils().host_dispose_handle(old);
      PF_Handle seq = h.host.NewHandleHolding(bytes);
      h.host.InData().sequence_data = h.host.OutData().sequence_data = seq;
    }
    h.input.Fill(kGrey);
    h.Set([](TestHost& host) {
      host.InData().quality = PF_Quality_LO;
      host.SetFixed(kFadeDistance, 0);
      host.Param(kUpperLeft).u.td.x_value = 4 << 16;
      host.Param(kUpperLeft).u.td.y_value = 0;
      host.Param(kLowerRight).u.td.x_value = 36 << 16;
      host.Param(kLowerRight).u.td.y_value = 60 << 16;
    });
  }
  // Rows of column x that the text darkens, as '#' and '.'.
  std::string Column(int x) {
    std::string c;
    for (int y = 0; y < h.output.Height(); ++y) c += h.output.At(x, y) == kGrey ? '.' : '#';
    return c;
  }
  std::string Row(int y) {
    std::string r;
    for (int x = 0; x < h.output.Width(); ++x) r += h.output.At(x, y) == kGrey ? '.' : '#';
    return r;
  }
  void Render() { EXPECT_EQ(h.Render(), PF_Err_NONE); }
};

TEST(Crawltype, ANewInstanceIsEmptyAndShowsTheInput) {
  Crawl c(nullptr);
  PF_Handle seq = c.h.host.InData().sequence_data;
  ASSERT_NE(seq, nullptr);
  EXPECT_EQ(c.h.host.Utils().host_get_handle_size(seq), 259);
  EXPECT_EQ(c.h.host.OutData().out_flags & PF_OutFlag_SEND_DO_DIALOG, PF_OutFlag_SEND_DO_DIALOG);
  EXPECT_EQ(c.h.host.Definitions().size(), 18u);
  c.Render();
  EXPECT_EQ(c.Column(8), std::string(60, '.'));
}

// Frame 0 has moved by the rate at time 0 (0.5): the first line's top at row 60 - 0, below the
// frame; a negative offset brings it in at once, and the next line follows 24 rows down.
TEST(Crawltype, LinesEnterAtTheBottomAndRiseByTheSummedRate) {
  Crawl still("AB\rCD");
  still.Render();
  EXPECT_EQ(still.Column(8), std::string(60, '.'));
  Crawl in("AB\rCD");
  in.h.Set([](TestHost& host) { host.SetFixed(kStartOffset, -20); });
  in.Render();
  // top = 260 - (0.5 + 100 + 20) = 140, row 40: block rows 41 to 57, then the next line's from 65.
  EXPECT_EQ(in.Column(8), std::string(41, '.') + std::string(17, '#') + "..");
  EXPECT_EQ(in.Row(45), ".....############..############.........");
  // Frame 10 at a rate of 2: 11 samples, 22 pixels higher.
  Crawl later("AB\rCD");
  later.h.Set([](TestHost& host) {
    host.SetFixed(kStartOffset, -20);
    host.SetFixed(kScrollRate, 2);
    host.InData().current_time = 10 * 128;
  });
  later.Render();
  EXPECT_EQ(later.Column(8), std::string(19, '.') + std::string(17, '#') + std::string(7, '.') +
                                 std::string(17, '#'));
  // All lines past the top: nothing.
  Crawl gone("AB\rCD");
  gone.h.Set([](TestHost& host) { host.SetFixed(kStartOffset, -1000); });
  gone.Render();
  EXPECT_EQ(gone.Column(8), std::string(60, '.'));
}

TEST(Crawltype, FieldsAddThePartOfTheFrameInterval) {
  auto column = [](bool fields, int32_t time) {
    Crawl c("AB");
    c.h.Set([fields, time](TestHost& host) {
      host.SetFixed(kStartOffset, -20);
      host.SetFixed(kScrollRate, 8);
      host.SetCheckbox(kFieldRendering, fields);
      host.InData().current_time = time;
    });
    c.Render();
    return c.Column(8);
  };
  EXPECT_EQ(column(false, 0), column(false, 64));
  EXPECT_NE(column(true, 0), column(true, 64)) << "half a frame at 8 pixels a frame";
  // Half way to frame 1: 8 + 4 pixels against frame 0's 8.
  EXPECT_EQ(column(true, 64), column(false, 0).substr(4) + "....");
}

TEST(Crawltype, AlignmentWithinTheCorners) {
  struct Case {
    uint8_t alignment;
    const char* row;
  } cases[] = {
      {0, ".....############..############."},
      {1, ".......############..###########"},
      {2, ".........############..#########"},
  };
  // "AB" is 28 wide: from 4, centred on 20, ending at 36.
  for (const Case& k : cases) {
    Crawl c("AB", k.alignment);
    c.h.Set([](TestHost& host) { host.SetFixed(kStartOffset, -20); });
    c.Render();
    EXPECT_EQ(c.Row(45).substr(0, 32), k.row) << int(k.alignment);
  }
}

TEST(Crawltype, ReplaceShowsOnlyTheTextAndTheWindowCutsIt) {
  Crawl c("AB");
  c.h.Set([](TestHost& host) {
    host.SetFixed(kStartOffset, -20);
    host.SetPopup(kCompositeMode, 1);
    host.Param(kLowerRight).u.td.y_value = 50 << 16;
  });
  c.Render();
  EXPECT_EQ(c.h.output.At(0, 0).alpha, 0);
  EXPECT_EQ(c.h.output.At(8, 45), kBlack);
  EXPECT_EQ(c.h.output.At(8, 50).alpha, 0) << "below the lower corner";
  EXPECT_EQ(c.h.output.At(8, 49), kBlack);
}

TEST(Crawltype, TheShadowLiesUnderTheTextOffsetByItsAngle) {
  Crawl c("A");
  c.h.Set([](TestHost& host) {
    host.SetFixed(kStartOffset, -20);
    host.SetFixed(kShadowDistance, 4);
    host.SetFixed(kShadowOpacity, 1);
    host.Param(kShadowColor).u.cd.value = Px(255, 0, 0, 255);
  });
  c.Render();
  // 135 degrees: right and down by 4 x 0.707, 2 whole pixels.
  EXPECT_EQ(c.h.output.At(8, 45), kBlack) << "the text over its shadow";
  EXPECT_EQ(c.h.output.At(18, 45), Px(255, 0, 0, 255)) << "the shadow beside the block";
  EXPECT_EQ(c.h.output.At(8, 58), Px(255, 0, 0, 255)) << "and below it";
  EXPECT_EQ(c.h.output.At(20, 45), kGrey);
}

TEST(Crawltype, FullBlendIsTheInput) {
  Crawl c("AB");
  c.h.Set([](TestHost& host) {
    host.SetFixed(kStartOffset, -20);
    host.SetFixed(kBlend, 1);
  });
  c.Render();
  EXPECT_EQ(c.Column(8), std::string(60, '.'));
}

}  // namespace
