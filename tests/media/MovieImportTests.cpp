// Movie footage: the time base and depth tables, and clips made from movies of each codec with
// the pixels of each frame, a sound track first, and damaged files.
#include "media/MovieImporter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "tests/clip/ClipTestSupport.h"
#include "tests/platform/movie/MovieTestSupport.h"

namespace {

std::vector<uint8_t> SeedBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

TEST(MovieTiming, TimeBaseAndRateFromTheVideoMedia) {
  struct Case {
    SInt64 duration, scale, count;
    SInt32 timeScale, frameDuration;
    Fixed fps;
  };
  const Case cases[] = {
      {200, 600, 10, 600000, 20000, 30 << 16},    // below 1000 units a frame: both times 1000
      {10010, 30000, 10, 30000, 1001, 0x1DF853},  // 29.97 stays exact
      {2400, 2400, 24, 2400000, 100000, 24 << 16},
      {10000, 10000, 10, 10000, 1000, 10 << 16},  // 1000 itself is not scaled
      {0, 600, 10, 0, 0, 0},
      {600, 600, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    const MovieTiming t = MovieFrameTiming(c.duration, c.scale, c.count);
    EXPECT_EQ(t.timeScale, c.timeScale) << c.duration << "/" << c.count;
    EXPECT_EQ(t.frameDuration, c.frameDuration) << c.duration << "/" << c.count;
    EXPECT_EQ(MovieVideoFps(c.duration, c.scale, c.count), c.fps) << c.duration << "/" << c.count;
  }
  // 2^20 samples x 65536 x a 2^30 scale passes 64 bits; the rate is still had, clamped.
  EXPECT_EQ(MovieVideoFps(SInt64(1) << 30, SInt64(1) << 30, 1 << 20), Fixed(INT32_MAX));
}

TEST(MovieTiming, DepthGreyAndAlphaFromTheVideoDepth) {
  struct Case {
    SInt32 videoDepth, depth;
    bool grey, alpha;
  };
  const Case cases[] = {{1, 8, false, false},   {8, 8, false, false}, {16, 16, false, false},
                        {24, 24, false, false}, {33, 8, true, false}, {40, 8, true, false},
                        {32, 32, false, true},  {-1, 32, false, true}};
  for (const Case& c : cases) {
    const MovieDepthInfo d = MovieDepthFromVideoDepth(c.videoDepth);
    EXPECT_EQ(d.depth, c.depth) << c.videoDepth;
    EXPECT_EQ(d.grey, c.grey) << c.videoDepth;
    EXPECT_EQ(d.hasAlpha, c.alpha) << c.videoDepth;
  }
}

class MovieFootageTest : public ClipTest {
 protected:
  void SetUp() override {
    ClipTest::SetUp();
    RegisterImporter('MooV', MakeMovieImporter);
  }
  static std::vector<TestFrame> Frames(int count) {
    std::vector<TestFrame> frames;
    for (int n = 0; n < count; ++n) {
      TestFrame f;
      f.width = 8;
      f.height = 6;
      f.bgra.resize(8 * 6 * 4);
      for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x) {
          UInt8* p = f.At(x, y);
          p[0] = UInt8(n * 25 + x * 3);
          p[1] = UInt8(y * 40);
          p[2] = UInt8(255 - n * 10);
          p[3] = 0xFF;
        }
      frames.push_back(f);
    }
    return frames;
  }
};

TEST_F(MovieFootageTest, AMovieBecomesAClipWithEachFramesPixels) {
  const std::vector<TestFrame> frames = Frames(10);
  for (CodecType codec : {kAnimationCodecType, kRawCodecType}) {
    SCOPED_TRACE(codec);
    const std::string name = codec == kRawCodecType ? "raw.mov" : "rle.mov";
    MovieSettings settings;
    settings.codec = codec;
    settings.framesPerSecond = 25;
    WriteTestMovie(mDir.Spec(name), frames, settings);
    if (codec == kAnimationCodecType) {
      // Also a seed of the movie importer's fuzz target: the one seed this writer made.
      EXPECT_EQ(mDir.Read(name),
                SeedBytes(std::string(VISTREL_MEDIA_DATA) + "/../movie/written-rle-8x6.mov"));
    }
    std::unique_ptr<Clip> clip(new Clip(mDir.Spec(name), 'MooV'));
    EXPECT_TRUE((clip->GetFrameRange() == ClipFrameRange{false, 1, 10}));
    EXPECT_EQ(clip->GetFrameBounds().right, 8);
    EXPECT_EQ(clip->GetFrameBounds().bottom, 6);
    EXPECT_DOUBLE_EQ(clip->GetFrameRate(), 25.0);
    // The clip is written back as the movie was made: its compressor, depth and rate.
    const QTSettings& compression = clip->GetCompressionSettings();
    EXPECT_EQ(compression.mCodecType, codec);
    EXPECT_EQ(compression.mDepth, 32);
    EXPECT_EQ(compression.mFramesPerSecond, 25 << 16);
    EXPECT_EQ(compression.mKeyFrameInterval, 0);
    for (int n : {1, 2, 10}) EXPECT_EQ(PortBytes(clip->GetFrame(n)), frames[size_t(n - 1)].bgra);
  }
}

TEST_F(MovieFootageTest, ADamagedMovieMakesNoClipAndSaysWhy) {
  WriteTestMovie(mDir.Spec("cut.mov"), Frames(3), MovieSettings{});
  std::vector<uint8_t> bytes = mDir.Read("cut.mov");
  bytes.resize(bytes.size() - 20);
  mDir.Write("cut.mov", bytes);
  mDir.Write("text.mov", {'n', 'o', 't', ' ', 'a', ' ', 'm', 'o', 'v', 'i', 'e'});
  for (const char* name : {"cut.mov", "text.mov"}) {
    const Thrown t = ThrownError([&] { Clip c(mDir.Spec(name), 'MooV'); });
    EXPECT_NE(t.why.find(std::string(name) + "\": cannot be opened as a movie: "),
              std::string::npos)
        << t.why;
  }
}

// Our own codecs, read by our own reader, cut short inside the fifth and last frame (movies
// ffmpeg wrote with their movie atom first, tests/data/movie/make-fixtures.sh): a clip of the 4
// frames before it with their pixels, and one box with OK alone that says so.
TEST_F(MovieFootageTest, OurCodecsCutShortImportTheFramesTheyHoldSayingSo) {
  const std::string data = std::string(VISTREL_MEDIA_DATA) + "/../movie/";
  const std::vector<uint8_t> source = SeedBytes(data + "frames-32x24.rgb");
  ASSERT_EQ(source.size(), size_t(32 * 24 * 3 * 5));
  for (const char* file : {"cut-raw24.mov", "cut-qtrle24.mov"}) {
    SCOPED_TRACE(file);
    mDir.Write(file, SeedBytes(data + file));
    RecordingBoxes boxes;
    SetMessageBoxService(&boxes);
    std::unique_ptr<Clip> clip;
    const Thrown t = ThrownError([&] { clip.reset(new Clip(mDir.Spec(file), 'MooV')); });
    SetMessageBoxService(nullptr);
    ASSERT_NE(clip, nullptr) << t.why;
    EXPECT_TRUE((clip->GetFrameRange() == ClipFrameRange{false, 1, 4}));
    EXPECT_EQ(clip->GetCompressionSettings().mCodecType,
              std::string(file) == "cut-raw24.mov" ? kRawCodecType : kAnimationCodecType);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].rfind(
                  "The movie is cut short after frame 4: the 4 frames it holds are imported.\r\r"
                  "movie \"",
                  0),
              0u)
        << boxes.shown[0];
    EXPECT_NE(boxes.shown[0].find(std::string(file) + "\": the file ends inside frame 5"),
              std::string::npos)
        << boxes.shown[0];
    for (int n : {1, 4}) {
      const std::vector<uint8_t> got = PortBytes(clip->GetFrame(n));
      ASSERT_EQ(got.size(), size_t(32 * 24 * 4));
      for (size_t i = 0; i < size_t(32 * 24); ++i)
        for (int k = 0; k < 3; ++k)
          ASSERT_EQ(got[i * 4 + size_t(2 - k)],
                    source[(size_t(n - 1) * 32 * 24 + i) * 3 + size_t(k)])
              << "frame " << n << ", pixel " << i;
    }
  }
}

