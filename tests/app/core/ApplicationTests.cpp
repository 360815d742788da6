// The event loop of the class library's application, and the program's application object: its
// commands, the palettes, the project it keeps, quitting, the floating-window commander, cursor
// scopes, the preferences file at start, the order of start-up and shut-down, the help
// connection, the colour settings, and the command lines a second start hands over.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>

#include "app/binwindow/BinTable.h"
#include "app/binwindow/BinWindow.h"
#include "app/brushes/BrushViews.h"
#include "app/brushes/StrokeFiles.h"
#include "app/brushes/SuperClonePalette.h"
#include "app/clipcommands/ClipCommands.h"
#include "app/commands/CommandTable.h"
#include "app/composition/CompositionCommands.h"
#include "app/composition/CompositionPreview.h"
#include "app/composition/RenderComposite.h"
#include "app/core/AppClasses.h"
#include "app/core/CZoetropeApp.h"
#include "app/core/ClassPalettes.h"
#include "app/core/EffectControls.h"
#include "app/core/ProgramFilmImage.h"
#include "app/core/RecoveryCopy.h"
#include "app/core/StartupServices.h"
#include "app/filmimage/FilmImageFamily.h"
#include "app/project/Project.h"
#include "app/project/ProjectActions.h"
#include "app/project/ProjectBin.h"
#include "app/project/ProjectDoc.h"
#include "app/rotosplines/RotosplinePalette.h"
#include "app/shell/AboutBox.h"
#include "app/shell/AppHelp.h"
#include "app/shell/AppKeys.h"
#include "app/shell/AppState.h"
#include "app/shell/ColorSettings.h"
#include "app/shell/FloatingWindowCommander.h"
#include "app/shell/ImportDialog.h"
#include "app/shell/KeyState.h"
#include "app/shell/PrefsSettings.h"
#include "app/shell/StSetCursor.h"
#include "app/shell/StartupPreferences.h"
#include "app/shell/VistrelPrefs.h"
#include "app/shell/WindowServices.h"
#include "app/tools/PaintTools.h"
#include "app/tools/RecordedStrokes.h"
#include "app/tools/SuperCloneSources.h"
#include "app/tools/ToolOptions.h"
#include "app/tools/ToolRegistry.h"
#include "app/tracking/MotionTrackPalette.h"
#include "app/tracking/TrackingFamily.h"
#include "base/Alerts.h"
#include "base/AppStrings.h"
#include "base/PStrings.h"
#include "base/streams/StreamClassRegistry.h"
#include "base/streams/StreamableFileReader.h"
#include "base/undo/UndoCommander.h"
#include "clip/SuperCloneSettings.h"
#include "clip/cache/AsyncFile.h"
#include "clip/cache/CacheFile.h"
#include "clip/cache/CacheManager.h"
#include "comp/ClipLayerSource.h"
#include "comp/CompGraph.h"
#include "comp/NodeGraph.h"
#include "effects/EffectsMenu.h"
#include "graphics/ImageMemoryBudget.h"
#include "paint/brush/BrushSettings.h"
#include "paint/tools/ToolTable.h"
#include "pixel/imageops/MultiplyTable.h"
#include "platform/classlib/HeadlessViewBackend.h"
#include "platform/classlib/LApplication.h"
#include "platform/classlib/LControl.h"
#include "platform/classlib/LDocument.h"
#include "platform/classlib/LDragAndDrop.h"
#include "platform/classlib/LException.h"
#include "platform/classlib/LPeriodical.h"
#include "platform/classlib/LWindow.h"
#include "platform/classlib/ServiceSet.h"
#include "platform/classlib/StDialogHandler.h"
#include "platform/classlib/ViewBackend.h"
#include "platform/movie/GraphicsImport.h"
#include "platform/movie/StandardFile.h"
#include "platform/movie/StillFormats.h"
#include "platform/toolbox/Clock.h"
#include "platform/toolbox/QuickDraw.h"
#include "platform/toolbox/Resources.h"
#include "roto/CurveClass.h"
#include "roto/MultiCurves.h"
#include "tests/app/core/AppResourceTest.h"
#include "tests/base/ExecutablePath.h"
#include "tests/base/RecordingMessageBoxService.h"
#include "tests/platform/toolbox/TempDir.h"
#include "tests/ui/UITestSupport.h"
#include "track/ClipTrackers.h"
#include "track/MultiTrackers.h"
#include "track/TrackerDragFlavor.h"
#include "ui/buttons/SimpleControls.h"
#include "viewers/clip/ClipView.h"
#include "viewers/clip/ClipWindow.h"
#include "viewers/clip/FilmDoc.h"
#include "viewers/comp/CompView.h"

namespace {

// ---- the event loop -------------------------------------------------------------------------

// Plays a script of turns: each entry is an event to take (with what it does when dispatched) or
// an empty turn.
class ScriptedPump : public LEventPump {
 public:
  struct Turn {
    bool hasEvent;
    std::function<void()> onDispatch;
  };
  bool TakeEvent(EventRecord& outEvent) override {
    if (turns.empty()) {
      quit = true;  // the script is over
      return false;
    }
    current = turns.front();
    turns.pop_front();
    if (!current.hasEvent) return false;
    outEvent = EventRecord{};
    outEvent.what = 1;
    outEvent.message = UInt32(++taken);
    return true;
  }
  void DispatchTakenEvent(const EventRecord& event) override {
    const UInt32 number = event.message;  // the record is packed: copy before binding a reference
    dispatched.push_back(number);
    if (current.onDispatch) current.onDispatch();
  }
  void Sleep(UInt32 ticks) override { sleeps.push_back(ticks); }
  bool QuitRequested() const override { return quit; }

  std::deque<Turn> turns;
  Turn current{};
  int taken = 0;
  bool quit = false;
  std::vector<UInt32> dispatched;
  std::vector<UInt32> sleeps;
};

class CountingPeriodical : public LPeriodical {
 public:
  void SpendTime(const EventRecord& event) override {
    whats.push_back(event.what);
    if (throwNext) {
      throwNext = false;
      throw std::runtime_error("periodical failed");
    }
  }
  std::vector<UInt16> whats;
  bool throwNext = false;
};

int gMenuUpdates = 0;
void CountMenuUpdate() { ++gMenuUpdates; }

class EventLoopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LApplication::SetEventPump(&pump);
    LApplication::SetMenuUpdater(CountMenuUpdate);
    LCommander::SetUpdateCommandStatus(false);
    gMenuUpdates = 0;
  }
  void TearDown() override {
    LApplication::SetMenuUpdater(nullptr);
    LApplication::SetEventPump(nullptr);
    LCommander::SetUpdateCommandStatus(false);
  }
  ScriptedPump pump;
};

TEST_F(EventLoopTest, EventsAreDispatchedAndEmptyTurnsAreIdleTime) {
  LDocApplication app;
  CountingPeriodical idler, repeater;
  idler.StartIdling();
  repeater.StartRepeating();
  pump.turns = {{true, nullptr}, {false, nullptr}, {true, nullptr}, {false, nullptr}};
  app.SetSleepTime(6);
  app.Run();
  EXPECT_EQ(pump.dispatched, (std::vector<UInt32>{1, 2}));
  // Idlers only when nothing waited (and once more when the script ran out), with a null event.
  EXPECT_EQ(idler.whats, (std::vector<UInt16>{nullEvent, nullEvent, nullEvent}));
  EXPECT_EQ(repeater.whats.size(), 5u);  // every turn
  EXPECT_EQ(pump.sleeps, (std::vector<UInt32>{6, 6, 6}));
  EXPECT_FALSE(app.IsRunning());
}

TEST_F(EventLoopTest, AFailureEndsItsEventOnlyAndQuitEndsTheLoop) {
  LDocApplication app;
  CountingPeriodical idler;
  idler.StartIdling();
  idler.throwNext = true;
  pump.turns = {
      {true, [] { throw LException(-1); }},
      {true, [] { throw std::runtime_error("not ours"); }},
      {false, nullptr},  // the idler throws here
      {true, [&] { EXPECT_TRUE(LCommander::DispatchCommand(LApplication::cmd_Quit)); }},
      {true, [] { ADD_FAILURE() << "a turn after quitting"; }},
  };
  LCommander::SwitchTarget(&app);
  app.Run();
  EXPECT_TRUE(app.IsQuitting());
  EXPECT_EQ(pump.dispatched, (std::vector<UInt32>{1, 2, 3}));
  EXPECT_EQ(pump.turns.size(), 1u);
  LCommander::SwitchTarget(nullptr);
}

TEST_F(EventLoopTest, MenusAreUpdatedAtIdleTimeOnlyWhenAStatusChanged) {
  LDocApplication app;
  pump.turns = {{false, nullptr},
                {true, [] { LCommander::SetUpdateCommandStatus(true); }},
                {false, nullptr},
                {false, nullptr}};
  app.Run();
  EXPECT_EQ(gMenuUpdates, 1);
  EXPECT_FALSE(LCommander::GetUpdateCommandStatus());
}

TEST_F(EventLoopTest, ClassLibraryCommandsOfTheApplication) {
  struct Probe : LDocApplication {
    void* MakeNewDocument() override {
      ++made;
      return nullptr;
    }
    void ChooseDocument() override { ++chosen; }
    void ShowAboutBox() override { ++about; }
    int made = 0, chosen = 0, about = 0;
  } app;
  for (CommandT command : {LApplication::cmd_About, LApplication::cmd_New, LApplication::cmd_Open,
                           LApplication::cmd_Quit}) {
    Boolean enabled = false, usesMark = false;
    UInt16 mark = 0;
    Str255 name = {0};
    app.ProcessCommandStatus(command, enabled, usesMark, mark, name);
    EXPECT_TRUE(enabled) << command;
  }
  Boolean enabled = true, usesMark = false;
  UInt16 mark = 0;
  Str255 name = {0};
  app.ProcessCommandStatus(7010, enabled, usesMark, mark, name);
  EXPECT_FALSE(enabled);
  EXPECT_TRUE(app.ProcessCommand(LApplication::cmd_New));
  EXPECT_TRUE(app.ProcessCommand(LApplication::cmd_Open));
  EXPECT_TRUE(app.ProcessCommand(LApplication::cmd_About));
  EXPECT_FALSE(app.ProcessCommand(7010));
  EXPECT_EQ(app.made + app.chosen + app.about, 3);
  EXPECT_FALSE(app.IsQuitting());
  EXPECT_TRUE(app.ProcessCommand(LApplication::cmd_Quit));
  EXPECT_TRUE(app.IsQuitting());
}

// ---- floating-window commander and cursor scopes ----------------------------------------------

class RecordingCommander : public LCommander {
 public:
  RecordingCommander(LCommander* super, const char* name, bool takes)
      : LCommander(super), name(name), takes(takes) {}
  bool ObeyCommand(CommandT command, void* ioParam) override {
    (*log) += name;
    return takes || LCommander::ObeyCommand(command, ioParam);
  }
  void FindCommandStatus(CommandT, Boolean& enabled, Boolean&, UInt16& mark, StringPtr) override {
    (*log) += name;
    enabled = true;
    mark = 7;
  }
  bool HandleKeyPress(const EventRecord& event) override {
    (*log) += name;
    return takes || LCommander::HandleKeyPress(event);
  }
  std::string name;
  bool takes;
  std::string* log = nullptr;
};

LCommander* gFrontWindow = nullptr;
LCommander* FrontWindow() { return gFrontWindow; }

class FloatingCommanderTest : public ::testing::Test {
 protected:
  void SetUp() override { FloatingWindowCommander::SetFrontRegularWindowQuery(FrontWindow); }
  void TearDown() override {
    LCommander::SwitchTarget(nullptr);
    FloatingWindowCommander::SetFrontRegularWindowQuery(nullptr);
    gFrontWindow = nullptr;
  }
};

TEST_F(FloatingCommanderTest, PaletteCommandsReachTheFrontWindowsInnermostActiveCommander) {
  std::string log;
  RecordingCommander top(nullptr, "A", false);
  auto* floating = new FloatingWindowCommander(&top);
  auto* palette = new RecordingCommander(floating, "P", false);
  auto* window = new RecordingCommander(&top, "W", false);
  auto* view = new RecordingCommander(window, "V", true);
  auto* other = new RecordingCommander(window, "O", true);  // not on duty
  for (RecordingCommander* c : {&top, palette, window, view, other}) c->log = &log;
  gFrontWindow = window;
  LCommander::SwitchTarget(view);
  LCommander::SwitchTarget(palette);  // the palette has the focus; the window keeps its chain
  ASSERT_TRUE(palette->IsOnDuty());

  // The walk goes down on-duty subcommanders only; with the view off duty it stops at the window.
  EXPECT_EQ(FloatingWindowCommander::FindTarget(), window);
  LCommander::SwitchTarget(view);
  EXPECT_EQ(FloatingWindowCommander::FindTarget(), view);

  log.clear();
  EXPECT_TRUE(floating->ProcessCommand(111));
  EXPECT_EQ(log, "V");
  log.clear();
  EXPECT_TRUE(floating->ProcessKeyPress(EventRecord{}));
  EXPECT_EQ(log, "V");
  Boolean enabled = false, usesMark = false;
  UInt16 mark = 0;
  Str255 name = {0};
  log.clear();
  floating->ProcessCommandStatus(111, enabled, usesMark, mark, name);
  EXPECT_EQ(log, "V");
  EXPECT_TRUE(enabled);
  EXPECT_EQ(mark, 7);
}

TEST_F(FloatingCommanderTest, WithoutADocumentWindowCommandsGoUpAndStatusStaysAsSet) {
  std::string log;
  RecordingCommander top(nullptr, "A", true);
  top.log = &log;
  auto* floating = new FloatingWindowCommander(&top);
  EXPECT_TRUE(floating->ProcessCommand(5000));
  EXPECT_EQ(log, "A");
  log.clear();
  EXPECT_TRUE(floating->ProcessKeyPress(EventRecord{}));
  EXPECT_EQ(log, "A");
  Boolean enabled = true, usesMark = true;
  UInt16 mark = 42;
  Str255 name = {0};
  log.clear();
  floating->ProcessCommandStatus(5000, enabled, usesMark, mark, name);
  EXPECT_EQ(log, "");  // not passed to the application
  EXPECT_TRUE(enabled);
  EXPECT_TRUE(usesMark);
  EXPECT_EQ(mark, 42);
}

class FakeCursors : public CursorService {
 public:
  uintptr_t Current() override { return current; }
  uintptr_t Standard(int kind) override { return uintptr_t(100 + kind); }
  void Set(uintptr_t cursor) override {
    current = cursor;
    history.push_back(cursor);
  }
  uintptr_t current = 1;
  std::vector<uintptr_t> history;
};

TEST(StSetCursorTest, NestedScopesRestoreInOrderAndAnUnknownKindChangesNothing) {
  FakeCursors cursors;
  {
    StSetCursor arrow(kCursorArrow, cursors);
    EXPECT_EQ(cursors.current, 100u);
    {
      StSetCursor watch(kCursorWatch, cursors);
      EXPECT_EQ(cursors.current, 101u);
      {
        StSetCursor cross(kCursorCross, cursors);
        EXPECT_EQ(cursors.current, 103u);
      }
    }
    EXPECT_EQ(cursors.current, 100u);
  }
  EXPECT_EQ(cursors.current, 1u);
  EXPECT_EQ(cursors.history, (std::vector<uintptr_t>{100, 101, 103, 101, 100, 1}));
  cursors.history.clear();
  {
    StSetCursor none(kCursorCross + 1, cursors);
    EXPECT_EQ(cursors.current, 1u);
  }
  EXPECT_EQ(cursors.history, (std::vector<uintptr_t>{1}));
}

// ---- the application object -------------------------------------------------------------------

// Answers the save question from a script; Cancel when the script is out.
class ScriptedDocQuestions : public LDocumentQuestions {
 public:
  SInt16 AskSaveChanges(ConstStr255Param) override {
    ++asked;
    return answer;
  }
  // The path given, else Cancel.
  bool AskSaveFile(ConstStr255Param, ConstStr255Param, FSSpec& spec) override {
    if (saveAs.empty()) return false;
    FSMakeFSSpecFromPath(saveAs.c_str(), &spec);
    return true;
  }
  bool AskRevert(ConstStr255Param) override { return false; }
  SInt16 answer = kSaveChangesCancel;
  int asked = 0;
  std::string saveAs;
};

class AppTest : public AppResourceTest {
 protected:
  void SetUp() override {
    RegisterAppClasses();
    SetDocumentQuestions(&questions);
    SetMessageBoxService(&boxes);
    ResetStartupServicesForTesting();
    // Each test starts with the same memory for pictures, none of it in use: left as the tests
    // before it left them, a test alone had no budget for the splash, and one after others met
    // their leftovers.
    SetGWorldBudgetForTesting(64u << 20);
    SetReferenceBudgetForTesting(64 << 20);
    // The cache's disks, their state and their free space (the queue backend's figures) are the
    // test's own: an earlier fixture's removed folder left as the scratch disk, or a real disk
    // nearly full, reads as full (a disk warning at idle, a footage load stopped at one frame).
    CacheFile::ResetGlobalsForTesting();
    scratch = (std::filesystem::path(dir.Path("scratch")) / "").string();
    std::filesystem::create_directories(scratch);
    SetCacheDisks(scratch, scratch, 70);
    platform.cacheFiles = &files;
  }
  void TearDown() override {
    app.reset();
    LCommander::SwitchTarget(nullptr);
    SetMessageBoxService(nullptr);
    SetDocumentQuestions(nullptr);
    ClearStreamClassRegistry();
    // The frames kept in cache files go before the files' backend does.
    PurgePorts(kPurgeAllBytes);
    CacheFile::ResetGlobalsForTesting();
  }
  void Start(const std::string& prefsPath = std::string()) {
    app = std::make_unique<CZoetropeApp>(platform, prefsPath);
  }
  std::string BinTitle() const { return platform.binTitle; }

  HeadlessAppPlatform platform;
  ScriptedDocQuestions questions;
  RecordingMessageBoxService boxes;
  std::unique_ptr<CZoetropeApp> app;
  TempDir dir;
  QueuedAsyncFileSystem files;
  std::string scratch;
};

