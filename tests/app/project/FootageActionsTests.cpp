// A clip's footage replaced as one undo step and its changed frames reverted from the footage, on
// raw footage files the test writes: other sizes and frame counts, the ranges the replacement cuts
// and its undo puts back, failures that leave the clip as it was, and the revert's scopes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/project/BinItems.h"
#include "app/project/Project.h"
#include "app/project/ProjectActions.h"
#include "app/project/ProjectBin.h"
#include "app/project/ProjectDoc.h"
#include "clip/RawFrameImporter.h"
#include "graphics/StLockPxls.h"
#include "imageops/driver/ApplyChangeIter.h"
#include "platform/classlib/LApplication.h"
#include "platform/classlib/ServiceSet.h"
#include "platform/toolbox/Files.h"
#include "tests/app/project/ProjectTestSupport.h"
#include "tests/clip/ClipTestSupport.h"

namespace {

// The first pixel of a frame, as blue, green, red, alpha.
std::vector<UInt8> FirstPixel(Clip& clip, SInt32 frame) {
  const std::vector<UInt8> bytes = PortBytes(clip.GetFrame(frame));
  return std::vector<UInt8>(bytes.begin(), bytes.begin() + 4);
}

// Counts the progress runs and stops the one in hand after `stopAfter` updates (0: never).
class CountingProgress : public FrameRangeProgress {
 public:
  void Begin(bool show, const std::string& title, SInt32 first, SInt32 last) override {
    runs.push_back({show, title, first, last});
  }
  bool Update() override { return ++updates == stopAfter; }
  struct Run {
    bool show;
    std::string title;
    SInt32 first, last;
  };
  std::vector<Run> runs;
  int updates = 0;
  int stopAfter = 0;
};

class FootageActionsTest : public ClipTest {
 protected:
  // The program's strings, as the project tests open them.
  struct Strings : ProjectTest {
    using ProjectTest::SetUpTestSuite;
    using ProjectTest::TearDownTestSuite;
  };
  static void SetUpTestSuite() { Strings::SetUpTestSuite(); }
  static void TearDownTestSuite() { Strings::TearDownTestSuite(); }
  void SetUp() override {
    ClipTest::SetUp();
    mProject.reset();  // the document's project is the current one
    RegisterAppClasses();
    RegisterRawFrameImporter();
    SetDocumentQuestions(&questions);
    // The revert's progress, lent up the project document's chain as the application lends it.
    lent.Lend<FrameRangeProgress>(&progress);
    // The project's clips save through the questions, as the application lends its own.
    hooks.clipSaves = &questions;
    hooks.clipViewers = &viewers;
    lent.Lend(&hooks);
    app.LendServices(&lent);
    doc = new ProjectDoc(&app, "footage.cpj");
    LCommander::SwitchTarget(doc);
  }
  void TearDown() override {
    LCommander::SwitchTarget(nullptr);
    delete doc;
    app.LendServices(nullptr);
    SetDocumentQuestions(nullptr);
    ClipTest::TearDown();
  }
  // A raw footage file of `frames` frames, frame n all of the colour {blue, green + n, red}.
  FSSpec Footage(const std::string& name, int width, int height, int frames, UInt8 blue,
                 UInt8 green, UInt8 red) {
    RawFootageHeader header;
    header.width = UInt16(width);
    header.height = UInt16(height);
    header.frameCount = UInt32(frames);
    std::vector<std::vector<UInt8>> pixels;
    for (int n = 1; n <= frames; ++n) {
      std::vector<UInt8> frame(size_t(width) * height * 4);
      for (size_t i = 0; i < frame.size(); i += 4) {
        frame[i] = blue;
        frame[i + 1] = UInt8(green + n);
        frame[i + 2] = red;
        frame[i + 3] = 255;
      }
      pixels.push_back(frame);
    }
    const std::string path = mDir.Path(name);
    EXPECT_TRUE(WriteRawFootage(path, header, pixels));
    FSSpec spec{};
    EXPECT_EQ(FSMakeFSSpecFromPath(path.c_str(), &spec), noErr);
    return spec;
  }
  Clip& AddFootageClip(const FSSpec& spec) {
    auto* clip = new Clip(spec, kRawFootageType);
    EXPECT_TRUE(doc->GetProject()->AddClip(ClipRef(clip)));
    return *clip;
  }
  UndoStack& Stack() { return doc->GetUndoAttachment()->GetStack(); }
  static std::string Range(const ClipFrameRange& r) {
    return r.empty ? "empty" : std::to_string(r.first) + "-" + std::to_string(r.last);
  }
  // Paints frame n of the clip white, as a stroke would change it.
  static void Paint(Clip& clip, SInt32 frame) {
    GrPortPtr port = clip.GetFrame(frame);
    {
      StLockPxls lock(port, kLockWrite, kLockWait);
      auto* base = reinterpret_cast<UInt8*>(lock.GetBaseAddr());
      for (SInt32 v = 0; v < port->GetHeight(); ++v)
        std::fill_n(base + ptrdiff_t(v) * port->GetRowBytes(), port->GetWidth() * 4, UInt8(255));
    }
    port->SetChangeCount(port->GetChangeCount() + 1);
  }

