// Cineon files against two other readers and a writer: ImageMagick and OpenImageIO read the codes
// we write, and the codes of ImageMagick's files read here as they read there. Both tools report
// a code c as the 16-bit value c x 65535 / 1023 when told not to convert colour spaces.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>

#include "graphics/ImageMemoryBudget.h"
#include "graphics/StLockPxls.h"
#include "media/Cineon.h"
#include "tests/platform/toolbox/TempDir.h"

namespace {

// Runs the command and returns its output with the error stream mixed in. The exit status is
// dropped, so a tool that is absent or fails shows only through its text: the caller's search or
// sample comparison then misses what it expects. A pipe that cannot be opened gives an empty
// string.
std::string Shell(const std::string& command) {
  std::string out;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return out;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  pclose(pipe);
  return out;
}

// The samples of a plain PPM at 16 bits, as codes.
std::vector<UInt32> PpmCodes(const std::string& bytes) {
  std::istringstream in(bytes);
  std::string magic;
  int w = 0, h = 0, max = 0;
  in >> magic >> w >> h >> max;
  std::vector<UInt32> samples;
  // Only a plain PPM is read; error text or a binary file leaves the list empty. The scaling below
  // counts on a maximum of 65535, which the callers ask for with -depth 16.
  if (magic == "P3") {
    for (int v; in >> v;) samples.push_back(UInt32(v));
  }
  // Adding half the divisor rounds to the nearest code. Code 445 is reported as 28507; 28507 x
  // 1023 + 32767 = 29195428, which divided by 65535 gives 445, where plain truncation would give
  // 444.
  for (UInt32& s : samples) s = UInt32((s * 1023 + 32767) / 65535);
  return samples;
}

// The samples of oiiotool's --dumpdata lines ("Pixel (x, y): r g b (floats)"), as codes.
std::vector<UInt32> DumpedCodes(const std::string& text) {
  std::vector<UInt32> samples;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    const size_t colon = line.find("):");
    if (line.find("Pixel (") == std::string::npos || colon == std::string::npos) continue;
    // The search for the bracket starts at "):", past the one that opens the coordinates, so the
    // text taken is just the integers between the colon and the floats.
    std::istringstream values(line.substr(colon + 2, line.find('(', colon) - colon - 2));
    for (UInt32 v; values >> v;) samples.push_back(UInt32((v * 1023 + 32767) / 65535));
  }
  return samples;
}

class CineonPeerTest : public ::testing::Test {
 protected:
  void SetUp() override { SetGWorldBudgetForTesting(64u << 20); }
  TempDir dir;
};

// At 32 x 8 the index takes each value from 0 to 255 once, and so does each colour channel, since
// 3 and 256 share no factor. One frame thus tries the whole byte table; the frame number shifts
// the values by 7.
GrPortPtr Pattern(SInt16 w, SInt16 h, int frame) {
  GrPortPtr p;
  GraphicPort::NewOffscreen(p, Rect{0, 0, h, w}, kPixelFormatBGRA, 0, 1);
  StLockPxls lock(p, kLockWrite, kLockWait);
  const ChannelOffsets* o = p->GetChannelOffsets();
  for (SInt32 y = 0; y < h; ++y) {
    UInt8* row = reinterpret_cast<UInt8*>(lock.GetBaseAddr()) + ptrdiff_t(y) * p->GetRowBytes();
    for (SInt32 x = 0; x < w; ++x) {
      const int i = (y * w + x + frame * 7) % 256;
      row[4 * x + o->alpha] = 255;
      row[4 * x + o->red] = UInt8(i);
      row[4 * x + o->green] = UInt8(255 - i);
      row[4 * x + o->blue] = UInt8(i * 3);
    }
  }
  return p;
}

