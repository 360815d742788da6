// The Tool Options palette's options bar on the headless backend: the palette read from the
// program's resources, the bucket's and the gradient's panes driven through their controls, and
// the tool-option values (what the tools read) checked after each change.
#include "app/brushes/MasterOptionHView.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "app/brushes/BrushViews.h"
#include "app/brushes/FXBrushNameDialog.h"
#include "app/brushes/FXOptionView.h"
#include "app/shell/ColorSettings.h"
#include "app/shell/PrefsSettings.h"
#include "app/tools/SelectionTools.h"
#include "app/tools/ToolOptions.h"
#include "app/tools/ToolRegistry.h"
#include "graphics/GraphicPort.h"
#include "graphics/PortUtilities.h"
#include "graphics/StLockPxls.h"
#include "paint/fxbrush/FXBrush.h"
#include "paint/fxbrush/FXBrushDirDbase.h"
#include "paint/fxbrush/FXBrushEngine.h"
#include "paint/fxbrush/FXBrushSettings.h"
#include "paint/fxbrush/FXBrushState.h"
#include "paint/fxbrush/FXPreset.h"
#include "paint/tools/ToolTable.h"
#include "pixel/dab/DabRecord.h"
#include "platform/classlib/HeadlessViewBackend.h"
#include "platform/classlib/LControl.h"
#include "platform/classlib/LException.h"
#include "platform/classlib/LWindow.h"
#include "platform/classlib/ServiceSet.h"
#include "platform/classlib/UReanimator.h"
#include "platform/classlib/URegistrar.h"
#include "platform/toolbox/Files.h"
#include "platform/toolbox/QuickDraw.h"
#include "platform/toolbox/Resources.h"
#include "tests/app/clipui/DialogScript.h"
#include "tests/app/core/AppResourceTest.h"
#include "tests/platform/toolbox/TempDir.h"
#include "ui/UIClasses.h"
#include "ui/text/EditFields.h"
#include "ui/text/OptionTitleView.h"
#include "ui/text/RubText.h"
#include "viewers/clip/CanvasClipboard.h"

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
    // The palette's views find the tools' options up its chain, as under the application.
    lent.Lend(&options);
    window->LendServices(&lent);
    window->Show();
    bar = TheOptionBar();
    ASSERT_NE(bar, nullptr);
    bar->LoadOptionPanes();
    bar->ShowStoredValues();  // as the program does once the preferences are read
    bar->FitWindowToSections();
    ASSERT_FALSE(Shown('OPMV')) << "a fresh start shows the section closed";
    ClickTitle();
    options.SetReader([](const char* pane, SInt32& value) {
      const size_t slot = FindToolOptionSlot(pane);
      if (slot >= kToolOptionSlotCount) return false;
      value = LiveToolOptionBlock().fields.slots[slot];
      return true;
    });
  }
  void TearDown() override {
    options.LinkSlots(ToolOptionSlots{});  // its tip goes before the ports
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
    event.whereLocal = Point{8, 8};  // on the triangle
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
  ToolOptions options;
  ServiceSet lent;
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
      {kToolBrush, 317, "Brush Options"},
      {kToolSmudge, 312, "Smudge Options"},
      {kToolErase, 308, "Eraser Options"},
      {kToolEyeDropper, 306, "EyeDropper Options"},
      {kToolSuperClone, 319, "Super Clone Options"},
      {kToolGrab, 314, "Hand Options"},
      {kToolFXBrush, 320, "FX Brush Options"},
      // The start tool and the spline tool: the empty pane, still under their own titles.
      {kToolArrow, 314, "Direct Selection Options"},
      {kToolCurve, 314, "Spline Options"},
      {kToolUndoBrush, 300, ""},  // a tool with no button: no pane, no title
  };
  for (const Case& c : cases) {
    Choose(c.tool);
    EXPECT_EQ(bar->GetCurrentOptionsPane(), OptionsPaneForTool(c.tool).pane);
    for (PaneIDT pane : {300, 306, 308, 310, 312, 314, 316, 317, 319, 320})
      EXPECT_EQ(Shown(pane), pane == c.shown) << c.tool << " pane " << pane;
    EXPECT_EQ(Caption('OpNm'), c.title);
  }
}

TEST_F(OptionBarTest, TheTitleStripOpensAndClosesTheSectionAndTheWindowFollows) {
  // Open (the fixture opened it): the window ends below the pane and the two closed sections'
  // titles, 48 + 16 + 96 + 2 x 15.
  EXPECT_TRUE(Shown('OPMV'));
  EXPECT_EQ(window->GetHeight(), 190);
  EXPECT_TRUE(LiveToolOptionBlock().fields.sectionsOpen[0]);
  ClickTitle();
  EXPECT_FALSE(Shown('OPMV'));
  EXPECT_FALSE(Get<OptionTitleView>('Opts').IsOpen());
  EXPECT_EQ(window->GetHeight(), 48 + 3 * (16 - 1));
  EXPECT_FALSE(LiveToolOptionBlock().fields.sectionsOpen[0]);
  // A tool chosen while the section is closed shows its title; its pane shows once opened.
  Choose(kToolBucket);
  EXPECT_EQ(Caption('OpNm'), "Bucket Options");
  EXPECT_FALSE(Shown(316));
  ClickTitle();
  EXPECT_TRUE(Shown(316));
  // The stored flag comes back, also into a window not shown yet (as at start-up).
  window->Hide();
  LiveToolOptionBlock().fields.sectionsOpen[0] = false;
  bar->ShowStoredValues();
  bar->FitWindowToSections();
  EXPECT_EQ(window->GetHeight(), 93);
  LiveToolOptionBlock().fields.sectionsOpen[0] = true;
  bar->ShowStoredValues();
  bar->FitWindowToSections();
  EXPECT_EQ(window->GetHeight(), 190);
}

// The brush control and the brushes palette open under the options; each closed section moves
// what follows up.
TEST_F(OptionBarTest, TheBrushSectionsOpenBelowTheOptions) {
  struct Case {
    bool control, brushes;
    SInt32 height, controlTop, brushesTitleTop;
  } cases[] = {{true, false, 48 + 112 + 76 + 15, 48 + 128, 48 + 188},
               {false, true, 48 + 112 + 15 + 235, 48 + 128, 48 + 127},
               {true, true, 48 + 112 + 76 + 235, 48 + 128, 48 + 188},
               {false, false, 190, 48 + 128, 48 + 127}};
  for (const Case& c : cases) {
    SMouseDownEvent event{};
    event.whereLocal = Point{8, 8};  // on the triangle
    if (Get<OptionTitleView>('Opt2').IsOpen() != c.control)
      Get<OptionTitleView>('Opt2').ClickSelf(event);
    if (Get<OptionTitleView>('Opt3').IsOpen() != c.brushes)
      Get<OptionTitleView>('Opt3').ClickSelf(event);
    EXPECT_EQ(window->GetHeight(), c.height) << c.control << c.brushes;
    EXPECT_EQ(Shown('BrCn'), c.control);
    EXPECT_EQ(Shown('BRsH'), c.brushes);
    EXPECT_EQ(Get<LPane>('BrCn').GetFrameRect().top, c.controlTop);
    EXPECT_EQ(Get<LPane>('Opt3').GetFrameRect().top, c.brushesTitleTop);
    EXPECT_EQ(Get<LPane>('POP3').GetFrameRect().top, c.brushesTitleTop) << "the pop-up";
    EXPECT_EQ(LiveToolOptionBlock().fields.sectionsOpen[1], c.control);
    EXPECT_EQ(LiveToolOptionBlock().fields.sectionsOpen[2], c.brushes);
  }
  // The strips are 234 x 16; the brushes' pop-up is a pane of its strip, at its right.
  for (PaneIDT id : {PaneIDT('Opts'), PaneIDT('Opt2'), PaneIDT('Opt3')}) {
    EXPECT_EQ(Get<LPane>(id).GetWidth(), 234) << id;
    EXPECT_EQ(Get<LPane>(id).GetHeight(), 16) << id;
  }
  LPane& menu = Get<LPane>('POP3');
  EXPECT_EQ(menu.GetSuperView(), &Get<OptionTitleView>('Opt3'));
  EXPECT_EQ(menu.GetFrameRect().right, Get<LPane>('Opt3').GetFrameRect().right - 2);
}

