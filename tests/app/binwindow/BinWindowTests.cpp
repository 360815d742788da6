// The bin window as the view reader makes it from 24010, on the headless backend, over a project
// document: the rows follow the project's clips, the header's buttons sort, the keys and commands
// act on the selected row, a double click opens the clip, files dropped from the desktop become
// clips, one undo step each, and the info pane steps and draws the selected clip's frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/binwindow/BinClipItem.h"
#include "app/binwindow/BinCompItem.h"
#include "app/binwindow/BinHeader.h"
#include "app/binwindow/BinTable.h"
#include "app/binwindow/BinWindow.h"
#include "app/core/AppClasses.h"
#include "app/project/Project.h"
#include "app/project/ProjectBin.h"
#include "app/project/ProjectDoc.h"
#include "app/project/ProjectWindowState.h"
#include "base/AppStrings.h"
#include "comp/CompGraph.h"
#include "comp/NodeGraph.h"
#include "media/MediaImport.h"
#include "platform/classlib/LApplication.h"
#include "platform/classlib/ServiceSet.h"
#include "platform/classlib/URegistrar.h"
#include "platform/movie/ImageCompression.h"
#include "platform/toolbox/ColorIcons.h"
#include "platform/toolbox/Files.h"
#include "tests/app/core/AppResourceTest.h"
#include "tests/clip/ClipTestSupport.h"
#include "tests/ui/UITestSupport.h"
#include "track/ClipTrackers.h"
#include "track/MultiTrackers.h"
#include "ui/UIClasses.h"
#include "ui/bin/BinDragFlavor.h"
#include "ui/buttons/BevelButton.h"
#include "ui/rows/ContextMenus.h"
#include "ui/text/RubText.h"

namespace {

const std::string kFootage = VISTREL_MEDIA_DATA "/footage";

std::vector<ClipRef> gOpened;
std::vector<std::string> gOpenedCompositions;

class BinWindowTest : public ClipTest {
 protected:
  static void SetUpTestSuite() {
    Resources::SetUpTestSuite();
    URegistrar::RegisterStandardClasses();
    RegisterControlClasses();
    RegisterBinWindowClasses();
    RegisterMediaImporters();
    RegisterAppClasses();
  }
  static void TearDownTestSuite() { Resources::TearDownTestSuite(); }
  struct Resources : AppResourceTest {
    using AppResourceTest::SetUpTestSuite;
    using AppResourceTest::TearDownTestSuite;
  };

  void SetUp() override {
    ClipTest::SetUp();
    mProject.reset();
    gOpened.clear();
    gOpenedCompositions.clear();
    // The windows the application lends its project documents.
    mHooks.windows.openClip = [](const ClipRef& clip) { gOpened.push_back(clip); };
    mHooks.windows.openComposition = [](CorvaxCompGraph& c) {
      gOpenedCompositions.push_back(c.GetName());
    };
    mLent.Lend(&mHooks);
    mApp.LendServices(&mLent);
    mDoc = new ProjectDoc(&mApp, "bin.cpj");
  }
  void TearDown() override {
    delete mDoc;
    ClipTest::TearDown();
  }

  Clip* AddClip(const std::string& name, SInt32 frames, SInt32 first = 1,
                Rect frame = Rect{0, 0, 48, 64}, RGBColor fill = RGBColor{0, 0, 0}) {
    auto* clip = new Clip(name, frame, ClipFrameRange{false, first, first + frames - 1},
                          kPixelFormatBGRA, 1000, 24000, 1, fill, 0xFFFF, false, false, 1.0, false);
    EXPECT_TRUE(mDoc->GetProject()->AddClip(ClipRef(clip)));
    return clip;
  }
  CB_Window& Open() {
    mWindow = MakeBinWindow(mDoc);
    mWindow->Show();
    return *mWindow;
  }
  CB_RowTable& Table() { return *mWindow->GetRootView()->GetTable(); }
  std::string Names() {
    std::string names;
    for (SInt32 row = 1; row <= Table().CountRows(); ++row)
      names += (row > 1 ? " " : "") +
               std::string(static_cast<CB_RowItem*>(Table().GetItemAt(row))->GetName());
    return names;
  }
  std::string Selected() {
    auto* row = dynamic_cast<CB_RowItem*>(Table().GetFirstSelectedItem());
    return row != nullptr ? row->GetName() : "(none)";
  }
  static EventRecord Key(UInt8 character, UInt16 modifiers = 0) {
    EventRecord e{};
    e.message = character;
    e.modifiers = modifiers;
    return e;
  }
  // A click at the middle of the pane, as the window hands it down.
  void ClickOn(LPane& pane) {
    const Rect r = pane.GetFrameRect();
    SMouseDownEvent event{};
    event.whereWindow = Point{SInt16((r.top + r.bottom) / 2), SInt16((r.left + r.right) / 2)};
    event.macEvent.what = 1;
    event.macEvent.when = mTicks += 100;  // never a double click
    mWindow->HandleClick(event);
  }
  static SDragData FileDrag(const std::vector<std::string>& paths) {
    SDragData drag;
    for (const std::string& path : paths) {
      SDragItem item;
      item.flavor = kFlavorFiles;
      item.data.assign(path.begin(), path.end());
      drag.items.push_back(item);
    }
    return drag;
  }
  std::string Copy(const std::string& name, const std::string& as) {
    const std::string to = mDir.Path(as);
    std::filesystem::copy_file(kFootage + "/" + name, to,
                               std::filesystem::copy_options::overwrite_existing);
    return to;
  }

