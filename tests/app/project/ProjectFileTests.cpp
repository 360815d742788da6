// The project file: the known project against its golden files, the versions
// read and refused, damaged and interrupted files, and the ids issued after a
// file is opened.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "app/project/Project.h"
#include "app/project/ProjectDoc.h"
#include "base/Exceptions.h"
#include "base/PStrings.h"
#include "base/ToolboxErrors.h"
#include "comp/CompGraph.h"
#include "platform/classlib/LFileStream.h"
#include "platform/toolbox/Files.h"
#include "platform/toolbox/MacMemory.h"
#include "tests/app/project/ProjectTestSupport.h"
#include "tests/base/RecordingMessageBoxService.h"
#include "tests/platform/toolbox/TempDir.h"

#ifndef _WIN32
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

std::vector<uint8_t> Golden(const std::string& name) {
  std::ifstream in(std::string(VISTREL_PROJECT_DATA) + "/" + name, std::ios::binary);
  EXPECT_TRUE(in.good()) << name;
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// The project of the golden files: built with every id from a new project in
// one hour. Its clips hold what the short clip form of the first project files
// stores (an empty load range, and plate B with the empty ranges and 30 frames a
// second of the clips of that time), so those files saved again give the same
// bytes.
ProjectDoc* MakeKnownProject(LCommander* super = nullptr) {
  auto* doc = new ProjectDoc(super, "known.cpj");
  Project* project = doc->GetProject();

  auto* a = new Clip();
  a->SetName("Shot A");
  a->SetFootage(PathSpec("C:\\Footage\\shot_a.mov"), 'MooV');
  a->SetFullRect(Rect{0, 0, 480, 640});
  a->SetFrameRange(ClipFrameRange{false, 1, 48});
  a->GetInOutRange() = ClipFrameRange{false, 5, 40};
  a->GetLoadRange() = ClipFrameRange{};
  a->SetCurrentFrame(12);
  a->SetFrameRate(24.0);
  EXPECT_TRUE(project->AddClip(ClipRef(a)));

  auto* b = new Clip();
  b->SetName("Plate B");
  b->SetAlphaMode(kAlphaPremultiply);
  b->SetFrameRange(ClipFrameRange{});
  b->GetInOutRange() = ClipFrameRange{};
  b->GetLoadRange() = ClipFrameRange{};
  b->SetFrameRate(30.0);
  EXPECT_TRUE(project->AddClip(ClipRef(b)));
  Handle state = NewHandle(4);
  for (int i = 0; i < 4; ++i) (*state)[i] = char(i + 1);
  project->GetRootBin().FindClipItem(b->GetObjectID())->SetWindowState(state);

  auto* comp = new CorvaxCompGraph();
  comp->SetName("Comp 1");
  comp->SetBounds(Rect{0, 0, 480, 640});
  comp->SetFrameRate(24.0);
  project->AddComposition(comp);
  return doc;
}

// The full clip form keeps no current frame: a clip read from it starts at its
// first frame, one from the short form at the frame stored.
void ExpectKnownContent(ProjectDoc* doc, SInt32 currentFrameA) {
  Project* p = doc->GetProject();
  EXPECT_EQ(p->GetName(), "known.cpj");
  EXPECT_EQ(p->GetSaveCount(), 1);
  ProjectBin& bin = p->GetRootBin();
  ASSERT_EQ(bin.CountItems(), 3);
  auto* itemA = dynamic_cast<ClipBinItem*>(bin.GetItemAt(0));
  auto* itemB = dynamic_cast<ClipBinItem*>(bin.GetItemAt(1));
  auto* itemC = dynamic_cast<CompBinItem*>(bin.GetItemAt(2));
  ASSERT_TRUE(itemA && itemB && itemC);
  const Clip* a = itemA->GetClipRef().GetClip();
  EXPECT_EQ(a->GetName(), "Shot A");
  EXPECT_EQ(PStrToStdString(a->GetFootageSpec().name), "C:\\Footage\\shot_a.mov");
  EXPECT_TRUE(a->IsFileBacked());
  EXPECT_EQ(a->GetFootageType(), OSType('MooV'));
  EXPECT_EQ(a->GetCurrentFrame(), currentFrameA);
  EXPECT_TRUE((a->GetFrameRange() == ClipFrameRange{false, 1, 48}));
  const Rect& size = a->GetFullFrameRect();
  EXPECT_EQ(size.bottom, 480);
  EXPECT_EQ(size.right, 640);
  EXPECT_EQ(a->GetFrameBounds().right, 640);
  EXPECT_EQ(a->GetFrameRate(), 24.0);
  EXPECT_EQ(a->GetObjectID().serial, 0u);
  const Clip* b = itemB->GetClipRef().GetClip();
  EXPECT_EQ(b->GetAlphaMode(), kAlphaPremultiply);
  EXPECT_EQ(b->GetFrameRate(), 30.0);
  EXPECT_FALSE(b->IsFileBacked());
  ASSERT_NE(itemB->GetWindowState(), nullptr);
  EXPECT_EQ(GetHandleSize(itemB->GetWindowState()), 4);
  EXPECT_EQ((*itemB->GetWindowState())[3], 4);
  CorvaxCompGraph* comp = p->GetFirstComposition();
  ASSERT_EQ(comp, itemC->GetComposition());
  EXPECT_EQ(comp->GetName(), "Comp 1");
  EXPECT_EQ(comp->GetObjectID().serial, 2u);
  EXPECT_EQ(comp->GetProject(), p);
  EXPECT_EQ(p->FindClip(b->GetObjectID()), b);
}

class ProjectFile : public ProjectTest {
 protected:
  void SetUp() override {
    ProjectTest::SetUp();
    hooks.clipSaves = &questions;
    lent.Lend(&hooks);
    root.LendServices(&lent);
  }
  void TearDown() override {
    delete ProjectDocument();
    SetFileStreamWriteLimitForTesting(-1);
    ProjectTest::TearDown();
  }
  TempDir dir;
  // The viewers' hooks the documents made under `root` find up their chain.
  ProjectDocHooks hooks;
  ServiceSet lent;
  LCommander root;
};

TEST_F(ProjectFile, KnownProjectWritesTheGoldenFile) {
  ProjectDoc* doc = MakeKnownProject(&root);
  doc->SetModified(true);
  doc->SetFileSpec(dir.Spec("known"));  // the extension is added
  doc->DoSave();
  EXPECT_FALSE(doc->IsModified());
  EXPECT_TRUE(doc->IsSpecified());
  EXPECT_EQ(dir.Read("known.cpj"), Golden("known-v4.cpj"));
}

// Each readable version opens with the whole project; a copy saved under the
// same file name elsewhere is then the version 4 golden file itself (the copy
// keeps the save count), with its clips in the full form. known-v4-clip1 is a
// version 4 file as the first issue wrote it, with the clips' short form;
// known-v4-clip2 holds them in the full form without their Cineon conversion, known-v4-clip3
// without their compression settings.
TEST_F(ProjectFile, VersionsTwoToFourReadAndWriteBackAsFour) {
  const struct {
    const char* name;
    SInt32 currentFrameA;
  } files[] = {{"known-v2.cpj", 12},      {"known-v3.cpj", 12},      {"known-v4-clip1.cpj", 12},
               {"known-v4-clip2.cpj", 1}, {"known-v4-clip3.cpj", 1}, {"known-v4-comp1.cpj", 1},
               {"known-v4.cpj", 1}};
  for (const auto& file : files) {
    const char* name = file.name;
    SCOPED_TRACE(name);
    dir.Write(name, Golden(name));
    ProjectDoc* doc = ProjectDoc::OpenFile(dir.Spec(name), &root);
    ASSERT_EQ(doc, ProjectDocument());
    ExpectKnownContent(doc, file.currentFrameA);
    EXPECT_TRUE(doc->IsSpecified());
    EXPECT_FALSE(doc->IsModified());

    std::filesystem::create_directories(dir.Path(std::string("copy-") + name));
    questions.saveFiles.push_back(dir.Spec(std::string("copy-") + name + "/known.cpj"));
    ASSERT_TRUE(doc->SaveProjectCopyAs());
    EXPECT_EQ(dir.Read(std::string("copy-") + name + "/known.cpj"), Golden("known-v4.cpj"));
    delete doc;
  }
}

// Each composition item keeps whether its window was open; a file from before the items kept
// it reopens the first composition when the document's flag says a window was open.
TEST_F(ProjectFile, EachCompositionReopensTheWindowItHadOpen) {
  static std::vector<std::string> opened;
  opened.clear();
  // The documents' chain lends the viewers' hooks.
  ProjectDocHooks hooks;
  hooks.openComposition = [](CorvaxCompGraph& c) { opened.push_back(c.GetName()); };
  hooks.compositionIsOpen = [](const CorvaxCompGraph& c) { return c.GetName() != "B"; };
  ServiceSet lent;
  lent.Lend(&hooks);
  LCommander root;
  root.LendServices(&lent);
  auto* doc = new ProjectDoc(&root, "three.cpj");
  for (const char* name : {"A", "B", "C"}) {
    auto* comp = new CorvaxCompGraph();
    comp->SetName(name);
    doc->GetProject()->AddComposition(comp);
  }
  doc->SetFileSpec(dir.Spec("three.cpj"));
  doc->DoSave();
  delete doc;
  doc = ProjectDoc::OpenFile(dir.Spec("three.cpj"), &root);
  EXPECT_EQ(opened, (std::vector<std::string>{"A", "C"}));
  std::vector<CompBinItem*> items;
  doc->GetProject()->GetRootBin().CollectCompItems(items);
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[1]->GetComposition()->GetName(), "B");
  EXPECT_FALSE(items[1]->IsWindowOpen());
  EXPECT_TRUE(items[2]->IsWindowOpen());
  delete doc;

  const struct {
    const char* name;
    size_t reopened;
  } legacy[] = {{"known-v4-comp1-open.cpj", 1}, {"known-v4-comp1.cpj", 0}, {"known-v4.cpj", 0}};
  for (const auto& file : legacy) {
    SCOPED_TRACE(file.name);
    opened.clear();
    dir.Write(file.name, Golden(file.name));
    delete ProjectDoc::OpenFile(dir.Spec(file.name), &root);
    ASSERT_EQ(opened.size(), file.reopened);
    if (file.reopened != 0) {
      EXPECT_EQ(opened[0], "Comp 1");
    }
  }
}

