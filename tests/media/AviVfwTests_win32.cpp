// AVI footage imported through Video for Windows (Wine's AVIFile library and codecs): MS Video 1,
// Cinepak, RLE8, 8-bit palettised and 16-bit 555 files (tests/data/media/avi/README.md)
// become clips of their frame count, rate, size and pixels; damaged files say what is wrong.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "media/AviFile.h"
#include "media/MediaImport.h"
#include "tests/base/RecordingMessageBoxService.h"
#include "tests/clip/ClipTestSupport.h"

namespace {

const std::string kAviFolder = std::string(VISTREL_MEDIA_DATA) + "/avi/";
constexpr SInt32 kWidth = 32, kHeight = 24, kFrames = 6;

std::vector<UInt8> FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The picture the files were made from: four quadrants and a white square 4 pixels further on
// each frame, as top-down BGRA.
std::vector<UInt8> Pattern(SInt32 k) {
  static const UInt8 kQuadrant[4][3] = {
      {200, 40, 40}, {40, 200, 40}, {40, 40, 200}, {220, 220, 40}};
  std::vector<UInt8> p;
  for (SInt32 y = 0; y < kHeight; ++y)
    for (SInt32 x = 0; x < kWidth; ++x) {
      const UInt8* c = kQuadrant[(x >= 16) + 2 * (y >= 12)];
      const bool square = x >= 4 * k && x < 4 * k + 8 && y >= 8 && y < 16;
      const UInt8 rgb[3] = {square ? UInt8(250) : c[0], square ? UInt8(250) : c[1],
                            square ? UInt8(250) : c[2]};
      p.insert(p.end(), {rgb[2], rgb[1], rgb[0], 255});
    }
  return p;
}

// The largest difference of a colour channel; alpha must be equal.
int Difference(const std::vector<UInt8>& a, const std::vector<UInt8>& b) {
  if (a.size() != b.size()) return 1000;
  int most = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    const int d = std::abs(int(a[i]) - int(b[i]));
    if (i % 4 == 3 && d != 0) return 1000;
    most = std::max(most, d);
  }
  return most;
}

class AviVfwTest : public ClipTest {
 protected:
  void SetUp() override {
    ClipTest::SetUp();
    RegisterMediaImporters();
  }
  std::unique_ptr<Clip> Import(const std::string& path) {
    FSSpec spec;
    FSMakeFSSpecFromPath(path.c_str(), &spec);
    return std::unique_ptr<Clip>(NewClipFromMediaFile(spec));
  }
};

// Frames 2 and 5 follow key frames (MS Video 1 has one, at 0; Cinepak two, at 0 and 3), so they
// are decoded from the key frame on. Lossy codecs are held to ffmpeg's decoding of the same
// bytes within a few steps and to the picture within their loss; raw frames exactly.
TEST_F(AviVfwTest, EachFormatBecomesAClipOfItsCountRateSizeAndPixels) {
  struct Case {
    const char* file;
    SInt32 depth;
    int toDecoded, toPattern;       // the most a channel may differ
    const char* decoded = nullptr;  // ffmpeg's decoding, when not the file's own
  };
  const Case cases[] = {
      {"vfw-msvideo1-32x24", 16, 4, 8},
      {"vfw-cinepak-32x24", 24, 12, 40},
      {"vfw-pal8-32x24", 8, 0, 60},  // ffmpeg dithered to its palette
      {"vfw-rgb555-32x24", 16, 0, 12},
      {"vfw-rle8-32x24", 8, 0, 60, "vfw-pal8-32x24"},  // the same frames run-length coded
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::unique_ptr<Clip> clip = Import(kAviFolder + c.file + ".avi");
    EXPECT_TRUE((clip->GetFrameRange() == ClipFrameRange{false, 1, kFrames}));
    EXPECT_EQ(clip->GetTimeScale(), 12);
    EXPECT_EQ(clip->GetFrameDuration(), 1);
    const Rect& bounds = clip->GetFrameBounds();
    EXPECT_EQ(bounds.right - bounds.left, kWidth);
    EXPECT_EQ(bounds.bottom - bounds.top, kHeight);
    EXPECT_EQ(PixelFormatDepth(clip->GetFootagePixelFormat()), c.depth);
    const std::vector<UInt8> decoded =
        FileBytes(kAviFolder + (c.decoded ? c.decoded : c.file) + ".bgra");
    const size_t frameBytes = size_t(kWidth) * kHeight * 4;
    ASSERT_EQ(decoded.size(), frameBytes * kFrames);
    for (SInt32 n : {1, 2, 5, 6}) {
      const std::vector<UInt8> got = PortBytes(clip->GetFrame(n));
      const std::vector<UInt8> ffmpeg(decoded.begin() + ptrdiff_t((n - 1) * frameBytes),
                                      decoded.begin() + ptrdiff_t(n * frameBytes));
      EXPECT_LE(Difference(got, ffmpeg), c.toDecoded) << "frame " << n << " against ffmpeg's";
      EXPECT_LE(Difference(got, Pattern(n - 1)), c.toPattern) << "frame " << n;
    }
  }
}