TEST_F(AppTest, StartsWithAnUntitledProjectItsBinWindowAndEveryPalette) {
  std::fill(std::begin(imageops::MultiplyTable), std::end(imageops::MultiplyTable), uint8_t(0));
  Start();
  // The blends read the table of products from the first frame on: start-up has filled it.
  EXPECT_EQ(imageops::MultiplyTable[100 * 256 + 200], 78);
  EXPECT_EQ(imageops::MultiplyTable[128 * 256 + 128], 64);
  EXPECT_EQ(imageops::MultiplyTable[254 * 256 + 255], 254);
  EXPECT_EQ(GetZoetropeApp(), app.get());
  EXPECT_TRUE(platform.frameShown);
  ASSERT_NE(ProjectDocument(), nullptr);
  EXPECT_EQ(platform.binDocument, ProjectDocument());
  EXPECT_EQ(BinTitle().rfind("Untitled Project-", 0), 0u) << BinTitle();
  EXPECT_EQ(LCommander::GetTarget(), ProjectDocument());
  for (const PaletteInfo& info : kPalettes)
    EXPECT_NE(app->GetPalette(info.palette), nullptr) << info.title;
  EXPECT_NE(app->GetFloatingWindowCommander(), nullptr);
  EXPECT_EQ(GetOverlayOpacity(), 50);
  app.reset();
  EXPECT_EQ(GetZoetropeApp(), nullptr);
  EXPECT_EQ(ProjectDocument(), nullptr);
  EXPECT_EQ(platform.binDocument, nullptr);
}

// A start that throws part way (here the frame window cannot be shown) leaves no application
// behind for later callers of GetZoetropeApp.
TEST_F(AppTest, AStartThatFailsLeavesNoApplicationBehind) {
  struct NoFramePlatform : HeadlessAppPlatform {
    void PlaceAndShowFrame() override { throw std::runtime_error("no frame window"); }
  } noFrame;
  SetGWorldBudgetForTesting(64u << 20);  // the splash draws offscreen, whichever test runs first
  EXPECT_THROW(CZoetropeApp(noFrame, std::string()), std::runtime_error);
  EXPECT_EQ(GetZoetropeApp(), nullptr);
  Start();
  EXPECT_EQ(GetZoetropeApp(), app.get());
}

// The tracking family's Layer menu items come from the command table; the other Layer menu items
// stay the application's own.
TEST_F(AppTest, TheTrackingCommandsAreAnsweredByTheCommandTable) {
  SetGWorldBudgetForTesting(64u << 20);  // the splash draws offscreen, whichever test runs first
  Start();
  const CommandTable& table = app->GetCommandTable();
  for (CommandT command : {cmd_StabilizeLayer, cmd_MatchMoveLayer}) {
    SCOPED_TRACE(command);
    EXPECT_EQ(table.FamilyOf(command), "tracking");
    // No composition in front: off, with the mark column the Layer menu's items use.
    Boolean enabled = true, usesMark = false;
    UInt16 mark = 7;
    Str255 name = {0};
    app->FindCommandStatus(command, enabled, usesMark, mark, name);
    EXPECT_FALSE(enabled);
    EXPECT_TRUE(usesMark);
    EXPECT_EQ(mark, 0);
    // With nothing to act on the command is still the family's and changes nothing.
    EXPECT_TRUE(app->ObeyCommand(command, nullptr));
  }
  EXPECT_EQ(table.FamilyOf(8360), "");
}

// The Composite menu's commands come from the command table: in the untitled project only New
// Composite is on, and the others, with no composition or clip window to act on, change nothing
// but still have the menus updated.
TEST_F(AppTest, TheCompositeMenuCommandsAreAnsweredByTheCommandTable) {
  SetGWorldBudgetForTesting(64u << 20);
  Start();
  const CommandTable& table = app->GetCommandTable();
  struct Case {
    CommandT command;
    bool enabled;
  } cases[] = {{cmd_NewComposite, true},       {cmd_MakeComposite, false},
               {cmd_CompositeSettings, false}, {cmd_ReplaceLayer, false},
               {cmd_PreviewWeb, false},        {cmd_PreviewDV, false},
               {cmd_RenderComposite, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    EXPECT_EQ(table.FamilyOf(c.command), "composition");
    Boolean enabled = !c.enabled, usesMark = false;
    UInt16 mark = 0;
    Str255 name = {0};
    app->FindCommandStatus(c.command, enabled, usesMark, mark, name);
    EXPECT_EQ(bool(enabled), c.enabled);
    if (c.enabled) continue;  // New Composite would ask for its settings
    LCommander::SetUpdateCommandStatus(false);
    EXPECT_TRUE(app->ObeyCommand(c.command, nullptr));
    EXPECT_TRUE(LCommander::GetUpdateCommandStatus());
    ASSERT_NE(CurrentProject(), nullptr);
    EXPECT_EQ(CurrentProject()->GetFirstComposition(), nullptr);
  }
}

// An 8 x 8 clip of one frame, not yet the project's.
Clip* NewSmallClip(const char* name) {
  return new Clip(name, Rect{0, 0, 8, 8}, ClipFrameRange{false, 1, 1}, kPixelFormatBGRA, 1000,
                  24000, 1, RGBColor{0, 0, 0}, 0xFFFF, false, false, 1.0, false);
}

// A clip or composition command's parameter names what it is for (the bin's rows send theirs):
// one of the project's is taken, a clip that is not the project's names none, and without a
// parameter the selected clip (the last added) and the current composition stand.
TEST_F(AppTest, ClipAndCompositionCommandsActOnWhatTheirParameterNames) {
  SetGWorldBudgetForTesting(64u << 20);
  SetReferenceBudgetForTesting(64 << 20);
  Start();
  Project& project = *ProjectDocument()->GetProject();
  auto* first = new CorvaxCompGraph();
  auto* second = new CorvaxCompGraph();
  project.AddComposition(first);
  project.AddComposition(second);
  int notOne = 0;
  struct CompCase {
    void* ioParam;
    CorvaxCompGraph* expected;
  } compCases[] = {{second, second}, {first, first}, {nullptr, first}, {&notOne, first}};
  ASSERT_EQ(CurrentComposition(), first);
  for (const CompCase& c : compCases) EXPECT_EQ(CommandComposition(c.ioParam), c.expected);

  Clip* a = NewSmallClip("a");
  Clip* b = NewSmallClip("b");
  ASSERT_TRUE(project.AddClip(ClipRef(a)));
  ASSERT_TRUE(project.AddClip(ClipRef(b)));
  std::unique_ptr<Clip> outside(NewSmallClip("outside"));
  const ClipRef refA(a), refOutside(outside.get()), none;
  struct ClipCase {
    const ClipRef* ioParam;
    const Clip* expected;
  } clipCases[] = {{&refA, a}, {nullptr, b}, {&refOutside, nullptr}, {&none, nullptr}};
  for (const ClipCase& c : clipCases)
    EXPECT_EQ(CommandClip(*app, c.ioParam).GetClipOrNull(), c.expected)
        << (c.ioParam != nullptr && c.ioParam->HasClip() ? c.ioParam->GetClip()->GetName() : "-");
}

// Make Composite is for a project that holds no composition yet: with one it is greyed and does
// nothing; once that one is gone it is open again. Only for a clip of the project.
TEST_F(AppTest, MakeCompositeIsOpenOnlyWhileTheProjectHoldsNoComposition) {
  SetGWorldBudgetForTesting(64u << 20);
  SetReferenceBudgetForTesting(64 << 20);
  Start();
  Project& project = *ProjectDocument()->GetProject();
  Clip* plate = NewSmallClip("plate");
  ASSERT_TRUE(project.AddClip(ClipRef(plate)));
  std::unique_ptr<Clip> outside(NewSmallClip("outside"));
  const ClipRef ref(plate), stranger(outside.get()), none;
  EXPECT_TRUE(CanMakeCompositionFromClip(ref)) << "empty project";
  EXPECT_FALSE(CanMakeCompositionFromClip(stranger)) << "a clip of no project";
  EXPECT_FALSE(CanMakeCompositionFromClip(none));

  auto* held = new CorvaxCompGraph();
  project.AddComposition(held);
  EXPECT_FALSE(CanMakeCompositionFromClip(ref)) << "the project holds a composition";
  EXPECT_FALSE(MakeCompositionFromClip(ref));
  std::vector<CompBinItem*> items;
  project.GetRootBin().CollectCompItems(items);
  EXPECT_EQ(items.size(), 1u) << "a refused Make Composite added a composition";
  EXPECT_TRUE(CanMakeNewComposition()) << "New Composite keeps its own rule";

  project.RemoveComposition(held);
  EXPECT_TRUE(CanMakeCompositionFromClip(ref)) << "its composition removed";
}

// The front document is the frontmost clip or composition view's window's document. The clip
// commands and the target switch take it unless another regular window is in front of it (the
// bin keeps its own target and its newest clip); a resume only with its window in front.
struct FrontWindow {
  static LCommander* Query() { return window; }
  static inline LCommander* window = nullptr;
};

class AppMessages : public LListener {
 public:
  void ListenToMessage(MessageT message, void*) override { heard.push_back(message); }
  std::vector<MessageT> heard;
};

TEST_F(AppTest, TheFrontDocumentIsTheFrontmostViewsAndActsOnlyWithItsWindowInFront) {
  SetGWorldBudgetForTesting(64u << 20);
  SetReferenceBudgetForTesting(64 << 20);
  Start();
  FloatingWindowCommander::SetFrontRegularWindowQuery(&FrontWindow::Query);
  AppMessages messages;
  app->AddListener(&messages);
  auto key = [&](UInt8 letter) {
    EventRecord e{};
    e.what = 3;
    e.message = letter;
    e.modifiers = shiftKey;
    return app->HandleKeyPress(e);
  };
  EXPECT_EQ(GetFrontDocumentView().view, nullptr);
  EXPECT_EQ(GetFrontDocumentView().document, nullptr);
  EXPECT_TRUE(key('K')) << "used without a view, broadcasting nothing";
  EXPECT_TRUE(messages.heard.empty());

  Project& project = *ProjectDocument()->GetProject();
  Clip* a = NewSmallClip("a");
  Clip* b = NewSmallClip("b");
  ASSERT_TRUE(project.AddClip(ClipRef(a)));
  ASSERT_TRUE(project.AddClip(ClipRef(b)));
  ClipDoc* docA = OpenClipWindow(ClipRef(a), ProjectDocument());
  ClipDoc* docB = OpenClipWindow(ClipRef(b), ProjectDocument());
  ASSERT_NE(docA, nullptr);
  ASSERT_NE(docB, nullptr);
  // Two windows: the one opened (or activated) last is the front one.
  EXPECT_EQ(GetFrontDocumentView().view, docB->GetView());
  EXPECT_EQ(GetFrontDocumentView().document, docB);
  // A's window brought forward (a click on it).
  docB->GetWindow()->DeactivateWindow();
  docA->GetWindow()->ActivateWindow();
  EXPECT_EQ(GetFrontDocumentView().view, docA->GetView());
  EXPECT_EQ(GetFrontDocumentView().document, docA);

  auto* composition = new CorvaxCompGraph();
  composition->SetBounds(Rect{0, 0, 20, 30});
  project.AddComposition(composition);
  auto* compDoc = new CompViewDoc(ProjectDocument(), *composition);
  EXPECT_EQ(GetFrontDocumentView().view, compDoc->GetCompView());
  EXPECT_EQ(GetFrontDocumentView().document, compDoc);
  // The composition's output clip is not footage: the clip commands find no clip and are greyed.
  EXPECT_EQ(CommandClip(*app, nullptr).GetClipOrNull(), nullptr);
  for (CommandT command : {cmd_ClipSettings, cmd_ClipProxySettings, cmd_LoadFrames}) {
    Boolean enabled = true, usesMark = false;
    UInt16 mark = 0;
    Str255 name = {0};
    app->ProcessCommandStatus(command, enabled, usesMark, mark, name);
    EXPECT_FALSE(enabled) << command << " with the composition window in front";
  }
  delete compDoc;
  // Which window the window layer brings forward then is its own business; a clip window's it is.
  const FrontDocumentView after = GetFrontDocumentView();
  EXPECT_TRUE(after.document == docA || after.document == docB);
  docB->GetWindow()->DeactivateWindow();
  docA->GetWindow()->ActivateWindow();
  EXPECT_EQ(GetFrontDocumentView().document, docA);

  struct Case {
    const char* inFront;
    LCommander* window;   // the front regular window
    const Clip* command;  // the clip the clip commands act on
    LCommander* target;   // after SwitchTargetToFrontDocument and after a resume
  };
  LCommander* bin = ProjectDocument();
  const Case cases[] = {
      {"a's window", docA->GetWindow(), a, docA},
      {"the bin", bin, b, bin},
      {"no window layer to ask", nullptr, a, docA},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.inFront);
    FrontWindow::window = c.window;
    EXPECT_EQ(CommandClip(*app, nullptr).GetClipOrNull(), c.command);
    LCommander::SwitchTarget(app.get());
    SwitchTargetToFrontDocument();
    EXPECT_EQ(LCommander::GetTarget(), c.target);
    LCommander::SwitchTarget(app.get());
    app->EventResume(EventRecord{});
    // Back at the front, only the front regular window's document takes the keys again.
    EXPECT_EQ(LCommander::GetTarget(),
              c.window == docA->GetWindow() ? static_cast<LCommander*>(docA) : app.get());
    messages.heard.clear();
    EXPECT_TRUE(key('K'));
    EXPECT_TRUE(key('J'));
    EXPECT_EQ(messages.heard, (std::vector<MessageT>{1122, 1123}))
        << "Shift+K and Shift+J go to the player while any view is open";
  }
  FrontWindow::window = nullptr;
  FloatingWindowCommander::SetFrontRegularWindowQuery(nullptr);
  app->RemoveListener(&messages);
}

// The splash stands from before the first palette until the last is built, and goes before the
// project is made.
class SplashWatchingPlatform : public HeadlessAppPlatform {
 public:
  std::unique_ptr<PaletteWindow> MakePalette(SInt16 ppob, const char* title) override {
    splashUpWhileBuilding.push_back(GetSplashLoadingCaption() != nullptr);
    return HeadlessAppPlatform::MakePalette(ppob, title);
  }
  void SyncBinWindow(ProjectDoc* doc, const std::string& title) override {
    if (doc != nullptr) splashUpAtProject = GetSplashLoadingCaption() != nullptr;
    HeadlessAppPlatform::SyncBinWindow(doc, title);
  }
  std::vector<bool> splashUpWhileBuilding;
  bool splashUpAtProject = true;
};

// Makes the project's bin window as the program's platform does.
class BinWindowPlatform : public HeadlessAppPlatform {
 public:
  void SyncBinWindow(ProjectDoc* doc, const std::string& title) override {
    HeadlessAppPlatform::SyncBinWindow(doc, title);
    if (doc == nullptr || doc == shownFor) return;
    shownFor = doc;
    window = MakeBinWindow(doc);
    window->Show();
    window->Select();
  }
  void SelectBinWindow() override {
    if (window != nullptr) window->Select();
  }
  ProjectDoc* shownFor = nullptr;
  CB_Window* window = nullptr;  // the document's subcommander: it goes with the document
};

// The application with its project's bin window, on the headless view backend (the backend set
// before the window is made, put back after the application goes).
struct HeadlessBinApp {
  struct Backend {
    Backend() {
      SetDefaultViewBackend(&views);
      SetGWorldBudgetForTesting(64u << 20);  // the info pane's picture
      SetReferenceBudgetForTesting(64 << 20);
    }
    ~Backend() { SetDefaultViewBackend(nullptr); }
    HeadlessViewBackend views;
  } backend;
  BinWindowPlatform bins;
  CZoetropeApp app{bins, std::string()};
};

// With the new project's bin window in front its table has the keys, as the window's latent
// sub-commander: Delete (Backspace's character, as the Windows layer maps the key) on the selected
// composition row removes the composition. Windows > Project gives the keys back to the table.
TEST_F(AppTest, TheBinsTableTakesTheKeysSoDeleteRemovesTheSelectedCompositionRow) {
  HeadlessBinApp local;
  BinWindowPlatform& bins = local.bins;
  ProjectDoc* doc = ProjectDocument();
  ASSERT_NE(bins.window, nullptr);
  CB_RowTable* table = bins.window->GetRootView()->GetTable();
  EXPECT_EQ(LCommander::GetTarget(), table);
  auto* comp = new CorvaxCompGraph();
  comp->SetName("Comp A");
  doc->GetProject()->AddComposition(comp);
  ASSERT_EQ(table->CountRows(), 1);
  ASSERT_NE(table->GetFirstSelectedItem(), nullptr);
  EventRecord key{};
  key.what = 3;
  key.message = 8;
  EXPECT_TRUE(LCommander::DispatchKeyPress(key));
  EXPECT_EQ(table->CountRows(), 0);
  EXPECT_EQ(doc->GetProject()->GetFirstComposition(), nullptr);
  EXPECT_EQ(doc->GetUndoAttachment()->GetStack().CountActions(), 1);
  LCommander::SwitchTarget(doc);
  EXPECT_TRUE(LCommander::DispatchCommand(cmd_ShowProjectWindow));
  EXPECT_EQ(LCommander::GetTarget(), table);
}