TEST_F(CineonPeerTest, ImageMagickAndOpenImageIOReadTheCodesWeWrite) {
  UInt32 toCode[256];
  BuildByteToCineonTable(toCode, CineonSettings());
  for (int frame = 1; frame <= 3; ++frame) {
    const std::string name = "shot." + std::to_string(frame) + ".cin";
    GrPortPtr port = Pattern(32, 8, frame);
    ASSERT_EQ(WriteCineonImage(dir.Spec(name), CineonSettings(), port), noErr);
    const std::string path = dir.Path(name);
    // The space after the size keeps a height such as 80 from matching.
    EXPECT_NE(Shell("identify " + path).find("CIN 32x8 "), std::string::npos)
        << Shell("identify " + path);

    // Listed as the tools print them: rows from the top, then red, green and blue, whatever the
    // port's byte order.
    std::vector<UInt32> expected;
    {
      StLockPxls lock(port, kLockRead, kLockWait);
      const ChannelOffsets* o = port->GetChannelOffsets();
      for (SInt32 y = 0; y < 8; ++y) {
        const UInt8* row =
            reinterpret_cast<UInt8*>(lock.GetBaseAddr()) + ptrdiff_t(y) * port->GetRowBytes();
        for (SInt32 x = 0; x < 32; ++x)
          for (SInt32 c : {o->red, o->green, o->blue}) expected.push_back(toCode[row[4 * x + c]]);
      }
    }
    const std::string png = dir.Path("shot.png");
    // -set relabels the colour space and leaves the samples alone. The result is not looked at
    // here: if the conversion fails, the comparison below finds no samples, or those of the frame
    // before, and fails.
    Shell("convert " + path + " -set colorspace sRGB -depth 16 " + png);
    EXPECT_EQ(PpmCodes(Shell("convert " + png + " -depth 16 -compress none ppm:-")), expected)
        << "ImageMagick, frame " << frame;
    EXPECT_EQ(DumpedCodes(Shell("oiiotool --dumpdata " + path)), expected)
        << "OpenImageIO, frame " << frame;
  }
}

TEST_F(CineonPeerTest, ImageMagicksFilesOpenHereWithTheirCodes) {
  const std::string path = dir.Path("im.cin");
  Shell("convert -size 7x3 gradient:red-blue -depth 10 " + path);
  CineonInfo info;
  ASSERT_EQ(GetCineonInfo(dir.Spec("im.cin"), info), noErr);
  EXPECT_EQ(info.bounds.right, 7);
  EXPECT_EQ(info.bounds.bottom, 3);
  EXPECT_EQ(info.depth, 32);

  const std::vector<UInt32> codes =
      PpmCodes(Shell("convert " + path + " -set colorspace sRGB -depth 16 -compress none ppm:-"));
  // Must stop the test here: the loop below indexes up to codes[62], for x = 6, y = 2, and a
  // failed tool gives an empty list.
  ASSERT_EQ(codes.size(), 7u * 3 * 3);
  UInt32 toByte[1024];
  BuildCineonToByteTable(toByte, CineonSettings());
  GrPortPtr port;
  GraphicPort::NewOffscreen(port, Rect{0, 0, 3, 7}, kPixelFormatBGRA, 0, 1);
  ASSERT_EQ(ReadCineonImage(dir.Spec("im.cin"), CineonSettings(), port), noErr);
  StLockPxls lock(port, kLockRead, kLockWait);
  const ChannelOffsets* o = port->GetChannelOffsets();
  for (SInt32 y = 0; y < 3; ++y) {
    const UInt8* row =
        reinterpret_cast<UInt8*>(lock.GetBaseAddr()) + ptrdiff_t(y) * port->GetRowBytes();
    for (SInt32 x = 0; x < 7; ++x) {
      const size_t at = size_t(y * 7 + x) * 3;
      EXPECT_EQ(row[4 * x + o->red], toByte[codes[at]]) << x << "," << y;
      EXPECT_EQ(row[4 * x + o->green], toByte[codes[at + 1]]) << x << "," << y;
      EXPECT_EQ(row[4 * x + o->blue], toByte[codes[at + 2]]) << x << "," << y;
    }
  }
}

}  // namespace
