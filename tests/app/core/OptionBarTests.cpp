// The Tool Options palette's options bar on the headless backend: the palette read from the
// program's resources, the bucket's and the gradient's panes driven through their controls, and
// the tool-option values (what the tools read) checked after each change.
#include "app/core/MasterOptionHView.h"

#include <gtest/gtest.h>

#include <string>

#include "app/core/PrefsSettings.h"
#include "app/tools/ToolOptions.h"
#include "graphics/GraphicPort.h"
#include "paint/tools/ToolTable.h"
#include "platform/classlib/HeadlessViewBackend.h"
#include "platform/classlib/LControl.h"
#include "platform/classlib/LWindow.h"
#include "platform/classlib/UReanimator.h"
#include "platform/classlib/URegistrar.h"
#include "platform/toolbox/QuickDraw.h"
#include "platform/toolbox/Resources.h"
#include "tests/app/core/AppResourceTest.h"
#include "ui/UIClasses.h"
#include "ui/text/EditFields.h"
#include "ui/text/OptionTitleView.h"
#include "ui/text/RubText.h"

namespace {

LPane* MakePaletteWindow(const SViewRecord& r, const SViewContext& c) {
  return new LWindow(URegistrar::WindowInfoOf(r), c.superCommander);
}

SInt32 Stored(const char* pane) {
  return LiveToolOptionBlock().fields.slots[FindToolOptionSlot(pane)];
}

class OptionBarTest : public AppResourceTest {
 protected:
  void SetUp() override {
    static const bool ports = (InitPortSystem(), true);
    (void)ports;
    SetDefaultViewBackend(&backend);
    const Rect bounds{0, 0, 300, 500};
    ASSERT_EQ(QTNewGWorld(&world, k32BGRAPixelFormat, &bounds, nullptr, nullptr, 0), noErr);
    GetGWorld(&savedPort, &savedDevice);
    SetGWorld(world, nullptr);
    ResetLiveSettings();
    URegistrar::RegisterStandardClasses();
    RegisterControlClasses();
    URegistrar::RegisterPaneClass('fpal', MakePaletteWindow);
    RegisterOptionBarClasses();
    UseResFile(sResources);
    window = UReanimator::ReadWindow(17002, nullptr);
    ASSERT_NE(window, nullptr);
    window->Show();
    bar = TheOptionBar();
    ASSERT_NE(bar, nullptr);
    bar->LoadOptionPanes();
    bar->ShowStoredValues();  // as the program does once the preferences are read
    bar->FitWindowToSections();
    ASSERT_FALSE(Shown('OPMV')) << "a fresh start shows the section closed";
    ClickTitle();
    SetToolOptionReader([](const char* pane, SInt32& value) {
      const size_t slot = FindToolOptionSlot(pane);
      if (slot >= kToolOptionSlotCount) return false;
      value = LiveToolOptionBlock().fields.slots[slot];
      return true;
    });
  }
  void TearDown() override {
    SetToolOptionReader(nullptr);
    delete window;
    EXPECT_EQ(TheOptionBar(), nullptr);
    SetGWorld(savedPort, savedDevice);
    DisposeGWorld(world);
    SetDefaultViewBackend(nullptr);
    ResetLiveSettings();
  }
  template <typename T = LControl>
  T& Get(PaneIDT id) {
    auto* pane = dynamic_cast<T*>(window->FindPaneByID(id));
    if (pane == nullptr) ADD_FAILURE() << "no pane " << id;
    return *pane;
  }
  // What a click does: the control's value changes and it speaks.
  void Click(PaneIDT id) {
    auto& control = Get(id);
    control.SimulateHotSpotClick(1);
  }
  // What typing does: the text changes and the field speaks.
  void Type(PaneIDT id, SInt32 value) {
    auto& field = Get<LimitLEditField>(id);
    field.SetValue(value);
    field.UserChangedText();
  }
  std::string Caption(PaneIDT id) {
    Str255 text;
    Get<LPane>(id).GetDescriptor(text);
    return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
  }
  bool Shown(PaneIDT id) { return Get<LPane>(id).IsVisible(); }
  void ClickTitle() {
    SMouseDownEvent event{};
    Get<OptionTitleView>('Opts').ClickSelf(event);
  }
  void Choose(SInt32 tool) {
    const ToolOptionsPane pane = OptionsPaneForTool(tool);
    Str255 title;
    title[0] = UInt8(std::string(pane.title).size());
    std::copy(pane.title, pane.title + title[0], title + 1);
    bar->ShowOptionsForTool(pane.pane, title);
  }