// The composition windows' states: a save stores and writes what the windows' source gives (so
// a window closed after the save finds its state held), else the stored block; the read keeps it
// byte for byte. A copy stores it as well, and a changed state leaves the document modified. A
// file from before any state was kept holds none and reads with none.
Handle HandleWith(const std::vector<uint8_t>& bytes) {
  Handle h = NewHandle(Size(bytes.size()));
  if (!bytes.empty()) std::memcpy(*h, bytes.data(), bytes.size());
  return h;
}

std::vector<uint8_t> HandleBytes(Handle h) {
  const auto* p = reinterpret_cast<const uint8_t*>(*h);
  return std::vector<uint8_t>(p, p + GetHandleSize(h));
}

TEST_F(ProjectFile, TheCompositionWindowsStatesAreSavedAndReadBack) {
  static const std::vector<uint8_t> kStored{1, 2, 3, 4, 5};
  static const std::vector<uint8_t> kOpen{9, 8, 7};
  ProjectDoc* doc = MakeKnownProject(&root);
  doc->SetCompositionViewState(HandleWith(kStored));
  hooks.compositionViewStates = [](Handle stored) -> Handle {
    EXPECT_EQ(HandleBytes(stored), kStored);
    return HandleWith(kOpen);
  };
  doc->SetFileSpec(dir.Spec("open.cpj"));
  doc->DoSave();
  EXPECT_EQ(HandleBytes(doc->GetCompositionViewState()), kOpen) << "the save stored no state";
  EXPECT_FALSE(doc->IsModified());
  hooks.compositionViewStates = [](Handle) -> Handle { return nullptr; };
  doc->SetFileSpec(dir.Spec("closed.cpj"));
  doc->DoSave();
  EXPECT_EQ(HandleBytes(doc->GetCompositionViewState()), kOpen);

  static const std::vector<uint8_t> kMoved{6, 6};
  hooks.compositionViewStates = [](Handle stored) -> Handle {
    return HandleWith(HandleBytes(stored) == kOpen ? kMoved : HandleBytes(stored));
  };
  for (const char* copy : {"copy-moved", "copy-same"}) {
    SCOPED_TRACE(copy);
    std::filesystem::create_directories(dir.Path(copy));
    questions.saveFiles.push_back(dir.Spec(std::string(copy) + "/" + copy + ".cpj"));
    ASSERT_TRUE(doc->SaveProjectCopyAs());
    EXPECT_EQ(HandleBytes(doc->GetCompositionViewState()), kMoved);
    EXPECT_EQ(doc->IsModified(), std::string(copy) == "copy-moved");
    doc->SetModified(false);
  }
  hooks.compositionViewStates = nullptr;
  delete doc;
  const struct {
    const char* name;
    std::vector<uint8_t> state;
  } cases[] = {{"open.cpj", kOpen},
               {"closed.cpj", kOpen},
               {"copy-moved/copy-moved.cpj", kMoved},
               {"copy-same/copy-same.cpj", kMoved}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    doc = ProjectDoc::OpenFile(dir.Spec(c.name), &root);
    ASSERT_NE(doc->GetCompositionViewState(), nullptr);
    EXPECT_EQ(HandleBytes(doc->GetCompositionViewState()), c.state);
    EXPECT_FALSE(doc->IsModified());
    delete doc;
  }
  for (const char* old : {"known-v2.cpj", "known-v4-comp1-open.cpj"}) {
    SCOPED_TRACE(old);
    dir.Write(old, Golden(old));
    doc = ProjectDoc::OpenFile(dir.Spec(old), &root);
    EXPECT_EQ(doc->GetCompositionViewState(), nullptr);
    delete doc;
  }
}

