// Movie files: ours read back, peers (ffprobe, ffmpeg) read ours, ours read theirs, damage named.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "platform/movie/MovieController.h"
#include "platform/movie/MovieFile.h"
#include "platform/movie/MovieFormat.h"
#include "platform/toolbox/Clock.h"
#include "platform/toolbox/Endian.h"
#include "tests/platform/movie/MovieTestSupport.h"
#include "tests/platform/toolbox/TempDir.h"

namespace {

const std::string kData = std::string(MOVIE_TEST_DATA);

std::vector<UInt8> ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<UInt8>(std::istreambuf_iterator<char>(in), {});
}

// A clip with a still background, a box that moves (so difference frames have changed lines and
// skips inside them), noise in one corner that changes every frame, and alpha that varies.
std::vector<TestFrame> MakeClip(SInt16 w, SInt16 h, int count) {
  std::vector<TestFrame> frames;
  std::mt19937 gen(22);
  for (int n = 0; n < count; ++n) {
    TestFrame f;
    f.width = w;
    f.height = h;
    f.bgra.resize(size_t(w) * h * 4);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        UInt8* p = f.At(x, y);
        p[0] = UInt8(x);
        p[1] = UInt8(y);
        p[2] = UInt8((x + y) / 4);
        p[3] = UInt8(255 - (y & 0x3F));
        if (x >= 40 + 30 * n && x < 100 + 30 * n && y >= 100 && y < 160) {
          p[0] = 0x20;
          p[1] = 0xC0;
          p[2] = 0xF0;
        }
        if (x < 16 && y < 16) p[0] = UInt8(gen());
      }
    frames.push_back(std::move(f));
  }
  return frames;
}

// The largest difference of one channel between two frames; alpha only when compared.
int MaxDifference(const TestFrame& a, const TestFrame& b, bool alpha) {
  int worst = 0;
  for (size_t i = 0; i < a.bgra.size(); ++i) {
    if (!alpha && i % 4 == 3) continue;
    int d = std::abs(int(a.bgra[i]) - int(b.bgra[i]));
    if (d > worst) worst = d;
  }
  return worst;
}

// Mean absolute difference of the colour channels.
double MeanDifference(const TestFrame& a, const TestFrame& b) {
  double sum = 0;
  size_t n = 0;
  for (size_t i = 0; i < a.bgra.size(); ++i)
    if (i % 4 != 3) {
      sum += std::abs(int(a.bgra[i]) - int(b.bgra[i]));
      ++n;
    }
  return sum / double(n);
}

struct CodecCase {
  const char* name;
  CodecType codec;
  SInt16 depth;
  bool lossless;
  const char* ffprobeTag;
  const char* ffmpegPixFmt;  // what ffmpeg decodes it to, for the identity check; null: lossy
};
const CodecCase kCodecCases[] = {
    {"raw32", kRawCodecType, 32, true, "raw ", "argb"},
    {"raw24", kRawCodecType, 24, true, "raw ", "rgb24"},
    {"rle32", kAnimationCodecType, 32, true, "rle ", "argb"},
    {"rle24", kAnimationCodecType, 24, true, "rle ", "rgb24"},
    {"jpeg", kPhotoJpegCodecType, 24, false, "jpeg", nullptr},
};

class MovieRoundTripTest : public ::testing::TestWithParam<CodecCase> {};

