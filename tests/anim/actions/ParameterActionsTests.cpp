/*
 * Checks the undo actions for parameter state and keyframes, for one parameter or several. Each
 * action is built before the edit, the edit is made directly on the parameter, and a first Redo
 * stands for the posting; Undo and Redo then switch between the states before and after. The
 * fixture's finder supplies the parameters by lookup and counts the batches that group
 * announcements.
 */
#include <gtest/gtest.h>

#include "anim/actions/ParameterActions.h"
#include "base/AppStrings.h"
#include "platform/classlib/LException.h"
#include "platform/toolbox/Files.h"
#include "platform/toolbox/Resources.h"
#include "tests/anim/ParameterTestSupport.h"
#include "tests/base/ExecutablePath.h"

namespace {

using animtest::Frames;
using animtest::MessageLog;

class ParameterActionTest : public animtest::ParameterTest {
 protected:
  // The test executable itself is opened as a read-only resource file for the whole suite. If its
  // path cannot be resolved, sRefNum keeps kResFileNotOpened and the teardown skips the close.
  static void SetUpTestSuite() {
    FSSpec spec;
    std::string path = GetExecutablePath();
    ASSERT_EQ(FSMakeFSSpecFromPath(path.c_str(), &spec), noErr) << path;
    sRefNum = FSpOpenResFile(&spec, fsRdPerm);
  }
  static void TearDownTestSuite() {
    FreeAppStrings();
    if (sRefNum != kResFileNotOpened) CloseResFile(sRefNum);
  }

  std::unique_ptr<KeyframedParameter> Long(SInt32 first) {
    return MakeParameter(new IntegerSliderUIAttributes("n", -100, 100, 0),
                         LongParameterValue(first));
  }
  // The cast holds only for parameters made by Long().
  static SInt32 At(KeyframedParameter& p, SInt64 frame) {
    return static_cast<const LongParameterValue&>(p.GetValueAt(Frames(frame))).GetValue();
  }
  // As the undo stack posts: the first Redo at once.
  static void Post(UndoAction& action) { action.Redo(); }

  static SInt16 sRefNum;
};
SInt16 ParameterActionTest::sRefNum = kResFileNotOpened;

TEST_F(ParameterActionTest, StateChangeUndoesAndRedoes) {
  auto p = Long(1);
  MessageLog log;
  p->AddListener(&log);
  // Built before both edits, so one Undo goes from 7 straight to 1, past the 5, and the state
  // counter moves by one, not two.
  ParameterStateChangeAction action(*p);
  p->SetValue(LongParameterValue(5), Frames(0));
  p->SetValue(LongParameterValue(7), Frames(0));
  log.entries.clear();
  Post(action);
  EXPECT_TRUE(log.entries.empty());  // posting announces nothing more
  EXPECT_EQ(p->GetStateCounter(), 1);
  action.Undo();
  EXPECT_EQ(At(*p, 0), 1);
  EXPECT_EQ(p->GetStateCounter(), 0);
  EXPECT_EQ(log.entries.back().message, msg_ParameterChanged);
  action.Redo();
  EXPECT_EQ(At(*p, 0), 7);
  EXPECT_EQ(p->GetStateCounter(), 1);
  EXPECT_EQ(log.entries.back().message, msg_ParameterChanged);

  std::string text;
  action.GetDescription(text);
  EXPECT_EQ(text, "Parameter Change");
  EXPECT_EQ(action.GetTypeCode(), OSType('psAC'));
}

TEST_F(ParameterActionTest, KeyframeSnapshotsAroundADrag) {
  auto p = Long(0);
  p->SetKeyframingEnabled(true);
  p->SetValue(LongParameterValue(10), Frames(10));
  p->SetValue(LongParameterValue(20), Frames(20));
  p->SelectOnlyKeyframe(p->GetKeyframes()[0]);
  // The baseline is an action on the same two keys that is never posted; the posted one has to
  // cost more.
  UInt32 emptyCost = ParameterKeyframeAction(*p).GetMemoryCost();
  ParameterKeyframeAction action(*p);
  p->BeginStateChange();
  p->MoveSelectedKeyframes(Frames(3));
  p->EndStateChange();
  Post(action);
  EXPECT_GT(action.GetMemoryCost(), emptyCost);
  action.Undo();
  ASSERT_EQ(p->GetKeyframeCount(), 2);
  // Times count 1000 to a frame: frame 10 is 10000, and the drag by 3 frames makes it 13000. Undo
  // brings back the key's selection as well.
  EXPECT_EQ(p->GetKeyframes()[0]->GetTime().GetValue(), 10000);
  EXPECT_TRUE(p->GetKeyframes()[0]->IsSelected());
  // Half way between 10 at frame 10 and 20 at frame 20.
  EXPECT_EQ(At(*p, 15), 15);
  action.Redo();
  EXPECT_EQ(p->GetKeyframes()[0]->GetTime().GetValue(), 13000);
}

TEST_F(ParameterActionTest, SeveralParametersInOneBatch) {
  auto a = Long(1);
  auto b = Long(2);
  auto c = Long(3);
  MultiParameterStateChangeAction action({a.get(), b.get(), c.get()});
  for (auto* p : {a.get(), b.get(), c.get()}) p->SetValue(LongParameterValue(50), Frames(0));
  Post(action);
  // The posting already runs as one batch, and the Undo adds just one more for all three
  // parameters; each batch begun must also be ended.
  EXPECT_EQ(finder.batches, 1);
  action.Undo();
  EXPECT_EQ(finder.batches, 2);
  EXPECT_EQ(finder.batchEnds, 2);
  // The first values again: 1 + 2 + 3.
  EXPECT_EQ(At(*a, 0) + At(*b, 0) + At(*c, 0), 6);
  action.Redo();
  EXPECT_EQ(At(*c, 0), 50);
  std::string text;
  action.GetDescription(text);
  EXPECT_EQ(text, "Multiple Parameter Change");

  MultiParameterKeyframeAction keys({a.get()});
  keys.AddParameter(*b);
  EXPECT_EQ(keys.GetActionCount(), 2);
}

TEST_F(ParameterActionTest, AParameterThatIsGoneFailsTheStep) {
  auto p = Long(1);
  ParameterStateChangeAction action(*p);
  p->SetValue(LongParameterValue(5), Frames(0));
  Post(action);
  // The parameter still exists, but the finder no longer knows it: a step looks its parameter up
  // anew, so it throws rather than using a kept pointer.
  finder.known.clear();
  try {
    action.Undo();
    FAIL();
  } catch (const LException& e) {
    EXPECT_EQ(e.GetErrorCode(), kNilPointerError);
    EXPECT_NE(std::string(e.what()).find("not found"), std::string::npos) << e.what();
  }
  // Without a graph on the owner, the action cannot even be built.
  owner.graph = nullptr;
  EXPECT_THROW(ParameterStateChangeAction{*p}, LException);
}

}  // namespace