// A click in the palette makes its brush the tools' brush and shows its numbers in the control;
// changing the control (or clicking its preview) makes the control's round brush current again.
TEST_F(OptionBarTest, ThePaletteBrushOrTheControlsIsWhatTheToolsPaintWith) {
  options.LinkSlots(ToolOptionSlots{nullptr, &Get('SZva'), nullptr, &Get('FTva'), &Get('SPva')});
  auto& brushes = Get<BrushesView>('BRsH');
  auto& preview = Get<BrushPreview>('Brsh');
  bar->SetBrushToolSet(kToolBrush);
  ASSERT_EQ(brushes.Palette().GetBrushCount(), 24);
  EXPECT_FALSE(options.IsPaletteBrushCurrent());
  EXPECT_TRUE(preview.IsActive());
  EXPECT_EQ(preview.GetSize(), 10);
  EXPECT_EQ(preview.GetFeather(), 1);
  EXPECT_EQ(options.GetBrushSize(), 10);  // the control's
  const GrPortPtr round = options.GetBrushTip();
  EXPECT_EQ(round->GetWidth(), 10);

  // The 15-pixel hard square: row 2, column 3.
  SMouseDownEvent click{};
  click.whereLocal = Point{SInt16(2 * 36 + 10), SInt16(3 * 36 + 10)};
  brushes.ClickSelf(click);
  EXPECT_TRUE(options.IsPaletteBrushCurrent());
  EXPECT_TRUE(brushes.GetHighlight());
  EXPECT_FALSE(preview.IsActive());
  EXPECT_EQ(options.GetBrushTip().Get(), brushes.Palette().PresetAt(15).tip.Get());
  EXPECT_EQ(options.GetBrushSize(), 15);
  EXPECT_EQ(options.GetBrushSpacing(), 15);
  EXPECT_EQ(options.GetDabSpacing(), 2);  // 15 x 15 / 100
  EXPECT_EQ(Get('SZva').GetValue(), 15);
  EXPECT_EQ(Get('FTva').GetValue(), 100);  // its hardness is 0
  EXPECT_EQ(Get('SPva').GetValue(), 15);
  EXPECT_EQ(preview.GetSize(), 15);

  // Typing a size: the control's brush, of that size and the shown feather.
  Type('SZva', 7);
  EXPECT_FALSE(options.IsPaletteBrushCurrent());
  EXPECT_FALSE(brushes.GetHighlight());
  EXPECT_TRUE(preview.IsActive());
  EXPECT_EQ(options.GetBrushTip()->GetWidth(), 7);
  EXPECT_EQ(options.GetBrushFeather(), 100);

  // Back to the palette with a click on the same cell, then to the control by the preview.
  brushes.ClickSelf(click);
  EXPECT_TRUE(options.IsPaletteBrushCurrent());
  preview.ClickSelf(click);
  EXPECT_FALSE(options.IsPaletteBrushCurrent());
  EXPECT_EQ(options.GetBrushSize(), 15);

  // Ctrl-click deletes a brush before the selection, which keeps the same brush selected.
  brushes.ClickSelf(click);
  SMouseDownEvent remove{};
  remove.macEvent.modifiers = cmdKey;
  brushes.ClickSelf(remove);
  EXPECT_EQ(brushes.Palette().GetBrushCount(), 23);
  EXPECT_EQ(brushes.Palette().GetSelectedIndex(), 14);
  EXPECT_EQ(options.GetBrushTip().Get(), brushes.Palette().PresetAt(14).tip.Get());
  EXPECT_EQ(options.GetBrushSize(), 15);
  // Shift-click on the empty cell after the last brush appends the control's brush.
  Type('SZva', 9);
  SMouseDownEvent store{};
  store.macEvent.modifiers = shiftKey;
  store.whereLocal = Point{SInt16(3 * 36 + 10), SInt16(5 * 36 + 10)};
  brushes.ClickSelf(store);
  ASSERT_EQ(brushes.Palette().GetBrushCount(), 24);
  EXPECT_EQ(brushes.Palette().PresetAt(23).size, 9);
  EXPECT_EQ(brushes.Palette().PresetAt(23).tip->GetWidth(), 9);
  options.LinkSlots(ToolOptionSlots{});
}

// The brushes' pop-up: "Default Brushes" puts the built-in brushes back in place of an edited list
// and the selection's brush becomes the tools' again; "Define New Brush" appends a brush of the
// clipboard's picture with the default settings. After each, the pop-up shows no item chosen.
TEST_F(OptionBarTest, TheBrushesPopUpRestoresTheBuiltInBrushesAndDefinesOneFromTheClipboard) {
  options.LinkSlots(ToolOptionSlots{nullptr, &Get('SZva'), nullptr, &Get('FTva'), &Get('SPva')});
  auto& brushes = Get<BrushesView>('BRsH');
  auto& menu = Get<LPopupButton>('POP3');
  EXPECT_EQ(menu.GetValue(), 5);  // the separator
  bar->SetBrushToolSet(kToolBrush);
  SMouseDownEvent click{};
  click.whereLocal = Point{SInt16(2 * 36 + 10), SInt16(3 * 36 + 10)};
  brushes.ClickSelf(click);  // the 15-pixel square, selected and current
  SMouseDownEvent remove{};
  remove.macEvent.modifiers = cmdKey;
  for (int i = 0; i < 3; ++i) brushes.ClickSelf(remove);
  ASSERT_EQ(brushes.Palette().GetBrushCount(), 21);
  ASSERT_EQ(brushes.Palette().GetSelectedIndex(), 12);

  menu.SetValue(1);
  EXPECT_EQ(menu.GetValue(), 5);
  ASSERT_EQ(brushes.Palette().GetBrushCount(), 24);
  EXPECT_EQ(brushes.Palette().GetSelectedIndex(), 12);
  EXPECT_TRUE(options.IsPaletteBrushCurrent());
  EXPECT_EQ(options.GetBrushTip().Get(), brushes.Palette().PresetAt(12).tip.Get());
  EXPECT_EQ(options.GetBrushSize(), 2);  // the first hard square

  GrPortPtr pixels;
  GraphicPort::NewOffscreen(pixels, Rect{0, 0, 4, 7}, kPixelFormatBGRA, 0, 1);
  FillGrPort(pixels, RGBColor{0, 0, 0});
  CanvasClipboard::PutPicture(pixels, Rect{0, 0, 4, 7});
  menu.SetValue(6);
  EXPECT_EQ(menu.GetValue(), 5);
  ASSERT_EQ(brushes.Palette().GetBrushCount(), 25);
  const BrushRecord& defined = brushes.Palette().PresetAt(24);
  EXPECT_EQ(defined.size, 7);
  EXPECT_EQ(defined.bounds.bottom, 4);
  EXPECT_EQ(defined.bounds.right, 7);
  EXPECT_EQ(defined.kind, 2);
  EXPECT_EQ(defined.spacing, 15);
  ASSERT_TRUE(defined.tip);
  StLockPxls lock(defined.tip, kLockRead, kLockWait);
  const UInt8* tip = reinterpret_cast<const UInt8*>(lock.GetBaseAddr());
  int full = 0;
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 7; ++x) full += tip[y * defined.tip->GetRowBytes() + x] == 255;
  EXPECT_EQ(full, 28) << "black pixels are full coverage";
  CanvasClipboard::Clear();
  options.LinkSlots(ToolOptionSlots{});
}

