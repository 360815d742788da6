// The exporters on the movie layer and the still formats, run through the save driver: channel
// conversion, new movies of each codec read back frame by frame, Save of a painted movie clip
// replacing only its changed frames, a failure at every write of the temporary movie and at the
// final move leaving the footage byte for byte as it was, and PNG and TIFF sequences.
#include "media/Exporters.h"

#include "app/project/BinItems.h"
#include "app/project/ClipSaveJobs.h"
#include "app/project/Project.h"
#include "app/project/ProjectBin.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "base/PStrings.h"
#include "media/AviCompressor.h"
#include "media/AviFile.h"
#include "media/MovieImporter.h"
#include "media/SaveJob.h"
#include "media/StillSequenceImporter.h"
#include "platform/classlib/LFile.h"
#include "tests/clip/ClipTestSupport.h"
#include "tests/comp/CompTestSupport.h"
#include "tests/comp/ThreeLayerRecipe.h"
#include "tests/media/SaveTestSupport.h"
#include "tests/platform/movie/MovieTestSupport.h"

namespace {

namespace fs = std::filesystem;

// Reads in binary mode so that no byte is translated. A file that cannot be opened gives an empty
// vector, so a lost file fails a comparison with saved contents instead of passing.
std::vector<UInt8> FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<UInt8>(std::istreambuf_iterator<char>(in), {});
}

// Carries a channel mode to PrepareFrame with no codec or file behind it. Its WriteFrame writes
// nothing and reports success.
class PassExporter : public IOClass {
 public:
  PassExporter(SInt32 mode) : IOClass(IOType(), kSaveKindCopy, FSSpec{}, mode, ClipRef(), Rect{}) {}
  SInt16 WriteFrame(const GrPortPtr&, SInt32, const FSSpec*) override { return 0; }
};

class ExporterChannels : public ClipTest {};

// PrepareFrame must convert into a port of its own and leave the source as it was, because the
// source can be a clip's live frame. The mode that keeps all four channels is expected to hand
// back the source port itself, with no copy.
TEST_F(ExporterChannels, EachModeWritesItsChannelsAndLeavesTheFrame) {
  struct Case {
    SInt32 mode;
    UInt8 b, g, r, a;  // the written pixel, for the source B 10, G 20, R 30, A 200
  };
  const Case cases[] = {
      {kChannelsRGBA, 10, 20, 30, 200},     {kChannelsRGB, 10, 20, 30, 0},
      {kChannelsAlpha, 200, 200, 200, 200}, {kChannelsRed, 30, 30, 30, 200},
      {kChannelsGreen, 20, 20, 20, 200},    {kChannelsBlue, 10, 10, 10, 200},
  };
  GrPortPtr source;
  GraphicPort::NewOffscreen(source, Rect{0, 0, 2, 3}, kPixelFormatBGRA, 0, 1);
  {
    // The braces end the lock before PortBytes reads the port.
    StLockPxls lock(source, kLockWrite, kLockWait);
    for (SInt32 y = 0; y < 2; ++y)
      for (SInt32 x = 0; x < 3; ++x) {
        // Rows are stepped by the port's own row size, which need not equal 3 x 4 bytes.
        UInt8* p = reinterpret_cast<UInt8*>(lock.GetBaseAddr()) + y * source->GetRowBytes() + x * 4;
        p[0] = 10, p[1] = 20, p[2] = 30, p[3] = 200;
      }
  }
  const std::vector<UInt8> before = PortBytes(source);
  for (const Case& c : cases) {
    const GrPortPtr out = PassExporter(c.mode).PrepareFrame(source);
    ASSERT_TRUE(out) << c.mode;
    // Port identity is compared here, not contents: equal for RGBA, different for the other modes.
    EXPECT_EQ(out == source, c.mode == kChannelsRGBA) << c.mode;
    const std::vector<UInt8> bytes = PortBytes(out);
    for (size_t i = 0; i < bytes.size(); i += 4)
      ASSERT_EQ(
          (std::vector<UInt8>(bytes.begin() + ptrdiff_t(i), bytes.begin() + ptrdiff_t(i) + 4)),
          (std::vector<UInt8>{c.b, c.g, c.r, c.a}))
          << "mode " << c.mode;
    // Checked after each mode, so a conversion done in place is blamed on the mode that did it.
    EXPECT_EQ(PortBytes(source), before) << c.mode;
  }
  // Mode 6 must give a null port, not a picture with some channels guessed.
  EXPECT_FALSE(PassExporter(6).PrepareFrame(source));
}

TEST_F(ExporterChannels, ASequenceFrameNeedsItsFileAMovieFrameIsGivenNone) {
  // Keeps the file pointer that ExportFrame passes on, so the test can see what an exporter of
  // each kind receives.
  struct Recorder : IOClass {
    Recorder(const IOType& row) : IOClass(row, kSaveKindCopy, FSSpec{}, 0, ClipRef(), Rect{}) {}
    SInt16 WriteFrame(const GrPortPtr&, SInt32, const FSSpec* spec) override {
      given = spec;
      return 0;
    }
    // Starts as a non-null address that is only compared. A null afterwards proves that WriteFrame
    // ran and was given null, not that it was skipped.
    const FSSpec* given = reinterpret_cast<const FSSpec*>(1);
  };
  // Apart from type and names, the two rows differ just in their last two flags, and ExportFrame's
  // treatment of the file must follow from the row.
  const IOType sequence('PNGf', 0, kIOKindQuickTime, ".png", "PNG", true, true, true, true, false);
  const IOType movie('MooV', 0, kIOKindQuickTime, ".mov", "Movie", true, true, true, false, true);
  FSSpec spec{};
  Recorder seq(sequence), mov(movie);
  // A sequence frame without a file must throw before it is written, and the text must name the
  // frame number.
  const Thrown t = ThrownError([&] { ExportFrame(seq, GrPortPtr(), 4, nullptr); });
  EXPECT_EQ(t.code, SInt32(kNilPointerError));
  EXPECT_NE(t.why.find("frame 4"), std::string::npos) << t.why;
  // The reverse case: a file is offered, but a movie's exporter must still see null.
  ExportFrame(mov, GrPortPtr(), 4, &spec);
  EXPECT_EQ(mov.given, nullptr);
}

// Rates are 16.16 fixed point. 0x17FA0E is about 23.9768, a hundred times that is 2397.68, and
// 2398 shows that the result is rounded, not cut off.
TEST(ExporterTiming, TheTimeScaleIsAHundredTimesTheRate) {
  EXPECT_EQ(MovieTimeScaleForRate(0x1DF853), 2997);  // 29.97
  EXPECT_EQ(MovieTimeScaleForRate(30 << 16), 3000);
  EXPECT_EQ(MovieTimeScaleForRate(0x17FA0E), 2398);  // 23.976
}