  HeadlessViewBackend backend;
  GWorldPtr world = nullptr;
  CGrafPtr savedPort = nullptr;
  GDHandle savedDevice = nullptr;
  LWindow* window = nullptr;
  MasterOptionHView* bar = nullptr;
};

TEST_F(OptionBarTest, EachToolShowsItsPaneUnderItsTitle) {
  struct Case {
    SInt32 tool;
    PaneIDT shown;
    const char* title;
  };
  const Case cases[] = {
      {kToolBucket, 316, "Bucket Options"},
      {kToolGradient, 310, "Gradient Options"},
      {kToolBrush, 300, "Brush Options"},  // a pane not built yet: "No options for this tool."
      {kToolArrow, 300, ""},
  };
  for (const Case& c : cases) {
    Choose(c.tool);
    EXPECT_EQ(bar->GetCurrentOptionsPane(), OptionsPaneForTool(c.tool).pane);
    for (PaneIDT pane : {300, 310, 316}) EXPECT_EQ(Shown(pane), pane == c.shown) << c.tool;
    EXPECT_EQ(Caption('Opts'), c.title);
  }
}

TEST_F(OptionBarTest, TheTitleStripOpensAndClosesTheSectionAndTheWindowFollows) {
  // Open (the fixture opened it): the window ends below the pane, 48 + 16 + 96.
  EXPECT_TRUE(Shown('OPMV'));
  EXPECT_EQ(window->GetHeight(), 160);
  EXPECT_TRUE(LiveToolOptionBlock().fields.sectionsOpen[0]);
  ClickTitle();
  EXPECT_FALSE(Shown('OPMV'));
  EXPECT_FALSE(Get<OptionTitleView>('Opts').IsOpen());
  EXPECT_EQ(window->GetHeight(), 48 + 16 - 1);
  EXPECT_FALSE(LiveToolOptionBlock().fields.sectionsOpen[0]);
  // A tool chosen while the section is closed shows its title; its pane shows once opened.
  Choose(kToolBucket);
  EXPECT_EQ(Caption('Opts'), "Bucket Options");
  EXPECT_FALSE(Shown(316));
  ClickTitle();
  EXPECT_TRUE(Shown(316));
  // The stored flag comes back, also into a window not shown yet (as at start-up).
  window->Hide();
  LiveToolOptionBlock().fields.sectionsOpen[0] = false;
  bar->ShowStoredValues();
  bar->FitWindowToSections();
  EXPECT_EQ(window->GetHeight(), 63);
  LiveToolOptionBlock().fields.sectionsOpen[0] = true;
  bar->ShowStoredValues();
  bar->FitWindowToSections();
  EXPECT_EQ(window->GetHeight(), 160);
}

TEST_F(OptionBarTest, TheGradientsRadiosKeepTheShapeTheToolReads) {
  Choose(kToolGradient);
  EXPECT_TRUE(IsGradientLinear());
  Click('B210');
  EXPECT_EQ(Get('B110').GetValue(), 0);
  EXPECT_EQ(Stored("B110"), 0);
  EXPECT_FALSE(IsGradientLinear());
  Click('B110');
  EXPECT_TRUE(IsGradientLinear());
  Click('Tr10');
  Type('Md10', 40);
  EXPECT_EQ(Stored("Tr10"), 1);
  EXPECT_EQ(Stored("Md10"), 40);
}

TEST_F(OptionBarTest, TheBucketsControlsAreWhatTheBucketReads) {
  Choose(kToolBucket);
  BucketOptions o = GetBucketOptions();
  EXPECT_TRUE(o.rgb);
  EXPECT_FALSE(o.antialias);
  EXPECT_FALSE(o.cartoon);
  EXPECT_EQ(o.radius, 1);
  EXPECT_EQ(o.red + o.green + o.blue, 0);
  Click('AA16');
  Type('R_16', 40);
  Type('G_16', 50);
  Type('B_16', 60);
  Click('Toon');
  Type('CRad', 4);
  o = GetBucketOptions();
  EXPECT_TRUE(o.antialias);
  EXPECT_EQ(o.red, 40);
  EXPECT_EQ(o.green, 50);
  EXPECT_EQ(o.blue, 60);
  EXPECT_TRUE(o.cartoon);
  EXPECT_EQ(o.radius, 4);
  // A radius the preferences hold past the field's range is held to it.
  LiveToolOptionBlock().fields.slots[FindToolOptionSlot("CRad")] = 99;
  EXPECT_EQ(GetBucketOptions().radius, 10);
}

TEST_F(OptionBarTest, CartoonFillEnablesItsRadius) {
  Choose(kToolBucket);
  EXPECT_FALSE(Get('CRad').IsEnabled());
  EXPECT_FALSE(Get<LPane>('CRub').IsEnabled());
  Click('Toon');
  EXPECT_TRUE(Get('CRad').IsEnabled());
  EXPECT_TRUE(Get<LPane>('CRub').IsEnabled());
  Click('Toon');
  EXPECT_EQ(Stored("Toon"), 0);
  EXPECT_FALSE(Get('CRad').IsEnabled());
}

TEST_F(OptionBarTest, TheColourModelRelabelsAndConvertsTheTolerancesOnce) {
  Choose(kToolBucket);
  Type('R_16', 255);
  Type('G_16', 0);
  Type('B_16', 0);
  Click('B216');  // HSV: both radios speak, one conversion runs
  EXPECT_EQ(Stored("B116"), 0);
  EXPECT_EQ(Caption('R316') + Caption('G616') + Caption('B916'), "HSV");
  EXPECT_EQ(Get('R_16').GetValue(), 0);
  EXPECT_EQ(Get('G_16').GetValue(), 100);
  EXPECT_EQ(Stored("G_16"), 100);
  EXPECT_FALSE(Shown('BLck'));
  EXPECT_TRUE(Shown('TV16'));
  BucketOptions o = GetBucketOptions();
  EXPECT_FALSE(o.rgb);
  EXPECT_EQ(o.green, 100);
  // A hue up to 360 degrees can be typed.
  Type('R_16', 300);
  EXPECT_EQ(Stored("R_16"), 300);
  Type('R_16', 0);
  Type('B_16', 100);
  Click('B116');
  EXPECT_EQ(Caption('R316') + Caption('G616') + Caption('B916'), "RGB");
  EXPECT_EQ(Get('R_16').GetValue(), 255);
  EXPECT_EQ(Get('G_16').GetValue(), 0);
  EXPECT_EQ(Get('B_16').GetValue(), 0);
  EXPECT_EQ(Stored("R_16"), 255);
  EXPECT_TRUE(Shown('BLck'));
}

TEST_F(OptionBarTest, TheLockTiesTheThreeTolerancesToOne) {
  Choose(kToolBucket);
  Type('R_16', 10);
  Type('G_16', 20);
  Type('B_16', 31);
  Click('BLck');  // locked: the mean shows alone
  EXPECT_EQ(Get('V_16').GetValue(), 20);
  EXPECT_TRUE(Shown('Lk16'));
  EXPECT_FALSE(Shown('TV16'));
  EXPECT_EQ(Stored("B_16"), 31) << "locking changes no value";
  Type('V_16', 40);
  for (const char* pane : {"R_16", "G_16", "B_16"}) EXPECT_EQ(Stored(pane), 40) << pane;
  Type('V_16', 45);
  Click('BLck');  // unlocked: the single value goes to all three
  for (PaneIDT id : {'R_16', 'G_16', 'B_16'}) EXPECT_EQ(Get(id).GetValue(), 45);
  EXPECT_EQ(Stored("G_16"), 45);
  EXPECT_TRUE(Shown('TV16'));
  EXPECT_FALSE(Shown('Lk16'));
}

TEST_F(OptionBarTest, StoredValuesComeBackIntoTheControls) {
  auto set = [](const char* pane, SInt32 v) {
    LiveToolOptionBlock().fields.slots[FindToolOptionSlot(pane)] = v;
  };
  set("B110", 0);
  set("Tr10", 1);
  set("B116", 0);
  set("R_16", 200);
  set("G_16", 30);
  set("B_16", 70);
  set("Toon", 1);
  set("CRad", 6);
  bar->ShowStoredValues();
  EXPECT_EQ(Get('B210').GetValue(), 1);
  EXPECT_EQ(Get('B110').GetValue(), 0);
  EXPECT_EQ(Get('Tr10').GetValue(), 1);
  EXPECT_EQ(Get('B216').GetValue(), 1);
  EXPECT_EQ(Get('R_16').GetValue(), 200);
  EXPECT_EQ(Get('B_16').GetValue(), 70);
  EXPECT_EQ(Caption('R316'), "H");
  EXPECT_FALSE(Shown('BLck'));
  EXPECT_EQ(Get('Toon').GetValue(), 1);
  EXPECT_EQ(Get('CRad').GetValue(), 6);
  EXPECT_TRUE(Get('CRad').IsEnabled());
  // Showing them changed none of them.
  EXPECT_EQ(Stored("B116"), 0);
  EXPECT_EQ(Stored("R_16"), 200);
}

TEST(ToleranceConversion, BetweenRGBAndHSVFields) {
  struct Case {
    std::array<SInt32, 3> rgb, hsv;
  };
  const Case cases[] = {
      {{255, 0, 0}, {0, 100, 99}},  // 0xFF00 of 65535 is just short of 100 %
      {{0, 255, 0}, {119, 100, 99}},
      {{0, 0, 0}, {0, 0, 0}},
      {{128, 128, 128}, {0, 0, 50}},
  };
  for (const Case& c : cases) EXPECT_EQ(ToleranceRGBToHSV(c.rgb), c.hsv) << c.rgb[0] << c.rgb[1];
  EXPECT_EQ(ToleranceHSVToRGB({0, 100, 100}), (std::array<SInt32, 3>{255, 0, 0}));
  EXPECT_EQ(ToleranceHSVToRGB({0, 0, 0}), (std::array<SInt32, 3>{0, 0, 0}));
  EXPECT_EQ(ToleranceHSVToRGB({360, 100, 100})[0], 255);
  EXPECT_EQ(LockedTolerance({10, 20, 31}), 20);
  EXPECT_EQ(LockedTolerance({-10, 0, 0}), -3);
}

}  // namespace
