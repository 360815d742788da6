// Our AVI files as ffprobe and ffmpeg see them, and ffmpeg's uncompressed AVIs of video size as we
// read them: stream fields, frame counts and every pixel.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "media/AviFile.h"
#include "tests/platform/toolbox/TempDir.h"

namespace {

std::string Shell(const std::string& command) {
  std::string out;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return out;
  char buffer[4096];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  pclose(pipe);
  return out;
}

std::vector<UInt8> FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<UInt8> Pattern(SInt32 w, SInt32 h, UInt32 k, bool opaque) {
  std::vector<UInt8> p(size_t(w) * size_t(h) * 4);
  for (size_t i = 0; i < p.size(); ++i)
    p[i] = opaque && i % 4 == 3 ? 255 : UInt8(i * 13 + i / 2881 + k * 17);
  return p;
}

TEST(AviPeer, FfprobeAndFfmpegReadOurTenFramesOfVideoSize) {
  TempDir dir;
  struct Case {
    SInt32 bits;
    const char* pixFmt;
  };
  for (const Case c : {Case{32, "bgra"}, Case{24, "bgr24"}}) {
    SCOPED_TRACE(c.bits);
    const std::string path = dir.Path("ours.avi");
    AviWriter writer(path, "ours.avi", 720, 486, c.bits, 30000, 1001);
    std::vector<UInt8> all;
    for (UInt32 k = 0; k < 10; ++k) {
      const std::vector<UInt8> frame = Pattern(720, 486, k, c.bits == 24);
      writer.WriteFrame(frame.data(), 720 * 4);
      all.insert(all.end(), frame.begin(), frame.end());
    }
    writer.Finish();
    const std::string probe = Shell(
        "ffprobe -v error -count_frames -select_streams v:0 -show_entries "
        "stream=codec_name,width,height,pix_fmt,r_frame_rate,nb_frames,nb_read_frames "
        "-of default=noprint_wrappers=1 '" +
        path + "'");
    for (const std::string& line :
         {std::string("codec_name=rawvideo"), std::string("width=720"), std::string("height=486"),
          "pix_fmt=" + std::string(c.pixFmt), std::string("r_frame_rate=30000/1001"),
          std::string("nb_frames=10"), std::string("nb_read_frames=10")})
      EXPECT_NE(probe.find(line + "\n"), std::string::npos) << line << " in\n" << probe;
    const std::string decoded = dir.Path("ours.bgra");
    Shell("ffmpeg -v error -y -i '" + path + "' -f rawvideo -pix_fmt bgra '" + decoded + "'");
    EXPECT_TRUE(FileBytes(decoded) == all) << "ffmpeg decodes other pixels";
  }
}

TEST(AviPeer, FfmpegsAvisOfVideoSizeReadToItsPixels) {
  TempDir dir;
  for (const char* pixFmt : {"bgr24", "bgra"}) {
    SCOPED_TRACE(pixFmt);
    const std::string path = dir.Path(std::string(pixFmt) + ".avi");
    Shell(std::string("ffmpeg -v error -y -f lavfi -i testsrc2=size=720x486:rate=25 -frames:v 10 "
                      "-c:v rawvideo -pix_fmt ") +
          pixFmt + " '" + path + "'");
    const std::string decoded = dir.Path(std::string(pixFmt) + ".bgra");
    Shell("ffmpeg -v error -y -i '" + path + "' -f rawvideo -pix_fmt bgra '" + decoded + "'");
    const std::vector<UInt8> want = FileBytes(decoded);
    AviReader reader(path, "ffmpeg.avi");
    ASSERT_EQ(reader.Info().frames.size(), 10u);
    EXPECT_EQ(reader.Info().timeBase.rate, 25u);
    EXPECT_EQ(reader.Info().timeBase.scale, 1u);
    const size_t frameBytes = 720 * 486 * 4;
    ASSERT_EQ(want.size(), frameBytes * 10);
    std::vector<UInt8> got;
    for (UInt32 k = 0; k < 10; ++k) {
      reader.ReadFrame(k, got);
      EXPECT_TRUE(std::equal(got.begin(), got.end(), want.begin() + ptrdiff_t(k * frameBytes)))
          << "frame " << k;
    }
  }
}

}  // namespace
