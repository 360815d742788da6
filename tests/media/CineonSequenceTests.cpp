// Cineon sequences in and out of clips: a numbered run of files opens as one clip converted with
// the default settings; a damaged or mismatched frame is refused by name, frame and cause before
// anything reaches the port; a clip saves as a numbered run through the save job, with the export
// settings its dialog hands back.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "media/CineonIO.h"
#include "media/InputCineon.h"
#include "media/MediaImport.h"
#include "media/SaveJob.h"
#include "tests/clip/ClipTestSupport.h"

namespace fs = std::filesystem;

namespace {

// A painted port made opaque. ThroughCodes leaves alpha as it is, so the 0xFF set here is also the
// alpha expected of a frame read back from a file.
GrPortPtr Pattern(SInt16 w, SInt16 h, UInt32 seed) {
  GrPortPtr port;
  GraphicPort::NewOffscreen(port, Rect{0, 0, h, w}, kPixelFormatBGRA, 0, 1);
  PaintPattern(port, seed);
  StLockPxls lock(port, kLockWrite, kLockWait);
  UInt8* base = reinterpret_cast<UInt8*>(lock.GetBaseAddr());
  for (SInt32 y = 0; y < h; ++y)
    for (SInt32 x = 0; x < w; ++x)
      base[ptrdiff_t(y) * port->GetRowBytes() + x * 4 + port->GetChannelOffsets()->alpha] = 0xFF;
  return port;
}

// The port's pixels after a trip out to codes and back with the settings.
std::vector<UInt8> ThroughCodes(const GrPortPtr& port, const CineonSettings& settings) {
  // Gives the bytes expected of a saved and reopened frame, from the same two tables but without a
  // file. Tests compare with this and not with the painted pixels, as going through the tables may
  // change a value. The mask keeps the index inside the 1024 entries.
  UInt32 toCode[256], toByte[1024];
  BuildByteToCineonTable(toCode, settings);
  BuildCineonToByteTable(toByte, settings);
  std::vector<UInt8> bytes = PortBytes(port);
  const ChannelOffsets* o = port->GetChannelOffsets();
  for (size_t i = 0; i < bytes.size(); i += 4)
    for (SInt32 c : {o->red, o->green, o->blue})
      bytes[i + size_t(c)] = UInt8(toByte[toCode[bytes[i + size_t(c)]] & 0x3FF]);
  return bytes;
}

// Writes small Cineon runs into the test folder, damages them byte by byte and runs save jobs. The
// file helpers are public because the damage functions in a test's table get the fixture as a
// plain reference, through which protected members are out of reach.
class CineonSequenceTest : public ClipTest {
 public:
  // Writes with the default settings. A failed ASSERT leaves only this helper, not the test that
  // called it.
  void WriteFrame(const std::string& name, SInt16 w, SInt16 h, UInt32 seed) {
    ASSERT_EQ(WriteCineonImage(mDir.Spec(name), CineonSettings(), Pattern(w, h, seed)), noErr);
  }
  // Overwrites bytes in place and keeps the file's length, so the offset plus the new bytes must
  // lie within the file.
  void Patch(const std::string& name, size_t at, std::vector<UInt8> bytes) {
    std::vector<UInt8> file = mDir.Read(name);
    std::copy(bytes.begin(), bytes.end(), file.begin() + ptrdiff_t(at));
    mDir.Write(name, file);
  }
  // Cut to `size` bytes, or by -size from the end.
  void Cut(const std::string& name, ptrdiff_t size) {
    std::vector<UInt8> file = mDir.Read(name);
    file.resize(size_t(size >= 0 ? size : ptrdiff_t(file.size()) + size));
    mDir.Write(name, file);
  }