// Base of the save tests: it registers the importers that read results back, records message boxes
// instead of showing them, and drives saves without a dialog. Subclasses add their footage in
// SetUp after calling this one.
class ExportTest : public ClipTest {
 protected:
  // The program's strings are opened once for the whole suite, since the tests only read them.
  static void SetUpTestSuite() { ProgramStrings::Open(); }
  static void TearDownTestSuite() { ProgramStrings::Close(); }
  void SetUp() override {
    ClipTest::SetUp();
    SetMessageBoxService(&mBoxes);
    RegisterImporter('MooV', MakeMovieImporter);
    for (OSType t : {OSType('PNGf'), OSType('TIFF')})
      RegisterImporter(t, MakeStillSequenceImporter);
  }
  void TearDown() override {
    // The failure hooks and the message box service outlive a test. Clearing them here also covers
    // a test that an ASSERT ended early, and the service must not keep pointing at mBoxes once the
    // fixture is gone.
    SetFileWriteFailureForTesting(0, noErr);
    SetFileReplaceFailureForTesting(noErr);
    SetMessageBoxService(nullptr);
    ClipTest::TearDown();
  }
  // Opaque 8 x 6 frames that differ by number, counted from 0, so frame n of a clip is element n -
  // 1. Up to ten frames no channel wraps: the largest blue is 9 x 25 + 7 x 3 = 246.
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
  // An opaque pattern of its own for a painted frame.
  static void Paint(const GrPortPtr& port, UInt32 seed) {
    // The pattern fills alpha too, so the loop that sets it to 0xFF has to come second. Formats
    // that drop alpha could not return the painted bytes otherwise.
    PaintPattern(port, seed);
    StLockPxls lock(port, kLockWrite, kLockWait);
    for (SInt32 y = 0; y < port->GetHeight(); ++y)
      for (SInt32 x = 0; x < port->GetWidth(); ++x)
        reinterpret_cast<UInt8*>(lock.GetBaseAddr())[y * port->GetRowBytes() + x * 4 + 3] = 0xFF;
  }
  static std::vector<UInt8> Bytes(const TestFrame& f) { return f.bgra; }
  // Names of the temporary files still in the cache folder. Tests expect none after a save,
  // whether it worked or failed.
  std::vector<std::string> CacheFiles() const {
    std::vector<std::string> names;
    std::error_code ec;
    // The error code form gives an empty range when the folder does not exist, which counts as
    // nothing left behind.
    for (const auto& e : fs::directory_iterator(mScratch + "VistrelCache", ec))
      if (e.path().filename().string().rfind("VistrelTemp", 0) == 0)
        names.push_back(e.path().filename().string());
    return names;
  }
  // Runs one save job through the same driver the program uses and returns its result code. A null
  // compression leaves the job's default settings in place.
  SInt16 Save(Clip& clip, SInt32 kind, const IOType& row, const FSSpec& to,
              const ExportCompression* compression = nullptr,
              const AviCompressorQuestion& avi = AviCompressorQuestion{}) {
    SaveFilm job(ClipRef(&clip), kind, &to, row);
    job.showDialog = false;
    if (compression != nullptr) job.compression = *compression;
    job.questions.aviCompressor = avi;
    // A maker set in the question wins; otherwise the fixture's is used, which may itself be
    // unset.
    if (!avi.maker) job.questions.aviCompressor.maker = mAviMaker;
    return RunSaveJob(job, nullptr);
  }
  // First row of the type that can be written, since a type may also have rows that cannot. An
  // unknown type gives a default row.
  static IOType Row(OSType type) {
    for (const IOType& row : GetIOTypeList().Rows())
      if (row.type == type && row.writable) return row;
    return IOType();
  }

  RecordingBoxes mBoxes;
  // The codec maker the AVI exports are handed (unset: the system's).
  AviCompressorMaker mAviMaker;
};

TEST_F(ExportTest, AClipBecomesANewMovieOfEachCodec) {
  // The rectangle reads top, left, bottom, right, so frames are 8 wide and 6 high. A frame lasts
  // 1001 units of 30000 a second, about 29.97 frames a second.
  Clip clip("shot", Rect{0, 0, 6, 8}, ClipFrameRange{false, 1, 5}, kPixelFormatBGRA, 1001, 30000, 1,
            RGBColor{0, 0, 0}, 0xFFFF, false, false, 1.0, false);
  clip.SetLoadRange(ClipFrameRange{false, 1, 5});
  for (SInt32 n = 1; n <= 5; ++n) Paint(clip.GetFrame(n), UInt32(n));
  struct Case {
    CodecType codec;
    // Whether the codec must return the very bytes it was given.
    bool exact;
  };
  for (const Case c : {Case{kAnimationCodecType, true}, Case{kPhotoJpegCodecType, false},
                       Case{kRawCodecType, true}}) {
    SCOPED_TRACE(std::string(1, char(c.codec >> 24)) + char(c.codec >> 16) + char(c.codec >> 8));
    ExportCompression settings;
    settings.codecType = c.codec;
    settings.framesPerSecond = ClipFramesPerSecond(clip);
    if (c.codec == kPhotoJpegCodecType) settings.spatialQuality = codecHighQuality;
    ASSERT_EQ(Save(clip, kSaveKindCopy, Row('MooV'), mDir.Spec("new.mov"), &settings), 0);
    // The temporary movie must have been moved to its destination, not copied and left.
    EXPECT_EQ(CacheFiles(), std::vector<std::string>{});
    TestMovieReader movie(mDir.Spec("new.mov"));
    ASSERT_EQ(movie.Error(), noErr) << movie.ErrorText();
    ASSERT_EQ(movie.CountFrames(), 5);
    Media media = GetTrackMedia(GetMovieIndTrack(movie.movie(), 1));
    EXPECT_EQ(GetMediaTimeScale(media), 2997);
    // The movie's time scale is a hundred times the rate, so each frame lasts 100 units and five
    // last 500.
    EXPECT_EQ(GetMediaDuration(media), 500);
    for (SInt32 n = 1; n <= 5; ++n) {
      const std::vector<UInt8> want = PortBytes(clip.GetFrame(n));
      const std::vector<UInt8> got = Bytes(movie.ReadFrame(n));
      if (c.exact) {
        EXPECT_EQ(got, want) << "frame " << n;
      } else {
        ASSERT_EQ(got.size(), want.size());
        // A lossy codec on a pattern of single-pixel detail: near on average, not per pixel.
        double sum = 0;
        // Mean difference over all 192 bytes of a frame, alpha included.
        for (size_t i = 0; i < got.size(); ++i) sum += std::abs(got[i] - want[i]);
        EXPECT_LT(sum / double(got.size()), 24.0) << "frame " << n;
      }
    }
  }
}

TEST_F(ExportTest, AClipBecomesAnAviOfFullFramesAtItsRate) {
  Clip clip("shot", Rect{0, 0, 6, 8}, ClipFrameRange{false, 1, 5}, kPixelFormatBGRA, 1001, 30000, 1,
            RGBColor{0, 0, 0}, 0xFFFF, false, false, 1.0, false);
  clip.SetLoadRange(ClipFrameRange{false, 1, 5});
  for (SInt32 n = 1; n <= 5; ++n) PaintPattern(clip.GetFrame(n), UInt32(n));  // alpha too
  ASSERT_EQ(Save(clip, kSaveKindCopy, Row(kAviFileType), mDir.Spec("new.avi")), 0);
  EXPECT_EQ(CacheFiles(), std::vector<std::string>{});
  AviReader avi(mDir.Path("new.avi"), "new.avi");
  EXPECT_EQ(avi.Info().bitCount, 32);
  // The AVI keeps the clip's own fraction, 30000 over 1001, where the movie rounds it to 2997 over
  // 100.
  EXPECT_EQ(avi.Info().timeBase.rate, UInt32(clip.GetTimeScale()));
  EXPECT_EQ(avi.Info().timeBase.scale, UInt32(clip.GetFrameDuration()));
  ASSERT_EQ(avi.Info().frames.size(), 5u);
  for (SInt32 n = 1; n <= 5; ++n) {
    std::vector<UInt8> got;
    // The reader counts frames from 0, the clip from 1.
    avi.ReadFrame(UInt32(n - 1), got);
    EXPECT_EQ(got, PortBytes(clip.GetFrame(n))) << "frame " << n;
  }
}