TEST_F(OptionBarTest, TheLineWidthIsWhatTheLineReads) {
  Choose(kToolAnchoredLine);
  EXPECT_TRUE(Shown(307));
  EXPECT_EQ(Caption('OpNm'), "Line Options");
  Type('Wd07', 12);
  EXPECT_EQ(Stored("Wd07"), 12);
  EXPECT_EQ(options.GetLineWidth(), 12);
}

TEST_F(OptionBarTest, TheGradientsRadiosKeepTheShapeTheToolReads) {
  Choose(kToolGradient);
  EXPECT_TRUE(options.IsGradientLinear());
  Click('B210');
  EXPECT_EQ(Get('B110').GetValue(), 0);
  EXPECT_EQ(Stored("B110"), 0);
  EXPECT_FALSE(options.IsGradientLinear());
  Click('B110');
  EXPECT_TRUE(options.IsGradientLinear());
  Click('Tr10');
  Type('Md10', 40);
  EXPECT_EQ(Stored("Tr10"), 1);
  EXPECT_EQ(Stored("Md10"), 40);
}

TEST_F(OptionBarTest, TheBucketsControlsAreWhatTheBucketReads) {
  Choose(kToolBucket);
  BucketOptions o = options.GetBucketOptions();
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
  o = options.GetBucketOptions();
  EXPECT_TRUE(o.antialias);
  EXPECT_EQ(o.red, 40);
  EXPECT_EQ(o.green, 50);
  EXPECT_EQ(o.blue, 60);
  EXPECT_TRUE(o.cartoon);
  EXPECT_EQ(o.radius, 4);
  // A radius the preferences hold past the field's range is held to it.
  LiveToolOptionBlock().fields.slots[FindToolOptionSlot("CRad")] = 99;
  EXPECT_EQ(options.GetBucketOptions().radius, 10);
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
  BucketOptions o = options.GetBucketOptions();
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

namespace {

TEST_F(OptionBarTest, TheStrokeToolsPanesAreWhatTheirToolsRead) {
  Choose(kToolClone);
  EXPECT_TRUE(Shown(313));
  EXPECT_EQ(Caption('OpNm'), "Clone Options");
  EXPECT_TRUE(options.IsCloneAbsolute());
  EXPECT_FALSE(options.IsClonePaintAlpha());
  Click('B213');
  Click('PA13');
  Click('SO13');
  EXPECT_FALSE(options.IsCloneAbsolute());
  EXPECT_TRUE(options.IsClonePaintAlpha());
  EXPECT_EQ(Stored("SO13"), 1);
  Click('B113');
  EXPECT_TRUE(options.IsCloneAbsolute());

  Choose(kToolBlurSharpen);
  EXPECT_TRUE(Shown(311));
  EXPECT_FALSE(options.IsSharpenChosen());
  EXPECT_EQ(Caption('BA11'), "Blur Alpha");
  Click('B211');
  EXPECT_TRUE(options.IsSharpenChosen());
  EXPECT_EQ(Caption('BA11'), "Sharpen Alpha");
  Click('PA11');
  EXPECT_TRUE(options.IsBlurPaintAlpha());

  // Dodge and burn each keep their own range; the alpha radio names the choice.
  Choose(kToolDodgeBurn);
  EXPECT_TRUE(Shown(305));
  DodgeBurnOptions o = options.GetDodgeBurnOptions();
  EXPECT_TRUE(o.dodge);
  EXPECT_EQ(o.table, 0);  // "dodge hilites"
  Get('MLut').SetValue(2);
  EXPECT_EQ(options.GetDodgeBurnOptions().table, 1);  // "dodge midtones"
  Click('B205');
  o = options.GetDodgeBurnOptions();
  EXPECT_FALSE(o.dodge);
  EXPECT_EQ(o.table, 3);  // "burn hilites": burn's range is still the first
  EXPECT_EQ(Get('MLut').GetValue(), 1);
  EXPECT_EQ(Caption('DA05'), "Burn Alpha");
  Get('MLut').SetValue(3);
  EXPECT_EQ(options.GetDodgeBurnOptions().table, 5);  // "burn shadows"
  Click('B105');
  EXPECT_EQ(Get('MLut').GetValue(), 2);
  EXPECT_EQ(options.GetDodgeBurnOptions().table, 1);
  EXPECT_EQ(Caption('DA05'), "Dodge Alpha");
  // Ranges the preferences hold past the menu are held to the six tables.
  LiveToolOptionBlock().fields.slots[FindToolOptionSlot("MLt1")] = 0;
  EXPECT_EQ(options.GetDodgeBurnOptions().table, 0);
  LiveToolOptionBlock().fields.slots[FindToolOptionSlot("B105")] = 0;
  LiveToolOptionBlock().fields.slots[FindToolOptionSlot("MLt2")] = 4;
  EXPECT_EQ(options.GetDodgeBurnOptions().table, 5);
}

// The marquee's, the lasso's and the magic wand's panes hold what the selection tools read; the
// wand's HSV choice relabels its tolerances but keeps their numbers.
TEST_F(OptionBarTest, TheSelectionPanesAreWhatTheSelectionToolsRead) {
  Choose(kToolSelectionRect);
  EXPECT_TRUE(Shown(302));
  EXPECT_EQ(Caption('OpNm'), "Marquee Options");
  EXPECT_FALSE(IsMarqueeOval(options));
  Click('B203');
  EXPECT_TRUE(IsMarqueeOval(options));
  Type('Ft02', 12);
  EXPECT_EQ(GetMarqueeFeather(options), 12);
  Click('B103');
  EXPECT_FALSE(IsMarqueeOval(options));

  Choose(kToolLasso);
  EXPECT_TRUE(Shown(303));
  Type('Ft03', 7);
  EXPECT_EQ(GetLassoFeather(options), 7);
  EXPECT_EQ(GetMarqueeFeather(options), 12) << "each tool keeps its own feather";

  Choose(kToolMagicWand);
  EXPECT_TRUE(Shown(304));
  EXPECT_EQ(Caption('OpNm'), "Magic Wand Options");
  Type('R_04', 40);
  Type('G_04', 50);
  Type('B_04', 60);
  Click('AA04');
  Click('B204');
  MagicWandOptions o = GetMagicWandOptions(options);
  EXPECT_FALSE(o.rgb);
  EXPECT_TRUE(o.antialias);
  EXPECT_EQ(o.red, 40);
  EXPECT_EQ(o.blue, 60);
  EXPECT_EQ(Caption('R304') + Caption('G604') + Caption('B904'), "HSV");
  EXPECT_FALSE(Shown('lock'));
  EXPECT_EQ(Get('R_04').GetValue(), 40) << "the wand converts nothing";
  Click('B104');
  EXPECT_EQ(Caption('R304') + Caption('G604') + Caption('B904'), "RGB");
  EXPECT_TRUE(Shown('lock'));
  // The lock puts the mean in one field, and that field sets all three; the bucket's lock is
  // another.
  Click('lock');
  EXPECT_TRUE(Shown('LckV'));
  EXPECT_FALSE(Shown('TV04'));
  EXPECT_EQ(Get('V_04').GetValue(), 50);
  Type('V_04', 33);
  o = GetMagicWandOptions(options);
  EXPECT_EQ(o.red, 33);
  EXPECT_EQ(o.green, 33);
  EXPECT_EQ(o.blue, 33);
  Choose(kToolBucket);
  EXPECT_TRUE(Shown('TV16'));
  EXPECT_EQ(Stored("R_16"), 0);

  // Stored values come back into the panes.
  auto set = [](const char* pane, SInt32 v) {
    LiveToolOptionBlock().fields.slots[FindToolOptionSlot(pane)] = v;
  };
  set("B103", 0);
  set("Ft02", 3);
  set("Ft03", 9);
  set("B104", 0);
  set("R_04", 70);
  bar->ShowStoredValues();
  EXPECT_EQ(Get('B203').GetValue(), 1);
  EXPECT_EQ(Get('Ft02').GetValue(), 3);
  EXPECT_EQ(Get('Ft03').GetValue(), 9);
  EXPECT_EQ(Get('B204').GetValue(), 1);
  EXPECT_EQ(Get('R_04').GetValue(), 70);
  EXPECT_EQ(Caption('R304'), "H");
}

// The marquee's style pop-up and its width and height fields: what the drag reads, the fields
// enabled only for a ratio or a size, and a fresh record's style 0 shown and read as "Normal".
TEST_F(OptionBarTest, TheMarqueeStyleAndItsSizeAreWhatTheMarqueeReads) {
  Choose(kToolSelectionRect);
  EXPECT_EQ(Get('St02').GetValue(), 1);
  EXPECT_EQ(GetMarqueeStyle(options).kind, MarqueeStyle::kNormal);
  EXPECT_FALSE(Get('Wd02').IsEnabled());
  EXPECT_FALSE(Get('Ht02').IsEnabled());
  Get('St02').SetValue(2);
  EXPECT_EQ(GetMarqueeStyle(options).kind, MarqueeStyle::kConstrainedAspectRatio);
  EXPECT_TRUE(Get('Wd02').IsEnabled());
  EXPECT_TRUE(Get('Ht02').IsEnabled());
  Type('Wd02', 64);
  Type('Ht02', 32);
  MarqueeStyle style = GetMarqueeStyle(options);
  EXPECT_EQ(style.width, 64);
  EXPECT_EQ(style.height, 32);
  Get('St02').SetValue(3);
  EXPECT_EQ(GetMarqueeStyle(options).kind, MarqueeStyle::kFixedSize);
  Get('St02').SetValue(1);
  EXPECT_FALSE(Get('Wd02').IsEnabled());

  // Stored values come back; a style past the menu is Normal, sizes are held to 1-32000.
  auto set = [](const char* pane, SInt32 v) {
    LiveToolOptionBlock().fields.slots[FindToolOptionSlot(pane)] = v;
  };
  set("St02", 3);
  set("Wd02", 20);
  set("Ht02", 10);
  bar->ShowStoredValues();
  EXPECT_EQ(Get('St02').GetValue(), 3);
  EXPECT_EQ(Get('Wd02').GetValue(), 20);
  EXPECT_TRUE(Get('Ht02').IsEnabled());
  set("St02", 0);
  bar->ShowStoredValues();
  EXPECT_EQ(Get('St02').GetValue(), 1);
  EXPECT_FALSE(Get('Wd02').IsEnabled());
  set("St02", 9);
  set("Wd02", 0);
  set("Ht02", 99999);
  style = GetMarqueeStyle(options);
  EXPECT_EQ(style.kind, MarqueeStyle::kNormal);
  EXPECT_EQ(style.width, 1);
  EXPECT_EQ(style.height, 32000);
}

TEST_F(OptionBarTest, TheStylusPressureBoxesOfTheBrushPencilAndAirbrushKeepWhatTheirStrokesRead) {
  struct Case {
    SInt32 tool;
    PaneIDT box;
    bool size;
  } cases[] = {
      {kToolBrush, 'SS17', true}, {kToolPencil, 'SO18', false}, {kToolAirbrush, 'SS01', true}};
  for (const Case& c : cases) {
    Choose(c.tool);
    EXPECT_FALSE(options.GetStylusOptions(c.tool).size || options.GetStylusOptions(c.tool).opacity)
        << c.tool;
    Click(c.box);
    EXPECT_EQ(options.GetStylusOptions(c.tool).size, c.size) << c.tool;
    EXPECT_EQ(options.GetStylusOptions(c.tool).opacity, !c.size) << c.tool;
  }
  EXPECT_FALSE(options.GetStylusOptions(kToolClone).size) << "each tool its own";
  LiveToolOptionBlock().fields.slots[FindToolOptionSlot("SO17")] = 1;
  bar->ShowStoredValues();
  EXPECT_EQ(Get('SO17').GetValue(), 1);
}

// The eraser's, the smudge's and the super clone's panes: each click stores the flag its tool reads
// (the second radio of a pair the first's opposite), and the stored values come back into them.
TEST_F(OptionBarTest, TheEraserSmudgeAndSuperClonePanesKeepWhatTheirStrokesRead) {
  struct Case {
    SInt32 tool;
    PaneIDT click;
    bool (*reads)(const ToolOptions& options);
    bool before, after;
  } cases[] = {
      {kToolErase, 'SS08', [](const ToolOptions& o) { return o.GetStylusOptions(kToolErase).size; },
       false, true},
      {kToolErase, 'SO08',
       [](const ToolOptions& o) { return o.GetStylusOptions(kToolErase).opacity; }, false, true},
      {kToolErase, 'B208', [](const ToolOptions& o) { return o.IsEraseToBackground(); }, true,
       false},
      {kToolErase, 'B108', [](const ToolOptions& o) { return o.IsEraseToBackground(); }, false,
       true},
      {kToolSmudge, 'SS12',
       [](const ToolOptions& o) { return o.GetStylusOptions(kToolSmudge).size; }, false, true},
      {kToolSmudge, 'SO12',
       [](const ToolOptions& o) { return o.GetStylusOptions(kToolSmudge).opacity; }, false, true},
      {kToolSmudge, 'PA12', [](const ToolOptions& o) { return o.IsSmudgePaintAlpha(); }, false,
       true},
      {kToolSmudge, 'SA12', [](const ToolOptions& o) { return o.IsSmudgePaintAlpha(); }, true,
       false},
      {kToolSuperClone, 'SO19',
       [](const ToolOptions& o) { return o.GetStylusOptions(kToolSuperClone).opacity; }, false,
       true},
      {kToolSuperClone, 'PA19',
       [](const ToolOptions& o) { return o.GetSuperCloneOptions().paintAlpha; }, false, true},
      {kToolSuperClone, 'SCoa',
       [](const ToolOptions& o) { return o.GetSuperCloneOptions().obeySourceAlpha; }, true, false},
  };
  for (const Case& c : cases) {
    Choose(c.tool);
    EXPECT_EQ(c.reads(options), c.before) << c.click;
    Click(c.click);
    EXPECT_EQ(c.reads(options), c.after) << c.click;
  }
  EXPECT_EQ(Stored("SS08"), 1);
  EXPECT_EQ(Stored("SCoa"), 0);
  // The eyedropper's hidden sample settings are kept as typed.
  Type('SS06', 5);
  EXPECT_EQ(Stored("SS06"), 5);
  for (const char* pane : {"B108", "PA12", "PA19", "SO08"})
    LiveToolOptionBlock().fields.slots[FindToolOptionSlot(pane)] =
        std::string(pane) == "B108" ? 0 : 1;
  LiveToolOptionBlock().fields.slots[FindToolOptionSlot("SCoa")] = 1;
  bar->ShowStoredValues();
  for (PaneIDT on : {'B208', 'PA12', 'PA19', 'SO08', 'SCoa'})
    EXPECT_EQ(Get(on).GetValue(), 1) << on;
  for (PaneIDT off : {'B108', 'SA12', 'CA19'}) EXPECT_EQ(Get(off).GetValue(), 0) << off;
}

TEST_F(OptionBarTest, StoredStrokeToolChoicesShowInTheirControls) {
  for (const char* pane : {"B113", "PA13", "B105", "PA05", "B111", "PA11", "SS05"})
    LiveToolOptionBlock().fields.slots[FindToolOptionSlot(pane)] =
        std::string(pane) == "B113" || std::string(pane) == "B105" || std::string(pane) == "B111"
            ? 0
            : 1;
  LiveToolOptionBlock().fields.slots[FindToolOptionSlot("MLt2")] = 3;
  bar->ShowStoredValues();
  EXPECT_EQ(Get('B213').GetValue(), 1);
  EXPECT_EQ(Get('PA13').GetValue(), 1);
  EXPECT_EQ(Get('B205').GetValue(), 1);
  EXPECT_EQ(Get('PA05').GetValue(), 1);
  EXPECT_EQ(Get('B211').GetValue(), 1);
  EXPECT_EQ(Get('PA11').GetValue(), 1);
  EXPECT_EQ(Get('SS05').GetValue(), 1);
  EXPECT_EQ(Get('MLut').GetValue(), 3);
  EXPECT_EQ(Caption('DA05'), "Burn Alpha");
  EXPECT_EQ(Caption('BA11'), "Sharpen Alpha");
}

}  // namespace

// The blend-mode pop-up above the bar: each brush pane brings back the mode last chosen under it
// and that mode is what a stroke takes; a pane without a brush leaves the pop-up as it is and
// disables the opacity; no pane's entry is written before a tool is chosen.
TEST_F(OptionBarTest, TheModePopUpIsKeptPerBrushPaneAndIsTheModeStrokesTake) {
  auto& mode = Get<LPopupButton>('Mode');
  auto& opacity = Get<LimitLEditField>('OPva');
  options.LinkSlots(ToolOptionSlots{&opacity, &Get('SZva'), &mode, &Get('FTva'), &Get('SPva')});
  std::array<SInt32, kToolViewCount>& kept = LiveToolOptionBlock().fields.brushMode;
  Str255 text;
  mode.GetItemText(dab::kBrushMultiply, text);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(text + 1), text[0]), "Multiply");
  mode.GetItemText(dab::kBrushColorBurn, text);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(text + 1), text[0]), "Color Burn");

  mode.SetValue(dab::kBrushScreen);  // pane 300 still: no entry for it
  EXPECT_EQ(kept, (std::array<SInt32, kToolViewCount>{1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
                                                      1, 1, 1, 1, 1, 1, 1, 1, 1, 1}));
  struct Step {
    SInt32 tool;
    SInt32 choose;  // 0: nothing chosen
    SInt32 shown;   // what the pop-up shows after the choice, and a stroke takes
    bool opacityOn;
  };
  const Step steps[] = {
      {kToolBrush, 0, dab::kBrushNormal, true},
      {kToolBrush, dab::kBrushDifference, dab::kBrushDifference, true},
      {kToolPencil, 0, dab::kBrushNormal, true},
      {kToolPencil, dab::kBrushMultiply, dab::kBrushMultiply, true},
      {kToolMagicWand, 0, dab::kBrushMultiply, false},  // kept as it was
      {kToolMagicWand, dab::kBrushAdd, dab::kBrushAdd, false},
      {kToolBrush, 0, dab::kBrushDifference, true},
      {kToolPencil, 0, dab::kBrushMultiply, true},
      {kToolErase, 0, dab::kBrushNormal, true},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(::testing::Message() << "tool " << s.tool << " choice " << s.choose);
    Choose(s.tool);
    if (s.choose != 0) mode.SetValue(s.choose);
    EXPECT_EQ(mode.GetValue(), s.shown);
    EXPECT_EQ(options.GetBrushMode(), s.shown);
    EXPECT_TRUE(mode.IsEnabled());
    EXPECT_EQ(opacity.IsEnabled(), s.opacityOn);
  }
  EXPECT_EQ(kept[317 - 301], dab::kBrushDifference);
  EXPECT_EQ(kept[318 - 301], dab::kBrushMultiply);
  EXPECT_EQ(kept[304 - 301], 1) << "the wand's pane keeps no mode";

  // A pane whose entry was never set (0), or holds what no item stands for, keeps the pop-up.
  kept[316 - 301] = 0;
  kept[308 - 301] = 13;  // a separator
  Choose(kToolBrush);
  Choose(kToolBucket);
  EXPECT_EQ(mode.GetValue(), dab::kBrushDifference);
  Choose(kToolErase);
  EXPECT_EQ(mode.GetValue(), dab::kBrushDifference);
  options.LinkSlots(ToolOptionSlots{});
}