  ProjectDocHooks mHooks;
  ServiceSet mLent;
  LDocApplication mApp;
  ProjectDoc* mDoc = nullptr;
  CB_Window* mWindow = nullptr;  // the document's subcommander: it goes with the document
  UInt32 mTicks = 0;
};

TEST_F(BinWindowTest, ListsTheClipsSortedByNameAndFollowsTheProject) {
  AddClip("cherry", 3);
  AddClip("Apple", 9);
  Open();
  ASSERT_NE(mWindow->GetRootView(), nullptr);
  EXPECT_EQ(mWindow->GetLatentSub(), &Table()) << "keys and commands go to the table";
  EXPECT_EQ(Names(), "Apple cherry");
  EXPECT_EQ(Table().GetSortKey(), kBinColumnName);
  EXPECT_EQ(mWindow->GetRootView()->GetHeader()->FindColumnButton(kBinColumnName)->GetValue(), 1);

  Clip* banana = AddClip("banana", 5);
  EXPECT_EQ(Names(), "Apple banana cherry") << "a new clip goes to its sorted place";
  EXPECT_EQ(Selected(), "banana") << "and is selected, so the info pane shows it";
  EXPECT_EQ(mWindow->GetRootView()->GetInfo()->GetRow(), Table().GetFirstSelectedItem());
  mDoc->GetProject()->RemoveClip(ClipRef(banana));
  EXPECT_EQ(Names(), "Apple cherry");
  EXPECT_EQ(Selected(), "cherry") << "the selection moves to the row below";
}

TEST_F(BinWindowTest, HeaderButtonsSortByTheirColumnAndTheDirectionButtonReverses) {
  AddClip("b", 30);
  AddClip("a", 10);
  AddClip("c", 20);
  Open();
  mWindow->ResizeFrameBy(347, 70);  // every column in sight
  CB_RowTableHeader& header = *mWindow->GetRootView()->GetHeader();
  ASSERT_EQ(header.GetSubPanes().size(), size_t(kBinColumnCount));
  struct Case {
    SInt32 column;
    const char* ascending;
  } cases[] = {
      {kBinColumnFrames, "a c b"},
      {kBinColumnName, "a b c"},
      {kBinColumnSize, "a b c"},  // no footage: equal sizes fall back on the names
      {kBinColumnSource, "a b c"},
  };
  for (const Case& c : cases) {
    ClickOn(*header.FindColumnButton(c.column));
    EXPECT_EQ(Table().GetSortKey(), c.column);
    EXPECT_EQ(Names(), c.ascending) << "column " << c.column;
    for (LPane* button : header.GetSubPanes())
      EXPECT_EQ(button->GetValue(), button == header.FindColumnButton(c.column) ? 1 : 0)
          << "one button down";
  }
  ClickOn(*header.FindColumnButton(kBinColumnFrames));
  auto* direction = dynamic_cast<CBevelButton*>(mWindow->FindPaneByID(kBinSortDirectionPane));
  ASSERT_NE(direction, nullptr);
  EXPECT_EQ(direction->GetIconID(), 24004) << "Sort Small To Big";
  ClickOn(*direction);
  EXPECT_TRUE(Table().IsSortDescending());
  EXPECT_EQ(Names(), "b c a");
  EXPECT_EQ(direction->GetIconID(), 24005) << "Sort Big To Small";
  ClickOn(*direction);
  EXPECT_EQ(Names(), "a c b") << "twice restores the first order";
  EXPECT_EQ(direction->GetIconID(), 24004);

  // Every icon the header and the direction button show is in the program's resources.
  std::vector<SInt16> icons = {24004, 24005, 24006, 24007};
  for (LPane* pane : header.GetSubPanes())
    if (SInt16 id = static_cast<CBevelButton*>(pane)->GetIconID(); id != 0) icons.push_back(id);
  EXPECT_EQ(icons.size(), 7u) << "the proxy, changed and tracker columns have icons";
  for (SInt16 id : icons) {
    CIconHandle icon = GetCIcon(id);
    EXPECT_NE(icon, nullptr) << "colour icon " << id;
    if (icon != nullptr) DisposeCIcon(icon);
  }
}

TEST_F(BinWindowTest, KeysMoveTheSelectionOpenAndDeleteTheClip) {
  AddClip("a", 1);
  AddClip("b", 1);
  AddClip("c", 1);
  Open();
  Table().UnselectAllItems();
  struct Step {
    UInt8 key;
    UInt16 modifiers;
    const char* selected;
  } steps[] = {
      {30, 0, "a"},         {31, 0, "b"}, {31, 0, "c"},         {31, 0, "c"},  // at the end: stays
      {30, optionKey, "a"}, {30, 0, "a"}, {31, optionKey, "c"},
  };
  EXPECT_TRUE(Table().HandleKeyPress(Key(31)));
  EXPECT_EQ(Selected(), "c") << "Down with nothing selected: the last row";
  Table().UnselectAllItems();
  for (const Step& s : steps) {
    EXPECT_TRUE(Table().HandleKeyPress(Key(s.key, s.modifiers)));
    EXPECT_EQ(Selected(), s.selected) << int(s.key) << " " << s.modifiers;
  }
  EXPECT_TRUE(Table().HandleKeyPress(Key(13)));
  ASSERT_EQ(gOpened.size(), 1u) << "Return opens the selected clip's window";
  EXPECT_EQ(gOpened[0].GetClip()->GetName(), "c");

  EXPECT_TRUE(Table().HandleKeyPress(Key(8)));
  EXPECT_EQ(Names(), "a b");
  EXPECT_EQ(Selected(), "b") << "the last row went: the one above is selected";
  EXPECT_EQ(mDoc->GetUndoAttachment()->GetStack().CountActions(), 1) << "one undo step";
  Table().ProcessCommand(cmd_BinSelectNone);
  EXPECT_EQ(Selected(), "(none)");
  Boolean enabled = true, usesMark = false;
  UInt16 mark = 0;
  Str255 name;
  Table().FindCommandStatus(cmd_BinClear, enabled, usesMark, mark, name);
  EXPECT_FALSE(enabled) << "Clear needs a selected row";
  EXPECT_TRUE(Table().HandleKeyPress(Key(127)));
  EXPECT_EQ(Names(), "a b") << "Delete without a selection does nothing";
}

// Rows scroll in whole rows: Page Up/Down a frame's worth, Home/End to either end (passed on,
// the selection kept), and Up/Down bring the row they select into the frame.
TEST_F(BinWindowTest, PageHomeAndEndScrollTheRowsAndTheArrowsFollowTheSelection) {
  constexpr SInt32 kRows = 20;
  for (SInt32 i = 0; i < kRows; ++i) AddClip(std::string(1, char('a' + i)), 1);
  Open();
  CB_RowTable& table = Table();
  const SInt32 shown = table.CountRowsInFrame();
  ASSERT_LT(shown, kRows) << "the window's table must show fewer rows than it holds";
  const SInt32 most = kRows - shown;
  table.UnselectAllItems();
  table.HandleKeyPress(Key(30));  // a
  struct Step {
    UInt8 key;
    SInt32 scrolled;
    const char* selected;
  } steps[] = {
      {12, std::min(shown, most), "a"},  // Page Down
      {12, most, "a"},                   // pinned at the last row
      {11, std::max<SInt32>(most - shown, 0), "a"},
      {1, 0, "a"},     // Home
      {4, most, "a"},  // End
      {1, 0, "a"},
      {31, 0, "b"},  // Down, already shown
  };
  for (const Step& s : steps) {
    // Home and End go on to the window's commanders, which have no use for them here.
    const bool handled = table.HandleKeyPress(Key(s.key));
    if (s.key != 1 && s.key != 4) {
      EXPECT_TRUE(handled) << int(s.key);
    }
    EXPECT_EQ(table.GetRowsScrolled(), s.scrolled) << int(s.key);
    EXPECT_EQ(Selected(), s.selected) << int(s.key);
  }
  table.HandleKeyPress(Key(31, optionKey));  // to the last, scrolled into the frame
  EXPECT_EQ(Selected(), std::string(1, char('a' + kRows - 1)));
  EXPECT_EQ(table.GetRowsScrolled(), most);
  table.HandleKeyPress(Key(30, optionKey));
  EXPECT_EQ(table.GetRowsScrolled(), 0);
  // The scrolled rows are what a click finds, and what a save keeps.
  table.HandleKeyPress(Key(4));
  BinWindowState state;
  mWindow->GetRootView()->CaptureLayout(state);
  EXPECT_EQ(state.GetScroll(0), 0);
  EXPECT_EQ(state.GetScroll(1), most * CB_RowTable::kRowHeight);
  table.HandleKeyPress(Key(1));
  mWindow->GetRootView()->ApplyLayout(state);
  EXPECT_EQ(table.GetRowsScrolled(), most);
  const Rect frame = table.GetFrameRect();
  auto* first = dynamic_cast<CB_RowItem*>(
      table.ItemAtPortPoint(Point{SInt16(frame.top + 5), SInt16(frame.left + 40)}));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(std::string(first->GetName()), std::string(1, char('a' + most)));
}

TEST_F(BinWindowTest, DroppedFilesBecomeClipsOneUndoStepEachAndRefusalsTakeTheWholeDrag) {
  AddClip("existing", 2);
  Open();
  const std::string movie = Copy("anim.mov", "shot.mov");
  const std::string still = Copy("still.pict", "plate.pict");
  const std::string frame = Copy("seq0001.png", "frame.png");
  const std::string project = mDir.Path("other.cpj");
  const std::string unknown = mDir.Path("notes.xyz");
  std::filesystem::copy_file(kFootage + "/README.md", unknown);
  std::filesystem::copy_file(kFootage + "/README.md", project);

  struct Refused {
    std::vector<std::string> paths;
    const char* why;
  } refused[] = {
      {{project}, "a project file"},
      {{unknown}, "a type the file-type table does not know"},
      {{movie, project}, "one refused item refuses the drag"},
      {{}, "nothing to take"},
  };
  for (const Refused& r : refused) {
    EXPECT_FALSE(Table().DragIsAcceptable(FileDrag(r.paths))) << r.why;
    EXPECT_FALSE(Table().ReceiveDragItems(FileDrag(r.paths))) << r.why;
  }
  EXPECT_EQ(Table().CountRows(), 1);

  const SDragData three = FileDrag({movie, still, frame});
  ASSERT_TRUE(Table().DragIsAcceptable(three));
  EXPECT_TRUE(Table().ReceiveDragItems(three));
  EXPECT_EQ(Table().CountRows(), 4);
  EXPECT_EQ(mDoc->GetUndoAttachment()->GetStack().CountActions(), 3);
  EXPECT_EQ(Selected(), "frame.png") << "the last one dropped ends selected";
  EXPECT_FALSE(Table().DragIsAcceptable(FileDrag({still}))) << "already a clip of the project";

  auto* row = dynamic_cast<CB_ClipItem*>(Table().GetFirstSelectedItem());
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->GetFileSize(), std::filesystem::file_size(frame));
  EXPECT_STRNE(row->GetTypeName(), "");
  mDoc->GetUndoAttachment()->GetStack().Undo();
  EXPECT_EQ(Table().CountRows(), 3) << "undo takes the last clip out again";
}