// The effect controls palette's state goes into the file while the palette exists, with and
// without an effect; a file read keeps the state it held, and a save with no palette writes it
// back as it was.
TEST_F(ProjectFile, ThePalettesStateIsSavedAndReadBack) {
  static PluginPaletteState given;
  const struct {
    const char* name;
    ObjectID effect, layer;
  } cases[] = {{"none.cpj", ObjectID{}, ObjectID{}},
               {"effect.cpj", ObjectID{0x10, 0x20}, ObjectID{0x30, 0x40}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    given = PluginPaletteState(Rect{300, 40, 336, 340}, false, true);
    given.SetIDs(c.effect, c.layer);
    hooks.paletteState = [](PluginPaletteState& out) {
      out = given;
      return true;
    };
    ProjectDoc* doc = MakeKnownProject(&root);
    const bool withEffect = c.effect.IsValid();
    doc->SetFileSpec(dir.Spec(c.name));
    doc->DoSave();
    delete doc;
    hooks.paletteState = nullptr;
    // Also a seed of the project file's fuzz target, its only one with the palette's ids.
    if (withEffect) {
      EXPECT_EQ(dir.Read(c.name), Golden("known-v4-palette.cpj"));
    }
    doc = ProjectDoc::OpenFile(dir.Spec(c.name), &root);
    ASSERT_NE(doc->GetPaletteState(), nullptr);
    const PluginPaletteState& read = *doc->GetPaletteState();
    EXPECT_EQ(read.GetEffectID(), c.effect);
    EXPECT_EQ(read.GetLayerID(), c.layer);
    EXPECT_EQ(read.GetBounds().left, 40);
    EXPECT_EQ(read.GetBounds().bottom, 336);
    EXPECT_TRUE(read.GetVisible());
    const std::vector<uint8_t> first = dir.Read(c.name);
    std::filesystem::create_directories(dir.Path(std::string("again-") + c.name));
    questions.saveFiles.push_back(dir.Spec(std::string("again-") + c.name + "/" + c.name));
    ASSERT_TRUE(doc->SaveProjectCopyAs());
    EXPECT_EQ(dir.Read(std::string("again-") + c.name + "/" + c.name), first);
    delete doc;
  }
  // Without a palette and without a state read, no state is written: the golden file's form.
  ProjectDoc* doc = MakeKnownProject(&root);
  doc->SetFileSpec(dir.Spec("known"));
  doc->DoSave();
  EXPECT_EQ(doc->GetPaletteState(), nullptr);
  EXPECT_EQ(dir.Read("known.cpj"), Golden("known-v4.cpj"));
  delete doc;
}

// A save while the curve editor is open writes its place under its own tag; the read keeps it
// and, after the compositions' windows, asks for the window again there. Closed, nothing is
// written and nothing reopens.
TEST_F(ProjectFile, AnOpenCurveEditorIsSavedAndReopened) {
  static std::vector<Rect> reopened;
  reopened.clear();
  hooks.curveEditorState = [](ProjectWindowState& out) {
    out = ProjectWindowState(Rect{400, 10, 730, 730}, false, true);
    return true;
  };
  hooks.reopenCurveEditor = [](const ProjectWindowState& state) {
    reopened.push_back(state.GetBounds());
  };
  ProjectDoc* doc = MakeKnownProject(&root);
  doc->SetFileSpec(dir.Spec("curves.cpj"));
  doc->DoSave();
  delete doc;
  const std::vector<uint8_t> bytes = dir.Read("curves.cpj");
  const uint8_t tag[] = {'c', 'e', 'S', 't'};
  EXPECT_NE(std::search(bytes.begin(), bytes.end(), std::begin(tag), std::end(tag)), bytes.end());
  doc = ProjectDoc::OpenFile(dir.Spec("curves.cpj"), &root);
  ASSERT_NE(doc->GetCurveEditorState(), nullptr);
  EXPECT_EQ(doc->GetCurveEditorState()->GetBounds().top, 400);
  EXPECT_EQ(doc->GetCurveEditorState()->GetBounds().right, 730);
  ASSERT_EQ(reopened.size(), 1u);
  EXPECT_EQ(reopened[0].left, 10);
  delete doc;

  hooks.curveEditorState = [](ProjectWindowState&) { return false; };
  doc = MakeKnownProject(&root);
  doc->SetFileSpec(dir.Spec("known"));
  doc->DoSave();
  delete doc;
  EXPECT_EQ(dir.Read("known.cpj"), Golden("known-v4.cpj"));
  doc = ProjectDoc::OpenFile(dir.Spec("known.cpj"), &root);
  EXPECT_EQ(doc->GetCurveEditorState(), nullptr);
  EXPECT_EQ(reopened.size(), 1u);
  delete doc;
}

// A save while the timeline window exists writes its state after the composition view's (the
// golden known-v4-timeline.cpj, a seed of the project file's fuzz target too); the read keeps it
// and applies it once the compositions' windows are open. Without the window the flag is 0 and the
// file is the golden one, which reads with no state.
TEST_F(ProjectFile, TheTimelinesStateIsSavedAndAppliedAgain) {
  static std::vector<TimelineWindowState> applied;
  applied.clear();
  hooks.timelineState = [](TimelineWindowState& out) {
    out = TimelineWindowState(Rect{440, 20, 740, 1020}, false, true);
    out.SetSpan(30, 90);
    out.SetCurrentFrame(12);
    return true;
  };
  hooks.applyTimelineState = [](const TimelineWindowState& state) { applied.push_back(state); };
  ProjectDoc* doc = MakeKnownProject(&root);
  doc->SetFileSpec(dir.Spec("known.cpj"));
  doc->DoSave();
  delete doc;
  const std::vector<uint8_t> bytes = dir.Read("known.cpj");
  EXPECT_EQ(bytes, Golden("known-v4-timeline.cpj"));
  const uint8_t tag[] = {'t', 'l', 'S', 't'};
  const auto at = std::search(bytes.begin(), bytes.end(), std::begin(tag), std::end(tag));
  ASSERT_NE(at, bytes.end());
  // The presence byte 1 just before the frame's header ('ohbg', the empty name).
  EXPECT_EQ(*(at - 9), 1);
  doc = ProjectDoc::OpenFile(dir.Spec("known.cpj"), &root);
  ASSERT_NE(doc->GetTimelineState(), nullptr);
  EXPECT_EQ(doc->GetTimelineState()->GetBounds().top, 440);
  ASSERT_EQ(applied.size(), 1u);
  EXPECT_EQ(applied[0].GetBounds().right, 1020);
  EXPECT_EQ(applied[0].GetSpanStart(), 30);
  EXPECT_EQ(applied[0].GetSpanEnd(), 90);
  EXPECT_EQ(applied[0].GetCurrentFrame(), 12);
  delete doc;

  hooks.timelineState = [](TimelineWindowState&) { return false; };
  doc = MakeKnownProject(&root);
  doc->SetFileSpec(dir.Spec("known"));
  doc->DoSave();
  delete doc;
  EXPECT_EQ(dir.Read("known.cpj"), Golden("known-v4.cpj"));
  // Nor did older files (versions 2 and 3).
  dir.Write("v2.cpj", Golden("known-v2.cpj"));
  dir.Write("v3.cpj", Golden("known-v3.cpj"));
  for (const char* name : {"known.cpj", "v2.cpj", "v3.cpj"}) {
    doc = ProjectDoc::OpenFile(dir.Spec(name), &root);
    EXPECT_EQ(doc->GetTimelineState(), nullptr);
    delete doc;
  }
  EXPECT_EQ(applied.size(), 1u);
}

TEST_F(ProjectFile, VersionsOutsideTwoToFourAreRefusedForANewEmptyProject) {
  dir.Write("v5.cpj", Golden("known-v5.cpj"));
  dir.Write("v1.cpj", Golden("known-v1.cpj"));
  EXPECT_THROW(ProjectDoc::OpenFile(dir.Spec("v5.cpj"), &root), ProjectFileTooNew);
  ProjectDoc* empty = ProjectDocument();
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->GetProject()->GetRootBin().CountItems(), 0);
  EXPECT_EQ(CurrentProject(), empty->GetProject());
  EXPECT_FALSE(empty->IsSpecified());
  EXPECT_EQ(empty->GetProject()->GetName().rfind("Untitled Project-", 0), 0u);
  delete empty;
  EXPECT_THROW(ProjectDoc::OpenFile(dir.Spec("v1.cpj"), &root), ProjectFileTooOld);
  ASSERT_NE(ProjectDocument(), nullptr);
  EXPECT_EQ(ProjectDocument()->GetProject()->GetRootBin().CountItems(), 0);
}

