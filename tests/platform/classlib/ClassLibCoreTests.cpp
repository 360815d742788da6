// The windowless core of the class library: broadcasters, periodicals,
// attachments, commanders, actions, the document protocol and arrays.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/classlib/LAction.h"
#include "platform/classlib/LArray.h"
#include "platform/classlib/LAttachment.h"
#include "platform/classlib/LBroadcaster.h"
#include "platform/classlib/LCommander.h"
#include "platform/classlib/LDocument.h"
#include "platform/classlib/LException.h"
#include "platform/classlib/LPeriodical.h"

namespace {

// Converts a Pascal string, whose first byte holds the length of the text after it, so that it can
// be compared with ordinary strings.
std::string Text(ConstStr255Param s) {
  return std::string(reinterpret_cast<const char*>(s + 1), s[0]);
}

// Several listeners write to one log, so the log shows the order in which they heard a message as
// well as whether they did. The log is held by reference and has to outlive each of them.
class Ear : public LListener {
 public:
  explicit Ear(std::vector<std::string>& log, std::string name)
      : mLog(log), mName(std::move(name)) {}
  // The entry is written before the callback runs, so whatever the callback removes or deletes
  // leaves this listener's own entry in place.
  void ListenToMessage(MessageT message, void* param) override {
    mLog.push_back(mName + ":" + std::to_string(message));
    if (onHear) onHear(message, param);
  }
  std::function<void(MessageT, void*)> onHear;

 private:
  std::vector<std::string>& mLog;
  std::string mName;
};

// The sender and a are held by pointer so that the test can destroy them at chosen moments: a
// during a broadcast, the sender while b is still attached.
TEST(Broadcasting, EitherSideMayGoFirstAndListenersMayLeaveMidBroadcast) {
  std::vector<std::string> log;
  auto sender = std::make_unique<LBroadcaster>();
  auto a = std::make_unique<Ear>(log, "a");
  Ear b(log, "b");
  Ear c(log, "c");
  sender->AddListener(a.get());
  sender->AddListener(&b);
  sender->AddListener(&b);  // kept once
  sender->AddListener(&c);
  EXPECT_EQ(sender->CountListeners(), 3u);
  // b removes c and deletes a while hearing the message: neither hears it after
  // that.
  b.onHear = [&](MessageT m, void*) {
    // Reacts to message 7 alone, so no other message triggers the removals.
    if (m != 7) return;
    sender->RemoveListener(&c);
    // By now a has already heard the message, as the entry "a:7" shows. What this tests is that
    // the broadcast carries on after a listener it has passed disappears, and that c, removed
    // before its turn, is skipped.
    a.reset();
  };
  a->onHear = nullptr;
  sender->BroadcastMessage(7);
  EXPECT_EQ(log, (std::vector<std::string>{"a:7", "b:7"}));
  // Just b is left: c was removed, and the destructor of a took it off the list.
  EXPECT_EQ(sender->CountListeners(), 1u);

  log.clear();
  b.onHear = nullptr;
  {
    // The sender is silent for as long as this object lives, so message 8 is lost; the closing
    // brace turns broadcasting on again.
    StStopBroadcasting quiet(sender.get());
    sender->BroadcastMessage(8);
  }
  // The same silence from the listener's side: b stays attached but misses message 9, so 10 is the
  // single entry in the log.
  b.StopListening();
  sender->BroadcastMessage(9);
  b.StartListening();
  sender->BroadcastMessage(10);
  EXPECT_EQ(log, (std::vector<std::string>{"b:10"}));

  // A dying broadcaster says so and lets its listeners go.
  log.clear();
  // The destructor broadcasts -1 before it lets go of b, which is still listening at that point.
  sender.reset();
  EXPECT_EQ(log, (std::vector<std::string>{"b:-1"}));
  EXPECT_FALSE(b.HasBroadcaster(nullptr));
}

// A periodical that logs its turn and then runs an optional callback, through which a test changes
// the lists in the middle of a pass.
class Task : public LPeriodical {
 public:
  Task(std::vector<std::string>& log, std::string name) : mLog(log), mName(std::move(name)) {}
  void SpendTime(const EventRecord&) override {
    mLog.push_back(mName);
    if (onTime) onTime();
  }
  std::function<void()> onTime;