// Keys the bin's table leaves go to the project, which steps its composition window's frame; the
// in/out keys and Space go to the player whatever window is in front.
TEST_F(AppTest, TheProjectWindowsKeysStepTheCompositionWindowAndReachThePlayer) {
  HeadlessBinApp local;
  BinWindowPlatform& bins = local.bins;
  ProjectDoc* doc = ProjectDocument();
  CB_RowTable* table = bins.window->GetRootView()->GetTable();
  static std::vector<int> sInOut, sPlays;
  sInOut.clear();
  sPlays.clear();
  FilmKeyRoutes* keys = local.app.FindService<FilmKeyRoutes>();
  ASSERT_NE(keys, nullptr);
  keys->inOutKey = [](UInt8 character) {
    sInOut.push_back(character);
    return true;
  };
  keys->playbackKey = [](bool shift) {
    sPlays.push_back(shift);
    return true;
  };
  // The bin's table scrolls with Home, End and the Page keys and passes Home and End on; the
  // project takes every key its table or its other windows leave.
  auto press = [&](UInt8 character, UInt16 modifiers = 0) {
    LCommander::SwitchTarget(character == 11 || character == 12 ? static_cast<LCommander*>(doc)
                                                                : table);
    EventRecord key{};
    key.what = 3;
    key.message = character;
    key.modifiers = modifiers;
    return LCommander::DispatchKeyPress(key);
  };
  EXPECT_TRUE(press('-')) << "the in/out keys are taken without a composition window";
  EXPECT_FALSE(press(' ')) << "Space without a composition window goes on";

  auto* composition = new CorvaxCompGraph();
  composition->SetBounds(Rect{0, 0, 20, 30});
  composition->SetDuration(10);
  doc->GetProject()->AddComposition(composition);
  auto* compDoc = new CompViewDoc(doc, *composition);
  CompView& view = *compDoc->GetCompView();
  NodeGraph& graph = composition->GetNodeGraph();
  auto frame = [&] { return graph.TimeToFrame(graph.GetCurrentTime()); };
  graph.SetCurrentTime(graph.FrameToTime(1));
  struct Step {
    UInt8 character;
    UInt16 modifiers;
    SInt32 frame;
  } steps[] = {
      {'x', 0, 2}, {'X', 0, 3}, {'z', 0, 2}, {12, 0, 3},         {12, cmdKey, 2}, {4, 0, 10},
      {'x', 0, 1}, {11, 0, 10}, {1, 0, 1},   {'x', shiftKey, 1}, {'z', 0, 10},    {'z', cmdKey, 10},
  };
  for (const Step& step : steps) {
    press(step.character, step.modifiers);
    EXPECT_EQ(frame(), step.frame)
        << "key " << int(step.character) << " modifiers " << step.modifiers;
  }
  EXPECT_TRUE(press(' ', shiftKey));
  EXPECT_TRUE(press('='));
  EXPECT_EQ(sInOut, (std::vector<int>{'-', '='}));
  EXPECT_EQ(sPlays, std::vector<int>{1});
  EXPECT_EQ(ClipView::GetFrontmost(), &view) << "Space makes the composition view the player's";
  delete compDoc;
}

// A save takes in the open composition window's state: closed after the save unchanged, the
// window leaves the project unmodified; a change after the save (back to the zoom it opened
// with, too) marks it, and the next save takes that in.
TEST_F(AppTest, ACompositionWindowClosedAfterASaveLeavesTheProjectUnmodified) {
  SetGWorldBudgetForTesting(64u << 20);
  SetReferenceBudgetForTesting(64 << 20);
  Start();
  ProjectDoc* doc = ProjectDocument();
  auto* composition = new CorvaxCompGraph();
  composition->SetBounds(Rect{0, 0, 20, 30});
  doc->GetProject()->AddComposition(composition);
  doc->SetFileSpec(dir.Spec("windows.cpj"));
  auto* compDoc = new CompViewDoc(doc, *composition);
  CompView& view = *compDoc->GetCompView();
  AWindow& window = *compDoc->GetWindow();
  const auto close = [&] { EXPECT_TRUE(compDoc->ObeyCommand(cmd_Close, nullptr)); };
  const auto zoom = [&](float z) { view.SetZoom(z, true, false, true, true); };

  zoom(2.0f);
  doc->DoSave();
  ASSERT_FALSE(doc->IsModified());
  close();
  EXPECT_FALSE(window.IsVisible());
  EXPECT_FALSE(doc->IsModified()) << "the window closed unchanged after the save";

  window.Show();
  zoom(1.0f);
  close();
  EXPECT_TRUE(doc->IsModified()) << "zoomed back to where it opened after the save";
  doc->DoSave();
  window.Show();
  close();
  EXPECT_FALSE(doc->IsModified()) << "the state kept at the close was saved";

  window.Show();
  zoom(4.0f);
  doc->DoSave();
  delete compDoc;
  EXPECT_FALSE(doc->IsModified()) << "the window went with the document after the save";
}

TEST_F(AppTest, SplashShowsWhileThePalettesAreBuiltAndProjectCommandsGoToTheProjectAlone) {
  SplashWatchingPlatform watching;
  {
    CZoetropeApp local(watching, std::string());
    // The palettes and the effect controls palette.
    EXPECT_EQ(watching.splashUpWhileBuilding, std::vector<bool>(kPaletteCount + 1, true));
    EXPECT_FALSE(watching.splashUpAtProject);
    EXPECT_EQ(GetSplashLoadingCaption(), nullptr);
    EXPECT_FALSE(IsDisplayPathGDI());  // the headless platform draws straight to pixels
    EXPECT_TRUE(GetDefaultViewBackend()->WindowsFrontToBack().empty());

    std::vector<LCommander*> reached;
    local.PassToProjectDoc([&reached](LCommander& commander) { reached.push_back(&commander); });
    EXPECT_EQ(reached, std::vector<LCommander*>{ProjectDocument()});
    reached.clear();
    delete ProjectDocument();
    ASSERT_EQ(ProjectDocument(), nullptr);
    local.PassToProjectDoc([&reached](LCommander& commander) { reached.push_back(&commander); });
    EXPECT_TRUE(reached.empty());
  }
}

// Palettes that are class-library windows under the floating-window commander, as on Windows:
// start-up links their panes and shut-down deletes each once.
class ClassPalettePlatform : public HeadlessAppPlatform {
 public:
  std::unique_ptr<PaletteWindow> MakePalette(SInt16 ppob, const char*) override {
    return MakeClassPalette(ppob, GetZoetropeApp()->GetFloatingWindowCommander());
  }
};

TEST_F(AppTest, ClassPalettesAreLinkedAtStartAndGoOnceAtQuit) {
  ClassPalettePlatform windows;
  {
    CZoetropeApp local(windows, std::string());
    LWindow* options = local.GetPalette(Palette::ToolOptions)->GetClassWindow();
    ASSERT_NE(options, nullptr);
    EXPECT_EQ(options->GetSuperCommander(), local.GetFloatingWindowCommander());
    auto* button = dynamic_cast<LControl*>(options->FindPaneByID('Tspb'));
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->HasListener(&local));
    LWindow* roto = local.GetPalette(Palette::Rotospline)->GetClassWindow();
    EXPECT_EQ(roto->FindPaneByID(10)->GetValue(), 3);
    local.ProcessCommand(cmd_ToggleColor);
    EXPECT_TRUE(local.GetPalette(Palette::Color)->IsVisible());
  }
  EXPECT_TRUE(GetDefaultViewBackend()->WindowsFrontToBack().empty());
}

// With the motion tool the digits 1 to 5 magnify the selected trackers' patterns 1 to 16 times
// and the key goes on unused; other digits change nothing. With the rotospline tool the function
// keys are its palette's: F2 shows or hides rubberbanding, F4 without a path does nothing, and
// neither reaches the Super Clone palette.
TEST_F(AppTest, TrackerDigitsMagnifyTheSelectedTrackersAndRotosplineFunctionKeysStayTheTools) {
  SetGWorldBudgetForTesting(64u << 20);
  SetReferenceBudgetForTesting(64 << 20);
  ClassPalettePlatform windows;
  CZoetropeApp local(windows, std::string());
  // The keys go with no modifier, whatever the machine's keyboard holds (under Wine an earlier
  // program's key may still be down in the server).
  FilmDocServices* keys = local.FindService<FilmDocServices>();
  ASSERT_NE(keys, nullptr);
  keys->shiftKeyDown = keys->controlKeyDown = keys->altKeyDown = nullptr;
  Project& project = *ProjectDocument()->GetProject();
  Clip* clip = NewSmallClip("a");
  ASSERT_TRUE(project.AddClip(ClipRef(clip)));
  auto* film = dynamic_cast<FilmDoc*>(OpenClipWindow(ClipRef(clip), ProjectDocument()));
  ASSERT_NE(film, nullptr);
  MotionTrackListView* list = MotionTrackListView::Get();
  ASSERT_NE(list, nullptr);
  list->SetCanvas(film->GetFilmClass());
  MultiTrackers& trackers = GetClipTrackers(*clip);
  Tracker& chosen = trackers.NewTracker(10, 10);
  chosen.SetSelected(true);
  Tracker& other = trackers.NewTracker(20, 20);
  other.SetSelected(false);
  ToolRegistry::Get().SelectTool(kToolMotionTrack, &local);
  struct Case {
    UInt8 digit;
    float magnification;
  } cases[] = {{'3', 4.0f}, {'5', 16.0f}, {'7', 16.0f}, {'0', 16.0f}, {'1', 1.0f}, {'2', 2.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "digit " << c.digit);
    EventRecord key{};
    key.message = c.digit;
    EXPECT_FALSE(film->HandleKeyPress(key));
    EXPECT_EQ(chosen.GetMagnification(), c.magnification);
    EXPECT_EQ(other.GetMagnification(), 1.0f) << "not selected";
  }

  ToolRegistry::Get().SelectTool(kToolCurve, &local);
  PathListView* paths = PathListView::GetInstance();
  ASSERT_NE(paths, nullptr);
  const bool rubberbanding = paths->IsRubberbandingShown();
  const SInt32 master = clip->GetSuperCloneSettings().master;
  EXPECT_TRUE(film->HandleFunctionKey(kKeyF2));
  EXPECT_NE(paths->IsRubberbandingShown(), rubberbanding);
  EXPECT_TRUE(film->HandleFunctionKey(kKeyF2));
  EXPECT_EQ(paths->IsRubberbandingShown(), rubberbanding);
  EXPECT_TRUE(film->HandleFunctionKey(kKeyF4));
  EXPECT_EQ(clip->GetSuperCloneSettings().master, master);
  EXPECT_FALSE(film->HandleFunctionKey(kKeyF5));
}

namespace {
// A clip of its own in a window whose canvas the Motion Tracker palette's list shows.
struct TrackerListCanvas {
  TrackerListCanvas() {
    clip = NewSmallClip("a");
    EXPECT_TRUE(ProjectDocument()->GetProject()->AddClip(ClipRef(clip)));
    film = dynamic_cast<FilmDoc*>(OpenClipWindow(ClipRef(clip), ProjectDocument()));
    list = MotionTrackListView::Get();
    if (film != nullptr && list != nullptr) list->SetCanvas(film->GetFilmClass());
  }
  bool Made() const { return film != nullptr && list != nullptr; }
  Clip* clip = nullptr;
  FilmDoc* film = nullptr;
  MotionTrackListView* list = nullptr;
};
// A composition of one layer of the clip, in the current project; the layer goes with it.
struct OneLayerComposition {
  explicit OneLayerComposition(Clip& clip) : source(clip) {
    auto* composition = new CorvaxCompGraph();
    composition->SetBounds(Rect{0, 0, 8, 8});
    ProjectDocument()->GetProject()->AddComposition(composition);
    graph = &composition->GetNodeGraph();
    layer = &graph->AddLayer(std::make_unique<CompLayer>(&source));
  }
  ~OneLayerComposition() {
    while (graph->GetLayerCount() > 0) graph->RemoveLayer(graph->GetLayer(0).GetObjectID());
  }
  ClipLayerSource source;
  NodeGraph* graph = nullptr;
  CompLayer* layer = nullptr;
};
}  // namespace

// The Motion Tracker palette's expand toggle, off at start: the layout's grown form shrunk by 168
// (the list, its scroller and the palette; the panes below the list move with the palette's
// bottom). On grows all three back, off shrinks them again.
TEST_F(AppTest, TheTrackerPalettesExpandToggleGrowsTheListItsScrollerAndThePalette) {
  ClassPalettePlatform windows;
  CZoetropeApp local(windows, std::string());
  MotionTrackListView* list = MotionTrackListView::Get();
  ASSERT_NE(list, nullptr);
  LWindow* palette = list->GetWindow();
  CColorIconToggleButton* toggle = list->GetExpandToggle();
  ASSERT_NE(toggle, nullptr);
  EXPECT_EQ(palette->FindPaneByID('ZWin'), toggle);
  EXPECT_EQ(toggle->GetNormalIconID(), 27350);
  EXPECT_EQ(toggle->GetPushedIconID(), 27351);
  EXPECT_TRUE(toggle->HasListener(list));
  LPane* scroller = palette->FindPaneByID(MotionTrackListView::kScrollerID);
  LPane* math = palette->FindPaneByID('Tmat');
  LPane* track = palette->FindPaneByID('Trak');
  ASSERT_NE(scroller, nullptr);
  ASSERT_NE(math, nullptr);
  const struct {
    SInt32 value;
    SInt16 palette, list, mathTop, toggleTop;
  } steps[] = {{0, 200, 144, 176, 178}, {1, 368, 312, 344, 346}, {0, 200, 144, 176, 178}};
  for (const auto& step : steps) {
    SCOPED_TRACE(testing::Message() << "value " << step.value);
    toggle->SetValue(step.value);
    EXPECT_EQ(toggle->GetValue(), step.value);
    EXPECT_EQ(palette->GetHeight(), step.palette);
    EXPECT_EQ(palette->GetWidth(), 220);
    EXPECT_EQ(list->GetHeight(), step.list);
    EXPECT_EQ(scroller->GetHeight(), step.list);
    EXPECT_EQ(math->GetFrameRect().top, step.mathTop);
    EXPECT_EQ(toggle->GetFrameRect().top, step.toggleTop);
    EXPECT_EQ(toggle->GetFrameRect().left, 202);
    EXPECT_EQ(track->GetFrameRect().top, 4) << "above the list: stays";
  }
}

// Ten trackers: the small list shows seven whole rows and its bar moves them a row or a page at
// a time; grown, the list shows all ten and the bar has nothing to move; shrunk again, the
// first seven.
TEST_F(AppTest, TheTrackerListScrollsItsRowsUntilTheToggleGrowsItToShowThemAll) {
  ClassPalettePlatform windows;
  CZoetropeApp local(windows, std::string());
  TrackerListCanvas canvas;
  ASSERT_TRUE(canvas.Made());
  MotionTrackListView* list = canvas.list;
  local.ProcessCommand(cmd_ToggleMotionTracker);
  ASSERT_TRUE(list->IsVisible());
  MultiTrackers& set = GetClipTrackers(*canvas.clip);
  for (SInt16 i = 0; i < 10; ++i) set.NewTracker(SInt16(10 + i), 10);
  list->RebuildRows();
  auto* bar =
      dynamic_cast<LScrollBar*>(list->GetWindow()->FindPaneByID(MotionTrackListView::kScrollBarID));
  ASSERT_NE(bar, nullptr);
  EXPECT_TRUE(bar->HasListener(list));
  const auto visibleRows = [&] {
    std::string rows;
    for (LPane* row : list->GetSubPanes()) {
      if (!row->IsVisible()) continue;
      rows += std::to_string(row->GetPaneID() - 1000) + " ";
      EXPECT_EQ((row->GetFrameRect().top - list->GetFrameRect().top) % 20, 0);
    }
    return rows;
  };
  const auto scroll = [&](SInt16 part) {
    SScrollTrack track{bar, part, 0};
    list->ListenToMessage(msg_ScrollTrack, &track);
  };
  EXPECT_EQ(visibleRows(), "1 2 3 4 5 6 7 ");
  EXPECT_EQ(bar->GetMaxValue(), 3);
  const struct {
    SInt16 part;
    SInt32 top;
    const char* rows;
  } steps[] = {{21, 1, "2 3 4 5 6 7 8 "},  {21, 2, "3 4 5 6 7 8 9 "}, {23, 3, "4 5 6 7 8 9 10 "},
               {21, 3, "4 5 6 7 8 9 10 "}, {20, 2, "3 4 5 6 7 8 9 "}, {22, 0, "1 2 3 4 5 6 7 "}};
  for (const auto& step : steps) {
    scroll(step.part);
    EXPECT_EQ(list->GetTopRow(), step.top) << "part " << step.part;
    EXPECT_EQ(visibleRows(), step.rows) << "part " << step.part;
  }
  scroll(23);
  LPane* first = list->FindPaneByID(1004);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->GetFrameRect().top, list->GetFrameRect().top) << "row 4 at the top";
  list->GetExpandToggle()->SetValue(1);
  EXPECT_EQ(list->GetTopRow(), 0);
  EXPECT_EQ(visibleRows(), "1 2 3 4 5 6 7 8 9 10 ");
  EXPECT_EQ(bar->GetMaxValue(), 0);
  EXPECT_EQ(bar->GetHeight(), 312);
  list->GetExpandToggle()->SetValue(0);
  EXPECT_EQ(visibleRows(), "1 2 3 4 5 6 7 ");
  EXPECT_EQ(bar->GetMaxValue(), 3);
}

namespace {
// The drop a drag of the test ends in, and what it carried.
LDropArea* gDropArea = nullptr;
std::function<void(SDragData&)> gDragTouch;
std::vector<SDragData> gDragsRun;
bool DropOnTestArea(LDragTask& task) {
  SDragData data = task.GetDragData();
  data.fromThisProgram = true;
  if (gDragTouch) gDragTouch(data);
  gDragsRun.push_back(data);
  return gDropArea != nullptr && gDropArea->ReceiveDragItems(data);
}
// Runs drags into `area` for the scope.
struct StDragsInto {
  explicit StDragsInto(LDropArea* area) {
    gDropArea = area;
    gDragsRun.clear();
    LDragTask::SetDragRunner(DropOnTestArea);
  }
  ~StDragsInto() {
    LDragTask::SetDragRunner(nullptr);
    gDropArea = nullptr;
    gDragTouch = nullptr;
    gDragsRun.clear();
  }
};
// A press at the pane's top left corner, moved 10 pixels right while held (or not moved).
void PressAndDrag(LPane& pane, bool moved) {
  const Rect frame = pane.GetFrameRect();
  const SInt16 h = SInt16(frame.left + 30), v = SInt16(frame.top + 5);
  std::vector<uitest::ScriptedMouse::Sample> samples{{h, v, 0}, {h, v, 0}};
  if (moved) samples.push_back({SInt16(h + 10), v, 0});
  uitest::ScriptedMouse mouse(samples);
  SMouseDownEvent event = uitest::Down(h, v);
  pane.Click(event);
}
std::string TrackerNames(MultiTrackers& set) {
  std::string names;
  for (SInt32 i = 1; i <= set.GetCount(); ++i) {
    Str255 name;
    set.FetchItemAt(i)->GetName(name);
    names += std::string(reinterpret_cast<const char*>(name + 1), name[0]) + ";";
  }
  return names;
}
}  // namespace