 protected:
  void SetUp() override {
    ClipTest::SetUp();
    RegisterMediaImporters();
  }
  void TearDown() override {
    // The last test's dialog functions hold references to its local variables, so they must not
    // stay installed once the test has ended.
    SetCineonOutputDialog(nullptr);
    ClipTest::TearDown();
  }
  // The cache folder's temporary files of a save.
  std::vector<std::string> CacheFiles() const {
    std::vector<std::string> names;
    // With the error code passed, a cache folder that does not exist gives an empty list instead
    // of an exception.
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(mScratch + "VistrelCache", ec))
      if (e.path().filename().string().rfind("VistrelTemp", 0) == 0)
        names.push_back(e.path().filename().string());
    return names;
  }
  static IOType CineonRow() {
    // The writable test matters, as a row may have the type and still not be one to save with.
    // With no match a default row comes back.
    for (const IOType& row : GetIOTypeList().Rows())
      if (row.type == kCineonFileType && row.writable) return row;
    return IOType();
  }
  // Saves without the save dialog and returns the job's result, 0 on success. The Cineon settings
  // dialog is a separate step: a function set with SetCineonOutputDialog is still called, and its
  // refusal comes back as userCanceledErr.
  SInt16 Save(Clip& clip, const std::string& first, SInt32 kind = kSaveKindCopy) {
    SaveFilm job(ClipRef(&clip), kind, nullptr, CineonRow());
    job.destination = mDir.Spec(first);
    job.showDialog = false;
    return RunSaveJob(job, nullptr);
  }
};

TEST_F(CineonSequenceTest, ANumberedRunOpensAsOneClipWithEachFramesPixels) {
  // The frame numbers come from the file names, 101 to 104, and each frame has its own seed, so
  // frames in the wrong order would show.
  for (int n = 1; n <= 4; ++n) WriteFrame("shot" + std::to_string(100 + n) + ".cin", 5, 3, n * 7);
  WriteFrame("single.cin", 2, 2, 3);
  // Opened from the middle of the run, the clip still takes all of it.
  std::unique_ptr<Clip> clip(NewClipFromMediaFile(mDir.Spec("shot103.cin")));
  EXPECT_TRUE((clip->GetFrameRange() == ClipFrameRange{false, 101, 104}));
  EXPECT_EQ(clip->GetFrameBounds().right, 5);
  EXPECT_EQ(clip->GetFrameBounds().bottom, 3);
  EXPECT_EQ(clip->GetPortPixelFormat(), kPixelFormatBGRA);
  for (int n = 1; n <= 4; ++n)
    EXPECT_EQ(PortBytes(clip->GetFrame(100 + n)), ThroughCodes(Pattern(5, 3, n * 7), {}))
        << "frame " << 100 + n;
  const CineonSettings& s = clip->GetCineonSettings();
  EXPECT_EQ(s.blackRef, 95.0f);
  EXPECT_EQ(s.whiteRef, 685.0f);
  EXPECT_EQ(s.softClip, 0.0f);
  EXPECT_EQ(s.gammaPercent, 100.0f);
  EXPECT_EQ(s.lookupTable, nullptr);

  // A name without a number makes a clip of one frame, numbered 1.
  std::unique_ptr<Clip> one(NewClipFromMediaFile(mDir.Spec("single.cin")));
  EXPECT_TRUE((one->GetFrameRange() == ClipFrameRange{false, 1, 1}));
  EXPECT_EQ(PortBytes(one->GetFrame(1)), ThroughCodes(Pattern(2, 2, 3), {}));
}

TEST_F(CineonSequenceTest, AGreyRunReadsAsGreyPixelsOfTheRedCodes) {
  for (int n = 1; n <= 2; ++n) {
    const std::string name = "grey" + std::to_string(n) + ".cin";
    WriteFrame(name, 4, 2, n);
    // Byte 193 holds the channel count. Both files are patched, since a frame must have as many
    // channels as the first of its run.
    Patch(name, 193, {1});
  }
  std::unique_ptr<Clip> clip(NewClipFromMediaFile(mDir.Spec("grey1.cin")));
  EXPECT_TRUE((clip->GetFrameRange() == ClipFrameRange{false, 1, 2}));
  const std::vector<UInt8> bytes = PortBytes(clip->GetFrame(2));
  // The size is asserted first because the loop below would pass on an empty frame without
  // comparing anything.
  ASSERT_EQ(bytes.size(), 4u * 2 * 4);
  for (size_t i = 0; i < bytes.size(); i += 4) {
    // In BGRA order these are blue against green, then green against red; alpha is not compared.
    EXPECT_EQ(bytes[i], bytes[i + 1]) << i;
    EXPECT_EQ(bytes[i + 1], bytes[i + 2]) << i;
  }
}