// The opacity field is kept per brush pane like the mode: each brush pane shows the opacity last
// typed under it; a pane without a brush leaves the field as it is (disabled); an entry never set
// (0) or out of range (a damaged file) leaves the field as it is.
TEST_F(OptionBarTest, TheOpacityIsKeptPerBrushPane) {
  auto& mode = Get<LPopupButton>('Mode');
  auto& opacity = Get<LimitLEditField>('OPva');
  options.LinkSlots(ToolOptionSlots{&opacity, &Get('SZva'), &mode, &Get('FTva'), &Get('SPva')});
  std::array<SInt32, kToolViewCount>& kept = LiveToolOptionBlock().fields.opacity;
  opacity.SetValue(60);  // pane 300 still: no entry for it
  opacity.UserChangedText();
  EXPECT_EQ(kept,
            (std::array<SInt32, kToolViewCount>{100, 100, 100, 100, 100, 100, 100, 100, 100, 100,
                                                100, 100, 100, 100, 100, 100, 100, 100, 100, 100}));
  struct Step {
    SInt32 tool;
    SInt32 typed;  // 0: nothing typed
    SInt32 shown;  // what the field shows after, and a stroke takes
  };
  const Step steps[] = {
      {kToolBrush, 0, 100},  {kToolBrush, 40, 40},    {kToolPencil, 0, 100},
      {kToolPencil, 75, 75}, {kToolMagicWand, 0, 75}, {kToolMagicWand, 20, 20},
      {kToolBrush, 0, 40},   {kToolPencil, 0, 75},    {kToolErase, 0, 100},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(::testing::Message() << "tool " << s.tool << " typed " << s.typed);
    Choose(s.tool);
    if (s.typed != 0) {
      opacity.SetValue(s.typed);
      opacity.UserChangedText();  // as a typed number tells
    }
    EXPECT_EQ(opacity.GetValue(), s.shown);
    EXPECT_EQ(options.GetToolOpacity(), s.shown);
  }
  EXPECT_EQ(kept[317 - 301], 40);
  EXPECT_EQ(kept[318 - 301], 75);
  EXPECT_EQ(kept[304 - 301], 100) << "the wand's pane keeps no opacity";

  kept[316 - 301] = 0;
  kept[308 - 301] = 250;
  Choose(kToolBrush);
  Choose(kToolBucket);
  EXPECT_EQ(opacity.GetValue(), 40);
  Choose(kToolErase);
  EXPECT_EQ(opacity.GetValue(), 40);
  options.LinkSlots(ToolOptionSlots{});
}