// A tracker row dragged onto the list moves its tracker to the end of the set; the rows follow
// at the next idle time. A drag that no row of the palette started, empty data and data of
// another size (reported) change nothing.
TEST_F(AppTest, ATrackerRowDroppedOnTheTrackerListGoesToTheEndOfTheSet) {
  ClassPalettePlatform windows;
  CZoetropeApp local(windows, std::string());
  TrackerListCanvas shown;
  ASSERT_TRUE(shown.Made());
  MotionTrackListView* list = shown.list;
  MultiTrackers& set = GetClipTrackers(*shown.clip);
  for (SInt16 i = 0; i < 3; ++i) set.NewTracker(SInt16(10 + 10 * i), 10);
  list->RebuildRows();
  StDragsInto drags(list);
  const struct {
    const char* what;
    PaneIDT row;
    std::function<void(SDragData&)> touch;
    const char* names;
    size_t alerts;
  } cases[] = {
      {"row 1 of 3", 1001, nullptr, "Track-1;Track-2;Track-0;", 0},
      {"the last row", 1003, nullptr, "Track-1;Track-2;Track-0;", 0},
      {"row 2", 1002, nullptr, "Track-1;Track-0;Track-2;", 0},
      {"empty data", 1001, [](SDragData& d) { d.items[1].data.clear(); },
       "Track-1;Track-0;Track-2;", 0},
      {"five bytes", 1001, [](SDragData& d) { d.items[1].data.push_back(0); },
       "Track-1;Track-0;Track-2;", 1},
      {"place 4 of 3", 1001,
       [](SDragData& d) {
         d.items[1].data = {0, 0, 0, 4};
       },
       "Track-1;Track-0;Track-2;", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    boxes.boxes.clear();
    gDragTouch = c.touch;
    LPane* row = list->FindPaneByID(c.row);
    ASSERT_NE(row, nullptr);
    while (row->GetSuperView() != list) row = row->GetSuperView();
    PressAndDrag(*row, true);
    ASSERT_EQ(gDragsRun.size(), 1u);
    // The timeline's flavour first, then the list's: the row's place.
    ASSERT_EQ(gDragsRun[0].items.size(), 2u);
    EXPECT_EQ(gDragsRun[0].items[0].flavor, kTrackerDragFlavor);
    EXPECT_EQ(gDragsRun[0].items[1].flavor, MessageT('SMTv'));
    gDragsRun.clear();
    EXPECT_EQ(TrackerNames(set), c.names);
    ASSERT_EQ(boxes.boxes.size(), c.alerts);
    if (c.alerts > 0) {
      EXPECT_EQ(boxes.boxes[0].text, "tracker row drag: 5 bytes of data, 4 expected");
    }
    list->SpendTime(EventRecord{});
    EXPECT_EQ(list->GetSubPanes().size(), 3u) << "the rows again";
  }
  // The same bytes without a row's drag: not from this palette.
  SDragData outside;
  outside.fromThisProgram = true;
  outside.items.push_back(SDragItem{MessageT('SMTv'), {0, 0, 0, 1}});
  EXPECT_FALSE(list->ReceiveDragItems(outside));
  EXPECT_EQ(TrackerNames(set), "Track-1;Track-0;Track-2;");
}

// A press on the tracker list beside its rows that moves drags the canvas's current rotospline
// as its row of the rotospline palette ('SBPv', the row's pane id), which that palette's list
// takes; with one curve, without a current one or without a move it is a click.
TEST_F(AppTest, APressOnTheTrackerListDragsTheCanvassCurrentRotosplineRow) {
  ClassPalettePlatform windows;
  CZoetropeApp local(windows, std::string());
  TrackerListCanvas shown;
  ASSERT_TRUE(shown.Made());
  MotionTrackListView* list = shown.list;
  OneLayerComposition plate(*shown.clip);
  MultiCurves& curves = plate.layer->GetRotoMatteNode().GetMultiCurves();
  PathListView* paths = PathListView::GetInstance();
  ASSERT_NE(paths, nullptr);
  paths->ShowLayer(plate.graph, plate.layer);
  std::vector<CurveClass*> made;
  const struct {
    const char* what;
    size_t curves;
    SInt32 current;  // 1-based, 0 for none
    bool moved;
    std::vector<UInt8> carried;  // empty: no drag
  } cases[] = {
      {"one curve", 1, 1, true, {}},
      {"three, the second current", 3, 2, true, {0, 0, 0x27, 0x11}},
      {"three, not moved", 3, 2, false, {}},
      {"three, none current", 3, 0, true, {}},
      {"three, the first current", 3, 1, true, {0, 0, 0x27, 0x10}},
  };
  StDragsInto drags(nullptr);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    while (made.size() < c.curves) {
      made.push_back(new CurveClass());
      curves.AddCurve(made.back());
    }
    curves.SetCurrentCurve(c.current > 0 ? made[size_t(c.current - 1)] : nullptr);
    ToolRegistry::Get().SelectTool(kToolBrush, &local);
    PressAndDrag(*list, c.moved);
    EXPECT_EQ(ToolRegistry::Get().GetCurrentTool(), kToolMotionTrack);
    if (c.carried.empty()) {
      EXPECT_TRUE(gDragsRun.empty());
    } else {
      ASSERT_EQ(gDragsRun.size(), 1u);
      ASSERT_EQ(gDragsRun[0].items.size(), 1u);
      EXPECT_EQ(gDragsRun[0].items[0].flavor, MessageT('SBPv'));
      EXPECT_EQ(gDragsRun[0].items[0].data, c.carried);
    }
    gDragsRun.clear();
  }
  // Dropped on the rotospline list below its rows, the carried curve becomes the last.
  paths->Rebuild();
  curves.SetCurrentCurve(made[0]);
  gDropArea = paths;
  gDragTouch = [paths](SDragData& d) {
    d.dropWhere = Point{SInt16(paths->GetFrameRect().bottom - 1), paths->GetFrameRect().left};
  };
  PressAndDrag(*list, true);
  EXPECT_EQ(curves.GetCurveAt(2), made[0]);
  EXPECT_EQ(curves.GetCurveAt(0), made[1]);
  paths->ShowLayer(nullptr, nullptr);
}

// F1 to F4 in a film window make sources 1 to 4 the master, as a click on the row's button does
// (the Super Clone palette shows it, hidden or not); the rotospline tool keeps them, and the
// other function keys go on. The gray toggle sets the clip's gray overlay mode; Shift and Alt
// held with the tool show the overlay.
TEST_F(AppTest, SuperCloneKeysInAFilmWindowChooseTheMasterAndShowTheOverlay) {
  SetGWorldBudgetForTesting(64u << 20);
  SetReferenceBudgetForTesting(64 << 20);
  ClassPalettePlatform windows;
  CZoetropeApp local(windows, std::string());
  Project& project = *ProjectDocument()->GetProject();
  Clip* clip = NewSmallClip("a");
  ASSERT_TRUE(project.AddClip(ClipRef(clip)));
  auto* film = dynamic_cast<FilmDoc*>(OpenClipWindow(ClipRef(clip), ProjectDocument()));
  ASSERT_NE(film, nullptr);
  CloneView* view = CloneView::Get();
  ASSERT_NE(view, nullptr);
  LWindow* palette = view->GetWindow();
  ASSERT_NE(palette, nullptr);
  struct Case {
    ToolId tool;
    UInt8 key;
    bool used;
    SInt32 master;
  } cases[] = {
      {kToolBrush, kKeyF2, true, 1},  {kToolSuperClone, kKeyF4, true, 3},
      {kToolBrush, kKeyF1, true, 0},  {kToolBrush, kKeyF3, true, 2},
      {kToolCurve, kKeyF2, true, 2},  // the rotospline palette's
      {kToolBrush, kKeyF5, false, 2}, {kToolBrush, kKeyF11, false, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "tool " << c.tool << ", key " << int(c.key));
    ToolRegistry::Get().SelectTool(c.tool, &local);
    EXPECT_EQ(film->HandleFunctionKey(c.key), c.used);
    EXPECT_EQ(clip->GetSuperCloneSettings().master, c.master);
    for (SInt32 row = 0; row < 4; ++row) {
      auto* button = dynamic_cast<LControl*>(palette->FindPaneByID(PaneIDT(11 + row)));
      ASSERT_NE(button, nullptr);
      EXPECT_EQ(button->GetValue(), row == c.master ? 1 : 0) << "button " << row + 1;
    }
  }
  auto* gray = dynamic_cast<LControl*>(palette->FindPaneByID('InvC'));
  ASSERT_NE(gray, nullptr);
  EXPECT_TRUE(gray->IsEnabled());
  gray->SetValue(1);
  EXPECT_TRUE(clip->GetSuperCloneSettings().grayOverlay);
  gray->SetValue(0);
  EXPECT_FALSE(clip->GetSuperCloneSettings().grayOverlay);

  // Shift and Alt held with the super clone show the overlay with its check box off.
  struct Keys : ToolboxKeySource {
    void GetKeys(KeyMap keys) override { FillKeyMapFromVirtualKeys(this, keys); }
    bool IsKeyDown(int key) override {
      return (key == kVirtualKeyShift && shift) || (key == kVirtualKeyAlt && alt);
    }
    bool shift = false, alt = false;
  } keys;
  SetToolboxKeySource(&keys);
  FilmClass* canvas = film->GetFilmClass();
  ASSERT_NE(canvas, nullptr);
  struct Held {
    ToolId tool;
    bool shift, alt, shown;
  } held[] = {{kToolSuperClone, false, false, false}, {kToolSuperClone, true, true, true},
              {kToolSuperClone, true, false, false},  {kToolSuperClone, false, true, false},
              {kToolBrush, true, true, false},        {kToolSuperClone, false, false, false}};
  for (const Held& h : held) {
    SCOPED_TRACE(testing::Message()
                 << "tool " << h.tool << " shift " << h.shift << " alt " << h.alt);
    ToolRegistry::Get().SelectTool(h.tool, &local);
    keys.shift = h.shift;
    keys.alt = h.alt;
    view->SpendTime(EventRecord{});
    EXPECT_EQ(IsSuperCloneOverlayShown(*canvas), h.shown);
  }
  SetToolboxKeySource(nullptr);
}

// With a composition's window in front the Super Clone palette's rows list the composition's
// layers, "name (Layer k)" from the top one, each row on the top layer at first; a row's choice
// names its layer; a layer added shows at the next idle time. The target is the painted layer's
// clip.
TEST_F(AppTest, TheSuperClonePaletteListsACompositionsLayersWithItsWindowInFront) {
  SetGWorldBudgetForTesting(64u << 20);
  SetReferenceBudgetForTesting(64 << 20);
  ClassPalettePlatform windows;
  CZoetropeApp local(windows, std::string());
  Project& project = *ProjectDocument()->GetProject();
  Clip* plate = NewSmallClip("plate");
  Clip* patch = NewSmallClip("patch");
  ASSERT_TRUE(project.AddClip(ClipRef(plate)));
  ASSERT_TRUE(project.AddClip(ClipRef(patch)));
  ClipLayerSource plateSource(*plate), patchSource(*patch);
  auto* composition = new CorvaxCompGraph();
  composition->SetBounds(Rect{0, 0, 8, 8});
  composition->SetDuration(3);
  project.AddComposition(composition);
  NodeGraph& graph = composition->GetNodeGraph();
  CompLayer& bottom = graph.AddLayer(std::make_unique<CompLayer>(&patchSource));
  bottom.SetName("patch");
  CompLayer& top = graph.AddLayer(std::make_unique<CompLayer>(&plateSource));
  top.SetName("plate");
  graph.SetPaintLayer(&top);
  auto* compDoc = new CompViewDoc(ProjectDocument(), *composition);
  ClipView::MakeFrontmost(compDoc->GetCompView());
  CloneView* view = CloneView::Get();
  ASSERT_NE(view, nullptr);
  view->SpendTime(EventRecord{});
  ASSERT_EQ(GetSuperCloneTarget(), plate);
  EXPECT_TRUE(plate->GetSuperCloneSettings().composition);
  LWindow& palette = *view->GetWindow();
  const auto items = [&](SInt32 row) {
    auto* popup = dynamic_cast<LPopupButton*>(palette.FindPaneByID(PaneIDT(row)));
    std::string all;
    if (popup == nullptr) return all;
    for (SInt32 i = 1; i <= popup->CountItems(); ++i) {
      Str255 text;
      popup->GetItemText(i, text);
      all += std::string(reinterpret_cast<const char*>(text + 1), text[0]) + ";";
    }
    return all + std::to_string(popup->GetValue());
  };
  for (SInt32 row = 1; row <= 4; ++row)
    EXPECT_EQ(items(row), "plate (Layer 1);patch (Layer 2);1") << "row " << row;
  auto* second = dynamic_cast<LPopupButton*>(palette.FindPaneByID(2));
  ASSERT_NE(second, nullptr);
  second->SetValue(2);
  EXPECT_EQ(plate->GetSuperCloneSettings().sources[1].layer, &bottom);
  EXPECT_EQ(plate->GetSuperCloneSettings().sources[0].layer, &top);

  CompLayer& added = graph.AddLayer(std::make_unique<CompLayer>(&patchSource));
  added.SetName("again");
  view->SpendTime(EventRecord{});
  EXPECT_EQ(items(2), "again (Layer 1);plate (Layer 2);patch (Layer 3);3");
  delete compDoc;
  ResetSuperCloneSource();
  while (graph.GetLayerCount() > 0) graph.RemoveLayer(graph.GetLayer(0).GetObjectID());
}

// Each rotospline row shows its curve's type at its left edge: the Bezier picture for a Bezier
// curve, the other one for a B-spline and for any type it does not know.
TEST_F(AppTest, ARotosplineRowShowsThePictureOfItsCurvesType) {
  SetGWorldBudgetForTesting(64u << 20);
  SetReferenceBudgetForTesting(64 << 20);
  ClassPalettePlatform windows;
  CZoetropeApp local(windows, std::string());
  Project& project = *ProjectDocument()->GetProject();
  Clip* plate = NewSmallClip("plate");
  ASSERT_TRUE(project.AddClip(ClipRef(plate)));
  ClipLayerSource source(*plate);
  auto* composition = new CorvaxCompGraph();
  composition->SetBounds(Rect{0, 0, 8, 8});
  project.AddComposition(composition);
  NodeGraph& graph = composition->GetNodeGraph();
  CompLayer& layer = graph.AddLayer(std::make_unique<CompLayer>(&source));
  const struct {
    SInt32 type;
    SInt16 picture;
  } cases[] = {{kSplineBSpline, kOtherTypePicture},
               {kSplineBezier, kBezierTypePicture},
               {0, kOtherTypePicture},
               {kSplineBezier, kBezierTypePicture}};
  MultiCurves& set = layer.GetRotoMatteNode().GetMultiCurves();
  for (const auto& c : cases) {
    auto* curve = new CurveClass();
    curve->SetSplineType(c.type);
    set.AddCurve(curve);
  }
  PathListView* list = PathListView::GetInstance();
  ASSERT_NE(list, nullptr);
  list->ShowLayer(&graph, &layer);
  list->Rebuild();
  for (size_t i = 0; i < std::size(cases); ++i) {
    LPane* row = list->FindPaneByID(PathListView::kFirstRowID + PaneIDT(i));
    ASSERT_NE(row, nullptr) << "row " << i + 1;
    auto* picture = dynamic_cast<LPicture*>(row->FindPaneByID(kCurveTypePane));
    ASSERT_NE(picture, nullptr) << "row " << i + 1;
    EXPECT_EQ(picture->GetPictureID(), cases[i].picture) << "row " << i + 1;
    const Rect frame = picture->GetFrameRect(), rowFrame = row->GetFrameRect();
    EXPECT_EQ(frame.left - rowFrame.left, 2);
    EXPECT_EQ(frame.top - rowFrame.top, 3);
    EXPECT_EQ(picture->GetWidth(), 4);
    EXPECT_EQ(picture->GetHeight(), 16);
  }
  list->ShowLayer(nullptr, nullptr);
  while (graph.GetLayerCount() > 0) graph.RemoveLayer(graph.GetLayer(0).GetObjectID());
}