// Movies FFmpeg reads, decoded straight into the clip's frames: each frame the bytes the movie
// layer's own drawing gives, whichever way the decoder's picture is converted (our rows for H.264
// and ProRes 4444, swscale's for DNxHR's 8-bit 4:2:2), opaque where the movie has no alpha, and
// the same read again after frames further on.
TEST_F(MovieFootageTest, MoviesFfmpegReadsReachTheClipsFramesAsTheMovieDrawsThem) {
  const std::string data = std::string(VISTREL_MEDIA_DATA) + "/../movie/libav/";
  for (const char* file : {"h264.mp4", "prores4444.mov", "dnxhr.mxf"}) {
    SCOPED_TRACE(file);
    mDir.Write(file, SeedBytes(data + file));
    TestMovieReader movie(mDir.Spec(file));
    ASSERT_EQ(movie.Error(), noErr) << movie.ErrorText();
    const bool alpha = std::string(file) == "prores4444.mov";
    std::unique_ptr<Clip> clip(new Clip(mDir.Spec(file), 'MooV'));
    ASSERT_EQ(clip->FootageHasAlpha(), alpha);
    std::unique_ptr<InputClass> importer = MakeMovieImporter(*clip, mDir.Spec(file));
    const Rect bounds = clip->GetFrameBounds();
    const SInt32 frames = movie.CountFrames();
    for (SInt32 n : {1, frames, 1}) {
      const GrPortPtr port = NewPort(bounds.right, bounds.bottom);
      PaintPattern(port, UInt32(n));
      ASSERT_EQ(importer->GetFrame(n, port, *clip), 0);
      const std::vector<uint8_t> got = PortBytes(port), want = movie.ReadFrame(n).bgra;
      ASSERT_EQ(got.size(), want.size());
      size_t differing = 0, translucent = 0;
      for (size_t i = 0; i < got.size(); ++i) {
        differing += got[i] != want[i];
        translucent += i % 4 == 3 && got[i] != 255;
      }
      EXPECT_EQ(differing, 0u) << "frame " << n;
      EXPECT_EQ(alpha ? 0u : translucent, 0u) << "frame " << n;
    }
  }
}

