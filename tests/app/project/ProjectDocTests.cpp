// The project document's save, close and revert protocol, the bin, and the
// project actions on the document's undo stack.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "app/project/Project.h"
#include "app/project/ProjectActions.h"
#include "app/project/ProjectBin.h"
#include "app/project/ProjectDoc.h"
#include "base/streams/MemoryReader.h"
#include "base/streams/MemoryWriter.h"
#include "comp/CompGraph.h"
#include "platform/classlib/LException.h"
#include "platform/classlib/ServiceSet.h"
#include "tests/app/project/ProjectTestSupport.h"
#include "tests/platform/toolbox/TempDir.h"

namespace {

// Keeps the message codes in the order they arrive, so a test can compare a whole sequence, and a
// refused change shows as a missing entry.
class Listener : public LListener {
 public:
  void ListenToMessage(MessageT message, void*) override { heard.push_back(message); }
  std::vector<MessageT> heard;
};

// Gives each test an application with one open, never-saved document. The hooks and the undo
// fallback are lent to the application before the document is made under it. The command target
// starts at the application, so a test that dispatches undo commands must first move it to the
// document.
class ProjectDocTest : public ProjectTest {
 protected:
  void SetUp() override {
    ProjectTest::SetUp();
    hooks.clipSaves = &questions;
    lent.Lend(&hooks);
    lent.Lend<UndoFallback>(&undoFallback);
    app.LendServices(&lent);
    doc = new ProjectDoc(&app, "test.cpj");
    project = doc->GetProject();
    LCommander::SwitchTarget(&app);
  }
  void TearDown() override {
    // The target goes first, so that it cannot point at a deleted document. The document is then
    // looked up, not taken from doc, because a test may have closed or replaced it; after a close
    // the lookup gives null and the delete does nothing.
    LCommander::SwitchTarget(nullptr);
    delete ProjectDocument();
    ProjectTest::TearDown();
  }
  ProjectDocUndoFallback undoFallback;
  // The project owns the clip once it is accepted, so the returned pointer lasts only as long as
  // the clip's bin item. Without a path the clip has no footage, which changes how it is saved at
  // a close.
  Clip* AddClip(const std::string& name, const char* path = nullptr) {
    auto* clip = new Clip();
    clip->SetName(name);
    if (path != nullptr) clip->SetFootage(PathSpec(path), 'MooV');
    EXPECT_TRUE(project->AddClip(ClipRef(clip)));
    return clip;
  }
  UndoStack& Stack() { return doc->GetUndoAttachment()->GetStack(); }
  // The windows the application lends its project documents, and a new document under it that
  // takes them.
  void LendWindows(const ProjectWindows& windows) {
    // The old project goes with its document, so both pointers are set again, and clips or
    // compositions added before the call are gone.
    delete doc;
    hooks.windows = windows;
    doc = new ProjectDoc(&app, "test.cpj");
    project = doc->GetProject();
  }