// Alt+O in a film window switches the super clone's source overlay as its check box does (the
// box follows), and the arrows under the super clone move the master's offset against the key, as
// the Shift+Alt drag does, so that the overlay moves with the arrow; under another tool they
// leave it.
TEST_F(AppTest, AltOAndTheArrowsInAFilmWindowShowAndMoveTheSuperCloneSource) {
  SetGWorldBudgetForTesting(64u << 20);
  SetReferenceBudgetForTesting(64 << 20);
  ClassPalettePlatform windows;
  CZoetropeApp local(windows, std::string());
  Project& project = *ProjectDocument()->GetProject();
  Clip* clip = NewSmallClip("a");
  ASSERT_TRUE(project.AddClip(ClipRef(clip)));
  auto* film = dynamic_cast<FilmDoc*>(OpenClipWindow(ClipRef(clip), ProjectDocument()));
  ASSERT_NE(film, nullptr);
  CloneView* view = CloneView::Get();
  ASSERT_NE(view, nullptr);
  auto* box = dynamic_cast<LControl*>(view->GetWindow()->FindPaneByID('DSOv'));
  ASSERT_NE(box, nullptr);
  struct Keys : ToolboxKeySource {
    void GetKeys(KeyMap keys) override { FillKeyMapFromVirtualKeys(this, keys); }
    bool IsKeyDown(int key) override {
      return (key == kVirtualKeyShift && shift) || (key == kVirtualKeyAlt && alt);
    }
    bool shift = false, alt = false;
  } keys;
  SetToolboxKeySource(&keys);
  auto press = [&](UInt8 character) {
    EventRecord e{};
    e.message = character;
    return film->HandleKeyPress(e);
  };
  ToolRegistry::Get().SelectTool(kToolSuperClone, &local);
  keys.alt = true;
  for (bool on : {true, false, true}) {
    EXPECT_TRUE(press(0xAF));
    view->SpendTime(EventRecord{});  // the palette takes up a new target at idle time
    EXPECT_EQ(clip->GetSuperCloneSettings().overlayShown, on);
    EXPECT_EQ(box->GetValue(), on ? 1 : 0);
    EXPECT_EQ(IsSuperCloneOverlayShown(*film->GetFilmClass()), on);
  }
  keys.alt = false;
  clip->GetSuperCloneSettings().Master().x = 30;
  clip->GetSuperCloneSettings().Master().y = 10;
  struct Arrow {
    ToolId tool;
    UInt8 key;
    bool shift;
    float x, y;
  } arrows[] = {{kToolSuperClone, 29, false, 29, 10},
                {kToolSuperClone, 28, true, 39, 10},
                {kToolSuperClone, 31, false, 39, 9},
                {kToolSuperClone, 30, true, 39, 19},
                {kToolBrush, 29, false, 39, 19}};
  for (const Arrow& a : arrows) {
    SCOPED_TRACE(testing::Message() << "tool " << a.tool << " key " << int(a.key));
    ToolRegistry::Get().SelectTool(a.tool, &local);
    keys.shift = a.shift;
    const bool used = press(a.key);
    if (a.tool == kToolSuperClone) {
      EXPECT_TRUE(used);
    }
    EXPECT_EQ(clip->GetSuperCloneSettings().Master().x, a.x);
    EXPECT_EQ(clip->GetSuperCloneSettings().Master().y, a.y);
  }
  SetToolboxKeySource(nullptr);
}

// 'StrB' turns recording on and starts the list over, and pauses it again keeping what was
// recorded. The rotosplines' point value: 'Spl1' 1, 'Spl2' ten times it, 'Spl3' 0.08 times it; a
// canvas without a rotospline layer leaves it.
TEST_F(AppTest, StartRecordingStartsOverAndThePointValueSteps) {
  SetGWorldBudgetForTesting(64u << 20);
  SetReferenceBudgetForTesting(64 << 20);
  ClassPalettePlatform windows;
  CZoetropeApp local(windows, std::string());
  Project& project = *ProjectDocument()->GetProject();
  Clip* clip = NewSmallClip("a");
  ASSERT_TRUE(project.AddClip(ClipRef(clip)));
  auto* film = dynamic_cast<FilmDoc*>(OpenClipWindow(ClipRef(clip), ProjectDocument()));
  ASSERT_NE(film, nullptr);
  FilmClass& canvas = *film->GetFilmClass();
  SetStrokeRecording(false);
  RecordedStrokes().push_back(StrokeRecord());
  EXPECT_TRUE(ObeyFilmImageCommand(canvas, cmd_StartStrokeRecording));
  EXPECT_TRUE(IsStrokeRecordingOn());
  EXPECT_TRUE(RecordedStrokes().empty());
  RecordedStrokes().push_back(StrokeRecord());
  EXPECT_TRUE(ObeyFilmImageCommand(canvas, cmd_StartStrokeRecording));
  EXPECT_FALSE(IsStrokeRecordingOn());
  EXPECT_EQ(RecordedStrokes().size(), 1u);
  RecordedStrokes().clear();

  EXPECT_EQ(StepRotosplinePointValue(cmd_PointValueOne), 1.0f);
  EXPECT_TRUE(ObeyFilmImageCommand(canvas, cmd_PointValueTimesTen));
  EXPECT_EQ(StepRotosplinePointValue(0), 1.0f) << "changed without a rotospline set";
  for (float want : {10.0f, 100.0f, 1000.0f})
    EXPECT_EQ(StepRotosplinePointValue(cmd_PointValueTimesTen), want);
  EXPECT_FLOAT_EQ(StepRotosplinePointValue(cmd_PointValueSmaller), 80.0f);
  EXPECT_EQ(StepRotosplinePointValue(cmd_PointValueOne), 1.0f);
}

// A film's image commands reach it through the command table's canvas commands: the film's menu
// items' status and names come from there, a command from the film document runs there, and they
// are no application commands.
TEST_F(AppTest, AFilmsImageCommandsComeFromTheCommandTable) {
  SetGWorldBudgetForTesting(64u << 20);
  SetReferenceBudgetForTesting(64 << 20);
  ClassPalettePlatform windows;
  CZoetropeApp local(windows, std::string());
  Project& project = *ProjectDocument()->GetProject();
  Clip* clip = NewSmallClip("a");
  ASSERT_TRUE(project.AddClip(ClipRef(clip)));
  auto* film = dynamic_cast<FilmDoc*>(OpenClipWindow(ClipRef(clip), ProjectDocument()));
  ASSERT_NE(film, nullptr);
  const CommandTable& table = local.GetCommandTable();
  for (CommandT command :
       {CommandT(cmd_Levels), CommandT(cmd_FlipHorizontal), CommandT(cmd_MathScreen),
        CommandT(cmd_FilmFill), CommandT(cmd_SelectAll), CommandT(cmd_ToggleStrokeRecording)}) {
    SCOPED_TRACE(command);
    EXPECT_EQ(table.CanvasFamilyOf(command), "film image");
    EXPECT_FALSE(table.Contains(command));
  }
  EXPECT_EQ(table.CanvasFamilyOf(cmd_StabilizeLayer), "");

  SetStrokeRecording(false);
  Boolean enabled = false, usesMark = false;
  UInt16 mark = 0;
  Str255 name = {0};
  film->FindCommandStatus(cmd_ToggleStrokeRecording, enabled, usesMark, mark, name);
  EXPECT_TRUE(enabled);
  EXPECT_EQ(PStrToStdString(name), "Continue Brush Recording");
  enabled = true;
  film->FindCommandStatus(cmd_FilmFill, enabled, usesMark, mark, nullptr);
  EXPECT_FALSE(enabled) << "no selection to fill";
  film->FindCommandStatus(cmd_FlipHorizontal, enabled, usesMark, mark, nullptr);
  EXPECT_TRUE(enabled);
  EXPECT_TRUE(film->ObeyCommand(cmd_ToggleStrokeRecording, nullptr));
  EXPECT_TRUE(IsStrokeRecordingOn());
  EXPECT_TRUE(film->ObeyCommand(cmd_ToggleStrokeRecording, nullptr));
  EXPECT_FALSE(IsStrokeRecordingOn());
}

// The recording strip's messages and their keys: Shift+R toggles recording and the 'Rcpb' button
// follows, the trash empties the list, "]" and "[" step the brushes palette with a brush tool only.
TEST_F(AppTest, ShiftRRecordsTheTrashEmptiesTheListAndTheBracketsStepTheBrushes) {
  SetGWorldBudgetForTesting(64u << 20);
  SetReferenceBudgetForTesting(64 << 20);
  ClassPalettePlatform windows;
  CZoetropeApp local(windows, std::string());
  LWindow* options = local.GetPalette(Palette::ToolOptions)->GetClassWindow();
  ASSERT_NE(options, nullptr);
  auto* record = dynamic_cast<LControl*>(options->FindPaneByID('Rcpb'));
  ASSERT_NE(record, nullptr);
  EventRecord shiftR{};
  shiftR.what = 3;
  shiftR.message = 'R';
  shiftR.modifiers = shiftKey;
  for (bool on : {true, false}) {
    EXPECT_TRUE(local.HandleApplicationKey(shiftR));
    EXPECT_EQ(IsStrokeRecordingOn(), on);
    EXPECT_EQ(record->GetValue(), on ? 1 : 0);
  }
  // The film menu's item says what choosing it would do.
  EXPECT_EQ(StrokeRecordingCommandName(true), "Pause Brush Recording");
  EXPECT_EQ(StrokeRecordingCommandName(false), "Continue Brush Recording");

  RecordedStrokes().push_back(StrokeRecord());
  local.ListenToMessage('Tspb', nullptr);
  EXPECT_TRUE(RecordedStrokes().empty());

  BrushesView* brushes = local.FindBrushesView();
  ASSERT_NE(brushes, nullptr);
  brushes->SetToolSet(kToolBrush);
  const SInt32 count = brushes->Palette().GetBrushCount();
  ASSERT_GT(count, 1);
  brushes->Palette().SelectBrush(count - 1);
  EventRecord next{};
  next.what = 3;
  next.message = ']';
  EventRecord previous = next;
  previous.message = '[';
  ToolRegistry::Get().SelectTool(kToolLasso, &local);
  LiveToolSettings().toolNumber = kToolLasso;
  EXPECT_FALSE(local.HandleApplicationKey(next));
  EXPECT_EQ(brushes->GetSelectedIndex(), count - 1) << "] with the lasso";
  ToolRegistry::Get().SelectTool(kToolBrush, &local);
  LiveToolSettings().toolNumber = kToolBrush;
  // Shown for the first time, the brush's pane took the preset its preferences name.
  brushes->Palette().SelectBrush(count - 1);
  EXPECT_FALSE(local.HandleApplicationKey(next)) << "the brackets count as not used";
  EXPECT_EQ(brushes->GetSelectedIndex(), 0) << "] on the last brush";
  EXPECT_TRUE(local.FindService<ToolOptions>()->IsPaletteBrushCurrent())
      << "the stepped-to brush paints";
  local.HandleApplicationKey(previous);
  EXPECT_EQ(brushes->GetSelectedIndex(), count - 1) << "[ on the first brush";
}

// The strip's ".brs" files: Save writes the list as the stroke file's bytes; the menu's Load
// puts a file's strokes in place of the list, Append after it; a damaged file is refused with
// the reader's words (Load keeps the list, Append keeps the strokes before the damage); a newer
// file says so. Without a front canvas the strip's buttons are disabled, strokes or not.
TEST_F(AppTest, TheStripsMenuSavesLoadsAndAppendsBrushStrokeFiles) {
  SetGWorldBudgetForTesting(64u << 20);
  SetReferenceBudgetForTesting(64 << 20);
  SetMessageBoxService(&boxes);
  ClassPalettePlatform windows;
  CZoetropeApp local(windows, std::string());
  LWindow* options = local.GetPalette(Palette::ToolOptions)->GetClassWindow();
  ASSERT_NE(options, nullptr);
  std::vector<StrokeRecord> strokes(2);
  strokes[0].toolId = kToolBrush;
  strokes[0].frame = 4;
  strokes[0].points = {RecordedPoint{3.5, 7.25, 200, 0}, RecordedPoint{9, 8, 1, 0}};
  strokes[1].toolId = kToolBucket;
  strokes[1].frame = 9;
  strokes[1].points = {RecordedPoint{12, 30, 1, 0}};
  const std::vector<UInt8> bytes = WriteStrokeFile(strokes);
  QueueStandardFileActions(
      {SFScriptAction::TypeName(dir.Path("wipes")), SFScriptAction::Confirm()});
  EXPECT_EQ(SaveBrushStrokes(strokes, GetProgramFolderSpec()), 0);
  EXPECT_EQ(dir.Read("wipes.brs"), bytes) << "saved with its extension";

  RecordedStrokes() = {StrokeRecord()};
  local.SyncStrokeStrip();
  for (PaneIDT id : {PaneIDT('Tspb'), PaneIDT('SFpb'), PaneIDT('Plpb'), PaneIDT('PlAb')})
    EXPECT_FALSE(options->FindPaneByID(id)->IsEnabled()) << "no front canvas";
  // The toggles stay free to set: "Autopaint with Tracker" asks for its tracker when played.
  for (StrokeToggle t : {StrokeToggle::AutopaintWithTracker, StrokeToggle::StrokeOnly,
                         StrokeToggle::CycleFrames, StrokeToggle::Wiggle}) {
    ASSERT_NE(local.GetStrokeToggle(t), nullptr);
    EXPECT_TRUE(local.GetStrokeToggle(t)->IsEnabled()) << int(t);
  }
  auto choose = [&](SInt32 item, const std::string& file) {
    QueueStandardFileActions(
        {SFScriptAction::ChooseFile(dir.Path(file)), SFScriptAction::Confirm()});
    local.ListenToMessage('BsPu', &item);
  };
  enum : SInt32 { kLoad = 2, kAppend = 3 };
  choose(kLoad, "wipes.brs");
  ASSERT_EQ(RecordedStrokes().size(), 2u) << "Load replaces the list";
  EXPECT_EQ(WriteStrokeFile(RecordedStrokes()), bytes);
  choose(kAppend, "wipes.brs");
  ASSERT_EQ(RecordedStrokes().size(), 4u) << "Append adds to it";
  EXPECT_EQ(RecordedStrokes()[2].frame, 4);
  EXPECT_TRUE(boxes.boxes.empty());

  // Cut inside the second stroke's points.
  dir.Write("cut.brs", std::vector<UInt8>(bytes.begin(), bytes.end() - 10));
  choose(kLoad, "cut.brs");
  EXPECT_EQ(RecordedStrokes().size(), 4u) << "a damaged file leaves the list";
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].text,
            "The brush strokes could not be loaded: recorded strokes: point count 1, the 15 bytes "
            "left hold at most 0");
  choose(kAppend, "cut.brs");
  EXPECT_EQ(RecordedStrokes().size(), 5u) << "Append keeps the stroke before the damage";

  std::vector<UInt8> newer = bytes;
  newer[3] = 3;  // file version 3
  dir.Write("newer.brs", newer);
  choose(kLoad, "newer.brs");
  EXPECT_EQ(RecordedStrokes().size(), 5u);
  ASSERT_EQ(boxes.boxes.size(), 3u);
  EXPECT_EQ(boxes.boxes[2].text, "Sorry, New Brush Stroke file can't be loaded.");
  RecordedStrokes().clear();
  SetMessageBoxService(nullptr);
}

TEST_F(AppTest, EachPaletteCommandTogglesItsPaletteAndItsCheckMark) {
  Start();
  for (const PaletteInfo& info : kPalettes) {
    PaletteWindow* palette = app->GetPalette(info.palette);
    for (bool expectVisible : {true, false}) {
      EXPECT_TRUE(LCommander::DispatchCommand(info.command)) << info.title;
      EXPECT_EQ(palette->IsVisible(), expectVisible) << info.title;
      Boolean enabled = false, usesMark = false;
      UInt16 mark = 99;
      Str255 name = {0};
      LCommander::GetTarget()->ProcessCommandStatus(info.command, enabled, usesMark, mark, name);
      EXPECT_TRUE(enabled) << info.title;
      EXPECT_TRUE(usesMark) << info.title;
      EXPECT_EQ(mark, expectVisible ? kCheckMarkChar : 0) << info.title;
    }
    // Only its own palette moved.
    for (const PaletteInfo& other : kPalettes)
      EXPECT_FALSE(app->GetPalette(other.palette)->IsVisible());
  }
}

TEST_F(AppTest, ShowFloatingPalettesShowsEveryPaletteAndKeepsTheTarget) {
  Start();
  EXPECT_TRUE(LCommander::DispatchCommand(cmd_ToggleTools));
  EXPECT_TRUE(LCommander::DispatchCommand(cmd_ToggleTools));  // shown, then closed again
  app->ShowFloatingPalettes();
  for (const PaletteInfo& info : kPalettes)
    EXPECT_TRUE(app->GetPalette(info.palette)->IsVisible()) << info.title;
  // No document window: the target stays where it was.
  EXPECT_EQ(LCommander::GetTarget(), ProjectDocument());
}

TEST_F(AppTest, TabHidesEveryPaletteAndASecondTabShowsThemAgainAndDResetsTheColours) {
  Start();
  app->ShowFloatingPalettes();
  EventRecord tab{};
  tab.what = 3;
  tab.message = 9 | (0x30 << 8);
  EXPECT_TRUE(app->HandleApplicationKey(tab));
  for (const PaletteInfo& info : kPalettes)
    EXPECT_FALSE(app->GetPalette(info.palette)->IsVisible()) << info.title;
  EXPECT_TRUE(app->HandleApplicationKey(tab));
  for (const PaletteInfo& info : kPalettes)
    EXPECT_TRUE(app->GetPalette(info.palette)->IsVisible()) << info.title;

  app->GetColorSettings()->SetColors(RGBColor{1000, 2000, 3000}, RGBColor{0, 0, 0});
  EventRecord d{};
  d.what = 3;
  d.message = 'd';
  EXPECT_TRUE(app->HandleApplicationKey(d));
  EXPECT_EQ(app->GetColorSettings()->GetForeColor().red, 0);
  EXPECT_EQ(app->GetColorSettings()->GetBackColor().blue, 65535);
}

// The application's keys on the program's key path: each tool letter chooses its tool in the
// registry, F9 without the FX brush chooses Erase, Tab hides and shows the palettes, outside a
// modal dialog only.
TEST_F(AppTest, ApplicationKeysAreTakenOnTheKeyPath) {
  Start();
  struct Case {
    UInt8 character;
    UInt16 modifiers;
    SInt32 tool;
  } cases[] = {
      {'b', 0, 3}, {'y', 0, 2}, {'A', shiftKey, 23}, {'u', 0, 24}, {'e', 0, 16}, {'a', 0, 44},
  };
  for (const Case& c : cases) {
    EventRecord key{};
    key.what = 3;
    key.message = c.character;
    key.modifiers = c.modifiers;
    EXPECT_TRUE(app->HandleKeyPress(key)) << c.character;
    EXPECT_EQ(ToolRegistry::Get().GetCurrentTool(), c.tool) << c.character;
  }
  EventRecord f9{};
  f9.what = 3;
  f9.message = UInt32(kKeyF9 | kKeyF9 << 8) << 8;  // as the Windows port layer delivers it
  EXPECT_TRUE(app->HandleKeyPress(f9));
  EXPECT_EQ(ToolRegistry::Get().GetCurrentTool(), kEraseTool);

  EventRecord tab{};
  tab.what = 3;
  tab.message = 9 | (0x30 << 8);
  app->ShowFloatingPalettes();
  platform.modal = true;
  EXPECT_FALSE(app->HandleKeyPress(tab));
  for (const PaletteInfo& info : kPalettes)
    EXPECT_TRUE(app->GetPalette(info.palette)->IsVisible()) << "modal: " << info.title;
  platform.modal = false;
  {
    // Left over by a field the user typed in, the Tab is the field's.
    const UInt8 empty[1] = {0};
    LEditText field(SPaneInfo{}, app.get(), empty, 10, 0, true, nullptr);
    LCommander::SwitchTarget(&field);
    EXPECT_FALSE(field.ProcessKeyPress(tab));
    for (const PaletteInfo& info : kPalettes)
      EXPECT_TRUE(app->GetPalette(info.palette)->IsVisible()) << "field: " << info.title;
    LCommander::SwitchTarget(app.get());
  }
  EXPECT_TRUE(app->HandleKeyPress(tab));
  for (const PaletteInfo& info : kPalettes)
    EXPECT_FALSE(app->GetPalette(info.palette)->IsVisible()) << info.title;
  EXPECT_TRUE(app->HandleKeyPress(tab));
  for (const PaletteInfo& info : kPalettes)
    EXPECT_TRUE(app->GetPalette(info.palette)->IsVisible()) << info.title;
}