TEST_F(BinWindowTest, ADoubleClickOnARowOpensTheClipAndShiftAsksForItsSettingsInstead) {
  AddClip("a", 1);
  Open();
  CRowItem* row = Table().GetItemAt(1);
  SMouseDownEvent event{};
  row->DoubleClick(STableCell{1, kBinColumnName}, event);
  ASSERT_EQ(gOpened.size(), 1u);
  EXPECT_EQ(gOpened[0].GetClip()->GetName(), "a");
  event.macEvent.modifiers = shiftKey;
  row->DoubleClick(STableCell{1, kBinColumnName}, event);
  EXPECT_EQ(gOpened.size(), 1u) << "Shift asks for the clip's settings instead";
}

// Compositions get rows beside the clips, from the project and as they come; a double click
// opens the row's own composition; Delete removes it as one undo step, which brings it back.
TEST_F(BinWindowTest, CompositionRowsFollowTheProjectOpenTheirOwnWindowAndDeleteUndoably) {
  const std::vector<std::string>& opened = gOpenedCompositions;
  auto addComposition = [this](const char* name, SInt32 frames) {
    auto* comp = new CorvaxCompGraph();
    comp->SetName(name);
    comp->SetBounds(Rect{0, 0, 240, 320});
    comp->SetDuration(frames);
    mDoc->GetProject()->AddComposition(comp);
    return comp;
  };
  AddClip("plate", 4);
  addComposition("Comp A", 30);
  Open();
  const ObjectID b = addComposition("Comp B", 12)->GetObjectID();
  EXPECT_EQ(Names(), "Comp A Comp B plate");
  EXPECT_EQ(Selected(), "Comp B") << "a new composition's row is selected";
  auto* row = dynamic_cast<CB_CompItem*>(Table().GetItemAt(2));
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->GetFrameCount(), 12);
  EXPECT_STREQ(row->GetTypeName(), "Composition");
  Str255 text;
  row->GetSizeText(text);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(text + 1), text[0]), "320 x 240");
  row->GetDepthText(text);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(text + 1), text[0]), "Millions");

  SMouseDownEvent event{};
  Table().GetItemAt(1)->DoubleClick(STableCell{1, kBinColumnName}, event);
  row->DoubleClick(STableCell{2, kBinColumnName}, event);
  EXPECT_EQ(opened, (std::vector<std::string>{"Comp A", "Comp B"}));

  EXPECT_TRUE(Table().HandleKeyPress(Key(127)));
  EXPECT_EQ(Names(), "Comp A plate");
  EXPECT_EQ(mDoc->GetProject()->FindComposition(b), nullptr);
  EXPECT_EQ(Selected(), "plate") << "the selection moves to the row below";
  UndoStack& stack = mDoc->GetUndoAttachment()->GetStack();
  ASSERT_EQ(stack.CountActions(), 1) << "one undo step";
  stack.Undo();
  EXPECT_EQ(Names(), "Comp A Comp B plate");
  EXPECT_EQ(Selected(), "Comp B");
  EXPECT_NE(mDoc->GetProject()->FindComposition(b), nullptr);
}