// Each brush pane keeps the brush it was left with: the control's numbers or the palette's brush.
// A pane not shown yet takes the control's numbers and the brush its preferences number names; a
// pane without a brush (the wand) changes none; the FX brush's pane leaves the presets' selection
// to come back with the next pane. A brush chosen while the arrow (no pane) shows is the next brush
// pane's, and a tool chosen twice in a row (its key, then its button) keeps what was typed since it
// was first shown. The preferences keep each pane's brush number, -1 for the control's brush.
TEST_F(OptionBarTest, EachBrushPaneKeepsItsOwnBrush) {
  options.LinkSlots(ToolOptionSlots{nullptr, &Get('SZva'), nullptr, &Get('FTva'), &Get('SPva')});
  auto& brushes = Get<BrushesView>('BRsH');
  auto choose = [&](SInt32 tool) {  // as the program does for a tool chosen
    Choose(tool);
    bar->SetBrushToolSet(tool);
  };
  auto pick = [&](SInt32 index) {  // a click on the palette's cell
    SMouseDownEvent click{};
    click.whereLocal = Point{SInt16(index / 6 * 36 + 10), SInt16(index % 6 * 36 + 10)};
    brushes.ClickSelf(click);
  };
  const SInt32 kControl = -1;
  struct Step {
    SInt32 tool;
    SInt32 typedSize;  // 0: nothing typed
    SInt32 picked;     // a palette brush clicked after; -2 none
    SInt32 brush;      // the brush painted with after the step: a preset's index or kControl
    SInt32 size;       // its size
  };
  const Step steps[] = {
      {kToolBrush, 7, -2, kControl, 7},
      {kToolPencil, 0, -2, 1, 3},  // not shown yet: the preferences' brush for it, preset 1
      {kToolPencil, 0, 15, 15, 15},
      {kToolBrush, 0, -2, kControl, 7},
      {kToolMagicWand, 0, -2, kControl, 7},
      {kToolPencil, 0, -2, 15, 15},
      {kToolErase, 30, -2, kControl, 30},
      {kToolFXBrush, 0, -2, kControl, 30},
      {kToolPencil, 0, -2, 15, 15},  // after the FX set, once the presets are shown
      {kToolAirbrush, 0, 3, 3, 12},
      {kToolErase, 0, -2, kControl, 30},
      {kToolAirbrush, 0, -2, 3, 12},
      {kToolBrush, 0, -2, kControl, 7},
      {kToolBrush, 9, -2, kControl, 9},
      {kToolBrush, 0, -2, kControl, 9},  // chosen again: what was typed stays
      {kToolArrow, 22, -2, kControl, 22},
      {kToolBrush, 0, -2, kControl, 22},
      {kToolBrush, 0, -2, kControl, 22},
      {kToolPencil, 0, -2, 15, 15},  // the next pane only
      {kToolBrush, 0, -2, kControl, 22},
      {kToolArrow, 0, 4, 4, 15},
      {kToolErase, 0, -2, 4, 15},
      {kToolBrush, 0, -2, kControl, 22},
      {kToolErase, 0, -2, 4, 15},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(::testing::Message()
                 << "tool " << s.tool << " size " << s.typedSize << " picked " << s.picked);
    choose(s.tool);
    if (s.typedSize != 0) Type('SZva', s.typedSize);
    if (s.picked != -2) pick(s.picked);
    EXPECT_EQ(options.IsPaletteBrushCurrent(), s.brush != kControl);
    EXPECT_EQ(options.GetBrushSize(), s.size);
    EXPECT_EQ(Get('SZva').GetValue(), s.size);
    if (s.brush != kControl) {
      EXPECT_EQ(brushes.Palette().GetSelectedIndex(), s.brush);
      EXPECT_EQ(options.GetBrushTip().Get(), brushes.Palette().PresetAt(s.brush).tip.Get());
    } else {
      EXPECT_EQ(options.GetBrushTip()->GetWidth(), s.size);
    }
  }
  const std::array<SInt32, kToolViewCount>& numbers = LiveToolOptionBlock().fields.brushNumber;
  EXPECT_EQ(numbers[317 - 301], -1);
  EXPECT_EQ(numbers[318 - 301], 15);
  EXPECT_EQ(numbers[308 - 301], 4);
  EXPECT_EQ(numbers[301 - 301], 3);
  options.LinkSlots(ToolOptionSlots{});
}

