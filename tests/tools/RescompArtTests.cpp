// The drawn pictures' list and the icon resources made from the rendered pixels; the colour icons
// read back by the program's own reader.
#include "tools/rescomp/ArtFile.h"

#include <gtest/gtest.h>

#include "platform/toolbox/ColorIcons.h"
#include "platform/toolbox/MacMemory.h"
#include "platform/toolbox/Pictures.h"
#include "platform/toolbox/QuickDraw.h"

using namespace rescomp;

namespace {

// Drives the art list parser and the resource maker from text and pixels built in memory, without
// any rendered file. Broken lists go through ListError, which turns the thrown error into text
// that can be compared whole. Entry and Pixels supply one fixed drawing whose three marked pixels
// recur as expected values in the tests of icons, colour icons and pictures. Icon families are
// checked byte by byte, while the other two kinds are parsed or drawn by the toolbox code and then
// compared.
std::string ListError(const std::string& text) {
  try {
    ParseArtList(text, "p.list");
  } catch (const Error& error) {
    return error.what();
  }
  // A list that parses gives this text, so a fault that goes unnoticed shows up as a mismatch.
  return "(no error)";
}

// The id 300 and the name "Test" are expected again in the resources made from this entry.
ArtEntry Entry(ArtKind kind, int width, int height) {
  ArtEntry e;
  e.kind = kind;
  e.id = 300;
  e.width = width;
  e.height = height;
  e.name = "Test";
  return e;
}

// A picture of width x height: transparent but for a dark pixel at (2, 1), a blue one at (0, 0)
// and a half-covered edge pixel at (1, 0).
std::vector<uint8_t> Pixels(int width, int height) {
  // Zero bytes are transparent black, so a pixel not set below has no coverage.
  std::vector<uint8_t> rgba(size_t(width) * size_t(height) * 4, 0);
  // Four bytes a pixel, rows without padding: (2, 1) in a picture 12 wide starts at byte (12 + 2)
  // * 4 = 56. The marked pixels need a picture at least 3 wide and 2 high.
  auto set = [&](int h, int v, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    uint8_t* p = &rgba[(size_t(v) * size_t(width) + size_t(h)) * 4];
    p[0] = r, p[1] = g, p[2] = b, p[3] = a;
  };
  set(2, 1, 0x22, 0x22, 0x22, 255);
  set(0, 0, 0x33, 0x66, 0xCC, 255);
  set(1, 0, 0x22, 0x22, 0x22, 127);
  return rgba;
}

// The leftmost pixel is the highest bit: h = 10 is bit 0x20 of the row's second byte.
bool Bit(const std::vector<uint8_t>& plane, int rowBytes, int h, int v) {
  return plane[size_t(v * rowBytes + h / 8)] & (0x80 >> (h % 8));
}

TEST(ArtList, ReadsEntries) {
  const auto entries = ParseArtList(
      "# the tools\n\nicon 5129 28 28 tools/oval.svg \"Oval Marquee\"\r\n"
      "  cicn -2 16 12  options/x.svg  \"Caf\xC3\xA9\"\nsmall 5129 16 16 a.svg \"A\"\n",
      "p.list");
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].kind, ArtKind::Icon);
  EXPECT_EQ(entries[0].id, 5129);
  EXPECT_EQ(entries[0].source, "tools/oval.svg");
  EXPECT_EQ(entries[0].name, "Oval Marquee");
  // The comment and the blank line are counted, so error messages point at the line seen in an
  // editor. This entry also ends in a carriage return, which must not reach the name.
  EXPECT_EQ(entries[0].line, 3);
  EXPECT_EQ(entries[1].kind, ArtKind::ColorIcon);
  EXPECT_EQ(entries[1].id, -2);
  EXPECT_EQ(entries[1].width, 16);
  EXPECT_EQ(entries[1].height, 12);
  EXPECT_EQ(entries[1].name, "Caf\xE9");  // code page 1252
  // The second hyphen is the id's minus sign.
  EXPECT_EQ(ArtRgbaName(entries[1]), "cicn--2.rgba");
  EXPECT_EQ(entries[2].kind, ArtKind::Small);  // another kind may share an id
}