// An AVI clip saved in place: its importer keeps the file open with its index, and lets go of it
// for the replacing move (which Windows refuses on an open file); the file then holds the painted
// frame and the clip reads the new file.
TEST_F(ExportTest, AnAviClipSavedInPlaceReplacesTheFileItReads) {
  RegisterImporter(kAviFileType, MakeAviImporter);
  {
    // The writer lives in its own block, so it is gone before the clip opens the same file.
    AviWriter writer(mDir.Path("footage.avi"), "footage.avi", 8, 6, 32, 30, 1);
    for (const TestFrame& f : Frames(4)) writer.WriteFrame(f.bgra.data(), 8 * 4);
    writer.Finish();
  }
  const FSSpec spec = mDir.Spec("footage.avi");
  Clip clip(spec, kAviFileType);
  Paint(clip.GetFrame(2), 2);
  const std::vector<UInt8> painted = PortBytes(clip.GetFrame(2));
  // If the painted frame matched the footage, the checks below would pass even when nothing had
  // been saved.
  ASSERT_NE(painted, Bytes(Frames(4)[1]));
  ASSERT_EQ(Save(clip, kSaveKindInPlace, Row(kAviFileType), spec), 0);
  AviReader avi(mDir.Path("footage.avi"), "footage.avi");
  std::vector<UInt8> saved;
  // Index 1 in the file is the clip's frame 2.
  avi.ReadFrame(1, saved);
  EXPECT_EQ(saved, painted);
  GrPortPtr port;
  // Reads the footage into a fresh port. GetFrame could answer from the painted frame in memory
  // and would not prove that the importer opened the new file.
  GraphicPort::NewOffscreen(port, Rect{0, 0, 6, 8}, kPixelFormatBGRA, 0, 1);
  ASSERT_EQ(clip.ReadFootageFrame(2, port, true), 0);
  EXPECT_EQ(PortBytes(port), painted) << "the clip reads the footage it replaced";
}

// A codec of the test's own: each frame is 'K' (a key frame, every `keyEvery`) or 'D' and the
// bytes it was handed; it keeps what it was handed and may fail on one frame.
class FakeAviCompressor : public AviCompressor {
 public:
  // What the codec is handed goes into the caller's vector, because the save job destroys the
  // codec before the test can look. That vector must outlive the codec.
  FakeAviCompressor(SInt32 bits, SInt32 width, SInt32 height, SInt32 keyEvery, SInt32 failAt,
                    std::vector<std::vector<UInt8>>& seen)
      : mBits(bits), mKeyEvery(keyEvery), mFailAt(failAt), mSeen(seen) {
    // A header and three bytes of the codec's own: an odd size, padded in the file.
    mFormat.assign(43, 0);
    // The first three fields of a bitmap header, low byte first: its size of 40, then width and
    // height.
    const UInt32 words[] = {40, UInt32(width), UInt32(height)};
    for (size_t i = 0; i < 3; ++i)
      for (int b = 0; b < 4; ++b) mFormat[i * 4 + size_t(b)] = UInt8(words[i] >> (8 * b));
    // Offset 12 holds the plane count, 14 the bits of a pixel and 16 the four-character codec
    // name.
    mFormat[12] = 1, mFormat[14] = UInt8(bits);
    mFormat[16] = 't', mFormat[17] = 's', mFormat[18] = 't', mFormat[19] = '1';
    mFormat[40] = 7, mFormat[41] = 8, mFormat[42] = 9;
    mFrameBytes = size_t(AviRowBytes(width, bits)) * size_t(height);
  }
  OSType Handler() const override { return 'tst1'; }
  SInt32 InputBits() const override { return mBits; }
  const std::vector<UInt8>& Format() const override { return mFormat; }
  // Returns a pointer into mOut, so the data holds only until the next call and the writer must
  // use it before then.
  void Compress(const UInt8* frame, const UInt8*& data, UInt32& size, bool& key) override {
    // The frame number comes from how many frames were recorded so far, so a test has to empty the
    // vector before each save or the key frames and the failing frame shift.
    const SInt32 n = SInt32(mSeen.size()) + 1;
    // Thrown before the frame is recorded, so a failure on frame 3 leaves two in the list.
    if (n == mFailAt) ThrowLException(ioErr, "AVI export: compressor 'tst1' failed on frame {}", n);
    mSeen.emplace_back(frame, frame + mFrameBytes);
    // With a key frame every 3, frames 1 and 4 are keys; frame 1 is a key for any interval.
    key = (n - 1) % mKeyEvery == 0;
    mOut.assign(1, key ? 'K' : 'D');
    mOut.insert(mOut.end(), frame, frame + mFrameBytes);
    data = mOut.data();
    size = UInt32(mOut.size());
  }

 private:
  SInt32 mBits, mKeyEvery, mFailAt;
  std::vector<std::vector<UInt8>>& mSeen;
  std::vector<UInt8> mFormat, mOut;
  size_t mFrameBytes = 0;
};

// Four bytes, low byte first, as AVI files store numbers. The caller makes sure that at + 3 lies
// inside the vector.
UInt32 FileLE32(const std::vector<UInt8>& b, size_t at) {
  return UInt32(b[at]) | UInt32(b[at + 1]) << 8 | UInt32(b[at + 2]) << 16 | UInt32(b[at + 3]) << 24;
}