TEST_F(AviVfwTest, DamagedFilesSayWhatIsWrong) {
  const std::vector<UInt8> cram = FileBytes(kAviFolder + "vfw-msvideo1-32x24.avi");
  const std::string text(cram.begin(), cram.end());
  const size_t strh = text.find("strh") + 8, strf = text.find("strf") + 8;
  auto with = [&](std::vector<std::pair<size_t, std::vector<UInt8>>> patches) {
    std::vector<UInt8> bytes = cram;
    for (const auto& [at, b] : patches)
      std::copy(b.begin(), b.end(), bytes.begin() + ptrdiff_t(at));
    return bytes;
  };
  const std::vector<UInt8> noCodec = {'Z', 'Z', 'Z', 'Z'};
  struct Damage {
    const char* what;
    std::vector<UInt8> bytes;
    const char* words;
  };
  const Damage cases[] = {
      {"codec", with({{strh + 4, noCodec}, {strf + 16, noCodec}}),
       "movie: FFmpeg: video codec none ('ZZZZ') not available"},
      {"scale", with({{strh + 20, {0, 0, 0, 0}}}), "rate 12 / scale 0, both above 0 allowed"},
      {"length", with({{strh + 32, {0xFF, 0xFF, 0xFF, 0x7F}}}), "frames, at most 16,777,216"},
      {"width", with({{strf + 4, {0, 0, 0, 0}}}), "picture of 0 x 24 pixels"},
      {"not an AVI", std::vector<UInt8>(100, 'x'), "'RIFF' 'AVI ' expected"},
  };
  for (const Damage& d : cases) {
    mDir.Write("bad.avi", d.bytes);
    const Thrown t = ThrownError([&] {
      const std::unique_ptr<Clip> clip = Import(mDir.Path("bad.avi"));
      clip->GetFrame(1);
    });
    EXPECT_NE(t.why.find("AVI \"" + mDir.Path("bad.avi") + "\": "), std::string::npos)
        << d.what << ": " << t.why;
    EXPECT_NE(t.why.find(d.words), std::string::npos) << d.what << ": " << t.why;
  }
}

// A file cut short is read by our own reader, not by the library, which trusts the sizes the file
// lost: the frames whole before the cut import, the last of them is the file's own, and the user
// is told how many.
TEST_F(AviVfwTest, ACutFileImportsTheFramesItHoldsAndSaysSo) {
  std::vector<UInt8> bytes = FileBytes(kAviFolder + "vfw-rgb555-32x24.avi");
  bytes.resize(bytes.size() / 2);
  mDir.Write("cut.avi", bytes);
  RecordingMessageBoxService boxes;
  SetMessageBoxService(&boxes);
  const std::unique_ptr<Clip> clip = Import(mDir.Path("cut.avi"));
  SetMessageBoxService(nullptr);
  const ClipFrameRange range = clip->GetFrameRange();
  EXPECT_GT(range.last, 0);
  EXPECT_LT(range.last, kFrames);
  const std::vector<UInt8> decoded = FileBytes(kAviFolder + "vfw-rgb555-32x24.bgra");
  const size_t frameBytes = size_t(kWidth) * kHeight * 4;
  ASSERT_EQ(decoded.size(), frameBytes * kFrames);
  const std::vector<UInt8> ffmpeg(decoded.begin() + ptrdiff_t((range.last - 1) * frameBytes),
                                  decoded.begin() + ptrdiff_t(range.last * frameBytes));
  EXPECT_EQ(Difference(PortBytes(clip->GetFrame(range.last)), ffmpeg), 0);
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].text.rfind(
                "The movie is cut short after frame " + std::to_string(range.last), 0),
            0u)
      << boxes.boxes[0].text;
  EXPECT_NE(boxes.boxes[0].text.find("AVI \"cut.avi\": the file ends inside frame " +
                                     std::to_string(range.last + 1)),
            std::string::npos)
      << boxes.boxes[0].text;
}

}  // namespace