TEST_F(AppTest, CommandStatusOfTheApplicationsTable) {
  Start();
  struct Case {
    CommandT command;
    bool enabled;
  };
  const Case cases[] = {
      {LApplication::cmd_About, true},
      {LApplication::cmd_Quit, true},
      {cmd_Save, false},
      {cmd_SaveAs, false},
      {cmd_SaveACopyAs, false},
      {cmd_NewProject, true},
      {cmd_PurgeAllCaches, true},
      {cmd_Preferences, true},
      {cmd_ShowProjectWindow, true},
      {cmd_ShowCompositeWindow, false},
      {cmd_ShowCurveEditor, false},
      {7010, false},
      {7030, true},  // Preview Selected: the player plays whatever it shows
      // New Clip and Open have their dialogs; Clip Settings waits for a clip, the timeline for
      // a composition. Help is greyed while the help file is not there.
      {LApplication::cmd_New, true},
      {LApplication::cmd_Open, true},
      {cmd_ToggleTimeline, false},
      {cmd_ClipSettings, false},
      {cmd_ClipSettingsAlt, false},
      {cmd_ClipProxySettings, false},
      {cmd_ClipProxySettingsAlt, false},
      {cmd_LoadFrames, false},
      {cmd_LoadFramesAlt, false},
      {cmd_HelpContents, false},
      {cmd_HelpSearch, false},
      {cmd_HelpIndex, false},
  };
  for (const Case& c : cases) {
    Boolean enabled = !c.enabled, usesMark = false;
    UInt16 mark = 0;
    Str255 name = {0};
    app->ProcessCommandStatus(c.command, enabled, usesMark, mark, name);
    EXPECT_EQ(bool(enabled), c.enabled) << c.command;
    // The Windows menu's items for document windows carry a check mark while theirs is in front;
    // without a screen none is.
    const bool marked = c.command == cmd_ShowProjectWindow ||
                        c.command == cmd_ShowCompositeWindow || c.command == cmd_ShowCurveEditor;
    EXPECT_EQ(bool(usesMark), marked) << c.command;
    EXPECT_EQ(mark, 0) << c.command;
  }
  EXPECT_TRUE(LCommander::DispatchCommand(cmd_PurgeAllCaches));
  EXPECT_TRUE(boxes.boxes.empty());

  // From the project document, the target: Save while modified, Save As and Save A Copy As always.
  struct Status {
    CommandT command;
    bool modified, enabled;
  };
  const Status statuses[] = {{cmd_Save, false, false},
                             {cmd_Save, true, true},
                             {cmd_SaveAs, false, true},
                             {cmd_SaveACopyAs, false, true},
                             {LApplication::cmd_New, false, true}};
  for (const Status& c : statuses) {
    ProjectDocument()->SetModified(c.modified);
    Boolean enabled = !c.enabled;
    Str255 name = {0};
    LCommander::GetCommandStatus(c.command, enabled, name);
    EXPECT_EQ(bool(enabled), c.enabled) << c.command << (c.modified ? " modified" : "");
    if (c.command == cmd_Save) {
      EXPECT_EQ(PStrToStdString(name), "Save Project\tCtrl+S");
    }
  }
  ProjectDocument()->SetModified(false);
  EXPECT_TRUE(LCommander::DispatchCommand(cmd_SaveAs));  // the save dialog, cancelled here
  EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(AppTest, NewProjectReplacesTheProjectUnlessTheSaveQuestionIsCancelled) {
  Start();
  ProjectDoc* first = ProjectDocument();
  const std::string firstTitle = BinTitle();
  first->SetModified(true);
  questions.answer = kSaveChangesCancel;
  EXPECT_TRUE(LCommander::DispatchCommand(cmd_NewProject));
  EXPECT_EQ(questions.asked, 1);
  EXPECT_EQ(ProjectDocument(), first);
  EXPECT_EQ(BinTitle(), firstTitle);

  questions.answer = kSaveChangesDontSave;
  EXPECT_TRUE(LCommander::DispatchCommand(cmd_NewProject));
  ASSERT_NE(ProjectDocument(), nullptr);
  EXPECT_NE(BinTitle(), firstTitle);
  EXPECT_EQ(platform.binDocument, ProjectDocument());
  EXPECT_EQ(LCommander::GetTarget(), ProjectDocument());
}

TEST_F(AppTest, QuitAsksTheProjectAndACancelKeepsEverything) {
  Start();
  ProjectDoc* doc = ProjectDocument();
  doc->SetModified(true);
  questions.answer = kSaveChangesCancel;
  EXPECT_TRUE(LCommander::DispatchCommand(LApplication::cmd_Quit));
  EXPECT_FALSE(app->IsQuitting());
  EXPECT_EQ(ProjectDocument(), doc);
  EXPECT_NE(app->GetPalette(Palette::Tools), nullptr);

  questions.answer = kSaveChangesDontSave;
  EXPECT_TRUE(LCommander::DispatchCommand(LApplication::cmd_Quit));
  EXPECT_TRUE(app->IsQuitting());
  EXPECT_EQ(ProjectDocument(), nullptr);
}

TEST_F(AppTest, ForwardedCommandLinesWaitForIdleTimeOutsideModalStates) {
  const std::string project = dir.Path("forwarded.cpj");
  std::filesystem::copy_file(std::string(VISTREL_PROJECT_DATA) + "/known-v4.cpj", project);
  Start();
  ProjectDoc* untitled = ProjectDocument();
  app->QueueForwardedCommandLine("\"" + project + "\"");
  EXPECT_EQ(ProjectDocument(), untitled);  // queued, not opened inside the window procedure

  platform.modal = true;
  app->SpendTime(EventRecord{});
  EXPECT_EQ(ProjectDocument(), untitled);
  EXPECT_EQ(app->CountQueuedCommandLines(), 1u);

  platform.modal = false;
  app->SpendTime(EventRecord{});
  EXPECT_EQ(app->CountQueuedCommandLines(), 0u);
  ASSERT_NE(ProjectDocument(), nullptr);
  // Titled by the file's name; the project keeps the name stored inside it.
  EXPECT_EQ(BinTitle(), "forwarded.cpj");
  EXPECT_EQ(ProjectDocument()->GetProject()->GetName(), "known.cpj");
  EXPECT_EQ(platform.binDocument, ProjectDocument());
  EXPECT_TRUE(boxes.boxes.empty()) << boxes.boxes[0].text;
}

// Idle time looks at the scratch disk and says once that it is nearly full.
TEST_F(AppTest, IdleTimeWarnsOnceOfAScratchDiskNearlyFull) {
  Start();
  files.SetDiskFigures(scratch, DiskFigures{8, 512, 100, 4194304});  // 400 KB free of 16 GB
  app->SpendTime(EventRecord{});
  app->SpendTime(EventRecord{});
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].text.rfind("Warning, the Scratch Disk is nearly full.", 0), 0u)
      << boxes.boxes[0].text;
}

TEST_F(AppTest, CommandLinePathsThatFailAreReportedAndTheRestStillOpen) {
  const std::string project = dir.Path("second.cpj");
  std::filesystem::copy_file(std::string(VISTREL_PROJECT_DATA) + "/known-v4.cpj", project);
  Start();
  app->OpenCommandLineFiles(("   " + dir.Path("missing.cpj") + " " + project).c_str());
  ASSERT_EQ(boxes.boxes.size(), 1u);  // the missing file, by its Toolbox error text and its path
  EXPECT_EQ(boxes.boxes[0].text, "Error! The file was not found.\r\r" + dir.Path("missing.cpj"));
  EXPECT_EQ(BinTitle(), "second.cpj");

  // Blanks only: nothing opens, nothing is said.
  ProjectDoc* doc = ProjectDocument();
  app->OpenCommandLineFiles("    ");
  EXPECT_EQ(ProjectDocument(), doc);
  EXPECT_EQ(boxes.boxes.size(), 1u);
}

TEST_F(AppTest, FilesThatCannotBeOpenedAreSaidEachByItsName) {
  // A picture cut after its signature, and a project whose first frame tag is damaged.
  const std::string picture = dir.Path("picture.png");
  std::ofstream(picture, std::ios::binary) << "\x89PNG\r\n\x1a\n";
  const std::string damaged = dir.Path("damaged.cpj");
  std::filesystem::copy_file(std::string(VISTREL_PROJECT_DATA) + "/known-v4.cpj", damaged);
  {
    std::fstream file(damaged, std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(12);
    file.write("XXXX", 4);
  }
  Start();
  app->OpenCommandLineFiles((picture + " " + damaged).c_str());
  ASSERT_EQ(boxes.boxes.size(), 2u);
  // A plain sentence first, then the file's name and what failed.
  EXPECT_EQ(boxes.boxes[0].text,
            "This file is not a picture Vistrel can read.\r\rError, could not open "
            "picture.png\r\rstill footage \"" +
                picture + "\", frame 1: PNG: read beyond end of data");
  EXPECT_FALSE(boxes.boxes[0].withCancel) << "an error offers nothing to cancel: OK alone";
  EXPECT_EQ(boxes.boxes[1].text.rfind(
                "The project file \"damaged.cpj\" is damaged and cannot be opened.", 0),
            0u)
      << boxes.boxes[1].text;
  ASSERT_NE(ProjectDocument(), nullptr);
  EXPECT_EQ(BinTitle().rfind("Untitled Project-", 0), 0u);
}

// Footage whose frames the memory budget cannot hold is said once, by the budget's own alert
// with its numbers: no second box calls it a file Vistrel cannot read.
TEST_F(AppTest, FootageOverTheMemoryBudgetIsSaidInOneAlert) {
  StillImage image;
  ErrorText why;
  ASSERT_TRUE(image.Allocate(400, 300, 32, "PNG", why)) << why.c_str();
  std::vector<UInt8> png;
  ASSERT_TRUE(FindStillFormat('PNGf')->write(image, png, why)) << why.c_str();
  const std::string picture = dir.Path("big.png");
  std::ofstream(picture, std::ios::binary)
      .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
  Start();
  const UInt32 budget = GetGWorldBudget();
  SetGWorldBudgetForTesting(1u << 20);  // five 400 x 300 frames need 2 Mb
  app->OpenCommandLineFiles(picture.c_str());
  SetGWorldBudgetForTesting(budget);
  ASSERT_EQ(boxes.boxes.size(), 1u) << boxes.boxes.back().text;
  EXPECT_EQ(boxes.boxes[0].text.rfind("Warning, this operation requires more memory.", 0), 0u)
      << boxes.boxes[0].text;
  EXPECT_NE(boxes.boxes[0].text.find("Required 2 Mb, available 1 Mb."), std::string::npos)
      << boxes.boxes[0].text;
}

// The recovery copy: beside the project (an untitled one's in the program's folder), written
// without a word and without moving the document off its own file; the next start offers it
// once, opening it on OK only.
TEST_F(AppTest, TheRecoveryCopyIsWrittenBesideTheProjectAndOfferedOnce) {
  const std::string program = dir.Path("program") + "/";
  std::filesystem::create_directories(program);
  Start();
  ProjectDoc* doc = ProjectDocument();
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(RecoveryCopyPath(*doc, program),
            program + BinTitle().substr(0, BinTitle().rfind('.')) + " (recovered).cpj");
  FSSpec own{};
  FSMakeFSSpecFromPath(dir.Path("shot.cpj").c_str(), &own);
  doc->SetFileSpec(own);
  doc->SetSpecified(true);
  doc->SetModified(true);
  ASSERT_TRUE(WriteRecoveryCopy(*doc, program));
  const std::string copy = dir.Path("shot (recovered).cpj");
  EXPECT_TRUE(std::filesystem::exists(copy));
  EXPECT_FALSE(std::filesystem::exists(dir.Path("shot.cpj")))
      << "the project's own file was written";
  EXPECT_TRUE(doc->IsModified());
  FSSpec still;
  doc->GetFileSpec(still);
  EXPECT_EQ(PStrToStdString(still.name), dir.Path("shot.cpj"));
  EXPECT_TRUE(boxes.boxes.empty());

  boxes.answer = 2;  // Cancel
  OfferRecoveryCopy(*app, program);
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_NE(
      boxes.boxes[0].text.find("The recovery copy \"shot (recovered).cpj\" holds the project"),
      std::string::npos)
      << boxes.boxes[0].text;
  EXPECT_TRUE(boxes.boxes[0].withCancel);
  EXPECT_FALSE(std::filesystem::exists(program + "Vistrel Recovery"));
  EXPECT_TRUE(std::filesystem::exists(copy)) << "the copy stays for the user";
  OfferRecoveryCopy(*app, program);
  EXPECT_EQ(boxes.boxes.size(), 1u) << "offered twice";

  ASSERT_TRUE(WriteRecoveryCopy(*doc, program));
  doc->SetModified(false);  // nothing to ask about before the copy opens in its place
  boxes.answer = 1;         // OK
  OfferRecoveryCopy(*app, program);
  ASSERT_EQ(boxes.boxes.size(), 2u);
  ASSERT_NE(ProjectDocument(), nullptr);
  EXPECT_EQ(BinTitle(), "shot (recovered).cpj");
}

// Open after an import of another format, a damaged project, a Save As that cannot write: the
// project opens as a project, what was open stays open, and the failed save says where and why.
TEST_F(AppTest, OpensAProjectWhateverTheImportRowAndFailuresLeaveTheOpenProject) {
  const std::string good = dir.Path("good.cpj"), damaged = dir.Path("damaged.cpj");
  std::filesystem::copy_file(std::string(VISTREL_PROJECT_DATA) + "/known-v4.cpj", good);
  std::filesystem::copy_file(good, damaged);
  {
    std::fstream file(damaged, std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(12);
    file.write("XXXX", 4);
  }
  auto spec = [](const std::string& path) {
    FSSpec s{};
    FSMakeFSSpecFromPath(path.c_str(), &s);
    return s;
  };
  Start();
  const std::string untitled = BinTitle();
  FSSpec file = spec(damaged);
  app->OpenDocument(&file);
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(BinTitle(), untitled) << "the untitled project stays under its name";

  const IOType* png = nullptr;
  for (const IOType& row : GetIOTypeList().Rows())
    if (row.extension == ".png") png = &row;
  ASSERT_NE(png, nullptr);
  file = spec(good);
  app->OpenDocumentAs(&file, png);
  EXPECT_EQ(boxes.boxes.size(), 1u) << boxes.boxes.back().text;
  EXPECT_EQ(BinTitle(), "good.cpj");
  ASSERT_NE(ProjectDocument(), nullptr);
  const SInt32 items = ProjectDocument()->GetProject()->GetRootBin().CountItems();

  file = spec(damaged);
  app->OpenDocument(&file);
  ASSERT_EQ(boxes.boxes.size(), 2u);
  EXPECT_EQ(BinTitle(), "good.cpj") << "the saved project comes back";
  ASSERT_NE(ProjectDocument(), nullptr);
  EXPECT_EQ(ProjectDocument()->GetProject()->GetRootBin().CountItems(), items);

  const std::string nowhere = dir.Path("no such folder/elsewhere.cpj");
  questions.saveAs = nowhere;
  ProjectDoc* doc = ProjectDocument();
  try {
    doc->SaveProjectAs();
    ADD_FAILURE() << "a Save As that wrote nothing went through";
  } catch (const LException& e) {
    EXPECT_EQ(e.GetErrorCode(), kVistrelAlreadyReported);
  }
  ASSERT_EQ(boxes.boxes.size(), 3u);
  EXPECT_EQ(
      boxes.boxes[2].text.rfind("The project could not be saved as \"" + nowhere + "\".\r\r", 0),
      0u)
      << boxes.boxes[2].text;
  EXPECT_GT(boxes.boxes[2].text.size(), nowhere.size() + 40) << "and why";
  EXPECT_EQ(doc->GetBinWindowTitle(), "good.cpj");
  EXPECT_EQ(doc->GetProject()->GetName(), "known.cpj");
  FSSpec kept{};
  doc->GetFileSpec(kept);
  EXPECT_EQ(PStrToStdString(kept.name), PStrToStdString(spec(good).name));
  EXPECT_FALSE(std::filesystem::exists(nowhere));
}

TEST_F(AppTest, FootageOnTheCommandLineBecomesClipsOfTheProject) {
  // A numbered run of three PNG frames opened at its middle, then the same run again.
  for (int n = 1; n <= 3; ++n) {
    GWorldPtr world = nullptr;
    const Rect r{0, 0, 4, 6};
    ASSERT_EQ(QTNewGWorld(&world, k32BGRAPixelFormat, &r, nullptr, nullptr, 0), noErr);
    GraphicsExportComponent ge = nullptr;
    ASSERT_EQ(OpenADefaultComponent(GraphicsExporterComponentType, 'PNGf', &ge), noErr);
    FSSpec spec;
    FSMakeFSSpecFromPath(dir.Path("run" + std::to_string(n) + ".png").c_str(), &spec);
    GraphicsExportSetInputGWorld(ge, world);
    GraphicsExportSetOutputFile(ge, &spec);
    UInt32 written = 0;
    ASSERT_EQ(GraphicsExportDoExport(ge, &written), noErr);
    CloseComponent(ge);
    DisposeGWorld(world);
  }
  SetGWorldBudgetForTesting(64u << 20);
  SetReferenceBudgetForTesting(64 << 20);
  Start();
  const std::string run = dir.Path("run2.png");
  // The load dialog of the first, confirmed; the second asks nothing.
  StDialogHandler::QueueMessage(msg_OK);
  app->OpenCommandLineFiles((run + " " + run).c_str());
  StDialogHandler::ClearQueuedMessages();
  EXPECT_TRUE(boxes.boxes.empty()) << boxes.boxes[0].text;
  ASSERT_NE(ProjectDocument(), nullptr);
  std::vector<ClipBinItem*> clips;
  ProjectDocument()->GetProject()->GetRootBin().CollectClipItems(clips);
  ASSERT_EQ(clips.size(), 1u);  // the same footage again adds nothing
  Clip* clip = clips[0]->GetClipRef().GetClip();
  EXPECT_EQ(clip->GetName(), "run2.png");
  EXPECT_TRUE(clip->GetViewers().HasOpenWindow(*clip)) << "it opens in its window";
  EXPECT_EQ(clip->CountStoredFrames(), 3u) << "with its frames loaded";
  EXPECT_TRUE((clip->GetFrameRange() == ClipFrameRange{false, 1, 3}));
  EXPECT_EQ(clip->GetFrameBounds().right, 6);

  // The clip came as one undo step (the refused second run added none): Undo takes it out
  // again, Redo Step puts it back.
  Boolean undoable = false;
  Str255 undoName = {0};
  LCommander::GetCommandStatus(cmd_Undo, undoable, undoName);
  EXPECT_TRUE(undoable);
  EXPECT_EQ(PStrToStdString(undoName), "Undo Add Footage\tCtrl+Z");
  EXPECT_TRUE(LCommander::DispatchCommand(cmd_Undo));
  clips.clear();
  ProjectDocument()->GetProject()->GetRootBin().CollectClipItems(clips);
  EXPECT_TRUE(clips.empty());
  LCommander::GetCommandStatus(cmd_UndoStep, undoable, undoName);
  EXPECT_FALSE(undoable) << "a second undo step";
  EXPECT_TRUE(LCommander::DispatchCommand(cmd_RedoStep));
  clips.clear();
  ProjectDocument()->GetProject()->GetRootBin().CollectClipItems(clips);
  ASSERT_EQ(clips.size(), 1u);
  EXPECT_EQ(clips[0]->GetClipRef().GetClip()->GetName(), "run2.png");

  // Saved and read back, the clip is there with its footage.
  FSSpec saved;
  FSMakeFSSpecFromPath(dir.Path("imported.cpj").c_str(), &saved);
  ProjectDocument()->DoAESave(saved, 'cpr ');
  delete ProjectDocument();
  ProjectDoc* doc = ProjectDoc::OpenFile(saved, app.get());
  ASSERT_NE(doc, nullptr);
  clips.clear();
  doc->GetProject()->GetRootBin().CollectClipItems(clips);
  ASSERT_EQ(clips.size(), 1u);
  Clip* back = clips[0]->GetClipRef().GetClip();
  EXPECT_TRUE((back->GetFrameRange() == ClipFrameRange{false, 1, 3}));
  EXPECT_EQ(back->GetFrameBounds().right, 6);
  EXPECT_EQ(back->GetFrameBounds().bottom, 4);
  EXPECT_TRUE(back->HasFootage());
  EXPECT_FALSE(back->IsFootageOffline());
  EXPECT_EQ(back->GetFootageType(), OSType('PNGf'));
}

TEST_F(AppTest, ImportFootageOpensTheChosenFileAsAClip) {
  SetGWorldBudgetForTesting(64u << 20);
  SetReferenceBudgetForTesting(64 << 20);
  const std::string still = std::string(VISTREL_MEDIA_DATA) + "/footage/still.pict";
  Start();
  Boolean enabled = false, usesMark = false;
  UInt16 mark = 0;
  Str255 name;
  app->FindCommandStatus(cmd_ImportFootage, enabled, usesMark, mark, name);
  EXPECT_TRUE(enabled);
  QueueStandardFileActions({SFScriptAction::Cancel()});
  app->ObeyCommand(cmd_ImportFootage, nullptr);
  std::vector<ClipBinItem*> clips;
  ASSERT_NE(ProjectDocument(), nullptr);
  ProjectDocument()->GetProject()->GetRootBin().CollectClipItems(clips);
  EXPECT_TRUE(clips.empty());
  QueueStandardFileActions({SFScriptAction::ChooseFile(still), SFScriptAction::Confirm()});
  app->ObeyCommand(cmd_ImportFootage, nullptr);
  EXPECT_TRUE(boxes.boxes.empty()) << boxes.boxes[0].text;
  ProjectDocument()->GetProject()->GetRootBin().CollectClipItems(clips);
  ASSERT_EQ(clips.size(), 1u);
  Clip* clip = clips[0]->GetClipRef().GetClip();
  EXPECT_EQ(clip->GetName(), "still.pict");
  EXPECT_EQ(clip->GetFrameBounds().right, 12);
  EXPECT_EQ(clip->GetFrameBounds().bottom, 6);
}

// "Open File As :" opens a file as the format under the pop-up whatever its name says, and the
// dialog opens the next time as it was left; without the box the name decides, and is wrong.
TEST_F(AppTest, ImportFootageOpensAFileAsTheFormatChosenUnderTheOpenAsBox) {
  SetGWorldBudgetForTesting(64u << 20);
  SetReferenceBudgetForTesting(64 << 20);
  const std::string still = dir.Path("still.png");
  std::filesystem::copy_file(std::string(VISTREL_MEDIA_DATA) + "/footage/still.pict", still);
  struct KeepGeneral {
    GeneralSettings kept = LiveGeneralSettings();
    ~KeepGeneral() { LiveGeneralSettings() = kept; }
  } keepGeneral;
  Start();
  const IOType* pict = nullptr;
  for (const IOType& row : GetIOTypeList().Rows())
    if (row.type == 'PICT' && row.readable && row.listed) pict = &row;
  ASSERT_NE(pict, nullptr);
  const SInt16 pictItem = GetIOTypeList().MenuIndexOf(pict, kIORead);
  ASSERT_GT(pictItem, 1);
  std::vector<ClipBinItem*> clips;

  QueueStandardFileActions({SFScriptAction::ChooseFile(still), SFScriptAction::Confirm()});
  app->ObeyCommand(cmd_ImportFootage, nullptr);
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].text.rfind("This file is not a picture Vistrel can read.\r\rError, "
                                      "could not open still.png\r\rstill footage",
                                      0),
            0u)
      << boxes.boxes[0].text;
  EXPECT_NE(boxes.boxes[0].text.find("PNG:"), std::string::npos) << boxes.boxes[0].text;
  ProjectDocument()->GetProject()->GetRootBin().CollectClipItems(clips);
  EXPECT_TRUE(clips.empty());

  QueueStandardFileActions({SFScriptAction::UseItem(kImportOpenAsBox),
                            SFScriptAction::SetItemValue(kImportFormatPopUp, pictItem),
                            SFScriptAction::ChooseFile(still), SFScriptAction::Confirm()});
  app->ObeyCommand(cmd_ImportFootage, nullptr);
  EXPECT_EQ(boxes.boxes.size(), 1u) << boxes.boxes.back().text;
  ProjectDocument()->GetProject()->GetRootBin().CollectClipItems(clips);
  ASSERT_EQ(clips.size(), 1u);
  Clip* clip = clips[0]->GetClipRef().GetClip();
  EXPECT_EQ(clip->GetFootageType(), OSType('PICT'));
  EXPECT_EQ(clip->GetFrameBounds().right, 12);
  EXPECT_EQ(clip->GetFrameBounds().bottom, 6);
  EXPECT_TRUE(LiveGeneralSettings().openAs);
  EXPECT_EQ(LiveGeneralSettings().openAsType.mType, OSType('PICT'));

  // The box is on again, on the same row: Open alone reads another such file as a picture.
  const std::string again = dir.Path("again.png");
  std::filesystem::copy_file(still, again);
  QueueStandardFileActions({SFScriptAction::ChooseFile(again), SFScriptAction::Confirm()});
  app->ObeyCommand(cmd_ImportFootage, nullptr);
  EXPECT_EQ(boxes.boxes.size(), 1u);
  clips.clear();
  ProjectDocument()->GetProject()->GetRootBin().CollectClipItems(clips);
  EXPECT_EQ(clips.size(), 2u);
}

