// The click, drag and key attachments over the headless backend.
#include <gtest/gtest.h>

#include "platform/classlib/LException.h"
#include "platform/classlib/ServiceSet.h"
#include "tests/ui/UITestSupport.h"
#include "ui/buttons/SimpleControls.h"
#include "ui/rows/Attachments.h"
#include "ui/rows/ContextMenus.h"

using namespace uitest;

namespace {

using Sample = ScriptedMouse::Sample;

// Tests built on this fixture use ControlsFixture's helpers. The plain TEST cases further down
// need none of it, since they only call functions on local data.
class Attachments : public ControlsFixture {};

// A switch that counts its completed clicks.
class CountingSwitch : public LControl {
 public:
  using LControl::LControl;
  // results counts completed clicks, while pressedShows counts only the HotSpotAction calls made
  // with inside true, so showing the switch released again adds nothing.
  int results = 0;
  int pressedShows = 0;
  void HotSpotResult(SInt16) override { ++results; }
  void HotSpotAction(SInt16, bool inside, bool) override { pressedShows += inside ? 1 : 0; }
};

// The expected counts are one per visit, with the press at x = 5 already being a visit to switch
// 0. For the path 15, 5, 15 the visits run 0, 1, 0, 1, which gives {2, 2, 0, 0, 0}. Moving to x =
// 6 and 7 stays in switch 0 and adds no visit.
TEST_F(Attachments, DraggingAcrossSwitchesClicksEachOnceUntilThePointerLeavesThemAll) {
  struct {
    const char* name;
    std::vector<Sample> path;  // x only matters; switches are 10 wide at 0, 10, 20, 30, 40
    std::vector<int> results;
  } const cases[] = {
      {"across all five", {{15, 5, 0}, {25, 5, 0}, {35, 5, 0}, {45, 5, 0}}, {1, 1, 1, 1, 1}},
      {"back over a passed one", {{15, 5, 0}, {5, 5, 0}, {15, 5, 0}}, {2, 2, 0, 0, 0}},
      {"off all of them, then back", {{5, 50, 0}, {5, 5, 0}}, {2, 0, 0, 0, 0}},
      {"moving inside one", {{6, 5, 0}, {7, 6, 0}}, {1, 0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::unique_ptr<CountingSwitch>> switches;
    for (int i = 0; i < 5; ++i)
      switches.push_back(std::make_unique<CountingSwitch>(Info(i * 10, 0, 10, 10), 0, 0, 0, 1));
    auto* drag = new DragClickAttachment;
    switches[0]->AddAttachment(drag);
    // The attachment hangs on switch 0 alone but gets a raw pointer to each of the five, so the
    // switches have to stay alive as long as it is in use.
    for (auto& s : switches) drag->AddControl(s.get());
    // The path must be in place before Click, because the whole drag is played out inside that
    // call and the counts are read as soon as it returns.
    ScriptedMouse mouse(c.path);
    SMouseDownEvent down = Down(5, 5);
    switches[0]->Click(down);
    std::vector<int> results;
    for (auto& s : switches) results.push_back(s->results);
    EXPECT_EQ(results, c.results);
    // Detach before deleting, while the switch is still alive, so that the host is not left
    // holding a pointer to a deleted attachment.
    switches[0]->RemoveAttachment(drag);
    delete drag;
  }
}

TEST_F(Attachments, ADragStartedOnAPaneThatIsNotAControlIsRefused) {
  LPane plain(Info(0, 0, 10, 10));
  auto* drag = new DragClickAttachment;
  plain.AddAttachment(drag);
  SMouseDownEvent down = Down(5, 5);
  // Only an LException carrying 'nilP' passes: a normal return reaches ADD_FAILURE, and an
  // exception of another type escapes this catch and fails the test.
  try {
    plain.Click(down);
    ADD_FAILURE() << "no exception";
  } catch (const LException& e) {
    EXPECT_EQ(e.GetErrorCode(), 'nilP');
  }
}

TEST_F(Attachments, ArrowKeysBecomeMessagesAndOtherKeysGoToTheHost) {
  // Declared before the dialog so that it is destroyed after it, since the dialog's attachment
  // keeps working with this address.
  LMyListener listener;
  std::vector<MessageT> heard;
  listener = LMyListener([&](MessageT m, void*) { heard.push_back(m); });
  LCommander dialog;
  dialog.AddAttachment(new LKeyNavigateAttachment(&listener));
  // Codes 28 to 31 give KeyL, KeyR, KeyU and KeyD in that order. The digit adds no message, so
  // five presses leave four entries.
  for (UInt32 c : {28u, 29u, 30u, 31u, UInt32('5')}) {
    EventRecord key{};
    key.message = c;
    dialog.ProcessKeyPress(key);
  }
  EXPECT_EQ(heard, (std::vector<MessageT>{'KeyL', 'KeyR', 'KeyU', 'KeyD'}));
}

// The filter looks at more than the low byte: 27 alone is passed up, while 0x4700 | 27 has the
// same low byte and counts as an editing key.
TEST(ArrowPassingFilter, ArrowsGoUpDigitsInEditingKeysEdit) {
  struct {
    UInt16 character;
    EKeyStatus status;
  } const cases[] = {
      {'7', keyStatus_Input},     {'a', keyStatus_Reject},
      {8, keyStatus_TEDelete},    {28, keyStatus_PassUp},
      {31, keyStatus_PassUp},     {1, keyStatus_ExtraEdit},
      {127, keyStatus_ExtraEdit}, {0x4700 | 27, keyStatus_ExtraEdit},
      {27, keyStatus_PassUp},     {13, keyStatus_PassUp},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ArrowPassingIntegerFilter(c.character, 0), c.status) << c.character;
}

TEST_F(Attachments, CtrlAndTheKeyPressTheButtonThroughItsDialog) {
  SWindowInfo info;
  info.width = 100;
  info.height = 50;
  LWindow dialog(info, nullptr);
  SPaneInfo pane = Info(0, 0, 60, 20);
  // The superview is what ties the button to the dialog. The key attachment is given no commander
  // of its own, yet must report the dialog as its key commander.
  pane.superView = &dialog;
  auto* dontSave = new CountingSwitch(pane, 0, 0, 0, 1);
  auto* key = new CInternalCmdKeyAttachment('D');
  dontSave->AddAttachment(key);
  EXPECT_EQ(key->GetKeyCommander(), &dialog);
  struct {
    UInt32 character;
    UInt16 modifiers;
    bool enabled;
    int results;
  } const cases[] = {{'d', cmdKey, true, 1},
                     {'D', cmdKey, true, 1},
                     {'d', 0, true, 0},
                     {'x', cmdKey, true, 0},
                     {'d', cmdKey, false, 0}};
  for (const auto& c : cases) {
    // Only results is reset between rows. pressedShows keeps adding up, 1 + 1 + 0 + 0 + 0, which
    // is the 2 expected after the loop.
    dontSave->results = 0;
    // Set on each pass, so no row depends on the state the row before it left behind.
    c.enabled ? dontSave->Enable() : dontSave->Disable();
    EventRecord event{};
    event.message = c.character;
    event.modifiers = c.modifiers;
    dialog.ProcessKeyPress(event);
    EXPECT_EQ(dontSave->results, c.results) << char(c.character) << " " << c.modifiers;
  }
  EXPECT_EQ(dontSave->pressedShows, 2) << "the button showed pressed before acting";
}

TEST_F(Attachments, ClickSelectBroadcastsAndTheCommanderAttachmentTakesTheTarget) {
  LPane name(Info(0, 0, 40, 16));
  auto* select = new CClickSelectAttachment(5010);
  Ear ear;
  select->AddListener(&ear);
  name.AddAttachment(select);
  LCommander table;
  auto* commander = new CCommanderAttachment;
  commander->SetCommander(&table);
  name.AddAttachment(commander);
  SMouseDownEvent down = Down(5, 5);
  name.Click(down);
  // An ASSERT, because the next line indexes the first entry and must not run on an empty list.
  ASSERT_EQ(ear.heard.size(), 1u);
  EXPECT_EQ(ear.heard[0].message, 5010);
  EXPECT_EQ(LCommander::GetTarget(), &table);
  // The target is shared by all commanders and outlives this test, so it is cleared before the
  // local table goes away.
  LCommander::SwitchTarget(nullptr);
}

}  // namespace

namespace {

// Answers the popup with a command of its choosing and keeps what it was shown.
class ChoosingTracker : public ContextMenuTracker {
 public:
  // Lent up the commander's chain for as long as it lives.
  ChoosingTracker(CommandT choice, LCommander& commander) : mCommander(commander), mChoice(choice) {
    // The set is filled before it is lent, so a lookup through the commander finds the tracker
    // from the start.
    mLent.Lend<ContextMenuTracker>(this);
    mCommander.LendServices(&mLent);
  }
  // Takes the set back before mLent is destroyed, so the commander is not left with a dangling
  // pointer.
  ~ChoosingTracker() override { mCommander.LendServices(nullptr); }
  // The choice is returned without checking that the menu offers it, and 0 stands for a cancelled
  // popup. Texts add up over repeated calls, with a separator kept as "-".
  CommandT Track(const SContextMenu& menu, Point) override {
    ++shown;
    for (const auto& item : menu.items) texts.push_back(item.separator ? "-" : item.text);
    return mChoice;
  }
  int shown = 0;
  std::vector<std::string> texts;

 private:
  // A reference that the destructor still uses, so the commander must be declared before the
  // tracker and outlive it.
  LCommander& mCommander;
  ServiceSet mLent;
  CommandT mChoice;
};

class BinMenu : public MenuContextAttachment {
 public:
  using MenuContextAttachment::MenuContextAttachment;
  bool onComposition = false;
  bool nothing = false;
  // The order of adding is the order of the items in the popup, composition before bin. Adding no
  // context at all leaves the click to the host.
  void BuildContexts(const SMouseDownEvent&) override {
    if (nothing) return;
    if (onComposition) AddContext(std::make_unique<CompContext>(nullptr));
    AddContext(std::make_unique<BinContext>());
  }
};

class RecordingCommander : public LCommander {
 public:
  std::vector<CommandT> obeyed;
  bool ObeyCommand(CommandT command, void*) override {
    obeyed.push_back(command);
    // True reports the command as handled, whatever it was.
    return true;
  }
};

class CountingPane : public LPane {
 public:
  using LPane::LPane;
  int clicks = 0;
  // Counts the clicks that get past the attachments to the pane itself.
  void ClickSelf(const SMouseDownEvent&) override { ++clicks; }
};

// Rows whose popup should not appear still carry the choice 102, so a popup shown by mistake would
// turn up in both texts and obeyed. In the cancelled row the choice 0 sends no command, yet the
// host gets no click either.
TEST_F(Attachments, AContextClickShowsTheContextsItemsAndSendsTheChoiceToItsContext) {
  struct {
    const char* name;
    UInt16 modifiers;
    bool onComposition, nothing;
    CommandT choice;
    std::vector<std::string> texts;
    std::vector<CommandT> obeyed;
    int hostClicks;
  } const cases[] = {
      {"plain click passes through", 0, false, false, 102, {}, {}, 1},
      {"bin", controlKey, false, false, 1285, {"New Clip...", "Import..."}, {1285}, 0},
      {"composition first, then the bin",
       controlKey,
       true,
       false,
       7060,
       {"Composite Settings...", "Render Composite...", "New Clip...", "Import..."},
       {7060},
       0},
      {"cancelled: consumed all the same",
       controlKey,
       false,
       false,
       0,
       {"New Clip...", "Import..."},
       {},
       0},
      {"no context: the host takes it", controlKey, false, true, 102, {}, {}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingCommander commander;
    CountingPane table(Info(0, 0, 100, 100));
    auto* menu = new BinMenu(&commander);
    menu->onComposition = c.onComposition;
    menu->nothing = c.nothing;
    table.AddAttachment(menu);
    // Made after the commander it is lent to and before the click that looks it up; both are fresh
    // for each row, so nothing carries over.
    ChoosingTracker tracker(c.choice, commander);
    SMouseDownEvent down = Down(10, 10, c.modifiers);
    table.ContextClick(down);
    EXPECT_EQ(tracker.texts, c.texts);
    EXPECT_EQ(commander.obeyed, c.obeyed);
    EXPECT_EQ(table.clicks, c.hostClicks);
  }
}

// A menu whose commander stands apart from the windows and that hangs on no view (a view's own
// chain of message commanders) finds the popups up the target's chain; without a target, none.
TEST_F(Attachments, AMenuApartFromTheWindowsTracksThroughTheTargetsChain) {
  RecordingCommander apart;
  BinMenu menu(&apart);
  LCommander root;
  LCommander target(&root);
  ChoosingTracker tracker(1285, root);
  // The tracker is lent to root, one step above the target, so the lookup has to climb. The choice
  // 1285 still goes to the menu's own commander, not to the target.
  LCommander::SwitchTarget(&target);
  EXPECT_TRUE(menu.ShowContextMenu(Down(10, 10, controlKey)));
  EXPECT_EQ(tracker.shown, 1);
  EXPECT_EQ(apart.obeyed, std::vector<CommandT>{1285});
  // With no target the menu finds no tracker: the call still returns true, but the shown and
  // obeyed counts stay at 1. Clearing it also keeps the shared target from pointing at a dead
  // local.
  LCommander::SwitchTarget(nullptr);
  EXPECT_TRUE(menu.ShowContextMenu(Down(10, 10, controlKey))) << "shown and cancelled";
  EXPECT_EQ(tracker.shown, 1);
  EXPECT_EQ(apart.obeyed.size(), 1u);
}

// Insert positions count the items that come before: "b" at 0, then "a" at 0 gives a, b; 99 is
// clamped to the end, giving a, b, d; the separator at 2 gives a, b, -, d. CheckItem counts from
// one, so 4 marks items[3].
TEST(ContextMenuItems, InsertionClampsAndChecksCountFromOne) {
  SContextMenu menu;
  MenuContext::AddCommand(menu, 0, 2, "b");
  MenuContext::AddCommand(menu, 0, 1, "a");
  MenuContext::AddCommand(menu, 99, 4, "d");
  MenuContext::AddSeparator(menu, 2);
  MenuContext::CheckItem(menu, 4);
  MenuContext::CheckItem(menu, 9);  // outside: nothing
  ASSERT_EQ(MenuContext::CountMenuItems(menu), 4);
  EXPECT_EQ(menu.items[0].text, "a");
  EXPECT_TRUE(menu.items[2].separator);
  EXPECT_EQ(menu.items[3].command, 4);
  EXPECT_TRUE(menu.items[3].checked);
}

}  // namespace