// Exports one painted clip of five frames through the fake codec. mOpened holds each choice a
// codec was asked for, and mSeen the frames that reached it.
class AviCompressTest : public ExportTest {
 protected:
  void SetUp() override {
    ExportTest::SetUp();
    mClip = std::make_unique<Clip>("shot", Rect{0, 0, 6, 8}, ClipFrameRange{false, 1, 5},
                                   kPixelFormatBGRA, 1001, 30000, 1, RGBColor{0, 0, 0}, 0xFFFF,
                                   false, false, 1.0, false);
    mClip->SetLoadRange(ClipFrameRange{false, 1, 5});
    for (SInt32 n = 1; n <= 5; ++n) PaintPattern(mClip->GetFrame(n), UInt32(n));  // alpha too
  }
  void TearDown() override {
    // The clip goes first, while the services that the base fixture set up are still there.
    mClip.reset();
    ExportTest::TearDown();
  }
  // The fake codec for every choice of 'tst1', of `bits` input, remembering the choices made.
  void InstallFake(SInt32 bits, SInt32 keyEvery, SInt32 failAt = 0) {
    // The numbers are captured by value, but the two lists are reached through the fixture, so the
    // maker must not be used after the fixture is gone.
    mAviMaker = [=](const AviCompressorChoice& c, SInt32 w, SInt32 h) {
      // Recorded before the handler is checked, so a request for another codec shows up too.
      mOpened.push_back(c);
      if (c.handler != 'tst1') return std::unique_ptr<AviCompressor>();
      return std::unique_ptr<AviCompressor>(
          std::make_unique<FakeAviCompressor>(bits, w, h, keyEvery, failAt, mSeen));
    };
  }
  // Frame n as the codec takes it: bottom-up rows padded to 4 bytes, alpha dropped at 24 bits.
  std::vector<UInt8> CodecInput(SInt32 n, SInt32 bits) {
    const std::vector<UInt8> top = PortBytes(mClip->GetFrame(n));  // 8 x 6, 4 bytes a pixel
    // At 24 bits a row of 8 pixels takes 24 bytes, already a multiple of 4, so no padding appears
    // at this width.
    const size_t rowBytes = AviRowBytes(8, bits), pixel = size_t(bits / 8);
    std::vector<UInt8> dib(rowBytes * 6, 0);
    // Row 0 of the port lands in row 5 of the bitmap. Copying just the pixel's own size drops the
    // fourth byte, alpha, at 24 bits.
    for (size_t y = 0; y < 6; ++y)
      for (size_t x = 0; x < 8; ++x)
        std::memcpy(&dib[(5 - y) * rowBytes + x * pixel], &top[(y * 8 + x) * 4], pixel);
    return dib;
  }

  std::unique_ptr<Clip> mClip;
  std::vector<AviCompressorChoice> mOpened;
  std::vector<std::vector<UInt8>> mSeen;
};

TEST_F(AviCompressTest, TheChosenCompressorsFramesAreWrittenWithItsFormatAndKeyFrames) {
  struct Case {
    bool dialog;  // a dialog chooses 'tst1'; else it is the remembered choice
    SInt32 bits, keyEvery;
  };
  for (const Case c : {Case{true, 32, 1}, Case{true, 24, 3}, Case{false, 24, 2}}) {
    SCOPED_TRACE(testing::Message() << "dialog " << c.dialog << ", " << c.bits << " bits");
    mOpened.clear();
    // The fake codec numbers frames by this list's length, so it must be empty at the start of
    // each case.
    mSeen.clear();
    const AviCompressorChoice chosen{'tst1', c.keyEvery, 150, 7500};
    // With a dialog the job starts from a default choice; without one the remembered choice is all
    // that it has to go on.
    AviCompressorChoice remembered = c.dialog ? AviCompressorChoice{} : chosen;
    std::vector<AviCompressorChoice> presets;
    AviCompressorQuestion question{c.dialog ? AviCompressorDialog([&](AviCompressorChoice& choice) {
                                     presets.push_back(choice);
                                     choice = chosen;
                                     return true;
                                   })
                                            : AviCompressorDialog(),
                                   &remembered, nullptr};
    // Set before Save, which puts this maker into the job because the question carries none.
    InstallFake(c.bits, c.keyEvery);
    ASSERT_EQ(Save(*mClip, kSaveKindCopy, Row(kAviFileType), mDir.Spec("c.avi"), nullptr, question),
              0);
    EXPECT_EQ(mBoxes.shown, std::vector<std::string>{});
    EXPECT_EQ(CacheFiles(), std::vector<std::string>{});
    // The dialog starts from the remembered choice and what it gives is remembered.
    if (c.dialog) {
      EXPECT_EQ(presets, std::vector<AviCompressorChoice>{AviCompressorChoice{}});
    }
    EXPECT_EQ(remembered, chosen);
    // One entry means that the codec was opened once, with the choice unchanged.
    EXPECT_EQ(mOpened, std::vector<AviCompressorChoice>{chosen});
    ASSERT_EQ(mSeen.size(), 5u);
    for (SInt32 n = 1; n <= 5; ++n) EXPECT_EQ(mSeen[size_t(n - 1)], CodecInput(n, c.bits)) << n;

    // The raw bytes are kept beside the reader, since the headers and the index are checked at
    // fixed offsets.
    const std::vector<UInt8> file = FileBytes(mDir.Path("c.avi"));
    AviReader avi(mDir.Path("c.avi"), "c.avi", true);
    EXPECT_EQ(avi.Info().compression, OSType('tst1'));
    EXPECT_EQ(avi.Info().bitCount, c.bits);
    EXPECT_EQ(avi.Info().timeBase.rate, 30000u);
    EXPECT_EQ(avi.Info().timeBase.scale, 1001u);
    ASSERT_EQ(avi.Info().frames.size(), 5u);
    // 12 bytes of file header, 12 of list header, 64 of main header chunk, 12 of stream list and 8
    // of chunk header reach the stream header at 108. Its handler follows the four-byte stream
    // type.
    EXPECT_EQ(std::string(file.begin() + 112, file.begin() + 116), "tst1");  // the stream's handler
    const size_t frameBytes = CodecInput(1, c.bits).size();
    // One marker byte and the frame: 193 bytes at 32 bits, 145 at 24. Both are odd, so each chunk
    // is padded, and a writer that left the padding out would put the next frame in the wrong
    // place.
    const UInt32 largest = UInt32(frameBytes + 1);
    EXPECT_EQ(FileLE32(file, 32 + 28), largest);  // the buffer the reader needs, in both headers
    EXPECT_EQ(FileLE32(file, 108 + 36), largest);
    for (SInt32 n = 1; n <= 5; ++n) {
      const AviFrameRef& f = avi.Info().frames[size_t(n - 1)];
      ASSERT_EQ(f.size, frameBytes + 1) << n;
      const bool key = (n - 1) % c.keyEvery == 0;
      // The marker is read from the file itself, so the frame's position is checked along with its
      // contents.
      EXPECT_EQ(file[f.offset], key ? 'K' : 'D') << n;
      EXPECT_EQ(std::vector<UInt8>(file.begin() + ptrdiff_t(f.offset) + 1,
                                   file.begin() + ptrdiff_t(f.offset + f.size)),
                mSeen[size_t(n - 1)])
          << n;
      // The offset points at the data, so the chunk's name starts 8 bytes earlier and its size 4.
      EXPECT_EQ(std::string(file.begin() + ptrdiff_t(f.offset) - 8,
                            file.begin() + ptrdiff_t(f.offset) - 4),
                "00dc");
    }
    // The format as the codec gave it, and an index that marks only the key frames.
    const size_t strf = 12 + 12 + 64 + 12 + 64;
    EXPECT_EQ(std::string(file.begin() + ptrdiff_t(strf), file.begin() + ptrdiff_t(strf) + 4),
              "strf");
    // The chunk size is the codec's true 43 bytes, not the 44 that they occupy with padding.
    EXPECT_EQ(FileLE32(file, strf + 4), 43u);
    // Eight bytes of chunk header and 40 of bitmap header come before the codec's own three.
    EXPECT_EQ(std::vector<UInt8>(file.begin() + ptrdiff_t(strf) + 48,
                                 file.begin() + ptrdiff_t(strf) + 51),
              (std::vector<UInt8>{7, 8, 9}));
    // The index is the last chunk: 8 bytes of header and five entries of 16.
    const size_t index = file.size() - 8 - 5 * 16;
    ASSERT_EQ(std::string(file.begin() + ptrdiff_t(index), file.begin() + ptrdiff_t(index) + 4),
              "idx1");
    // Each entry's flags follow its four-byte name, and 0x10 marks a key frame. An interval of 3
    // marks entries 0 and 3, an interval of 2 marks entries 0, 2 and 4.
    for (size_t i = 0; i < 5; ++i)
      EXPECT_EQ(FileLE32(file, index + 8 + i * 16 + 4), i % size_t(c.keyEvery) == 0 ? 0x10u : 0u)
          << "index entry " << i;
  }
}