TEST(ArtList, FaultsSayWhatAndWhere) {
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"picture 1 2 2 a.svg \"A\"",
       "p.list:1: art list: kind 'picture', icon, small, cicn or pict allowed"},
      {"\nicon 40000 2 2 a.svg \"A\"", "p.list:2: art list: id '40000', -32768 to 32767 allowed"},
      {"icon 1 33 2 a.svg \"A\"",
       "p.list:1: art list: size '33 2', 1 to 32 a side allowed for icon"},
      {"small 1 16 17 a.svg \"A\"",
       "p.list:1: art list: size '16 17', 1 to 16 a side allowed for small"},
      {"cicn 1 0 2 a.svg \"A\"", "p.list:1: art list: size '0 2', 1 to 64 a side allowed for cicn"},
      {"icon 1 2 2", "p.list:1: art list: no source file"},
      {"icon 1 2 2 ../a.svg \"A\"",
       "p.list:1: art list: source '../a.svg' outside the list's folder"},
      {"icon 1 2 2 a.svg A", "p.list:1: art list: the name is not in double quotes"},
      {"icon 1 2 2 a.svg \"\xE2\x82\"", "p.list:1: art list: the name is not UTF-8"},
      {"icon 1 2 2 a.svg \"\xE4\xB8\x80\"",
       "p.list:1: art list: name character 19968 not allowed (printing code page 1252, 255 at "
       "most)"},
      {"icon 7 2 2 a.svg \"A\"\nicon 7 4 4 b.svg \"B\"", "p.list:2: art list: icon 7 listed twice"},
  };
  // The whole message is compared, place included. The two bad names fail differently: E2 82 is a
  // sequence cut short, while E4 B8 80 is valid UTF-8 for character 19968, which the code page
  // lacks.
  for (const auto& c : cases) EXPECT_EQ(ListError(c.text), c.error) << c.text;
}

TEST(ArtResources, IconFamilyFaceIsTheSizeAndMaskTheDrawing) {
  for (ArtKind kind : {ArtKind::Icon, ArtKind::Small}) {
    const int side = kind == ArtKind::Icon ? 32 : 16, rowBytes = side / 8;
    const auto made = ArtResources(Entry(kind, 12, 9), Pixels(12, 9), "p.list:1");
    // The bit planes come first and the colour pixels second; the indexing below relies on that
    // order.
    ASSERT_EQ(made.size(), 2u);
    const Resource& bits = made[0];
    const Resource& colour = made[1];
    EXPECT_EQ(bits.type, kind == ArtKind::Icon ? rescomp::FourCC("ICN#") : rescomp::FourCC("ics#"));
    EXPECT_EQ(colour.type,
              kind == ArtKind::Icon ? rescomp::FourCC("icl8") : rescomp::FourCC("ics8"));
    EXPECT_EQ(bits.id, 300);
    EXPECT_EQ(bits.name, "Test");
    // Two planes of one bit a pixel, 256 bytes for side 32 and 64 for side 16. The colour member
    // has one byte a pixel, 1024 or 256.
    ASSERT_EQ(bits.data.size(), size_t(2 * side * side / 8));
    ASSERT_EQ(colour.data.size(), size_t(side * side));
    const std::vector<uint8_t> face(bits.data.begin(), bits.data.begin() + side * rowBytes);
    const std::vector<uint8_t> mask(bits.data.begin() + side * rowBytes, bits.data.end());
    for (int v = 0; v < side; ++v)
      for (int h = 0; h < side; ++h) {
        // The face is a solid 12 x 9 block in the top left corner, whatever the pixels hold, so
        // the picture's size can be told from it.
        EXPECT_EQ(Bit(face, rowBytes, h, v), h < 12 && v < 9) << h << "," << v;
        // The edge pixel with alpha 127 stays out of the mask; the two with alpha 255 are in.
        EXPECT_EQ(Bit(mask, rowBytes, h, v), (h == 2 && v == 1) || (h == 0 && v == 0))
            << h << "," << v;
      }
    // The system palette's grey of 34 and its cube's 51, 102, 204; white under the mask.
    EXPECT_EQ(colour.data[size_t(side + 2)], 253);
    // The colour cube counts down from white in steps of 51: 36 * 4 for red 51, 6 * 3 for green
    // 102 and 1 for blue 204 make 163.
    EXPECT_EQ(colour.data[0], 163);
    EXPECT_EQ(colour.data[1], 0);
  }
}