// A preferences number of -1 gives a pane shown for the first time the control's brush, even
// while a palette brush is current.
TEST_F(OptionBarTest, AFirstShownPaneWhoseNumberIsMinusOneTakesTheControlsBrush) {
  options.LinkSlots(ToolOptionSlots{nullptr, &Get('SZva'), nullptr, &Get('FTva'), &Get('SPva')});
  auto& brushes = Get<BrushesView>('BRsH');
  LiveToolOptionBlock().fields.brushNumber[318 - 301] = -1;  // the pencil's
  Choose(kToolBrush);
  bar->SetBrushToolSet(kToolBrush);
  Type('SZva', 11);
  SMouseDownEvent click{};
  click.whereLocal = Point{10, 4 * 36 + 10};  // the palette's brush 4
  brushes.ClickSelf(click);
  ASSERT_TRUE(options.IsPaletteBrushCurrent());
  Choose(kToolPencil);
  bar->SetBrushToolSet(kToolPencil);
  EXPECT_FALSE(options.IsPaletteBrushCurrent());
  EXPECT_EQ(options.GetBrushTip()->GetWidth(), Get('SZva').GetValue());
  EXPECT_EQ(LiveToolOptionBlock().fields.brushNumber[318 - 301], -1);
  options.LinkSlots(ToolOptionSlots{});
}

namespace {

// The FX brush's pane with a catalogue of two folders: "Oil" with one preset, "Water" with two.
class FXOptionBarTest : public OptionBarTest {
 protected:
  void SetUp() override {
    // The engine and the catalogue come before the base fixture, as the pane it builds reads them.
    StartFXBrushEngine();
    // The program's catalogue, as an earlier case may have left it.
    FXBrushDirDbase& catalogue = GetFXBrushCatalogue();
    catalogue.Clear();
    catalogue.SetPlugInsFolder(folder.Path("") + "Plug-ins\\");
    for (const char* name : {"Water\\one.fxb", "Oil\\thick.fxb", "Water\\two.fxb"}) {
      const std::string path = folder.Path("") + "Plug-ins\\FX Brushes\\" + name;
#ifdef _WIN32
      std::filesystem::create_directories(std::filesystem::path(path).parent_path());
#endif
      FXImage thumbnail;
      thumbnail.Resize(52, 20);
      WriteFXBrushPreset(FXBrush(), thumbnail, path.c_str());
      FSSpec spec;
      FSMakeFSSpecFromPath(path.c_str(), &spec);
      catalogue.AddBrushFile(&spec);
    }
    catalogue.SetCurrentFolder(0);
    OptionBarTest::SetUp();
    RegisterFXBrushNameDialogClass();
    // The brush control's fields, as the program links them.
    options.LinkSlots(
        ToolOptionSlots{&Get('OPva'), &Get('SZva'), &Get('Mode'), &Get('FTva'), &Get('SPva')});
  }
  void TearDown() override {
    options.LinkSlots(ToolOptionSlots{});
    OptionBarTest::TearDown();
    GetFXBrushCatalogue().Clear();
    GetFXBrushCatalogue().SetPlugInsFolder("");
    ShutdownFXBrushEngine();
  }
  std::string SelectedName() {
    FSSpec spec;
    GetFXBrushCatalogue().GetSelectedSpec(&spec);
    const std::string path(reinterpret_cast<const char*>(spec.name + 1), spec.name[0]);
    return path.substr(path.find_last_of('\\') + 1);
  }
  void ChooseTool(SInt32 tool) {
    Choose(tool);
    bar->SetBrushToolSet(tool);
  }
  TempDir folder;
};

TEST_F(FXOptionBarTest, TheFolderPopUpChoosesWhichBrushesThePaletteShowsAndAClickLoadsOne) {
  ASSERT_NE(dynamic_cast<FXOptionView*>(window->FindPaneByID(320)), nullptr);
  auto& folders = Get<LPopupButton>('FXDr');
  ASSERT_EQ(folders.CountItems(), 2);
  Str255 text;
  folders.GetItemText(1, text);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(text + 1), text[0]), "Oil");
  folders.GetItemText(2, text);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(text + 1), text[0]), "Water");
  EXPECT_EQ(folders.GetValue(), 1);
  EXPECT_TRUE(folders.IsEnabled());
  EXPECT_EQ(SelectedName(), "thick.fxb") << "the first folder's first brush is loaded at start";

  struct Case {
    SInt32 tool;
    bool fx;
  };
  auto& brushes = Get<BrushesView>('BRsH');
  for (const Case& c : {Case{kToolBrush, false}, Case{kToolFXBrush, true}}) {
    SCOPED_TRACE(c.tool);
    ChooseTool(c.tool);
    EXPECT_EQ(Shown('FXDr'), c.fx);
    EXPECT_EQ(Get('Optn').IsEnabled(), c.fx) << "the FX options button";
    EXPECT_EQ(Get('POP3').IsEnabled(), !c.fx) << "the brush sets' pop-up";
    EXPECT_EQ(brushes.Palette().GetBrushCount(),
              c.fx ? 1 : SInt32(brushes.Palette().Presets().size()));
  }

  folders.SetValue(2);  // Water
  EXPECT_EQ(GetFXBrushCatalogue().GetCurrentFolder(), 1);
  EXPECT_EQ(brushes.Palette().GetBrushCount(), 2);
  EXPECT_EQ(brushes.Palette().GetSelectedIndex(), 0);
  EXPECT_EQ(SelectedName(), "one.fxb");
  EXPECT_EQ(Caption('BrNm'), "one.fxb");

  SMouseDownEvent click{};
  click.whereLocal = Point{10, 36 + 10};  // the second cell
  brushes.ClickSelf(click);
  EXPECT_EQ(brushes.Palette().GetSelectedIndex(), 1);
  EXPECT_EQ(SelectedName(), "two.fxb");
  EXPECT_EQ(Caption('BrNm'), "two.fxb");

  // Each set keeps its own selection across a visit to the other.
  ChooseTool(kToolBrush);
  ChooseTool(kToolFXBrush);
  EXPECT_EQ(brushes.Palette().GetSelectedIndex(), 1);
  EXPECT_EQ(SelectedName(), "two.fxb");
}