 private:
  std::vector<std::string>& mLog;
  std::string mName;
};

// The lists of idlers and repeaters belong to the class, not to an object, and are shared by the
// whole process. The test therefore stops its tasks at the end and checks that no idler is left.
TEST(Periodicals, ListsSurviveChangesWhileBeingServed) {
  std::vector<std::string> log;
  EventRecord event{};
  auto a = std::make_unique<Task>(log, "a");
  auto b = std::make_unique<Task>(log, "b");
  Task late(log, "late");
  a->StartIdling();
  b->StartIdling();
  b->StartRepeating();
  a->onTime = [&] {
    b.reset();           // deleted mid-pass: skipped
    late.StartIdling();  // added mid-pass: from the next pass on
  };
  LPeriodical::DevoteTimeToIdlers(event);
  EXPECT_EQ(log, (std::vector<std::string>{"a"}));
  // b was in both lists, and deleting it during the idle pass took it out of the repeaters too.
  EXPECT_EQ(LPeriodical::CountRepeaters(), 0u);
  a->onTime = nullptr;
  log.clear();
  LPeriodical::DevoteTimeToIdlers(event);
  EXPECT_EQ(log, (std::vector<std::string>{"a", "late"}));
  a->StopIdling();
  late.StopIdling();
  EXPECT_EQ(LPeriodical::CountIdlers(), 0u);
}

// The destructor writes to the log as well, which lets a test see which attachments were destroyed
// with their host and in what order.
class Hook : public LAttachment {
 public:
  Hook(std::vector<std::string>& log, MessageT message, bool executeHost, std::string name)
      : LAttachment(message, executeHost), mLog(log), mName(std::move(name)) {}
  ~Hook() override { mLog.push_back("~" + mName); }

 protected:
  // Holds no test of the message: an entry in the log means that the base class found the message
  // to match and called on.
  void ExecuteSelf(MessageT message, void*) override {
    mLog.push_back(mName + ":" + std::to_string(message));
  }

 private:
  std::vector<std::string>& mLog;
  std::string mName;
};

class Host : public LAttachable {};

TEST(Attachments, AnyMessageAndTheExecuteHostAnswer) {
  std::vector<std::string> log;
  // Declared outside the host's block so that it outlives the host, and after the log, which its
  // destructor still writes to.
  Hook unowned(log, 5, true, "u");
  {
    Host host;
    auto* any = new Hook(log, msg_AnyMessage, true, "any");
    // The false makes this attachment answer that the host should not act on the message.
    auto* stop = new Hook(log, 5, false, "stop");
    host.AddAttachment(any);
    host.AddAttachment(stop, any);  // before the first
    // The last argument leaves ownership with the test; the host must not delete an object that
    // lives on the stack.
    host.AddAttachment(&unowned, nullptr, false);
    EXPECT_TRUE(host.ExecuteAttachments(4, nullptr));
    // A single refusal makes the whole answer false, yet the attachments after it still run: the
    // log has "any:5" and "u:5" behind "stop:5".
    EXPECT_FALSE(host.ExecuteAttachments(5, nullptr));
    EXPECT_EQ(log, (std::vector<std::string>{"any:4", "stop:5", "any:5", "u:5"}));
    // Emptied just before the host goes, so that the next check sees the destructor entries alone.
    log.clear();
  }
  // Owned attachments go with the host; the other is only released.
  EXPECT_EQ(log, (std::vector<std::string>{"~stop", "~any"}));
  EXPECT_EQ(unowned.GetOwnerHost(), nullptr);
}

// A commander that handles one command and one key, and hands everything else to the base class.
// That hand-over is what carries a request up the chain; without it a request would end at the
// target.
class Cmd : public LCommander {
 public:
  Cmd(std::vector<std::string>& log, std::string name, LCommander* super)
      : LCommander(super), mLog(log), mName(std::move(name)) {}
  bool ObeyCommand(CommandT command, void* param) override {
    if (command == handles) {
      mLog.push_back(mName + " obeys");
      return true;
    }
    return LCommander::ObeyCommand(command, param);
  }
  void FindCommandStatus(CommandT command, Boolean& enabled, Boolean& usesMark, UInt16& mark,
                         StringPtr name) override {
    if (command == handles) {
      enabled = true;
      return;
    }
    LCommander::FindCommandStatus(command, enabled, usesMark, mark, name);
  }
  bool HandleKeyPress(const EventRecord& event) override {
    // With the default of -1 the comparison is against the largest UInt32, which the keys sent in
    // these tests do not reach.
    if (event.message == UInt32(keyHandled)) {
      mLog.push_back(mName + " key");
      return true;
    }
    return LCommander::HandleKeyPress(event);
  }
  // The default of 0 also matches command 0, so the tests use other numbers for commands that
  // nobody should obey.
  CommandT handles = 0;
  int keyHandled = -1;
  bool quits = true;

