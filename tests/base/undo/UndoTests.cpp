// The undo stack, its commander and attachment, and the Edit menu's texts,
// against the program's own message strings (the resource file appended to this
// test program).
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/AppStrings.h"
#include "base/PStrings.h"
#include "base/undo/UndoCommander.h"
#include "platform/classlib/LException.h"
#include "platform/classlib/ServiceSet.h"
#include "platform/toolbox/Files.h"
#include "platform/toolbox/Resources.h"
#include "tests/base/ExecutablePath.h"

namespace {

// Records every Redo, Undo and deletion in one shared log as "+name", "-name",
// "~name".
struct Log {
  // Steps append to this in the order things happen, so one string comparison checks both what was
  // called and in what order, deletions included.
  std::vector<std::string> entries;
  std::string Joined() const {
    std::string s;
    // The space goes in front of an entry only when something is already there, so the result has
    // no leading or trailing blank: "+A", "-A" gives "+A -A", and an empty log gives "".
    for (const std::string& e : entries) s += (s.empty() ? "" : " ") + e;
    return s;
  }
};

// An action that changes nothing but the log. Because its destructor logs too, the log passed in
// has to outlive every stack or commander that may still own a step.
class Step : public UndoAction {
 public:
  Step(Log& log, std::string name, bool alreadyDone = false)
      : mLog(log), mName(std::move(name)), mAlreadyDone(alreadyDone) {}
  ~Step() override { mLog.entries.push_back("~" + mName); }
  bool CanRedo() const override { return canRedo; }
  bool CanUndo() const override { return true; }
  bool IsAlreadyDone() const override { return mAlreadyDone; }
  void Redo() override {
    // Thrown before the entry is added, so a redo that fails leaves no "+name" behind and the log
    // shows just the redos that finished.
    if (throwOnRedo) ThrowLException(-1);
    mLog.entries.push_back("+" + mName);
  }
  void Undo() override { mLog.entries.push_back("-" + mName); }
  void GetDescription(std::string& out) const override { out = mName; }
  // A fixed cost per step, so that a group's total can be predicted: three steps make 30.
  UInt32 GetMemoryCost() const override { return 10; }

  // Public so that a test can change them on a step it has already handed to a stack or is about
  // to post.
  bool canRedo = true;
  bool throwOnRedo = false;

 private:
  Log& mLog;
  std::string mName;
  bool mAlreadyDone;
};

class UndoTest : public ::testing::Test {
 protected:
  // The menu texts are read from resources appended to this executable, so the running program
  // opens itself as a resource file, read-only. If either step fails, the assertion returns early
  // and names the path it tried.
  static void SetUpTestSuite() {
    FSSpec spec;
    std::string path = GetExecutablePath();
    ASSERT_EQ(FSMakeFSSpecFromPath(path.c_str(), &spec), noErr) << path;
    sResources = FSpOpenResFile(&spec, fsRdPerm);
    ASSERT_NE(sResources, kResFileNotOpened) << path;
  }
  static void TearDownTestSuite() {
    FreeAppStrings();
    // When the set-up stopped before opening the file, this is still the initial kResFileNotOpened
    // and there is nothing to close.
    if (sResources != kResFileNotOpened) CloseResFile(sResources);
  }

 public:
  // Hands out a bare pointer: a stack that accepts the step owns it from then on. Where a push or
  // post throws without taking the step, the test has to delete it.
  Step* NewStep(const std::string& name, bool done = false) { return new Step(log, name, done); }
  void Push(UndoStack& stack, std::initializer_list<const char*> names) {
    // Each push performs its step, so {"A", "B", "C"} starts the log with "+A +B +C" and leaves
    // the position at 2.
    for (const char* n : names) stack.PushAction(NewStep(n));
  }

