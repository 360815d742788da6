// Our AVI files as ffprobe and ffmpeg see them, and ffmpeg's uncompressed AVIs of video size as we
// read them: stream fields, frame counts and every pixel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "media/AviFile.h"
#include "tests/platform/toolbox/TempDir.h"

namespace {

// Error output is joined to the normal output so that it appears in failure messages. The exit
// status is not passed on: a command that failed shows by the missing lines or files that the
// callers check for. A pipe that does not open gives an empty string.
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

// With `opaque` every fourth byte is 255, which is what ffmpeg decodes as alpha from a 24-bit
// file. Other bytes wrap at 256: byte 4 of frame 1 is 52 + 0 + 17 = 69.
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
  // Both rounds use the same file names, so each writes over the files of the one before.
  for (const Case c : {Case{32, "bgra"}, Case{24, "bgr24"}}) {
    SCOPED_TRACE(c.bits);
    const std::string path = dir.Path("ours.avi");
    AviWriter writer(path, "ours.avi", 720, 486, c.bits, 30000, 1001);
    std::vector<UInt8> all;
    for (UInt32 k = 0; k < 10; ++k) {
      const std::vector<UInt8> frame = Pattern(720, 486, k, c.bits == 24);
      writer.WriteFrame(frame.data(), 720 * 4);
      // Gathers the source frames end to end, the layout of ffmpeg's rawvideo output.
      all.insert(all.end(), frame.begin(), frame.end());
    }
    // Has to come before ffprobe runs, which needs the completed file.
    writer.Finish();
    // nb_frames is the count the file declares, while -count_frames makes ffprobe decode the
    // stream for nb_read_frames; asking for both catches a header that disagrees with the frames.
    const std::string probe = Shell(
        "ffprobe -v error -count_frames -select_streams v:0 -show_entries "
        "stream=codec_name,width,height,pix_fmt,r_frame_rate,nb_frames,nb_read_frames "
        "-of default=noprint_wrappers=1 '" +
        path + "'");
    // Matched with the line end, so that width=720 does not accept width=7200.
    for (const std::string& line :
         {std::string("codec_name=rawvideo"), std::string("width=720"), std::string("height=486"),
          "pix_fmt=" + std::string(c.pixFmt), std::string("r_frame_rate=30000/1001"),
          std::string("nb_frames=10"), std::string("nb_read_frames=10")})
      EXPECT_NE(probe.find(line + "\n"), std::string::npos) << line << " in\n" << probe;
    const std::string decoded = dir.Path("ours.bgra");
    Shell("ffmpeg -v error -y -i '" + path + "' -f rawvideo -pix_fmt bgra '" + decoded + "'");
    // A plain == keeps a failure from printing about 14 million bytes.
    EXPECT_TRUE(FileBytes(decoded) == all) << "ffmpeg decodes other pixels";
  }
}

TEST(AviPeer, FfmpegsAvisOfVideoSizeReadToItsPixels) {
  TempDir dir;
  for (const char* pixFmt : {"bgr24", "bgra"}) {
    SCOPED_TRACE(pixFmt);
    const std::string path = dir.Path(std::string(pixFmt) + ".avi");
    // The pictures come from ffmpeg's own generator, so our writer has no part in this test.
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
    // A frame is 720 * 486 * 4 = 1,399,680 bytes. This also stops the test when ffmpeg wrote
    // nothing, before want is indexed.
    ASSERT_EQ(want.size(), frameBytes * 10);
    std::vector<UInt8> got;
    for (UInt32 k = 0; k < 10; ++k) {
      reader.ReadFrame(k, got);
      EXPECT_TRUE(std::equal(got.begin(), got.end(), want.begin() + ptrdiff_t(k * frameBytes)))
          << "frame " << k;
    }
  }
}