 protected:
  // Lets a test make one commander refuse; the log shows who was asked before the refusal.
  bool AttemptQuitSelf(SInt32) override {
    mLog.push_back(mName + " quit?");
    return quits;
  }
  void PutOnDuty(LCommander*) override { mLog.push_back(mName + " on"); }
  void TakeOffDuty() override { mLog.push_back(mName + " off"); }

 private:
  std::vector<std::string>& mLog;
  std::string mName;
};

TEST(Commanders, TargetDutyCommandsKeysAndQuit) {
  std::vector<std::string> log;
  Cmd root(log, "root", nullptr);
  // Subcommanders are created with new because a commander deletes those below it: deleting left
  // further down takes leftLeaf along.
  auto* left = new Cmd(log, "left", &root);
  auto* leftLeaf = new Cmd(log, "leftLeaf", left);
  auto* right = new Cmd(log, "right", &root);
  root.handles = 500;
  left->keyHandled = 'k';

  // Duty starts at the top of the chain and goes down to the new target.
  LCommander::SwitchTarget(leftLeaf);
  EXPECT_EQ(log, (std::vector<std::string>{"root on", "left on", "leftLeaf on"}));
  log.clear();
  LCommander::SwitchTarget(right);
  // Going off duty runs the other way, from the old target up to the first commander shared by
  // both chains. The root belongs to both, so it gets neither call and stays on duty.
  EXPECT_EQ(log, (std::vector<std::string>{"leftLeaf off", "left off", "right on"}));
  EXPECT_TRUE(root.IsOnDuty());
  EXPECT_FALSE(left->IsOnDuty());
  log.clear();

  // The target is right, which does not know command 500; it climbs to root. Command 501 finds no
  // taker on the way and comes back false.
  EXPECT_TRUE(LCommander::DispatchCommand(500));
  EXPECT_FALSE(LCommander::DispatchCommand(501));
  Boolean enabled = false;
  Str255 name = "";
  LCommander::GetCommandStatus(500, enabled, name);
  EXPECT_TRUE(enabled);
  LCommander::GetCommandStatus(501, enabled, name);
  EXPECT_FALSE(enabled);
  // The key has to start below the commander that handles it: leftLeaf passes 'k' up to left. The
  // log is cleared again since the switch itself adds entries.
  LCommander::SwitchTarget(leftLeaf);
  log.clear();
  EventRecord key{};
  key.message = 'k';
  EXPECT_TRUE(LCommander::DispatchKeyPress(key));
  key.message = 'x';
  EXPECT_FALSE(LCommander::DispatchKeyPress(key));
  EXPECT_EQ(log, (std::vector<std::string>{"left key"}));

  // Deleting the target's branch hands the target up.
  log.clear();
  delete left;
  EXPECT_EQ(LCommander::GetTarget(), &root);
  EXPECT_EQ(root.GetSubCommanders().size(), 1u);

  log.clear();
  right->quits = false;
  // Subcommanders are asked before their superior, and the first refusal ends the matter: root is
  // not asked at all. Once right agrees, both appear in the log.
  EXPECT_FALSE(root.AttemptQuit(kSaveOptionAsk));
  EXPECT_EQ(log, (std::vector<std::string>{"right quit?"}));
  right->quits = true;
  log.clear();
  EXPECT_TRUE(root.AttemptQuit(kSaveOptionAsk));
  EXPECT_EQ(log, (std::vector<std::string>{"right quit?", "root quit?"}));
  // The target is kept outside any one object, so it is cleared before root and its branch are
  // destroyed.
  LCommander::SwitchTarget(nullptr);
}

// A watch outlives its commander (deleted alone or with its branch) without dangling, and one
// that ends first is no longer written to when its commander goes.
TEST(Commanders, AWatchForgetsADeletedCommander) {
  std::vector<std::string> log;
  Cmd root(log, "root", nullptr);
  auto* branch = new Cmd(log, "branch", &root);
  auto* leaf = new Cmd(log, "leaf", branch);
  auto* other = new Cmd(log, "other", &root);
  StCommanderWatch onRoot(&root), onBranch(branch), onLeaf(leaf);
  auto early = std::make_unique<StCommanderWatch>(other);
  // The order is the point: this watch ends while its commander is still alive, so deleting the
  // commander next must not write to the freed watch.
  early.reset();
  delete other;
  EXPECT_EQ(onLeaf.Get(), leaf);
  delete branch;
  EXPECT_EQ(onBranch.Get(), nullptr);
  EXPECT_EQ(onLeaf.Get(), nullptr);
  EXPECT_EQ(onRoot.Get(), &root);
  StCommanderWatch none(nullptr);
  EXPECT_EQ(none.Get(), nullptr);
}

// Counts through references to the test's own variables, so the results can be read without
// touching a posted action. The count goes up on redo and down on undo, which makes a doubled step
// visible.
class Counted : public LAction {
 public:
  Counted(int& done, int& finalized) : LAction(0, 0, false), mDone(done), mFinalized(finalized) {}
  void Finalize() override { ++mFinalized; }

