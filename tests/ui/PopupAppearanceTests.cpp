// The flat and picture popup looks: the flat box's frame and double arrow at their pixels, the
// picture chosen by the value, and when each look redraws.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/classlib/LException.h"
#include "platform/classlib/ServiceSet.h"
#include "platform/toolbox/Resources.h"
#include "tests/ui/UITestSupport.h"
#include "tools/rescomp/ResourceFork.h"
#include "tools/rescomp/ResourceText.h"
#include "ui/buttons/PopupAppearances.h"
#include "ui/rows/ContextMenus.h"

using namespace uitest;

namespace {

constexpr RGBColor kBack = {0x3030, 0x6060, 0xA0A0};
constexpr UInt32 kBackPixel = 0x3060A0;
constexpr RGBColor kFore = {0xBEBE, 0xBEBE, 0xBEBE};
constexpr UInt32 kForePixel = 0xBEBEBE;

class PopupAppearances : public ControlsFixture {
 protected:
  CGAPopupButtonImp& Flat(CAppearancePopupButton& popup) {
    auto* imp = dynamic_cast<CGAPopupButtonImp*>(popup.GetImp());
    EXPECT_NE(imp, nullptr);
    imp->SetBackColor(kBack);
    imp->SetForeColor(kFore);
    return *imp;
  }
  CGAPictPopupButtonImp& Pict(CAppearancePopupButton& popup) {
    auto* imp = dynamic_cast<CGAPictPopupButtonImp*>(popup.GetImp());
    EXPECT_NE(imp, nullptr);
    imp->SetBackColor(kBack);
    imp->SetForeColor(kFore);
    return *imp;
  }
  // The program's dialog pictures, current until the test ends.
  void OpenDialogPictures() {
    std::ifstream in(std::string(VISTREL_RESOURCES) + "/pictures/dialog-pictures.rtext",
                     std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    mFork =
        rescomp::WriteResourceFork(rescomp::ParseResourceText(text.str(), "dialog-pictures.rtext"));
    mFile = OpenResFileFromMemory(mFork.data(), mFork.size());
    ASSERT_NE(mFile, kResFileNotOpened);
    UseResFile(mFile);
  }
  void TearDown() override {
    if (mFile != kResFileNotOpened) CloseResFile(mFile);
    ControlsFixture::TearDown();
  }

 private:
  std::vector<uint8_t> mFork;
  SInt16 mFile = kResFileNotOpened;
};

// The arrow's rows for frames of several heights: the small geometry under 18 pixels, the column
// moved to the middle for an arrow-only popup, and the half of an odd negative rounded toward 0.
TEST(PopupArrowGeometry, RowsFollowTheFrameHeight) {
  using Rows = std::vector<SPopupArrowRow>;
  const struct {
    const char* what;
    Rect frame;  // top, left, bottom, right
    bool arrowOnly;
    Rows rows;
  } cases[] = {
      {"a timeline row's 80 x 13",
       {0, 0, 13, 80},
       false,
       Rows{{4, 74, 74}, {5, 73, 75}, {8, 73, 75}, {9, 74, 74}}},
      {"arrow only: the middle column",
       {10, 20, 23, 100},
       true,
       Rows{{14, 59, 59}, {15, 58, 60}, {18, 58, 60}, {19, 59, 59}}},
      {"17 high is still small",
       {0, 0, 17, 40},
       false,
       Rows{{6, 34, 34}, {7, 33, 35}, {10, 33, 35}, {11, 34, 34}}},
      {"18 high: the large arrow",
       {0, 0, 18, 40},
       false,
       Rows{{6, 32, 32}, {7, 31, 33}, {8, 30, 34}, {11, 30, 34}, {12, 31, 33}, {13, 32, 32}}},
      {"5 high: (5 - 6) / 2 is 0",
       {0, 0, 5, 40},
       false,
       Rows{{1, 34, 34}, {2, 33, 35}, {5, 33, 35}, {6, 34, 34}}},
  };
  for (const auto& c : cases) {
    const Rows rows = CompactPopupArrowRows(c.frame, c.arrowOnly);
    ASSERT_EQ(rows.size(), c.rows.size()) << c.what;
    for (size_t i = 0; i < rows.size(); ++i) {
      EXPECT_EQ(rows[i].v, c.rows[i].v) << c.what << ", row " << i;
      EXPECT_EQ(rows[i].left, c.rows[i].left) << c.what << ", row " << i;
      EXPECT_EQ(rows[i].right, c.rows[i].right) << c.what << ", row " << i;
    }
  }
}

// An 80 x 13 flat popup at (20, 20): the back colour inside and in the corners the rounded frame
// cuts off, the fore colour along the frame, and the small arrow in black, white or grey.
TEST_F(PopupAppearances, FlatPopupIsARoundedBoxWithTheSmallArrow) {
  CAppearancePopupButton popup(Info(20, 20, 80, 13), 'Lyr1', 'Cpop', PStr("Normal;Add"), 1);
  Flat(popup);
  popup.Draw(nullptr);
  const struct {
    SInt16 h, v;
    UInt32 colour;
    const char* what;
  } cases[] = {
      {20, 20, kBackPixel, "the top-left corner outside the rounding"},
      {99, 32, kBackPixel, "the bottom-right corner"},
      {50, 20, kForePixel, "the top edge"},
      {20, 26, kForePixel, "the left edge"},
      {99, 26, kForePixel, "the right edge"},
      {50, 32, kForePixel, "the bottom edge"},
      {94, 24, 0x000000, "the up triangle's tip"},
      {93, 25, 0x000000, "its base, left"},
      {95, 25, 0x000000, "its base, right"},
      {92, 25, kBackPixel, "left of its base"},
      {94, 26, kBackPixel, "the gap between the triangles"},
      {93, 28, 0x000000, "the down triangle's base"},
      {94, 29, 0x000000, "its tip"},
      {95, 29, kBackPixel, "right of its tip"},
      {94, 30, kBackPixel, "below its tip"},
  };
  for (const auto& c : cases) EXPECT_EQ(PixelAt(c.h, c.v), c.colour) << c.what;

  popup.SetHilite(1);
  popup.Draw(nullptr);
  EXPECT_EQ(PixelAt(94, 24), 0xFFFFFFu) << "hilited: a white arrow";
  EXPECT_EQ(PixelAt(22, 26), kBackPixel) << "hilited: the same body";
  popup.SetHilite(0);
  popup.Disable();
  popup.Draw(nullptr);
  EXPECT_EQ(PixelAt(94, 24), 0x777777u) << "disabled: the appearance grey";
  EXPECT_EQ(PixelAt(50, 20), kForePixel) << "disabled: the same frame";
}

// A flat popup only invalidates on a value change and ignores a range change; a picture popup
// draws at once, so its pixels change before any update.
TEST_F(PopupAppearances, FlatPopupRedrawsLaterAndPicturePopupAtOnce) {
  CAppearancePopupButton flat(Info(20, 20, 80, 13), 'Lyr1', 'Cpop', PStr("Normal;Add;Screen"), 1);
  Flat(flat);
  Ear ear;
  flat.AddListener(&ear);
  SInt32 before = Invalidations();
  const UInt32 untouched = PixelAt(22, 26);
  flat.SetValue(2);
  EXPECT_GT(Invalidations(), before) << "a value change invalidates";
  EXPECT_EQ(PixelAt(22, 26), untouched) << "and draws nothing yet";
  flat.Draw(nullptr);
  EXPECT_EQ(PixelAt(22, 26), kBackPixel);
  EXPECT_EQ(ear.ValuesOf('Lyr1'), std::vector<SInt32>{2});
  before = Invalidations();
  flat.SetMaxValue(2);
  flat.SetMinValue(2);
  EXPECT_EQ(Invalidations(), before) << "a range change does not";

  OpenDialogPictures();
  CAppearancePopupButton pict(Info(120, 20, 48, 64), 'Reso', 'CPIp', PStr("Full;Half"), 1);
  Pict(pict).SetPictureIDs({23208, 23210});
  EXPECT_NE(PixelAt(120 + 24, 20 + 32), 0x3C8CDCu);
  pict.SetValue(2);
  EXPECT_EQ(PixelAt(120 + 24, 20 + 32), 0x3C8CDCu) << "the new picture's plus, drawn at once";
}

// The picture follows the value, clamped to the list; the picture is scaled into the frame over
// the back colour, and a missing picture leaves the back colour alone.
TEST_F(PopupAppearances, PicturePopupShowsThePictureOfItsValue) {
  OpenDialogPictures();
  CAppearancePopupButton popup(Info(20, 20, 48, 64), 'Reso', 'CPIp', PStr("Full;Half;Third"), 1);
  CGAPictPopupButtonImp& imp = Pict(popup);
  EXPECT_TRUE(imp.GetArrowOnly());
  EXPECT_EQ(imp.GetCurrentPictureID(), 0) << "an empty list";
  imp.SetPictureIDs({23208, 23210});
  const struct {
    SInt32 value;
    SInt16 id;
  } cases[] = {{1, 23208}, {2, 23210}, {3, 23210}};
  for (const auto& c : cases) {
    popup.SetValue(c.value);
    EXPECT_EQ(imp.GetCurrentPictureID(), c.id) << "value " << c.value;
  }
  popup.RemoveAllItems();
  EXPECT_EQ(popup.GetValue(), 0);
  EXPECT_EQ(imp.GetCurrentPictureID(), 23208) << "value 0: the first";

  popup.AppendItem(PStr("Full"));
  imp.UpdatePicture();
  popup.Draw(nullptr);
  EXPECT_EQ(PixelAt(20 + 37, 20 + 40), 0x282C34u) << "the histogram's tallest bar";
  EXPECT_EQ(PixelAt(20 + 1, 20 + 1), kBackPixel) << "outside the picture's card";

  imp.SetPictureIDs({23207});
  EXPECT_FALSE(imp.HasPicture());
  popup.Draw(nullptr);
  EXPECT_EQ(PixelAt(20 + 37, 20 + 40), kBackPixel) << "a missing picture: the back colour only";
}

// A click shows the items under the popup with the current one checked; only another item is
// broadcast.
TEST_F(PopupAppearances, AClickChoosesAnotherItemAndOnlyThatIsBroadcast) {
  class Picking : public ContextMenuTracker {
   public:
    Picking(CommandT pick, LCommander& window) : mWindow(window), mPick(pick) {
      mLent.Lend<ContextMenuTracker>(this);
      mWindow.LendServices(&mLent);
    }
    ~Picking() override { mWindow.LendServices(nullptr); }
    CommandT Track(const SContextMenu& menu, Point) override {
      for (const auto& item : menu.items) marks.push_back(item.checked);
      return mPick;
    }
    std::vector<bool> marks;

   private:
    LCommander& mWindow;
    ServiceSet mLent;
    CommandT mPick;
  };
  CAppearancePopupButton popup(Info(20, 20, 80, 13), 'Lyr1', 'Cpop', PStr("Normal;Add;Screen"), 2);
  Flat(popup);
  Ear ear;
  popup.AddListener(&ear);
  const struct {
    CommandT pick;
    SInt32 value;
    std::vector<bool> marks;
  } cases[] = {
      {3, 3, {false, true, false}},
      {3, 3, {false, false, true}},  // the same item: silent
      {0, 3, {false, false, true}},  // cancelled
      {1, 1, {false, false, true}},
  };
  for (const auto& c : cases) {
    Picking tracker(c.pick, *window);
    popup.ClickSelf(Down(30, 25));
    EXPECT_EQ(tracker.marks, c.marks) << "pick " << c.pick;
    EXPECT_EQ(popup.GetValue(), c.value) << "pick " << c.pick;
  }
  EXPECT_EQ(ear.ValuesOf('Lyr1'), (std::vector<SInt32>{3, 1}));
}

TEST_F(PopupAppearances, AnUnknownAppearanceIsRefusedByName) {
  try {
    CAppearancePopupButton popup(Info(20, 20, 80, 13), 'Lyr1', 'gpoq', PStr("Normal"), 1);
    FAIL() << "made a popup of an unknown look";
  } catch (const LException& e) {
    EXPECT_EQ(e.GetErrorCode(), ExceptionCode('bImp'));
    EXPECT_STREQ(e.what(), "popup: appearance 'gpoq', 'Cpop' or 'CPIp' allowed");
  }
}

}  // namespace