#ifndef _WIN32
// A movie whose file ends inside its last frame (its movie atom first, as ffmpeg's faststart
// writes it) is a clip of the 11 frames before it, and the user is told so in one box, OK alone.
TEST_F(MovieFootageTest, AMovieCutShortImportsTheFramesItHoldsSayingSo) {
  if (std::system("command -v ffmpeg >/dev/null 2>&1") != 0) GTEST_SKIP() << "no ffmpeg here";
  const std::string made =
      "ffmpeg -v error -y -f lavfi -i testsrc2=s=64x48:r=25:d=0.48 "
      "-c:v prores_ks -movflags faststart '" +
      mDir.Path("short.mov") + "'";
  ASSERT_EQ(std::system(made.c_str()), 0) << made;
  std::vector<uint8_t> bytes = mDir.Read("short.mov");
  bytes.resize(bytes.size() - 10);
  mDir.Write("short.mov", bytes);
  RecordingBoxes boxes;
  SetMessageBoxService(&boxes);
  std::unique_ptr<Clip> clip;
  const Thrown t = ThrownError([&] { clip.reset(new Clip(mDir.Spec("short.mov"), 'MooV')); });
  SetMessageBoxService(nullptr);
  ASSERT_NE(clip, nullptr) << t.why;
  EXPECT_TRUE((clip->GetFrameRange() == ClipFrameRange{false, 1, 11}));
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].rfind(
                "The movie is cut short after frame 11: the 11 frames it holds are imported.\r\r"
                "movie \"",
                0),
            0u)
      << boxes.shown[0];
  EXPECT_NE(boxes.shown[0].find("\": the file ends inside frame 12"), std::string::npos)
      << boxes.shown[0];
  EXPECT_EQ(ThrownError([&] { clip->GetFrame(11); }).code, 0) << "the last frame held decodes";
}
#endif

}  // namespace