// The popup a right click built, and the item chosen from it (0: cancelled).
class ChoosingTracker : public ContextMenuTracker {
 public:
  CommandT Track(const SContextMenu& menu, Point) override {
    shown = menu;
    ++popups;
    return choice;
  }
  SContextMenu shown;
  int popups = 0;
  CommandT choice = 0;
};

// Stands at the top of the document's chain: records the commands that reach it with their
// parameter, and reports only the `enabled` ones as carried out.
class CommandRecorder : public LAttachment {
 public:
  static constexpr CommandT kWatched[] = {102, 1280, 1281, 1282, 1283, 1285, 1286, 7010, 7060};
  std::vector<CommandT> enabled;
  struct Obeyed {
    CommandT command;
    void* ioParam;
    const Clip* clip;  // of the clip commands' ClipRef, which lives only as long as the menu
  };
  std::vector<Obeyed> obeyed;

 protected:
  void ExecuteSelf(MessageT message, void* ioParam) override {
    SetExecuteHost(true);
    if (message == msg_CommandStatus) {
      auto* status = static_cast<SCommandStatus*>(ioParam);
      *status->enabled = std::count(enabled.begin(), enabled.end(), status->command) > 0;
      SetExecuteHost(false);
    } else if (std::count(std::begin(kWatched), std::end(kWatched), message) > 0) {
      const bool clipCommand = (message >= 1280 && message <= 1283) || message == 1286;
      obeyed.push_back({CommandT(message), ioParam,
                        clipCommand && ioParam != nullptr
                            ? static_cast<const ClipRef*>(ioParam)->GetClipOrNull()
                            : nullptr});
      SetExecuteHost(false);
    }
  }
};

// "text" for a command item, "-" for a separator, "(text)" for a greyed item.
std::string MenuTexts(const SContextMenu& menu) {
  std::string texts;
  for (const SContextMenu::Item& item : menu.items) {
    if (!texts.empty()) texts += " | ";
    texts += item.separator ? "-" : item.enabled ? item.text : "(" + item.text + ")";
  }
  return texts;
}

// A right click (the Control flag) on a clip row shows the clip's items, on a composition row the
// composition's, below the rows the bin's; items the chain cannot carry out are greyed; the chosen
// command reaches the document with the row's own object, and the selection stays as it was.
TEST_F(BinWindowTest, RightClicksShowTheRowsMenuWhoseCommandsGoWithTheRowsObject) {
  ChoosingTracker tracker;
  mLent.Lend<ContextMenuTracker>(&tracker);
  Clip* dirty = AddClip("dirty", 2);
  Clip* plate = AddClip("plate", 2);
  PaintPattern(dirty->GetFrame(1), 3);
  auto* comp = new CorvaxCompGraph();
  comp->SetName("Comp A");
  mDoc->GetProject()->AddComposition(comp);
  Open();
  auto* recorder = new CommandRecorder();
  recorder->enabled = {102, 1285, 1282, 1283, 1286, 7010};
  mDoc->AddAttachment(recorder);
  ASSERT_EQ(Names(), "Comp A dirty plate");
  Table().GetItemAt(1)->Select();

  const std::string clipItems =
      "Load Frames... | Import... | (Replace Footage...) | - | Clip Settings... | "
      "Clip Proxy Settings...";
  struct Case {
    SInt32 row;  // past the last row: the empty space below them
    CommandT choice;
    std::string items;
    void* object;  // what the chosen command carries; the clip rows' clip is checked by name
    const char* clip;
  } cases[] = {
      {3, 1282, clipItems, nullptr, "plate"},
      {3, 1286, clipItems, nullptr, "plate"},
      {2, 1283,
       "Load Frames... | Import... | (Replace Footage...) | (Revert Clip...) | - | "
       "Clip Settings... | Clip Proxy Settings...",
       nullptr, "dirty"},
      {3, 1285, clipItems, nullptr, nullptr},
      {1, 7010, "Composite Settings... | (Render Composite...)", comp, nullptr},
      {5, 102, "New Clip... | Import...", nullptr, nullptr},
      {5, 0, "New Clip... | Import...", nullptr, nullptr},
  };
  for (const Case& c : cases) {
    recorder->obeyed.clear();
    tracker.choice = c.choice;
    const Rect frame = Table().GetFrameRect();
    SMouseDownEvent event{};
    event.whereWindow = Point{SInt16(frame.top + 20 * (c.row - 1) + 10), SInt16(frame.left + 60)};
    event.macEvent.what = 1;
    event.macEvent.modifiers = controlKey;
    event.macEvent.when = mTicks += 100;
    const int popups = tracker.popups;
    mWindow->HandleClick(event);
    ASSERT_EQ(tracker.popups, popups + 1) << "row " << c.row;
    EXPECT_EQ(MenuTexts(tracker.shown), c.items) << "row " << c.row;
    EXPECT_EQ(Selected(), "Comp A") << "the right click on row " << c.row << " kept the selection";
    if (c.choice == 0) {
      EXPECT_TRUE(recorder->obeyed.empty()) << "cancelled";
      continue;
    }
    ASSERT_EQ(recorder->obeyed.size(), 1u) << c.choice;
    const CommandRecorder::Obeyed& sent = recorder->obeyed[0];
    EXPECT_EQ(sent.command, c.choice);
    if (c.clip != nullptr) {
      ASSERT_NE(sent.clip, nullptr) << c.choice << " carries no clip";
      EXPECT_EQ(sent.clip->GetName(), c.clip) << c.choice;
    } else {
      EXPECT_EQ(sent.ioParam, c.object) << c.choice;
    }
  }
  EXPECT_EQ(plate->GetName(), "plate");

  // The menu bar's Clip Settings, Clip Proxy Settings and Replace Footage go the same way for the
  // selected row, and only for a clip row.
  const CommandT sent[][2] = {{1270, 1282}, {1271, 1283}, {1272, 1280}};
  for (const auto& pair : sent) {
    Table().GetItemAt(1)->Select();  // the composition's row
    Boolean enabled = true, usesMark = false;
    UInt16 mark = 0;
    Str255 name;
    Table().FindCommandStatus(pair[0], enabled, usesMark, mark, name);
    EXPECT_FALSE(enabled) << pair[0] << " with a composition row selected";
    Table().GetItemAt(2)->Select();
    Table().FindCommandStatus(pair[0], enabled, usesMark, mark, name);
    EXPECT_TRUE(enabled) << pair[0];
    recorder->obeyed.clear();
    Table().ProcessCommand(pair[0]);
    ASSERT_EQ(recorder->obeyed.size(), 1u) << pair[0];
    EXPECT_EQ(recorder->obeyed[0].command, pair[1]);
    EXPECT_EQ(recorder->obeyed[0].clip, dirty);
  }
  mDoc->RemoveAttachment(recorder);
  delete recorder;
  mLent.Lend<ContextMenuTracker>(nullptr);
}

