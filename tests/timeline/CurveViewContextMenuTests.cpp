#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "anim/ParameterUIAttributes.h"
#include "platform/classlib/ServiceSet.h"
#include "tests/anim/ParameterTestSupport.h"
#include "timeline/CurveViewContextMenu.h"
#include "timeline/TimelineContextMenu.h"

namespace {

using animtest::Seconds;

// The items' texts in order ("-" a separator, "[x]" checked, "(off)" disabled).
std::string MenuText(const SContextMenu& menu) {
  std::string out;
  for (const SContextMenu::Item& item : menu.items) {
    if (!out.empty()) out += "|";
    out += item.separator ? std::string("-") : item.text;
    if (item.checked) out += "[x]";
    if (!item.enabled) out += "(off)";
  }
  return out;
}

// A 200 x 100 view of one integer curve with keys at 0, 1 and 2 s (values 0, 100, 50): 100
// pixels a second, a pixel a unit.
class CurveViewMenu : public animtest::ParameterTest {
 protected:
  struct Recorder : ContextMenuTracker {
    CommandT Track(const SContextMenu& menu, Point) override {
      shown = MenuText(menu);
      return answer;
    }
    std::string shown;
    CommandT answer = 0;
  };

  void SetUp() override {
    ParameterTest::SetUp();
    p = MakeParameter(new IntegerSliderUIAttributes("n", -1000, 1000, 0), LongParameterValue(0));
    p->SetKeyframingEnabled(true);
    p->SetValue(LongParameterValue(0), Seconds(0));
    p->SetValue(LongParameterValue(100), Seconds(1));
    p->SetValue(LongParameterValue(50), Seconds(2));
    view.SetFrameSize(200, 100);
    view.AddParameterCurves(*p);
    view.SetWorld(0, 2, 0, 100);
    lent.Lend<ContextMenuTracker>(&recorder);
  }

  // A right click at pane pixel (x, y up), `answer` chosen; false when no menu was shown.
  bool ClickAt(float x, float y, CommandT answer = 0) {
    recorder.shown = "(no menu)";
    recorder.answer = answer;
    const LayerDialogs dialogs;
    KeyframeMessageCommander commander(
        [&](std::unique_ptr<UndoAction> a) { posted.push_back(std::move(a)); }, dialogs);
    commander.LendServices(&lent);
    CurveViewCMAttachment attachment(view, &commander, dialogs);
    SMouseDownEvent event{};
    event.whereLocal.h = SInt16(x);
    event.whereLocal.v = SInt16(100 - y);
    event.macEvent.modifiers = controlKey;
    return attachment.ShowContextMenu(event);
  }

  std::unique_ptr<KeyframedParameter> p;
  CurveView view;
  Recorder recorder;
  ServiceSet lent;
  std::vector<std::unique_ptr<UndoAction>> posted;
};

// On a key its kinds (its own checked) come before the parameter's items, on the line between
// keys the parameter's alone, away from the curve no menu; the curve editor's own menu never
// offers to view the curve in it.
TEST_F(CurveViewMenu, ItemsDependOnWhatIsUnderTheClick) {
  p->ChangeKeyframeKind(1, kSCurveKeyframe);
  const struct {
    float x, y;
    const char* menu;
  } cases[] = {
      {0, 0, "Hold|Linear[x]|Spline|-|Select All Keyframes|Delete All Keyframes"},
      {101, 98, "Hold|Linear|Spline[x]|-|Select All Keyframes|Delete All Keyframes"},
      {50, 50, "Select All Keyframes|Delete All Keyframes"},  // the line from (0, 0) to (100, 100)
      {250.0f / 2, 10, "(no menu)"},
      {50, 90, "(no menu)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.x << ", " << c.y);
    EXPECT_EQ(ClickAt(c.x, c.y), std::string(c.menu) != "(no menu)");
    EXPECT_EQ(recorder.shown, c.menu);
  }
  EXPECT_TRUE(posted.empty());
}

// Each chosen item is one undo step (selecting is none); the undo puts the keys back.
TEST_F(CurveViewMenu, ChosenItemsChangeTheKeysAsOneStepEach) {
  ASSERT_TRUE(ClickAt(100, 100, msg_HoldKeyframe));
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(p->GetKeyframes()[1]->GetKind(), kHoldKeyframe);
  posted[0]->Redo();  // as at posting
  posted[0]->Undo();
  EXPECT_EQ(p->GetKeyframes()[1]->GetKind(), kLinearKeyframe);

  // The kind the key has already: nothing to undo.
  ASSERT_TRUE(ClickAt(100, 100, msg_LinearKeyframe));
  EXPECT_EQ(posted.size(), 1u);

  ASSERT_TRUE(ClickAt(50, 50, msg_SelectAllKeyframes));
  EXPECT_EQ(posted.size(), 1u);
  for (const Keyframe* key : p->GetKeyframes()) EXPECT_TRUE(key->IsSelected());

  ASSERT_TRUE(ClickAt(200, 50, msg_DeleteAllKeyframes));
  ASSERT_EQ(posted.size(), 2u);
  EXPECT_EQ(p->GetKeyframeCount(), 0);
  posted[1]->Redo();
  posted[1]->Undo();
  ASSERT_EQ(p->GetKeyframeCount(), 3);
  EXPECT_EQ(p->GetKeyframes()[2]->GetValue().GetDimension(0), 50.0);
}

}  // namespace