 protected:
  void RedoSelf() override { ++mDone; }
  void UndoSelf() override { --mDone; }

 private:
  int& mDone;
  int& mFinalized;
};

TEST(Actions, DoneFlagGuardsRedoAndUndoAndTheTopPerformsPostedOnes) {
  int done = 0, finalized = 0;
  Counted action(done, finalized);
  // Undo before any redo does nothing, otherwise the count would be -1. Likewise the second of the
  // two redos below is ignored and the count stays 1.
  action.Undo();
  EXPECT_EQ(done, 0);
  action.Redo();
  action.Redo();
  EXPECT_EQ(done, 1);
  EXPECT_TRUE(action.IsDone());
  action.Undo();
  EXPECT_EQ(done, 0);
  Str255 redo, undo;
  action.GetDescription(redo, undo);
  EXPECT_EQ(redo[0], 0);

  LCommander top;
  LCommander sub(&top);
  // Nobody below handles the action, so it rises from sub to top, which carries it out and
  // finalizes it at once. The count had returned to 0, so the 1 comes from this action alone.
  sub.PostAction(new Counted(done, finalized));
  EXPECT_EQ(done, 1);
  EXPECT_EQ(finalized, 1);
  sub.SetSuperCommander(nullptr);
}

// Answers the document protocol's questions from a script.
class Answers : public LDocumentQuestions {
 public:
  SInt16 AskSaveChanges(ConstStr255Param caption) override {
    asked.push_back(Text(caption));
    return save;
  }
  bool AskSaveFile(ConstStr255Param, ConstStr255Param, FSSpec& spec) override {
    asked.push_back("put file");
    spec = FSSpec{};
    return fileChosen;
  }
  bool AskRevert(ConstStr255Param question) override {
    asked.push_back(Text(question));
    return revert;
  }
  SInt16 save = kSaveChangesCancel;
  bool fileChosen = false;
  bool revert = false;
  std::vector<std::string> asked;
};

// A document may delete itself while closing, so its life is tracked through a flag owned by the
// test; reading a member of the document would be a use after deletion.
class Doc : public LDocument {
 public:
  Doc(LCommander* super, std::vector<std::string>& log, bool* alive)
      : LDocument(super), mLog(log), mAlive(alive) {
    *mAlive = true;
  }
  ~Doc() override { *mAlive = false; }
  StringPtr GetDescriptor(Str255 out) const override {
    // Five bytes: the length 4 and the four letters of the name.
    std::memcpy(out, "\x04Reel", 5);
    return out;
  }
  void DoSave() override {
    mLog.push_back("save");
    SetModified(false);
  }
  // A document saved under a new name now has a file and no changes, so both flags are set as
  // after a real save.
  void DoAESave(FSSpec&, OSType) override {
    mLog.push_back("save as");
    SetSpecified(true);
    SetModified(false);
  }
  void DoRevert() override { mLog.push_back("revert"); }

