// Movies of other programs through FFmpeg: one of each codec and container made by Debian's ffmpeg,
// read through the movie layer and compared with ffmpeg's own decode; damage named.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/movie/LibavMovie.h"
#include "tests/platform/movie/MovieTestSupport.h"
#include "tests/platform/toolbox/TempDir.h"

namespace {

std::vector<UInt8> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<UInt8>(std::istreambuf_iterator<char>(in), {});
}

bool HaveFfmpeg() {
#ifdef _WIN32
  return false;
#else
  return std::system("ffmpeg -version >/dev/null 2>&1") == 0;
#endif
}

bool Shell(const std::string& command) { return std::system(command.c_str()) == 0; }

struct LibavCase {
  const char* name;  // its folder among the movies make_libav_table.py writes at build time
  const char* file;  // its container by the extension
  bool lossless;     // frames equal ffmpeg's decode exactly; else PSNR above 40 dB
  bool alpha;        // the frames carry the source's alpha
  double rate;       // frames a second
  OSType codec;      // the four-character code the movie's description names
};

const LibavCase kCases[] = {
    {"H264_mp4", "m.mp4", false, false, 25, 'avc1'},
    {"HEVC_mp4", "m.mp4", false, false, 25, 'hvc1'},
    {"H264_mov", "m.mov", false, false, 25, 'avc1'},
    {"ProRes422_mov", "m.mov", false, false, 25, 'apcn'},
    {"ProRes4444_alpha_mov", "m.mov", false, true, 25, 'ap4h'},
    {"DNxHR_mov", "m.mov", false, false, 25, 'AVdh'},
    {"DNxHR_mxf", "m.mxf", false, false, 25, 'AVdh'},
    {"MJPEG_avi", "m.avi", false, false, 25, 'MJPG'},
    {"PhotoJPEG_mov", "m.mov", false, false, 25, 'jpeg'},
    {"PNG_alpha_mov", "m.mov", true, true, 25, 'png '},
    {"PNG_avi", "m.avi", true, false, 25, 'MPNG'},
    {"Animation_alpha_mov", "m.mov", true, true, 25, 'rle '},
    {"Animation_rgb_mov", "m.mov", true, false, 25, 'rle '},
    {"2vuy_mov", "m.mov", false, false, 25, '2vuy'},
    {"v210_mov", "m.mov", false, false, 25, 'v210'},
    {"RGB_mov", "m.mov", true, false, 25, 'raw '},
    {"RGB_avi", "m.avi", true, false, 25, 0},
    {"DV_mov", "m.mov", false, false, 30000.0 / 1001, 'dvc '},
    {"DV_avi", "m.avi", false, false, 30000.0 / 1001, 'dvsd'},
};

// The damage tests' source: 256 x 144, 12 frames at 25 a second.
#define SOURCE "testsrc2=s=256x144:r=25:d=0.48"

// Peak signal to noise over the colour channels, and alpha when compared; infinity when equal.
double Psnr(const TestFrame& got, const std::vector<UInt8>& argb, size_t at, bool alpha) {
  double sum = 0;
  size_t n = 0;
  for (size_t i = 0; i < size_t(got.width) * got.height; ++i) {
    const UInt8* g = &got.bgra[i * 4];  // blue, green, red, alpha
    const UInt8* r = &argb[at + i * 4];
    const int d[4] = {g[3] - r[0], g[2] - r[1], g[1] - r[2], g[0] - r[3]};
    for (int k = alpha ? 0 : 1; k < 4; ++k, ++n) sum += double(d[k]) * d[k];
  }
  if (sum == 0) return INFINITY;
  return 10 * std::log10(255.0 * 255.0 / (sum / double(n)));
}

class LibavMovieTest : public ::testing::TestWithParam<LibavCase> {};