TEST_F(CineonSequenceTest, ADamagedOrMismatchedFrameIsRefusedByNameFrameAndCause) {
  struct Case {
    const char* what;
    void (*damage)(CineonSequenceTest&, const std::string& name);
    const char* words;
    bool opensAlone;  // the damaged file makes a clip of its own
    SInt32 code = 0;  // the code thrown, when it says the cause
  };
  // The messages show what the patched offsets hold: 0 starts the mark of a Cineon file, 193 is
  // the channel count, 198 the bits per pixel, and 200 to 203 the width. All files start as 3 x 2
  // pixels with three channels, so one patch gives one cause.
  const Case cases[] = {
      {"grey after colour",
       [](CineonSequenceTest& t, const std::string& n) { t.Patch(n, 193, {1}); },
       "\"d2.cin\", frame 2: 1 channel, 3 channels expected", true},
      {"wider", [](CineonSequenceTest& t, const std::string& n) { t.WriteFrame(n, 4, 2, 9); },
       "\"d2.cin\", frame 2: 4 x 2 pixels, 3 x 2 expected", true},
      {"taller", [](CineonSequenceTest& t, const std::string& n) { t.WriteFrame(n, 3, 5, 9); },
       "\"d2.cin\", frame 2: 3 x 5 pixels, 3 x 2 expected", true},
      {"not Cineon",
       [](CineonSequenceTest& t, const std::string& n) {
         t.Patch(n, 0, {0, 0});
       },
       "\"d2.cin\", frame 2: not a Cineon image", false},
      {"eight bits", [](CineonSequenceTest& t, const std::string& n) { t.Patch(n, 198, {8}); },
       "\"d2.cin\", frame 2: Cineon file: 8 bits per pixel, only 10 read", false},
      {"four channels", [](CineonSequenceTest& t, const std::string& n) { t.Patch(n, 193, {4}); },
       "\"d2.cin\", frame 2: 4 channels, 1 or 3 read", false},
      {"no channels", [](CineonSequenceTest& t, const std::string& n) { t.Patch(n, 193, {0}); },
       "\"d2.cin\", frame 2: 0 channels, 1 or 3 read", false},
      {"no pixels",
       [](CineonSequenceTest& t, const std::string& n) {
         // All four bytes of the width are cleared; the height stays, hence "0 x 2" in the
         // message.
         t.Patch(n, 200, {0, 0, 0, 0});
       },
       "\"d2.cin\", frame 2: 0 x 2 pixels, at least 1 x 1", false},
      {"short header", [](CineonSequenceTest& t, const std::string& n) { t.Cut(n, 700); },
       "\"d2.cin\", frame 2: Cineon file: 700 bytes, the header alone needs 2,048", false, eofErr},
      {"short data", [](CineonSequenceTest& t, const std::string& n) { t.Cut(n, -5); },
       "\"d2.cin\", frame 2: the image data ends early", true, eofErr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Written anew for each case, or the damage of the case before would still be in d2.cin.
    for (int n = 1; n <= 3; ++n) WriteFrame("d" + std::to_string(n) + ".cin", 3, 2, n);
    c.damage(*this, "d2.cin");
    std::unique_ptr<Clip> clip(NewClipFromMediaFile(mDir.Spec("d1.cin")));
    // A bad frame inside the run does not stop the clip from opening or shorten its range. The
    // error comes when that frame is fetched.
    ASSERT_TRUE((clip->GetFrameRange() == ClipFrameRange{false, 1, 3}));
    const Thrown bad = ThrownError([&] { clip->GetFrame(2); });
    EXPECT_NE(bad.code, 0);
    if (c.code != 0) {
      EXPECT_EQ(bad.code, c.code) << "the alert's code would say another cause";
    }
    EXPECT_NE(bad.why.find("Cineon footage " + std::string(c.words)), std::string::npos) << bad.why;
    // A refused frame must not stay in memory, where a later fetch could take it for a good one.
    EXPECT_FALSE(clip->IsFrameInMemory(2));
    // The failure costs one frame only: the next one still reads, through the same clip.
    EXPECT_EQ(PortBytes(clip->GetFrame(3)), ThroughCodes(Pattern(3, 2, 3), {}));
    if (c.opensAlone) continue;
    // Opening the run through the damaged file itself must fail with the same words, frame number
    // included. The delete frees the clip should the open succeed after all.
    const Thrown alone = ThrownError([&] { delete NewClipFromMediaFile(mDir.Spec("d2.cin")); });
    EXPECT_NE(alone.why.find(c.words), std::string::npos) << alone.why;
  }
}

// The reverse of the "grey after colour" case: the expected channel count is taken from the first
// frame and is not fixed at three.
TEST_F(CineonSequenceTest, AColourRunAfterAGreyFirstFrameIsRefused) {
  WriteFrame("g1.cin", 6, 4, 1);
  Patch("g1.cin", 193, {1});
  WriteFrame("g2.cin", 6, 4, 2);
  std::unique_ptr<Clip> clip(NewClipFromMediaFile(mDir.Spec("g1.cin")));
  const Thrown bad = ThrownError([&] { clip->GetFrame(2); });
  EXPECT_NE(bad.why.find("\"g2.cin\", frame 2: 3 channels, 1 channel expected"), std::string::npos)
      << bad.why;
}

TEST_F(CineonSequenceTest, AClipSavesAsANumberedRunThatOpensAgain) {
  // Rect lists top, left, bottom, right, so this is 8 wide and 6 high, the size of the patterns
  // put in below.
  Clip clip("shot", Rect{0, 0, 6, 8}, ClipFrameRange{false, 1, 3}, kPixelFormatBGRA, 1000, 30000, 1,
            RGBColor{0, 0, 0}, 0xFFFF, false, false, 1.0, false);
  clip.SetLoadRange(ClipFrameRange{false, 1, 3});
  for (SInt32 n = 1; n <= 3; ++n) clip.SwapFramePort(n, Pattern(8, 6, UInt32(n) * 11));
  ASSERT_EQ(Save(clip, "out0001.cin"), 0);
  // A finished save leaves no temporary file behind, and no file is written past the last frame.
  EXPECT_EQ(CacheFiles(), std::vector<std::string>{});
  for (int n = 1; n <= 3; ++n)
    EXPECT_TRUE(fs::exists(mDir.Path("out000" + std::to_string(n) + ".cin")));
  EXPECT_FALSE(fs::exists(mDir.Path("out0004.cin")));
  // Written under temporary names, each file's header names it as it ends up.
  CineonFile second;
  ASSERT_TRUE(second.OpenForRead(mDir.Spec("out0002.cin")));
  EXPECT_STREQ(second.Header().fileName, "out0002.cin");
  std::unique_ptr<Clip> read(NewClipFromMediaFile(mDir.Spec("out0001.cin")));
  ASSERT_TRUE((read->GetFrameRange() == ClipFrameRange{false, 1, 3}));
  // The copy leaves the clip's own frames as they were, so they still serve as the source of the
  // expected pixels.
  for (SInt32 n = 1; n <= 3; ++n)
    EXPECT_EQ(PortBytes(read->GetFrame(n)), ThroughCodes(clip.GetFrame(n), {})) << "frame " << n;

  // Save As: the run becomes the clip's footage, read back through the Cineon importer.
  std::vector<std::vector<UInt8>> through;
  // Taken before the save, because afterwards the clip's frames are discarded and read from the
  // new files; the original pixels would then be gone.
  for (SInt32 n = 1; n <= 3; ++n) through.push_back(ThroughCodes(clip.GetFrame(n), {}));
  ASSERT_EQ(Save(clip, "own0001.cin", kSaveKindNewFootage), 0);
  EXPECT_EQ(clip.GetFootageType(), OSType(kCineonFileType));
  EXPECT_TRUE(clip.HasImporter());
  clip.DiscardAllFrames();  // the frames kept in memory are the ones before the conversion
  for (SInt32 n = 1; n <= 3; ++n)
    EXPECT_EQ(PortBytes(clip.GetFrame(n)), through[size_t(n - 1)]) << "frame " << n;
}

TEST_F(CineonSequenceTest, TheExportDialogStartsFromTheClipsGammaAndCanCancel) {
  Clip clip("shot", Rect{0, 0, 2, 4}, ClipFrameRange{false, 1, 2}, kPixelFormatBGRA, 1000, 30000, 1,
            RGBColor{0, 0, 0}, 0xFFFF, false, false, 1.0, false);
  clip.SetLoadRange(ClipFrameRange{false, 1, 2});
  ClipImportInfo info;
  // Filled from the clip first, so that only the three settings changed below differ when the info
  // is handed back.
  clip.FillImportInfo(info);
  info.cineonInfo.gammaPercent = 150.0f;
  info.cineonInfo.blackRef = 120.0f;  // the export starts from the default references
  info.cineonInfo.scaleOnly = 1;
  clip.SetupFromImporter(info);
  for (SInt32 n = 1; n <= 2; ++n) clip.SwapFramePort(n, Pattern(4, 2, UInt32(n)));

  CineonSettings shown;
  // Keeps what the dialog was given and returns false, which cancels the save.
  SetCineonOutputDialog([&](CineonSettings& s) {
    shown = s;
    return false;
  });
  EXPECT_EQ(Save(clip, "no0001.cin"), userCanceledErr);
  // Gamma and scaleOnly follow the clip, but the black reference is back at 95 although the clip
  // has 120. The cancelled save must leave neither output nor temporary files.
  EXPECT_EQ(shown.gammaPercent, 150.0f);
  EXPECT_EQ(shown.scaleOnly, 1);
  EXPECT_EQ(shown.blackRef, 95.0f);
  EXPECT_EQ(shown.whiteRef, 685.0f);
  EXPECT_FALSE(fs::exists(mDir.Path("no0001.cin")));
  EXPECT_EQ(CacheFiles(), std::vector<std::string>{});

  // What the dialog hands back is what the codes are written with.
  CineonSettings chosen;
  // Both values differ from the defaults, and the gamma also from the clip's 150, so the codes are
  // compared with a table of the dialog's own settings.
  chosen.gammaPercent = 200.0f;
  chosen.whiteRef = 600.0f;
  SetCineonOutputDialog([&](CineonSettings& s) {
    s = chosen;
    return true;
  });
  ASSERT_EQ(Save(clip, "yes0001.cin"), 0);
  UInt32 toCode[256];
  BuildByteToCineonTable(toCode, chosen);
  CineonFile file;
  // The second file is checked, so the settings must hold beyond the first frame of the run.
  ASSERT_TRUE(file.OpenForRead(mDir.Spec("yes0002.cin")));
  // Loads the first line of pixels, which LineWords and Code below work on.
  ASSERT_TRUE(file.ReadLine());
  const std::vector<UInt8> bytes = PortBytes(clip.GetFrame(2));
  // Code 0 of a word is red and code 2 is blue, while the port's bytes run blue, green, red,
  // alpha; hence bytes[2] goes with code 0 and bytes[0] with code 2.
  EXPECT_EQ(file.Code(file.LineWords()[0], 0), toCode[bytes[2]] & 0x3FF);
  EXPECT_EQ(file.Code(file.LineWords()[0], 2), toCode[bytes[0]] & 0x3FF);
}

}  // namespace