 private:
  std::vector<std::string>& mLog;
  bool* mAlive;
};

TEST(Documents, CloseQuitAndRevertAskWhatTheyMust) {
  Answers answers;
  // The questioner is registered globally, so it is removed again further down, before this local
  // object ends.
  SetDocumentQuestions(&answers);
  // The flags describe the document, save and fileChosen the user's answers, closed and done the
  // outcome. A modified document without a file goes through Save As, so fileChosen decides there
  // whether it closes.
  struct Case {
    bool modified, specified;
    SInt16 save;
    bool fileChosen;
    bool closed;
    std::vector<std::string> done;
  } cases[] = {
      {false, false, kSaveChangesCancel, false, true, {}},
      {true, true, kSaveChangesCancel, false, false, {}},
      {true, true, kSaveChangesSave, false, true, {"save"}},
      {true, false, kSaveChangesSave, false, false, {}},  // Save As cancelled:
                                                          // stays open
      {true, false, kSaveChangesSave, true, true, {"save as"}},
      {true, true, kSaveChangesDontSave, false, true, {}},
  };
  LCommander app;
  for (const Case& c : cases) {
    std::vector<std::string> log;
    bool alive = false;
    auto* doc = new Doc(&app, log, &alive);
    doc->SetSpecified(c.specified);
    doc->SetModified(c.modified);
    answers.save = c.save;
    answers.fileChosen = c.fileChosen;
    answers.asked.clear();
    EXPECT_EQ(doc->AttemptClose(false), c.closed);
    EXPECT_EQ(alive, !c.closed);
    EXPECT_EQ(log, c.done);
    // An unmodified document asks nothing, and front() on the empty list would be undefined, hence
    // the condition.
    if (c.modified) {
      EXPECT_EQ(answers.asked.front(), "Save Reel before closing?");
    }
    // A document that stayed open was not deleted by the close and is still owed a delete.
    if (alive) delete doc;
  }

  std::vector<std::string> log;
  bool alive = false;
  auto* doc = new Doc(&app, log, &alive);
  doc->SetModified(true);
  answers.save = kSaveChangesCancel;
  // Quitting reaches the document through the commander chain, so one Cancel there keeps the whole
  // application open.
  EXPECT_FALSE(app.AttemptQuit(kSaveOptionAsk));
  EXPECT_TRUE(alive);
  answers.revert = true;
  answers.asked.clear();
  doc->AttemptRevert();  // never saved: nothing to go back to
  EXPECT_TRUE(answers.asked.empty());
  doc->SetSpecified(true);
  doc->AttemptRevert();
  EXPECT_EQ(answers.asked, (std::vector<std::string>{"Discard All Changes To Reel?"}));
  EXPECT_EQ(log, (std::vector<std::string>{"revert"}));
  answers.save = kSaveChangesDontSave;
  // Giving up the changes lets the quit go through, and the document is deleted on the way.
  EXPECT_TRUE(app.AttemptQuit(kSaveOptionAsk));
  EXPECT_FALSE(alive);
  SetDocumentQuestions(nullptr);

  // Without dialogs every question reads as Cancel: nothing is lost.
  doc = new Doc(&app, log, &alive);
  doc->SetModified(true);
  EXPECT_FALSE(doc->AttemptClose(false));
  delete doc;

  Str255 caption;
  // The literal is split because a hex escape takes every hex digit that follows, and the C of
  // Clip is one. In "\x04Reel" the R is not, so that name needs no split. The false asks for the
  // short caption, without "before closing".
  MakeSaveChangesCaption(reinterpret_cast<ConstStr255Param>("\x04"
                                                            "Clip"),
                         false, caption);
  EXPECT_EQ(Text(caption), "Save Clip?");
}

TEST(Arrays, OneBasedItemsInsertRemoveAndFind) {
  TArray<SInt32> array;
  EXPECT_EQ(array.AddItem(10), 1);
  EXPECT_EQ(array.AddItem(30), 2);
  EXPECT_EQ(array.InsertItemAt(2, 20), 2);
  // index_Last inserts behind the last item, so the new index is the old count plus one, 4. The
  // insertion at 2 had already moved 30 to index 3.
  EXPECT_EQ(array.InsertItemAt(index_Last, 40), 4);
  EXPECT_EQ(array.GetCount(), 4);
  EXPECT_EQ(array[1], 10);
  EXPECT_EQ(array[3], 30);
  SInt32 item = 0;
  // Indexes run from 1 to the count, so 0 and 5 are both outside an array of four; fetching there
  // reports false instead of throwing.
  EXPECT_FALSE(array.FetchItemAt(0, item));
  EXPECT_FALSE(array.FetchItemAt(5, item));
  SInt32 thirty = 30;
  EXPECT_EQ(array.FetchIndexOf(&thirty), 3);
  array.RemoveItemsAt(10, 3);  // more than there are: up to the end
  EXPECT_EQ(array.GetCount(), 2);
  EXPECT_EQ(array.FetchIndexOf(&thirty), index_Bad);
  array.RemoveItemsAt(1, 0);  // an invalid index removes nothing
  EXPECT_EQ(array.GetCount(), 2);
  SInt32 seven = 7;
  // The range asks for five items from index 1 but two exist; the assignment reaches the second
  // and still reports success.
  EXPECT_TRUE(array.AssignItemsAt(5, 1, &seven));
  EXPECT_EQ(array[2], 7);
  // An item size of 0 is refused in the constructor.
  EXPECT_THROW(LArray(0), LException);
}

}  // namespace

