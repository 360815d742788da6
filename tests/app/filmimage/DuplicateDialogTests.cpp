// The Duplicate dialog over two open films on the headless backend: a film it cannot copy (not
// 32 bits deep) is listed greyed in both film menus, and its channel menu is greyed while it is
// the one chosen.
#include "app/core/AppViewClasses.h"
#include "app/core/ProgramFilmImage.h"
#include "app/filmimage/DuplicateDialog.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <stdexcept>

#include "app/project/ProjectDoc.h"
#include "app/shell/SmallDialogs.h"
#include "platform/classlib/HeadlessViewBackend.h"
#include "platform/classlib/LApplication.h"
#include "platform/classlib/LControl.h"
#include "platform/classlib/LDialogBox.h"
#include "platform/classlib/StDialogHandler.h"
#include "platform/classlib/URegistrar.h"
#include "platform/classlib/UWindowLayers.h"
#include "tests/app/core/AppResourceTest.h"
#include "tests/clip/ClipTestSupport.h"
#include "tests/platform/classlib/ScriptedDialogBackend.h"
#include "viewers/clip/ClipView.h"
#include "viewers/clip/ClipWindow.h"
#include "viewers/clip/FilmDoc.h"

namespace {

// Runs the Duplicate dialog against real documents: each test opens films in one project, then
// hands the backend a list of steps that act on the dialog while it runs. Class registration is
// done once for the suite, while the project, its films and the installed backend are made and
// dropped around each test.
class DuplicateDialogTest : public ClipTest {
 protected:
  static void SetUpTestSuite() {
    Resources::SetUpTestSuite();
    URegistrar::RegisterStandardClasses();
    RegisterClipViewClasses();
    RegisterAppViewClasses();
  }
  static void TearDownTestSuite() { Resources::TearDownTestSuite(); }
  // Brings the inherited static set-up and tear-down into public reach, so this fixture can borrow
  // them while deriving from ClipTest.
  struct Resources : AppResourceTest {
    using AppResourceTest::SetUpTestSuite;
    using AppResourceTest::TearDownTestSuite;
  };
  void SetUp() override {
    ClipTest::SetUp();
    SetDefaultViewBackend(&mBackend);
    // These two are static calls whose state outlives a test, so each test starts by resetting
    // what an earlier one may have left.
    UWindowLayers::SetInBackground(false);
    StDialogHandler::ClearQueuedMessages();
    mProjectDoc = new ProjectDoc(&mApp, "paint.cpj");
  }
  void TearDown() override {
    // Films go before the project document they were built on, and the backend is uninstalled last
    // because the pointer set in SetUp refers to a member of this fixture.
    for (FilmDoc* film : mFilms) delete film;
    delete mProjectDoc;
    SetDefaultViewBackend(nullptr);
    ClipTest::TearDown();
  }
  void OpenFilm(const char* name, PixelFormat format) {
    Clip* clip = new Clip(name, Rect{0, 0, 16, 16}, ClipFrameRange{false, 1, 3}, format, 1000,
                          24000, 1, RGBColor{0, 0, 0}, 0xFFFF, false, false, 1.0, false);
    // A failed assertion here leaves only this helper, not the test; the view count checked by the
    // caller then stops it.
    ASSERT_TRUE(mProjectDoc->GetProject()->AddClip(ClipRef(clip)));
    mFilms.push_back(new FilmDoc(mProjectDoc, ClipRef(clip)));
  }
  static LPopupButton& Popup(LDialogBox& dialog, PaneIDT id) {
    auto* popup = dynamic_cast<LPopupButton*>(dialog.FindPaneByID(id));
    // Throws because the ASSERT macros need a void function, and this one has to return a
    // reference.
    if (popup == nullptr) throw std::runtime_error("no popup");
    return *popup;
  }

  LDocApplication mApp;
  ScriptedBackend mBackend;
  ProjectDoc* mProjectDoc = nullptr;
  std::vector<FilmDoc*> mFilms;
};

TEST_F(DuplicateDialogTest, AFilmItCannotCopyIsGreyedInBothFilmMenus) {
  OpenFilm("deep", kPixelFormatBGRA);
  OpenFilm("grey", kPixelFormatGrey);
  const std::vector<FilmClass*> views = DuplicateFilmViews();
  ASSERT_EQ(views.size(), 2u);
  // The menus' items follow the program's view order.
  const SInt32 deepItem = views[0]->GetClip().GetPixelFormat() == kPixelFormatBGRA ? 1 : 2;
  // Item numbers start at 1, so the two films' items add up to 3: deep at 1 puts grey at 2, and
  // the reverse.
  const SInt32 greyItem = 3 - deepItem;
  bool looked = false;
  mBackend.steps = {[&](LDialogBox& dialog) {
                      LPopupButton& source = Popup(dialog, 1);
                      LPopupButton& destination = Popup(dialog, 3);
                      // An assertion that fails inside a step ends that step alone, so the test
                      // needs its own sign that the last step was reached.
                      ASSERT_EQ(source.CountItems(), 2);
                      ASSERT_EQ(destination.CountItems(), 3);  // and "New"
                      EXPECT_TRUE(source.IsItemEnabled(deepItem));
                      EXPECT_FALSE(source.IsItemEnabled(greyItem));
                      EXPECT_TRUE(destination.IsItemEnabled(deepItem));
                      EXPECT_FALSE(destination.IsItemEnabled(greyItem));
                      // Item 3 is "New", after the two films, and stays available whatever their
                      // depths.
                      EXPECT_TRUE(destination.IsItemEnabled(3));
                      // The greyed film chosen as the source (the front film may be one): its
                      // channel menu is greyed; the deep one's is not.
                      source.SetValue(greyItem);
                    },
                    [&](LDialogBox& dialog) {
                      EXPECT_FALSE(Popup(dialog, 2).IsEnabled()) << "the grey film's channel";
                      // The choice is made here and its effect on the channel menu is looked at in
                      // the following step.
                      Popup(dialog, 1).SetValue(deepItem);
                    },
                    [&](LDialogBox& dialog) {
                      EXPECT_TRUE(Popup(dialog, 2).IsEnabled()) << "the deep film's channel";
                      // No step touches the destination menu, so this reads the channel menu for
                      // the destination the dialog opened with.
                      EXPECT_TRUE(Popup(dialog, 4).IsEnabled()) << "a new film's channel";
                      looked = true;
                      auto* cancel = dynamic_cast<LControl*>(dialog.FindPaneByID(901));
                      ASSERT_NE(cancel, nullptr);
                      cancel->SimulateHotSpotClick(1);
                    }};
  DuplicateChoice choice;
  EXPECT_FALSE(RunDuplicateDialog(choice));
  // Without this, a dialog that returned false before running its steps would pass.
  EXPECT_TRUE(looked);
}

}  // namespace