// File > Open: a project file replaces the project, footage becomes a clip of it, and a
// cancelled dialog changes nothing.
TEST_F(AppTest, OpenTakesAProjectAsTheProjectAndFootageAsAClip) {
  SetGWorldBudgetForTesting(64u << 20);
  SetReferenceBudgetForTesting(64 << 20);
  const std::string project = dir.Path("opened.cpj");
  std::filesystem::copy_file(std::string(VISTREL_PROJECT_DATA) + "/known-v4.cpj", project);
  const std::string still = std::string(VISTREL_MEDIA_DATA) + "/footage/still.pict";
  Start();
  ProjectDoc* untitled = ProjectDocument();
  QueueStandardFileActions({SFScriptAction::Cancel()});
  EXPECT_TRUE(LCommander::DispatchCommand(LApplication::cmd_Open));
  EXPECT_EQ(ProjectDocument(), untitled);

  QueueStandardFileActions({SFScriptAction::ChooseFile(project), SFScriptAction::Confirm()});
  EXPECT_TRUE(LCommander::DispatchCommand(LApplication::cmd_Open));
  // By its title: the opened document can take the freed untitled one's address.
  ASSERT_NE(ProjectDocument(), nullptr);
  EXPECT_EQ(BinTitle(), "opened.cpj");
  std::vector<ClipBinItem*> before;
  ProjectDocument()->GetProject()->GetRootBin().CollectClipItems(before);

  QueueStandardFileActions({SFScriptAction::ChooseFile(still), SFScriptAction::Confirm()});
  StDialogHandler::QueueMessage(msg_OK);
  EXPECT_TRUE(LCommander::DispatchCommand(LApplication::cmd_Open));
  StDialogHandler::ClearQueuedMessages();
  EXPECT_EQ(BinTitle(), "opened.cpj");
  std::vector<ClipBinItem*> after;
  ProjectDocument()->GetProject()->GetRootBin().CollectClipItems(after);
  ASSERT_EQ(after.size(), before.size() + 1);
  const Clip& added = *after.back()->GetClipRef().GetClip();
  EXPECT_EQ(added.GetName(), "still.pict");
  EXPECT_TRUE(added.GetViewers().HasOpenWindow(added));
  EXPECT_TRUE(boxes.boxes.empty()) << boxes.boxes[0].text;
}

// Footage opened by name: a cancelled load dialog leaves the project as it was, with no step to
// undo; a confirmed one whose settings changed undoes them first, then the clip.
TEST_F(AppTest, OpenedFootageIsTakenOutAgainWhenItsLoadDialogIsCancelled) {
  SetGWorldBudgetForTesting(64u << 20);
  SetReferenceBudgetForTesting(64 << 20);
  const std::string still = std::string(VISTREL_MEDIA_DATA) + "/footage/still.pict";
  Start();
  ProjectDoc& doc = *ProjectDocument();
  UndoStack& stack = doc.GetUndoAttachment()->GetStack();
  std::vector<ClipBinItem*> clips;
  StDialogHandler::QueueMessage(msg_Cancel);
  app->OpenCommandLineFiles(still.c_str());
  StDialogHandler::ClearQueuedMessages();
  doc.GetProject()->GetRootBin().CollectClipItems(clips);
  EXPECT_TRUE(clips.empty());
  EXPECT_EQ(stack.CountActions(), 0);
  EXPECT_FALSE(doc.IsModified());
  EXPECT_TRUE(boxes.boxes.empty()) << boxes.boxes[0].text;

  // A load dialog that changes the clip's settings, as its OK does: the windows of a project
  // document made under a commander of the application's that lends them, found first.
  static ProjectDocHooks hooks;
  static ServiceSet lent;
  hooks = *app->FindService<ProjectDocHooks>();
  hooks.windows.askClipLoad = [](const ClipRef& clip) {
    ClipParams p;
    clip.GetClip()->GetSettings(p);
    p.invertAlpha = true;
    PostUndoAction(new ClipSettingsAction(*clip.GetClip(), p));
    return true;
  };
  lent.Lend(&hooks);
  auto* lender = new LCommander(app.get());  // the application deletes it with the document
  lender->LendServices(&lent);
  delete &doc;
  ProjectDoc& second = *new ProjectDoc(lender);
  UndoStack& secondStack = second.GetUndoAttachment()->GetStack();
  app->OpenCommandLineFiles(still.c_str());
  second.GetProject()->GetRootBin().CollectClipItems(clips);
  ASSERT_EQ(clips.size(), 1u);
  EXPECT_TRUE(clips[0]->GetClipRef().GetClip()->GetInvertAlpha());
  ASSERT_EQ(secondStack.CountActions(), 2);
  EXPECT_TRUE(LCommander::DispatchCommand(cmd_UndoStep));
  EXPECT_FALSE(clips[0]->GetClipRef().GetClip()->GetInvertAlpha());
  EXPECT_TRUE(LCommander::DispatchCommand(cmd_UndoStep));
  clips.clear();
  second.GetProject()->GetRootBin().CollectClipItems(clips);
  EXPECT_TRUE(clips.empty());
  EXPECT_TRUE(boxes.boxes.empty()) << boxes.boxes[0].text;
}

TEST_F(AppTest, ATooNewProjectLeavesAnEmptyUntitledOne) {
  const std::string project = dir.Path("new.cpj");
  std::filesystem::copy_file(std::string(VISTREL_PROJECT_DATA) + "/known-v5.cpj", project);
  Start();
  app->OpenCommandLineFiles(project.c_str());
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].text, PStrToStdString(GetAppString(1040)));
  ASSERT_NE(ProjectDocument(), nullptr);
  EXPECT_EQ(BinTitle().rfind("Untitled Project-", 0), 0u);
  EXPECT_EQ(platform.binDocument, ProjectDocument());
}

TEST_F(AppTest, PreferencesFileIsMadeOnceAndAnUnwritableFolderIsSaidOnce) {
  EXPECT_EQ(PreferencesFilePath("C:\\Program\\", "Vistrel"), "C:\\Program\\Vistrel Prefs");
  const std::string prefs = dir.Path("Vistrel Prefs");
  PrefsNotices said;
  EXPECT_EQ(LoadPreferences(prefs, {}, said), PrefsStart::Created);
  FSSpec fileSpec;
  FInfo info;
  ASSERT_EQ(FSMakeFSSpecFromPath(prefs.c_str(), &fileSpec), noErr);
  ASSERT_EQ(FSpGetFInfo(&fileSpec, &info), noErr);
  EXPECT_EQ(LoadPreferences(prefs, {}, said), PrefsStart::Found);
  EXPECT_TRUE(boxes.boxes.empty());

  // A folder that cannot take the file (here: one that is not there).
  const std::string unwritable = dir.Path("no such folder") + "/Vistrel Prefs";
  EXPECT_EQ(LoadPreferences(unwritable, {}, said), PrefsStart::NotWritable);
  EXPECT_EQ(LoadPreferences(unwritable, {}, said), PrefsStart::NotWritable);
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_NE(boxes.boxes[0].text.find("will not be kept"), std::string::npos);

  // Start-up goes on with the defaults, and its application says so in its own run.
  Start(unwritable);
  EXPECT_EQ(boxes.boxes.size(), 2u);
  EXPECT_NE(ProjectDocument(), nullptr);
}