// A service is found up the chain, the nearest lender of its type first; a commander moved under
// another chain finds that chain's.
TEST(Commanders, AServiceIsFoundUpTheChainNearestFirst) {
  // Two types with the same contents show that a service is looked up by its type and not by what
  // it holds.
  struct Colour {
    int value;
  };
  struct Keys {
    int value;
  };
  std::vector<std::string> log;
  Cmd root(log, "root", nullptr), other(log, "other", nullptr);
  auto* middle = new Cmd(log, "middle", &root);
  auto* leaf = new Cmd(log, "leaf", middle);
  Colour rootColour{1}, middleColour{2}, otherColour{3};
  Keys rootKeys{4};
  // Sets keep addresses: the checks below compare pointers, so a commander that finds a service
  // gets the lent object itself.
  ServiceSet rootSet, middleSet, otherSet;
  rootSet.Lend(&rootColour);
  rootSet.Lend(&rootKeys);
  middleSet.Lend(&middleColour);
  otherSet.Lend(&otherColour);
  EXPECT_EQ(leaf->FindService<Colour>(), nullptr);
  root.LendServices(&rootSet);
  middle->LendServices(&middleSet);
  other.LendServices(&otherSet);
  EXPECT_EQ(leaf->FindService<Colour>(), &middleColour);
  // The nearest set has no Keys, so the search goes on past middle to root; one lender does not
  // hide services of other types further up.
  EXPECT_EQ(leaf->FindService<Keys>(), &rootKeys);
  EXPECT_EQ(root.FindService<Colour>(), &rootColour);
  // Lending null withdraws the set, and the Colour of root becomes visible again.
  middle->LendServices(nullptr);
  EXPECT_EQ(leaf->FindService<Colour>(), &rootColour);
  // Moving middle takes leaf along. Nothing found under root is remembered: the Colour now comes
  // from other, and Keys, which other does not lend, is gone.
  middle->SetSuperCommander(&other);
  EXPECT_EQ(leaf->FindService<Colour>(), &otherColour);
  EXPECT_EQ(leaf->FindService<Keys>(), nullptr);
}