// The movies and ffmpeg's decode of each come from the build (make_libav_table.py), so the
// Windows builds under Wine read what the host's ffmpeg wrote, through their own FFmpeg.
TEST_P(LibavMovieTest, FramesCountAndRateMatchFfmpegsOwnDecode) {
  const std::string table = LIBAV_TABLE_FOLDER;
  if (ReadBytes(table + "/made").empty()) GTEST_SKIP() << "the build had no ffmpeg to make them";
  const LibavCase& c = GetParam();
  const std::string folder = table + "/" + c.name;
  const std::string reference = folder + "/ref.argb";
  const std::vector<UInt8> argb = ReadBytes(reference);
  ASSERT_FALSE(argb.empty()) << reference;

  FSSpec spec;
  FSMakeFSSpecFromPath((folder + "/" + c.file).c_str(), &spec);
  TestMovieReader r(spec);
  ASSERT_EQ(r.Error(), noErr) << r.ErrorText();
  Rect box;
  GetMovieBox(r.movie(), &box);
  const size_t frameBytes = size_t(box.right) * size_t(box.bottom) * 4;
  ASSERT_GT(frameBytes, 0u);
  ASSERT_EQ(argb.size() % frameBytes, 0u);
  const SInt32 frames = r.CountFrames();
  EXPECT_EQ(size_t(frames), argb.size() / frameBytes);
  EXPECT_EQ(frames, 12);

  Media media = GetTrackMedia(GetMovieIndTrack(r.movie(), 1));
  ASSERT_NE(media, nullptr);
  const double rate = double(GetMediaTimeScale(media)) * GetMediaSampleCount(media) /
                      double(GetMediaDuration(media));
  EXPECT_NEAR(rate, c.rate, 1e-6);
  Handle h = NewHandle(4);
  GetMediaSampleDescription(media, 1, h);
  const ImageDescription& d = *reinterpret_cast<ImageDescription*>(*h);
  if (c.codec != 0) {
    EXPECT_EQ(d.cType, c.codec);
  }
  EXPECT_EQ(d.depth, c.alpha ? 32 : 24);
  DisposeHandle(h);

  std::vector<TestFrame> decoded;
  for (SInt32 n = 1; n <= frames; ++n) {
    decoded.push_back(r.ReadFrame(n));
    const double psnr = Psnr(decoded.back(), argb, size_t(n - 1) * frameBytes, c.alpha);
    if (c.lossless)
      EXPECT_EQ(psnr, INFINITY) << "frame " << n << ": " << psnr << " dB";
    else
      EXPECT_GT(psnr, 40) << "frame " << n;
  }
  // Frames asked for out of order (a seek each, B-frames reordered) are the same frames.
  for (SInt32 n : {7, 2, 12, 1, 11, 6}) {
    if (n > frames) continue;
    EXPECT_EQ(r.ReadFrame(n).bgra, decoded[size_t(n - 1)].bgra) << "frame " << n;
  }
}

