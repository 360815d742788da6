// Icon text and the .ico writer.
#include "tools/rescomp/IconFile.h"
#include "tools/rescomp/Resource.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using namespace rescomp;

namespace {

// Builds the number from its last byte down to its first, so the bytes 28 00 00 00 (hex) read as
// 40. The range is not checked: at + count must stay within bytes, and a count above 4 would push
// the high bytes out of the result.
uint32_t Little(const std::vector<uint8_t>& bytes, size_t at, int count) {
  uint32_t value = 0;
  for (int i = count; i-- > 0;) value = value << 8 | bytes[at + i];
  return value;
}

// Gives a square image's rows, each closed by a newline: size 2 with 'x' is "xx\nxx\n". The final
// newline lets another image line follow directly.
std::string Rows(int size, char fill) {
  std::string rows;
  for (int y = 0; y < size; ++y) rows += std::string(size, fill) + "\n";
  return rows;
}

// Turns a parse into a string that can be compared. Text that parses when it should fail yields
// "(no error)", which matches no expected message, so the test fails and shows it.
std::string IconError(const std::string& text) {
  try {
    ParseIconText(text, "i.icontext");
  } catch (const Error& error) {
    return error.what();
  }
  return "(no error)";
}

TEST(IconFile, DirectoryAndBitmapHeaders) {
  // Given small first; the file lists the larger image first.
  const std::string text = "colour . transparent\ncolour k 102030\nimage 16\n" + Rows(16, 'k') +
                           "image 32\n" + Rows(32, '.');
  const std::vector<uint8_t> ico = WriteIconFile(ParseIconText(text, "i.icontext"));

  EXPECT_EQ(Little(ico, 0, 2), 0u);  // reserved
  EXPECT_EQ(Little(ico, 2, 2), 1u);  // icon
  EXPECT_EQ(Little(ico, 4, 2), 2u);  // images
  const uint32_t sizes[] = {32, 16};
  // Image data starts after the 6-byte header and one 16-byte directory entry per image: 6 + 32 =
  // 38. Each later image begins where the one before it ends.
  uint32_t offset = 6 + 2 * 16;
  for (int i = 0; i < 2; ++i) {
    const size_t entry = 6 + 16 * i;
    const uint32_t size = sizes[i];
    // Header, four bytes per pixel, then a one-bit mask whose rows are padded to 32 bits. Size 32
    // gives 40 + 4096 + 128 = 4264; size 16 gives 40 + 1024 + 64 = 1128, because its 2-byte mask
    // rows grow to 4.
    const uint32_t bytes = 40 + size * size * 4 + (size + 31) / 32 * 4 * size;
    EXPECT_EQ(ico[entry], size);
    EXPECT_EQ(ico[entry + 1], size);
    EXPECT_EQ(ico[entry + 2], 0);  // no palette
    EXPECT_EQ(ico[entry + 3], 0);
    EXPECT_EQ(Little(ico, entry + 4, 2), 1u);   // planes
    EXPECT_EQ(Little(ico, entry + 6, 2), 32u);  // bits per pixel
    EXPECT_EQ(Little(ico, entry + 8, 4), bytes);
    EXPECT_EQ(Little(ico, entry + 12, 4), offset);

    EXPECT_EQ(Little(ico, offset, 4), 40u);
    EXPECT_EQ(Little(ico, offset + 4, 4), size);
    EXPECT_EQ(Little(ico, offset + 8, 4), 2 * size);  // colour and mask
    EXPECT_EQ(Little(ico, offset + 12, 2), 1u);
    EXPECT_EQ(Little(ico, offset + 14, 2), 32u);
    EXPECT_EQ(Little(ico, offset + 16, 4), 0u);  // BI_RGB
    // This field counts the colour and mask bytes together, without the 40-byte header.
    EXPECT_EQ(Little(ico, offset + 20, 4), bytes - 40);
    offset += bytes;
  }
  // The offset has now passed the last image (38 + 4264 + 1128 = 5430), so equality rules out gaps
  // and trailing bytes.
  EXPECT_EQ(ico.size(), offset);
}

// The rows are written with blanks before and after the pixels, so this also checks that such
// blanks are not taken as pixels.
TEST(IconFile, PixelsAreBottomUpBgraWithMaskWhereTransparent) {
  // 2x2: top row red then half-transparent blue, bottom row transparent then green.
  const std::string text =
      "colour r ff0000\ncolour b 0000ff80\ncolour . transparent\ncolour g 00ff00\n"
      "image 2\n rb\n .g  \n";
  const std::vector<uint8_t> ico = WriteIconFile(ParseIconText(text, "i.icontext"));
  // With a single image there is one directory entry, so the pixels begin at 62.
  const size_t pixels = 6 + 16 + 40;
  const std::vector<uint8_t> expected = {
      0,    0, 0,    0,    0,    0xFF, 0, 0xFF,  // bottom row first
      0,    0, 0xFF, 0xFF, 0xFF, 0,    0, 0x80,  // then the top row
      0x80, 0, 0,    0,                          // mask, bottom row: left pixel transparent
      0,    0, 0,    0,                          // top row: none
  };
  // This has to stop the test on a mismatch: with a shorter file, begin() + pixels below could lie
  // past the end.
  ASSERT_EQ(ico.size(), pixels + expected.size());
  EXPECT_EQ(std::vector<uint8_t>(ico.begin() + pixels, ico.end()), expected);
}

// Width and height have one byte each in the directory, which cannot hold 256, so 0 stands for it.
TEST(IconFile, SizeOf256IsWrittenAsZero) {
  const std::vector<uint8_t> ico =
      WriteIconFile(ParseIconText("colour x 000000\nimage 256\n" + Rows(256, 'x'), "i.icontext"));
  EXPECT_EQ(ico[6], 0);
  EXPECT_EQ(ico[7], 0);
  // The bitmap header at 22 has four bytes for the width, so there the size appears as it is.
  EXPECT_EQ(Little(ico, 6 + 16 + 4, 4), 256u);
}

TEST(IconFile, TextErrors) {
  // Errors found at the end of the text carry the last line read, or 0 when there was none.
  // Missing rows show up only when the next image line or the end arrives, hence 5 and 3 in the
  // two cases of "image 2 has 1 rows". The blank line in the first of them is counted as a line
  // but not as a row.
  const std::pair<std::string, std::string> cases[] = {
      {"", "i.icontext:0: no images"},
      {"# only a comment\n", "i.icontext:1: no images"},
      {"colour x 000000\nxx\n", "i.icontext:2: expected colour or image"},
      {"colour xy 000000\n",
       "i.icontext:1: expected colour, one character other than '#', and its value"},
      {"colour # 000000\n",
       "i.icontext:1: expected colour, one character other than '#', and its value"},
      {"colour x\n", "i.icontext:1: expected colour, one character other than '#', and its value"},
      {"colour x 00000\n",
       "i.icontext:1: bad colour 00000, expected RRGGBB, RRGGBBAA or transparent"},
      {"colour x 00000g\n",
       "i.icontext:1: bad colour 00000g, expected RRGGBB, RRGGBBAA or transparent"},
      {"colour x 000000\ncolour x ffffff\n", "i.icontext:2: colour 'x' defined twice"},
      {"image 0\n", "i.icontext:1: expected image and a size of 1 to 256 pixels"},
      {"image 257\n", "i.icontext:1: expected image and a size of 1 to 256 pixels"},
      {"image -1\n", "i.icontext:1: expected image and a size of 1 to 256 pixels"},
      {"image\n", "i.icontext:1: expected image and a size of 1 to 256 pixels"},
      {"colour x 000000\nimage 2\nxx\nx\n", "i.icontext:4: row of 1 characters, 2 expected"},
      {"colour x 000000\nimage 2\nxx\nxy\n", "i.icontext:4: unknown colour 'y'"},
      {"colour x 000000\nimage 2\nxx\nxx\nxx\n", "i.icontext:5: image 2 already has 2 rows"},
      {"colour x 000000\nimage 2\nxx\n\nimage 1\nx\n",
       "i.icontext:5: image 2 has 1 rows, 2 expected"},
      {"colour x 000000\nimage 2\nxx\n", "i.icontext:3: image 2 has 1 rows, 2 expected"},
      {"colour x 000000\nimage 1\nx\nimage 1\nx\n", "i.icontext:4: image 1 given twice"},
  };
  for (const auto& [text, message] : cases) EXPECT_EQ(IconError(text), message) << text;
}

TEST(IconFile, ProgramIconsParse) {
  for (const char* name : {"Vistrel", "VistrelSmall"}) {
    std::ifstream in(std::string(VISTREL_ICON_DIR) + "/" + name + ".icontext", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    // A file that cannot be opened also reads as empty text, so this reports a wrong path by icon
    // name before the parser runs.
    ASSERT_FALSE(text.str().empty()) << name;
    const std::vector<IconImage> images = ParseIconText(text.str(), name);
    // Calling back() is fine here, since text without images makes ParseIconText throw instead of
    // returning an empty list.
    EXPECT_EQ(images.back().size, 16) << name;
  }
}

}  // namespace