// The settings the short clip form had no room for come back from a saved
// project.
TEST_F(ProjectFile, ClipSettingsBeyondTheShortFormSurviveASave) {
  auto* doc = new ProjectDoc(&root, "settings.cpj");
  auto* clip = new Clip();
  clip->SetName("Plate");
  clip->SetPixelAspect(0.9);
  clip->SetFieldDominance(3);
  clip->SetDurudIvoze(true);
  clip->SetProxy(true, kProxyCrop, Rect{10, 20, 110, 220}, 1.0f);
  ASSERT_TRUE(doc->GetProject()->AddClip(ClipRef(clip)));
  doc->SetFileSpec(dir.Spec("settings.cpj"));
  doc->DoSave();
  delete doc;
  doc = ProjectDoc::OpenFile(dir.Spec("settings.cpj"), &root);
  ASSERT_EQ(doc->GetProject()->GetRootBin().CountItems(), 1);
  auto* item = dynamic_cast<ClipBinItem*>(doc->GetProject()->GetRootBin().GetItemAt(0));
  ASSERT_NE(item, nullptr);
  const Clip* back = item->GetClipRef().GetClip();
  EXPECT_EQ(back->GetName(), "Plate");
  EXPECT_EQ(back->GetPixelAspect(), 0.9);
  EXPECT_EQ(back->GetFieldDominance(), 3);
  EXPECT_TRUE(back->IsDurudIvoze());
  EXPECT_TRUE(back->IsProxyActive());
  EXPECT_EQ(back->GetProxyMode(), kProxyCrop);
  EXPECT_EQ(back->GetFrameBounds().bottom, 100) << "the crop's size";
  EXPECT_EQ(back->GetFrameBounds().right, 200);
  EXPECT_EQ(back->GetTimeScale(), 29970);
}