// The bin's Make Composite wants a clip row selected in a project without a composition.
TEST_F(BinWindowTest, MakeCompositeIsGreyedWhileTheProjectHoldsAComposition) {
  AddClip("plate", 2);
  Open();
  const auto status = [this] {
    Boolean enabled = false, usesMark = false;
    UInt16 mark = 0;
    Str255 name;
    Table().FindCommandStatus(cmd_BinMakeComposite, enabled, usesMark, mark, name);
    return bool(enabled);
  };
  Table().UnselectAllItems();
  EXPECT_FALSE(status()) << "no row selected";
  Table().GetItemAt(1)->Select();
  EXPECT_TRUE(status()) << "the clip's row, no composition";
  auto* comp = new CorvaxCompGraph();
  comp->SetName("Comp A");
  mDoc->GetProject()->AddComposition(comp);
  ASSERT_EQ(Names(), "Comp A plate");
  Table().GetItemAt(2)->Select();
  EXPECT_FALSE(status()) << "the clip's row while the project holds a composition";
}

// A clip row's drag is taken over a composition row only; dropped there, the clip becomes the
// composition's top layer in one undo step and the composition row ends selected.
TEST_F(BinWindowTest, AClipRowDroppedOnACompositionRowBecomesItsTopLayerInOneUndoStep) {
  Clip* plate = AddClip("plate", 2);
  AddClip("sky", 2);
  auto* comp = new CorvaxCompGraph();
  comp->SetName("Comp A");
  mDoc->GetProject()->AddComposition(comp);
  Open();
  ASSERT_EQ(Names(), "Comp A plate sky");
  Table().GetItemAt(3)->Select();
  const Rect frame = Table().GetFrameRect();
  auto rowPoint = [&frame](SInt32 row) {
    return Point{SInt16(frame.top + 20 * (row - 1) + 10), SInt16(frame.left + 60)};
  };
  auto clipDrag = [](const std::vector<UInt8>& bytes, Point at) {
    SDragData drag;
    drag.items.push_back(SDragItem{kClipRowDragFlavor, bytes});
    drag.fromThisProgram = true;
    drag.dropWhere = at;
    return drag;
  };
  const auto id = EncodeClipRowDrag(plate->GetObjectID());
  const std::vector<UInt8> plateBytes(id.begin(), id.end());
  SDragData withFile = clipDrag(plateBytes, rowPoint(1));
  withFile.items.push_back(FileDrag({Copy("still.pict", "plate.pict")}).items[0]);
  struct Refused {
    SDragData drag;
    const char* why;
  } refused[] = {
      {clipDrag(plateBytes, rowPoint(3)), "over a clip row"},
      {clipDrag(plateBytes, rowPoint(5)), "below the rows"},
      {clipDrag({1, 2, 3}, rowPoint(1)), "data that is no clip row's"},
      {withFile, "a file with it"},
  };
  for (Refused& r : refused) {
    EXPECT_FALSE(Table().DragIsAcceptable(r.drag)) << r.why;
    EXPECT_FALSE(Table().ReceiveDragItems(r.drag)) << r.why;
  }
  EXPECT_EQ(comp->GetNodeGraph().GetLayerCount(), 0);

  // Framed while the drag is over the composition row, and only then.
  SDragData drag = clipDrag(plateBytes, rowPoint(3));
  Table().EnterDropArea(drag);
  EXPECT_EQ(Table().GetDropTargetRow(), nullptr);
  Table().InsideDropArea(rowPoint(1));
  EXPECT_EQ(Table().GetDropTargetRow(), Table().GetItemAt(1));
  Table().InsideDropArea(rowPoint(2));
  EXPECT_EQ(Table().GetDropTargetRow(), nullptr);
  Table().InsideDropArea(rowPoint(1));
  drag.dropWhere = rowPoint(1);
  ASSERT_TRUE(Table().DragIsAcceptable(drag));
  EXPECT_TRUE(Table().ReceiveDragItems(drag));
  EXPECT_EQ(Table().GetDropTargetRow(), nullptr) << "the frame goes with the drop";
  NodeGraph& graph = comp->GetNodeGraph();
  ASSERT_EQ(graph.GetLayerCount(), 1);
  EXPECT_EQ(graph.GetLayer(0).GetName(), "plate");
  EXPECT_EQ(graph.GetSelectedLayers(), std::vector<CompLayer*>{&graph.GetLayer(0)});
  EXPECT_EQ(Selected(), "Comp A");
  UndoStack& stack = mDoc->GetUndoAttachment()->GetStack();
  ASSERT_EQ(stack.CountActions(), 1) << "one undo step";
  EXPECT_TRUE(Table().ReceiveDragItems(drag));
  ASSERT_EQ(graph.GetLayerCount(), 2);
  EXPECT_EQ(graph.GetSelectedLayers(), std::vector<CompLayer*>{&graph.GetLayer(1)})
      << "the new top layer is the only one selected";
  stack.Undo();
  EXPECT_EQ(graph.GetLayerCount(), 1) << "undo takes the second layer away";
  stack.Undo();
  EXPECT_EQ(graph.GetLayerCount(), 0);
}