TEST_P(MovieRoundTripTest, TenFramesOf720x486ReadBack) {
  const CodecCase& c = GetParam();
  TempDir dir;
  std::vector<TestFrame> clip = MakeClip(720, 486, 10);
  MovieSettings s;
  s.codec = c.codec;
  s.depth = c.depth;
  s.quality = c.lossless ? codecLosslessQuality : codecHighQuality;
  s.framesPerSecond = 29.97;
  int differences = WriteTestMovie(dir.Spec("clip.mov"), clip, s);
  // One key frame a second (30 frames), so every frame after the first is a difference frame.
  EXPECT_EQ(differences, c.codec == kAnimationCodecType ? 9 : 0);

  TestMovieReader r(dir.Spec("clip.mov"));
  ASSERT_EQ(r.Error(), noErr) << r.ErrorText();
  EXPECT_EQ(r.CountFrames(), 10);
  Rect box;
  GetMovieBox(r.movie(), &box);
  EXPECT_EQ(box.right, 720);
  EXPECT_EQ(box.bottom, 486);
  Track track = GetMovieIndTrack(r.movie(), 1);
  Media media = GetTrackMedia(track);
  EXPECT_EQ(GetMediaTimeScale(media), 2997);
  EXPECT_EQ(GetMediaSampleCount(media), 10);
  EXPECT_EQ(GetMediaDuration(media), 1000);
  Handle desc = NewHandle(4);
  GetMediaSampleDescription(media, 1, desc);
  EXPECT_EQ(reinterpret_cast<ImageDescription*>(*desc)->cType, c.codec);
  EXPECT_EQ(reinterpret_cast<ImageDescription*>(*desc)->depth, c.depth);
  DisposeHandle(desc);

  // Out of order too: a difference frame decodes from its key frame.
  for (SInt32 n : {1, 2, 3, 10, 9, 5, 6}) {
    SCOPED_TRACE(::testing::Message() << "frame " << n);
    TestFrame got = r.ReadFrame(n);
    const TestFrame& want = clip[size_t(n - 1)];
    if (c.lossless)
      ASSERT_EQ(MaxDifference(got, want, c.depth == 32), 0);
    else
      ASSERT_LT(MeanDifference(got, want), 3.0);
    if (c.depth == 24) {
      for (size_t i = 3; i < got.bgra.size(); i += 4) ASSERT_EQ(got.bgra[i], 0xFF) << "opaque";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Codecs, MovieRoundTripTest, ::testing::ValuesIn(kCodecCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MovieTest, FrameTimesStepFromZero) {
  TempDir dir;
  MovieSettings s;
  s.framesPerSecond = 25;
  WriteTestMovie(dir.Spec("m.mov"), MakeClip(64, 48, 4), s);
  TestMovieReader r(dir.Spec("m.mov"));
  ASSERT_EQ(r.Error(), noErr) << r.ErrorText();
  EXPECT_EQ(r.FrameTime(0), 0);
  EXPECT_EQ(r.FrameTime(1), 0);
  // 100 units of 2500 a frame in the movie's scale of 600.
  EXPECT_EQ(r.FrameTime(2), 24);
  EXPECT_EQ(r.FrameTime(4), 72);
  EXPECT_EQ(r.FrameTime(5), -1);
  // Past the last frame nothing is drawn and the error says so.
  FrameWorld port(64, 48);
  std::fill(port.Row(0), port.Row(0) + 4, 0x5A);
  SetMovieGWorld(r.movie(), port.world(), nullptr);
  SetMovieTimeValue(r.movie(), r.FrameTime(5));
  MoviesTask(r.movie(), 0);
  EXPECT_EQ(GetMoviesError(), invalidTime);
  EXPECT_EQ(port.Row(0)[0], 0x5A);
  SetMovieGWorld(r.movie(), nullptr, nullptr);
  EXPECT_EQ(GetMovieTimeScale(r.movie()), 600);
  EXPECT_EQ(GetMovieDuration(r.movie()), 4 * 100 * 600 / 2500);
}

// The first track whose media is video, as the importer looks for it.
Track FirstVideoTrack(Movie movie) {
  for (SInt32 i = 1; i <= GetMovieTrackCount(movie); ++i) {
    OSType type = 0;
    GetMediaHandlerDescription(GetTrackMedia(GetMovieIndTrack(movie, i)), &type, nullptr, nullptr);
    if (type == VideoMediaType) return GetMovieIndTrack(movie, i);
  }
  return nullptr;
}

// Replaces frames of a movie in place, as saving a clip back into its own movie does: new samples
// at the end of the file, each put into the track over the frame it replaces.
void ReplaceInPlace(const FSSpec& spec, const std::vector<TestFrame>& painted,
                    const std::vector<SInt32>& frames) {
  {
    TestMovieReader r(spec, fsRdWrPerm);
    ASSERT_EQ(r.Error(), noErr) << r.ErrorText();
    Track track = FirstVideoTrack(r.movie());
    Media media = GetTrackMedia(track);
    TrackEditState saved = NewTrackEditState(track);
    ASSERT_EQ(BeginMediaEdits(media), noErr);
    // Each new frame lasts as long as the frames already there.
    const TimeValue perFrame = GetMediaDuration(media) / GetMediaSampleCount(media);
    FrameWorld port(painted[0].width, painted[0].height);
    Rect bounds = port.Bounds();
    SInt32 max = 0;
    ASSERT_EQ(GetMaxCompressionSize(port.pm(), &bounds, 32, codecLosslessQuality,
                                    kAnimationCodecType, anyCodec, &max),
              noErr);
    Handle data = NewHandle(max);
    auto desc = reinterpret_cast<ImageDescriptionHandle>(NewHandle(4));
    ImageSequence seq = 0;
    ASSERT_EQ(
        CompressSequenceBegin(&seq, port.pm(), nullptr, &bounds, nullptr, 32, kAnimationCodecType,
                              anyCodec, codecLosslessQuality, codecLosslessQuality, 10, nullptr,
                              codecFlagUpdatePrevious, desc),
        noErr);
    struct Written {
      SInt32 frame;
      TimeValue mediaTime, duration;
    };
    std::vector<Written> written;
    for (SInt32 n : frames) {
      FrameWorld src(painted[size_t(n - 1)]);
      SInt32 size = 0;
      UInt8 similarity = 0;
      ASSERT_EQ(CompressSequenceFrame(seq, src.pm(), &bounds, codecFlagUpdatePrevious, *data, &size,
                                      &similarity, nullptr),
                noErr);
      TimeValue at = 0;
      ASSERT_EQ(
          AddMediaSample(media, data, 0, UInt32(size), perFrame, reinterpret_cast<Handle>(desc), 1,
                         similarity ? mediaSampleNotSync : 0, &at),
          noErr);
      written.push_back({n, at, perFrame});
    }
    CDSequenceEnd(seq);
    EndMediaEdits(media);
    for (const Written& w : written) {
      TimeValue t = r.FrameTime(w.frame);
      ASSERT_EQ(InsertMediaIntoTrack(track, t, w.mediaTime, w.duration, 0x10000), noErr);
      TimeValue d =
          TimeValue(SInt64(GetMovieTimeScale(r.movie())) * w.duration / GetMediaTimeScale(media));
      ASSERT_EQ(DeleteTrackSegment(track, t + d, d), noErr);
    }
    DisposeTrackEditState(saved);
    ASSERT_EQ(UpdateMovieResource(r.movie(), r.ref(), movieInDataForkResID, nullptr), noErr);
    DisposeHandle(data);
    DisposeHandle(reinterpret_cast<Handle>(desc));
  }
}

// Replacing frames 3 and 7 in place leaves the other eight as they were.
TEST(MovieTest, FramesReplacedInPlaceLeaveTheOthers) {
  TempDir dir;
  std::vector<TestFrame> clip = MakeClip(64, 48, 10);
  MovieSettings s;
  s.framesPerSecond = 10;
  WriteTestMovie(dir.Spec("m.mov"), clip, s);
  std::vector<TestFrame> painted = MakeClip(64, 48, 10);
  for (TestFrame& f : painted) std::fill(f.bgra.begin(), f.bgra.begin() + 64 * 4 * 8, 0x55);
  ReplaceInPlace(dir.Spec("m.mov"), painted, {3, 7});
  TestMovieReader r(dir.Spec("m.mov"));
  ASSERT_EQ(r.Error(), noErr) << r.ErrorText();
  ASSERT_EQ(r.CountFrames(), 10);
  for (SInt32 n = 1; n <= 10; ++n) {
    SCOPED_TRACE(::testing::Message() << "frame " << n);
    const TestFrame& want = (n == 3 || n == 7) ? painted[size_t(n - 1)] : clip[size_t(n - 1)];
    EXPECT_EQ(MaxDifference(r.ReadFrame(n), want, true), 0);
  }
}

// --- Peers -----------------------------------------------------------------------------------

bool HaveTool(const char* tool) {
#ifdef _WIN32
  (void)tool;
  return false;  // the Windows test programs run under Wine, without the host's tools
#else
  std::string probe = std::string("command -v ") + tool + " >/dev/null 2>&1";
  return std::system(probe.c_str()) == 0;
#endif
}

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

class MoviePeerTest : public ::testing::TestWithParam<CodecCase> {};

TEST_P(MoviePeerTest, FfprobeAndFfmpegReadOurs) {
  if (!HaveTool("ffprobe") || !HaveTool("ffmpeg")) GTEST_SKIP() << "no ffprobe/ffmpeg here";
  const CodecCase& c = GetParam();
  TempDir dir;
  std::vector<TestFrame> clip = MakeClip(720, 486, 10);
  MovieSettings s;
  s.codec = c.codec;
  s.depth = c.depth;
  s.quality = c.lossless ? codecLosslessQuality : codecHighQuality;
  s.framesPerSecond = 25;
  WriteTestMovie(dir.Spec("clip.mov"), clip, s);
  std::string probe = Output(
      "ffprobe -v error -count_frames -select_streams v:0 -show_entries "
      "stream=codec_tag_string,width,height,nb_read_frames,r_frame_rate "
      "-of default=nw=1 '" +
      dir.Path("clip.mov") + "' 2>&1");
  EXPECT_NE(probe.find(std::string("codec_tag_string=") + c.ffprobeTag), std::string::npos)
      << probe;
  EXPECT_NE(probe.find("width=720"), std::string::npos) << probe;
  EXPECT_NE(probe.find("height=486"), std::string::npos) << probe;
  EXPECT_NE(probe.find("r_frame_rate=25/1"), std::string::npos) << probe;
  EXPECT_NE(probe.find("nb_read_frames=10"), std::string::npos) << probe;

  std::string pixFmt = c.ffmpegPixFmt ? c.ffmpegPixFmt : "rgb24";
  std::string decoded = dir.Path("frames.raw");
  ASSERT_EQ(std::system(("ffmpeg -v error -y -i '" + dir.Path("clip.mov") + "' -f rawvideo " +
                         "-pix_fmt " + pixFmt + " '" + decoded + "'")
                            .c_str()),
            0);
  std::vector<UInt8> bytes = ReadAll(decoded);
  const size_t bpp = pixFmt == "argb" ? 4 : 3;
  ASSERT_EQ(bytes.size(), size_t(720) * 486 * bpp * 10);
  for (size_t n = 0; n < 10; ++n) {
    TestFrame theirs = clip[n];
    for (size_t i = 0; i < size_t(720) * 486; ++i) {
      const UInt8* p = &bytes[(n * 720 * 486 + i) * bpp];
      UInt8* q = &theirs.bgra[i * 4];
      if (bpp == 4) {
        q[3] = p[0];
        p += 1;
      }
      q[2] = p[0];
      q[1] = p[1];
      q[0] = p[2];
    }
    if (c.ffmpegPixFmt)
      ASSERT_EQ(MaxDifference(theirs, clip[n], c.depth == 32), 0) << "frame " << n + 1;
    else
      ASSERT_LT(MeanDifference(theirs, clip[n]), 3.0) << "frame " << n + 1;
  }
}

INSTANTIATE_TEST_SUITE_P(Codecs, MoviePeerTest, ::testing::ValuesIn(kCodecCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ffmpeg follows the edits that replacing frames in place makes.
TEST(MovieTest, FfmpegReadsFramesReplacedInPlace) {
  if (!HaveTool("ffmpeg")) GTEST_SKIP() << "no ffmpeg here";
  TempDir dir;
  std::vector<TestFrame> clip = MakeClip(64, 48, 10);
  MovieSettings s;
  s.framesPerSecond = 10;
  WriteTestMovie(dir.Spec("m.mov"), clip, s);
  std::vector<TestFrame> painted = MakeClip(64, 48, 10);
  for (TestFrame& f : painted) std::fill(f.bgra.begin(), f.bgra.begin() + 64 * 4 * 8, 0x55);
  ReplaceInPlace(dir.Spec("m.mov"), painted, {3, 7});
  std::string decoded = dir.Path("frames.argb");
  ASSERT_EQ(std::system(("ffmpeg -v error -y -i '" + dir.Path("m.mov") +
                         "' -f rawvideo -pix_fmt argb '" + decoded + "'")
                            .c_str()),
            0);
  std::vector<UInt8> bytes = ReadAll(decoded);
  const size_t frame = size_t(64) * 48 * 4;
  ASSERT_EQ(bytes.size(), frame * 10);
  for (size_t n = 0; n < 10; ++n) {
    const TestFrame& want = (n == 2 || n == 6) ? painted[n] : clip[n];
    for (size_t i = 0; i < size_t(64) * 48; ++i) {
      const UInt8* p = &bytes[n * frame + i * 4];
      const UInt8* q = &want.bgra[i * 4];
      ASSERT_TRUE(p[0] == q[3] && p[1] == q[2] && p[2] == q[1] && p[3] == q[0])
          << "frame " << n + 1 << " pixel " << i;
    }
  }
}

// Movies ffmpeg wrote (tests/data/movie/make-fixtures.sh): size, frame count and the pixels of
// ffmpeg's own decode of the same source.
TEST(MovieTest, MoviesFfmpegWroteOpenWithTheirFrames) {
  struct Case {
    const char* file;
    bool lossless;
  };
  const Case cases[] = {{"ffmpeg-raw24.mov", true},
                        {"ffmpeg-raw32.mov", true},
                        {"ffmpeg-qtrle24.mov", true},
                        {"ffmpeg-qtrle32.mov", true},
                        {"ffmpeg-mjpeg.mov", false}};
  std::vector<UInt8> source = ReadAll(kData + "/frames-32x24.rgb");
  ASSERT_EQ(source.size(), size_t(32 * 24 * 3 * 5));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    FSSpec spec;
    FSMakeFSSpecFromPath((kData + "/" + c.file).c_str(), &spec);
    TestMovieReader r(spec);
    ASSERT_EQ(r.Error(), noErr) << r.ErrorText();
    ASSERT_EQ(r.CountFrames(), 5);
    for (SInt32 n = 1; n <= 5; ++n) {
      TestFrame got = r.ReadFrame(n);
      ASSERT_EQ(got.width, 32);
      ASSERT_EQ(got.height, 24);
      int worst = 0;
      for (size_t i = 0; i < size_t(32 * 24); ++i)
        for (int k = 0; k < 3; ++k) {
          int d = std::abs(int(got.bgra[i * 4 + size_t(2 - k)]) -
                           int(source[(size_t(n - 1) * 32 * 24 + i) * 3 + size_t(k)]));
          if (d > worst) worst = d;
        }
      if (c.lossless)
        EXPECT_EQ(worst, 0) << "frame " << n;
      else
        EXPECT_LE(worst, 24) << "frame " << n;
    }
  }
}

// Sound first: the video is the second track, and replacing a frame keeps the sound as it was.
TEST(MovieTest, SoundTrackFirstAndKeptThroughAReplace) {
  TempDir dir;
  dir.Write("m.mov", ReadAll(kData + "/ffmpeg-sound-first.mov"));
  std::vector<UInt8> source = ReadAll(kData + "/frames-32x24.rgb");
  std::vector<TestFrame> painted(5);
  for (TestFrame& f : painted) {
    f.width = 32;
    f.height = 24;
    f.bgra.assign(size_t(32) * 24 * 4, 0x77);
  }
  {
    TestMovieReader r(dir.Spec("m.mov"));
    ASSERT_EQ(r.Error(), noErr) << r.ErrorText();
    ASSERT_EQ(GetMovieTrackCount(r.movie()), 2);
    OSType type = 0;
    GetMediaHandlerDescription(GetTrackMedia(GetMovieIndTrack(r.movie(), 1)), &type, nullptr,
                               nullptr);
    EXPECT_EQ(type, SoundMediaType);
    EXPECT_EQ(FirstVideoTrack(r.movie()), GetMovieIndTrack(r.movie(), 2));
    EXPECT_EQ(r.CountFrames(), 5);
  }
  ReplaceInPlace(dir.Spec("m.mov"), painted, {2});
  TestMovieReader r(dir.Spec("m.mov"));
  ASSERT_EQ(r.Error(), noErr) << r.ErrorText();
  ASSERT_EQ(r.CountFrames(), 5);
  EXPECT_EQ(MaxDifference(r.ReadFrame(2), painted[1], false), 0);
  TestFrame first = r.ReadFrame(1);
  for (size_t i = 0; i < size_t(32 * 24); ++i)
    ASSERT_EQ(first.bgra[i * 4 + 2], source[i * 3]) << "pixel " << i;
  if (HaveTool("ffprobe")) {
    std::string probe = Output(
        "ffprobe -v error -show_entries stream=codec_type,nb_frames -of "
        "compact '" +
        dir.Path("m.mov") + "' 2>&1");
    EXPECT_NE(probe.find("codec_type=audio|nb_frames=1000"), std::string::npos) << probe;
  }
}

TEST(MovieTest, FfmpegGreyMovieWithPaddedRows) {
  FSSpec spec;
  FSMakeFSSpecFromPath((kData + "/ffmpeg-grey.mov").c_str(), &spec);
  TestMovieReader r(spec);
  ASSERT_EQ(r.Error(), noErr) << r.ErrorText();
  ASSERT_EQ(r.CountFrames(), 2);
  std::vector<UInt8> rgb = ReadAll(kData + "/frames-grey-31x24.rgb");
  ASSERT_EQ(rgb.size(), size_t(31 * 24 * 3 * 2));
  for (SInt32 n = 1; n <= 2; ++n) {
    TestFrame got = r.ReadFrame(n);
    ASSERT_EQ(got.width, 31);
    for (size_t i = 0; i < size_t(31 * 24); ++i)
      for (int k = 0; k < 3; ++k)
        ASSERT_EQ(got.bgra[i * 4 + size_t(2 - k)],
                  rgb[(size_t(n - 1) * 31 * 24 + i) * 3 + size_t(k)])
            << "frame " << n << " pixel " << i;
  }
}

// --- Damage ----------------------------------------------------------------------------------

// Offset of the body of the first atom of a type, found by walking the tree from the top.
size_t FindAtom(const std::vector<UInt8>& f, UInt32 type) {
  for (size_t i = 4; i + 4 <= f.size(); ++i)
    if (ReadBE32(&f[i]) == type) return i + 4;
  return 0;
}

TEST(MovieTest, DamageIsNamed) {
  std::vector<UInt8> good = ReadAll(kData + "/ffmpeg-qtrle24.mov");
  ASSERT_FALSE(good.empty());
  struct Case {
    const char* what;
    std::function<void(std::vector<UInt8>&)> damage;
    const char* words;
  };
  const Case cases[] = {
      {"sizes table count",
       [](auto& f) { WriteBE32(&f[FindAtom(f, moov::kSampleSizes) + 8], 9999); },
       "'stsz' count 9,999, room for 5"},
      {"chunk offset past the end",
       [](auto& f) { WriteBE32(&f[FindAtom(f, moov::kChunkOffsets) + 8], 0x00FFFFFF); },
       "past the end of the file"},
      {"time scale zero", [](auto& f) { WriteBE32(&f[FindAtom(f, moov::kMovieHeader) + 12], 0); },
       "'mvhd' time scale 0"},
      {"codec nobody has",
       [](auto& f) { WriteBE32(&f[FindAtom(f, moov::kSampleDescriptions) + 12], 0x7A7A7A7A); },
       "codec 'zzzz', which is not available"},
      {"no movie atom", [](auto& f) { WriteBE32(&f[FindAtom(f, moov::kMovie) - 4], moov::kFree); },
       "no movie atom 'moov'"},
      {"truncated", [](auto& f) { f.resize(f.size() - 40); }, "left"},
      {"time table short", [](auto& f) { WriteBE32(&f[FindAtom(f, moov::kTimeToSample) + 8], 2); },
       "'stts' covers 2 samples, 5 in 'stsz'"},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<UInt8> bytes = good;
    c.damage(bytes);
    dir.Write("bad.mov", bytes);
    TestMovieReader r(dir.Spec("bad.mov"));
    if (r.Error() != noErr) {
      EXPECT_NE(r.ErrorText().find(c.words), std::string::npos) << r.ErrorText();
      EXPECT_EQ(r.movie(), nullptr);
      continue;
    }
    // FFmpeg reads what our reader refuses; ours still names the damage.
    MovieData data;
    ErrorText why;
    auto read = [&](SInt64 offset, void* buffer, size_t count) {
      if (offset < 0 || size_t(offset) + count > bytes.size()) return false;
      std::memcpy(buffer, bytes.data() + offset, count);
      return true;
    };
    EXPECT_FALSE(ReadMovieFile(SInt64(bytes.size()), read, data, why));
    EXPECT_NE(std::string(why.c_str()).find(c.words), std::string::npos) << why.c_str();
  }
}

// Our own codecs in a file that ends inside its fifth and last frame, the movie atom first (as
// ffmpeg's faststart writes it): our reader takes the 4 frames before it, with their pixels, and
// says where the file is cut.
TEST(MovieTest, OurCodecsCutShortAreTheFramesBeforeTheCut) {
  const std::vector<UInt8> source = ReadAll(kData + "/frames-32x24.rgb");
  ASSERT_EQ(source.size(), size_t(32 * 24 * 3 * 5));
  for (const char* file : {"cut-raw24.mov", "cut-qtrle24.mov"}) {
    SCOPED_TRACE(file);
    const std::vector<UInt8> bytes = ReadAll(kData + "/" + file);
    auto reader = [](const std::vector<UInt8>& b) {
      return [&b](SInt64 offset, void* buffer, size_t count) {
        if (offset < 0 || size_t(offset) + count > b.size()) return false;
        std::memcpy(buffer, b.data() + offset, count);
        return true;
      };
    };
    MovieData data;
    ErrorText why;
    ASSERT_TRUE(ReadMovieFile(SInt64(bytes.size()), reader(bytes), data, why)) << why.c_str();
    ASSERT_EQ(data.tracks.size(), 1u);
    EXPECT_EQ(data.tracks[0].cutShortAfter, 4u);
    EXPECT_EQ(data.tracks[0].samples.size(), 4u);
    EXPECT_EQ(TrackDuration(data, data.tracks[0]), SInt64(4) * data.timeScale / 5);

    FSSpec spec;
    FSMakeFSSpecFromPath((kData + "/" + file).c_str(), &spec);
    TestMovieReader r(spec);
    ASSERT_EQ(r.Error(), noErr) << r.ErrorText();
    EXPECT_EQ(GetMovieCutShortAfter(r.movie()), 4);
    ASSERT_EQ(r.CountFrames(), 4);
    for (SInt32 n = 4; n >= 1; --n) {
      const TestFrame got = r.ReadFrame(n);
      ASSERT_EQ(got.width, 32);
      for (size_t i = 0; i < size_t(32 * 24); ++i)
        for (int k = 0; k < 3; ++k)
          ASSERT_EQ(got.bgra[i * 4 + size_t(2 - k)],
                    source[(size_t(n - 1) * 32 * 24 + i) * 3 + size_t(k)])
              << "frame " << n << " pixel " << i;
    }

    // Ours to write back, as a movie our reader reads: a frame painted and saved in place.
    TempDir dir;
    dir.Write("m.mov", bytes);
    std::vector<TestFrame> painted(4);
    for (TestFrame& f : painted) {
      f.width = 32;
      f.height = 24;
      f.bgra.assign(size_t(32) * 24 * 4, 0x77);
    }
    ReplaceInPlace(dir.Spec("m.mov"), painted, {2});
    TestMovieReader again(dir.Spec("m.mov"));
    ASSERT_EQ(again.Error(), noErr) << again.ErrorText();
    EXPECT_EQ(again.CountFrames(), 4);
    EXPECT_EQ(MaxDifference(again.ReadFrame(2), painted[1], false), 0);
    EXPECT_EQ(again.ReadFrame(4).bgra, r.ReadFrame(4).bgra);
  }
}

// A codec of other programs (PNG) opens through FFmpeg, with its frames.
TEST(MovieTest, OtherCodecsOpenThroughFfmpeg) {
  FSSpec spec;
  FSMakeFSSpecFromPath((kData + "/ffmpeg-png.mov").c_str(), &spec);
  TestMovieReader png(spec);
  ASSERT_EQ(png.Error(), noErr) << png.ErrorText();
  ASSERT_EQ(png.CountFrames(), 2);
  std::vector<UInt8> source = ReadAll(kData + "/frames-32x24.rgb");
  for (SInt32 n = 1; n <= 2; ++n) {
    TestFrame got = png.ReadFrame(n);
    ASSERT_EQ(got.width, 32);
    for (size_t i = 0; i < size_t(32 * 24); ++i)
      for (int k = 0; k < 3; ++k)
        ASSERT_EQ(got.bgra[i * 4 + size_t(2 - k)],
                  source[(size_t(n - 1) * 32 * 24 + i) * 3 + size_t(k)])
            << "frame " << n << " pixel " << i;
  }
}

// Every prefix of a movie, its movie atom last or first, opens or fails with words; none
// crashes (sanitizers watch).
TEST(MovieTest, EveryTruncationFailsCleanly) {
  for (const char* file : {"ffmpeg-qtrle24.mov", "cut-qtrle24.mov"}) {
    std::vector<UInt8> good = ReadAll(kData + "/" + file);
    ASSERT_FALSE(good.empty()) << file;
    for (size_t n = 0; n < good.size(); n += 7) {
      MovieData data;
      ErrorText why;
      auto read = [&](SInt64 offset, void* buffer, size_t count) {
        if (offset < 0 || size_t(offset) + count > n) return false;
        std::memcpy(buffer, good.data() + offset, count);
        return true;
      };
      if (!ReadMovieFile(SInt64(n), read, data, why)) {
        EXPECT_FALSE(why.empty()) << n;
      }
    }
  }
}

// Samples past the end of the file: from one on, all of them (a file cut short) is the samples
// before it, its edit ending with them; one alone before others inside it, or the first, is
// damage named by the sample.
TEST(MovieFileTest, SamplesPastTheEndCutTheTrackOrAreDamage) {
  constexpr SInt64 kFile = 1000, kPast = 5000;
  struct Case {
    SInt64 offsets[3];
    size_t held;        // 0: refused
    const char* words;  // why it is refused
  };
  const Case cases[] = {
      {{100, 200, 300}, 3, ""},
      {{100, 200, 990}, 2, ""},  // the last sample ends past the end
      {{100, kPast, kPast + 32}, 1, ""},
      {{100, kPast, 300},
       0,
       "track 1: sample 2 of 32 bytes at offset 5,000, past the end of the "
       "file (1,000 bytes)"},
      {{kPast, kPast + 32, kPast + 64}, 0, "track 1: sample 1 of 32 bytes at offset 5,000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.offsets[1]);
    MovieData m;
    m.timeScale = 600;
    MovieTrackData t;
    t.mediaType = moov::kVideoMedia;
    t.width = 4 << 16;
    t.height = 2 << 16;
    std::vector<UInt8> desc(86, 0);
    WriteBE32(&desc[0], 86);
    WriteBE32(&desc[4], kRawCodecType);
    WriteBE16(&desc[14], 1);
    WriteBE16(&desc[32], 4);
    WriteBE16(&desc[34], 2);
    WriteBE16(&desc[82], 32);
    t.descriptions.push_back(desc);
    for (SInt64 offset : c.offsets) {
      MovieSample s;
      s.offset = offset;
      s.size = 32;
      s.duration = 20;
      t.samples.push_back(s);
    }
    t.mediaDuration = 60;
    t.hasEdits = true;
    t.edits.push_back(MovieEdit{60, 0, 0x10000});
    m.tracks.push_back(t);
    const std::vector<UInt8> atom = BuildMovieAtom(m);
    MovieData back;
    ErrorText why;
    const bool read = ParseMovieAtom(atom.data() + 8, atom.size() - 8, kFile, back, why);
    if (c.held == 0) {
      EXPECT_FALSE(read);
      EXPECT_NE(std::string(why.c_str()).find(c.words), std::string::npos) << why.c_str();
      continue;
    }
    ASSERT_TRUE(read) << why.c_str();
    const MovieTrackData& got = back.tracks[0];
    EXPECT_EQ(got.samples.size(), c.held);
    EXPECT_EQ(got.cutShortAfter, c.held == 3 ? 0u : UInt32(c.held));
    EXPECT_EQ(got.mediaDuration, SInt64(20 * c.held));
    ASSERT_EQ(got.edits.size(), 1u);
    EXPECT_EQ(got.edits[0].duration, SInt64(20 * c.held));
  }
}

TEST(MovieFileTest, WideChunkOffsetsRoundTrip) {
  MovieData m;
  m.timeScale = 600;
  MovieTrackData t;
  t.mediaType = moov::kVideoMedia;
  t.width = 4 << 16;
  t.height = 2 << 16;
  std::vector<UInt8> desc(86, 0);
  WriteBE32(&desc[0], 86);
  WriteBE32(&desc[4], kRawCodecType);
  WriteBE16(&desc[14], 1);
  WriteBE16(&desc[32], 4);
  WriteBE16(&desc[34], 2);
  WriteBE16(&desc[82], 32);
  t.descriptions.push_back(desc);
  const SInt64 far = SInt64(5) << 32;
  for (int i = 0; i < 3; ++i) {
    MovieSample s;
    s.offset = far + i * 32;
    s.size = 32;
    s.duration = 20;
    s.sync = i != 1;
    t.samples.push_back(s);
  }
  t.mediaDuration = 60;
  m.tracks.push_back(t);
  std::vector<UInt8> atom = BuildMovieAtom(m);
  ASSERT_NE(FindAtom(atom, moov::kChunkOffsets64), 0u);
  MovieData back;
  ErrorText why;
  ASSERT_TRUE(ParseMovieAtom(atom.data() + 8, atom.size() - 8, far + 1000, back, why))
      << why.c_str();
  ASSERT_EQ(back.tracks.size(), 1u);
  ASSERT_EQ(back.tracks[0].samples.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(back.tracks[0].samples[size_t(i)].offset, far + i * 32);
    EXPECT_EQ(back.tracks[0].samples[size_t(i)].sync, i != 1);
  }
  EXPECT_EQ(back.tracks[0].mediaDuration, 60);
}

}  // namespace

namespace {

struct TestClock : ToolboxClockSource {
  UInt32 ticks = 1000;
  UInt32 Ticks() override { return ticks; }
  UInt32 Milliseconds() override { return ticks * 50 / 3; }
  UInt32 SecondsSince1904() override { return 0; }
  SInt64 UtcSecondsSince1970() override { return 0; }
};

// Four frames at 2 a second, played by the controller on a clock the test moves.
TEST(MovieControllerTest, PlaysLoopsAndStopsAtTheEnd) {
  TempDir dir;
  std::vector<TestFrame> clip = MakeClip(64, 48, 4);
  MovieSettings s;
  s.framesPerSecond = 2;
  WriteTestMovie(dir.Spec("m.mov"), clip, s);
  TestMovieReader r(dir.Spec("m.mov"));
  ASSERT_EQ(r.Error(), noErr) << r.ErrorText();
  FrameWorld port(64 + 10, 48 + 20);
  SetMovieGWorld(r.movie(), port.world(), nullptr);
  TestClock clock;
  SetToolboxClockSource(&clock);
  Rect at{20, 10, 0, 0};
  MovieController mc = NewMovieController(r.movie(), &at, mcTopLeftMovie);
  ASSERT_NE(mc, nullptr);
  Rect box;
  GetMovieBox(r.movie(), &box);
  EXPECT_EQ(box.left, 10);
  EXPECT_EQ(box.top, 20);
  EXPECT_EQ(box.right, 74);
  // The frame shown in the port's box, as a frame number (0: none of the clip's).
  auto shown = [&]() {
    TestFrame f = port.Frame();
    for (size_t n = 0; n < clip.size(); ++n) {
      bool same = true;
      for (int y = 0; y < 48 && same; ++y)
        same = std::memcmp(f.At(10, y + 20), clip[n].At(0, y), 64 * 4) == 0;
      if (same) return int(n + 1);
    }
    return 0;
  };
  EventRecord idle{};
  for (bool looping : {true, false}) {
    SCOPED_TRACE(looping ? "looping" : "once");
    ASSERT_EQ(MCDoAction(mc, mcActionSetLooping, reinterpret_cast<void*>(intptr_t(looping))),
              noErr);
    TimeValue start = 0;
    ASSERT_EQ(MCDoAction(mc, mcActionGoToTime, &start), noErr);
    ASSERT_EQ(MCDoAction(mc, mcActionPlay, reinterpret_cast<void*>(intptr_t(0x10000))), noErr);
    MCIsPlayerEvent(mc, &idle);  // starts the clock
    EXPECT_EQ(shown(), 1);
    clock.ticks += 30;  // half a second: the second frame
    EXPECT_EQ(MCIsPlayerEvent(mc, &idle), 0);
    EXPECT_EQ(shown(), 2);
    clock.ticks += 60;  // the fourth
    MCIsPlayerEvent(mc, &idle);
    EXPECT_EQ(shown(), 4);
    clock.ticks += 60;  // past the end: round to the second again, or held on the last
    MCIsPlayerEvent(mc, &idle);
    EXPECT_EQ(shown(), looping ? 2 : 4);
  }
  DisposeMovieController(mc);
  SetToolboxClockSource(nullptr);
}

TEST(MovieControllerTest, NoVideoOutputAndTheCodecList) {
  GWorldPtr gw = reinterpret_cast<GWorldPtr>(1);
  EXPECT_EQ(QTVideoOutputGetGWorld(nullptr, &gw), invalidComponentID);
  EXPECT_EQ(gw, nullptr);
  CodecNameSpecList* list = nullptr;
  ASSERT_EQ(GetCodecNameList(&list, 1), noErr);
  const std::pair<CodecType, const char*> codecs[] = {{kRawCodecType, "None"},
                                                      {kAnimationCodecType, "Animation"},
                                                      {kPhotoJpegCodecType, "Photo - JPEG"},
                                                      {kProRes422CodecType, "Apple ProRes 422"},
                                                      {kProRes4444CodecType, "Apple ProRes 4444"},
                                                      {kDnxhrCodecType, "Avid DNxHR"},
                                                      {kPngCodecType, "PNG"}};
  ASSERT_EQ(list->count, SInt16(std::size(codecs)));
  for (size_t i = 0; i < std::size(codecs); ++i) {
    EXPECT_EQ(list->list[i].cType, codecs[i].first);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(list->list[i].typeName + 1),
                          list->list[i].typeName[0]),
              codecs[i].second);
  }
  EXPECT_EQ(DisposeCodecNameList(list), noErr);
}

}  // namespace