// A preset of the catalogue rewritten from the engine's brush with these settings.
void RewritePreset(SInt32 n, const FXBrushSettings& settings) {
  ApplyFXBrushSettings(settings);
  FSSpec spec;
  GetFXBrushCatalogue().GetBrushSpec(n, &spec);
  const std::string path(reinterpret_cast<const char*>(spec.name + 1), spec.name[0]);
  ASSERT_EQ(FXEngineSavePreset(path.c_str(), 'pain', 'Prop'), 0) << FXEngineLastPresetError();
  GetFXBrushCatalogue().ReloadThumbnail(n);
}

FXBrushSettings VaryingBrush() {
  FXBrushSettings s;
  s.colorizeA = 1;
  s.colorSource = 3;
  s.colorA = {0x1200, 0x3400, 0x5600};
  s.colorB = {0xAB00, 0xCD00, 0xEF00};
  s.opacityA = s.opacityB = 100;
  s.sizeA = 20, s.sizeB = 64, s.sizeSource = 1;
  s.featherA = 40, s.featherB = 10, s.featherSource = 2;
  s.spacingA = 25, s.spacingB = 60, s.spacingSource = 3;
  s.featherType = kFXFeatherEdge;
  return s;
}

std::string PresetBytes(SInt32 n) {
  FSSpec spec;
  GetFXBrushCatalogue().GetBrushSpec(n, &spec);
  std::ifstream in(std::string(reinterpret_cast<const char*>(spec.name + 1), spec.name[0]),
                   std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST_F(FXOptionBarTest, AClickedPresetGivesTheBrushControlItsSizeFeatherAndSpacing) {
  ChooseTool(kToolFXBrush);
  Get<LPopupButton>('FXDr').SetValue(2);  // Water
  RewritePreset(1, VaryingBrush());
  auto& brushes = Get<BrushesView>('BRsH');
  SMouseDownEvent click{};
  click.whereLocal = Point{10, 36 + 10};
  brushes.ClickSelf(click);
  // Size and spacing vary: the larger end (spacing in percent); feather too (40 over 10).
  EXPECT_EQ(Get<LimitLEditField>('SZva').GetValue(), 64);
  EXPECT_EQ(Get<LimitLEditField>('FTva').GetValue(), 40);
  EXPECT_EQ(Get<LimitLEditField>('SPva').GetValue(), 60);
  auto& preview = Get<BrushPreview>('Brsh');
  EXPECT_EQ(preview.GetSize(), std::min<SInt32>(64, preview.GetWidth() - 4));
  EXPECT_EQ(preview.GetFeather(), 40);
  EXPECT_TRUE(preview.IsActive()) << "'BrCn' makes the control's brush the one that paints";
  EXPECT_FALSE(options.IsPaletteBrushCurrent());
  EXPECT_EQ(options.GetBrushSize(), 64);
  const GrPortPtr tip = options.GetBrushTip();
  ASSERT_TRUE(tip);
  EXPECT_EQ(tip->Bounds().right - tip->Bounds().left, 64) << "the tip is made for the new size";
}

TEST_F(FXOptionBarTest, ShiftClickSavesTheEnginesBrushOverThePresetAndAFailedSaveKeepsIt) {
  ChooseTool(kToolFXBrush);
  Get<LPopupButton>('FXDr').SetValue(2);  // Water
  auto& brushes = Get<BrushesView>('BRsH');
  // The tool options' size goes into the engine first: the saved preset holds it.
  Type('SZva', 77);
  SMouseDownEvent click{};
  click.whereLocal = Point{10, 36 + 10};  // "two.fxb"
  click.macEvent.modifiers = shiftKey;
  brushes.ClickSelf(click);
  EXPECT_EQ(brushes.Palette().GetBrushCount(), 2);
  EXPECT_EQ(brushes.Palette().GetSelectedIndex(), 0) << "the selection does not move";
  GetFXBrushCatalogue().SelectBrush(1);
  EXPECT_FLOAT_EQ(FXEngineGetSize(0), 77);

  // The engine writes beside the file: a folder in the way of that stops the save, and the
  // preset stays as it was.
  const std::string before = PresetBytes(1);
  ASSERT_FALSE(before.empty());
  FSSpec preset, blocker, inside;
  GetFXBrushCatalogue().GetBrushSpec(1, &preset);
  const std::string path(reinterpret_cast<const char*>(preset.name + 1), preset.name[0]);
  ASSERT_EQ(FSMakeFSSpecFromPath((path + ".tmp").c_str(), &blocker), fnfErr);
  SInt32 directory = 0;
  ASSERT_EQ(FSpDirCreate(&blocker, 0, &directory), noErr);
#ifdef _WIN32
  const char kInside[] = "\\keep";
#else
  const char kInside[] = "/keep";
#endif
  ASSERT_EQ(FSMakeFSSpecFromPath((path + ".tmp" + kInside).c_str(), &inside), fnfErr);
  ASSERT_EQ(FSpCreate(&inside, 'ZTRP', 'TEXT', 0), noErr);
  Type('SZva', 12);
  try {
    brushes.ClickSelf(click);
    ADD_FAILURE() << "the save went through a folder in its way";
  } catch (const LException& e) {
    EXPECT_EQ(e.GetErrorCode(), -1);
    EXPECT_NE(std::string(e.what()).find("two.fxb\": not written"), std::string::npos) << e.what();
  }
  EXPECT_EQ(PresetBytes(1), before);
  FSpDelete(&inside);
  FSpDelete(&blocker);
}

TEST_F(FXOptionBarTest, ShiftClickPastTheLastPresetSavesANewOneNamedInTheNameDialog) {
  ChooseTool(kToolFXBrush);
  Get<LPopupButton>('FXDr').SetValue(2);  // Water
  auto& brushes = Get<BrushesView>('BRsH');
  ScriptedBackend script;
  SetDefaultViewBackend(&script);
  script.steps = {::Type('Name', "three.fxb"), ::Click(900)};
  SMouseDownEvent click{};
  click.whereLocal = Point{10 + 2 * 36, 10};  // the empty cell after the two
  click.macEvent.modifiers = shiftKey;
  brushes.ClickSelf(click);
  SetDefaultViewBackend(&backend);
  EXPECT_TRUE(script.steps.empty());
  EXPECT_EQ(brushes.Palette().GetBrushCount(), 3);
  EXPECT_EQ(brushes.Palette().GetSelectedIndex(), 0) << "the selection does not move";
  FSSpec spec;
  GetFXBrushCatalogue().GetBrushSpec(2, &spec);
  const std::string path(reinterpret_cast<const char*>(spec.name + 1), spec.name[0]);
  EXPECT_EQ(path.substr(path.find_last_of('\\') + 1), "three.fxb");
  EXPECT_EQ(SelectedName(), "one.fxb") << "the selected brush is applied again";
}

TEST_F(FXOptionBarTest, CtrlClickDeletesThePresetAndItsFileOnlyWhenTheUserAgrees) {
  ChooseTool(kToolFXBrush);
  Get<LPopupButton>('FXDr').SetValue(2);  // Water
  auto& brushes = Get<BrushesView>('BRsH');
  SMouseDownEvent click{};
  click.whereLocal = Point{10 + 36, 10};  // "two.fxb"
  brushes.ClickSelf(click);
  ASSERT_EQ(brushes.Palette().GetSelectedIndex(), 1);
  FSSpec first;
  GetFXBrushCatalogue().GetBrushSpec(0, &first);

  ScriptedBackend script;
  SetDefaultViewBackend(&script);
  const auto look = [](LDialogBox& dialog) {
    Str255 text;
    dialog.GetDescriptor(text);
    EXPECT_EQ(PStrToStdString(text), "Delete FX Brush");
    EXPECT_FALSE(dialog.FindPaneByID('Name')->IsVisible());
    LPane* caption = dialog.FindPaneByID(1);
    ASSERT_NE(caption, nullptr);
    caption->GetDescriptor(text);
    EXPECT_EQ(PStrToStdString(text),
              "Are you sure you want to permanently delete the brush \"one.fxb?\"");
    EXPECT_EQ(caption->GetWidth(), 280);
    EXPECT_EQ(caption->GetHeight(), 40);
    EXPECT_EQ(dialog.GetWidth(), 246 + 104);
    EXPECT_EQ(dialog.GetHeight(), 75 + 25);
  };
  click.whereLocal = Point{10, 10};  // "one.fxb"
  click.macEvent.modifiers = cmdKey;
  script.steps = {look, ::Click(901)};
  brushes.ClickSelf(click);
  EXPECT_EQ(brushes.Palette().GetBrushCount(), 2) << "Cancel keeps the preset";
  FSSpec spec;
  EXPECT_EQ(FSMakeFSSpec(first.vRefNum, first.parID, first.name, &spec), noErr);

  script.steps = {::Click(900)};
  brushes.ClickSelf(click);
  EXPECT_TRUE(script.steps.empty());
  EXPECT_EQ(brushes.Palette().GetBrushCount(), 1);
  EXPECT_EQ(FSMakeFSSpec(first.vRefNum, first.parID, first.name, &spec), fnfErr)
      << "the file is gone";
  // One before the selection went: the same brush stays selected, one place up.
  EXPECT_EQ(brushes.Palette().GetSelectedIndex(), 0);
  EXPECT_EQ(SelectedName(), "two.fxb");
  EXPECT_EQ(Caption('BrNm'), "two.fxb");

  // The last brush of the set is never deleted: no dialog comes (the script would be asked).
  brushes.ClickSelf(click);
  SetDefaultViewBackend(&backend);
  EXPECT_EQ(brushes.Palette().GetBrushCount(), 1);
}

// The engine's current brush as the brushes palette hands it on.
class FXBrushHandOnTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(FXEngineStartup(), 0); }
  void TearDown() override { FXEngineShutdown(); }
};