// Every cut of the file, and every single damaged byte, fails with the
// program's own error (never a crash, which the sanitizers would report) and
// leaves a new empty project.
TEST_F(ProjectFile, DamagedFilesLeaveANewEmptyProject) {
  const std::vector<uint8_t> golden = Golden("known-v4.cpj");
  auto openFails = [&](const std::vector<uint8_t>& bytes) {
    dir.Write("bad.cpj", bytes);
    bool failed = false;
    try {
      delete ProjectDoc::OpenFile(dir.Spec("bad.cpj"), &root);
    } catch (const LException&) {
      failed = true;
    } catch (const OrvaneException&) {
      failed = true;
    }
    ProjectDoc* left = ProjectDocument();
    if (failed) {
      EXPECT_NE(left, nullptr);
      if (left != nullptr) {
        EXPECT_EQ(left->GetProject()->GetRootBin().CountItems(), 0);
      }
    }
    delete ProjectDocument();
    return failed;
  };
  for (size_t cut = 0; cut < golden.size(); ++cut) {
    EXPECT_TRUE(openFails(std::vector<uint8_t>(golden.begin(), golden.begin() + ptrdiff_t(cut))))
        << "cut at " << cut;
  }
  // Every byte of the frames (the header's last two words are never checked)
  // with all bits flipped.
  for (size_t at = 12; at < golden.size(); ++at) {
    std::vector<uint8_t> bytes = golden;
    bytes[at] ^= 0xFF;
    openFails(bytes);
  }
}

// A save interrupted at any byte (the disk fails, the header patch included)
// never touches the old file and leaves no temporary file; the first save that
// is allowed to finish replaces it.
TEST_F(ProjectFile, WriteFailureAtEveryOffsetLeavesTheOldFile) {
  const std::vector<uint8_t> golden = Golden("known-v4.cpj");
  ProjectDoc* doc = MakeKnownProject(&root);
  doc->SetFileSpec(dir.Spec("known.cpj"));
  doc->DoSave();
  ASSERT_EQ(dir.Read("known.cpj"), golden);

  auto* more = new Clip();
  more->SetName("Shot C");
  doc->GetProject()->AddClip(ClipRef(more));
  doc->SetModified(true);
  SInt64 offset = 0;
  for (;; ++offset) {
    SetFileStreamWriteLimitForTesting(offset);
    bool failed = false;
    try {
      doc->DoSave();
    } catch (const LException& e) {
      failed = true;
      EXPECT_EQ(e.GetErrorCode(), ioErr);
    }
    SetFileStreamWriteLimitForTesting(-1);
    if (!failed) break;
    ASSERT_EQ(dir.Read("known.cpj"), golden) << "after a failure at byte " << offset;
    ASSERT_FALSE(std::filesystem::exists(dir.Path("known.cpj.tmp~"))) << offset;
    EXPECT_TRUE(doc->IsModified());
  }
  const std::vector<uint8_t> saved = dir.Read("known.cpj");
  EXPECT_GT(saved.size(), golden.size());
  // Every byte was a chance to fail: the file, each frame's patched body size,
  // and the two patched header words.
  const SInt64 frames = (saved[8] << 24) | (saved[9] << 16) | (saved[10] << 8) | saved[11];
  // the known 24, and the new clip's item, clip, namB, three TimR, two ioty and qtsc
  EXPECT_EQ(frames, 33);
  EXPECT_EQ(offset, SInt64(saved.size()) + 4 * frames + 8);
  EXPECT_FALSE(doc->IsModified());
}