// The three ways to stop short end differently: a cancel returns its own code and shows nothing, a
// refusal at the start is wrapped in the general compression message, and a failure midway shows
// the codec's own text and returns the code for an error already reported.
TEST_F(AviCompressTest, ACancelledChoiceOrAFailingCodecLeavesNoFileAndTheFailureIsTold) {
  struct Case {
    const char* what;
    bool cancel;
    SInt32 bits;    // 0: the codec refuses to start
    SInt32 failAt;  // the frame the codec fails on, 0 for none
    SInt16 result;
    const char* box;  // the start of the message shown, "" for none
  };
  const Case cases[] = {
      {"cancelled", true, 32, 0, -8961, ""},
      {"refused", false, 0, 0, -8960,
       "Sorry, Could not compress using selected format.\r\rAVI export: compressor 'tst1' "
       "refused the frame format"},
      {"frame 3 failed", false, 32, 3, kVistrelAlreadyReported,
       "AVI export: compressor 'tst1' failed on frame 3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    mBoxes.shown.clear();
    mSeen.clear();
    AviCompressorChoice remembered;
    const AviCompressorChoice chosen{'tst1', 1, 0, 5000};
    const AviCompressorQuestion question{[&](AviCompressorChoice& choice) {
                                           if (c.cancel) {
                                             choice = chosen;  // what a dialog may leave on Cancel
                                             return false;
                                           }
                                           choice = chosen;
                                           return true;
                                         },
                                         &remembered, nullptr};
    // A codec that will not start is played by a maker that throws, so the fake is not built at
    // all.
    if (c.bits == 0)
      mAviMaker = [](const AviCompressorChoice&, SInt32 w, SInt32 h) {
        ThrowLException(paramErr,
                        "AVI export: compressor 'tst1' refused the frame format (32 and 24 bits, "
                        "{} x {})",
                        w, h);
        // The throw comes first; the return is there to give the lambda the result type that a
        // maker must have.
        return std::unique_ptr<AviCompressor>();
      };
    else
      InstallFake(c.bits, 1, c.failAt);
    EXPECT_EQ(Save(*mClip, kSaveKindCopy, Row(kAviFileType), mDir.Spec("f.avi"), nullptr, question),
              c.result);
    // The destination must not appear at all, not even empty or partly written.
    EXPECT_FALSE(fs::exists(mDir.Path("f.avi")));
    EXPECT_EQ(CacheFiles(), std::vector<std::string>{});
    if (*c.box == 0) {
      EXPECT_EQ(mBoxes.shown, std::vector<std::string>{});
    } else {
      ASSERT_EQ(mBoxes.shown.size(), 1u);
      // Only the start is compared, because the refusal goes on with the formats and the frame
      // size.
      EXPECT_EQ(mBoxes.shown[0].rfind(c.box, 0), 0u) << mBoxes.shown[0];
    }
    // Cancel keeps the remembered choice; a choice made is kept even when the codec then fails.
    EXPECT_EQ(remembered, c.cancel ? AviCompressorChoice{} : chosen);
  }
}

// Saves over a real ten-frame movie. The file's bytes are kept from SetUp, so any change to the
// footage can be detected.
class ReplaceTest : public ExportTest {
 protected:
  void SetUp() override {
    ExportTest::SetUp();
    mFrames = Frames(10);
    WriteTestMovie(mDir.Spec("footage.mov"), mFrames, MovieSettings{});
    mOriginal = FileBytes(mDir.Path("footage.mov"));
  }
  // Each call builds a new clip from the file, so its frames are those on disk, not another clip's
  // painted ones.
  std::unique_ptr<Clip> OpenFootage() {
    return std::make_unique<Clip>(mDir.Spec("footage.mov"), OSType('MooV'));
  }
  // Frames 3 and 7 painted and saved over the footage.
  SInt16 PaintAndSave(Clip& clip) {
    Paint(clip.GetFrame(3), 3);
    Paint(clip.GetFrame(7), 7);
    return Save(clip, kSaveKindInPlace, Row('MooV'), mDir.Spec("footage.mov"));
  }
  // Compares the file byte for byte, looks for leftovers, then opens the movie again. Before
  // calling it, a test has to clear any write failure that it armed.
  void ExpectOriginalFootage() {
    EXPECT_EQ(FileBytes(mDir.Path("footage.mov")), mOriginal);
    EXPECT_EQ(CacheFiles(), std::vector<std::string>{});
    std::unique_ptr<Clip> reopened = OpenFootage();
    ASSERT_EQ(reopened->GetFrameRange().last, 10);
    for (SInt32 n = 1; n <= 10; ++n)
      EXPECT_EQ(PortBytes(reopened->GetFrame(n)), Bytes(mFrames[size_t(n - 1)])) << n;
  }

  std::vector<TestFrame> mFrames;
  std::vector<UInt8> mOriginal;
};

TEST_F(ReplaceTest, SaveReplacesOnlyThePaintedFramesOfTheFootage) {
  std::unique_ptr<Clip> clip = OpenFootage();
  ASSERT_EQ(PaintAndSave(*clip), 0);
  EXPECT_FALSE(clip->HasUnsavedFrames());
  EXPECT_EQ(CacheFiles(), std::vector<std::string>{});
  TestMovieReader movie(mDir.Spec("footage.mov"));
  ASSERT_EQ(movie.Error(), noErr) << movie.ErrorText();
  ASSERT_EQ(movie.CountFrames(), 10);
  for (SInt32 n = 1; n <= 10; ++n) {
    // Frames 3 and 7 must match the clip, the other eight the movie as first written.
    const std::vector<UInt8> want =
        n == 3 || n == 7 ? PortBytes(clip->GetFrame(n)) : Bytes(mFrames[size_t(n - 1)]);
    EXPECT_EQ(Bytes(movie.ReadFrame(n)), want) << "frame " << n;
  }
  // Each replacement lasts as long as the frame it replaced.
  EXPECT_EQ(GetMovieDuration(movie.movie()), GetMovieTimeScale(movie.movie()) / 3);
  // The clip reads its new footage.
  std::unique_ptr<Clip> reopened = OpenFootage();
  EXPECT_EQ(PortBytes(reopened->GetFrame(7)), PortBytes(clip->GetFrame(7)));
}

// A clip cut from a larger footage frame goes back into that frame: the painted sub-area lands at
// its crop rectangle and the footage around it stays as it was, alpha inverted back or not.
TEST_F(ReplaceTest, ACroppedClipSavesItsAreaIntoTheWholeFootageFrame) {
  // Top 1, left 2, bottom 5, right 6: rows 1 to 4 and columns 2 to 5.
  const Rect crop{1, 2, 5, 6};  // 4 x 4 of the 8 x 6 footage
  for (const bool invertAlpha : {false, true}) {
    SCOPED_TRACE(invertAlpha ? "alpha inverted" : "alpha as read");
    // The first pass saves into the footage, so the second needs a newly written movie to compare
    // with.
    fs::remove(mDir.Path("footage.mov"));
    WriteTestMovie(mDir.Spec("footage.mov"), mFrames, MovieSettings{});
    std::unique_ptr<Clip> clip = OpenFootage();
    ClipParams params;
    // Starting from the clip's present settings leaves those not named here unchanged.
    clip->GetSettings(params);
    params.invertAlpha = invertAlpha;
    params.proxyActive = true;
    params.proxyMode = kProxyCrop;
    params.proxyCropRect = crop;
    params.proxyScale = 1.0f;
    ASSERT_EQ(clip->ApplySettings(params), 0);
    // Makes sure the crop took effect; a full frame painted and saved would not test the merge.
    ASSERT_EQ(clip->GetFrame(3)->GetWidth(), 4);
    Paint(clip->GetFrame(3), 3);
    const std::vector<UInt8> painted = PortBytes(clip->GetFrame(3));
    ASSERT_EQ(Save(*clip, kSaveKindInPlace, Row('MooV'), mDir.Spec("footage.mov")), 0);

    TestMovieReader movie(mDir.Spec("footage.mov"));
    ASSERT_EQ(movie.Error(), noErr) << movie.ErrorText();
    const std::vector<UInt8> saved = Bytes(movie.ReadFrame(3));
    const std::vector<UInt8>& footage = mFrames[2].bgra;
    ASSERT_EQ(saved.size(), footage.size());
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 8; ++x) {
        // Right and bottom are exclusive, so column 6 and row 5 already belong to the untouched
        // footage.
        const bool inside = x >= crop.left && x < crop.right && y >= crop.top && y < crop.bottom;
        for (int b = 0; b < 4; ++b) {
          const size_t at = size_t((y * 8 + x) * 4 + b);
          UInt8 want = footage[at];
          if (inside) {
            // The painted area is packed 4 pixels to a row from its own corner: x 2, y 1 is byte 0
            // and x 5, y 4 starts at byte 60.
            want = painted[size_t(((y - crop.top) * 4 + x - crop.left) * 4 + b)];
            // The clip shows alpha inverted, so its opaque 255 has to go back into the file as 0.
            if (invertAlpha && b == 3) want = UInt8(255 - want);
          }
          ASSERT_EQ(saved[at], want) << "x " << x << " y " << y << " byte " << b;
        }
      }
  }
}

