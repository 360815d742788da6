// Electric Image files: the run coding's control bytes, files of both depths with palettes and
// frame numbers past either end, and damaged files.
#include "media/ElectricImage.h"

#include <gtest/gtest.h>

#include "tests/clip/ClipTestSupport.h"

namespace {

// One row of the decoder's table: the coded bytes, the pixel and image sizes passed with them, and
// what must come out. With a null reason argb is compared byte for byte; otherwise the decode must
// fail with exactly that text and argb is not looked at.
struct RunCase {
  const char* what;
  std::vector<UInt8> data;
  SInt32 pixelBytes, width, height;
  std::vector<UInt8> argb;  // empty with a reason: refused
  const char* reason;
};

// The pixel's bytes laid end to end, so 128 repeats of a 4-byte pixel give 512 bytes; zero times
// gives an empty vector.
std::vector<UInt8> Repeat(std::vector<UInt8> pixel, size_t times) {
  std::vector<UInt8> out;
  for (size_t i = 0; i < times; ++i) out.insert(out.end(), pixel.begin(), pixel.end());
  return out;
}
// The first vector is taken by value, so callers can write out = Cat(out, more) and keep using the
// pieces they passed.
std::vector<UInt8> Cat(std::vector<UInt8> a, const std::vector<UInt8>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// A control byte n below 128 repeats the one pixel after it n + 1 times; from 128 up, n - 127
// separate pixels follow. So 127 and 255 both stand for 128 pixels, the longest run of either
// kind.
TEST(ElectricImage, ControlBytesRepeatOrCopyPixels) {
  std::vector<UInt8> literal128 = {255};
  std::vector<UInt8> expected128;
  for (int i = 0; i < 128; ++i) {
    // Three coded bytes become four decoded ones with a leading alpha of 0. The first colour byte
    // counts up so that a pixel copied twice or out of order shows.
    literal128.insert(literal128.end(), {UInt8(i), 2, 3});
    expected128.insert(expected128.end(), {0, UInt8(i), 2, 3});
  }
  const RunCase cases[] = {
      {"0 repeats once", {0, 1, 2, 3}, 3, 1, 1, {0, 1, 2, 3}, nullptr},
      {"127 repeats 128 times", {127, 9, 8, 7}, 3, 16, 8, Repeat({0, 9, 8, 7}, 128), nullptr},
      {"128 copies one", {128, 1, 2, 3, 4}, 4, 1, 1, {1, 2, 3, 4}, nullptr},
      {"255 copies 128", literal128, 3, 128, 1, expected128, nullptr},
      {"runs fill rows in turn",
       {1, 10, 20, 30, 129, 1, 2, 3, 4, 5, 6},
       3,
       2,
       2,
       {0, 10, 20, 30, 0, 10, 20, 30, 0, 1, 2, 3, 0, 4, 5, 6},
       nullptr},
      {"short data leaves zeros", {0, 5, 5, 5}, 3, 2, 1, {0, 5, 5, 5, 0, 0, 0, 0}, nullptr},
      {"past the image",
       {2, 1, 2, 3},
       3,
       2,
       1,
       {},
       "a run of 3 pixels passes pixel 2 of the image"},
      {"past the data",
       {130, 1, 2, 3},
       3,
       4,
       1,
       {},
       "a run of 3 pixels passes the end of the data"},
      {"a pixel cut short", {0, 1, 2}, 3, 4, 1, {}, "a run of 1 pixels passes the end of the data"},
  };
  for (const RunCase& c : cases) {
    std::vector<UInt8> argb;
    std::string reason;
    const bool ok =
        DecodeEIFrame(c.data.data(), c.data.size(), c.pixelBytes, c.width, c.height, argb, reason);
    // The refusal text is printed even when success was expected, so a wrongly refused case
    // explains itself.
    EXPECT_EQ(ok, c.reason == nullptr) << c.what << ": " << reason;
    if (c.reason == nullptr)
      EXPECT_EQ(argb, c.argb) << c.what;
    else
      EXPECT_EQ(reason, c.reason) << c.what;
  }
}

// A file of frames, each a width x height image in one repeat run per pixel.
std::vector<UInt8> EIFile(UInt16 version, const std::vector<std::vector<UInt8>>& frames, SInt16 w,
                          SInt16 h, UInt8 bits, UInt16 palette) {
  // The file header is six bytes, high byte first: version, two zeros, frame count. The first
  // frame header therefore starts at offset 6, which the damaged-file test counts from.
  std::vector<UInt8> out = {UInt8(version >> 8),       UInt8(version),      0, 0,
                            UInt8(frames.size() >> 8), UInt8(frames.size())};
  for (const std::vector<UInt8>& data : frames) {
    std::vector<UInt8> head(32, 0);
    // Bytes 12 and 23 add up to the bits of a pixel: 16 + 8 for 24-bit, 24 + 8 for 32-bit.
    head[12] = UInt8(bits - 8);
    head[23] = 8;
    // Height is stored before width, each high byte first.
    head[18] = UInt8(h >> 8), head[19] = UInt8(h), head[20] = UInt8(w >> 8), head[21] = UInt8(w);
    const UInt32 size = UInt32(data.size());
    for (int i = 0; i < 4; ++i) head[24 + i] = UInt8(size >> (24 - 8 * i));
    head[28] = UInt8(palette >> 8), head[29] = UInt8(palette);
    out = Cat(out, head);
    // Three bytes an entry, placed between the frame header and its data. A reader that failed to
    // skip them would take 0xEE as a control byte.
    out = Cat(out, std::vector<UInt8>(size_t(palette) * 3, 0xEE));
    out = Cat(out, data);
  }
  return out;
}

class ElectricImageFootageTest : public ClipTest {
 protected:
  void SetUp() override {
    ClipTest::SetUp();
    RegisterImporter(kElectricImageType, MakeElectricImageImporter);
  }
};

TEST_F(ElectricImageFootageTest, FramesOfBothDepthsBecomeAClip) {
  // 2 x 1 frames: frame k repeats the pixel (k, 2k, 3k) twice; 32-bit frames carry alpha 0x80.
  for (UInt8 bits : {UInt8(24), UInt8(32)}) {
    SCOPED_TRACE(int(bits));
    std::vector<std::vector<UInt8>> frames;
    for (UInt8 k = 1; k <= 3; ++k) {
      // Control byte 1 repeats the pixel twice, which fills the 2 x 1 image exactly.
      std::vector<UInt8> run = {1};
      if (bits == 32) run.push_back(0x80);
      run.insert(run.end(), {k, UInt8(2 * k), UInt8(3 * k)});
      frames.push_back(run);
    }
    const std::string name = "anim" + std::to_string(bits) + ".img";
    // The 24-bit file carries four palette entries, 12 bytes a frame, so finding frames 2 and 3
    // depends on skipping them.
    mDir.Write(name, EIFile(6, frames, 2, 1, bits, bits == 24 ? 4 : 0));
    std::unique_ptr<Clip> clip(new Clip(mDir.Spec(name), kElectricImageType));
    EXPECT_TRUE((clip->GetFrameRange() == ClipFrameRange{false, 1, 3}));
    // The clip shows 24-bit frames as opaque, although the decoder itself leaves their alpha at 0.
    const UInt8 alpha = bits == 32 ? 0x80 : 0xFF;
    for (UInt8 k : {UInt8(1), UInt8(3)}) {
      // File order is red, green, blue and the port's is the reverse: frame 3 is stored as 3, 6, 9
      // and read back as 9, 6, 3, alpha.
      const std::vector<UInt8> bgra = {UInt8(3 * k), UInt8(2 * k), k, alpha};
      EXPECT_EQ(PortBytes(clip->GetFrame(k)), Cat(bgra, bgra)) << int(k);
    }
    // Frame 0 reads frame 1; a number past the last reads the last.
    EIFrameHeader h;
    std::vector<UInt8> first, zero, last, past;
    ReadEIFrame(mDir.Spec(name), 1, h, first);
    ReadEIFrame(mDir.Spec(name), 0, h, zero);
    ReadEIFrame(mDir.Spec(name), 3, h, last);
    ReadEIFrame(mDir.Spec(name), 99, h, past);
    EXPECT_EQ(zero, first);
    EXPECT_EQ(past, last);
  }
}

TEST_F(ElectricImageFootageTest, DamagedFilesSayWhatIsWrong) {
  // One 1 x 1 frame: 6 bytes of file header, 32 of frame header and 4 of data. Each copy below
  // spoils a single field, so only the matching check can refuse it.
  const std::vector<UInt8> good = EIFile(5, {{0, 1, 2, 3}}, 1, 1, 24, 0);
  struct Damage {
    const char* what;
    std::vector<UInt8> bytes;
    const char* words;
  };
  std::vector<UInt8> version = good;
  version[1] = 8;
  std::vector<UInt8> noFrames = good;
  noFrames[5] = 0;
  std::vector<UInt8> depth = good;
  // 16 in byte 12 plus 9 here makes the 25 bits named in the message.
  depth[6 + 23] = 9;
  std::vector<UInt8> width = good;
  width[6 + 21] = 0;
  std::vector<UInt8> data = good;
  // The top byte of the data size turns 4 into 0x7F000004, which is 2,130,706,436, while four
  // bytes remain.
  data[6 + 24] = 0x7F;
  std::vector<UInt8> palette = good;
  // The high byte makes 0xFF00 entries, 65,280 x 3 = 195,840 bytes.
  palette[6 + 28] = 0xFF;
  std::vector<UInt8> empty = good;
  empty[6 + 27] = 0;
  // Twenty bytes less the 6-byte file header leaves 14 of the 32 the frame header needs.
  std::vector<UInt8> cut(good.begin(), good.begin() + 20);
  const Damage cases[] = {
      {"version", version, "\": version 8, 5 to 7 allowed"},
      {"count", noFrames, "\": frame count 0, 1 to 65535 allowed"},
      {"depth", depth, "\": frame 1 of 25 bits a pixel, 24 or 32 allowed"},
      {"width", width, "\": frame 1 of 0 x 1 pixels, 1 to 32767 a side allowed"},
      {"data", data, "\": frame 1 data of 2,130,706,436 bytes, 4 left"},
      {"palette", palette, "\": frame 1 palette of 195,840 bytes, 4 left"},
      {"empty", empty, "\": frame 1 of 1 x 1 pixels, its 0 data bytes cover at most 0"},
      {"cut", cut, "\": frame header of 32 bytes, 14 left"},
  };
  for (const Damage& d : cases) {
    mDir.Write("bad.img", d.bytes);
    const Thrown t = ThrownError([&] { Clip c(mDir.Spec("bad.img"), kElectricImageType); });
    // The words begin with the quote that closes the path, so the message must name the file and
    // go straight on to the fault.
    EXPECT_NE(t.why.find("Electric Image \"" + mDir.Path("bad.img") + d.words), std::string::npos)
        << d.what << ": " << t.why;
  }
}

}  // namespace