// The two failures that come after every byte was written: the close that flushes (where a full
// disk usually shows) and the move over the old file. Each is reported with its code, leaves the
// old file and no temporary file, and the next save goes through.
TEST_F(ProjectFile, FailedCloseOrReplaceIsReportedAndLeavesTheOldFile) {
  const std::vector<uint8_t> golden = Golden("known-v4.cpj");
  ProjectDoc* doc = MakeKnownProject(&root);
  doc->SetFileSpec(dir.Spec("known.cpj"));
  doc->DoSave();
  ASSERT_EQ(dir.Read("known.cpj"), golden);
  auto* more = new Clip();
  more->SetName("Shot C");
  doc->GetProject()->AddClip(ClipRef(more));
  doc->SetModified(true);

  struct Case {
    const char* what;
    void (*inject)(OSErr);
    OSErr error;
  };
  const Case cases[] = {
      {"close, disk full", SetFileCloseFailureForTesting, dskFulErr},
      {"close, input/output", SetFileCloseFailureForTesting, ioErr},
      {"replace, permission", SetFileReplaceFailureForTesting, permErr},
      {"replace, busy", SetFileReplaceFailureForTesting, fBsyErr},
  };
  for (const Case& c : cases) {
    c.inject(c.error);
    try {
      doc->DoSave();
      ADD_FAILURE() << c.what << ": the save reported nothing";
    } catch (const LException& e) {
      EXPECT_EQ(e.GetErrorCode(), c.error) << c.what;
    }
    c.inject(noErr);
    EXPECT_EQ(dir.Read("known.cpj"), golden) << c.what;
    EXPECT_FALSE(std::filesystem::exists(dir.Path("known.cpj.tmp~"))) << c.what;
    EXPECT_TRUE(doc->IsModified()) << c.what;
  }
  doc->DoSave();
  EXPECT_GT(dir.Read("known.cpj").size(), golden.size());
  EXPECT_FALSE(doc->IsModified());
}

// A big project saves and opens in well under a second each, in time that grows with its size,
// and its file reaches the system in blocks, not a field at a time (1,000 clips once took 171,238
// writes).
TEST_F(ProjectFile, ABigProjectSavesAndOpensQuicklyInBlocks) {
  const struct {
    int clips;
    SInt32 maxWrites;
  } cases[] = {{1000, 1000}, {10000, 10000}};
  double firstSave = 0, firstOpen = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.clips);
    auto* doc = new ProjectDoc(&root, "big.cpj");
    for (int i = 0; i < c.clips; ++i) {
      auto* clip = new Clip();
      clip->SetName(("Shot " + std::to_string(i)).c_str());
      // The number backwards first: adding a clip compares its path with every other's.
      std::string number = std::to_string(i);
      std::reverse(number.begin(), number.end());
      clip->SetFootage(PathSpec(("C:\\" + number + "\\shot.mov").c_str()), 'MooV');
      clip->SetFrameRange(ClipFrameRange{false, 1, 48});
      ASSERT_TRUE(doc->GetProject()->AddClip(ClipRef(clip)));
    }
    doc->SetFileSpec(dir.Spec("big.cpj"));
    doc->SetModified(true);
    const SInt32 writesBefore = CountHostFileWritesForTesting();
    auto start = std::chrono::steady_clock::now();
    doc->DoSave();
    const double saveSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(CountHostFileWritesForTesting() - writesBefore, c.maxWrites);
    delete doc;

    start = std::chrono::steady_clock::now();
    doc = ProjectDoc::OpenFile(dir.Spec("big.cpj"), &root);
    const double openSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ASSERT_EQ(doc, ProjectDocument());
    EXPECT_EQ(doc->GetProject()->GetRootBin().CountItems(), c.clips);
    // Ten times the clips may take at most about ten times as long: a bound on the clock alone
    // fails on a loaded machine, a ratio still tells linear from quadratic (a hundred times).
    if (c.clips == cases[0].clips) {
      EXPECT_LT(saveSeconds, 1.0);
      EXPECT_LT(openSeconds, 1.0);
      firstSave = saveSeconds;
      firstOpen = openSeconds;
    } else {
      EXPECT_LT(saveSeconds, 30 * firstSave + 0.5);
      EXPECT_LT(openSeconds, 30 * firstOpen + 0.5);
    }
    std::printf("%d clips: save %.3f s, open %.3f s, %d writes\n", c.clips, saveSeconds,
                openSeconds, int(CountHostFileWritesForTesting() - writesBefore));
    delete doc;
  }
}

// The words a failed save shows: the code's Toolbox text.
std::string WordsFor(OSErr code) {
  Str255 text;
  GetToolboxErrorText(code, text);
  return PStrToStdString(text);
}

#ifndef _WIN32
// What a save made in a child process found; the child's file system may be its own (a small
// mount) or its file size limited, neither of which may touch the test process.
struct ChildSave {
  int ran = 0;  // 0: the child could not set up its file system (the case is skipped)
  int code = 0;
  int oldIntact = 0, temporaryLeft = 0, modified = 0;
};