TEST_F(BinWindowTest, TheInfoPaneStepsTheSelectedClipsFramesWithinItsRange) {
  AddClip("long", 8, 4);  // frames 4 to 11
  AddClip("short", 3);
  Open();
  CB_InfoView& info = *mWindow->GetRootView()->GetInfo();
  auto* number = dynamic_cast<CB_FrameCaption*>(info.FindPaneByID(kInfoFrameNumberPane));
  auto* label = dynamic_cast<RubText*>(info.FindPaneByID(kInfoFrameLabelPane));
  auto* previous = dynamic_cast<LControl*>(info.FindPaneByID(kInfoPreviousPane));
  auto* next = dynamic_cast<LControl*>(info.FindPaneByID(kInfoNextPane));
  ASSERT_TRUE(number && label && previous && next);
  auto select = [&](const char* name) {
    for (SInt32 row = 1; row <= Table().CountRows(); ++row)
      if (std::string(static_cast<CB_RowItem*>(Table().GetItemAt(row))->GetName()) == name)
        Table().GetItemAt(row)->Select();
  };
  select("long");
  EXPECT_EQ(info.GetFrame(), 4) << "frame 1 lies before the range: its first frame";
  EXPECT_EQ(number->GetValue(), 4);
  EXPECT_EQ(label->GetMin(), 4);
  EXPECT_EQ(label->GetMax(), 11);
  EXPECT_TRUE(label->IsEnabled() && previous->IsEnabled() && next->IsEnabled());

  struct Step {
    LControl* arrow;
    SInt32 frame;
  } steps[] = {
      {previous, 4},  // at the first frame: nothing
      {next, 5},     {next, 6}, {previous, 5}, {next, 6},
  };
  for (const Step& s : steps) {
    s.arrow->BroadcastValueMessage();
    EXPECT_EQ(info.GetFrame(), s.frame);
    EXPECT_EQ(number->GetValue(), s.frame);
  }
  // The label's drag writes the number; its release makes it the frame.
  number->SetValue(11);
  label->BroadcastMessage(msg_InfoFrameDragged, nullptr);
  EXPECT_EQ(info.GetFrame(), 11);
  next->BroadcastValueMessage();
  EXPECT_EQ(info.GetFrame(), 11) << "at the last frame: nothing";

  select("short");
  EXPECT_EQ(info.GetFrame(), 3) << "past the short clip's range: its last frame";
  select("long");
  EXPECT_EQ(info.GetFrame(), 4) << "clamped again into the long clip's range";
  next->BroadcastValueMessage();
  select("short");
  EXPECT_EQ(info.GetFrame(), 3);
  next->BroadcastValueMessage();
  select("long");
  EXPECT_EQ(info.GetFrame(), 4);

  Table().UnselectAllItems();
  EXPECT_EQ(info.GetRow(), nullptr);
  Str255 text;
  number->GetDescriptor(text);
  EXPECT_EQ(text[0], 0) << "no number without a row";
  EXPECT_FALSE(label->IsEnabled() || previous->IsEnabled() || next->IsEnabled());
  next->BroadcastValueMessage();
  EXPECT_EQ(info.GetFrame(), 4) << "the arrows do nothing without a row";
}

// A change of the shown clip's frame (a stroke, a dropped picture, an undo) renders the thumbnail
// again; a change of another frame, or of another clip, leaves it.
TEST_F(BinWindowTest, TheInfoPaneRendersItsThumbnailAgainWhenTheShownFrameChanges) {
  Clip* shown = AddClip("shown", 4);
  Clip* other = AddClip("other", 4);
  Open();
  CB_InfoView& info = *mWindow->GetRootView()->GetInfo();
  for (SInt32 row = 1; row <= Table().CountRows(); ++row)
    if (std::string(static_cast<CB_RowItem*>(Table().GetItemAt(row))->GetName()) == "shown")
      Table().GetItemAt(row)->Select();
  ASSERT_EQ(info.GetFrame(), 1);
  const struct {
    Clip* clip;
    SInt32 first, last;
    bool rendersAgain;
  } cases[] = {
      {shown, 1, 1, true}, {shown, 2, 4, false}, {shown, 1, 4, true}, {other, 1, 1, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.clip->GetName()) + " " + std::to_string(c.first));
    info.Draw(nullptr);
    ASSERT_TRUE(info.IsThumbnailValid());
    ClipChangedArea area{0, 0, 64, 48, c.first, c.last};
    c.clip->BroadcastMessage(msg_ClipFramesChanged, &area);
    EXPECT_EQ(info.IsThumbnailValid(), !c.rendersAgain);
  }
  // Unselected, the pane shows no clip and hears no more of it.
  Table().UnselectAllItems();
  ASSERT_EQ(info.GetRow(), nullptr);
  EXPECT_FALSE(shown->HasListener(&info));
}

TEST_F(BinWindowTest, AClipsPreviewFitsItsFrameIntoThePortOnBlackAndItsDepthIsNamed) {
  const RGBColor red{0xFFFF, 0, 0};
  AddClip("wide", 2, 1, Rect{0, 0, 20, 40}, red);  // 2:1 into 80 x 60: bars of 10 rows
  Open();
  auto* row = dynamic_cast<CB_ClipItem*>(Table().GetItemAt(1));
  ASSERT_NE(row, nullptr);
  GrPortPtr port;
  GraphicPort::NewOffscreen(port, Rect{0, 0, 60, 80}, kPixelFormatBGRA, 0, 0);
  ASSERT_TRUE(row->DrawPreview(1, port));
  const std::vector<UInt8> bytes = PortBytes(port);
  auto redAt = [&](int x, int y) { return int(bytes[size_t(y * 80 + x) * 4 + 2]); };
  struct Probe {
    int x, y, red;
  } probes[] = {{40, 0, 0},    {40, 9, 0},  {40, 10, 255}, {0, 30, 255},
                {79, 49, 255}, {40, 50, 0}, {40, 59, 0}};
  for (const Probe& p : probes) EXPECT_EQ(redAt(p.x, p.y), p.red) << p.x << "," << p.y;

  Str255 text;
  row->GetDepthText(text);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(text + 1), text[0]), "Millions (32-bit)");
  row->GetCompressorText(text);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(text + 1), text[0]), "N/A");

  struct Depth {
    int depth;
    bool color;
    const char* text;
  } depths[] = {
      {1, false, "Bitmap"},
      {4, false, "16 Grays"},
      {4, true, "16 Colors"},
      {8, false, "256 Grays"},
      {8, true, "256 Colors"},
      {16, true, "Thousands"},
      {24, true, "Millions (24-bit)"},
      {32, true, "Millions (32-bit)"},
      {40, false, "Millions"},
  };
  for (const Depth& d : depths) {
    GetAppStringCopy(BinDepthStringNumber(d.depth, d.color), text);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(text + 1), text[0]), d.text) << d.depth;
  }
}

std::string Text(const Str255 text) {
  return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
}

