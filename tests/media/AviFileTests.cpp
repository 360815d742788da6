// AVI files: time bases, our writer read back at both depths, files ffmpeg wrote (24, 32, 8 bits
// with a palette and 16 bits 555), the importer making clips, and damaged files.
#include "media/AviFile.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "media/MediaImport.h"
#include "tests/base/RecordingMessageBoxService.h"
#include "tests/clip/ClipTestSupport.h"

namespace {

// A file that cannot be opened comes back as an empty vector, so callers that slice the result
// check its size first. Binary mode keeps the bytes unchanged on Windows too.
std::vector<UInt8> FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Frame k of a w x h picture as top-down BGRA, alpha included.
std::vector<UInt8> Pattern(SInt32 w, SInt32 h, UInt32 k) {
  std::vector<UInt8> p(size_t(w) * size_t(h) * 4);
  // The sum wraps at 256. Since i * 7 alone repeats every 256 bytes, i / 4093 shifts the pattern
  // slowly along the picture, and k * 29 sets frames apart: byte 3 of frame 1 is 21 + 0 + 29 = 50,
  // of frame 0 it is 21. A swapped row, channel or frame therefore shows up in a comparison.
  for (size_t i = 0; i < p.size(); ++i) p[i] = UInt8(i * 7 + i / 4093 + k * 29);
  return p;
}

// What a 24-bit file gives back: it stores no alpha, so the reader fills in 255. The vector is
// taken by value, which leaves the caller's pattern as it was.
std::vector<UInt8> Opaque(std::vector<UInt8> p) {
  for (size_t i = 3; i < p.size(); i += 4) p[i] = 255;
  return p;
}

// Writes frames 0 to frames - 1 of Pattern and closes the file before returning, so callers can
// open or read it at once. The source rows are w * 4 bytes at either depth; dropping the alpha for
// 24 bits is the writer's work.
void WriteAvi(const std::string& path, SInt32 w, SInt32 h, SInt32 bits, UInt32 frames,
              UInt32 rate = 30000, UInt32 scale = 1001) {
  AviWriter writer(path, "t.avi", w, h, bits, rate, scale);
  for (UInt32 k = 0; k < frames; ++k) writer.WriteFrame(Pattern(w, h, k).data(), size_t(w) * 4);
  writer.Finish();
}

// Rates given over a base of 1,000,000 are rounded to hundredths of a frame a second, while other
// bases must pass through unchanged.
TEST(AviTimeBase, MicrosecondBasesBecomeHundredths) {
  struct Case {
    UInt32 rate, scale, wantRate, wantScale;
  };
  // 1000000 / 33367 is 29.9697, hence 2997 / 100, and 1000000 / 3 rounds down to 33333333 / 100.
  // 66666 gives 15.00015 and is expected as plain 15 / 1, not 1500 / 100, whereas an exact 10 or
  // 25 keeps the scale of 100.
  const Case cases[] = {
      {1000000, 66666, 15, 1},
      {1000000, 33367, 2997, 100},
      {1000000, 100000, 1000, 100},
      {1000000, 40000, 2500, 100},
      {1000000, 512, 195313, 100} /* 195312.5: halves go up */,
      {1000000, 3, 33333333, 100},
      {30000, 1001, 30000, 1001},
      {25, 1, 25, 1},
  };
  for (const Case& c : cases) {
    const AviTimeBase t = AdjustAviTimeBase(c.rate, c.scale);
    EXPECT_EQ(t.rate, c.wantRate) << c.rate << "/" << c.scale;
    EXPECT_EQ(t.scale, c.wantScale) << c.rate << "/" << c.scale;
  }
}

TEST(AviFile, TenFramesOfVideoSizeReadBackAtBothDepths) {
  TempDir dir;
  for (SInt32 bits : {24, 32}) {
    SCOPED_TRACE(bits);
    const std::string path = dir.Path("ten" + std::to_string(bits) + ".avi");
    WriteAvi(path, 720, 486, bits, 10);
    AviReader reader(path, "ten.avi");
    const AviInfo& info = reader.Info();
    EXPECT_EQ(info.width, 720);
    EXPECT_EQ(info.height, 486);
    EXPECT_EQ(info.bitCount, bits);
    // Our writer stores the rows bottom-up although it is handed them top-down, so the pixel
    // comparisons below also prove that the reader turns them back.
    EXPECT_FALSE(info.topDown);
    EXPECT_EQ(info.frames.size(), 10u);
    EXPECT_EQ(info.timeBase.rate, 30000u);
    EXPECT_EQ(info.timeBase.scale, 1001u);
    std::vector<UInt8> got;
    // The first, a middle and the last frame, all read into the same vector: ReadFrame has to
    // replace what the frame before left there.
    for (UInt32 k : {0u, 4u, 9u}) {
      reader.ReadFrame(k, got);
      const std::vector<UInt8> want = Pattern(720, 486, k);
      EXPECT_EQ(got, bits == 32 ? want : Opaque(want)) << k;
    }
    reader.ReadFrame(99, got);  // past the end: the last frame
    EXPECT_EQ(got, bits == 32 ? Pattern(720, 486, 9) : Opaque(Pattern(720, 486, 9)));
  }
}

TEST(AviFile, TheWriterRefusesWhatAnAviCannotHold) {
  TempDir dir;
  struct Case {
    SInt32 width, height, bits;
    UInt32 rate, scale;
    const char* words;
  };
  // One case for each limit: a side below 1, a side above 32767, a depth other than 24 or 32, and
  // a rate of 0. Numbers in the messages carry thousands separators, so 40000 appears as 40,000.
  const Case cases[] = {
      {0, 5, 32, 25, 1, "picture of 0 x 5 pixels, 1 to 32767 a side allowed"},
      {5, 40000, 32, 25, 1, "picture of 5 x 40,000 pixels"},
      {5, 5, 16, 25, 1, "16 bits a pixel, 24 or 32 allowed"},
      {5, 5, 24, 0, 1, "rate 0 / scale 1, both above 0 allowed"},
  };
  for (const Case& c : cases) {
    // The constructor alone must throw: no frame is written and Finish is not called.
    const Thrown t = ThrownError(
        [&] { AviWriter(dir.Path("w.avi"), "w.avi", c.width, c.height, c.bits, c.rate, c.scale); });
    // The message is searched, not compared whole, because some of the expected words stop before
    // its end.
    EXPECT_NE(t.why.find("AVI \"w.avi\": " + std::string(c.words)), std::string::npos) << t.why;
  }
}

TEST(AviFile, RowsOfOddWidthArePaddedToFourBytes) {
  TempDir dir;
  WriteAvi(dir.Path("odd.avi"), 5, 3, 24, 1);
  const std::vector<UInt8> bytes = FileBytes(dir.Path("odd.avi"));
  // 5 pixels of 3 bytes pad to 16 a row: the frame chunk holds 48 bytes.
  const std::string text(bytes.begin(), bytes.end());
  // The first "00db" is the frame's chunk, as the index that repeats the tag comes after the
  // frames.
  const size_t chunk = text.find("00db");
  ASSERT_NE(chunk, std::string::npos);
  // The chunk's length follows its tag as four bytes, lowest first; 48 fits in the first of them.
  EXPECT_EQ(bytes[chunk + 4], 48);
  std::vector<UInt8> got;
  AviReader reader(dir.Path("odd.avi"), "odd.avi");
  reader.ReadFrame(0, got);
  // The padding byte at the end of each row must not slip into the pixels, which would shift every
  // row after the first one read.
  EXPECT_EQ(got, Opaque(Pattern(5, 3, 0)));
}

TEST(AviFile, FilesFfmpegWroteReadToItsPixels) {
  struct Case {
    const char* file;
    SInt32 width, height, bits;
    UInt32 frames, rate, scale;
  };
  // The two palette and 555 files cover depths that our writer refuses, so only files made
  // elsewhere can test them.
  const Case cases[] = {
      {"ffmpeg-bgr24-7x5", 7, 5, 24, 3, 25, 1},
      {"ffmpeg-bgra-6x4", 6, 4, 32, 2, 30000, 1001},
      {"vfw-pal8-32x24", 32, 24, 8, 6, 12, 1},
      {"vfw-rgb555-32x24", 32, 24, 16, 6, 12, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string base = std::string(VISTREL_MEDIA_DATA) + "/avi/" + c.file;
    AviReader reader(base + ".avi", c.file);
    const AviInfo& info = reader.Info();
    EXPECT_EQ(info.width, c.width);
    EXPECT_EQ(info.height, c.height);
    EXPECT_EQ(info.bitCount, c.bits);
    EXPECT_TRUE(info.topDown);  // ffmpeg stores uncompressed rows top-down (negative height)
    ASSERT_EQ(info.frames.size(), c.frames);
    EXPECT_EQ(info.timeBase.rate, c.rate);
    EXPECT_EQ(info.timeBase.scale, c.scale);
    const std::vector<UInt8> all = FileBytes(base + ".bgra");  // ffmpeg's own decoding
    const size_t frameBytes = size_t(c.width) * size_t(c.height) * 4;
    // Stops here when the decoded file is missing or short, since the slices below would otherwise
    // run past its end.
    ASSERT_EQ(all.size(), frameBytes * c.frames);
    for (UInt32 k = 0; k < c.frames; ++k) {
      std::vector<UInt8> got;
      reader.ReadFrame(k, got);
      // Frame k lies at k * frameBytes in the raw file: for 7 x 5 a frame is 140 bytes, so frame 2
      // is bytes 280 to 419.
      EXPECT_EQ(got, std::vector<UInt8>(all.begin() + ptrdiff_t(k * frameBytes),
                                        all.begin() + ptrdiff_t((k + 1) * frameBytes)))
          << k;
    }
  }
}

// Clip tests that open AVI files through the importers, which have to be registered before
// NewClipFromMediaFile is called.
class AviFootageTest : public ClipTest {
 protected:
  void SetUp() override {
    ClipTest::SetUp();
    RegisterMediaImporters();
  }
};

TEST_F(AviFootageTest, AnAviBecomesAClipOfItsSizeCountRateAndPixels) {
  WriteAvi(mDir.Path("clip.avi"), 9, 4, 32, 3, 25, 1);
  // Also a seed of the AVI importer's fuzz target: the one seed this writer made.
  EXPECT_EQ(FileBytes(mDir.Path("clip.avi")),
            FileBytes(std::string(VISTREL_MEDIA_DATA) + "/avi/written-9x4.avi"));
  std::unique_ptr<Clip> clip(NewClipFromMediaFile(mDir.Spec("clip.avi")));
  // Clip frames count from 1 and Pattern's from 0, so clip frame 3 is compared with Pattern frame
  // 2 below.
  EXPECT_TRUE((clip->GetFrameRange() == ClipFrameRange{false, 1, 3}));
  // The AVI's rate becomes the time scale and its scale the duration of a frame: 25 / 1 is 25
  // units a second, one unit a frame.
  EXPECT_EQ(clip->GetTimeScale(), 25);
  EXPECT_EQ(clip->GetFrameDuration(), 1);
  EXPECT_EQ(PortBytes(clip->GetFrame(1)), Pattern(9, 4, 0));
  EXPECT_EQ(PortBytes(clip->GetFrame(3)), Pattern(9, 4, 2));
}

TEST_F(AviFootageTest, FfmpegsAviHoldsTheFramesOfItsMovie) {
  // Both made by ffmpeg from the same ten lossless frames (tests/data/media/footage/README.md).
  const std::string folder = std::string(VISTREL_MEDIA_DATA) + "/footage/";
  FSSpec avi, mov;
  FSMakeFSSpecFromPath((folder + "anim.avi").c_str(), &avi);
  FSMakeFSSpecFromPath((folder + "anim.mov").c_str(), &mov);
  std::unique_ptr<Clip> fromAvi(NewClipFromMediaFile(avi));
  // The movie is opened directly as a Clip of type 'MooV', so the two sides reach their pixels by
  // different readers.
  std::unique_ptr<Clip> fromMov(new Clip(mov, OSType('MooV')));
  EXPECT_TRUE((fromAvi->GetFrameRange() == ClipFrameRange{false, 1, 10}));
  EXPECT_EQ(fromAvi->GetFrameRate(), 10.0);
  for (SInt32 n : {1, 5, 10})
    EXPECT_EQ(PortBytes(fromAvi->GetFrame(n)), PortBytes(fromMov->GetFrame(n))) << n;
}

// Our reader's words (Windows imports through Video for Windows, whose words are its own).
TEST(AviFile, DamagedFilesSayWhatIsWrong) {
  TempDir dir;
  WriteAvi(dir.Path("good.avi"), 2, 2, 32, 2);
  const std::vector<UInt8> good = FileBytes(dir.Path("good.avi"));
  const std::vector<UInt8> pal8 =
      FileBytes(std::string(VISTREL_MEDIA_DATA) + "/avi/vfw-pal8-32x24.avi");
  // Gives the offset of a chunk's data: past the 4 bytes of the tag and the 4 of its length. The
  // tag must be present in the bytes.
  auto find = [](const std::vector<UInt8>& bytes, const char* tag) {
    return std::string(bytes.begin(), bytes.end()).find(tag) + 8;
  };
  // Offsets into the data used below: in 'strh' the scale is at 20 and the rate at 24; in 'strf'
  // the width is at 4, height at 8, bits at 14, compression at 16 and colours used at 32; in an
  // 'idx1' entry the offset is at 8 and the size at 12.
  const size_t strh = find(good, "strh"), strf = find(good, "strf"), idx1 = find(good, "idx1");
  const size_t palStrf = find(pal8, "strf");
  // Overwrites bytes in a copy and keeps the length, so each case has just one damage and the base
  // stays good for the next.
  auto with = [](const std::vector<UInt8>& base, size_t at, std::vector<UInt8> b) {
    std::vector<UInt8> bytes = base;
    std::copy(b.begin(), b.end(), bytes.begin() + ptrdiff_t(at));
    return bytes;
  };
  struct Damage {
    const char* what;
    std::vector<UInt8> bytes;
    const char* words;
  };
  // Patches are little-endian: {0x40, 0x9C} is 40,000, {0x2C, 1} is 300 and {0xFF, 2} is 767.
  // "palette cut" claims a format header of 48 bytes instead of 40, which leaves 1,064 - 48 =
  // 1,016 of the palette's 1,024. The 1,064 itself is 40 + 256 colours of 4 bytes. An index entry
  // of 0 bytes repeats the frame before it, which frame 0 does not have.
  const Damage cases[] = {
      {"type", with(good, 8, {'W', 'A', 'V', 'E'}),
       "file type 'RIFF' 'WAVE', 'RIFF' 'AVI ' expected"},
      {"cut in the headers", std::vector<UInt8>(good.begin(), good.begin() + 100),
       "chunk 'LIST' at offset 12 of "},
      {"header", std::vector<UInt8>(good.begin(), good.begin() + 6), "RIFF header of 12 bytes"},
      {"bits", with(good, strf + 14, {12, 0}), "12 bits a pixel, 8, 16, 24 or 32 allowed"},
      {"codec", with(good, strf + 16, {'M', 'J', 'P', 'G'}),
       "compression 'MJPG', only uncompressed frames read"},
      {"width", with(good, strf + 4, {0, 0, 0, 0}), "picture of 0 x 2 pixels, 1 to 32767 a side"},
      {"height", with(good, strf + 8, {0x40, 0x9C, 0, 0}), "picture of 2 x 40,000 pixels"},
      {"rate", with(good, strh + 24, {0, 0, 0, 0}), "stream 0 rate 0 / scale 1,001, both above 0"},
      {"scale", with(good, strh + 20, {0, 0, 0, 0}),
       "stream 0 rate 30,000 / scale 0, both above 0"},
      {"list", with(good, 12 + 4, {0xFF, 0xFF, 0, 0}), "chunk 'LIST' at offset 12 of 65,535 bytes"},
      {"offset", with(good, idx1 + 8, {0, 0, 1, 0}), "index entry 0 offset 65,536 outside 'movi'"},
      {"entry", with(good, idx1 + 12, {0xFF, 0, 0, 0}), "index entry 0 of 255 bytes"},
      {"small", with(good, idx1 + 12, {4, 0, 0, 0}),
       "frame 0 of 4 bytes, 2 x 2 at 32 bits need 16"},
      {"empty", with(good, idx1 + 12, {0, 0, 0, 0}), "frame 0 is empty with no frame before it"},
      {"no video", with(good, strh, {'a', 'u', 'd', 's'}), "no video stream"},
      {"colours", with(pal8, palStrf + 32, {0x2C, 1, 0, 0}), "palette of 300 colours, 1 to 256"},
      {"palette cut", with(pal8, palStrf + 0, {0x30, 0, 0, 0}),
       "palette of 256 colours needs 1,024 bytes, 1,016 follow"},
      {"format size", with(pal8, palStrf + 0, {0x30, 0x30, 0, 0}),
       "stream 0 format header of 12,336 bytes, 40 to 1,064"},
      {"8-bit frame", with(pal8, find(pal8, "idx1") + 12, {0xFF, 2, 0, 0}),
       "frame 0 of 767 bytes, 32 x 24 at 8 bits need 768"},
  };
  for (const Damage& d : cases) {
    dir.Write("bad.avi", d.bytes);
    // Opening and reading are both inside, because some damage is found in the headers and some
    // only when the frame is read; a case passes whichever step throws.
    const Thrown t = ThrownError([&] {
      AviReader reader(dir.Path("bad.avi"), "bad.avi");
      std::vector<UInt8> got;
      reader.ReadFrame(0, got);
    });
    EXPECT_NE(t.why.find("AVI \"bad.avi\": " + std::string(d.words)), std::string::npos)
        << d.what << ": " << t.why;
  }
}

TEST_F(AviFootageTest, AFileWithoutIndexIsReadByItsFrameChunks) {
  WriteAvi(mDir.Path("full.avi"), 3, 2, 24, 3);
  std::vector<UInt8> bytes = FileBytes(mDir.Path("full.avi"));
  const std::string text(bytes.begin(), bytes.end());
  // Drops the index and whatever follows it, leaving the frame chunks whole.
  bytes.resize(text.find("idx1"));  // and the RIFF size to match
  // The RIFF size leaves out its own tag and length, 8 bytes, and is stored at offset 4, lowest
  // byte first. With the size corrected the file is merely without an index, not cut short.
  const UInt32 riff = UInt32(bytes.size() - 8);
  for (int i = 0; i < 4; ++i) bytes[4 + i] = UInt8(riff >> (8 * i));
  mDir.Write("noindex.avi", bytes);
  AviReader reader(mDir.Path("noindex.avi"), "noindex.avi");
  ASSERT_EQ(reader.Info().frames.size(), 3u);
  std::vector<UInt8> got;
  // The last frame is reached only if the chunks before it were stepped over by their right
  // lengths.
  reader.ReadFrame(2, got);
  EXPECT_EQ(got, Opaque(Pattern(3, 2, 2)));
}

// A file cut short (a killed capture, a copy that stopped) lost its index and ends inside a
// frame: the frames whole before the cut import, and the user is told how many; one cut inside
// the first frame has none to offer and says so.
TEST_F(AviFootageTest, AFileCutShortImportsTheFramesItHoldsAndSaysSo) {
  WriteAvi(mDir.Path("full.avi"), 3, 2, 24, 4);
  const std::vector<UInt8> bytes = FileBytes(mDir.Path("full.avi"));
  const size_t movi = std::string(bytes.begin(), bytes.end()).find("movi");
  // A row of 3 pixels is 9 bytes padded to 12, so a chunk is 8 + 24 = 32 bytes. Frames start at
  // movi + 4, after the list's type. The first cut leaves two chunks and 5 bytes of the third's
  // header, the second one chunk and a bare header, the last 3 bytes of the first header.
  const size_t frame = 8 + AviRowBytes(3, 24) * 2;  // a frame's chunk
  RecordingMessageBoxService boxes;
  // The recorder stands in for the real message box, which would wait for a user. It is a local,
  // so the service is set back to null at the end.
  SetMessageBoxService(&boxes);
  const struct {
    size_t cut;  // the file's size
    SInt32 held;
    const char* words;
  } cases[] = {
      {movi + 4 + 2 * frame + 5, 2,
       "The movie is cut short after frame 2: the 2 frames it holds are imported.\r\rAVI "
       "\"cut.avi\": the file ends inside frame 3"},
      {movi + 4 + frame + 8, 1,
       "The movie is cut short after frame 1: the frame it holds is imported.\r\rAVI "
       "\"cut.avi\": the file ends inside frame 2"},
      {movi + 4 + 3, 0, "cut.avi\": the file ends inside frame 1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.held);
    // Emptied for each case, so that the count of one box below concerns this import alone.
    boxes.boxes.clear();
    mDir.Write("cut.avi", std::vector<UInt8>(bytes.begin(), bytes.begin() + ptrdiff_t(c.cut)));
    if (c.held == 0) {
      // With no whole frame the import must throw instead of giving an empty clip; the delete
      // frees a clip that is returned against expectation.
      const Thrown t = ThrownError([&] { delete NewClipFromMediaFile(mDir.Spec("cut.avi")); });
      EXPECT_NE(t.why.find(c.words), std::string::npos) << t.why;
      continue;
    }
    std::unique_ptr<Clip> clip(NewClipFromMediaFile(mDir.Spec("cut.avi")));
    EXPECT_TRUE((clip->GetFrameRange() == ClipFrameRange{false, 1, c.held}));
    // The last frame held is the one next to the cut: with 2 held, clip frame 2 is Pattern frame
    // 1.
    EXPECT_EQ(PortBytes(clip->GetFrame(c.held)), Opaque(Pattern(3, 2, UInt32(c.held - 1))));
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_NE(boxes.boxes[0].text.find(c.words), std::string::npos) << boxes.boxes[0].text;
  }
  SetMessageBoxService(nullptr);
}

}  // namespace

#ifndef _WIN32
// Compressed AVI that our reader does not decode imports through the movie layer (FFmpeg): frames
// as ffmpeg decodes them, with the count and rate; a codec FFmpeg lacks is named with the file.
TEST_F(AviFootageTest, CompressedAviImportsThroughFfmpeg) {
  if (std::system("ffmpeg -version >/dev/null 2>&1") != 0) GTEST_SKIP() << "no ffmpeg here";
  const std::string avi = mDir.Path("mjpeg.avi"), raw = mDir.Path("mjpeg.bgra");
  // 0.4 seconds at 15 frames a second make the 6 frames expected below. The AVI is then decoded to
  // raw BGRA as the reference.
  ASSERT_EQ(std::system(("ffmpeg -v error -y -f lavfi -i testsrc2=s=64x48:r=15:d=0.4 -c:v mjpeg "
                         "-q:v 2 '" +
                         avi + "' && ffmpeg -v error -y -i '" + avi +
                         "' -f rawvideo -pix_fmt bgra '" + raw + "'")
                            .c_str()),
            0);
  std::unique_ptr<Clip> clip(NewClipFromMediaFile(mDir.Spec("mjpeg.avi")));
  EXPECT_TRUE((clip->GetFrameRange() == ClipFrameRange{false, 1, 6}));
  EXPECT_EQ(clip->GetFrameRate(), 15.0);
  const std::vector<UInt8> all = FileBytes(raw);
  const size_t frameBytes = size_t(64) * 48 * 4;
  ASSERT_EQ(all.size(), frameBytes * 6);
  // ffmpeg's conversion to BGRA rounds a little otherwise than the movie layer's to ARGB.
  for (SInt32 n : {1, 4, 6, 2}) {
    const std::vector<UInt8> got = PortBytes(clip->GetFrame(n));
    ASSERT_EQ(got.size(), frameBytes);
    int worst = 0;
    for (size_t i = 0; i < frameBytes; ++i)
      worst = std::max(worst, std::abs(int(got[i]) - int(all[size_t(n - 1) * frameBytes + i])));
    // The largest difference of any single channel in the frame, so one wrong pixel is enough to
    // fail.
    EXPECT_LE(worst, 3) << "frame " << n;
  }

  ASSERT_EQ(
      std::system(("ffmpeg -v error -y -f lavfi -i testsrc2=s=64x48:r=15:d=0.2 -c:v cinepak '" +
                   mDir.Path("cinepak.avi") + "'")
                      .c_str()),
      0);
  // Creating the clip and fetching a frame are both inside, so the error may come from either.
  const Thrown t = ThrownError([&] {
    std::unique_ptr<Clip> cinepak(NewClipFromMediaFile(mDir.Spec("cinepak.avi")));
    cinepak->GetFrame(1);
  });
  EXPECT_NE(t.why.find("cinepak.avi\": movie: FFmpeg: video codec cinepak ('cvid') not "
                       "available"),
            std::string::npos)
      << t.why;
}
#endif