// Mounts a file system of 8 KB (two pages) at `folder`, seen by this process alone: in a mount
// space of its own, in a user space of its own when it may not make one otherwise.
bool OwnSmallFileSystem(const std::string& folder) {
  if (unshare(CLONE_NEWNS) != 0) {
    const uid_t uid = geteuid();
    const gid_t gid = getegid();
    if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return false;
    auto put = [](const char* file, const std::string& text) {
      std::ofstream out(file);
      out << text;
      return bool(out.flush());
    };
    put("/proc/self/setgroups", "deny");
    if (!put("/proc/self/uid_map", std::to_string(uid) + " " + std::to_string(uid) + " 1\n") ||
        !put("/proc/self/gid_map", std::to_string(gid) + " " + std::to_string(gid) + " 1\n"))
      return false;
  }
  return mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
         mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=8k") == 0;
}

template <typename Body>
ChildSave RunInChild(Body body) {
  int fds[2];
  if (pipe(fds) != 0) return {};
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    ChildSave result = body();
    ssize_t written = write(fds[1], &result, sizeof result);
    _exit(written == ssize_t(sizeof result) ? 0 : 1);
  }
  close(fds[1]);
  ChildSave result;
  if (pid < 0 || read(fds[0], &result, sizeof result) != ssize_t(sizeof result)) result = {};
  close(fds[0]);
  int status = 0;
  if (pid > 0) waitpid(pid, &status, 0);
  return result;
}

// A save that the file system refuses for real, with the cause a user meets: a full disk (a
// small file system of its own), the process's file size limit, a read-only project file, a
// read-only folder, a folder where the file should be. The error reaches the message with its
// cause, the old file stays as it was, no temporary file is left, and the document stays modified.
TEST_F(ProjectFile, RefusedSavesKeepTheCauseAndTheOldFile) {
  ProjectDoc* doc = MakeKnownProject(&root);
  std::vector<uint8_t> first;  // the file the first save made, in the child
  auto modify = [doc] {
    auto* more = new Clip();
    more->SetName("Shot C");
    doc->GetProject()->AddClip(ClipRef(more));
    doc->SetModified(true);
  };
  // Saves the known project at `name`, changes it and saves again, expecting a failure.
  auto saveTwice = [&](const TempDir& folder, const std::string& name) {
    ChildSave r;
    r.ran = 1;
    doc->SetFileSpec(folder.Spec(name));
    try {
      doc->DoSave();
    } catch (const LException& e) {
      r.code = 1;  // the first save must land
      return r;
    }
    first = folder.Read(name);
    modify();
    return r;
  };
  auto attempt = [&](const TempDir& folder, const std::string& name, ChildSave r) {
    try {
      doc->DoSave();
    } catch (const LException& e) {
      r.code = e.GetErrorCode();
    }
    r.oldIntact = !first.empty() && folder.Read(name) == first;
    r.temporaryLeft = std::filesystem::exists(folder.Path(name + ".tmp~"));
    r.modified = doc->IsModified();
    return r;
  };

  struct Case {
    const char* what;
    OSErr expected;
    std::function<ChildSave()> run;
  };
  const std::string full = dir.Path("small");
  const Case cases[] = {
      {"a full disk", dskFulErr,
       [&] {
         // A file system of two pages in a mount space of the child's own: the old file takes
         // one, a filler the other.
         std::filesystem::create_directories(full);
         if (!OwnSmallFileSystem(full)) return ChildSave{};
         doc->SetFileSpec(dir.Spec("small/known.cpj"));
         ChildSave r;
         r.ran = 1;
         try {
           doc->DoSave();
         } catch (const LException&) {
           r.code = 1;
           return r;
         }
         first = dir.Read("small/known.cpj");
         modify();
         std::vector<uint8_t> filler(4096, 0);
         dir.Write("small/filler", filler);
         r = attempt(dir, "small/known.cpj", r);
         return r;
       }},
      {"the file size limit", dskFulErr,
       [&] {
         ChildSave r = saveTwice(dir, "limited.cpj");
         if (r.code != 0) return r;
         signal(SIGXFSZ, SIG_IGN);
         rlimit limit{512, 512};
         if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return ChildSave{};
         return attempt(dir, "limited.cpj", r);
       }},
      {"a read-only project file", permErr,
       [&] {
         ChildSave r = saveTwice(dir, "locked.cpj");
         if (r.code != 0) return r;
         chmod(dir.Path("locked.cpj").c_str(), 0444);
         return attempt(dir, "locked.cpj", r);
       }},
      {"a read-only folder", permErr,
       [&] {
         // Whoever may write anywhere cannot be refused by a folder's mode.
         if (geteuid() == 0) return ChildSave{};
         ChildSave r = saveTwice(dir, "ro/known.cpj");
         if (r.code != 0) return r;
         chmod(dir.Path("ro").c_str(), 0555);
         r = attempt(dir, "ro/known.cpj", r);
         chmod(dir.Path("ro").c_str(), 0755);
         return r;
       }},
  };
  std::filesystem::create_directories(dir.Path("ro"));
  for (const Case& c : cases) {
    const ChildSave r = RunInChild(c.run);
    if (!r.ran) {
      std::printf("[ skipped  ] %s: not possible here\n", c.what);
      continue;
    }
    ASSERT_NE(r.code, 1) << c.what << ": the first save failed";
    EXPECT_EQ(r.code, c.expected) << c.what << ": " << WordsFor(OSErr(r.code));
    EXPECT_TRUE(r.oldIntact) << c.what;
    EXPECT_FALSE(r.temporaryLeft) << c.what;
    EXPECT_TRUE(r.modified) << c.what;
  }
  EXPECT_EQ(WordsFor(dskFulErr), "Error! Disk full.");
  EXPECT_EQ(WordsFor(permErr), "Access to the file was refused");
}
#endif