// What a save takes from the window comes back in the window of the reopened project: the sort
// column and direction (with the direction button's icon), the selected row and the widths, with
// the header's buttons laid out for them.
TEST_F(BinWindowTest, TheSavedLayoutComesBackInTheWindowOfTheReopenedProject) {
  AddClip("b", 30);
  AddClip("a", 10);
  AddClip("c", 20);
  Open();
  CB_RootView& root = *mWindow->GetRootView();
  Table().SetSortKey(kBinColumnFrames);
  root.ListenToMessage(msg_BinSortDirection, nullptr);
  Table().SelectOnlyItem(Table().GetItemAt(2));
  Table().SetColWidth(kBinColumnName, 150);
  Table().SetColWidth(kBinColumnSource, 75);
  BinWindowState state;
  root.CaptureLayout(state);
  EXPECT_EQ(state.GetSortKey(), kBinColumnFrames);
  EXPECT_TRUE(state.IsReversed());
  EXPECT_EQ(state.GetSelectedRow(), 2);
  EXPECT_EQ(state.GetWidth(0), 150);
  EXPECT_EQ(state.GetWidth(3), 75);
  EXPECT_EQ(state.GetScroll(0), 0);

  // Through the file, as the program's windows install the source.
  static CB_RootView* gRoot;
  gRoot = &root;
  // The platform's windows lend the bin window's state to the documents' save.
  BinWindowStateSource binState{[](const ProjectDoc&, BinWindowState& out) {
    gRoot->CaptureLayout(out);
    return true;
  }};
  mLent.Lend(&binState);
  const FSSpec file = mDir.Spec("layout.cpj");
  FSSpec spec = file;
  mDoc->DoAESave(spec, kProjectFileType);
  mLent.Lend<BinWindowStateSource>(nullptr);
  delete mDoc;
  mDoc = ProjectDoc::OpenFile(file, &mApp);
  ASSERT_TRUE(mDoc->GetBinWindowState().HasLayout());
  Open();
  mWindow->GetRootView()->ApplyLayout(mDoc->GetBinWindowState());
  EXPECT_EQ(Table().GetSortKey(), kBinColumnFrames);
  EXPECT_TRUE(Table().IsSortDescending());
  EXPECT_EQ(Names(), "b c a");
  EXPECT_EQ(Selected(), "c");
  EXPECT_EQ(Table().GetColWidth(kBinColumnName), 150);
  EXPECT_EQ(Table().GetColWidth(kBinColumnSource), 75);
  CB_RowTableHeader& header = *mWindow->GetRootView()->GetHeader();
  EXPECT_EQ(header.FindColumnButton(kBinColumnFrames)->GetValue(), 1) << "the sorted column";
  EXPECT_EQ(header.FindColumnButton(kBinColumnName)->GetWidth(), 149);
  EXPECT_EQ(header.FindColumnButton(kBinColumnSource)->GetWidth(), 74);
  auto* direction = dynamic_cast<CBevelButton*>(mWindow->FindPaneByID(kBinSortDirectionPane));
  ASSERT_NE(direction, nullptr);
  EXPECT_EQ(direction->GetIconID(), 24005) << "Sort Big To Small";

  // A saved row past the end selects none; row 0 leaves the newest row selected.
  BinWindowState shorter = mDoc->GetBinWindowState();
  shorter.SetSelectedRow(4);
  mWindow->GetRootView()->ApplyLayout(shorter);
  EXPECT_EQ(Selected(), "(none)");
  Table().SelectOnlyItem(Table().GetItemAt(1));
  shorter.SetSelectedRow(0);
  mWindow->GetRootView()->ApplyLayout(shorter);
  EXPECT_EQ(Selected(), "b");
}

// A press on a resizable button's grip drags its column's edge: the width follows the mouse
// within the column's limits and the header's end, the last column fills the rest, and the
// button is not pressed (the sort stays). Elsewhere, and on the fixed columns, a press sorts.
TEST_F(BinWindowTest, AHeaderButtonsGripResizesItsColumnWithinItsLimits) {
  AddClip("a", 10);
  Open();
  mWindow->ResizeFrameBy(347, 70);  // every column in sight, the Type column 190 wide
  CB_RowTableHeader& header = *mWindow->GetRootView()->GetHeader();
  auto grip = [&](SInt32 column) {
    const Rect r = header.FindColumnButton(column)->GetFrameRect();
    return Point{SInt16(r.top + 5), SInt16(r.right - 5)};
  };
  auto press = [&](Point at) {
    SMouseDownEvent event{};
    event.whereWindow = at;
    event.macEvent.what = 1;
    event.macEvent.when = mTicks += 100;
    mWindow->HandleClick(event);
  };
  auto drag = [&](Point from, SInt16 dh, SInt16 back = 0) {
    uitest::ScriptedMouse mouse({{SInt16(from.h + dh / 2), from.v, 0},
                                 {SInt16(from.h + dh), from.v, 0},
                                 {SInt16(from.h + dh + back), from.v, 0}});
    press(from);
  };
  const SInt32 typeBefore = Table().GetColWidth(kBinColumnType);
  struct Case {
    SInt32 column;
    SInt16 dh, back;  // the drag, then a move back within the same drag
    SInt32 width;
  } cases[] = {
      {kBinColumnName, -30, 0, 170},
      // Held at the least, 100, 20 pixels before the mouse stopped; 30 back is 30 wider at once.
      {kBinColumnName, -100, 30, 130},
      {kBinColumnName, -500, 0, 100},
      {kBinColumnName, 40, 0, 140},
      {kBinColumnSize, -45, 0, 10},
  };
  for (const Case& c : cases) {
    drag(grip(c.column), c.dh, c.back);
    EXPECT_EQ(Table().GetColWidth(c.column), c.width) << "column " << c.column << " by " << c.dh;
    EXPECT_EQ(header.FindColumnButton(c.column)->GetWidth(), c.width - 1);
    EXPECT_EQ(Table().GetSortKey(), kBinColumnName) << "a resize sorts nothing";
  }
  EXPECT_EQ(Table().GetColWidth(kBinColumnType), typeBefore + 100)
      << "the last column takes what the others gave up";
  // The Dirty column has no grip: its right end sorts.
  press(grip(kBinColumnDirty));
  EXPECT_EQ(Table().GetColWidth(kBinColumnDirty), 20);
  EXPECT_EQ(Table().GetSortKey(), kBinColumnDirty);
  // Past the header's end: held at its right edge.
  const Rect headerFrame = header.GetFrameRect();
  const Rect nameButton = header.FindColumnButton(kBinColumnName)->GetFrameRect();
  drag(grip(kBinColumnName), 2000);
  EXPECT_EQ(Table().GetColWidth(kBinColumnName), headerFrame.right - nameButton.left);
  EXPECT_EQ(Table().GetColWidth(kBinColumnType), 100) << "never narrower than 100";
  // 'asrt' for the last button, which has no column edge of its own to drag.
  auto* last = dynamic_cast<CB_HeaderButton*>(header.FindColumnButton(kBinColumnType));
  ASSERT_NE(last, nullptr);
  try {
    header.ResizeColumn(last);
    ADD_FAILURE() << "the last column resized";
  } catch (const LException& e) {
    EXPECT_EQ(e.GetErrorCode(), kAssertFailedError);
  }
}

