// The second-source dialog of the film's video effect.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <stdexcept>

#include "app/core/FilmImageCommands.h"
#include "app/core/SmallDialogs.h"
#include "platform/classlib/HeadlessViewBackend.h"
#include "platform/classlib/LControl.h"
#include "platform/classlib/LDialogBox.h"
#include "platform/classlib/StDialogHandler.h"
#include "platform/classlib/UWindowLayers.h"
#include "tests/app/core/AppResourceTest.h"

namespace {

// Runs the second-source dialog without a screen: the test queues closures, and the dialog's event
// loop calls ProcessOneEvent, which hands the next closure the frontmost dialog. An empty queue or
// a missing dialog throws, so a dialog that does not end fails the test instead of looping for
// good.
class ScriptedBackend : public HeadlessViewBackend {
 public:
  bool ProcessOneEvent() override {
    if (steps.empty()) throw std::runtime_error("the dialog waits for more than the script gives");
    auto step = std::move(steps.front());
    // Taken off the queue before it runs, so a step that starts another event loop would get the
    // step after it and not itself again.
    steps.pop_front();
    for (LWindow* window : WindowsFrontToBack())
      if (auto* dialog = dynamic_cast<LDialogBox*>(window)) {
        step(*dialog);
        return true;
      }
    throw std::runtime_error("no dialog in front");
  }
  std::deque<std::function<void(LDialogBox&)>> steps;
};

class SecondEffectSourceTest : public AppResourceTest {
 protected:
  void SetUp() override {
    SetDefaultViewBackend(&backend);
    RegisterAppViewClasses();
    UWindowLayers::SetInBackground(false);
    StDialogHandler::ClearQueuedMessages();
  }
  // The backend is a member of the fixture, so its pointer is withdrawn before the fixture is
  // destroyed.
  void TearDown() override { SetDefaultViewBackend(nullptr); }
  ScriptedBackend backend;
};

TEST_F(SecondEffectSourceTest, NoneKeepsTheSelectionAndOkTakesThePopup) {
  for (bool ok : {false, true}) {
    // Starts at 2 so that a changed selection shows when None is pressed.
    SInt32 selection = 2;
    backend.steps.push_back([ok](LDialogBox& d) {
      auto* popup = dynamic_cast<LPopupButton*>(d.FindPaneByID('FPop'));
      ASSERT_NE(popup, nullptr);
      auto* button = dynamic_cast<LControl*>(d.FindPaneByID(ok ? 900 : 901));
      ASSERT_NE(button, nullptr);
      Str255 text;
      button->GetDescriptor(text);
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(text + 1), text[0]), ok ? "OK" : "None");
      button->SimulateHotSpotClick(1);
    });
    const bool chose = ChooseSecondEffectSource(selection, {});
    EXPECT_EQ(chose, ok);
    if (!ok) EXPECT_EQ(selection, 2);
    EXPECT_TRUE(backend.steps.empty());
  }
}

}  // namespace