// Saved As without "Merge with Original", the new movie holds the cut alone, and the clip reads
// it whole rather than cutting it again at the old footage's rectangle.
TEST_F(ReplaceTest, ACroppedClipSavedAsJustItsAreaBecomesAClipOfThatFile) {
  std::unique_ptr<Clip> clip = OpenFootage();
  ClipParams params;
  clip->GetSettings(params);
  params.proxyActive = true;
  params.proxyMode = kProxyCrop;
  params.proxyCropRect = Rect{1, 2, 5, 6};
  ASSERT_EQ(clip->ApplySettings(params), 0);
  Paint(clip->GetFrame(3), 3);
  // Taken before the save: the cut as the clip shows it, which the new footage must reproduce.
  std::vector<std::vector<UInt8>> shown;
  for (SInt32 n = 1; n <= 10; ++n) shown.push_back(PortBytes(clip->GetFrame(n)));

  const FSSpec to = mDir.Spec("cut.mov");
  // Built here and not through Save, because the merge switch and the bounds have to be set on the
  // job.
  SaveFilm job(ClipRef(clip.get()), kSaveKindNewFootage, &to, Row('MooV'));
  job.showDialog = false;
  job.mergeWithOriginal = false;
  // The bounds start at 0, 0 because they measure the new file's frame, not the cut's place in the
  // old one.
  job.bounds = Rect{0, 0, 4, 4};
  ASSERT_EQ(RunSaveJob(job, nullptr), 0);

  // With the crop still on, the 4 x 4 movie would be cut again at 1, 2, 5, 6, partly outside its
  // frame.
  EXPECT_FALSE(clip->IsProxyActive());
  EXPECT_EQ(PStrToStdString(clip->GetFootageSpec().name), PStrToStdString(to.name));
  const Rect full = clip->GetFullFrameRect();
  EXPECT_EQ(full.right - full.left, 4);
  EXPECT_EQ(full.bottom - full.top, 4);
  // Drops the frames in memory, so the comparison reads the new file.
  clip->DiscardAllFrames();
  for (SInt32 n = 1; n <= 10; ++n)
    EXPECT_EQ(PortBytes(clip->GetFrame(n)), shown[size_t(n - 1)]) << n;
  EXPECT_EQ(FileBytes(mDir.Path("footage.mov")), mOriginal);
}

// The save is repeated once for every write that a successful one makes, and each time a different
// write fails. Whichever it is, the footage, the cache folder and the clip's unsaved frames must
// be as they were before.
TEST_F(ReplaceTest, AFailureAtAnyWriteOrAtTheMoveLeavesTheFootageAsItWas) {
  SInt32 writes = 0;
  {
    // A run on a copy counts the writes of a successful save.
    fs::copy_file(mDir.Path("footage.mov"), mDir.Path("count.mov"));
    auto clip = std::make_unique<Clip>(mDir.Spec("count.mov"), OSType('MooV'));
    Paint(clip->GetFrame(3), 3);
    Paint(clip->GetFrame(7), 7);
    // The counter runs on across saves, so the difference gives the writes of this one.
    const SInt32 before = CountFileWritesForTesting();
    ASSERT_EQ(Save(*clip, kSaveKindInPlace, Row('MooV'), mDir.Spec("count.mov")), 0);
    writes = CountFileWritesForTesting() - before;
  }
  // A count near zero would leave the loop below with almost nothing to test.
  ASSERT_GT(writes, 2);
  for (SInt32 k = 0; k < writes; ++k) {
    SCOPED_TRACE("write " + std::to_string(k + 1) + " of " + std::to_string(writes));
    std::unique_ptr<Clip> clip = OpenFootage();
    mBoxes.shown.clear();
    // Lets k writes through and fails the next, so 0 fails the first. It is armed after the clip
    // is opened and cleared straight after the save, to confine it to the save.
    SetFileWriteFailureForTesting(k, dskFulErr);
    EXPECT_EQ(PaintAndSave(*clip), dskFulErr);
    SetFileWriteFailureForTesting(0, noErr);
    EXPECT_EQ(mBoxes.shown.size(), 1u);
    // The painted frames must stay marked as unsaved, or the user's work would look stored when it
    // is not.
    EXPECT_TRUE(clip->HasUnsavedFrames());
    ExpectOriginalFootage();
  }
  {
    SCOPED_TRACE("the final move");
    std::unique_ptr<Clip> clip = OpenFootage();
    // By now the temporary movie is complete and only its move onto the footage fails. Nothing
    // here clears the failure before the second Save, whose success relies on it striking a single
    // move.
    SetFileReplaceFailureForTesting(ioErr);
    EXPECT_EQ(PaintAndSave(*clip), ioErr);
    EXPECT_TRUE(clip->HasUnsavedFrames());
    ExpectOriginalFootage();
    // The clip still reads its footage, and a second Save goes through.
    EXPECT_EQ(PortBytes(clip->GetFrame(5)), Bytes(mFrames[4]));
    EXPECT_EQ(Save(*clip, kSaveKindInPlace, Row('MooV'), mDir.Spec("footage.mov")), 0);
  }
}