  // Members are destroyed in reverse order, so the application goes before the service set it was
  // lent, and the set before the hooks it points to. Keep this order when adding members.
  ProjectDocHooks hooks;
  ServiceSet lent;
  LDocApplication app;
  ProjectDoc* doc = nullptr;
  Project* project = nullptr;
  TempDir dir;
};

TEST_F(ProjectDocTest, NewDocumentStartsCleanWithTheDefaultUndoDepth) {
  EXPECT_EQ(ProjectDocument(), doc);
  EXPECT_EQ(CurrentProject(), project);
  EXPECT_FALSE(doc->IsModified());
  EXPECT_FALSE(doc->IsSpecified());
  EXPECT_EQ(doc->GetUndoDepth(), kDefaultUndoSteps);
  EXPECT_EQ(doc->GetFileType(), OSType('cpr '));
  ObjectID id;
  project->NewObjectID(&id);
  EXPECT_EQ(id.stamp >> 17, 0u);  // the seed was synced to the save count
  delete doc;
  EXPECT_EQ(ProjectDocument(), nullptr);
  EXPECT_EQ(CurrentProject(), nullptr);
  ProjectDoc* untitled = new ProjectDoc(&app);
  // The comma operator deletes the first untitled document before the second is made, so two are
  // never open together. The number in the name is not fixed, so only its start and its extension
  // are compared.
  ProjectDoc* next = (delete untitled, new ProjectDoc(&app));
  Str255 name;
  next->GetDescriptor(name);
  EXPECT_EQ(PStrToStdString(name).rfind("Untitled Project-", 0), 0u);
  EXPECT_EQ(PStrToStdString(name).substr(PStrToStdString(name).size() - 4), ".cpj");
}

// The same file is the same full path, whatever the case; the same name in
// another folder is another file.
TEST_F(ProjectDocTest, AddingFootageRefusesOnlyTheSameFullPath) {
  Listener listener;
  project->AddListener(&listener);
  AddClip("a", "C:\\Shots\\a.mov");
  EXPECT_TRUE(doc->IsModified());
  struct Case {
    const char* path;
    bool added;
  } cases[] = {
      {"C:\\Shots\\a.mov", false},
      {"c:\\SHOTS\\A.MOV", false},
      {"C:\\Other\\a.mov", true},
      {"C:\\Shots\\b.mov", true},
  };
  for (const Case& c : cases) {
    auto* clip = new Clip();
    clip->SetFootage(PathSpec(c.path), 'MooV');
    bool added = project->AddClip(ClipRef(clip));
    EXPECT_EQ(added, c.added) << c.path;
    // A refused clip was not taken over and still belongs to the caller.
    if (!added) delete clip;
  }
  // The first clip and the two accepted cases make three; the two refusals added no item and sent
  // no message.
  EXPECT_EQ(project->GetRootBin().CountItems(), 3);
  EXPECT_EQ(listener.heard, (std::vector<MessageT>{msg_ClipAdded, msg_ClipAdded, msg_ClipAdded}));
  // Positions count from 0, so 3 is one past the last item.
  EXPECT_THROW(project->GetRootBin().GetItemAt(3), std::out_of_range);
  // An empty reference is an error and throws, unlike a duplicate path, which returns false.
  EXPECT_THROW(project->AddClip(ClipRef()), LException);
}

TEST_F(ProjectDocTest, LookupsSkipLegacyItemsAndRemovalsBroadcastFirst) {
  // The legacy items stand at both ends of the bin. A search for the clip has to step over the
  // first, and a search that finds nothing also passes the last; asking either for its id would
  // throw.
  project->GetRootBin().AddItem(new RotosplineBinItem());
  Clip* clip = AddClip("a");
  auto* comp = new CorvaxCompGraph();
  project->AddComposition(comp);
  project->GetRootBin().AddItem(new MotionTrackerBinItem());
  EXPECT_EQ(project->FindClip(clip->GetObjectID()), clip);
  EXPECT_EQ(project->FindComposition(comp->GetObjectID()), comp);
  EXPECT_EQ(project->FindClip(comp->GetObjectID()), nullptr);
  EXPECT_THROW(project->GetRootBin().GetItemAt(0)->GetObjectID(), LException);

  Listener listener;
  project->AddListener(&listener);
  // Removing null is allowed and broadcasts nothing.
  project->RemoveComposition(nullptr);
  EXPECT_TRUE(listener.heard.empty());
  ClipRef ref(clip);
  project->RemoveClip(ref);
  EXPECT_FALSE(ref.HasClip());  // the clip went with its item, and the reference
                                // heard of it
  project->RemoveComposition(comp);
  EXPECT_EQ(listener.heard, (std::vector<MessageT>{msg_ClipRemoved, msg_CompositionRemoved}));
  EXPECT_EQ(project->GetRootBin().CountItems(), 2);
  EXPECT_EQ(project->GetFirstComposition(), nullptr);
}

// A bin whose list holds an object that is not a bin item is damage: the read
// fails with -1.
TEST_F(ProjectDocTest, ABinListHoldingAnythingButItemsFailsTheRead) {
  auto* comp = new CorvaxCompGraph();
  Handle block = NewHandle(0);
  {
    MemoryWriter writer(block, 1);
    LStream& s = *writer.GetStream();
    // A 'prBN' frame written by hand around a composition.
    ProjectBin bin;
    (void)bin;
    // The frame's header is an opening tag, an empty name, the type and the body size, closed by
    // 'ohen'. The header is well formed, so that the read gets as far as the list and fails on the
    // object in it.
    s.WriteOSType('ohbg');
    s.WriteInt32(0);
    s.WriteOSType('prBN');
    SInt32 sizeAt = s.GetMarker();
    // The size is known only after the composition is written, so a zero holds its place. The
    // count starts after 'ohen' and includes the 'endo' tag.
    s.WriteInt32(0);
    s.WriteOSType('ohen');
    SInt32 bodyStart = s.GetMarker();
    s.WriteOSType('begn');
    s.WriteInt32(1);
    s.WriteInt32(1);
    writer.WriteObject(*comp);
    s.WriteOSType('endo');
    SInt32 end = s.GetMarker();
    s.SetMarker(sizeAt);
    s.WriteInt32(end - bodyStart);
    // Patching moved the marker back into the header; it returns to the end so that the block is
    // complete when detached.
    s.SetMarker(end);
    block = writer.DetachDataHandle();
  }
  // The composition was only written, never added to a project, so the test still owns it.
  delete comp;
  MemoryReader reader(block, 1);
  ProjectBin bin;
  try {
    reader.ReadObject(bin);
    FAIL();
  } catch (const LException& e) {
    EXPECT_EQ(e.GetErrorCode(), -1);
  }
  // The failed read must leave no item behind in the bin.
  EXPECT_EQ(bin.CountItems(), 0);
}

// Save of a never-saved project asks for a file; cancelling leaves it
// unspecified and modified.
TEST_F(ProjectDocTest, SaveAsksForAFileAndCancelChangesNothing) {
  AddClip("a");
  // No file is queued for the dialog, which counts as a cancel; the dialog is still shown once.
  EXPECT_FALSE(doc->SaveProject());
  EXPECT_EQ(questions.fileDialogs, 1);
  EXPECT_FALSE(doc->IsSpecified());
  EXPECT_TRUE(doc->IsModified());

  // The extension is added to the chosen name, and the project takes its name from the resulting
  // file.
  questions.saveFiles.push_back(dir.Spec("first"));
  EXPECT_TRUE(doc->SaveProject());
  EXPECT_TRUE(doc->IsSpecified());
  EXPECT_FALSE(doc->IsModified());
  EXPECT_EQ(project->GetName(), "first.cpj");
  EXPECT_EQ(project->GetSaveCount(), 1);
  EXPECT_TRUE(doc->UsesFileSpec(dir.Spec("FIRST.CPJ")) ||
              !std::filesystem::equivalent(dir.Path("first.cpj"), dir.Path("first.cpj")));
}

TEST_F(ProjectDocTest, SaveACopyAsChangesNeitherFileNorFlagsNorNameNorCount) {
  questions.saveFiles.push_back(dir.Spec("own.cpj"));
  ASSERT_TRUE(doc->SaveProjectAs());
  // The clip is added after the first save, so it is in the copy but not in own.cpj, and the
  // document has to stay modified.
  AddClip("a");
  FSSpec own;
  doc->GetFileSpec(own);
  questions.saveFiles.push_back(dir.Spec("copy.cpj"));
  ASSERT_TRUE(doc->SaveProjectCopyAs());
  FSSpec after;
  doc->GetFileSpec(after);
  EXPECT_EQ(PStrToStdString(after.name), PStrToStdString(own.name));
  EXPECT_TRUE(doc->IsModified());
  EXPECT_EQ(project->GetName(), "own.cpj");
  EXPECT_EQ(project->GetSaveCount(), 1);
  EXPECT_FALSE(doc->IsSavingACopy());

  delete doc;
  doc = ProjectDoc::OpenFile(dir.Spec("copy.cpj"), &app);
  EXPECT_EQ(doc->GetProject()->GetName(), "copy.cpj");
  // The copy stores the count the project had, 1 from the Save As, without counting itself as a
  // save. Its project name comes from the copy's own file.
  EXPECT_EQ(doc->GetProject()->GetSaveCount(), 1);
  EXPECT_EQ(doc->GetProject()->GetRootBin().CountItems(), 1);
}

// The clips' questions come first, in bin order: Cancel stops everything, Don't
// Save goes on, a clip without footage is saved under a new name, and a failed
// clip save counts as Cancel.
TEST_F(ProjectDocTest, ClipQuestionsComeFirstAndCancelStopsTheClose) {
  // One clip has footage and the other has none, which shows in the recorded saves: "one:105" for
  // a save to its own file, "two:106" for one under a new name.
  AddClip("one", "C:\\a.mov")->SetUnsavedFrames(true);
  AddClip("two")->SetUnsavedFrames(true);
  AddClip("three", "C:\\c.mov");  // nothing unsaved: not asked
  struct Case {
    std::vector<SInt16> answers;
    bool clipSaveResult;
    bool closed;
    std::vector<std::string> asked;
    std::vector<std::string> saves;
  } cases[] = {
      {{kAnswerCancel}, true, false, {"Save one before closing?"}, {}},
      {{kAnswerDontSave, kAnswerCancel},
       true,
       false,
       {"Save one before closing?", "Save two before closing?"},
       {}},
      {{kAnswerSave, kAnswerSave, kSaveChangesDontSave},
       true,
       true,
       {"Save one before closing?", "Save two before closing?", "Save test.cpj before closing?"},
       {"one:105", "two:106"}},
      {{kAnswerSave}, false, false, {"Save one before closing?"}, {"one:105"}},
      {{kAnswerDontSave, kAnswerDontSave, kSaveChangesCancel},
       true,
       false,
       {"Save one before closing?", "Save two before closing?", "Save test.cpj before closing?"},
       {}},
  };
  // The cases share one document, so a refused close must leave the questions as they were. In the
  // second case "one" is answered Don't Save and "two" Cancel; the third case is asked about "one"
  // again.
  for (const Case& c : cases) {
    questions.saveAnswers.assign(c.answers.begin(), c.answers.end());
    questions.clipSaveResult = c.clipSaveResult;
    questions.asked.clear();
    questions.saves.clear();
    bool closed = doc->AttemptClose(false);
    EXPECT_EQ(closed, c.closed);
    EXPECT_EQ(questions.asked, c.asked);
    EXPECT_EQ(questions.saves, c.saves);
    if (closed) {
      EXPECT_EQ(ProjectDocument(), nullptr);
      EXPECT_TRUE(app.GetSubCommanders().empty());
      // A close that succeeds has destroyed the document and taken it out of the application's
      // chain, so the pointer must not be used again.
      doc = nullptr;
      break;
    }
    EXPECT_EQ(ProjectDocument(), doc);
  }
  EXPECT_EQ(doc, nullptr);
}

// A clip saved under a new name at the quit has new footage: the project, unmodified before,
// asks to be saved with it.
TEST_F(ProjectDocTest, AClipSavedUnderANewNameAtTheQuitAsksForTheProject) {
  AddClip("painted")->SetUnsavedFrames(true);
  // Adding the clip modified the project. Resetting the flag makes sure that the project's
  // question comes from the clip's save alone.
  doc->SetModified(false);
  questions.saveAnswers = {kAnswerSave, kSaveChangesDontSave};
  EXPECT_TRUE(app.DoQuit(kSaveOptionAsk));
  EXPECT_EQ(questions.saves, (std::vector<std::string>{"painted:106"}));
  EXPECT_EQ(questions.asked, (std::vector<std::string>{"Save painted before closing?",
                                                       "Save test.cpj before closing?"}));
}

TEST_F(ProjectDocTest, QuitAsksTheSameQuestionsAndCancelRefuses) {
  AddClip("one")->SetUnsavedFrames(true);
  questions.saveAnswers = {kAnswerDontSave, kSaveChangesCancel};
  EXPECT_FALSE(app.DoQuit(kSaveOptionAsk));
  EXPECT_EQ(ProjectDocument(), doc);
  // The refused quit kept no answers, so the second one asks from the start and needs both answers
  // again.
  questions.saveAnswers = {kAnswerDontSave, kSaveChangesDontSave};
  EXPECT_TRUE(app.DoQuit(kSaveOptionAsk));
  EXPECT_EQ(ProjectDocument(), nullptr);
}

// The viewers' side of the clip windows: which are open; closing one takes it out.
struct OpenClipWindows : BinClipViewers {
  // This set stands in for the real windows: a clip is open while it is listed, and the close hook
  // below takes it out.
  bool HasOpenWindow(const Clip& clip) override { return open.count(&clip) > 0; }
  std::set<const Clip*> open;
};
// The hooks are lambdas without captures, so they reach the open windows and the names reopened
// through these two globals.
OpenClipWindows* gWindows = nullptr;
std::vector<std::string> gReopened;

// The project written by a Save or by the quit's save reopens the clip windows that were open:
// the quit shuts them before its save question. A refused quit leaves them shut.
TEST_F(ProjectDocTest, ClipWindowsOpenAtTheSaveOrTheQuitReopenWithTheProject) {
  OpenClipWindows windows;
  gWindows = &windows;
  hooks.clipViewers = &windows;
  ProjectWindows lentWindows;
  lentWindows.closeClip = [](const ClipRef& clip) {
    gWindows->open.erase(clip.GetClip());
    return SInt16(noErr);
  };
  lentWindows.openClip = [](const ClipRef& clip) {
    gReopened.push_back(clip.GetClip()->GetName());
  };
  // The document is made anew only after all hooks are set. From here on, doc and project belong
  // to that new document, which the first case uses.
  LendWindows(lentWindows);
  enum How { kSave, kQuit, kRefusedQuitThenSave };
  struct Case {
    const char* name;
    How how;
    bool openOne, openTwo;
    std::vector<std::string> reopened;
  } cases[] = {
      {"save", kSave, true, false, {"one"}},
      {"quit", kQuit, false, true, {"two"}},
      {"quit, both open", kQuit, true, true, {"one", "two"}},
      {"quit refused", kRefusedQuitThenSave, true, true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The case before ended with its document gone, by the quit or by the delete, so the next one
    // starts from a new, empty project.
    if (doc == nullptr) {
      doc = new ProjectDoc(&app, "test.cpj");
      project = doc->GetProject();
    }
    Clip* one = AddClip("one", "C:\\one.mov");
    Clip* two = AddClip("two", "C:\\two.mov");
    windows.open.clear();
    if (c.openOne) windows.open.insert(one);
    if (c.openTwo) windows.open.insert(two);
    // The modified flag makes the quit ask about the project. As the document has no file yet,
    // saving it then opens the file dialog, which takes the queued file.
    doc->SetModified(true);
    const FSSpec file = dir.Spec((std::string(c.name) + ".cpj").c_str());
    questions.saveFiles = {file};
    if (c.how == kQuit) {
      questions.saveAnswers = {kSaveChangesSave};
      ASSERT_TRUE(app.DoQuit(kSaveOptionAsk));
    } else {
      if (c.how == kRefusedQuitThenSave) {
        // The quit shuts both windows before it is refused, so the Save As that follows finds none
        // open and the file reopens none.
        questions.saveAnswers = {kSaveChangesCancel};
        ASSERT_FALSE(app.DoQuit(kSaveOptionAsk));
        EXPECT_TRUE(windows.open.empty());
      }
      ASSERT_TRUE(doc->SaveProjectAs());
      delete doc;
    }
    doc = nullptr;
    ASSERT_EQ(ProjectDocument(), nullptr);
    // Only the names from the coming open may count. The opened document itself is not needed and
    // is deleted at once.
    gReopened.clear();
    delete ProjectDoc::OpenFile(file, &app);
    EXPECT_EQ(gReopened, c.reopened);
  }
  // The window set is a local of this test and is gone before TearDown deletes what is left, so no
  // hook may keep pointing to it.
  hooks.clipViewers = nullptr;
  gWindows = nullptr;
}

TEST_F(ProjectDocTest, RevertReopensTheFileOnlyWhenModifiedAndSpecified) {
  Clip* clip = AddClip("kept");
  // The id is kept because the clip itself goes with the old document; the clip read from the file
  // is a new object with the same id.
  ObjectID keptID = clip->GetObjectID();
  doc->AttemptRevert();  // not specified: nothing is asked
  EXPECT_TRUE(questions.asked.empty());
  questions.saveFiles.push_back(dir.Spec("r.cpj"));
  ASSERT_TRUE(doc->SaveProjectAs());
  doc->AttemptRevert();  // not modified: nothing is asked either
  EXPECT_TRUE(questions.asked.empty());
  EXPECT_EQ(ProjectDocument(), doc);
  // Added after the save, so the file has only "kept", and the reverted bin must hold one item.
  AddClip("dropped");
  questions.revertAnswer = false;
  doc->AttemptRevert();
  EXPECT_EQ(questions.asked.back(), "Discard All Changes To r.cpj?");
  EXPECT_EQ(ProjectDocument(), doc);
  questions.revertAnswer = true;
  doc->AttemptRevert();
  // The revert has replaced the document, and doc still points to the old one. The new one has to
  // be looked up, and doc set to it at the end.
  ProjectDoc* reverted = ProjectDocument();
  ASSERT_NE(reverted, nullptr);
  EXPECT_EQ(reverted->GetSuperCommander(), &app);
  EXPECT_FALSE(reverted->IsModified());
  ASSERT_EQ(reverted->GetProject()->GetRootBin().CountItems(), 1);
  EXPECT_NE(reverted->GetProject()->FindClip(keptID), nullptr);
  doc = reverted;
}

// Import, undo, redo: the same clip comes back with the same id; a removal
// snapshots the clip as it stands when the removal runs.
TEST_F(ProjectDocTest, ClipActionsRebuildTheClipWithItsIds) {
  Clip* clip = AddClip("imported", "C:\\in.mov");
  ObjectID id = clip->GetObjectID();
  // The clip is already in the project when its action is posted. The settings, removal and
  // footage actions below make their change as they are posted.
  PostUndoAction(new AddClipAction(*clip));
  doc->SetModified(false);
  LCommander::DispatchCommand(cmd_Undo);  // no target: nothing happens
  EXPECT_NE(project->FindClip(id), nullptr);
  // Undo commands reach the document through the command target, which SetUp left on the
  // application above it.
  LCommander::SwitchTarget(doc);
  EXPECT_TRUE(LCommander::DispatchCommand(cmd_Undo));
  // The undone import destroyed the clip, so the local pointer is dead from here on and the clip
  // is looked up by its id each time.
  EXPECT_EQ(project->FindClip(id), nullptr);
  EXPECT_TRUE(doc->IsModified());
  LCommander::DispatchCommand(cmd_Undo);  // the toggle redoes
  ASSERT_NE(project->FindClip(id), nullptr);
  EXPECT_EQ(PStrToStdString(project->FindClip(id)->GetFootageSpec().name), "C:\\in.mov");

  ClipParams settings;
  project->FindClip(id)->GetSettings(settings);
  ClipParams changed = settings;
  // The frame rate is the time scale over the frame duration: 12500 / 1000 = 12.5.
  changed.timeScale = 12500;
  changed.frameDuration = 1000;
  changed.alphaMode = kAlphaSetTo;
  PostUndoAction(new ClipSettingsAction(*project->FindClip(id), changed));
  EXPECT_EQ(project->FindClip(id)->GetFrameRate(), 12.5);
  PostUndoAction(new RemoveClipAction(*project->FindClip(id)));
  EXPECT_EQ(project->FindClip(id), nullptr);
  Stack().Undo();
  ASSERT_NE(project->FindClip(id), nullptr);
  // The rate set after the import is back, so the removal stored the clip with its changed
  // settings and not as it was first added.
  EXPECT_EQ(project->FindClip(id)->GetFrameRate(), 12.5);
  Stack().Undo();
  ClipParams back;
  project->FindClip(id)->GetSettings(back);
  EXPECT_TRUE(ClipSettingsEqual(back, settings));
  // Two undos took back the removal and then the settings; one redo brings back the settings only,
  // and the clip stays.
  Stack().Redo();
  project->FindClip(id)->GetSettings(back);
  EXPECT_TRUE(ClipSettingsEqual(back, changed));

  FSSpec oldSpec = project->FindClip(id)->GetFootageSpec();
  PostUndoAction(new ReplaceFootageAction(*project->FindClip(id), PathSpec("C:\\new.avi"), 'VfW '));
  EXPECT_EQ(project->FindClip(id)->GetFootageType(), OSType('VfW '));
  Stack().Undo();
  EXPECT_EQ(project->FindClip(id)->GetFootageType(), OSType('MooV'));
  EXPECT_EQ(PStrToStdString(project->FindClip(id)->GetFootageSpec().name),
            PStrToStdString(oldSpec.name));
  LCommander::SwitchTarget(nullptr);
}

// The viewers' hook runs once for each of Undo, Undo Step and Redo Step, after the stack has
// moved: what it looks at is the project as the step left it.
TEST_F(ProjectDocTest, TheUndoneHookSeesTheProjectAfterEachUndoCommand) {
  static Project* seen = nullptr;
  static std::vector<bool> clipThere;
  static ObjectID id;
  seen = project;
  clipThere.clear();
  // The lambda has no captures, hence the statics. It looks the clip up while the hook runs;
  // called before the stack moved, it would record the opposite of each expected value.
  hooks.undone = [] { clipThere.push_back(seen->FindClip(id) != nullptr); };
  Clip* clip = AddClip("imported", "C:\\in.mov");
  id = clip->GetObjectID();
  PostUndoAction(new AddClipAction(*clip));
  LCommander::SwitchTarget(doc);
  struct Case {
    CommandT command;
    bool clipAfter;
  };
  // Each command starts from the state the one before left: the import is undone, redone, and
  // undone again.
  const Case cases[] = {{cmd_UndoStep, false}, {cmd_RedoStep, true}, {cmd_Undo, false}};
  for (const Case& c : cases) {
    const size_t before = clipThere.size();
    LCommander::DispatchCommand(c.command);
    ASSERT_EQ(clipThere.size(), before + 1) << "command " << c.command;
    EXPECT_EQ(clipThere.back(), c.clipAfter) << "command " << c.command;
    EXPECT_EQ(project->FindClip(id) != nullptr, c.clipAfter) << "command " << c.command;
  }
  // Other commands leave it alone.
  const size_t before = clipThere.size();
  Boolean enabled = false;
  Str255 name;
  // Asking whether a command is enabled must not count as running it.
  LCommander::GetCommandStatus(cmd_Undo, enabled, name);
  EXPECT_EQ(clipThere.size(), before);
  hooks.undone = nullptr;
  // With no hook set the command must still go through, and nothing more is recorded.
  LCommander::DispatchCommand(cmd_Undo);
  EXPECT_EQ(clipThere.size(), before);
  LCommander::SwitchTarget(nullptr);
}

TEST_F(ProjectDocTest, CompositionActionsRemoveAndRebuildIt) {
  auto* comp = new CorvaxCompGraph();
  comp->SetName("C");
  project->AddComposition(comp);
  ObjectID id = comp->GetObjectID();
  PostUndoAction(new AddCompAction(*comp));
  Stack().Undo();
  EXPECT_EQ(project->GetFirstComposition(), nullptr);
  Stack().Redo();
  ASSERT_NE(project->GetFirstComposition(), nullptr);
  EXPECT_EQ(project->GetFirstComposition()->GetObjectID(), id);
  EXPECT_EQ(project->GetFirstComposition()->GetProject(), project);

  // Made without an argument, the action is given no composition; the project has just one, and
  // that one goes.
  PostUndoAction(new RemoveCompAction());
  EXPECT_EQ(project->GetFirstComposition(), nullptr);
  Stack().Undo();
  ASSERT_NE(project->GetFirstComposition(), nullptr);
  EXPECT_EQ(project->GetFirstComposition()->GetName(), "C");
  // The undone removal stays on the stack for a redo. Positions count from 0, so it is at 1, after
  // the add.
  const UndoAction* remove = Stack().GetActionAt(1);
  ASSERT_NE(remove, nullptr);
  EXPECT_GT(remove->GetMemoryCost(), 4u);
  std::string text;
  remove->GetDescription(text);
  EXPECT_EQ(text, "Remove Composite");
  EXPECT_EQ(remove->GetTypeCode(), OSType('rCAC'));
}

// With several compositions each action finds its own by id, the windows of a composition are
// closed before it goes, and a composition rebuilt opens its window and its timeline again.
TEST_F(ProjectDocTest, CompositionActionsActOnTheirOwnOfSeveral) {
  static std::vector<std::string> closed, opened, timelines;
  closed.clear();
  opened.clear();
  timelines.clear();
  ProjectWindows windows;
  windows.closeComposition = [](CorvaxCompGraph& c) { closed.push_back(c.GetName()); };
  windows.openComposition = [](CorvaxCompGraph& c) { opened.push_back(c.GetName()); };
  windows.showTimeline = [](CorvaxCompGraph& c) { timelines.push_back(c.GetName()); };
  LendWindows(windows);
  // Lists the compositions in bin order, so the checks below see both which ones exist and where a
  // rebuilt one lands.
  auto names = [this] {
    std::vector<CompBinItem*> items;
    project->GetRootBin().CollectCompItems(items);
    std::vector<std::string> out;
    for (CompBinItem* item : items) out.push_back(item->GetComposition()->GetName());
    return out;
  };
  CorvaxCompGraph* made[3] = {};
  for (int i = 0; i < 3; ++i) {
    made[i] = new CorvaxCompGraph();
    made[i]->SetName(std::string(1, char('A' + i)));
    project->AddComposition(made[i]);
    PostUndoAction(new AddCompAction(*made[i]));
  }
  // The id is taken first, because the removal destroys the composition that the pointer refers
  // to.
  const ObjectID second = made[1]->GetObjectID();
  PostUndoAction(new RemoveCompAction(*made[1]));
  EXPECT_EQ(names(), (std::vector<std::string>{"A", "C"}));
  EXPECT_EQ(closed, (std::vector<std::string>{"B"}));
  EXPECT_EQ(project->FindComposition(second), nullptr);
  Stack().Undo();
  // A rebuilt composition goes to the end of the bin, not back to its old place, so B now follows
  // C.
  EXPECT_EQ(names(), (std::vector<std::string>{"A", "C", "B"}));
  ASSERT_NE(project->FindComposition(second), nullptr);
  // Undoing the third New Composite removes C, not the first composition.
  Stack().Undo();
  EXPECT_EQ(names(), (std::vector<std::string>{"A", "B"}));
  // The first redo adds C again, the second removes B again.
  Stack().Redo();
  Stack().Redo();
  EXPECT_EQ(names(), (std::vector<std::string>{"A", "C"}));
  // B was closed by the posted removal, C by the undone add, and B again by the redone removal.
  // Posting the three adds opened nothing: only a rebuilt composition asks for its windows.
  EXPECT_EQ(closed, (std::vector<std::string>{"B", "C", "B"}));
  EXPECT_EQ(opened, (std::vector<std::string>{"B", "C"})) << "the undone removal, the redone add";
  EXPECT_EQ(timelines, opened);
}

}  // namespace