// A codec's frames in our file: ffmpeg's MS Video 1 frames (a key frame every third) copied into
// an AVI of ours with their format decode in ffmpeg to the pixels of its own file.
TEST(AviPeer, FfmpegDecodesTheCodecFramesWeWrite) {
  TempDir dir;
  const std::string theirs = dir.Path("msvc.avi"), ours = dir.Path("ours.avi");
  Shell(
      "ffmpeg -v error -y -f lavfi -i testsrc2=size=64x48:rate=12 -frames:v 7 -c:v msvideo1 "
      "-g 3 '" +
      theirs + "'");
  // With true the reader opens a codec's file, whose compression it would otherwise refuse. It
  // serves only to locate the frames; nothing is decoded here.
  const AviReader source(theirs, "msvc.avi", true);
  ASSERT_EQ(source.Info().compression, OSType('MSVC'));
  ASSERT_EQ(source.Info().frames.size(), 7u);
  const std::vector<UInt8> bytes = FileBytes(theirs);
  // The key frames as ffmpeg's index marks them, in frame order.
  std::vector<bool> keys;
  const std::string tag = "idx1";
  const auto index = std::search(bytes.begin(), bytes.end(), tag.begin(), tag.end());
  ASSERT_NE(index, bytes.end());
  auto le32 = [&](size_t at) {
    return UInt32(bytes[at]) | UInt32(bytes[at + 1]) << 8 | UInt32(bytes[at + 2]) << 16 |
           UInt32(bytes[at + 3]) << 24;
  };
  const size_t at = size_t(index - bytes.begin());
  // Entries are 16 bytes: tag, flags, offset, size. The index's length stands 4 bytes after its
  // tag and its entries begin at 8. Flag 0x10 marks a key frame, and only "dc" entries, compressed
  // video, are counted.
  for (size_t e = at + 8; e + 16 <= at + 8 + le32(at + 4); e += 16)
    if (std::string(bytes.begin() + ptrdiff_t(e) + 2, bytes.begin() + ptrdiff_t(e) + 4) == "dc")
      keys.push_back((le32(e + 4) & 0x10) != 0);
  // One flag a frame, so that keys[k] below belongs to frame k.
  ASSERT_EQ(keys.size(), 7u);
  ASSERT_TRUE(keys[0]);
  // Proves that the copy holds both kinds of frame, so the key flag is really put to use.
  ASSERT_FALSE(keys[1]);

  // The format ffmpeg's decoder needs: 64 x 48, 16 bits, 'MSVC'.
  std::vector<UInt8> format(40, 0);
  // Header size, width and height as the first three 32-bit fields, lowest byte first: 64 is
  // stored as 64, 0, 0, 0.
  const UInt32 words[] = {40, 64, 48};
  for (size_t i = 0; i < 3; ++i)
    for (int b = 0; b < 4; ++b) format[i * 4 + size_t(b)] = UInt8(words[i] >> (8 * b));
  // Both are 16-bit fields, one plane and 16 bits a pixel; their high bytes stay 0.
  format[12] = 1, format[14] = 16;
  format[16] = 'M', format[17] = 'S', format[18] = 'V', format[19] = 'C';
  AviWriter writer(ours, "ours.avi", 64, 48, format, 'MSVC', 12, 1);
  for (size_t k = 0; k < 7; ++k) {
    // The offset counts from the start of the file, so it indexes the bytes directly.
    const AviFrameRef& f = source.Info().frames[k];
    // The compressed bytes go over unchanged, each with its own key flag.
    writer.WriteCompressed(bytes.data() + f.offset, f.size, keys[k]);
  }
  writer.Finish();

  const std::string probe = Shell(
      "ffprobe -v error -count_frames -select_streams v:0 -show_entries "
      "stream=codec_name,width,height,r_frame_rate,nb_read_frames -of default=noprint_wrappers=1 "
      "'" +
      ours + "'");
  for (const char* line :
       {"codec_name=msvideo1", "width=64", "height=48", "r_frame_rate=12/1", "nb_read_frames=7"})
    EXPECT_NE(probe.find(std::string(line) + "\n"), std::string::npos) << line << " in\n" << probe;
  const std::string theirsDecoded = dir.Path("msvc.bgra"), oursDecoded = dir.Path("ours.bgra");
  Shell("ffmpeg -v error -y -i '" + theirs + "' -f rawvideo -pix_fmt bgra '" + theirsDecoded + "'");
  Shell("ffmpeg -v error -y -i '" + ours + "' -f rawvideo -pix_fmt bgra '" + oursDecoded + "'");
  // The codec loses detail, so the reference is ffmpeg's decoding of its own file and not the
  // generated picture. 64 * 48 * 4 * 7 is 86,016 bytes; the size check keeps two empty results
  // from passing as equal.
  const std::vector<UInt8> want = FileBytes(theirsDecoded);
  ASSERT_EQ(want.size(), size_t(64 * 48 * 4 * 7));
  EXPECT_TRUE(FileBytes(oursDecoded) == want) << "ffmpeg decodes our copy to other pixels";
}

}  // namespace