TEST_F(FXBrushHandOnTest, PaintColoursAndBrushControlValuesFollowTheBrushesEnds) {
  const RGBColor kFore{0x1111, 0x1111, 0x1111}, kBack{0x2222, 0x2222, 0x2222};
  const RGBColor kA{0x1200, 0x3400, 0x5600}, kB{0xAB00, 0xCD00, 0xEF00};
  struct Case {
    const char* what;
    UInt8 tintA;
    SInt32 colorSource;
    RGBColor fore, back;
    float sizeA, sizeB;
    SInt32 sizeSource;
    float spacingA, spacingB;
    SInt32 spacingSource;
    SInt32 size, feather, spacing;
  };
  const Case cases[] = {
      {"tinted and varying: both colours", 1, 1, kA, kB, 30.7f, 90, 0, 25, 80, 0, 30, 40, 25},
      {"tinted, constant: the first only", 1, 0, kA, kBack, 30, 90.9f, 3, 25, 80, 2, 90, 40, 80},
      {"untinted, varying: the second only", 0, 2, kFore, kB, 90, 30, 1, 80, 25, 1, 90, 40, 80},
      {"untinted, constant: the second only", 0, 0, kFore, kB, 5, 900, 0, 0, 100, 4, 5, 40, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FXBrushSettings s = VaryingBrush();
    s.colorA = kA;
    s.colorB = {0xABFF, 0xCD80, 0xEF01};  // the engine keeps the high bytes
    s.colorizeA = c.tintA;
    s.colorSource = c.colorSource;
    s.sizeA = c.sizeA, s.sizeB = c.sizeB, s.sizeSource = c.sizeSource;
    s.featherA = 40, s.featherB = 70, s.featherSource = 0;
    s.spacingA = c.spacingA, s.spacingB = c.spacingB, s.spacingSource = c.spacingSource;
    ApplyFXBrushSettings(s);
    ColorSettings colors;
    colors.SetColors(kFore, kBack);
    CopyFXBrushColors(colors);
    const RGBColor& fore = colors.GetForeColor();
    const RGBColor& back = colors.GetBackColor();
    EXPECT_EQ(fore.red, c.fore.red);
    EXPECT_EQ(fore.green, c.fore.green);
    EXPECT_EQ(fore.blue, c.fore.blue);
    EXPECT_EQ(back.red, c.back.red);
    EXPECT_EQ(back.green, c.back.green);
    EXPECT_EQ(back.blue, c.back.blue);
    const FXBrushControlValues v = GetFXBrushControlValues();
    EXPECT_EQ(v.size, c.size);
    EXPECT_EQ(v.feather, c.feather);
    EXPECT_EQ(v.spacing, c.spacing);
  }
}

// A view that counts what reaches its colours hook.
class CountingFXOptionView : public FXOptionView {
 public:
  using FXOptionView::FXOptionView;
  int heard = 0;

 protected:
  void ColorsChanged() override { ++heard; }
};

TEST(FXOptionView, HearsTheColoursOnlyWhileTheFXBrushIsTheTool) {
  const ToolId before = ToolRegistry::Get().GetCurrentTool();
  ColorSettings colors;
  CountingFXOptionView view{SPaneInfo{}};
  view.AttachColorSettings(&colors);
  ToolRegistry::Get().SetCurrentTool(kToolBrush);
  colors.SetForeColor(RGBColor{65535, 0, 0});
  EXPECT_EQ(view.heard, 0) << "another tool is current";
  ToolRegistry::Get().SetCurrentTool(kToolFXBrush);
  colors.SetForeColor(RGBColor{0, 65535, 0});
  colors.SetBackColor(RGBColor{0, 0, 65535});
  colors.SwapColors();
  view.ListenToMessage('Brsh', nullptr);
  EXPECT_EQ(view.heard, 3);
  ToolRegistry::Get().SetCurrentTool(before);
}

TEST(FXOptionView, OnlyTheLatestIsCurrentAndAnEarlierOneGoingLeavesIt) {
  auto* first = new FXOptionView(SPaneInfo{});
  EXPECT_EQ(CurrentFXOptionView(), first);
  auto* second = new FXOptionView(SPaneInfo{});
  EXPECT_EQ(CurrentFXOptionView(), second);
  delete first;
  EXPECT_EQ(CurrentFXOptionView(), second);
  delete second;
  EXPECT_EQ(CurrentFXOptionView(), nullptr);
}

}  // namespace