  ProjectDocHooks hooks;
  ServiceSet lent;
  LDocApplication app;
  ProjectDoc* doc = nullptr;
  ScriptedQuestions questions;
  BinClipViewers viewers;  // a clip's save question goes to its bin item
  CountingProgress progress;
};

// The clip on A (64 x 48, 6 frames, loaded 2-5, in/out 3-4, at frame 4) replaced by B (32 x 24,
// 3 frames): the clip shows B at B's size with its ranges cut to B's frames; undo shows A again
// with the ranges and the current frame it had; redo is B again. One undo step, named.
TEST_F(FootageActionsTest, ReplaceShowsTheNewFootageAtItsSizeAndUndoPutsTheOldOneAndItsRangesBack) {
  const FSSpec a = Footage("a.vraw", 64, 48, 6, 0, 100, 0);
  const FSSpec b = Footage("b.vraw", 32, 24, 3, 0, 0, 200);
  Clip& clip = AddFootageClip(a);
  clip.SetLoadRange(ClipFrameRange{false, 2, 5});
  clip.SetInOutRange(ClipFrameRange{false, 3, 4});
  clip.SetCurrentFrame(4);
  const ObjectID id = clip.GetObjectID();
  ASSERT_EQ(FirstPixel(clip, 4), (std::vector<UInt8>{0, 104, 0, 255}));

  PostUndoAction(new ReplaceFootageAction(clip, b, kRawFootageType));
  ASSERT_EQ(Stack().CountActions(), 1);
  std::string text;
  Stack().GetUndoDescription(text);
  EXPECT_EQ(text, "Replace Footage");
  struct State {
    const char* footage;
    SInt16 width, height;
    const char *frames, *load, *inOut;
    SInt32 current;
    std::vector<UInt8> pixel;  // of the current frame
  };
  const auto check = [&](const State& want, const char* step) {
    Clip* now = doc->GetProject()->FindClip(id);
    ASSERT_NE(now, nullptr) << step;
    EXPECT_EQ(Leaf(PStrToStdString(now->GetFootageSpec().name)), want.footage) << step;
    EXPECT_EQ(now->GetName(), want.footage) << step;
    EXPECT_EQ(now->GetFrameBounds().right, want.width) << step;
    EXPECT_EQ(now->GetFrameBounds().bottom, want.height) << step;
    EXPECT_EQ(Range(now->GetFrameRange()), want.frames) << step;
    EXPECT_EQ(Range(now->GetLoadRange()), want.load) << step;
    EXPECT_EQ(Range(now->GetInOutRange()), want.inOut) << step;
    EXPECT_EQ(now->GetCurrentFrame(), want.current) << step;
    EXPECT_EQ(FirstPixel(*now, now->GetCurrentFrame()), want.pixel) << step;
  };
  const State onB{"b.vraw", 32, 24, "1-3", "2-3", "3-3", 3, {0, 3, 200, 255}};
  const State onA{"a.vraw", 64, 48, "1-6", "2-5", "3-4", 4, {0, 104, 0, 255}};
  check(onB, "replaced");
  Stack().Undo();
  check(onA, "undone");
  Stack().Redo();
  check(onB, "redone");
  EXPECT_TRUE(questions.asked.empty()) << "nothing painted: no save question";
}

// Failures keep the clip on its footage with its ranges, and the stack takes nothing: a file of
// too few frames for the load range (the clip's own check, after the switch), a file no importer
// reads, and a cancelled save question about painted frames.
TEST_F(FootageActionsTest, AReplacementThatFailsLeavesTheClipAsItWasAndNoUndoStep) {
  const FSSpec a = Footage("a.vraw", 16, 16, 10, 0, 50, 0);
  const FSSpec shortOne = Footage("short.vraw", 16, 16, 3, 0, 0, 90);
  FSSpec text{};
  const std::string textPath = mDir.Path("notes.txt");
  FILE* f = std::fopen(textPath.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fputs("not footage", f);
  std::fclose(f);
  FSMakeFSSpecFromPath(textPath.c_str(), &text);
  Clip& clip = AddFootageClip(a);
  clip.SetLoadRange(ClipFrameRange{false, 5, 10});
  clip.SetInOutRange(ClipFrameRange{false, 6, 8});
  clip.SetCurrentFrame(7);

  struct Case {
    const char* what;
    FSSpec file;
    OSType type;
    bool paint;
    SInt32 code;
    const char* words;
  } cases[] = {
      {"too few frames", shortOne, kRawFootageType, false, -1, "load range empty"},
      {"no importer", text, 0, false, fnfErr, "no importer reads"},
      {"save question cancelled", shortOne, kRawFootageType, true, kVistrelAlreadyReported, ""},
  };
  for (const Case& c : cases) {
    if (c.paint) Paint(clip, 7);
    questions.saveAnswers = {kAnswerCancel};
    auto action = std::make_unique<ReplaceFootageAction>(clip, c.file, c.type);
    const Thrown thrown = ThrownError([&] { PostUndoAction(action.get()); });
    EXPECT_EQ(thrown.code, c.code) << c.what;
    EXPECT_NE(thrown.why.find(c.words), std::string::npos) << c.what << ": " << thrown.why;
    EXPECT_EQ(Stack().CountActions(), 0) << c.what;
    EXPECT_EQ(Leaf(PStrToStdString(clip.GetFootageSpec().name)), "a.vraw") << c.what;
    EXPECT_EQ(Range(clip.GetFrameRange()), "1-10") << c.what;
    EXPECT_EQ(Range(clip.GetLoadRange()), "5-10") << c.what;
    EXPECT_EQ(Range(clip.GetInOutRange()), "6-8") << c.what;
    EXPECT_EQ(clip.GetCurrentFrame(), 7) << c.what;
    EXPECT_EQ(FirstPixel(clip, 3), (std::vector<UInt8>{0, 53, 0, 255})) << c.what;
    if (c.paint) {
      EXPECT_TRUE(clip.IsFrameModified(7)) << "the cancelled question kept the painted frame";
      EXPECT_EQ(FirstPixel(clip, 7), (std::vector<UInt8>{255, 255, 255, 255}));
    }
  }
}

// The main footage is what the action replaces and restores, not the proxy file the clip shows;
// and a clip that had no footage cannot go back to none.
TEST_F(FootageActionsTest, UndoRestoresTheMainFootageBesideAProxyFileAndNeedsFootageToGoBackTo) {
  const FSSpec a = Footage("a.vraw", 32, 32, 2, 0, 10, 0);
  const FSSpec proxy = Footage("proxy.vraw", 16, 16, 2, 0, 20, 0);
  const FSSpec b = Footage("b.vraw", 32, 32, 2, 0, 30, 0);
  Clip& clip = AddFootageClip(a);
  ClipParams settings;
  clip.GetSettings(settings);
  settings.proxyActive = true;
  settings.proxyMode = kProxyFile;
  settings.proxyFootageSpec = proxy;
  settings.proxyFootageType = kRawFootageType;
  settings.proxyFootageRect = Rect{0, 0, 16, 16};
  ASSERT_EQ(clip.ApplySettings(settings), noErr);
  ASSERT_EQ(Leaf(PStrToStdString(clip.GetFootageSpec().name)), "proxy.vraw");

  PostUndoAction(new ReplaceFootageAction(clip, b, kRawFootageType));
  EXPECT_EQ(Leaf(PStrToStdString(clip.GetMainFootageSpec().name)), "b.vraw");
  Stack().Undo();
  EXPECT_EQ(Leaf(PStrToStdString(clip.GetMainFootageSpec().name)), "a.vraw");
  EXPECT_EQ(clip.GetMainFootageType(), kRawFootageType);
  EXPECT_EQ(Leaf(PStrToStdString(clip.GetFootageSpec().name)), "proxy.vraw");

  auto* made = new Clip("made", Rect{0, 0, 8, 8}, ClipFrameRange{false, 1, 2}, kPixelFormatBGRA,
                        1000, 24000, 1, RGBColor{0, 0, 0}, 0xFFFF, false, false, 1.0, false);
  ASSERT_TRUE(doc->GetProject()->AddClip(ClipRef(made)));
  PostUndoAction(new ReplaceFootageAction(*made, b, kRawFootageType));
  EXPECT_TRUE(made->HasFootage());
  EXPECT_TRUE(questions.asked.empty()) << "a clip without footage asks nothing";
  EXPECT_FALSE(Stack().CanUndo()) << "no footage to go back to";
}

// Revert asks with the clip's name, starting on the scope chosen last, and reads the frames of
// the scope again that have changes: the current frame, the in/out range, all frames. A range of
// more than six frames shows progress, whose Stop ends after the frame in hand; Cancel reverts
// nothing.
TEST_F(FootageActionsTest, RevertReadsTheChangedFramesOfTheChosenScopeAgain) {
  const FSSpec a = Footage("plate.vraw", 8, 8, 9, 40, 0, 0);
  Clip& clip = AddFootageClip(a);
  clip.SetInOutRange(ClipFrameRange{false, 3, 5});
  clip.SetCurrentFrame(2);
  ClipBinItem* item = doc->GetProject()->GetRootBin().FindClipItem(clip.GetObjectID());
  ASSERT_NE(item, nullptr);
  const auto paintAll = [&] {
    for (SInt32 n = 1; n <= 9; ++n) Paint(clip, n);
  };
  const auto painted = [&] {
    std::string frames;
    for (SInt32 n = 1; n <= 9; ++n) frames += clip.IsFrameModified(n) ? '*' : '.';
    return frames;
  };
  struct Case {
    std::vector<SInt16> answers;  // empty: Cancel
    int stopAfter;
    const char* asked;
    const char* painted;  // after the revert
    SInt16 scopeAfter;
    const char* progress;  // "" none, "hidden 1-9", "shown 1-9"
  } cases[] = {
      {{}, 0, "revert plate.vraw from 2", "*********", kRevertCurrentFrame, ""},
      {{kRevertCurrentFrame},
       0,
       "revert plate.vraw from 2",
       "*.*******",
       kRevertCurrentFrame,
       "hidden 2-2"},
      {{kRevertSelectionRange},
       0,
       "revert plate.vraw from 2",
       "**...****",
       kRevertSelectionRange,
       "hidden 3-5"},
      {{kRevertAllFrames},
       0,
       "revert plate.vraw from 1",
       ".........",
       kRevertAllFrames,
       "shown 1-9"},
      {{kRevertAllFrames},
       4,
       "revert plate.vraw from 0",
       "....*****",
       kRevertAllFrames,
       "shown 1-9"},
  };
  for (const Case& c : cases) {
    paintAll();
    questions.asked.clear();
    questions.revertScopes.assign(c.answers.begin(), c.answers.end());
    progress.runs.clear();
    progress.updates = 0;
    progress.stopAfter = c.stopAfter;
    EXPECT_EQ(item->DoRevert(), !c.answers.empty()) << c.asked;
    ASSERT_EQ(questions.asked.size(), 1u);
    EXPECT_EQ(questions.asked[0], c.asked);
    EXPECT_EQ(painted(), c.painted) << c.asked;
    EXPECT_EQ(questions.GetRevertScope(), c.scopeAfter);
    std::string run;
    if (!progress.runs.empty())
      run = std::string(progress.runs[0].show ? "shown " : "hidden ") +
            std::to_string(progress.runs[0].first) + "-" + std::to_string(progress.runs[0].last);
    EXPECT_EQ(run, c.progress) << c.asked;
    if (!progress.runs.empty()) {
      EXPECT_EQ(progress.runs[0].title, " Reverting....");
    }
  }
  EXPECT_EQ(FirstPixel(clip, 1), (std::vector<UInt8>{40, 1, 0, 255})) << "the footage's pixels";
}

// A scope whose range the clip does not have says which one.
TEST_F(FootageActionsTest, RevertOfAnEmptyRangeSaysWhichRange) {
  const FSSpec a = Footage("plate.vraw", 8, 8, 2, 0, 0, 0);
  Clip& clip = AddFootageClip(a);
  clip.GetInOutRange() = ClipFrameRange{};
  ClipBinItem* item = doc->GetProject()->GetRootBin().FindClipItem(clip.GetObjectID());
  questions.revertScopes = {kRevertSelectionRange};
  const Thrown thrown = ThrownError([&] { item->DoRevert(); });
  EXPECT_EQ(thrown.code, -1);
  EXPECT_NE(thrown.why.find("revert \"plate.vraw\": the clip's in/out range is empty"),
            std::string::npos)
      << thrown.why;
}

}  // namespace