  Log log;
  static SInt16 sResources;
};

SInt16 UndoTest::sResources = kResFileNotOpened;

// One table for the stack's edge cases: a script of operations on a fresh
// stack, then the log of what the actions saw and the positions that remain.
TEST_F(UndoTest, StackEdgeCases) {
  // The expected log covers what happens while the stack is alive. The expected current is the
  // index of the last done action, with -1 for none.
  struct Case {
    const char* name;
    std::function<void(UndoTest&, UndoStack&)> script;
    const char* log;
    SInt32 count;
    SInt32 current;
  };
  // Mirrors a single Undo key that flips between two states. Redo is tried first, so after undos
  // it brings everything back; otherwise it goes back to the mark if there is one, and failing
  // that undoes one step.
  auto toggle = [](UndoStack& s) {
    if (s.CanRedo()) {
      s.RedoAll();
    } else if (s.CanUndo()) {
      if (s.CanUndoToMark()) {
        s.UndoToMark();
      } else {
        s.Undo();
      }
    }
  };
  const Case cases[] = {
      {"push performs unless already done",
       [](UndoTest& t, UndoStack& s) {
         s.PushAction(t.NewStep("A"));
         // B is stored without being performed, which is why the log has no "+B" although the
         // position moves to 1.
         s.PushAction(t.NewStep("B", true));
       },
       "+A", 2, 1},
      {"two undos, then a push deletes both newest first after performing",
       [](UndoTest& t, UndoStack& s) {
         t.Push(s, {"A", "B", "C"});
         s.Undo();
         s.Undo();
         // D is performed while C and B still exist, and they are deleted afterwards. This order
         // is what lets a failed redo leave the undone actions in place.
         s.PushAction(t.NewStep("D"));
       },
       "+A +B +C -C -B +D ~C ~B", 2, 1},
      {"undo A B then toggle redoes all, toggle undoes to the mark",
       [toggle](UndoTest& t, UndoStack& s) {
         t.Push(s, {"A", "B", "C"});
         s.Undo();
         s.Undo();
         // With A done and B, C undone, RedoAll performs B and C and marks position 0, where it
         // started. The next toggle undoes C and B back to that mark and sets the mark to 3, the
         // count; the third performs B and C again and ends at position 2.
         toggle(s);
         EXPECT_EQ(s.GetMarkPosition(), 0);
         toggle(s);
         EXPECT_EQ(s.GetMarkPosition(), s.CountActions());
         toggle(s);
       },
       "+A +B +C -C -B +B +C -C -B +B +C", 3, 2},
      {"the toggle after one push, three times: undone",
       [toggle](UndoTest& t, UndoStack& s) {
         t.Push(s, {"A"});
         // No mark can be undone to after a single push, so the first toggle is a plain undo. An
         // odd number of toggles ends undone at -1, an even number ends done at 0.
         for (int i = 0; i < 3; ++i) toggle(s);
       },
       "+A -A +A -A", 1, -1},
      {"the toggle after one push, four times: done",
       [toggle](UndoTest& t, UndoStack& s) {
         t.Push(s, {"A"});
         for (int i = 0; i < 4; ++i) toggle(s);
       },
       "+A -A +A -A +A", 1, 0},
      {"depth 0 performs and drops at once",
       [](UndoTest& t, UndoStack& s) {
         // With no room for history the step still has to happen, so it is performed first and
         // then deleted, leaving nothing to undo.
         s.SetMaxDepth(0);
         s.PushAction(t.NewStep("A"));
         EXPECT_FALSE(s.CanUndo());
       },
       "+A ~A", 0, -1},
      {"a kept undone action that cannot redo stays below the new one",
       [](UndoTest& t, UndoStack& s) {
         t.Push(s, {"A", "B"});
         s.Undo();
         // The stack gives out its actions as const, so the cast is needed to change the step
         // after it has been stored.
         Step* b = static_cast<Step*>(const_cast<UndoAction*>(s.GetActionAt(1)));
         b->canRedo = false;
         EXPECT_FALSE(s.CanRedo());
         // Because B cannot be redone, the push does not delete it as it would a redoable undone
         // action. C lands above it at index 2, and undoing C moves the position to 1, B's own
         // index.
         s.PushAction(t.NewStep("C"));
         s.Undo();
         EXPECT_EQ(s.GetUndoPosition(), 1);
       },
       "+A +B -B +C -C", 3, 1},
      {"a redo that throws inside a push leaves the stack as it was",
       [](UndoTest& t, UndoStack& s) {
         t.Push(s, {"A", "B"});
         s.Undo();
         // The test keeps ownership, since a push that throws does not take the action. The
         // pointer deletes X when the script returns, which puts "~X" in the log before it is
         // compared.
         std::unique_ptr<Step> bad(t.NewStep("X"));
         bad->throwOnRedo = true;
         EXPECT_THROW(s.PushAction(bad.get()), LException);
         // B was undone before the failed push and must survive it: it can still be redone, and
         // the "+B" comes from the original step.
         EXPECT_TRUE(s.CanRedo());
         s.Redo();
       },
       "+A +B -B +B ~X", 2, 1},
      {"commands whose condition fails throw -1 and change nothing",
       [](UndoTest& t, UndoStack& s) {
         EXPECT_THROW(s.Undo(), LException);
         EXPECT_THROW(s.Redo(), LException);
         EXPECT_THROW(s.RedoAll(), LException);
         EXPECT_THROW(s.UndoToMark(), LException);
         t.Push(s, {"A"});
         EXPECT_THROW(s.Redo(), LException);
         // A single performed push sets no mark to go back to, so this fails even though a plain
         // Undo would work.
         EXPECT_THROW(s.UndoToMark(), LException);
         s.PushAction(nullptr);  // ignored: the history stays
       },
       "+A", 1, 0},
      {"one undone action cannot redo several; two can",
       [](UndoTest& t, UndoStack& s) {
         t.Push(s, {"A", "B"});
         s.Undo();
         EXPECT_FALSE(s.CanRedoSeveral());
         s.Undo();
         EXPECT_TRUE(s.CanRedoSeveral());
         // Clearing deletes undone actions as well, newest first, hence "~B ~A".
         s.Clear();
         EXPECT_FALSE(s.CanUndo());
         EXPECT_FALSE(s.CanRedo());
       },
       "+A +B -B -A ~B ~A", 0, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The previous case's stack logged the deletion of its remaining steps after its comparison,
    // so those entries are removed before the next script.
    log.entries.clear();
    SInt32 count = 0, current = 0;
    {
      // The stack lives in its own block. The log is read before the block ends, because the
      // destructor would add a "~" entry for each action still held; the count and position are
      // copied out for the checks after it.
      UndoStack stack;
      c.script(*this, stack);
      count = stack.CountActions();
      current = stack.GetUndoPosition();
      // What the stack still owns goes with it; drop those entries from the
      // comparison.
      size_t before = log.entries.size();
      (void)before;
      std::string seen = log.Joined();
      EXPECT_EQ(seen, c.log);
    }
    EXPECT_EQ(count, c.count);
    EXPECT_EQ(current, c.current);
  }
}

TEST_F(UndoTest, DepthDropsTheOldestAndLoweringItWaitsForThePush) {
  UndoStack stack;
  EXPECT_EQ(stack.GetMaxDepth(), 100u);
  // One push more than the depth: step 101 is performed, then step 1 is deleted from the bottom,
  // leaving 2 to 101.
  for (int i = 1; i <= 101; ++i) stack.PushAction(NewStep(std::to_string(i)));
  EXPECT_EQ(stack.CountActions(), 100);
  std::string oldest;
  static_cast<const UndoAction*>(stack.GetActionAt(0))->GetDescription(oldest);
  EXPECT_EQ(oldest, "2");
  EXPECT_EQ(log.entries.back(), "~1");

  // Lowering the depth deletes nothing by itself. The next push brings 101 actions down to 10, so
  // 91 go, named 2 to 92, and 93 is the oldest left.
  stack.SetMaxDepth(10);
  EXPECT_EQ(stack.CountActions(), 100);
  log.entries.clear();
  stack.PushAction(NewStep("102"));
  EXPECT_EQ(stack.CountActions(), 10);
  ASSERT_EQ(log.entries.size(), 92u);  // +102 and the 91 oldest, oldest first
  EXPECT_EQ(log.entries[1], "~2");
  EXPECT_EQ(log.entries.back(), "~92");
  static_cast<const UndoAction*>(stack.GetActionAt(0))->GetDescription(oldest);
  EXPECT_EQ(oldest, "93");
}

TEST_F(UndoTest, CompositeRedoesInOrderAndUndoesInReverse) {
  CompositeUndoAction empty;
  // A group without members must accept both calls and do nothing, with a count and a cost of
  // zero.
  empty.Redo();
  empty.Undo();
  EXPECT_EQ(empty.GetActionCount(), 0);
  EXPECT_EQ(empty.GetMemoryCost(), 0u);
  EXPECT_EQ(empty.GetTypeCode(), OSType('cmAC'));
  {
    auto* group = new CompositeUndoAction();
    group->SetDescription("Group");
    group->AddAction(NewStep("A"));
    group->AddAction(NewStep("B"));
    group->AddAction(NewStep("C"));
    EXPECT_EQ(group->GetMemoryCost(), 30u);
    UndoStack stack;
    // The push performs the whole group as one action, and the stack now owns it. Leaving the
    // block deletes the members in the order they were added, the reverse of the order in which
    // they were undone.
    stack.PushAction(group);
    stack.Undo();
    std::string text;
    stack.GetRedoDescription(text);
    EXPECT_EQ(text, "Group");
  }
  EXPECT_EQ(log.Joined(), "+A +B +C -C -B -A ~A ~B ~C");
}

// The menu texts as the Edit menu shows them, from the message table.
TEST_F(UndoTest, MenuTextsAndEnabling) {
  LCommander doc;
  auto* attachment = new CUndoStackAttachment();
  doc.AddAttachment(attachment);
  // Asks for a command's state as a menu would. Enabled starts as true and the name as "old", so a
  // false result shows the command was really disabled, and "old" coming back shows its text was
  // left alone.
  auto status = [&](CommandT command, std::string& text) {
    Boolean enabled = true, usesMark = false;
    UInt16 mark = 0;
    Str255 name = "\x03old";
    doc.ProcessCommandStatus(command, enabled, usesMark, mark, name);
    text = PStrToStdString(name);
    return bool(enabled);
  };
  std::string text;
  EXPECT_FALSE(status(cmd_Undo, text));
  EXPECT_EQ(text, "Can't Undo");
  // The step commands are enabled or disabled without touching their menu text, unlike cmd_Undo,
  // which gets a new text each time.
  EXPECT_FALSE(status(cmd_UndoStep, text));
  EXPECT_EQ(text, "old");
  EXPECT_FALSE(status(cmd_RedoStep, text));

  CUndoCommander undo(&doc);
  undo.PostAction(NewStep("Brush"));
  EXPECT_TRUE(status(cmd_Undo, text));
  EXPECT_EQ(text, "Undo Brush\tCtrl+Z");
  EXPECT_TRUE(status(cmd_UndoStep, text));
  EXPECT_FALSE(status(cmd_RedoStep, text));
  EXPECT_TRUE(doc.ProcessCommand(cmd_Undo));
  EXPECT_TRUE(status(cmd_Undo, text));
  EXPECT_EQ(text, "Redo Brush\tCtrl+Z");
  EXPECT_TRUE(doc.ProcessCommand(cmd_Undo));

  // An empty description leaves the word and its space in place, with the shortcut still following
  // the tab.
  undo.PostAction(NewStep(""));
  status(cmd_Undo, text);
  EXPECT_EQ(text, "Undo \tCtrl+Z");
  EXPECT_TRUE(doc.ProcessCommand(cmd_UndoStep));
  EXPECT_TRUE(doc.ProcessCommand(cmd_UndoStep));
  EXPECT_TRUE(status(cmd_Undo, text));
  // With both steps undone there are several to redo, so the text announces all of them and not
  // the name of one. The single step command then redoes just the first, which gives position 0.
  EXPECT_EQ(text, "Redo All Steps");
  EXPECT_TRUE(doc.ProcessCommand(cmd_RedoStep));
  EXPECT_EQ(attachment->GetStack().GetUndoPosition(), 0);

  // A null post is taken and changes nothing.
  undo.PostAction(nullptr);
  doc.PostAction(nullptr);
  EXPECT_EQ(attachment->GetStack().CountActions(), 2);
  // A command the stack cannot serve goes on to the host.
  attachment->GetStack().Clear();
  EXPECT_FALSE(doc.ProcessCommand(cmd_Undo));
  EXPECT_FALSE(doc.ProcessCommand(cmd_RedoStep));
}

// Posting finds the nearest undo commander up the chain from the target, else
// the fallback lent up it; with neither, -1. Through a commander without a stack above,
// the step happens and is gone.
TEST_F(UndoTest, PostingRoutes) {
  class UndoCmd : public LCommander, public CUndoCommander {
   public:
    // The object is its own host: the undo half is given the commander half of the same object, so
    // posts start from its place in the chain.
    explicit UndoCmd(LCommander* super) : LCommander(super), CUndoCommander(this) {}
  };
  LCommander root;
  auto* docCmd = new UndoCmd(&root);
  auto* attachment = new CUndoStackAttachment();
  docCmd->AddAttachment(attachment);
  auto* window = new UndoCmd(docCmd);  // an undo commander with no stack of its own
  auto* pane = new LCommander(window);

  LCommander::SwitchTarget(pane);
  EXPECT_TRUE(pane->IsOnDuty() && window->IsOnDuty() && docCmd->IsOnDuty() && root.IsOnDuty());
  // The window is the nearest undo commander and is the one returned, but it holds no stack, so
  // the step travels on to the document's attachment.
  EXPECT_EQ(PostUndoAction(NewStep("A")), window);
  EXPECT_EQ(attachment->GetStack().CountActions(), 1);

  LCommander::SwitchTarget(nullptr);
  EXPECT_FALSE(pane->IsOnDuty());
  Step* orphan = NewStep("B");
  EXPECT_THROW(PostUndoAction(orphan), LException);
  // With no commander found the post throws before anyone takes the step, so it still belongs to
  // the test.
  delete orphan;
  // A palette beside the document: the fallback lent at the root takes its
  // steps, and only while it answers a commander.
  struct Fallback : UndoFallback {
    CUndoCommander* commander = nullptr;
    CUndoCommander* GetUndoCommander() override { return commander; }
  } fallback;
  ServiceSet lent;
  // The fallback is lent while its commander is still null. Being lent is not enough: the post
  // below still throws until it has a commander to answer with.
  lent.Lend<UndoFallback>(&fallback);
  root.LendServices(&lent);
  auto* palette = new LCommander(&root);
  LCommander::SwitchTarget(palette);
  Step* unanswered = NewStep("B");
  EXPECT_THROW(PostUndoAction(unanswered), LException);
  delete unanswered;
  fallback.commander = docCmd;
  EXPECT_EQ(FindUndoCommander(), docCmd);
  // The palette has no undo commander above it, so the fallback's answer is used and C joins A on
  // the document's stack.
  EXPECT_EQ(PostUndoAction(NewStep("C")), docCmd);
  EXPECT_EQ(attachment->GetStack().CountActions(), 2);
  // The target's own chain comes first.
  LCommander::SwitchTarget(pane);
  EXPECT_EQ(FindUndoCommander(), window);
  // Without a target nothing is lent.
  LCommander::SwitchTarget(nullptr);
  EXPECT_EQ(FindUndoCommander(), nullptr);
  // The set and the fallback are declared after root and so are destroyed before it. Withdrawing
  // them here keeps root from holding a pointer to a dead object.
  root.LendServices(nullptr);

  LCommander lone;
  CUndoCommander alone(&lone);
  log.entries.clear();
  alone.PostAction(NewStep("D"));
  EXPECT_EQ(log.Joined(), "+D ~D");
  Step* bad = NewStep("E");
  bad->throwOnRedo = true;
  // Here a commander did accept the step, so it deletes it even though the redo threw, as "~E"
  // shows. The test must not delete it again.
  EXPECT_THROW(alone.PostAction(bad), LException);
  EXPECT_EQ(log.entries.back(), "~E");
  EXPECT_THROW(CUndoCommander(nullptr), LException);
}

class BrushAction : public LAction {
 public:
  BrushAction(std::vector<std::string>& log, bool alreadyDone)
      : LAction(0, 0, alreadyDone), mLog(log) {}
  // Supplies full menu phrases, verb included. The wrapper drops the first word, so "Undo Brush"
  // is shown by the stack as "Brush".
  void GetDescription(Str255 redo, Str255 undo) const override {
    PStrFromCStr(redo, "Redo Brush");
    PStrFromCStr(undo, undoText);
  }
  const char* undoText = "Undo Brush";

 protected:
  void RedoSelf() override { mLog.push_back("redo"); }
  void UndoSelf() override { mLog.push_back("undo"); }

 private:
  std::vector<std::string>& mLog;
};

// Class-library actions posted from a commander land on the stack, wrapped; one
// made as already done is not performed again.
TEST_F(UndoTest, WrappedClassLibraryActions) {
  std::vector<std::string> steps;
  LCommander doc;
  auto* attachment = new CUndoStackAttachment();
  doc.AddAttachment(attachment);
  doc.PostAction(new BrushAction(steps, true));
  EXPECT_TRUE(steps.empty());
  doc.PostAction(new BrushAction(steps, false));
  EXPECT_EQ(steps, (std::vector<std::string>{"redo"}));
  UndoStack& stack = attachment->GetStack();
  ASSERT_EQ(stack.CountActions(), 2);
  std::string text;
  stack.GetUndoDescription(text);
  EXPECT_EQ(text, "Brush");
  EXPECT_EQ(stack.GetActionAt(0)->GetTypeCode(), OSType('ppAC'));
  stack.Undo();
  // The action that was posted as already done is undone like the other one, so two "undo" entries
  // follow the single "redo".
  stack.Undo();
  EXPECT_EQ(steps, (std::vector<std::string>{"redo", "undo", "undo"}));

  auto* shortText = new BrushAction(steps, true);
  // A text of one word has nothing after the verb, so the wrapped description comes out empty.
  shortText->undoText = "Undo";
  WrappedPowerPlantAction wrapped(shortText);
  wrapped.GetDescription(text);
  EXPECT_EQ(text, "");
  EXPECT_EQ(wrapped.GetMemoryCost(), 0xFFFFFFFFu);
  EXPECT_THROW(WrappedPowerPlantAction(nullptr), LException);

  // Without an attachment to take it, the top of the chain performs, finalizes
  // and deletes it.
  LCommander top;
  steps.clear();
  top.PostAction(new BrushAction(steps, false));
  EXPECT_EQ(steps, (std::vector<std::string>{"redo"}));
}

}  // namespace