TEST(ArtResources, ColourIconReadsBackInTheProgram) {
  for (int width : {16, 7}) {  // an odd width pads the pixel rows
    SCOPED_TRACE(width);
    const auto made = ArtResources(Entry(ArtKind::ColorIcon, width, 5), Pixels(width, 5), "p:1");
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0].type, rescomp::FourCC("cicn"));
    CIconHandle icon = nullptr;
    ASSERT_EQ(ParseColorIcon(made[0].data.data(), made[0].data.size(), &icon), noErr);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ((**icon).width, width);
    EXPECT_EQ((**icon).height, 5);
    EXPECT_EQ((**icon).hasMask, 1);
    // The parsed pixels follow the CIcon record in the same block, with no padding between rows
    // even at width 7.
    const UInt8* pixels = reinterpret_cast<const UInt8*>(*icon) + sizeof(CIcon);
    auto bgra = [&](int h, int v) {
      const UInt8* p = pixels + (size_t(v) * size_t(width) + size_t(h)) * 4;
      return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
    };
    EXPECT_EQ(bgra(2, 1), 0x222222u);
    EXPECT_EQ(bgra(0, 0), 0x3366CCu);  // stored blue, green, red
    // The mask follows the pixels, at byte 320 for width 16 and 140 for width 7. Its rows are
    // whole bytes, two and one.
    const UInt8* mask = pixels + size_t(width) * 5 * 4;
    const size_t maskRow = size_t(width + 7) / 8;
    EXPECT_EQ(mask[0], 0x80);
    // Row 1 has the pixel at h = 2 alone. Row 0 above is 0x80 and not 0xC0, because the
    // half-covered pixel is left out.
    EXPECT_EQ(mask[maskRow], 0x20);
    DisposeCIcon(icon);
  }
}

// A picture keeps every pixel's colour, laid over white: the half-covered edge pixel is half way
// to white, an uncovered one white; the program's picture reader draws it back.
TEST(ArtResources, PictureDrawsBackInTheProgram) {
  const int width = 7, height = 3;
  const auto made =
      ArtResources(Entry(ArtKind::Picture, width, height), Pixels(width, height), "p:1");
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(made[0].type, rescomp::FourCC("PICT"));
  EXPECT_EQ(made[0].id, 300);
  PicHandle picture = NewPictureFromBytes(made[0].data.data(), made[0].data.size());
  ASSERT_NE(picture, nullptr);
  Rect frame{};
  ASSERT_EQ(GetPictureFrame(picture, &frame), noErr);
  EXPECT_EQ(frame.right - frame.left, width);
  EXPECT_EQ(frame.bottom - frame.top, height);
  GWorldPtr world = nullptr;
  ASSERT_EQ(QTNewGWorld(&world, k32BGRAPixelFormat, &frame, nullptr, nullptr, 0), noErr);
  CGrafPtr savedPort = nullptr;
  GDHandle savedDevice = nullptr;
  // The current port is saved before drawing moves to the new world and put back before that world
  // is disposed of, so the port is not left pointing at freed memory.
  GetGWorld(&savedPort, &savedDevice);
  SetGWorld(world, nullptr);
  DrawPicture(picture, &frame);
  EXPECT_EQ(QDError(), noErr) << PictErrorText();
  PixMapPtr pm = *GetGWorldPixMap(world);
  // Rows are stepped by the pixel map's own row bytes, which may exceed width * 4. Blue comes
  // first in memory, so the bytes are turned round to read as red, green, blue.
  auto rgb = [&](int h, int v) {
    const UInt8* p = reinterpret_cast<const UInt8*>(pm->baseAddr) +
                     size_t(v) * QTGetPixMapPtrRowBytes(pm) + size_t(h) * 4;
    return uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
  };
  EXPECT_EQ(rgb(0, 0), 0x3366CCu);
  EXPECT_EQ(rgb(2, 1), 0x222222u);
  // (34 * 127 + 255 * 128) / 255 is 144.9, rounded to 145, which is 0x91.
  EXPECT_EQ(rgb(1, 0), 0x919191u);  // 0x22 at 127 of 255 over white
  EXPECT_EQ(rgb(6, 2), 0xFFFFFFu);
  SetGWorld(savedPort, savedDevice);
  DisposeGWorld(world);
  KillPicture(picture);
}

TEST(ArtResources, RenderedBytesOfAnotherSizeAreRefused) {
  try {
    // One byte short of 4 * 4 * 4 = 64. The place passed in must lead the message.
    ArtResources(Entry(ArtKind::Icon, 4, 4), std::vector<uint8_t>(63), "p.list:9");
    FAIL() << "no error";
  } catch (const Error& error) {
    EXPECT_STREQ(error.what(), "p.list:9: rendered picture: 63 bytes, 64 for 4 x 4 RGBA");
  }
}

}  // namespace