// The application's own menu commands are answered by the families their modules register; the
// palettes' toggles, the Layer menu's items and the plug-ins' Effects items stay the application's.
TEST_F(AppTest, TheApplicationsMenuCommandsAreAnsweredByTheirFamilies) {
  Start();
  const CommandTable& table = app->GetCommandTable();
  struct Case {
    CommandT command;
    const char* family;
  };
  const Case cases[] = {
      {cmd_Save, "project"},
      {cmd_SaveAs, "project"},
      {cmd_SaveACopyAs, "project"},
      {cmd_NewProject, "project"},
      {LApplication::cmd_Open, "project"},
      {cmd_ImportFootage, "project"},
      {cmd_ShowProjectWindow, "project"},
      {LApplication::cmd_New, "clip"},
      {cmd_ClipSettings, "clip"},
      {cmd_ClipSettingsAlt, "clip"},
      {cmd_ClipProxySettings, "clip"},
      {cmd_ClipProxySettingsAlt, "clip"},
      {cmd_LoadFrames, "clip"},
      {cmd_LoadFramesAlt, "clip"},
      {cmd_ReplaceFootage, "clip"},
      {cmd_ReplaceFootageAlt, "clip"},
      {cmd_RevertClip, "clip"},
      {cmd_ShowCompositeWindow, "composition windows"},
      {cmd_ShowTimelineWindow, "composition windows"},
      {cmd_ShowCurveEditor, "composition windows"},
      {cmd_ToggleTimeline, "composition windows"},
      {cmd_PreviewSelected, "composition windows"},
      {cmd_ShowEffectControls, "effects"},
      {kRepeatEffectCommand, "effects"},
      {cmd_Preferences, "preferences"},
      {cmd_PurgeAllCaches, "shell"},
      {cmd_EnableLUT, "shell"},
      {cmd_SetLUT, "shell"},
      {cmd_HelpContents, "shell"},
      {cmd_HelpSearch, "shell"},
      {cmd_HelpIndex, "shell"},
      {cmd_ToggleTools, ""},
      {8380, ""},  // the Layer menu's Resolution submenu
      {LApplication::cmd_About, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(table.FamilyOf(c.command), c.family) << c.command;

  // A status that names its item comes back through the table: Repeat Effect, with no effect
  // applied yet, is off under its plain name.
  Boolean enabled = true, usesMark = true;
  UInt16 mark = 7;
  Str255 name = {0};
  app->FindCommandStatus(kRepeatEffectCommand, enabled, usesMark, mark, name);
  EXPECT_FALSE(enabled);
  EXPECT_EQ(PStrToStdString(name), "&Repeat Effect");
  // Without a screen the effect controls palette has no window to show.
  enabled = true;
  app->FindCommandStatus(cmd_ShowEffectControls, enabled, usesMark, mark, name);
  EXPECT_FALSE(enabled);
  EXPECT_TRUE(usesMark);
  EXPECT_EQ(mark, 0);
}

// Windows > Toggle Timeline is named as the program stands, its key after a tab (in the menu's
// shortcut column), "return" as the key is written there.
TEST_F(AppTest, TheTimelineToggleIsNamedWithItsKeyInTheShortcutColumn) {
  Start();
  Boolean enabled = true, usesMark = false;
  UInt16 mark = 0;
  Str255 name = {0};
  app->FindCommandStatus(1265, enabled, usesMark, mark, name);
  EXPECT_FALSE(enabled);  // no composition
  EXPECT_EQ(PStrToStdString(name), "Toggle Timeline\tCtrl+return");
  EXPECT_EQ(PStrToStdString(GetAppString(947)), "Toggle Composite\tCtrl+return");
}

// A first start shows the palettes the default records say were shown; the next start shows the
// ones shown at quit.
TEST_F(AppTest, AFirstStartShowsTheStandardPalettesAndTheNextTheOnesShownAtQuit) {
  const std::string prefs = dir.Path("Vistrel Prefs");
  auto shown = [this] {
    std::string titles;
    for (const PaletteInfo& info : kPalettes)
      if (app->GetPalette(info.palette)->IsVisible()) titles += std::string(info.title) + ";";
    return titles;
  };
  Start(prefs);
  EXPECT_EQ(shown(), "");  // until the run begins
  app->ShowStartPalettes();
  EXPECT_EQ(shown(), "Tools;Player;Tool Options;Color;");
  EXPECT_TRUE(LCommander::DispatchCommand(cmd_TogglePlayer));         // closed
  EXPECT_TRUE(LCommander::DispatchCommand(cmd_ToggleMotionTracker));  // opened
  app.reset();
  Start(prefs);
  app->ShowStartPalettes();
  EXPECT_EQ(shown(), "Tools;Tool Options;Motion Tracker;Color;");
}

TEST_F(AppTest, QuitKeepsWhichPalettesWereShownInThePreferences) {
  const std::string prefs = dir.Path("Vistrel Prefs");
  Start(prefs);
  app->ShowFloatingPalettes();
  EXPECT_TRUE(LCommander::DispatchCommand(cmd_ToggleTools));  // hidden again
  app.reset();
  FSSpec spec;
  ASSERT_EQ(FSMakeFSSpecFromPath(prefs.c_str(), &spec), noErr);
  StreamableFileReader reader(spec, kPrefsFileCreator, kPrefsFileType);
  VistrelPrefs read;
  reader.ReadObject(read);
  EXPECT_FALSE(read.mWindowState.mRecords[size_t(WindowSlot::Tools)].visible);
  EXPECT_TRUE(read.mWindowState.mRecords[size_t(WindowSlot::Player)].visible);
  EXPECT_TRUE(read.mWindowState.mRecords[size_t(WindowSlot::SuperClone)].visible);
}

// Quit with the brush chosen (its key), a colour picked and strokes painted: the next start is on
// the brush with its button down, the options offer the brush's mode and opacity, the eraser keeps
// its own and the colours are the picked ones.
TEST_F(AppTest, TheToolItsStrokeSettingsAndTheColoursChosenInARunAreThereAtTheNextStart) {
  const std::string prefs = dir.Path("Vistrel Prefs");
  ClassPalettePlatform windows;
  auto toolButton = [](CZoetropeApp& app, SInt32 tool) {
    LWindow* palette = app.GetPalette(Palette::Tools)->GetClassWindow();
    LPane* button = palette != nullptr ? palette->FindPaneByID(tool) : nullptr;
    return button != nullptr ? button->GetValue() : -1;
  };
  {
    CZoetropeApp first(windows, prefs);
    EXPECT_EQ(ToolRegistry::Get().GetCurrentTool(), kToolArrow) << "a first start";
    EXPECT_EQ(toolButton(first, kToolArrow), 1);
    EventRecord b{};
    b.what = 3;
    b.message = 'b';
    EXPECT_TRUE(first.HandleKeyPress(b));
    EXPECT_EQ(toolButton(first, kToolBrush), 1);
    first.GetColorSettings()->SetColors(RGBColor{1000, 2000, 3000}, RGBColor{40000, 0, 0});
    ToolOptions* options = first.FindService<ToolOptions>();
    ASSERT_NE(options, nullptr);
    options->NoteStrokeSettings(kToolErase, 5, 70, 2);
    options->NoteStrokeSettings(kToolBrush, 3, 40, -1);  // as a brush stroke starts
  }
  CZoetropeApp second(windows, prefs);
  EXPECT_EQ(ToolRegistry::Get().GetCurrentTool(), kToolBrush);
  EXPECT_EQ(toolButton(second, kToolBrush), 1);
  EXPECT_EQ(toolButton(second, kToolArrow), 0);
  const ToolOptions* options = second.FindService<ToolOptions>();
  ASSERT_NE(options, nullptr);
  EXPECT_EQ(options->GetBrushToolSettings().brushMode, 3);
  EXPECT_EQ(options->GetBrushToolSettings().transparency, TransparencyFromOpacity(40));
  EXPECT_EQ(options->GetBrushToolSettings().brushNumber, -1);
  EXPECT_EQ(options->GetToolOpacity(), 40) << "the options offer the brush's opacity";
  EXPECT_EQ(options->GetEraserSettings().brushMode, 5);
  EXPECT_EQ(options->GetEraserSettings().transparency, TransparencyFromOpacity(70));
  EXPECT_EQ(options->GetEraserSettings().brushNumber, 2);
  EXPECT_EQ(second.GetColorSettings()->GetForeColor().green, 2000);
  EXPECT_EQ(second.GetColorSettings()->GetBackColor().red, 40000);
}

// The palettes as start-up builds them, with whether the preferences file was there by then.
class OrderRecordingPlatform : public HeadlessAppPlatform {
 public:
  std::unique_ptr<PaletteWindow> MakePalette(SInt16 ppob, const char* title) override {
    std::error_code ignored;
    built.push_back({ppob, std::filesystem::exists(prefsPath, ignored), frameShown});
    return HeadlessAppPlatform::MakePalette(ppob, title);
  }
  struct Built {
    SInt16 ppob;
    bool prefsThere;
    bool frameShownBefore;
  };
  std::string prefsPath;
  std::vector<Built> built;
};

TEST_F(AppTest, PalettesOtherThanToolOptionsAreBuiltAfterThePreferencesAndTheFrame) {
  OrderRecordingPlatform recording;
  recording.prefsPath = dir.Path("Vistrel Prefs");
  {
    CZoetropeApp ordered(recording, recording.prefsPath);
    const SInt16 order[] = {17002, 5020, 5041, 514, 15072, 30065, 8020, 143, 24500};
    ASSERT_EQ(recording.built.size(), std::size(order));
    for (size_t i = 0; i < std::size(order); ++i) {
      EXPECT_EQ(recording.built[i].ppob, order[i]) << i;
      // The tool-options palette comes before the preferences, the others are placed from them.
      EXPECT_EQ(recording.built[i].prefsThere, i != 0) << order[i];
      EXPECT_EQ(recording.built[i].frameShownBefore, i != 0) << order[i];
    }
    // The least forms of the neighbours' services, as start-up leaves them.
    EXPECT_TRUE(IsEffectsMenuBuilt());
    EXPECT_EQ(CountEffectPlugins(), 0);
    EXPECT_FALSE(ordered.IsTabletPresent());
    EXPECT_TRUE(IsMovieToolboxReady());
    EXPECT_EQ(GetFilmTransitionEffect(), OSType('dslv'));
    EXPECT_EQ(GetPathListDisplayMode(), 3);
    EXPECT_EQ(GetCurrentToolId(), 16);
    EXPECT_NE(ordered.GetColorSettings(), nullptr);
    EXPECT_EQ(PStrToStdString(GetProgramFolderSpec().name), std::string());
    StartFXBrushEngine();
  }
  EXPECT_FALSE(IsEffectsMenuBuilt());
  EXPECT_FALSE(IsFXBrushEngineRunning());
  EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(AppTest, PurgeAllCachesDropsTheFrameCache) {
  Start();
  CacheManager::Instance();
  ASSERT_TRUE(CacheManager::HasInstance());
  EXPECT_TRUE(LCommander::DispatchCommand(cmd_PurgeAllCaches));
  EXPECT_FALSE(CacheManager::HasInstance());
  EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(AppTest, MonitorLUTHasNoTableToSwitchOnAndSetLUTChoosesNone) {
  Start();
  auto status = [this](CommandT command, Boolean& enabled, Boolean& usesMark, UInt16& mark) {
    Str255 name = {0};
    enabled = command == cmd_EnableLUT;  // the opposite of the answer
    usesMark = false;
    mark = kCheckMarkChar;
    app->ProcessCommandStatus(command, enabled, usesMark, mark, name);
  };
  for (int round = 0; round < 2; ++round) {  // before and after Set LUT...
    Boolean enabled, usesMark;
    UInt16 mark;
    status(cmd_EnableLUT, enabled, usesMark, mark);
    EXPECT_FALSE(enabled) << round;
    EXPECT_TRUE(usesMark) << round;
    EXPECT_EQ(mark, 0) << round;
    status(cmd_SetLUT, enabled, usesMark, mark);
    EXPECT_TRUE(enabled) << round;
    EXPECT_FALSE(usesMark) << round;
    if (round == 0) {
      EXPECT_TRUE(LCommander::DispatchCommand(cmd_SetLUT));
      EXPECT_TRUE(LCommander::DispatchCommand(cmd_EnableLUT));  // sent though greyed: no change
    }
  }
  EXPECT_TRUE(boxes.boxes.empty());
}

// ---- the help connection ----------------------------------------------------------------------

struct HelpCall {
  void* owner;
  std::string file;  // "-" for none
  UInt32 command;
  std::string text;  // the keyword, or the search record's query
  int recordSize;    // the search record's size field
  SInt32 proximity;
};
std::vector<HelpCall> gHelpCalls;
constexpr UInt32 kCookie = 0x5EED;

uintptr_t RecordHelpCall(void* owner, const char* file, UInt32 command, uintptr_t data) {
  HelpCall call{owner, file != nullptr ? file : "-", command, std::string(), 0, 0};
  if (command == kHelpInitialize) *reinterpret_cast<UInt32*>(data) = kCookie;
  if (command == kHelpUninitialize) call.text = std::to_string(data);
  if (command == kHelpDisplayIndex) call.text = reinterpret_cast<const char*>(data);
  if (command == kHelpDisplaySearch) {
    const auto* query = reinterpret_cast<const HelpSearchQuery*>(data);
    call.text = query->pszSearchQuery;
    call.recordSize = query->cbStruct;
    call.proximity = query->iProximity;
    EXPECT_EQ(query->fUniCodeStrings | query->fStemmedSearch | query->fTitleOnly | query->fExecute,
              0);
    EXPECT_EQ(query->pszWindow, nullptr);
  }
  gHelpCalls.push_back(call);
  return 0;
}

TEST_F(AppTest, HelpCommandsOpenTheHelpFileBesideTheProgram) {
  gHelpCalls.clear();
  platform.helpViewer = RecordHelpCall;
  platform.programFolder = "C:\\Vistrel\\";
  Start();
  const std::string file = "C:\\Vistrel\\Vistrel Help.chm";
  EXPECT_EQ(app->GetHelp().GetPath(), file);
  EXPECT_EQ(PStrToStdString(GetProgramFolderSpec().name), "C:\\Vistrel\\");
  for (CommandT command : {cmd_HelpContents, cmd_HelpSearch, cmd_HelpIndex})
    EXPECT_TRUE(LCommander::DispatchCommand(command)) << command;
  app.reset();

  struct Want {
    std::string file;
    UInt32 command;
    std::string text;
  };
  const Want want[] = {
      {"-", kHelpInitialize, ""},
      {file, kHelpDisplayContents, ""},
      {file, kHelpDisplaySearch, " "},
      {file, kHelpDisplayIndex, " "},
      {"-", kHelpUninitialize, std::to_string(kCookie)},
  };
  ASSERT_EQ(gHelpCalls.size(), std::size(want));
  for (size_t i = 0; i < std::size(want); ++i) {
    EXPECT_EQ(gHelpCalls[i].file, want[i].file) << i;
    EXPECT_EQ(gHelpCalls[i].command, want[i].command) << i;
    EXPECT_EQ(gHelpCalls[i].text, want[i].text) << i;
  }
  EXPECT_EQ(gHelpCalls[2].recordSize, int(sizeof(HelpSearchQuery)));
  EXPECT_EQ(gHelpCalls[2].proximity, -1);
}

TEST(AppHelpTest, WithoutAViewerEveryHelpCallDoesNothing) {
  AppHelp help("/nowhere/", nullptr, nullptr);
  help.ShowContents();  // no viewer: nothing happens, nothing fails
  help.ShowSearch();
  help.ShowIndex();
  EXPECT_EQ(help.GetPath(), "/nowhere/Vistrel Help.chm");
}

// ---- colour settings --------------------------------------------------------------------------

struct CountingListener : LListener {
  void ListenToMessage(MessageT message, void*) override {
    if (message == msg_ColorsChanged) ++heard;
  }
  int heard = 0;
};

TEST(ColorSettingsTest, NearlyTheSameColoursAreNoChangeAndSwapExchanges) {
  ColorSettings colors;
  CountingListener listener;
  colors.AddListener(&listener);
  const RGBColor red{65535, 0, 0}, blue{0, 0, 65535};
  colors.SetColors(red, blue);
  EXPECT_EQ(listener.heard, 1);
  // Every component within 255: no change, no message.
  colors.SetColors(RGBColor{65280, 255, 0}, RGBColor{255, 0, 65280});
  EXPECT_EQ(listener.heard, 1);
  EXPECT_EQ(colors.GetForeColor().green, 0);
  // One component 256 away is a change of both.
  colors.SetColors(RGBColor{65535, 256, 0}, blue);
  EXPECT_EQ(listener.heard, 2);
  EXPECT_EQ(colors.GetForeColor().green, 256);
  colors.SwapColors();
  EXPECT_EQ(colors.GetForeColor().blue, 65535);
  EXPECT_EQ(colors.GetBackColor().green, 256);
}

struct ColorMessages : LListener {
  void ListenToMessage(MessageT message, void* param) override {
    auto* settings = static_cast<ColorSettings*>(param);
    heard.push_back({message, settings->IsLiveChange()});
  }
  std::vector<std::pair<MessageT, bool>> heard;  // message, live during it
};

TEST(ColorSettingsTest, EachColourHasItsMessageTheLiveFlagLastsOneChangeAndSwapIsHeard) {
  ColorSettings colors;
  ColorMessages ear;
  colors.AddListener(&ear);
  const RGBColor red{65535, 0, 0}, green{0, 65535, 0};
  colors.SetLiveChange(true);
  colors.SetForeColor(red);
  colors.SetBackColor(green);                    // the flag went with the first change
  colors.SetForeColor(RGBColor{65400, 200, 0});  // within 255: no message
  colors.SwapColors();
  using Heard = std::vector<std::pair<MessageT, bool>>;
  EXPECT_EQ(ear.heard, (Heard{{msg_ForeColorChanged, true},
                              {msg_BackColorChanged, false},
                              {msg_ColorsChanged, false}}));
  EXPECT_EQ(colors.GetForeColor().green, 65535);
  EXPECT_EQ(colors.GetBackColor().red, 65535);
  EXPECT_FALSE(colors.IsLiveChange());
  // A colour the change test drops still ends the live flag.
  colors.SetLiveChange(true);
  colors.SetBackColor(RGBColor{65535, 0, 0});
  EXPECT_FALSE(colors.IsLiveChange());
  EXPECT_EQ(ear.heard.size(), 3u);
}

struct EyedropperMessages : LListener {
  void ListenToMessage(MessageT message, void* param) override {
    heard.push_back({message, static_cast<ColorSettings*>(param)->IsFromEyedropper()});
  }
  std::vector<std::pair<MessageT, bool>> heard;  // message, from the eyedropper during it
};

TEST(ColorSettingsTest, TheEyedropperSetsOneColourFlaggedDuringTheBroadcast) {
  const RGBColor red{65535, 0, 0};
  struct Case {
    bool shift;
    MessageT message;
  } cases[] = {{false, msg_ForeColorChanged}, {true, msg_BackColorChanged}};
  for (const Case& c : cases) {
    ColorSettings colors;  // black on white
    EyedropperMessages ear;
    colors.AddListener(&ear);
    SetEyedropperColor(colors, red, c.shift);
    EXPECT_EQ(ear.heard, (std::vector<std::pair<MessageT, bool>>{{c.message, true}})) << c.shift;
    EXPECT_FALSE(colors.IsFromEyedropper());  // cleared right after
    EXPECT_EQ((c.shift ? colors.GetBackColor() : colors.GetForeColor()).red, 65535) << c.shift;
    EXPECT_EQ((c.shift ? colors.GetForeColor() : colors.GetBackColor()).green, c.shift ? 0 : 65535);
    // A later change that is not the eyedropper's carries no flag.
    colors.SetForeColor(RGBColor{0, 0, 65535});
    EXPECT_FALSE(ear.heard.back().second);
  }
}

TEST(ColorSettingsTest, TheDialogEyedropperPassesAgreeingSamples) {
  const RGBColor red{65535, 0, 0}, blue{0, 0, 65535};
  EyedropperSampler e;
  EXPECT_TRUE(e.First(red));  // a click without movement passes once
  EXPECT_TRUE(e.Next(red));
  EXPECT_FALSE(e.Next(blue));  // the first sample on blue
  EXPECT_TRUE(e.Next(blue));
  EXPECT_EQ(e.Current().blue, 65535);
}

}  // namespace