INSTANTIATE_TEST_SUITE_P(Codecs, LibavMovieTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Small movies ffmpeg made (tests/data/movie/make-fixtures.sh) against its own decode of them,
// kept beside them: on every build, Windows too, where there is no ffmpeg to ask.
TEST(LibavMovieFixtureTest, FramesAsFfmpegDecodesThem) {
  const std::string data = std::string(MOVIE_TEST_DATA);
  struct Fixture {
    const char* file;
    SInt16 width, height;
    SInt32 frames;
    double rate;
  };
  const Fixture fixtures[] = {{"h264.mp4", 32, 24, 4, 5},       {"hevc.mp4", 32, 24, 3, 5},
                              {"prores4444.mov", 32, 24, 2, 5}, {"mjpeg.avi", 32, 24, 3, 5},
                              {"dnxhr.mxf", 256, 120, 1, 25},   {"v210.mov", 32, 24, 2, 5}};
  for (const Fixture& f : fixtures) {
    SCOPED_TRACE(f.file);
    FSSpec spec;
    FSMakeFSSpecFromPath((data + "/libav/" + f.file).c_str(), &spec);
    TestMovieReader r(spec);
    ASSERT_EQ(r.Error(), noErr) << r.ErrorText();
    ASSERT_EQ(r.CountFrames(), f.frames);
    Media media = GetTrackMedia(GetMovieIndTrack(r.movie(), 1));
    EXPECT_NEAR(double(GetMediaTimeScale(media)) * GetMediaSampleCount(media) /
                    double(GetMediaDuration(media)),
                f.rate, 1e-6);
    const std::vector<UInt8> argb = ReadBytes(data + "/libav-frames/" + f.file + ".argb");
    const size_t frameBytes = size_t(f.width) * f.height * 4;
    ASSERT_EQ(argb.size(), frameBytes * size_t(f.frames));
    for (SInt32 n = f.frames; n >= 1; --n) {
      const TestFrame got = r.ReadFrame(n);
      ASSERT_EQ(got.width, f.width);
      EXPECT_GT(Psnr(got, argb, size_t(n - 1) * frameBytes, true), 40) << "frame " << n;
    }
  }
}

// A frame decoded straight into a caller's pixels, in either order, is the bytes the movie's world
// shows: our own rows (H.264, HEVC, ProRes 4444 with alpha, v210) and swscale's (DNxHR's 8-bit
// 4:2:2), frames in order and after seeks; nothing is written in the rows' padding. A movie of
// our own codecs is left to MoviesTask, untouched.
TEST(LibavMovieFixtureTest, FramesDrawnStraightToPixelsAreTheWorldsBytes) {
  const std::string data = std::string(MOVIE_TEST_DATA);
  for (const char* file :
       {"h264.mp4", "hevc.mp4", "prores4444.mov", "mjpeg.avi", "dnxhr.mxf", "v210.mov"}) {
    SCOPED_TRACE(file);
    FSSpec spec;
    FSMakeFSSpecFromPath((data + "/libav/" + file).c_str(), &spec);
    TestMovieReader world(spec), direct(spec);
    ASSERT_EQ(direct.Error(), noErr) << direct.ErrorText();
    Rect box;
    GetMovieBox(direct.movie(), &box);
    const SInt32 w = box.right, h = box.bottom, frames = direct.CountFrames();
    const size_t rowBytes = size_t(w) * 4 + 12;
    std::vector<SInt32> order;
    for (SInt32 n = 1; n <= frames; ++n) order.push_back(n);
    for (SInt32 n = frames; n >= 1; --n) order.push_back(n);
    for (SInt32 n : order) {
      const TestFrame want = world.ReadFrame(n);
      for (PixelOrder pixels : {PixelOrder::kBGRA, PixelOrder::kARGB}) {
        std::vector<UInt8> got(rowBytes * size_t(h), 0xEE);
        SetMovieTimeValue(direct.movie(), direct.FrameTime(n));
        ASSERT_TRUE(DrawMovieFrameToPixels(direct.movie(), got.data(), rowBytes, w, h, pixels));
        ASSERT_EQ(GetMoviesError(), noErr) << GetMoviesErrorText();
        size_t differing = 0, padding = 0;
        for (SInt32 y = 0; y < h; ++y) {
          const UInt8* row = &got[size_t(y) * rowBytes];
          for (SInt32 i = 0; i < w * 4; ++i) {
            const int k = pixels == PixelOrder::kBGRA ? i : (i & ~3) + 3 - (i & 3);
            differing += row[k] != want.bgra[size_t(y) * size_t(w) * 4 + size_t(i)];
          }
          for (size_t i = size_t(w) * 4; i < rowBytes; ++i) padding += row[i] != 0xEE;
        }
        EXPECT_EQ(differing, 0u) << "frame " << n;
        EXPECT_EQ(padding, 0u) << "frame " << n;
      }
    }
  }
  // Our own codecs, and a size other than the movie's, are MoviesTask's.
  TempDir dir;
  TestFrame frame;
  frame.width = 8;
  frame.height = 6;
  frame.bgra.assign(8 * 6 * 4, 0x80);
  WriteTestMovie(dir.Spec("rle.mov"), {frame}, MovieSettings{});
  TestMovieReader ours(dir.Spec("rle.mov"));
  ASSERT_EQ(ours.Error(), noErr) << ours.ErrorText();
  std::vector<UInt8> pixels(8 * 6 * 4, 0xEE);
  EXPECT_FALSE(DrawMovieFrameToPixels(ours.movie(), pixels.data(), 32, 8, 6, PixelOrder::kBGRA));
  EXPECT_EQ(pixels, std::vector<UInt8>(8 * 6 * 4, 0xEE));
  FSSpec spec;
  FSMakeFSSpecFromPath((data + "/libav/h264.mp4").c_str(), &spec);
  TestMovieReader h264(spec);
  EXPECT_FALSE(DrawMovieFrameToPixels(h264.movie(), pixels.data(), 32, 8, 6, PixelOrder::kBGRA));
  EXPECT_EQ(pixels, std::vector<UInt8>(8 * 6 * 4, 0xEE));
}

// A movie damaged fails with words saying what failed, and never crashes; a file that is no movie
// at all says so. One whose file ends inside a frame is the frames before it (the last of the
// 12 cut: 11), each decoding.
TEST(LibavMovieDamageTest, DamageIsNamed) {
  if (!HaveFfmpeg()) GTEST_SKIP() << "no ffmpeg here";
  TempDir dir;
  ASSERT_TRUE(Shell(std::string("ffmpeg -v error -y -f lavfi -i \"") + SOURCE +
                    "\" -c:v libx264 -x264-params log-level=error '" + dir.Path("end.mp4") + "'"));
  ASSERT_TRUE(Shell(std::string("ffmpeg -v error -y -f lavfi -i \"") + SOURCE +
                    "\" -c:v prores_ks -movflags faststart '" + dir.Path("start.mov") + "'"));
  const std::vector<UInt8> end = ReadBytes(dir.Path("end.mp4"));
  const std::vector<UInt8> start = ReadBytes(dir.Path("start.mov"));
  struct Case {
    const char* what;
    std::vector<UInt8> bytes;
    const char* words;
    SInt32 held = 0;  // the frames of a movie cut short
  };
  std::vector<UInt8> flipped = start;
  for (size_t i = flipped.size() / 2; i < flipped.size() / 2 + 4000; ++i) flipped[i] ^= 0x5A;
  const Case cases[] = {
      {"movie atom at the end cut off", std::vector<UInt8>(end.begin(), end.begin() + 4000),
       "FFmpeg cannot open it as a QuickTime, MPEG-4, AVI or MXF movie"},
      {"frames cut off", std::vector<UInt8>(start.begin(), start.end() - 3000), "", 11},
      {"every frame cut off", std::vector<UInt8>(start.begin(), start.begin() + 2000),
       "video frame 1 is cut short: the file ends inside it"},
      {"no movie", std::vector<UInt8>(3000, 0x41),
       "FFmpeg cannot open it as a QuickTime, MPEG-4, AVI or MXF movie"},
      {"frames damaged", flipped, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dir.Write("bad.mov", c.bytes);
    TestMovieReader r(dir.Spec("bad.mov"));
    if (*c.words != 0) {
      EXPECT_NE(r.Error(), noErr);
      EXPECT_EQ(r.movie(), nullptr);
      EXPECT_NE(r.ErrorText().find(c.words), std::string::npos) << r.ErrorText();
      continue;
    }
    // Damaged pictures open; each frame decodes or fails with words.
    ASSERT_EQ(r.Error(), noErr) << r.ErrorText();
    EXPECT_EQ(GetMovieCutShortAfter(r.movie()), c.held);
    if (c.held != 0) {
      EXPECT_EQ(r.CountFrames(), c.held);
    }
    Rect box;
    GetMovieBox(r.movie(), &box);
    FrameWorld port(SInt16(box.right - box.left), SInt16(box.bottom - box.top));
    SetMovieGWorld(r.movie(), port.world(), nullptr);
    for (SInt32 n = 1; n <= r.CountFrames(); ++n) {
      SetMovieTimeValue(r.movie(), r.FrameTime(n));
      MoviesTask(r.movie(), 0);
      if (c.held != 0) {
        EXPECT_EQ(GetMoviesError(), noErr) << n << ": " << GetMoviesErrorText();
      }
      if (GetMoviesError() != noErr) {
        EXPECT_NE(std::string(GetMoviesErrorText()).find("movie: FFmpeg: video frame"),
                  std::string::npos)
            << GetMoviesErrorText();
      }
    }
    SetMovieGWorld(r.movie(), nullptr, nullptr);
  }
}

// Every read FFmpeg makes goes through the reader and stays inside the file.
TEST(LibavMovieDamageTest, ReadsStayInsideTheFile) {
  if (!HaveFfmpeg()) GTEST_SKIP() << "no ffmpeg here";
  TempDir dir;
  ASSERT_TRUE(Shell(std::string("ffmpeg -v error -y -f lavfi -i \"") + SOURCE + "\" -c:v png '" +
                    dir.Path("m.mov") + "'"));
  const std::vector<UInt8> bytes = ReadBytes(dir.Path("m.mov"));
  for (size_t size : {bytes.size(), bytes.size() / 2, size_t(100), size_t(0)}) {
    SCOPED_TRACE(size);
    bool outside = false;
    auto read = [&](SInt64 offset, void* to, size_t count) {
      if (offset < 0 || size_t(offset) + count > size) return outside = true, false;
      std::memcpy(to, bytes.data() + offset, count);
      return true;
    };
    ErrorText why;
    std::unique_ptr<LibavMovie> m = LibavMovie::Open(SInt64(size), read, why);
    EXPECT_FALSE(outside);
    EXPECT_EQ(m != nullptr, size == bytes.size()) << why.c_str();
    if (m == nullptr) {
      EXPECT_FALSE(why.empty());
    }
  }
}

// --- Compressors -----------------------------------------------------------------------------

std::string Output(const std::string& command) {
  std::string out;
#ifndef _WIN32
  FILE* p = popen(command.c_str(), "r");
  if (p == nullptr) return out;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
  pclose(p);
#else
  (void)command;
#endif
  return out;
}

// Smooth colours with a box that moves and alpha that ramps, 256 x 144 (DNxHR's least is 120
// lines).
std::vector<TestFrame> Clip(int count) {
  std::vector<TestFrame> frames;
  for (int n = 0; n < count; ++n) {
    TestFrame f;
    f.width = 256;
    f.height = 144;
    f.bgra.resize(size_t(256) * 144 * 4);
    for (int y = 0; y < 144; ++y)
      for (int x = 0; x < 256; ++x) {
        UInt8* p = f.At(x, y);
        const bool box = x >= 20 + 16 * n && x < 80 + 16 * n && y >= 40 && y < 100;
        p[0] = box ? 0x30 : UInt8(x);
        p[1] = box ? 0xC0 : UInt8(y + 40);
        p[2] = box ? 0xE0 : UInt8((x + y) / 2);
        p[3] = UInt8(x);
      }
    frames.push_back(std::move(f));
  }
  return frames;
}

struct CompressorCase {
  const char* name;
  CodecType codec;
  SInt16 depth;
  CodecQ quality;
  const char* tag;     // ffprobe's codec tag
  const char* pixFmt;  // what ffprobe names its pixels
  double psnr;         // least PSNR of our own reading back against the source; 0: lossless
};

const CompressorCase kCompressors[] = {
    {"ProRes422", kProRes422CodecType, 24, codecHighQuality, "apcn", "yuv422p10le", 40},
    {"ProRes422_low", kProRes422CodecType, 24, codecLowQuality, "apcn", "yuv422p10le", 30},
    {"ProRes4444_alpha", kProRes4444CodecType, 32, codecHighQuality, "ap4h", "yuva444p", 40},
    {"DNxHR_HQ", kDnxhrCodecType, 24, codecHighQuality, "AVdh", "yuv422p", 40},
    {"DNxHR_HQX", kDnxhrCodecType, 24, codecMaxQuality, "AVdh", "yuv422p10le", 40},
    {"PNG_alpha", kPngCodecType, 32, codecLosslessQuality, "png ", "rgba", 0},
    {"PNG", kPngCodecType, 24, codecLosslessQuality, "png ", "rgb24", 0},
};

class LibavCompressorTest : public ::testing::TestWithParam<CompressorCase> {};

TEST_P(LibavCompressorTest, FfprobeReadsTagSizeRateFramesAndOursReadBack) {
  const CompressorCase& c = GetParam();
  TempDir dir;
  const std::vector<TestFrame> clip = Clip(6);
  MovieSettings s;
  s.codec = c.codec;
  s.depth = c.depth;
  s.quality = c.quality;
  s.framesPerSecond = 25;
  EXPECT_EQ(WriteTestMovie(dir.Spec("m.mov"), clip, s), 0);
  if (HaveFfmpeg()) {
    const std::string probe = Output(
        "ffprobe -v error -count_frames -select_streams v:0 -show_entries "
        "stream=codec_tag_string,width,height,nb_read_frames,r_frame_rate,pix_fmt -of "
        "default=nw=1 '" +
        dir.Path("m.mov") + "' 2>&1");
    for (const std::string& want :
         {std::string("codec_tag_string=") + c.tag, std::string("width=256"),
          std::string("height=144"), std::string("r_frame_rate=25/1"),
          std::string("nb_read_frames=6"), std::string("pix_fmt=") + c.pixFmt})
      EXPECT_NE(probe.find(want), std::string::npos) << want << " in\n" << probe;
  }
  TestMovieReader r(dir.Spec("m.mov"));
  ASSERT_EQ(r.Error(), noErr) << r.ErrorText();
  ASSERT_EQ(r.CountFrames(), 6);
  for (SInt32 n : {1, 4, 6}) {
    const TestFrame got = r.ReadFrame(n);
    std::vector<UInt8> argb(got.bgra.size());
    const TestFrame& want = clip[size_t(n - 1)];
    for (size_t i = 0; i < argb.size(); i += 4) {
      argb[i] = c.depth == 32 ? want.bgra[i + 3] : 255;
      argb[i + 1] = want.bgra[i + 2];
      argb[i + 2] = want.bgra[i + 1];
      argb[i + 3] = want.bgra[i];
    }
    const double psnr = Psnr(got, argb, 0, true);
    if (c.psnr == 0)
      EXPECT_EQ(psnr, INFINITY) << "frame " << n;
    else
      EXPECT_GT(psnr, c.psnr) << "frame " << n;
  }
}

INSTANTIATE_TEST_SUITE_P(Codecs, LibavCompressorTest, ::testing::ValuesIn(kCompressors),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