TEST_F(ReplaceTest, AReadOnlyFootageFileFailsBeforeAnythingIsWritten) {
  std::unique_ptr<Clip> clip = OpenFootage();
  // Taking away the owner's write permission makes the file read-only; the save must report it as
  // locked.
  fs::permissions(mDir.Path("footage.mov"), fs::perms::owner_write, fs::perm_options::remove);
  EXPECT_EQ(PaintAndSave(*clip), fLckdErr);
  // Given back before the checks, so that the file can be removed when the test is over.
  fs::permissions(mDir.Path("footage.mov"), fs::perms::owner_write, fs::perm_options::add);
  ExpectOriginalFootage();
}

TEST_F(ExportTest, AClipBecomesAStillSequenceThatReadsBackTheSame) {
  Clip clip("shot", Rect{0, 0, 6, 8}, ClipFrameRange{false, 1, 3}, kPixelFormatBGRA, 1000, 30000, 1,
            RGBColor{0, 0, 0}, 0xFFFF, false, false, 1.0, false);
  clip.SetLoadRange(ClipFrameRange{false, 1, 3});
  // Seeds 5, 10 and 15 keep the three frames distinct, so files written in the wrong order would
  // show.
  for (SInt32 n = 1; n <= 3; ++n) Paint(clip.GetFrame(n), UInt32(n) * 5);
  for (OSType type : {OSType('PNGf'), OSType('TIFF')}) {
    const IOType row = Row(type);
    SCOPED_TRACE(row.extension);
    ASSERT_TRUE(row.sequence);
    // The destination names the first file, and the later frames count on from its digits.
    const std::string first = "seq0001" + row.extension;
    ASSERT_EQ(Save(clip, kSaveKindCopy, row, mDir.Spec(first)), 0);
    EXPECT_EQ(CacheFiles(), std::vector<std::string>{});
    for (int n = 1; n <= 3; ++n)
      EXPECT_TRUE(fs::exists(mDir.Path("seq000" + std::to_string(n) + row.extension))) << n;
    EXPECT_FALSE(fs::exists(mDir.Path("seq0004" + row.extension)));
    // Opening the first file must find the whole run: three frames and no fourth.
    Clip read(mDir.Spec(first), type);
    ASSERT_EQ(read.GetFrameRange().last, 3);
    for (SInt32 n = 1; n <= 3; ++n)
      EXPECT_EQ(PortBytes(read.GetFrame(n)), PortBytes(clip.GetFrame(n))) << "frame " << n;
  }
}

}  // namespace

namespace {

// The clip items' Save As and Save, as the film window's commands reach them.
TEST_F(ReplaceTest, AClipItemSavesAsAMovieThatBecomesItsFootageThenSavesInPlace) {
  // The project's clips save as save jobs.
  const std::unique_ptr<ClipSaveServices> saves = MakeClipSaveJobs(SaveDialogQuestions{}, nullptr);
  mProject.reset();  // one current project at a time
  // The project keeps a plain pointer to the save services, so it must go before they do; the
  // reset at the end of the test sees to that.
  mProject = std::make_unique<Project>(ProjectWindows{}, saves.get());
  auto owned = std::make_unique<Clip>("shot", Rect{0, 0, 6, 8}, ClipFrameRange{false, 1, 4},
                                      kPixelFormatBGRA, 1000, 30000, 1, RGBColor{0, 0, 0}, 0xFFFF,
                                      false, false, 1.0, false);
  // The raw pointer is taken before the reference passes to the project, which then keeps the clip
  // alive.
  Clip* clip = owned.get();
  clip->SetLoadRange(ClipFrameRange{false, 1, 4});
  ASSERT_TRUE(mProject->AddClip(ClipRef(owned.release())));
  ClipBinItem* item = mProject->GetRootBin().FindClipItem(clip->GetObjectID());
  ASSERT_NE(item, nullptr);
  for (SInt32 n = 1; n <= 4; ++n) Paint(clip->GetFrame(n), UInt32(n) + 40);
  // Copied now because it must still match after two saves: frame 2 is written by Save As and only
  // carried along by Save.
  const std::vector<UInt8> second = PortBytes(clip->GetFrame(2));

  ASSERT_TRUE(item->DoSaveAs(mDir.Spec("saved.mov")));
  // The new movie must have become the clip's footage, or the Save below would have no file to
  // replace.
  EXPECT_EQ(PStrToStdString(clip->GetFootageSpec().name), mDir.Path("saved.mov"));
  EXPECT_EQ(clip->GetFootageType(), OSType('MooV'));
  EXPECT_FALSE(clip->HasUnsavedFrames());

  // Only frame 3 changes, so the second save tests replacement in the movie that the first one
  // made.
  Paint(clip->GetFrame(3), 99);
  const std::vector<UInt8> third = PortBytes(clip->GetFrame(3));
  ASSERT_TRUE(item->DoSave());
  TestMovieReader movie(mDir.Spec("saved.mov"));
  ASSERT_EQ(movie.CountFrames(), 4);
  EXPECT_EQ(Bytes(movie.ReadFrame(2)), second);
  EXPECT_EQ(Bytes(movie.ReadFrame(3)), third);
  mProject.reset();
}

}  // namespace