// A movie clip's fourth line names the codec of its pictures; other footage and clips without
// footage say "N/A". A composition's picture is its frame as the engine renders it.
TEST_F(BinWindowTest, TheInfoLinesNameAMoviesCompressorAndACompositionShowsItsFrame) {
  FSSpec movie = mDir.Spec("bird.mov");
  Copy("anim.mov", "bird.mov");
  ASSERT_TRUE(mDoc->GetProject()->AddClip(ClipRef(NewClipFromMediaFile(movie))));
  AddClip("plain", 2);
  auto* comp = new CorvaxCompGraph();
  comp->SetName("Comp");
  comp->SetBounds(Rect{0, 0, 30, 80});  // 8:3 into 80 x 60: 15 black rows above and below
  comp->SetDuration(5);
  comp->GetNodeGraph().SetBackgroundFlag(false);
  comp->GetNodeGraph().SetBackgroundColor(RGBColor{0, 0xFFFF, 0});
  mDoc->GetProject()->AddComposition(comp);
  Open();
  EXPECT_EQ(Names(), "bird.mov Comp plain");
  Str255 text;
  auto* movieRow = static_cast<CB_RowItem*>(Table().GetItemAt(1));
  movieRow->GetCompressorText(text);
  Str255 codec;
  const Clip* bird = dynamic_cast<CB_ClipItem*>(movieRow)->GetClipRef().GetClip();
  ASSERT_TRUE(GetCodecName(bird->GetCodecType(), codec));
  EXPECT_EQ(Text(text), Text(codec));
  EXPECT_NE(Text(text), "N/A");
  static_cast<CB_RowItem*>(Table().GetItemAt(3))->GetCompressorText(text);
  EXPECT_EQ(Text(text), "N/A");

  auto* compRow = static_cast<CB_RowItem*>(Table().GetItemAt(2));
  GrPortPtr port;
  GraphicPort::NewOffscreen(port, Rect{0, 0, 60, 80}, kPixelFormatBGRA, 0, 0);
  ASSERT_TRUE(compRow->DrawPreview(1, port));
  const std::vector<UInt8> bytes = PortBytes(port);
  auto greenAt = [&](int x, int y) { return int(bytes[size_t(y * 80 + x) * 4 + 1]); };
  struct Probe {
    int x, y, green;
  } probes[] = {{40, 0, 0}, {40, 14, 0}, {40, 15, 255}, {0, 30, 255}, {79, 44, 255}, {40, 45, 0}};
  for (const Probe& p : probes) EXPECT_EQ(greenAt(p.x, p.y), p.green) << p.x << "," << p.y;
}

}  // namespace

// The Tracker column follows the clip's trackers as the clip announces their change: sorted by
// it, a clip that takes its first tracker goes after the ones without.
TEST_F(BinWindowTest, TheTrackerColumnFollowsTheClipsTrackers) {
  Clip* a = AddClip("a", 1);
  AddClip("b", 1);
  Open();
  auto row = [&](SInt32 r) { return static_cast<CB_RowItem*>(Table().GetItemAt(r)); };
  EXPECT_FALSE(row(1)->HasTracker());
  Table().SetSortKey(kBinColumnTracker);
  EXPECT_EQ(Names(), "a b");
  GetClipTrackers(*a).NewTracker(10, 10);
  EXPECT_FALSE(row(1)->HasTracker()) << "read before the clip said its trackers changed";
  a->BroadcastMessage(msg_ClipTrackersChanged, a);
  EXPECT_EQ(Names(), "b a");
  EXPECT_TRUE(row(2)->HasTracker());
  EXPECT_FALSE(row(1)->HasTracker());
}

// The proxy column is a button: released on it, it switches a usable proxy on and off as an undo
// step; released elsewhere it does nothing; without a proxy, and with Alt, it asks for the proxy
// settings of its own row's clip.
TEST_F(BinWindowTest, TheProxyButtonSwitchesTheProxyOrAsksForItsSettings) {
  Clip* scaled = AddClip("a scaled", 1);
  scaled->SetProxy(false, kProxyScale, Rect{0, 0, 0, 0}, 0.5f);
  Clip* plain = AddClip("b plain", 1);
  Open();
  auto* recorder = new CommandRecorder();
  recorder->enabled = {1283};
  mDoc->AddAttachment(recorder);
  const Rect frame = Table().GetFrameRect();
  auto press = [&](SInt32 row, std::vector<uitest::ScriptedMouse::Sample> moves, UInt16 mods) {
    const Point at{SInt16(frame.top + (row - 1) * CB_RowTable::kRowHeight + 10),
                   SInt16(frame.left + 8)};
    for (auto& m : moves) m = {SInt16(at.h + m.h), SInt16(at.v + m.v), mods};
    uitest::ScriptedMouse mouse(moves);
    SMouseDownEvent event{};
    event.whereWindow = at;
    event.macEvent.what = 1;
    event.macEvent.modifiers = mods;
    event.macEvent.when = mTicks += 100;
    mWindow->HandleClick(event);
  };
  UndoStack& undo = mDoc->GetUndoAttachment()->GetStack();
  press(1, {{0, 0, 0}, {1, 1, 0}}, 0);
  EXPECT_TRUE(scaled->IsProxyActive()) << "a release on the button";
  EXPECT_EQ(undo.CountActions(), 1);
  press(1, {{0, 0, 0}, {0, 200, 0}}, 0);
  EXPECT_TRUE(scaled->IsProxyActive()) << "a release away from the button";
  undo.Undo();
  EXPECT_FALSE(scaled->IsProxyActive());
  EXPECT_TRUE(recorder->obeyed.empty());

  press(2, {{0, 0, 0}}, 0);
  press(1, {{0, 0, 0}}, optionKey);
  ASSERT_EQ(recorder->obeyed.size(), 2u);
  EXPECT_EQ(recorder->obeyed[0].command, 1283);
  EXPECT_EQ(recorder->obeyed[0].clip, plain);
  EXPECT_EQ(recorder->obeyed[1].clip, scaled);
  EXPECT_FALSE(scaled->IsProxyActive()) << "Alt asks and switches nothing";
}