#ifndef _WIN32
// A project kept private stays private: the save's new file takes the old one's mode.
TEST_F(ProjectFile, ASaveKeepsTheProjectFilesMode) {
  ProjectDoc* doc = MakeKnownProject(&root);
  doc->SetFileSpec(dir.Spec("private.cpj"));
  doc->DoSave();
  for (const mode_t mode : {0600, 0640, 0664}) {
    ASSERT_EQ(chmod(dir.Path("private.cpj").c_str(), mode), 0);
    doc->SetModified(true);
    doc->DoSave();
    struct stat info {};
    ASSERT_EQ(stat(dir.Path("private.cpj").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, mode);
  }
}
#endif

// A Save As that fails (the target's folder is missing, the target is a folder) leaves the
// document on its old file, under its old name: the next Save goes there, not to the failed target.
TEST_F(ProjectFile, AFailedSaveAsLeavesTheDocumentOnItsOldFile) {
  const std::vector<uint8_t> golden = Golden("known-v4.cpj");
  ProjectDoc* doc = MakeKnownProject(&root);
  doc->SetFileSpec(dir.Spec("known.cpj"));
  doc->DoSave();
  ASSERT_EQ(dir.Read("known.cpj"), golden);
  std::filesystem::create_directories(dir.Path("folder.cpj"));
  struct Case {
    const char* target;
    OSErr expected;
  };
  // A folder in the way: Windows refuses the move as access denied, POSIX as a folder.
#ifdef _WIN32
  const OSErr folderInTheWay = permErr;
#else
  const OSErr folderInTheWay = fBsyErr;
#endif
  for (const Case& c :
       {Case{"missing folder/other.cpj", fnfErr}, Case{"folder.cpj", folderInTheWay}}) {
    doc->SetModified(true);
    questions.saveFiles.push_back(dir.Spec(c.target));
    // The failure is shown once, naming the target and its cause, then passed on as reported.
    RecordingMessageBoxService boxes;
    SetMessageBoxService(&boxes);
    try {
      doc->SaveProjectAs();
      ADD_FAILURE() << c.target << ": the save reported nothing";
    } catch (const LException& e) {
      EXPECT_EQ(e.GetErrorCode(), kVistrelAlreadyReported) << c.target;
    }
    SetMessageBoxService(nullptr);
    ASSERT_EQ(boxes.boxes.size(), 1u) << c.target;
    const std::string leaf = std::filesystem::path(c.target).filename().string();
    EXPECT_NE(boxes.boxes[0].text.find(leaf), std::string::npos) << boxes.boxes[0].text;
    EXPECT_NE(boxes.boxes[0].text.find(WordsFor(c.expected)), std::string::npos)
        << boxes.boxes[0].text;
    FSSpec spec;
    doc->GetFileSpec(spec);
    EXPECT_EQ(PStrToStdString(spec.name), dir.Path("known.cpj")) << c.target;
    EXPECT_EQ(doc->GetProject()->GetName(), "known.cpj") << c.target;
    EXPECT_TRUE(doc->IsModified()) << c.target;
  }
  auto* more = new Clip();
  more->SetName("Shot C");
  doc->GetProject()->AddClip(ClipRef(more));
  ASSERT_TRUE(doc->SaveProject());
  EXPECT_GT(dir.Read("known.cpj").size(), golden.size());
  EXPECT_TRUE(std::filesystem::is_directory(dir.Path("folder.cpj")));
}

// A writer killed outright leaves its temporary file behind: the old file still
// opens and the next save goes through.
TEST_F(ProjectFile, ATemporaryFileLeftByAKilledSaveIsHarmless) {
  dir.Write("known.cpj", Golden("known-v4.cpj"));
  std::vector<uint8_t> partial = Golden("known-v4.cpj");
  partial.resize(100);
  dir.Write("known.cpj.tmp~", partial);
  ProjectDoc* doc = ProjectDoc::OpenFile(dir.Spec("known.cpj"), &root);
  ExpectKnownContent(doc, 1);
  doc->SetModified(true);
  doc->DoSave();
  EXPECT_FALSE(std::filesystem::exists(dir.Path("known.cpj.tmp~")));
  delete doc;
  doc = ProjectDoc::OpenFile(dir.Spec("known.cpj"), &root);
  EXPECT_EQ(doc->GetProject()->GetSaveCount(), 2);
}

// A copy keeps the save count, so its ids carry the same seed: ids issued after
// reopening it within the same hour must still be new, on every reopening.
TEST_F(ProjectFile, IdsIssuedAfterReopeningACopyAreFresh) {
  ProjectDoc* doc = MakeKnownProject(&root);
  questions.saveFiles.push_back(dir.Spec("copy.cpj"));
  ASSERT_TRUE(doc->SaveProjectCopyAs());
  std::vector<ObjectID> stored;
  for (SInt32 i = 0; i < doc->GetProject()->GetRootBin().CountItems(); ++i) {
    stored.push_back(doc->GetProject()->GetRootBin().GetItemAt(i)->GetObjectID());
  }
  delete doc;
  std::vector<ObjectID> issued;
  for (int open = 0; open < 3; ++open) {
    doc = ProjectDoc::OpenFile(dir.Spec("copy.cpj"), &root);
    EXPECT_EQ(doc->GetProject()->GetSaveCount(), 0);
    for (int i = 0; i < 3; ++i) {
      ObjectID id;
      doc->GetProject()->NewObjectID(&id);
      for (const ObjectID& old : stored) EXPECT_NE(id, old);
      for (const ObjectID& earlier : issued) EXPECT_NE(id, earlier);
      issued.push_back(id);
    }
    delete doc;
  }
}

}  // namespace