namespace {

// A composition rendered through its node graph into a movie: each written frame is the
// composition's frame at its time, carried without change (lossless, alpha kept), and an empty
// span is refused before anything is written.
TEST_F(ExportTest, ACompositionRendersFrameByFrameIntoAMovie) {
  // Two layers: a moving one at half opacity over one under Multiply, on the background.
  struct Comp {
    // The ids, services and store come before the graph because its initializer takes them, and
    // members are built in the order declared.
    comptest::CountingIDs ids;
    comptest::ScriptedServices services;
    MemoryFrameStore store;
    comptest::IdGraph graph{ids, &services, &store};
    comptest::PatternClip a{{1, 1}, 24, 16, comptest::Gradient};
    comptest::PatternClip b{{1, 2}, 24, 16, comptest::Stripes};
    Comp() {
      graph.SetCompRect({0, 0, 16, 24});
      graph.SetBackgroundColor({0x2000, 0x4000, 0x6000});
      CompLayer& moving = graph.AddLayer(std::make_unique<CompLayer>(&a));
      KeyframedParameter& position = moving.GetGeometryNode().GetPositionParameter();
      // Keyframing is switched on before the keys are added, so that the position varies with time
      // instead of holding one value.
      position.SetKeyframingEnabled(true);
      position.AddKeyframe(Point2DFloatParameterValue(30, 40), comptest::Frames(0));
      position.AddKeyframe(Point2DFloatParameterValue(70, 55), comptest::Frames(9));
      // 32768 is one half in 16.16 fixed point.
      moving.GetCombineNode().GetOpacityParameter().SetValue(FixedParameterValue(32768),
                                                             comptest::Frames(0));
      CompLayer& multiplied = graph.AddLayer(std::make_unique<CompLayer>(&b));
      multiplied.GetCombineNode().SetTransferMode(kCompositeOpMultiply);
    }
    CompFramePtr Frame(SInt32 n) { return graph.GetFrame(comptest::Frames(n)); }
  } comp;
  // Frames 1 to 4, each 1000 units of 30000 a second, which is the composition's own rate.
  SaveComposite job(ClipRef(), comp.graph, 1, 4, 1000, 30000);
  job.showDialog = false;
  job.fileType = Row('MooV');
  job.destination = mDir.Spec("render.mov");
  EXPECT_EQ(job.bounds.right, 24);
  EXPECT_EQ(job.bounds.bottom, 16);
  EXPECT_EQ(job.GetDialogID(), 184);
  ASSERT_EQ(RunSaveJob(job, nullptr), 0);
  EXPECT_EQ(CacheFiles(), std::vector<std::string>{});
  TestMovieReader movie(mDir.Spec("render.mov"));
  ASSERT_EQ(movie.Error(), noErr) << movie.ErrorText();
  ASSERT_EQ(movie.CountFrames(), 4);
  for (SInt32 n = 1; n <= 4; ++n) {
    // Frames are counted from 1 but composition time from 0, so movie frame 1 is the composition
    // at time 0.
    const CompFramePtr want = comp.Frame(n - 1);
    ASSERT_TRUE(want);
    EXPECT_EQ(Bytes(movie.ReadFrame(n)), want->mPixels) << "frame " << n;
  }
  // Four equal frames would also pass the loop above if the graph ignored time.
  EXPECT_NE(Bytes(movie.ReadFrame(1)), Bytes(movie.ReadFrame(4)));  // the keyframed layer moved

  // First frame 5 and last frame 4 make an empty span. The job must fail without leaving a file.
  SaveComposite empty(ClipRef(), comp.graph, 5, 4, 1000, 30000);
  empty.showDialog = false;
  empty.fileType = Row('MooV');
  empty.destination = mDir.Spec("empty.mov");
  EXPECT_EQ(RunSaveJob(empty, nullptr), memFullErr);
  EXPECT_FALSE(fs::exists(mDir.Path("empty.mov")));

  // A window on the composition follows the render, its frame at each written frame's time (a
  // render at twice the rate shows each twice), and is put back on the frame it showed, drawn at
  // its next update, when the job goes.
  struct View : CompositeJobView {
    SInt32 ShownFrame() const override { return shown; }
    void ShowFrame(SInt32 frame, bool redraw) override {
      shown = frame;
      calls.push_back({frame, redraw});
    }
    // A frame outside both spans below, so that putting it back cannot be mistaken for a rendered
    // frame.
    SInt32 shown = 7;
    std::vector<std::pair<SInt32, bool>> calls;
  };
  struct Case {
    const char* name;
    SInt32 first, last, frameDuration;
    std::vector<std::pair<SInt32, bool>> calls;
  } cases[] = {
      {"the composition's rate",
       2,
       4,
       1000,
       {{2, true}, {2, true}, {3, true}, {4, true}, {7, false}}},
      {"twice the rate",
       1,
       4,
       500,
       {{1, true}, {1, true}, {1, true}, {2, true}, {2, true}, {7, false}}},
  };
  for (const Case& c : cases) {
    View view;
    {
      // The inner block destroys the job before the calls are compared, because the window is put
      // back when the job goes.
      SaveComposite followed(ClipRef(), comp.graph, c.first, c.last, c.frameDuration, 30000, &view);
      EXPECT_EQ(followed.savedFrame, 7) << c.name;
      followed.showDialog = false;
      followed.fileType = Row('MooV');
      followed.destination = mDir.Spec("followed.mov");
      ASSERT_EQ(RunSaveJob(followed, nullptr), 0) << c.name;
    }
    // The first frame is asked twice: once before the exporter begins, once in the loop.
    EXPECT_EQ(view.calls, c.calls) << c.name;
  }
}

}  // namespace

namespace {

// Save of a movie grown past twice what its frames need asks to flatten: OK writes the whole
// movie anew (small again, every frame), Cancel replaces the changed frames in the grown file.
TEST_F(ReplaceTest, AGrownMovieOffersToBeFlattened) {
  // A free atom of 64 KB at the end: the movie reads the same, the file is far too big.
  {
    std::ofstream grow(mDir.Path("footage.mov"), std::ios::binary | std::ios::app);
    const UInt32 size = 65536;
    // The atom's size, high byte first, then its type. The size counts these 8 bytes too, so 65528
    // zeros follow.
    const char header[8] = {
        char(size >> 24), char(size >> 16), char(size >> 8), char(size), 'f', 'r', 'e', 'e'};
    grow.write(header, 8);
    grow.write(std::string(size - 8, '\0').data(), size - 8);
  }
  struct Case {
    SInt16 answer;
    bool flattened;
  };
  // Cancel runs first because it leaves the file large, while OK shrinks it and would leave
  // nothing to ask about.
  for (const Case c : {Case{2, false}, Case{1, true}}) {
    SCOPED_TRACE(c.flattened ? "OK" : "Cancel");
    const SInt64 before = SInt64(fs::file_size(mDir.Path("footage.mov")));
    // Records the text as usual but gives the chosen answer: 1 for OK, 2 for Cancel.
    struct Answering : RecordingBoxes {
      SInt16 answer = 1;
      SInt16 Show(const char* text, bool withCancel) override {
        RecordingBoxes::Show(text, withCancel);
        return answer;
      }
    } boxes;
    boxes.answer = c.answer;
    SetMessageBoxService(&boxes);
    std::unique_ptr<Clip> clip = OpenFootage();
    ASSERT_EQ(PaintAndSave(*clip), 0);
    // The recorder of this pass is local, so the fixture's is put back before it goes out of
    // scope.
    SetMessageBoxService(&mBoxes);
    EXPECT_EQ(boxes.shown,
              std::vector<std::string>{
                  "footage.mov has become twice the size of the original file. Flattening this "
                  "movie will greatly reduce its size. Would you like to flatten this movie?"});
    const SInt64 after = SInt64(fs::file_size(mDir.Path("footage.mov")));
    // Flattening must bring the file below a quarter of its grown size, and Cancel must not.
    EXPECT_EQ(after < before / 4, c.flattened) << before << " -> " << after;
    TestMovieReader movie(mDir.Spec("footage.mov"));
    ASSERT_EQ(movie.CountFrames(), 10);
    // Both answers must give the same picture: the painted frame 7 saved and the untouched frame 5
    // as it was.
    EXPECT_EQ(Bytes(movie.ReadFrame(7)), PortBytes(clip->GetFrame(7)));
    EXPECT_EQ(Bytes(movie.ReadFrame(5)), Bytes(mFrames[4]));
    if (!c.flattened) {
      // Grow it again for the OK case.
      std::ofstream grow(mDir.Path("footage.mov"), std::ios::binary | std::ios::app);
      // The bytes 0, 1, 0, 0 are 65536 again. The length is passed because the text begins with a
      // zero byte.
      grow.write("\0\1\0\0free", 8);
      grow.write(std::string(65536 - 8, '\0').data(), 65536 - 8);
    }
  }
}

}  // namespace
