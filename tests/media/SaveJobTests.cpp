// The save driver with a fake exporter: which frames reach the exporter, the temporary files of a
// sequence and their renaming, the clean-up after a stop or a failure at every step, the progress
// dialog, and the save dialog's item handling.
#include "media/SaveJob.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "base/Exceptions.h"
#include "base/PStrings.h"
#include "platform/classlib/LFile.h"
#include "tests/clip/ClipTestSupport.h"
#include "tests/media/SaveTestSupport.h"

namespace {

namespace fs = std::filesystem;

// A missing file reads as an empty string and raises nothing, so a comparison with "old" or "frame
// 1" fails plainly when the file is not there.
std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Replaces what the file held. The stream is a temporary that closes at the end of the statement,
// so the text is on disk before the next step looks for it.
void WriteText(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// What the fake exporter was asked, and where it fails.
struct FakeLog {
  // Holds only the frames that succeeded, in order: a frame that fails is never added.
  std::vector<SInt32> written;
  int begins = 0, finishes = 0, closes = 0;
  // Frames count from 1, so -1 matches none and means no failure.
  SInt32 failAtFrame = -1;
  SInt16 finishError = 0;
  SInt16 beginError = 0;
};

// Writes "frame N" into the frame's file (sequence rows) and remembers every call.
class FakeExporter : public IOClass {
 public:
  // The log is held by reference and belongs to the fixture, so its counts can still be read after
  // the job has destroyed the exporter.
  FakeExporter(const IOType& row, SInt32 kind, const FSSpec& target, const ClipRef& clip,
               FakeLog& log)
      : IOClass(row, kind, target, 0, clip, Rect{}), mLog(log) {}
  // Counts the call even when it is going to fail, which lets a test tell "Begin failed" from
  // "Begin was never reached".
  SInt16 Begin(const GrPortPtr&) override {
    ++mLog.begins;
    return mLog.beginError;
  }
  SInt16 WriteFrame(const GrPortPtr&, SInt32 frame, const FSSpec* spec) override {
    // Comes before anything is recorded or written. With failAtFrame 3, the log ends as 1, 2 and
    // frame 3 leaves no text behind.
    if (frame == mLog.failAtFrame) return ioErr;
    mLog.written.push_back(frame);
    // A null spec means that the frame has no file of its own; it is then only logged. Otherwise
    // the spec's name is used as the path to open.
    if (spec != nullptr) WriteText(PStrToStdString(spec->name), "frame " + std::to_string(frame));
    return 0;
  }
  SInt16 Finish() override {
    ++mLog.finishes;
    return mLog.finishError;
  }
  bool Close() override {
    ++mLog.closes;
    return true;
  }

 private:
  FakeLog& mLog;
};

// Progress steps answered "stop" at a chosen step; every message box recorded and answered.
struct Viewers : ClipViewerServices {
  bool FrontmostViewShows(const Clip&) override { return false; }
  void StopPlayback() override {}
  bool HasOpenWindow(const Clip&) override { return false; }
  void* FindOpenDocument(const Clip&) override { return nullptr; }
  void BeginLoadProgress(const std::string&, SInt32 first, SInt32 last, bool show) override {
    shown = show;
    // Both ends count: frames 1 to 3 give a total of 3.
    total = last - first + 1;
  }
  // Records the kind, then goes through BeginLoadProgress, so `shown` and `total` are set
  // whichever of the two calls opens the progress.
  void BeginPictureProgress(const std::string& title, SInt32 first, SInt32 last, bool show,
                            SInt32 kind) override {
    animation = kind;
    BeginLoadProgress(title, first, last, show);
  }
  // The count goes up before the comparison, so stopAtStep 10 answers "stop" on the tenth call and
  // on no other. The default of -1 is never reached.
  bool StepLoadProgress(SInt32) override { return ++steps == stopAtStep; }
  void EndLoadProgress() override { ended = true; }
  bool shown = false, ended = false;
  SInt32 total = 0, steps = 0, stopAtStep = -1, animation = 0;
};

struct Boxes : RecordingBoxes {
  // The button that every box reports as pressed. In the replace question 1 goes ahead and 2
  // cancels.
  SInt16 answer = 1;
  SInt16 Show(const char* text, bool withCancel) override {
    // The base class does the recording; its own return value is dropped in favour of `answer`.
    RecordingBoxes::Show(text, withCancel);
    return answer;
  }
};

class SaveJobTest : public ClipTest {
 protected:
  static void SetUpTestSuite() { ProgramStrings::Open(); }
  static void TearDownTestSuite() { ProgramStrings::Close(); }
  void SetUp() override {
    ClipTest::SetUp();
    SetMessageBoxService(&mBoxes);
    // The maker is global and captures this fixture, so TearDown has to take it out again. Each
    // save gets a new FakeExporter, but all of them write to the same mLog, which is why tests
    // reset the log between saves.
    SetExporterMakerForTesting([this](const IOType& row, SInt32 kind, const FSSpec& target, SInt32,
                                      const ClipRef& clip, const Rect&,
                                      const ExportCompression&) -> std::unique_ptr<IOClass> {
      return std::make_unique<FakeExporter>(row, kind, target, clip, mLog);
    });
    fs::create_directories(mDir.Path("out"));
  }
  // Undoes SetUp's global hooks first, since they point into this fixture, and drops any scripted
  // dialog actions a test left unused. The clip goes before the base class tears down what it was
  // built on.
  void TearDown() override {
    SetExporterMakerForTesting(nullptr);
    SetMessageBoxService(nullptr);
    ClearStandardFileActions();
    mClip.reset();
    ClipTest::TearDown();
  }
  // Makes a clip of frames 1 to `frames` at 30000 / 1000 = 30 frames a second, all of them loaded.
  // A second call destroys the previous clip, so a reference from an earlier call must not be used
  // after it.
  Clip& MakeClip(SInt32 frames) {
    mClip = std::make_unique<Clip>("shot", Rect{0, 0, 6, 8}, ClipFrameRange{false, 1, frames},
                                   kPixelFormatBGRA, 1000, 30000, 1, RGBColor{0, 0, 0}, 0xFFFF,
                                   false, false, 1.0, false);
    mClip->SetLoadRange(ClipFrameRange{false, 1, frames});
    // The clip keeps the address of mViewers. Tests reset it by assigning a new Viewers to it,
    // which leaves that address valid.
    mClip->SetViewers(&mViewers);
    return *mClip;
  }
  static IOType SequenceRow() {
    return IOType('PNGf', 'appl', kIOKindQuickTime, ".png", "PNG", true, true, true, true, false);
  }
  // A copy of the list's default row, the QuickTime movie one ('MooV', .mov), so tests follow the
  // real table here instead of a made-up row.
  static IOType MovieRow() { return *GetIOTypeList().GetDefault(); }
  // A movie format other than the default one, for the cases where the save treats the two
  // differently.
  static IOType OtherMovieRow() {
    return IOType('VfW ', 'xxxx', kIOKindOwn, ".avi", "AVI", true, true, true, false, false);
  }
  std::string Out(const std::string& name) const { return mDir.Path("out/" + name); }
  FSSpec OutSpec(const std::string& name) const { return mDir.Spec("out/" + name); }
  // Files left in the cache folder.
  std::vector<std::string> CacheFiles() const {
    std::vector<std::string> names;
    // With the error code, a cache folder that does not exist yet gives an empty list instead of
    // an exception.
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(mScratch + "VistrelCache", ec))
      if (e.path().filename().string().rfind("VistrelTemp", 0) == 0)
        names.push_back(e.path().filename().string());
    return names;
  }
  // Runs one save without its dialog, through the same RunSaveJob call as a real job, and returns
  // its result. The job is given the address of `to`, which stays valid because the caller's
  // temporary lives until the whole call has ended.
  SInt16 Save(SInt32 kind, const IOType& row, const FSSpec& to, bool forceNewFiles = false) {
    SaveFilm job(ClipRef(mClip.get()), kind, &to, row);
    job.showDialog = false;
    job.forceNewFiles = forceNewFiles;
    return RunSaveJob(job, nullptr);
  }

  FakeLog mLog;
  Viewers mViewers;
  Boxes mBoxes;
  // Declared after mViewers, so it is destroyed before the object it points to, even if TearDown
  // did not get to reset it.
  std::unique_ptr<Clip> mClip;
};

TEST_F(SaveJobTest, ASequenceAppearsUnderItsFinalNamesOnlyWhenEveryFrameIsWritten) {
  MakeClip(20);
  // Puts an older version of all twenty files in place, so that a save that ends early can be seen
  // to have left every one alone. The padding gives four digits: 7 becomes take0007.png and 13
  // becomes take0013.png.
  for (int n = 1; n <= 20; ++n)
    WriteText(Out("take" + std::string(n < 10 ? "000" : "00") + std::to_string(n) + ".png"), "old");
  struct Case {
    const char* name;
    SInt32 failAtFrame, stopAtStep;
    SInt16 finishError;
    SInt16 result;
    // Whether a message box is expected: an error is reported, a stop by the user is not.
    bool reported;
  };
  // The successful case has to stay last. The cases share one set of files, and once it has
  // replaced "old" the earlier checks could no longer hold.
  const Case cases[] = {
      {"stopped at frame 10 of 20", -1, 10, 0, userCanceledErr, false},
      {"write of frame 1 fails", 1, -1, 0, ioErr, true},
      {"write of frame 13 fails", 13, -1, 0, ioErr, true},
      {"finish fails", -1, -1, dskFulErr, dskFulErr, true},
      {"every frame written", -1, -1, 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    mLog = FakeLog{};
    mLog.failAtFrame = c.failAtFrame;
    mLog.finishError = c.finishError;
    // Besides the stop step this clears the step count and `ended`; a count carried over from the
    // case before would shift the step at which the stop comes.
    mViewers = Viewers{};
    mViewers.stopAtStep = c.stopAtStep;
    mBoxes.shown.clear();
    EXPECT_EQ(Save(kSaveKindCopy, SequenceRow(), OutSpec("take0001.png")), c.result);
    // Holds after every outcome: a failed or stopped save deletes its temporary files, and a
    // finished one has moved them to their final names.
    EXPECT_EQ(CacheFiles(), std::vector<std::string>{});
    EXPECT_EQ(mBoxes.shown.size(), c.reported ? 1u : 0u);
    EXPECT_EQ(mLog.closes, 0);  // sequences clean up their own temporary files
    EXPECT_TRUE(mViewers.ended);
    for (int n = 1; n <= 20; ++n) {
      const std::string file =
          Out("take" + std::string(n < 10 ? "000" : "00") + std::to_string(n) + ".png");
      // All or nothing. In the stop at step 10, even the frames already written must not show up
      // under their final names.
      EXPECT_EQ(ReadText(file), c.result == 0 ? "frame " + std::to_string(n) : "old") << n;
    }
  }
}

// A clip's save starts from the clip's own compression settings, at the clip's rate, and hands
// them to the exporter.
TEST_F(SaveJobTest, TheExporterGetsTheClipsOwnCompressionSettings) {
  Clip& clip = MakeClip(3);
  // The rate given here is 12, not the clip's 30, so the check below can tell which of the two
  // reaches the exporter.
  clip.SetCompressionSettings(QTSettings('jpeg', 0, 24, 768, 256, 12 << 16, 5));
  ExportCompression handed;
  // Takes the place of the fixture's maker to catch the compression argument. It captures locals
  // of this test by reference, so no save may run between the end of the test body and TearDown,
  // which removes it.
  SetExporterMakerForTesting([&](const IOType& row, SInt32 kind, const FSSpec& target, SInt32,
                                 const ClipRef& ref, const Rect&,
                                 const ExportCompression& c) -> std::unique_ptr<IOClass> {
    handed = c;
    return std::make_unique<FakeExporter>(row, kind, target, ref, mLog);
  });
  ASSERT_EQ(Save(kSaveKindCopy, SequenceRow(), OutSpec("take0001.png")), 0);
  EXPECT_EQ(handed.codecType, OSType('jpeg'));
  EXPECT_EQ(handed.depth, 24);
  EXPECT_EQ(handed.spatialQuality, 768u);
  EXPECT_EQ(handed.temporalQuality, 256u);
  // Fixed keeps the whole part in the upper 16 bits, so 30 frames a second is 30 << 16 = 1966080.
  // The 12 from the settings has been overruled, while the other fields pass through unchanged.
  EXPECT_EQ(handed.framesPerSecond, Fixed(30 << 16)) << "the clip's rate, 30000 / 1000";
  EXPECT_EQ(handed.keyFrameInterval, 5);
}

TEST_F(SaveJobTest, AMovieExporterIsClosedOnlyAfterAFailureOrAStop) {
  MakeClip(5);
  struct Case {
    SInt32 failAtFrame, stopAtStep;
    SInt16 beginError, result;
    int finishes, closes;
  };
  // Finish and Close exclude each other: a full run finishes and is not closed, and a run broken
  // off after Begin is closed and not finished. When frame 3 fails, for example, finishes is 0 and
  // closes is 1.
  const Case cases[] = {
      {-1, -1, 0, 0, 1, 0},
      {3, -1, 0, ioErr, 0, 1},
      {-1, 2, 0, userCanceledErr, 0, 1},
      {-1, -1, dskFulErr, dskFulErr, 0, 0},  // a Begin that fails has nothing to close
  };
  for (const Case& c : cases) {
    mLog = FakeLog{};
    mLog.failAtFrame = c.failAtFrame;
    mLog.beginError = c.beginError;
    mViewers = Viewers{};
    mViewers.stopAtStep = c.stopAtStep;
    EXPECT_EQ(Save(kSaveKindCopy, MovieRow(), OutSpec("a.mov")), c.result) << c.failAtFrame;
    EXPECT_EQ(mLog.finishes, c.finishes) << c.failAtFrame;
    EXPECT_EQ(mLog.closes, c.closes) << c.failAtFrame;
  }
}

TEST_F(SaveJobTest, SaveHandsOnlyTheChangedFramesToSequencesAndTheMovieRow) {
  Clip& clip = MakeClip(12);
  struct Case {
    const char* name;
    IOType row;
    bool forceNew;
    std::vector<SInt32> frames;
  };
  // The expectation for rows that cannot take single changed frames, or that were told not to: the
  // file is written anew from frame 1 to 12.
  const std::vector<SInt32> all{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  const Case cases[] = {
      {"sequence", SequenceRow(), false, {3, 7, 12}},
      {"movie", MovieRow(), false, {3, 7, 12}},
      {"another movie format", OtherMovieRow(), false, all},
      {"whole new files preferred", MovieRow(), true, all},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Painted again for each case, because the save in the case before marked the frames as saved.
    // Without this only the first case would have anything to write.
    for (SInt32 n : {3, 7, 12}) PaintPattern(clip.GetFrame(n), UInt32(n));
    ASSERT_TRUE(clip.HasUnsavedFrames());
    mLog = FakeLog{};
    EXPECT_EQ(Save(kSaveKindInPlace, c.row, OutSpec("shot0001.png"), c.forceNew), 0);
    EXPECT_EQ(mLog.written, c.frames);
    // A successful save in place clears the changed state of the whole clip, whichever frames were
    // handed over.
    EXPECT_FALSE(clip.HasUnsavedFrames());
  }
  // Nothing changed since: nothing is written and nothing is asked.
  mLog = FakeLog{};
  EXPECT_EQ(Save(kSaveKindInPlace, MovieRow(), OutSpec("a.mov")), 0);
  // The exporter is not even begun, so a save with no changes cannot touch the target.
  EXPECT_EQ(mLog.begins, 0);
}

TEST_F(SaveJobTest, RewritingFootageWritesTheWholeFrameRangeACopyTheLoadedOne) {
  Clip& clip = MakeClip(8);
  // Only 3 to 5 of the 8 frames are loaded, so the two kinds of save must give different lists.
  // With the full range loaded, both would give 1 to 8 and the test would prove nothing.
  clip.SetLoadRange(ClipFrameRange{false, 3, 5});
  EXPECT_EQ(Save(kSaveKindCopy, OtherMovieRow(), OutSpec("a.avi")), 0);
  EXPECT_EQ(mLog.written, (std::vector<SInt32>{3, 4, 5}));
  mLog = FakeLog{};
  EXPECT_EQ(Save(kSaveKindNewFootage, OtherMovieRow(), OutSpec("b.avi")), 0);
  EXPECT_EQ(mLog.written, (std::vector<SInt32>{1, 2, 3, 4, 5, 6, 7, 8}));
}

TEST_F(SaveJobTest, TheProgressDialogShowsForMoreThanTwoFrames) {
  // The values lie on both sides of the limit: 2 frames show no progress, 3 do.
  for (SInt32 frames : {1, 2, 3}) {
    MakeClip(frames);
    mViewers = Viewers{};
    EXPECT_EQ(Save(kSaveKindCopy, MovieRow(), OutSpec("a.mov")), 0);
    EXPECT_EQ(mViewers.shown, frames > 2) << frames;
    if (frames > 2) {
      EXPECT_EQ(mViewers.total, frames);
      EXPECT_EQ(mViewers.animation, kSaveAnimation) << "a save's window shows its picture";
    }
  }
}

// A frame source that finds the disk nearly full stops the save: nothing more is said (the disk
// warning was), the movie exporter removes what it started.
TEST_F(SaveJobTest, ANearlyFullDiskStopsTheSaveWithoutAMessage) {
  // Throws where the job fetches a frame, before the exporter sees it, so frames 1 and 2 are
  // written and 3 is not. The other frames take the normal path.
  struct FullAtThree : SaveFilm {
    using SaveFilm::SaveFilm;
    SInt16 GetFrame(const GrPortPtr& port, SInt32 frame) override {
      if (frame == 3) throw DiskNearlyFullFailure();
      return SaveFilm::GetFrame(port, frame);
    }
  };
  MakeClip(5);
  const FSSpec to = OutSpec("a.mov");
  // Built by hand because the Save helper always makes a plain SaveFilm, which would not call the
  // override.
  FullAtThree job(ClipRef(mClip.get()), kSaveKindCopy, &to, MovieRow());
  job.showDialog = false;
  // The exception must not leave RunSaveJob. It comes back as a user's stop, and that result is
  // what keeps the save quiet, where an ioErr would bring a message box.
  EXPECT_EQ(RunSaveJob(job, nullptr), userCanceledErr);
  EXPECT_EQ(mLog.written, (std::vector<SInt32>{1, 2}));
  EXPECT_EQ(mLog.closes, 1);
  EXPECT_TRUE(mBoxes.shown.empty());
}

// A movie clip is written again with its footage's codec (the compression dialog starts there).
TEST_F(SaveJobTest, AMovieClipsCompressionStartsAsItsFootagesCodec) {
  const struct {
    OSType footage, codec;
    SInt16 depth;
  } cases[] = {
      {kPhotoJpegCodecType, kPhotoJpegCodecType, 24},
      {kRawCodecType, kRawCodecType, 32},
      {0, kAnimationCodecType, 32},       // not a movie: the default
      {'avc1', kAnimationCodecType, 32},  // a codec we cannot write: the default
  };
  for (const auto& c : cases) {
    Clip& clip = MakeClip(2);
    ClipImportInfo info;
    // Takes the clip's present description, changes just the codec and sets the clip up from it
    // again, so the codec is the only thing that differs between cases.
    clip.FillImportInfo(info);
    info.codecType = c.footage;
    clip.SetupFromImporter(info);
    // The job is never run, so it needs no target: its constructor already picks the compression
    // from the clip.
    SaveFilm job(ClipRef(&clip), kSaveKindCopy, nullptr, MovieRow());
    EXPECT_EQ(job.compression.codecType, c.codec) << c.footage;
    EXPECT_EQ(job.compression.depth, c.depth) << c.footage;
  }
}

TEST_F(SaveJobTest, ARowWithoutAnExporterFailsWithoutWriting) {
  MakeClip(3);
  // Removes the fake, which would accept any row, so that the program's own choice of exporter is
  // tested.
  SetExporterMakerForTesting(nullptr);
  const IOType omf('ATmf', 'xxxx', kIOKindOwn, ".omf", "OMF", false, true, true, false, false);
  EXPECT_EQ(Save(kSaveKindCopy, omf, OutSpec("a.omf")), memFullErr);
  EXPECT_FALSE(fs::exists(Out("a.omf")));
}

TEST_F(SaveJobTest, TemporaryFilesLiveInTheCacheFolderUnderNamesNoSecondSaveTakes) {
  // A set drops duplicates, so five names in it at the end prove that all five differ.
  std::set<std::string> names;
  std::vector<FSSpec> specs(5);
  for (FSSpec& spec : specs) {
    ASSERT_EQ(MakeSaveTempFile(&spec), noErr);
    const fs::path path(PStrToStdString(spec.name));
    EXPECT_EQ(path.parent_path().filename().string(), "VistrelCache");
    // mScratch ends in a separator, and parent_path() of such a path only strips that separator.
    // Both sides therefore name the scratch folder itself, without a slash at the end.
    EXPECT_EQ(path.parent_path().parent_path(), fs::path(mScratch).parent_path());
    EXPECT_EQ(path.filename().string().rfind("VistrelTemp", 0), 0u);
    EXPECT_TRUE(fs::exists(path));  // the name is taken until the save lets it go
    names.insert(path.string());
  }
  EXPECT_EQ(names.size(), specs.size());
  // Deleted only after the loop. Deleting each file at once would free its name, and a repeated
  // name would then be no error.
  for (const FSSpec& spec : specs) FSpDelete(&spec);
}

TEST_F(SaveJobTest, AFailedMoveLeavesTheTargetAndKeepsTheSource) {
  WriteText(Out("target"), "old");
  WriteText(Out("source"), "new");
  // The failure applies to one replacement only: the same move, made again below, succeeds.
  SetFileReplaceFailureForTesting(ioErr);
  EXPECT_EQ(MoveFileOver(OutSpec("source"), OutSpec("target")), ioErr);
  EXPECT_EQ(ReadText(Out("target")), "old");
  EXPECT_EQ(ReadText(Out("source")), "new");
  EXPECT_EQ(MoveFileOver(OutSpec("source"), OutSpec("target")), noErr);
  EXPECT_EQ(ReadText(Out("target")), "new");
  EXPECT_FALSE(fs::exists(Out("source")));
}

// --- The save dialog, through the headless Standard File backend.

class SaveDialogTest : public SaveJobTest {
 protected:
  // Runs the dialog of a Save A Copy As of the clip with the script; the job afterwards.
  SInt16 RunDialog(std::unique_ptr<SaveFilm>& job, const std::vector<SFScriptAction>& script,
                   const char* name = nullptr, const SaveDialogQuestions& questions = {}) {
    // A new job for each run, so no format, name or compression carries over from the run before.
    // The caller owns it and reads the results from it after the dialog has closed.
    job = std::make_unique<SaveFilm>(ClipRef(mClip.get()), kSaveKindCopy, nullptr, MovieRow());
    job->SetRange();
    job->questions = questions;
    // The script must be queued before the dialog runs, as the headless backend takes its actions
    // from there in place of a user.
    QueueStandardFileActions(script);
    return job->RunDialog(name);
  }
  SInt16 PngItem() const {
    // The item number in the menu of writable formats, looked up so that the tests do not depend
    // on where the PNG row stands in the table.
    return GetIOTypeList().MenuIndexOf(GetIOTypeList().Find(PngRow()), kIOWrite);
  }
  static IOType PngRow() {
    for (const IOType& row : GetIOTypeList().Rows())
      if (row.type == 'PNGf' && row.writable) return row;
    // An empty row if the table has no writable PNG. The first dialog test asserts the extension
    // to catch that before relying on the row.
    return IOType();
  }
};

TEST_F(SaveDialogTest, TheChosenRowRenamesTheFileAndBecomesTheJobsFormat) {
  MakeClip(10);
  ASSERT_EQ(PngRow().extension, ".png");
  std::unique_ptr<SaveFilm> job;
  // The movie row first, then PNG: the name follows each choice.
  ASSERT_EQ(RunDialog(job, {SFScriptAction::SetItemValue(kSaveItemFileType, PngItem()),
                            SFScriptAction::Confirm()}),
            0);
  // The offered name was Untitled.mov. Choosing a sequence format swaps the extension and adds the
  // four-digit number of the first frame, 1.
  EXPECT_EQ(PStrToStdString(job->destination.name), "Untitled0001.png");
  EXPECT_EQ(job->fileType.type, OSType('PNGf'));

  // This job is back at the movie row, so the bare name "clip" gets .mov. The PNG chosen in the
  // run before has no effect.
  ASSERT_EQ(RunDialog(job, {SFScriptAction::TypeName(Out("clip")), SFScriptAction::Confirm()}), 0);
  EXPECT_EQ(PStrToStdString(job->destination.name), Out("clip.mov"));
  EXPECT_EQ(job->fileType.type, OSType('MooV'));

  // A name whose extension is another of the movie row's (.mp4, .m4v) is written as typed; one
  // of another type's gets the row's own after it.
  for (const auto& [typed, written] :
       {std::pair<const char*, const char*>{"comp1.mp4", "comp1.mp4"},
        {"comp1.M4V", "comp1.M4V"},
        {"comp1.png", "comp1.png.mov"}}) {
    // The comparison of extensions ignores case, so .M4V stays as typed. The .png is taken as part
    // of the name and kept, which gives comp1.png.mov.
    ASSERT_EQ(RunDialog(job, {SFScriptAction::TypeName(Out(typed)), SFScriptAction::Confirm()}), 0);
    EXPECT_EQ(PStrToStdString(job->destination.name), Out(written)) << typed;
    EXPECT_EQ(job->fileType.type, OSType('MooV'));
  }

  EXPECT_EQ(RunDialog(job, {SFScriptAction::Cancel()}), userCanceledErr);
}

// The dialog asks with the prompt of the resource file's string list, and the name it offers is
// the given one (else "Untitled") renamed for the clip's format.
TEST_F(SaveDialogTest, ThePromptComesFromTheStringListAndTheNameFromTheCaller) {
  struct Recorder : StandardFileBackend {
    void GetFile(const SFGetRequest&, StandardFileReply&) override {}
    // Leaves the reply as it came, which the job reads as a cancelled dialog, so nothing is saved
    // while the request is recorded.
    void PutFile(const SFPutRequest& request, StandardFileReply&) override {
      prompts.push_back(request.prompt);
      names.push_back(request.defaultName);
      dialogs.push_back(request.dialogID);
    }
    std::vector<std::string> prompts, names;
    std::vector<SInt16> dialogs;
  } recorder;
  MakeClip(4);
  // The recorder lives on this test's stack, so the previous backend must be put back before the
  // test ends. The checks in between are EXPECTs, since an ASSERT would return early and leave a
  // dangling pointer.
  StandardFileBackend* before = SetStandardFileBackend(&recorder);
  // The cast gives both list entries the type const char*; a bare nullptr beside a string literal
  // would not compile here.
  for (const char* given : {static_cast<const char*>(nullptr), "plate.tif"}) {
    SaveFilm job(ClipRef(mClip.get()), kSaveKindCopy, nullptr, MovieRow());
    job.SetRange();
    EXPECT_EQ(job.RunDialog(given), userCanceledErr);  // the recorder chose nothing
  }
  SetStandardFileBackend(before);
  EXPECT_EQ(recorder.prompts, (std::vector<std::string>{"Save File As:", "Save File As:"}));
  // An offered name has its extension replaced (plate.tif becomes plate.mov), unlike a typed one,
  // where a foreign extension is kept and .mov follows it.
  EXPECT_EQ(recorder.names, (std::vector<std::string>{"Untitled.mov", "plate.mov"}));
  EXPECT_EQ(recorder.dialogs, (std::vector<SInt16>{182, 182}));
}

// With the program's own question and alert handed with the job, the dialog asks and warns
// through them instead of message boxes: the question's Replace goes ahead, its Cancel keeps the
// dialog open.
TEST_F(SaveDialogTest, TheHandedQuestionAndAlertStandInForTheMessageBoxes) {
  MakeClip(3);
  WriteText(Out("seq0001.png"), "old");
  std::vector<std::string> alerts;
  int asked = 0;
  bool replace = false;
  SaveDialogQuestions questions;
  // Captures by reference, so changing `replace` later also changes the answer of the copies
  // stored in each SaveDialogData.
  questions.replaceFiles = [&] {
    ++asked;
    return replace;
  };
  questions.invalidEntry = [&](const std::string& message) { alerts.push_back(message); };
  for (bool answer : {false, true}) {
    replace = answer;
    SaveDialogData data;
    data.questions = questions;
    const IOType png = PngRow();
    data.fileType = GetIOTypeList().Find(png);
    data.startFrame = data.rangeLow = 1;
    data.endFrame = data.rangeHigh = 3;
    StandardFileReply reply;
    SFMemoryModel model(reply);
    SaveDialogHook(sfHookFirstCall, model, data);
    reply.sfFile = OutSpec("seq0001.png");
    // An accepted sequence closes the dialog through the Cancel item, so the item alone does not
    // tell whether the user agreed; `accepted` does. A refusal gives the null event, which leaves
    // the dialog open.
    EXPECT_EQ(SaveDialogHook(sfItemOpenButton, model, data),
              answer ? SInt16(sfItemCancelButton) : SInt16(sfHookNullEvent));
    EXPECT_EQ(data.accepted, answer);
  }
  EXPECT_EQ(asked, 2);
  // `replace` is still true from the last pass of the loop, so this is the answer for going ahead;
  // the refusal below gives -48.
  EXPECT_EQ(AskReplaceExistingFiles(questions), 0);
  replace = false;
  EXPECT_EQ(AskReplaceExistingFiles(questions), -48);

  SaveDialogData data;
  data.questions = questions;
  data.fileType = GetIOTypeList().GetDefault();
  data.startFrame = data.rangeLow = 1;
  data.endFrame = data.rangeHigh = 3;
  StandardFileReply reply;
  SFMemoryModel model(reply);
  SaveDialogHook(sfHookFirstCall, model, data);
  // Both numbers lie within 1 to 3, so the entry is invalid only because the start comes after the
  // end.
  model.SetItemText(kSaveItemStart, "3");
  model.SetItemText(kSaveItemEnd, "2");
  EXPECT_EQ(SaveDialogHook(sfItemOpenButton, model, data), SInt16(sfHookNullEvent));
  EXPECT_EQ(alerts, std::vector<std::string>{"Invalid Entry. Please make sure your in and out "
                                             "points are within the clip's frame range."});
  EXPECT_TRUE(mBoxes.shown.empty());  // no message box besides
}

TEST_F(SaveDialogTest, SettingsEditsTheCompressionOfRowsThatHaveSettings) {
  MakeClip(4);
  int opened = 0;
  SaveDialogQuestions questions;
  // Stands in for the settings dialog. Returning true accepts the change, and the codec set here
  // must then arrive in the job.
  questions.compressionSettings.edit = [&](ExportCompression& c) {
    ++opened;
    c.codecType = kPhotoJpegCodecType;
    return true;
  };
  std::unique_ptr<SaveFilm> job;
  ASSERT_EQ(RunDialog(job, {SFScriptAction::UseItem(kSaveItemSettings), SFScriptAction::Confirm()},
                      nullptr, questions),
            0);
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(job->compression.codecType, kPhotoJpegCodecType);
  // A still format has none: the button does nothing.
  ASSERT_EQ(RunDialog(job,
                      {SFScriptAction::SetItemValue(kSaveItemFileType, PngItem()),
                       SFScriptAction::UseItem(kSaveItemSettings), SFScriptAction::Confirm()},
                      nullptr, questions),
            0);
  // Still 1 from the first run: the PNG row did not open the settings again.
  EXPECT_EQ(opened, 1);
  // The JPEG choice belonged to the first job; this new one starts from the default codec.
  EXPECT_EQ(job->compression.codecType, kAnimationCodecType);
}

TEST_F(SaveDialogTest, FrameFieldsPutBackTheRangeForWhatTheyCannotTake) {
  struct Case {
    const char* start;
    const char* end;
    SInt32 first, last;      // the job's range after Save
    const char* startShown;  // the fields after Save
    const char* endShown;
    bool invalid;
  };
  // The range is 1 to 10. An end of 99 is pulled back to 10 and the field is rewritten, while two
  // empty fields give 1 to 10 but stay empty. A start of 7 with an end of 4 is not put in order:
  // it brings the alert, and both fields return to the full range.
  const Case cases[] = {
      {"3", "8", 3, 8, "3", "8", false},
      {"x", "8", 1, 8, "1", "8", false},     // a letter puts the low end back
      {"3", "99", 3, 10, "3", "10", false},  // above the range: the high end
      {"", "", 1, 10, "", "", false},        // empty reads as the range
      {"7", "4", 1, 10, "1", "10", true},    // crossed: the alert, both fields reset
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.start) + ".." + c.end);
    mBoxes.shown.clear();
    SaveDialogData data;
    data.fileType = GetIOTypeList().GetDefault();
    data.startFrame = data.rangeLow = 1;
    data.endFrame = data.rangeHigh = 10;
    StandardFileReply reply;
    SFMemoryModel model(reply);
    SaveDialogHook(sfHookFirstCall, model, data);
    // No file of this name exists, so the replace question stays out of the way and a box can only
    // come from the frame fields.
    reply.sfFile = OutSpec("a.mov");
    model.SetItemText(kSaveItemStart, c.start);
    // Setting the text alone tells the hook nothing; this call reports the edit, as the dialog
    // does when the user types in the field.
    SaveDialogHook(kSaveItemStart, model, data);
    model.SetItemText(kSaveItemEnd, c.end);
    SaveDialogHook(kSaveItemEnd, model, data);
    EXPECT_EQ(SaveDialogHook(sfItemOpenButton, model, data),
              c.invalid ? SInt16(sfHookNullEvent) : SInt16(sfItemOpenButton));
    EXPECT_EQ(data.startFrame, c.first);
    EXPECT_EQ(data.endFrame, c.last);
    EXPECT_EQ(model.ItemText(kSaveItemStart), c.startShown);
    EXPECT_EQ(model.ItemText(kSaveItemEnd), c.endShown);
    EXPECT_EQ(mBoxes.shown,
              c.invalid
                  ? std::vector<std::string>{"Invalid Entry. Please make sure your in and out "
                                             "points are within the clip's frame range."}
                  : std::vector<std::string>{});
  }
}

TEST_F(SaveDialogTest, ExistingLockedAndInUseTargetsKeepTheDialogOpen) {
  MakeClip(3);
  mClip->SetFootage(OutSpec("shot.mov"), 'MooV');
  WriteText(Out("shot.mov"), "footage");
  // Only the second frame exists. A save to seq0001.png must still ask, which shows that every
  // file of the range 1 to 3 is checked and not just the chosen name.
  WriteText(Out("seq0002.png"), "old");
  WriteText(Out("locked.mov"), "old");
  WriteText(Out("old.mov"), "old");
  // Without write permission the file counts as locked.
  fs::permissions(Out("locked.mov"), fs::perms::owner_write, fs::perm_options::remove);
  struct Case {
    const char* name;
    std::string file;
    bool sequence;
    // Has no effect on files in use or locked: those are refused with a message and no question,
    // so Replace (1) cannot force them.
    SInt16 answer;  // to the replace question
    SInt16 result;
    const char* message;
  };
  // The hook only asks and never writes, so the cases can share the files above: old.mov is still
  // there for Cancel after the case that answered Replace.
  const Case cases[] = {
      {"sequence over existing frames, Cancel", Out("seq0001.png"), true, 2, sfHookNullEvent,
       "Replace existing files?"},
      {"sequence over existing frames, Replace", Out("seq0001.png"), true, 1, sfItemCancelButton,
       "Replace existing files?"},
      {"copy onto the clip's own footage", Out("shot.mov"), false, 1, sfHookNullEvent,
       "The file shot.mov is in use and cannot be overwritten. Please save using a different "
       "name."},
      {"locked file", Out("locked.mov"), false, 1, sfHookNullEvent,
       "The file locked.mov is locked and cannot be overwritten. Please unlock this file and "
       "retry."},
      {"new file", Out("new.mov"), false, 1, sfItemOpenButton, nullptr},
      // Names typed without the extension are checked as the files they become.
      {"bare sequence name over existing frames", Out("seq"), true, 2, sfHookNullEvent,
       "Replace existing files?"},
      {"bare name of the clip's own footage", Out("shot"), false, 1, sfHookNullEvent,
       "The file shot.mov is in use and cannot be overwritten. Please save using a different "
       "name."},
      {"bare name of a locked movie", Out("locked"), false, 2, sfHookNullEvent,
       "The file locked.mov is locked and cannot be overwritten. Please unlock this file and "
       "retry."},
      {"bare name of an existing movie, Replace", Out("old"), false, 1, sfItemOpenButton,
       "Replace existing files?"},
      {"bare name of an existing movie, Cancel", Out("old"), false, 2, sfHookNullEvent,
       "Replace existing files?"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    mBoxes.shown.clear();
    mBoxes.answer = c.answer;
    SaveDialogData data;
    const IOType png = PngRow();
    data.fileType = c.sequence ? GetIOTypeList().Find(png) : GetIOTypeList().GetDefault();
    data.startFrame = data.rangeLow = 1;
    data.endFrame = data.rangeHigh = 3;
    data.isCopy = true;
    data.clipHasFootage = true;
    // Lets the hook recognise the clip's own footage, which a copy must not overwrite while the
    // clip still reads from it.
    data.footageSpec = mClip->GetFootageSpec();
    StandardFileReply reply;
    SFMemoryModel model(reply);
    SaveDialogHook(sfHookFirstCall, model, data);
    // Spec() takes a name relative to the test folder, while Out() gave the full path, so the
    // folder's own length is cut off the front and out/seq0001.png is left.
    reply.sfFile = mDir.Spec(c.file.substr(mDir.Path("").size()));
    EXPECT_EQ(SaveDialogHook(sfItemOpenButton, model, data), c.result);
    // Accepted goes with either closing item, Open for a movie and Cancel for a sequence; only the
    // null event means that the user has to choose again.
    EXPECT_EQ(data.accepted, c.result != sfHookNullEvent);
    if (c.message == nullptr)
      EXPECT_TRUE(mBoxes.shown.empty());
    else
      EXPECT_EQ(mBoxes.shown, std::vector<std::string>{c.message});
  }
  // Gives the write permission back so that the file can be removed later; Windows refuses to
  // delete a read-only file.
  fs::permissions(Out("locked.mov"), fs::perms::owner_write, fs::perm_options::add);
}

}  // namespace
