// Damaged pictures, one fault per row, built opcode by opcode: each must fail with its code and
// words that name the check that caught it, and draw nothing past the fault.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/toolbox/MacMemory.h"
#include "platform/toolbox/PictFormat.h"
#include "platform/toolbox/Pictures.h"
#include "platform/toolbox/QuickDraw.h"

namespace {

// Picture bytes, big-endian: the header with a 4 by 4 frame, the version 2 opcodes and the extended
// header unless asked otherwise.
struct PictBuilder {
  // The bytes are public so that a row can stop in mid-picture: End() adds the closing opcode,
  // while reading b leaves the data cut right where the last call ended.
  std::vector<uint8_t> b;

  // The size word and the frame make 10 bytes. The offsets in the expected messages count from the
  // byte after them: a version cut to one byte is reported at offset 0. With the version the
  // builder adds 2 + 2 + 2 bytes and the extended header's data, so a row's own opcodes start at
  // offset 30. A bottom of 0 gives an empty frame.
  explicit PictBuilder(bool withVersion = true, SInt16 bottom = 4) {
    U16(0);
    Rect(0, 0, bottom, 4);
    if (!withVersion) return;
    U16(pict::kVersion);
    U16(pict::kVersion2);
    U16(pict::kHeaderOp);
    Zeros(pict::kHeaderOpSize);
  }
  // Keeps the low 8 bits and drops the rest, which lets U16 pass its value unmasked for the low
  // byte.
  PictBuilder& U8(uint32_t v) {
    b.push_back(uint8_t(v));
    return *this;
  }
  PictBuilder& U16(uint32_t v) { return U8(v >> 8).U8(v); }
  PictBuilder& U32(uint32_t v) { return U16(v >> 16).U16(v & 0xFFFF); }
  PictBuilder& Zeros(size_t n) {
    b.insert(b.end(), n, 0);
    return *this;
  }
  PictBuilder& Rect(SInt16 top, SInt16 left, SInt16 bottom, SInt16 right) {
    return U16(uint16_t(top)).U16(uint16_t(left)).U16(uint16_t(bottom)).U16(uint16_t(right));
  }
  PictBuilder& Words(std::initializer_list<uint32_t> words) {
    for (uint32_t w : words) U16(w);
    return *this;
  }
  // A pixel map's fields after its bounds.
  PictBuilder& PixMapFields(uint32_t packType, uint32_t pixelType, uint32_t pixelSize,
                            uint32_t cmpCount, uint32_t cmpSize) {
    // Fields are written in the order a pixel map record has them. Pixel type, size, component
    // count and component size come from the caller, so a row can give values that do not fit each
    // other.
    U16(0).U16(packType).U32(0).U32(0x00480000).U32(0x00480000);
    U16(pixelType).U16(pixelSize).U16(cmpCount).U16(cmpSize);
    return U32(0).U32(0).U32(0);
  }
  // DirectBitsRect up to its rows: width by height pixels.
  PictBuilder& Direct(uint32_t rowBytes, SInt16 width, SInt16 height, uint32_t packType,
                      uint32_t pixelSize, uint32_t cmpCount) {
    // The bounds, source and destination rectangles are all the same, so a row's fault lies in the
    // argument it bends and not in a mismatch of rectangles. The packed rows are left to the
    // caller, to be added straight after the transfer mode.
    U16(pict::kDirectBitsRect)
        .U32(0xFF)
        .U16(rowBytes | pict::kPixMapFlag)
        .Rect(0, 0, height, width);
    // Components are 5 bits wide for 16-bit pixels and 8 bits for other sizes, so the row with
    // 24-bit pixels differs from a good one in its pixel size alone.
    PixMapFields(packType, 16, pixelSize, cmpCount, pixelSize == 16 ? 5 : 8);
    return Rect(0, 0, height, width).Rect(0, 0, height, width).U16(0);
  }
  // PackBitsRect of an indexed pixel map up to its colour table entries.
  PictBuilder& Indexed(uint32_t rowBytes, SInt16 width, uint32_t pixelSize, SInt16 tableSizeField) {
    // The flag in the row bytes marks what follows as a pixel map with a colour table and not a
    // plain bitmap. The table size field is the number of entries less one: 0 announces one entry,
    // which the caller adds as 8 bytes, and 299 announces 300.
    U16(pict::kPackBitsRect).U16(rowBytes | pict::kPixMapFlag).Rect(0, 0, 1, width);
    PixMapFields(0, 0, pixelSize, 1, pixelSize);
    return U32(0).U16(pict::kDeviceTableFlag).U16(uint16_t(tableSizeField));
  }
  // Source, destination and mode for Indexed. They are a separate step because the colour table
  // entries stand between the map's fields and these rectangles.
  PictBuilder& Placement(SInt16 width) { return Rect(0, 0, 1, width).Rect(0, 0, 1, width).U16(0); }
  // Returns a copy, so the result outlives the temporary builder that a row's lambda creates.
  std::vector<uint8_t> End() {
    U16(pict::kOpEndPic);
    return b;
  }
};

// One damaged picture and the result it must give. The words are compared in full, so changing a
// message in the reader means changing its row here.
struct DamageCase {
  const char* what;
  std::function<std::vector<uint8_t>()> bytes;
  OSErr code;
  const char* why;    // PictErrorText
  bool scans = true;  // ScanPicture fails alike (it walks a picture with an empty frame)
};

PictBuilder P() { return PictBuilder(); }

// A row must be sound up to its one fault, or an earlier check would answer first. The "left"
// figures count from where the check stands. The region of 1,000 bytes has 12 left: its own size
// word (2), the rectangle (8) and the end opcode (2). The pixel data that is too short has 40
// left: two rectangles and the mode (18), 20 zeros and the end opcode (2), against 16 row bytes
// times 4 rows = 64.
const DamageCase kDamage[] = {
    {"a handle shorter than the header", [] { return std::vector<uint8_t>(5, 0); }, pictInfoBadErr,
     "picture: 5 bytes, at least 10 needed"},
    {"an empty frame", [] { return PictBuilder(true, 0).End(); }, pictInfoBadErr,
     "picture: frame 0, 0, 0, 4 is empty", false},
    {"cut inside the version", [] { return PictBuilder(false).U8(0).b; }, pictInfoBadErr,
     "picture: version needs 2 bytes at offset 0, 1 left"},
    {"an unknown version opcode", [] { return PictBuilder(false).U16(0x0012).End(); },
     pictVersionErr, "picture: version 0x0012, 0x1101 or 0x0011 0x02FF expected"},
    {"a version 2 word of another version",
     [] { return PictBuilder(false).U16(pict::kVersion).U16(0x03FF).End(); }, pictVersionErr,
     "picture: version 2 word 0x03FF, 0x02FF expected"},
    {"cut before the next opcode", [] { return P().U8(0).b; }, pictInfoBadErr,
     "picture: next opcode needs 2 bytes at offset 30, 1 left"},
    {"cut inside an opcode's data", [] { return P().U16(pict::kRGBFgColor).U16(0xFFFF).b; },
     pictInfoBadErr, "picture: opcode 0x001A needs 2 bytes at offset 34, 0 left"},
    {"a region shorter than its header",
     [] { return P().U16(pict::kClip).U16(8).Rect(0, 0, 4, 4).End(); }, pictInfoBadErr,
     "picture: region size 8, at least 10 allowed"},
    {"a region of odd size",
     [] { return P().U16(pict::kClip).U16(13).Rect(0, 0, 4, 4).Zeros(4).End(); }, pictInfoBadErr,
     "picture: region size 13 is odd, whole 16-bit values expected"},
    {"a region longer than the picture",
     [] { return P().U16(pict::kClip).U16(1000).Rect(0, 0, 4, 4).End(); }, pictInfoBadErr,
     "picture: region of 1,000 bytes, 12 left"},
    {"region rows that do not grow",
     [] {
       // Size 18 is the 10-byte region header plus four words. Row 2 is listed with no edges and
       // closed, then row 1 follows, which goes backwards.
       return P().U16(pict::kClip).U16(18).Rect(0, 0, 4, 4).Words({2, 0x7FFF, 1, 0x7FFF}).End();
     },
     pictInfoBadErr, "picture: region row 1 after row 2, rows must grow"},
    {"region edges that do not grow",
     [] {
       // In row 0 the edge at x 3 is followed by one at x 1. The row is closed properly, so only
       // the order of its edges is at fault.
       return P().U16(pict::kClip).U16(18).Rect(0, 0, 4, 4).Words({0, 3, 1, 0x7FFF}).End();
     },
     pictInfoBadErr, "picture: region row 0 has x 1 after 3, x must grow"},
    {"a region row without its end",
     [] {
       // Size 14 leaves room for two words, row 0 and x 1. The end opcode follows directly, yet it
       // lies outside the region's size and must not be taken for more of the row.
       return P().U16(pict::kClip).U16(14).Rect(0, 0, 4, 4).Words({0, 1}).End();
     },
     pictInfoBadErr, "picture: region row 0 ends without its 0x7FFF"},
    {"a region without its final end",
     [] {
       // Size 26 is the header plus eight words. Row 2 repeats the edges 1 and 3 of row 0 and so
       // closes them, which leaves the missing final 0x7FFF as the one fault.
       return P()
           .U16(pict::kClip)
           .U16(26)
           .Rect(0, 0, 4, 4)
           .Words({0, 1, 3, 0x7FFF, 2, 1, 3, 0x7FFF})
           .End();
     },
     pictInfoBadErr, "picture: region of 26 bytes ends without its final 0x7FFF"},
    {"a region left open",
     [] {
       // Row 0 opens edges at 1 and 3 and the final 0x7FFF comes at once. With no later row to
       // close them, both edges are still open.
       return P().U16(pict::kClip).U16(20).Rect(0, 0, 4, 4).Words({0, 1, 3, 0x7FFF, 0x7FFF}).End();
     },
     pictInfoBadErr, "picture: region leaves 2 edges open after its last row"},
    {"a pixel pattern", [] { return P().U16(pict::kBkPixPat).Zeros(32).End(); }, pictInfoBadErr,
     "picture: pixel pattern opcode 0x0012 at offset 30, not read here"},
    {"a polygon shorter than its header",
     [] { return P().U16(pict::kFramePoly).U16(8).Rect(0, 0, 4, 4).End(); }, pictInfoBadErr,
     "picture: polygon size 8, at least 10 allowed"},
    {"a polygon with part of a point",
     [] { return P().U16(pict::kFramePoly).U16(12).Rect(0, 0, 4, 4).Zeros(2).End(); },
     pictInfoBadErr, "picture: polygon size 12 is not 10 plus whole points"},
    {"a polygon longer than the picture",
     [] { return P().U16(pict::kFramePoly).U16(1010).Rect(0, 0, 4, 4).End(); }, pictInfoBadErr,
     "picture: polygon of 1,010 bytes, 12 left"},
    {"a pixel map without pixels", [] { return P().Direct(16, 0, 4, 1, 32, 4).End(); },
     pictInfoBadErr, "picture: pixel map of 0 by 4 pixels, at least 1 by 1 needed"},
    {"an indexed pixel size of 3", [] { return P().Indexed(4, 4, 3, 0).End(); }, pictInfoBadErr,
     "picture: indexed pixel size 3, 1, 2, 4 or 8 allowed"},
    {"a direct pixel size of 24", [] { return P().Direct(16, 4, 1, 1, 24, 3).End(); },
     pictInfoBadErr, "picture: direct pixel size 24, 16 or 32 allowed"},
    {"two components", [] { return P().Direct(16, 4, 1, 1, 32, 2).End(); }, pictInfoBadErr,
     "picture: 2 components of 32-bit pixels, 3 or 4 allowed"},
    {"row bytes too few", [] { return P().Direct(8, 4, 1, 1, 32, 4).End(); }, pictInfoBadErr,
     "picture: row bytes 8 too few for 4 pixels of 32 bits"},
    {"a pixel map above the memory limit",
     [] { return P().Direct(0x3FFF, 4, 32767, 1, 32, 4).End(); }, pictInfoBadErr,
     "picture: pixel map of 536,821,761 bytes, at most 268,435,456 allowed"},
    {"pixel data past the end", [] { return P().Direct(16, 4, 4, 1, 32, 4).Zeros(20).End(); },
     pictInfoBadErr, "picture: pixel data of at least 64 bytes, 40 left"},
    {"a colour table of 300 entries", [] { return P().Indexed(4, 4, 8, 299).Zeros(64).End(); },
     pictInfoBadErr, "picture: colour table of 300 entries, 0 to 256 allowed"},
    {"an indexed row that does not unpack",
     [] { return P().Indexed(8, 8, 8, 0).Zeros(8).Placement(8).U8(2).U8(5).U8(1).Zeros(5).End(); },
     pictInfoBadErr, "picture: indexed row 0 of 2 packed bytes does not unpack to 8 bytes"},
    {"a 16-bit pack type of 2", [] { return P().Direct(8, 4, 1, 2, 16, 3).Zeros(8).End(); },
     pictInfoBadErr, "picture: pack type 2 of 16-bit pixels, 1 or 3 allowed"},
    {"a 16-bit row that ends early",
     [] { return P().Direct(8, 4, 1, 3, 16, 3).U8(0).Zeros(5).End(); }, pictInfoBadErr,
     "picture: 16-bit row 0 ends after 0 of 4 pixels in 0 packed bytes"},
    {"a 16-bit literal past the row",
     [] { return P().Direct(8, 4, 1, 3, 16, 3).U8(3).U8(7).Zeros(6).End(); }, pictInfoBadErr,
     "picture: 16-bit row 0: 8 literal pixels at pixel 0 overrun the row of 4 or its 3 packed "
     "bytes"},
    {"a 16-bit run past the row",
     [] { return P().Direct(8, 4, 1, 3, 16, 3).U8(3).U8(0xF9).Zeros(6).End(); }, pictInfoBadErr,
     "picture: 16-bit row 0: a run of 8 pixels at pixel 0 overruns the row of 4 or its 3 packed "
     "bytes"},
    {"a 32-bit row that does not unpack",
     [] { return P().Direct(16, 4, 1, 4, 32, 3).U8(2).U8(0).U8(0x11).Zeros(4).End(); },
     pictInfoBadErr, "picture: 32-bit row 0 of 2 packed bytes does not unpack to 12 bytes"},
    {"a 32-bit pack type of 3", [] { return P().Direct(16, 4, 1, 3, 32, 4).Zeros(16).End(); },
     pictInfoBadErr, "picture: pack type 3 of 32-bit pixels, 1, 2 or 4 allowed"},
};

TEST(Pictures, DamagedPicturesNameTheirFault) {
  GWorldPtr world = nullptr;
  Rect bounds{0, 0, 4, 4};
  // A world of the frame's size gives DrawPicture a port to draw into. Without it no row can run,
  // hence the assertion.
  ASSERT_EQ(QTNewGWorld(&world, k32BGRAPixelFormat, &bounds, nullptr, nullptr, 0), noErr);
  CGrafPtr savedPort;
  GDHandle savedDevice;
  GetGWorld(&savedPort, &savedDevice);
  SetGWorld(world, nullptr);
  // Holds the words of the rows done so far, to catch two rows that expect the same message.
  std::set<std::string> seen;
  for (const DamageCase& c : kDamage) {
    std::vector<uint8_t> bytes = c.bytes();
    Handle h = nullptr;
    // The bytes go into a handle directly and not through NewPictureFromBytes, which refuses fewer
    // than 10 bytes and would keep the first row from reaching DrawPicture.
    ASSERT_EQ(PtrToHand(bytes.data(), &h, Size(bytes.size())), noErr);
    DrawPicture(PicHandle(h), &bounds);
    // The error and its words are read before ScanPicture runs, because that call sets the words
    // again.
    EXPECT_EQ(QDError(), c.code) << c.what;
    EXPECT_STREQ(PictErrorText(), c.why) << c.what;
    if (c.scans) {
      // Scanning with neither callback still has to walk the opcodes, so it must meet the same
      // fault with the same code and words.
      EXPECT_EQ(ScanPicture(PicHandle(h), nullptr, nullptr), c.code) << c.what << ", scanned";
      EXPECT_STREQ(PictErrorText(), c.why) << c.what << ", scanned";
    }
    EXPECT_TRUE(seen.insert(c.why).second) << c.what << ": another row has the same words";
    DisposeHandle(h);
  }
  // The saved port comes back before the world is disposed, so the current port is never a world
  // that is gone.
  SetGWorld(savedPort, savedDevice);
  DisposeGWorld(world);
}

TEST(Pictures, ShortBytesAndSuccessSayWhy) {
  const uint8_t five[5] = {};
  EXPECT_EQ(NewPictureFromBytes(five, sizeof five), nullptr);
  EXPECT_EQ(QDError(), pictInfoBadErr);
  EXPECT_STREQ(PictErrorText(), "picture: 5 bytes, at least 10 needed");
  // 410 bytes are plenty for a bare picture but not for a file, which needs 512 bytes in front
  // plus the 10-byte picture header, 522 in all.
  std::vector<uint8_t> file(pict::kHeaderSize + 400, 0);
  EXPECT_EQ(NewPictureFromPictFile(file.data(), file.size()), nullptr);
  EXPECT_STREQ(PictErrorText(), "PICT file: 410 bytes, at least 522 needed");
  // A good picture clears the words.
  std::vector<uint8_t> good = P().End();
  // The words of the failed file are still set at this point, so the empty string expected below
  // shows that success clears them.
  PicHandle pic = NewPictureFromBytes(good.data(), good.size());
  ASSERT_NE(pic, nullptr);
  EXPECT_EQ(ScanPicture(pic, nullptr, nullptr), noErr);
  EXPECT_STREQ(PictErrorText(), "");
  KillPicture(pic);
}

}  // namespace
