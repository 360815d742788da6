// The colour palette window as the program builds it from its view hierarchy: the swatch grid's
// clicks and drags, the target swatch and its ring, the swap and black-and-white buttons, the
// swatch menu's files, and the faults a damaged swatch file is refused with.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "platform/classlib/LControl.h"
#include "platform/classlib/LException.h"
#include "platform/classlib/UReanimator.h"
#include "platform/classlib/URegistrar.h"
#include "platform/toolbox/Clock.h"
#include "platform/toolbox/ColorPicker.h"
#include "platform/toolbox/Cursors.h"
#include "platform/toolbox/Resources.h"
#include "tests/platform/toolbox/TempDir.h"
#include "tests/ui/UITestSupport.h"
#include "tools/rescomp/ResourceFork.h"
#include "tools/rescomp/ResourceText.h"
#include "ui/UIClasses.h"
#include "ui/color/ColorPaletteViews.h"
#include "ui/color/ColorSwatch.h"
#include "ui/color/SwatchData.h"
#include "ui/text/OptionTitleView.h"

namespace {

using uitest::ScriptedMouse;

bool Same(const RGBColor& a, const RGBColor& b) {
  return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

// The settings as the application keeps them: each change broadcast, the live flag for one.
class FakeColors : public PaletteColors, public LBroadcaster {
 public:
  RGBColor GetForeColor() const override { return fore; }
  RGBColor GetBackColor() const override { return back; }
  void SetForeColor(const RGBColor& c, bool isLive) override {
    live = isLive;
    fore = c;
    BroadcastMessage(kMsgPaletteForeColorChanged, this);
    live = false;
  }
  void SetBackColor(const RGBColor& c, bool isLive) override {
    live = isLive;
    back = c;
    BroadcastMessage(kMsgPaletteBackColorChanged, this);
    live = false;
  }
  void SetColors(const RGBColor& f, const RGBColor& b) override {
    fore = f;
    back = b;
    BroadcastMessage(kMsgPaletteColorsChanged, this);
  }
  void SwapColors() override { SetColors(RGBColor(back), RGBColor(fore)); }
  bool IsLiveChange() const override { return live; }
  LBroadcaster& Changes() override { return *this; }

  RGBColor fore{0, 0, 0};
  RGBColor back{65535, 65535, 65535};
  bool live = false;
};

FakeColors* gColors = nullptr;
std::string gAlert;
FSSpec gChosen{};
bool gDialogConfirms = true;

bool AskFile(FSSpec& spec) {
  spec = gChosen;
  return gDialogConfirms;
}
void NoteAlert(const std::string& message) { gAlert = message; }

LPane* MakePaletteWindow(const SViewRecord& r, const SViewContext& c) {
  return new LWindow(URegistrar::WindowInfoOf(r), c.superCommander);
}

class ColorPaletteWindow : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::ifstream in(std::string(VISTREL_RESOURCES) + "/views/palettes.rtext", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    const std::vector<uint8_t> fork =
        rescomp::WriteResourceFork(rescomp::ParseResourceText(text.str(), "palettes.rtext"));
    sResFile = OpenResFileFromMemory(fork.data(), fork.size());
    ASSERT_NE(sResFile, kResFileNotOpened);
  }
  static void TearDownTestSuite() { CloseResFile(sResFile); }

  void SetUp() override {
    static const bool ports = (InitPortSystem(), true);
    (void)ports;
    SetDefaultViewBackend(&backend);
    const Rect bounds{0, 0, 300, 300};
    ASSERT_EQ(QTNewGWorld(&world, k32BGRAPixelFormat, &bounds, nullptr, nullptr, 0), noErr);
    GetGWorld(&savedPort, &savedDevice);
    SetGWorld(world, nullptr);
    gColors = &colors;
    gAlert.clear();
    gDialogConfirms = true;
    services = ColorPaletteServices{&colors, AskFile, AskFile, NoteAlert};
    lent.Lend(&services);
    root.LendServices(&lent);
    URegistrar::RegisterStandardClasses();
    RegisterControlClasses();
    URegistrar::RegisterPaneClass('fpal', MakePaletteWindow);
    RegisterColorPaletteClasses();
    UseResFile(sResFile);
    window = UReanimator::ReadWindow(8020, &root);
    ASSERT_NE(window, nullptr);
    window->Show();
    view = dynamic_cast<OColorPaletteView*>(window->FindPaneByID('JCPW'));
    grid = dynamic_cast<ColorPalette*>(window->FindPaneByID('COLv'));
    popup = dynamic_cast<LPopupButton*>(window->FindPaneByID('Mnu3'));
    ASSERT_NE(view, nullptr);
    ASSERT_NE(grid, nullptr);
    ASSERT_NE(popup, nullptr);
  }
  void TearDown() override {
    delete window;
    SetGWorld(savedPort, savedDevice);
    DisposeGWorld(world);
    SetDefaultViewBackend(nullptr);
  }
  // A click at a point of the grid (local coordinates), the mouse then moving through `drag`.
  void ClickGrid(SInt16 h, SInt16 v, UInt16 modifiers = 0,
                 std::vector<ScriptedMouse::Sample> drag = {}) {
    const Rect frame = grid->GetFrameRect();
    for (auto& s : drag) {
      s.h = SInt16(s.h + frame.left);
      s.v = SInt16(s.v + frame.top);
    }
    ScriptedMouse mouse(std::move(drag));
    SMouseDownEvent event = uitest::Down(SInt16(frame.left + h), SInt16(frame.top + v), modifiers);
    grid->Click(event);
  }
  // The centre of swatch i's square in the grid (24 to a row, 9-pixel step).
  static SInt16 CellH(int i) { return SInt16((i % 24) * 9 + 4); }
  static SInt16 CellV(int i) { return SInt16((i / 24) * 9 + 4); }
  void Choose(SInt32 item) { popup->SetValue(item); }
  UInt32 PixelAt(SInt16 h, SInt16 v) {
    RGBColor c{};
    GetCPixel(h, v, &c);
    return UInt32(c.red >> 8) << 16 | UInt32(c.green >> 8) << 8 | UInt32(c.blue >> 8);
  }

  static SInt16 sResFile;
  HeadlessViewBackend backend;
  GWorldPtr world = nullptr;
  CGrafPtr savedPort = nullptr;
  GDHandle savedDevice = nullptr;
  FakeColors colors;
  // What the palettes find up their commander chain.
  ColorPaletteServices services;
  ServiceSet lent;
  LCommander root;
  LWindow* window = nullptr;
  OColorPaletteView* view = nullptr;
  ColorPalette* grid = nullptr;
  LPopupButton* popup = nullptr;
};
SInt16 ColorPaletteWindow::sResFile = kResFileNotOpened;

TEST_F(ColorPaletteWindow, StartsWithTheStandardTableAndThePaintColours) {
  ASSERT_EQ(grid->Grid().Count(), 256u);
  EXPECT_EQ(grid->Grid().Columns(), 24);
  EXPECT_EQ(grid->Grid().MinImageHeight(), 107);
  EXPECT_TRUE(Same(grid->GetSwatchColor(0), RGBColor{65535, 65535, 65535}));
  EXPECT_TRUE(Same(grid->GetSwatchColor(255), RGBColor{0, 0, 0}));
  EXPECT_TRUE(Same(grid->GetSwatchColor(256), grid->GetSwatchColor(0)));  // by number, wrapped
  EXPECT_TRUE(view->IsEditingForeground());
  EXPECT_TRUE(Same(view->GetForeSwatch()->GetColor(), colors.fore));
  EXPECT_TRUE(Same(view->GetBackSwatch()->GetColor(), colors.back));
}

TEST_F(ColorPaletteWindow, AClickPicksTheForegroundAndADragKeepsTheLastSwatchCrossed) {
  const RGBColor fifth = grid->GetSwatchColor(5);
  ClickGrid(CellH(5), CellV(5));
  EXPECT_TRUE(Same(colors.fore, fifth));
  EXPECT_TRUE(Same(view->GetForeSwatch()->GetColor(), fifth));  // the view heard it
  EXPECT_TRUE(Same(colors.back, RGBColor{65535, 65535, 65535}));

  // A drag across swatches 30 and 31 picks each; below the grid it stays in the last row.
  ClickGrid(CellH(30), CellV(30), 0, {{CellH(30), CellV(30), 0}, {CellH(31), CellV(31), 0}});
  EXPECT_TRUE(Same(colors.fore, grid->GetSwatchColor(31)));
  ClickGrid(CellH(30), CellV(30), 0, {{CellH(31), 200, 0}});
  EXPECT_TRUE(Same(colors.fore, grid->GetSwatchColor(247)));

  // Past the last swatch of a short row a click does nothing, and a drag there keeps the colour
  // of the swatch it last crossed; below the row a click lands in it.
  grid->LoadColorTable(1);  // two colours: white, black
  colors.fore = RGBColor{1, 2, 3};
  ClickGrid(CellH(5), CellV(0));
  EXPECT_TRUE(Same(colors.fore, RGBColor{1, 2, 3}));
  ClickGrid(CellH(0), CellV(0), 0, {{CellH(1), CellV(0), 0}, {CellH(6), CellV(0), 0}});
  EXPECT_TRUE(Same(colors.fore, RGBColor{0, 0, 0}));
  ClickGrid(CellH(0), 60);
  EXPECT_TRUE(Same(colors.fore, RGBColor{65535, 65535, 65535}));
}

TEST_F(ColorPaletteWindow, TheBackgroundSwatchTakesTheRingAndThePicks) {
  {
    SMouseDownEvent event = uitest::Down(0, 0);
    view->GetBackSwatch()->Click(event);
  }
  EXPECT_FALSE(view->IsEditingForeground());
  const RGBColor seventh = grid->GetSwatchColor(7);
  const RGBColor fore = colors.fore;
  ClickGrid(CellH(7), CellV(7));
  EXPECT_TRUE(Same(colors.back, seventh));
  EXPECT_TRUE(Same(colors.fore, fore));
  EXPECT_TRUE(Same(view->GetBackSwatch()->GetColor(), seventh));

  // The ring: two pixels one away from the target, cut where the other swatch lies.
  view->Draw(nullptr);
  const Rect b = view->GetBackSwatch()->GetFrameRect();
  const Rect f = view->GetForeSwatch()->GetFrameRect();
  EXPECT_EQ(PixelAt(SInt16(b.right + 1), SInt16(b.bottom - 3)), 0x000000u);
  EXPECT_EQ(PixelAt(SInt16(b.right + 2), SInt16(b.bottom - 3)), 0x000000u);
  EXPECT_NE(PixelAt(SInt16(b.right + 3), SInt16(b.bottom - 3)), 0x000000u);
  EXPECT_NE(PixelAt(SInt16(b.right), SInt16(b.bottom - 3)), 0x000000u);  // the swatch's own edge
  EXPECT_NE(PixelAt(SInt16(f.left - 2), SInt16(f.top + 3)), 0x000000u);  // none round the other
  RgnHandle ring = view->NewTargetRingRegion(false);
  const SInt16 left = SInt16(b.left - 2);
  EXPECT_FALSE(PtInRgn(Point{SInt16(f.bottom - 6), left}, ring));  // cut by the foreground
  EXPECT_TRUE(PtInRgn(Point{SInt16(f.bottom + 8), left}, ring));
  DisposeRgn(ring);

  // A second click on the target changes nothing; the foreground takes it back.
  {
    SMouseDownEvent event = uitest::Down(0, 0);
    view->GetBackSwatch()->Click(event);
  }
  EXPECT_FALSE(view->IsEditingForeground());
  {
    SMouseDownEvent event = uitest::Down(0, 0);
    view->GetForeSwatch()->Click(event);
  }
  EXPECT_TRUE(view->IsEditingForeground());
}

TEST_F(ColorPaletteWindow, SwapAndBlackAndWhiteGoThroughTheSettings) {
  colors.SetColors(RGBColor{65535, 0, 0}, RGBColor{0, 0, 65535});
  auto press = [this](PaneIDT id) {
    SMouseDownEvent event = uitest::Down(0, 0);
    window->FindPaneByID(id)->Click(event);
  };
  press('swap');
  EXPECT_TRUE(Same(colors.fore, RGBColor{0, 0, 65535}));
  EXPECT_TRUE(Same(view->GetForeSwatch()->GetColor(), RGBColor{0, 0, 65535}));
  EXPECT_TRUE(Same(view->GetBackSwatch()->GetColor(), RGBColor{65535, 0, 0}));
  {
    SMouseDownEvent event = uitest::Down(0, 0);
    view->GetBackSwatch()->Click(event);  // whatever the target
  }
  press('B&W-');
  EXPECT_TRUE(Same(colors.fore, RGBColor{0, 0, 0}));
  EXPECT_TRUE(Same(colors.back, RGBColor{65535, 65535, 65535}));
}

TEST_F(ColorPaletteWindow, ShiftStoresTheForegroundAndCtrlDeletes) {
  colors.fore = RGBColor{1111, 2222, 3333};
  ClickGrid(CellH(3), CellV(3), shiftKey);
  EXPECT_TRUE(Same(grid->GetSwatchColor(3), colors.fore));
  EXPECT_EQ(grid->Grid().Count(), 256u);
  ClickGrid(CellH(20), CellV(24 * 11), shiftKey);  // past the end: appended
  ASSERT_EQ(grid->Grid().Count(), 257u);
  EXPECT_TRUE(Same(grid->GetSwatchColor(256), colors.fore));

  const RGBColor fifth = grid->GetSwatchColor(5);
  ClickGrid(CellH(4), CellV(4), cmdKey);
  EXPECT_EQ(grid->Grid().Count(), 256u);
  EXPECT_TRUE(Same(grid->GetSwatchColor(4), fifth));
  const RGBColor beforeLast = grid->GetSwatchColor(254);
  ClickGrid(CellH(23), 104, cmdKey);  // below the last row, past its end: the last goes
  EXPECT_EQ(grid->Grid().Count(), 255u);
  EXPECT_TRUE(Same(grid->GetSwatchColor(254), beforeLast));
  EXPECT_TRUE(Same(colors.fore, RGBColor{1111, 2222, 3333}));  // no pick along the way
}

// The cursor over the grid says what a click would do with the keys held now.
TEST_F(ColorPaletteWindow, TheGridsCursorFollowsShiftAndCtrl) {
  struct Keys : ToolboxKeySource {
    bool shift = false, ctrl = false;
    void GetKeys(KeyMap keys) override { FillKeyMapFromVirtualKeys(this, keys); }
    bool IsKeyDown(int key) override { return (key == 0x10 && shift) || (key == 0x11 && ctrl); }
  } keys;
  SetToolboxKeySource(&keys);
  const struct {
    bool shift, ctrl;
    SInt16 cursor;
  } cases[] = {{false, false, 137}, {true, false, 135}, {false, true, 185}, {true, true, 135}};
  const Rect frame = grid->GetFrameRect();
  for (const auto& c : cases) {
    keys.shift = c.shift;
    keys.ctrl = c.ctrl;
    SetCursorID(0);
    grid->AdjustMouse(Point{SInt16(frame.top + 4), SInt16(frame.left + 4)}, EventRecord{});
    EXPECT_EQ(GetCursorID(), c.cursor) << "shift " << c.shift << " ctrl " << c.ctrl;
  }
  SetToolboxKeySource(nullptr);
  EXPECT_EQ(SwatchGridCursor(false, false), 137);
}

TEST_F(ColorPaletteWindow, TheScrollBarReachesEveryRowAndClicksPickTheSwatchShown) {
  // 341 swatches: 15 rows, 134 pixels of image, so the 107-pixel frame scrolls up to 3 rows.
  for (int i = 0; i < 85; ++i) {
    colors.fore = RGBColor{UInt16((i + 1) << 8), 0x1100, 0x2200};
    ClickGrid(CellH(0), CellV(24 * 40), shiftKey);  // far past the end: appended
  }
  ASSERT_EQ(grid->Grid().Count(), 341u);
  LScrollBar* bar = grid->GetScrollBar();
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->GetMaxValue(), 3);
  EXPECT_EQ(bar->GetValue(), 0);

  const Rect frame = grid->GetFrameRect();
  const struct {
    SInt16 code, thumb;
    SInt32 top;
    int shownCell;  // the cell clicked, counted from the frame's top-left (24 to a row)
    SInt32 picked;  // the swatch it picks; -1: past the end, nothing
  } steps[] = {
      {LScrollBar::kLineDown, 0, 1, 0, 24},
      {LScrollBar::kLineDown, 0, 2, 24 * 11 + 3, 24 * 13 + 3},
      {LScrollBar::kPageDown, 0, 3, 24 * 11 + 4, 24 * 14 + 4},  // clamped: the last swatch
      {LScrollBar::kLineDown, 0, 3, 24 * 11 + 5, -1},           // at the end already
      {LScrollBar::kLineUp, 0, 2, 24 * 5 + 7, 24 * 7 + 7},
      {LScrollBar::kThumbTrack, 0, 0, 2, 2},
      {LScrollBar::kThumbPosition, 3, 3, 24 * 10 + 23, 24 * 13 + 23},
      {LScrollBar::kThumbTrack, 9, 3, 0, 72},  // past the range: held at the end
      {LScrollBar::kPageUp, 0, 0, 24 * 11, 24 * 11},
  };
  for (const auto& c : steps) {
    SCOPED_TRACE(testing::Message() << "code " << c.code << " to row " << c.top);
    bar->HandleNativeScroll(c.code, c.thumb);
    EXPECT_EQ(grid->Grid().TopRow(), c.top);
    EXPECT_EQ(bar->GetValue(), c.top);
    // The frame's first cell shows the first swatch of the row at the top.
    const RGBColor first = grid->GetSwatchColor(size_t(c.top) * 24);
    EXPECT_EQ(PixelAt(SInt16(frame.left + 4), SInt16(frame.top + 4)),
              UInt32(first.red >> 8) << 16 | UInt32(first.green >> 8) << 8 | first.blue >> 8);
    colors.fore = RGBColor{1, 2, 3};
    ClickGrid(CellH(c.shownCell), CellV(c.shownCell));
    const RGBColor expected =
        c.picked < 0 ? RGBColor{1, 2, 3} : grid->GetSwatchColor(size_t(c.picked));
    EXPECT_TRUE(Same(colors.fore, expected)) << "picked " << colors.fore.red;
  }

  // Deleting back to 13 full rows and 23 drops a row of image: the scroll follows it up.
  bar->HandleNativeScroll(LScrollBar::kPageDown, 0);
  ASSERT_EQ(grid->Grid().TopRow(), 3);
  for (int i = 0; i < 6; ++i) ClickGrid(CellH(23), CellV(24 * 11), cmdKey);
  EXPECT_EQ(grid->Grid().Count(), 335u);
  EXPECT_EQ(grid->Grid().TopRow(), 2);
  EXPECT_EQ(bar->GetMaxValue(), 2);
  EXPECT_EQ(bar->GetValue(), 2);
  // Reset: 256 swatches fit the frame, nothing scrolls.
  Choose(2);  // Reset
  EXPECT_EQ(grid->Grid().TopRow(), 0);
  EXPECT_EQ(bar->GetMaxValue(), 0);
}

TEST_F(ColorPaletteWindow, TheSwatchMenuSavesLoadsAppendsAndResets) {
  TempDir dir;
  gChosen = dir.Spec("Mine.8BCO");
  grid->LoadColorTable(1);
  Choose(3);  // Save...
  EXPECT_EQ(popup->GetValue(), 1) << "the popup went back to its title";
  const std::vector<uint8_t> saved = dir.Read("Mine.8BCO");
  ASSERT_EQ(saved.size(), 14u + 20u);
  EXPECT_EQ(saved[2], 2);

  grid->ResetToDefaultTable();
  Choose(4);  // Load...
  ASSERT_EQ(grid->Grid().Count(), 2u);
  Choose(5);  // Append...
  ASSERT_EQ(grid->Grid().Count(), 4u);
  EXPECT_TRUE(Same(grid->GetSwatchColor(3), RGBColor{0, 0, 0}));
  gDialogConfirms = false;  // cancelled: nothing changes
  Choose(4);
  EXPECT_EQ(grid->Grid().Count(), 4u);
  Choose(2);  // Reset: the table the grid came from, not the file
  EXPECT_EQ(grid->Grid().Count(), 256u);
  grid->LoadColorTable(1);
  ClickGrid(CellH(5), CellV(0), shiftKey);  // a third swatch, which Reset takes away
  ASSERT_EQ(grid->Grid().Count(), 3u);
  Choose(2);
  EXPECT_EQ(grid->Grid().Count(), 2u);
  EXPECT_TRUE(gAlert.empty()) << gAlert;
}

// The title strips fold their sections: what lies below moves by the content's height exactly
// (no pixel more), the window keeps to what is open, and the flags the preferences keep follow.
TEST_F(ColorPaletteWindow, TheTitleStripsFoldTheirSectionsAndTheWindowKeepsToWhatIsOpen) {
  auto* bar = dynamic_cast<MasterColorHView*>(window->FindPaneByID('Mast'));
  ASSERT_NE(bar, nullptr);
  auto& colour = *dynamic_cast<OptionTitleView*>(window->FindPaneByID('Ttl1'));
  auto& swatch = *dynamic_cast<OptionTitleView*>(window->FindPaneByID('Ttl3'));
  LPane& scroller = *grid->GetSuperView();
  const auto top = [](const LPane& p) { return p.GetFrameRect().top; };
  // The strips overlap their contents by a pixel: the sections sum to more than the resource's
  // window, which the first fit makes them.
  EXPECT_EQ(window->GetHeight(), 248) << "as the resource lays it out, both open";
  EXPECT_EQ(bar->GetSectionsHeight(), 16 + 111 + 16 + 109);
  EXPECT_EQ(top(colour), -1);
  EXPECT_EQ(top(swatch), 124);
  EXPECT_EQ(top(scroller), 139);
  EXPECT_EQ(colour.GetWidth(), 232);
  EXPECT_EQ(swatch.GetWidth(), 232);
  EXPECT_EQ(popup->GetSuperView(), &swatch) << "the popup is a pane of its strip";
  EXPECT_EQ(popup->GetFrameRect().left - swatch.GetFrameRect().left, 210);
  EXPECT_EQ(popup->GetWidth(), 21);
  EXPECT_EQ(popup->GetHeight(), 16);

  // A fresh preferences file: entries 2 and 4 are 0, both sections closed, the others kept.
  MasterColorHView::SectionFlags flags{false, true, false, true, false};
  bar->SetSectionFlags(&flags);
  bar->RestoreSectionStates();
  EXPECT_EQ(window->GetHeight(), 32) << "two title strips";
  EXPECT_FALSE(colour.IsOpen());
  EXPECT_FALSE(swatch.IsOpen());
  EXPECT_FALSE(view->IsVisible());
  EXPECT_FALSE(scroller.IsVisible());
  EXPECT_EQ(top(swatch), 124 - 111);
  EXPECT_EQ(top(*popup), 124 - 111) << "the popup rides on its strip";

  struct Step {
    OptionTitleView* title;
    bool colourOpen, swatchOpen;
    SInt32 height, swatchTop, scrollerTop;
  };
  const Step steps[] = {
      {&colour, true, false, 16 + 111 + 16, 124, 139},
      {&swatch, true, true, 16 + 111 + 16 + 109, 124, 139},
      {&colour, false, true, 16 + 16 + 109, 13, 28},
      {&swatch, false, false, 32, 13, 28},
      {&swatch, false, true, 16 + 16 + 109, 13, 28},
      {&colour, true, true, 16 + 111 + 16 + 109, 124, 139},
  };
  for (const Step& s : steps) {
    SMouseDownEvent event{};
    event.whereLocal = Point{8, 8};  // on the triangle
    s.title->ClickSelf(event);
    SCOPED_TRACE(::testing::Message() << "colour " << s.colourOpen << " swatch " << s.swatchOpen);
    EXPECT_EQ(colour.IsOpen(), s.colourOpen);
    EXPECT_EQ(swatch.IsOpen(), s.swatchOpen);
    EXPECT_EQ(view->IsVisible(), s.colourOpen);
    EXPECT_EQ(scroller.IsVisible(), s.swatchOpen);
    EXPECT_EQ(window->GetHeight(), s.height);
    EXPECT_EQ(top(swatch), s.swatchTop);
    EXPECT_EQ(top(*popup), s.swatchTop);
    EXPECT_EQ(top(scroller), s.scrollerTop);
    EXPECT_EQ(top(*grid), s.scrollerTop + 1);
    EXPECT_EQ(flags,
              (MasterColorHView::SectionFlags{false, true, s.colourOpen, true, s.swatchOpen}));
  }

  // The flags of the last run: the picker closed, the swatches open, into a hidden window.
  window->Hide();
  flags[2] = false;
  bar->RestoreSectionStates();
  EXPECT_EQ(window->GetHeight(), 16 + 16 + 109);
  EXPECT_FALSE(colour.IsOpen());
  EXPECT_TRUE(swatch.IsOpen());
  EXPECT_EQ(top(scroller), 28);
  // The swatches still answer clicks where they now are.
  window->Show();
  ClickGrid(CellH(0), CellV(0));
  EXPECT_TRUE(Same(colors.fore, grid->GetSwatchColor(0)));
}

TEST_F(ColorPaletteWindow, ADamagedSwatchFileIsSaidAndChangesNothing) {
  TempDir dir;
  std::vector<uint8_t> bytes = BuildSwatchData({RGBColor{1, 1, 1}, RGBColor{2, 2, 2}});
  bytes[2] = 9;  // nine claimed, two held
  dir.Write("cut.8BCO", bytes);
  gChosen = dir.Spec("cut.8BCO");
  Choose(4);
  EXPECT_EQ(gAlert, "Swatch file: count 9, the data holds 3 entries");  // the trailer counts
  EXPECT_EQ(grid->Grid().Count(), 256u);
  gAlert.clear();
  gChosen = dir.Spec("missing.8BCO");
  Choose(5);
  EXPECT_EQ(gAlert, "Swatch file: could not be read (error -43)");
  EXPECT_EQ(grid->Grid().Count(), 256u);
}

std::string CaptionText(LWindow* window, PaneIDT id) {
  Str255 text;
  window->FindPaneByID(id)->GetDescriptor(text);
  return uitest::Text(text);
}

TEST_F(ColorPaletteWindow, TheRGBRowsShowAndEditTheTargetsChannels) {
  EXPECT_EQ(view->GetMode(), OColorPaletteView::Mode::RGB);
  EXPECT_EQ(CaptionText(window, 'cap1') + CaptionText(window, 'cap2') + CaptionText(window, 'cap3'),
            "RGB");
  colors.SetForeColor(RGBColor{0x1234, 0xFF00, 0x00FF}, false);
  EXPECT_EQ(view->GetSlider(0)->GetValue(), 0x12);
  EXPECT_EQ(view->GetSlider(1)->GetValue(), 0xFF);
  EXPECT_EQ(view->GetSlider(2)->GetValue(), 0x00);
  EXPECT_EQ(view->GetField(1)->GetValue(), 0xFF);
  EXPECT_TRUE(view->GetSlider(0)->HasTrackPicture());

  // A drag of the red slider's thumb: each value it passes is the colour, the field follows.
  CXHorzSlider* red = view->GetSlider(0);
  const Rect frame = red->GetFrameRect();
  {
    ScriptedMouse mouse(
        {{SInt16(frame.left + 50), frame.top, 0}, {SInt16(frame.left + 300), frame.top, 0}});
    SMouseDownEvent event = uitest::Down(SInt16(frame.left + 5), frame.top);
    red->Click(event);
  }
  EXPECT_EQ(red->GetValue(), 255);
  EXPECT_FALSE(red->IsPressed());
  EXPECT_TRUE(Same(colors.fore, RGBColor{65535, 65535, 0}));
  EXPECT_EQ(view->GetField(0)->GetValue(), 255);

  // A typed blue of 300 is held to 255; 17 gives 17 x 257.
  LControl* blue = view->GetField(2);
  blue->SetValue(17);
  blue->BroadcastValueMessage();
  EXPECT_TRUE(Same(colors.fore, RGBColor{65535, 65535, 17 * 257}));
  EXPECT_EQ(view->GetSlider(2)->GetValue(), 17);
  blue->SetValue(300);
  blue->BroadcastValueMessage();
  EXPECT_EQ(colors.fore.blue, 65535);

  // With the background the target, the rows show and edit the background.
  colors.SetBackColor(RGBColor{0x4000, 0x5000, 0x6000}, false);
  SMouseDownEvent event = uitest::Down(0, 0);
  view->GetBackSwatch()->Click(event);
  EXPECT_EQ(view->GetSlider(0)->GetValue(), 0x40);
  view->GetSlider(0)->SetValue(0x41);
  EXPECT_EQ(colors.back.red, 0x41 * 257);
  EXPECT_EQ(colors.fore.red, 65535);
}

TEST_F(ColorPaletteWindow, HSVRowsKeepAHueTheColourNoLongerHolds) {
  colors.SetForeColor(RGBColor{0, 65535, 0}, false);
  LControl* hsv = dynamic_cast<LControl*>(window->FindPaneByID('HSV-'));
  ASSERT_NE(hsv, nullptr);
  hsv->SetValue(1);
  ASSERT_EQ(view->GetMode(), OColorPaletteView::Mode::HSV);
  EXPECT_EQ(CaptionText(window, 'cap1') + CaptionText(window, 'cp11') + CaptionText(window, 'cp22'),
            "Ho%");
  EXPECT_EQ(window->FindPaneByID('RGB-')->GetValue(), 0);
  EXPECT_EQ(view->GetSlider(0)->GetValue(), 119);  // a third of the circle, truncated
  EXPECT_EQ(view->GetSlider(1)->GetValue(), 100);
  EXPECT_EQ(view->GetSlider(2)->GetValue(), 100);
  EXPECT_EQ(view->GetSlider(0)->GetMaxValue(), 360);
  view->GetSlider(1)->SetValue(0);  // no saturation: white
  EXPECT_TRUE(Same(colors.fore, RGBColor{65535, 65535, 65535}));
  EXPECT_EQ(view->GetSlider(0)->GetValue(), 119) << "the hue stays where the user left it";
  view->GetSlider(1)->SetValue(100);
  EXPECT_TRUE(Same(colors.fore, HSVToRGB(HSVColor{ScaleFromRange(119, 360), 65535, 65535})));
  EXPECT_EQ(colors.fore.green, 65535);
  // Typed: a hue of 360 is the full circle, red again.
  view->GetField(0)->SetValue(360);
  view->GetField(0)->BroadcastValueMessage();
  EXPECT_TRUE(Same(colors.fore, HSVToRGB(HSVColor{65535, 65535, 65535})));
}

TEST_F(ColorPaletteWindow, GrayShowsTheWeightedLevelAndWritesEqualChannels) {
  colors.SetForeColor(RGBColor{65535, 0, 0}, false);
  window->FindPaneByID('Gray')->SetValue(1);
  ASSERT_EQ(view->GetMode(), OColorPaletteView::Mode::Gray);
  EXPECT_FALSE(window->FindPaneByID('RGB3')->IsVisible());
  EXPECT_TRUE(window->FindPaneByID('svw4')->IsVisible());
  EXPECT_EQ(view->GetSlider(3)->GetValue(), 76);
  EXPECT_EQ(view->GetField(3)->GetValue(), 76);
  view->GetSlider(3)->SetValue(128);
  EXPECT_TRUE(Same(colors.fore, RGBColor{128 * 257, 128 * 257, 128 * 257}));
  window->FindPaneByID('RGB-')->SetValue(1);
  EXPECT_TRUE(window->FindPaneByID('RGB3')->IsVisible());
  EXPECT_EQ(view->GetSlider(0)->GetValue(), 128);
  EXPECT_EQ(view->GetSlider(2)->GetValue(), 128);
}

TEST_F(ColorPaletteWindow, TheGradientBlendsTheColoursAndADragOverItPicksForTheTarget) {
  colors.SetColors(RGBColor{65535, 0, 0}, RGBColor{0, 0, 65535});
  CGradientSwatch* bar = view->GetGradient();
  ASSERT_NE(bar, nullptr);
  EXPECT_TRUE(Same(bar->GetStartColor(), RGBColor{65535, 0, 0}));
  EXPECT_TRUE(Same(bar->GetEndColor(), RGBColor{0, 0, 65535}));
  ASSERT_EQ(bar->Columns(), 215);
  EXPECT_TRUE(Same(bar->ColumnColor(0), RGBColor{65535, 0, 0}));
  // Each column steps by a 216th: the last stops a step short of the end.
  EXPECT_TRUE(Same(bar->ColumnColor(214), RGBColor{606, 0, 64928}));

  // A drag from column 10 to column 100 picks each for the background (the target); the bar
  // keeps its ends while it picks, and follows them after.
  SMouseDownEvent select = uitest::Down(0, 0);
  view->GetBackSwatch()->Click(select);
  const Rect frame = bar->GetFrameRect();
  const SInt16 v = SInt16(frame.top + 10);
  {
    ScriptedMouse mouse(
        {{SInt16(frame.left + 3 + 50), v, 0}, {SInt16(frame.left + 3 + 100), v, 0}});
    SMouseDownEvent event = uitest::Down(SInt16(frame.left + 3 + 10), v);
    bar->Click(event);
  }
  EXPECT_FALSE(bar->IsTracking());
  const RGBColor picked = bar->ColumnColor(100);
  EXPECT_TRUE(Same(colors.back, picked));
  EXPECT_TRUE(Same(colors.fore, RGBColor{65535, 0, 0}));
  EXPECT_TRUE(Same(bar->GetEndColor(), RGBColor{0, 0, 65535})) << "the ends moved during the pick";
  colors.SetForeColor(RGBColor{0, 65535, 0}, false);
  EXPECT_TRUE(Same(bar->GetStartColor(), RGBColor{0, 65535, 0}));
  EXPECT_TRUE(Same(bar->GetEndColor(), picked));
  // The frame and its margin pick nothing.
  {
    ScriptedMouse mouse({});
    SMouseDownEvent event = uitest::Down(SInt16(frame.left + 1), v);
    bar->Click(event);
  }
  EXPECT_TRUE(Same(colors.back, picked));
}

// The system colour picker as a script: what it was offered, what it answers.
struct ScriptedPicker : ColorPickerSource {
  ScriptedPicker() { SetColorPickerSource(this); }
  ~ScriptedPicker() override { SetColorPickerSource(nullptr); }
  bool Pick(Point, ConstStr255Param p, const RGBColor& in, RGBColor& out) override {
    prompts.push_back(uitest::Text(p));
    offered = in;
    if (confirm) out = answer;
    return confirm;
  }
  bool confirm = true;
  RGBColor answer{1000, 2000, 3000};
  RGBColor offered{};
  std::vector<std::string> prompts;
};

TEST_F(ColorPaletteWindow, DoubleClicksEditInTheSystemColourPicker) {
  ScriptedPicker picker;
  auto twice = [this](LPane* pane, SInt16 h, SInt16 v) {
    UMouseTracking::ResetClickCount();
    for (UInt32 when : {100u, 110u}) {
      SMouseDownEvent event = uitest::Down(h, v, 0, when);
      UMouseTracking::NoteClick(window, event);
      ScriptedMouse mouse({});
      pane->Click(event);
    }
  };
  // On the grid: the swatch becomes the chosen colour, and so does the target's.
  const Rect grid0 = grid->GetFrameRect();
  colors.fore = RGBColor{7, 7, 7};
  const RGBColor third = grid->GetSwatchColor(3);
  twice(grid, SInt16(grid0.left + CellH(3)), SInt16(grid0.top + CellV(3)));
  ASSERT_EQ(picker.prompts, (std::vector<std::string>{"Select Foreground Color"}));
  EXPECT_TRUE(Same(picker.offered, third)) << "offered the colour the first click picked";
  EXPECT_TRUE(Same(grid->GetSwatchColor(3), picker.answer));
  EXPECT_TRUE(Same(colors.fore, picker.answer));
  // Cancelled: the swatch stays.
  picker.confirm = false;
  const RGBColor fourth = grid->GetSwatchColor(4);
  twice(grid, SInt16(grid0.left + CellH(4)), SInt16(grid0.top + CellV(4)));
  EXPECT_TRUE(Same(grid->GetSwatchColor(4), fourth));

  // On the background swatch: it becomes the target and takes the colour; one click only selects.
  picker.confirm = true;
  picker.prompts.clear();
  picker.answer = RGBColor{40000, 30000, 20000};
  const Rect back = view->GetBackSwatch()->GetFrameRect();
  twice(view->GetBackSwatch(), SInt16(back.left + 20), SInt16(back.top + 20));
  EXPECT_EQ(picker.prompts, (std::vector<std::string>{"Select swatch color:"}));
  EXPECT_FALSE(view->IsEditingForeground());
  EXPECT_TRUE(Same(colors.back, picker.answer));
  EXPECT_TRUE(Same(view->GetBackSwatch()->GetColor(), picker.answer));
  EXPECT_EQ(view->GetSlider(0)->GetValue(), 40000 >> 8);
}

TEST_F(ColorPaletteWindow, TheToolsPalettesSwatchesFollowTheColoursAndPickOnOneClick) {
  LWindow* tools = UReanimator::ReadWindow(5020, &root);
  ASSERT_NE(tools, nullptr);
  auto* colours = dynamic_cast<ColorClass*>(tools->FindPaneByID(140));
  ASSERT_NE(colours, nullptr);
  colors.SetColors(RGBColor{65535, 0, 0}, RGBColor{0, 0, 65535});
  EXPECT_TRUE(Same(colours->GetForeSwatch()->GetColor(), RGBColor{65535, 0, 0}));
  EXPECT_TRUE(Same(colours->GetBackSwatch()->GetColor(), RGBColor{0, 0, 65535}));
  SMouseDownEvent event = uitest::Down(0, 0);
  tools->FindPaneByID('swap')->Click(event);
  EXPECT_TRUE(Same(colors.fore, RGBColor{0, 0, 65535}));
  EXPECT_TRUE(Same(colours->GetBackSwatch()->GetColor(), RGBColor{65535, 0, 0}));
  // One click on the background swatch is the picker; its colour goes to the background only.
  ScriptedPicker picker;
  picker.answer = RGBColor{1, 2, 3};
  UMouseTracking::ResetClickCount();
  colours->GetBackSwatch()->Click(event);
  EXPECT_EQ(picker.prompts, (std::vector<std::string>{"Select swatch color:"}));
  EXPECT_TRUE(Same(colors.back, RGBColor{1, 2, 3}));
  EXPECT_TRUE(Same(colors.fore, RGBColor{0, 0, 65535}));
  // The colour palette's swatches heard it as well.
  EXPECT_TRUE(Same(view->GetBackSwatch()->GetColor(), RGBColor{1, 2, 3}));
  tools->FindPaneByID('B&W-')->Click(event);
  EXPECT_TRUE(Same(colours->GetForeSwatch()->GetColor(), RGBColor{0, 0, 0}));
  delete tools;
}

// A colour swatch pane picked by hand only with user constant -1: the click offers its colour
// under the record's prompt, and a confirmed colour becomes its own and is broadcast with the
// record's message; a cancelled pick, or any click on a swatch of another user constant, leaves it.
TEST(ColorSwatchPane, AClickPicksOnlyWhereTheRecordAsksForIt) {
  struct Heard : LListener {
    void ListenToMessage(MessageT message, void*) override { messages.push_back(message); }
    std::vector<MessageT> messages;
  };
  const struct {
    SInt32 userCon;
    bool confirm;
    bool picks, changes;
  } kCases[] = {{-1, true, true, true}, {-1, false, true, false}, {0, true, false, false}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << "user constant " << c.userCon << ", confirm " << c.confirm);
    SViewRecord record;
    record.classID = ColorSwatch::class_ID;
    record.width = 40;
    record.height = 20;
    record.flags = 3;
    record.message = 'Colr';
    record.userCon = c.userCon;
    std::memcpy(record.text, "\x12Select dirt color:", 19);
    ColorSwatch swatch(record, nullptr);
    const RGBColor start{257 * 9, 257 * 8, 257 * 7};
    swatch.SetColor(start);
    Heard heard;
    swatch.AddListener(&heard);
    ScriptedPicker picker;
    picker.confirm = c.confirm;
    SMouseDownEvent event = uitest::Down(5, 5);
    swatch.Click(event);
    EXPECT_EQ(picker.prompts, c.picks ? std::vector<std::string>{"Select dirt color:"}
                                      : std::vector<std::string>{});
    if (c.picks) {
      EXPECT_TRUE(Same(picker.offered, start));
    }
    EXPECT_TRUE(Same(swatch.GetColor(), c.changes ? picker.answer : start));
    EXPECT_EQ(heard.messages, c.changes ? std::vector<MessageT>{'Colr'} : std::vector<MessageT>{});
  }
}

TEST(CXHorzSlider, TheStripsEndsAreTheRangesEnds) {
  SPaneInfo info;
  info.width = 104;
  info.height = 16;
  CXHorzSlider slider(info, 'sld1', 0, 255);
  const Rect ramp = slider.RampRect();
  EXPECT_EQ(ramp.right - ramp.left, 94);
  EXPECT_EQ(ramp.bottom - ramp.top, 8);
  // The pointer's tip (the thumb's middle) is at the strip's first column at 0, its last at 255.
  auto tip = [&slider] {
    const Rect& t = slider.GetGeometry().thumb;
    return t.left + (t.right - t.left) / 2;
  };
  slider.SetValue(255);
  EXPECT_EQ(tip(), ramp.right - 1);
  slider.SetValue(999);
  EXPECT_EQ(slider.GetValue(), 255);
  slider.SetValue(0);
  EXPECT_EQ(tip(), ramp.left);
}

struct FaultCase {
  const char* what;
  std::vector<uint8_t> bytes;
  const char* fault;  // "" for a file taken whole
};

TEST(SwatchDataFault, NamesTheFieldAndItsValue) {
  const std::vector<uint8_t> one = BuildSwatchData({RGBColor{1, 2, 3}});  // 24 bytes
  auto cut = [&one](size_t n) { return std::vector<uint8_t>(one.begin(), one.begin() + n); };
  auto counted = [](std::vector<uint8_t> b, uint8_t lo, uint8_t hi) {
    b[2] = lo;
    b[3] = hi;
    return b;
  };
  const FaultCase cases[] = {
      {"empty", {}, "Swatch file: 0 bytes, the header needs 4"},
      {"version only", {1, 0}, "Swatch file: 2 bytes, the header needs 4"},
      {"written", one, ""},
      {"without the trailer", cut(14), ""},
      {"entry cut before its unread word", cut(12), ""},
      {"entry cut in its blue", cut(11), "Swatch file: count 1, the data holds 0 entries"},
      {"count past the data", counted(one, 3, 0), "Swatch file: count 3, the data holds 2 entries"},
      {"largest count", counted(one, 0xFF, 0x7F),
       "Swatch file: count 32767, the data holds 2 entries"},
      {"negative count", counted(one, 0xFF, 0xFF), ""},
      {"no entries", {1, 0, 0, 0}, ""},
  };
  for (const FaultCase& c : cases)
    EXPECT_EQ(SwatchDataFault(c.bytes.data(), c.bytes.size()), c.fault) << c.what;
  EXPECT_EQ(SwatchDataFault(nullptr, 10), "Swatch file: 0 bytes, the header needs 4");
}

// Every swatch fixture with the fault it is refused with ("" for a file taken whole).
TEST(SwatchDataFault, TheFixturesGiveTheirFaults) {
  const std::string folder = std::string(VISTREL_RESOURCES) + "/../tests/data/ui/swatch/";
  const struct {
    const char* file;
    const char* fault;
  } cases[] = {
      {"count-past-end.8BCO", "Swatch file: count 1000, the data holds 1 entry"},
      {"mixed-spaces.8BCO", ""},
      {"negative-count.8BCO", ""},
      {"rgb-three.8BCO", ""},
  };
  for (const auto& c : cases) {
    std::ifstream in(folder + c.file, std::ios::binary);
    ASSERT_TRUE(in) << c.file;
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    EXPECT_EQ(SwatchDataFault(bytes.data(), bytes.size()), c.fault) << c.file;
  }
}

}  // namespace

// Six cells to a row: only full rows answer, and a point beyond the grid is held to its edge.
TEST(PalSelectCellAt, OnlyFullRowsCanBeChosen) {
  struct Case {
    SInt32 h, v;
    size_t count;
    SInt32 cell;
  } cases[] = {
      {0, 0, 36, 0},      {16, 0, 36, 0},  {17, 0, 36, 1},   {101, 101, 36, 35},
      {500, 500, 36, 35}, {-5, -5, 36, 0}, {0, 101, 40, 30}, {3, 5, 5, -1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PalSelectCellAt(c.h, c.v, 18, 6, c.count), c.cell)
        << c.h << ", " << c.v << " of " << c.count;
}

// The button's pop-up holds the curve colours six to a row: the cell under the release becomes
// the button's colour and is broadcast; a release outside the pop-up keeps the colour but still
// broadcasts.
TEST_F(ColorPaletteWindow, AColourButtonTakesTheCurveColourUnderTheRelease) {
  SPaneInfo info;
  info.paneID = 'COLb';
  info.width = 12;
  info.height = 12;
  info.left = 4;
  info.top = 4;
  info.superView = window;
  info.visible = true;
  info.enabled = true;
  auto* button = new ColorButton(info, 'COLb');
  button->FinishCreate();
  struct Heard : LListener {
    void ListenToMessage(MessageT message, void*) override { messages += message == 'COLb'; }
    int messages = 0;
  } heard;
  button->AddListener(&heard);

  // Pressed on the button (the pop-up's first cell), dragged to row 1, column 2, released there.
  {
    ScriptedMouse mouse({{8, 8, 0}, {40, 20, 0}, {2 * 17 + 8, 17 + 8, 0}});
    SMouseDownEvent event = uitest::Down(8, 8);
    button->Click(event);
  }
  RGBColor got;
  button->GetColor(got);
  EXPECT_TRUE(Same(got, RGBColor{0x3000, 0x8F00, 0x9100})) << got.red << " " << got.green;
  EXPECT_EQ(heard.messages, 1);

  {
    ScriptedMouse mouse({{8, 8, 0}, {200, 200, 0}});
    SMouseDownEvent event = uitest::Down(8, 8);
    button->Click(event);
  }
  button->GetColor(got);
  EXPECT_TRUE(Same(got, RGBColor{0x3000, 0x8F00, 0x9100})) << "a release outside chose";
  EXPECT_EQ(heard.messages, 2);
}

// A bar of its own, 221 x 22 as in the palette: 215 shaded columns inside the frame.
struct GradientBar : testing::Test {
  static SPaneInfo Info(SInt16 width) {
    SPaneInfo info;
    info.width = width;
    info.height = 22;
    info.visible = true;
    info.enabled = true;
    return info;
  }
  CGradientSwatch bar{Info(221)};
};

TEST_F(GradientBar, HSVBlendsTheHuesBetweenTheEndsNeverAcrossTheSeam) {
  const RGBColor red{65535, 0, 0}, blue{0, 0, 65535}, yellow{65535, 65535, 0};
  const struct {
    RGBColor start, end;
    SInt32 column;
    RGBColor expected;
  } kCases[] = {
      // Hue 0 to 240 degrees: up through yellow and green, not down through magenta.
      {red, blue, 0, red},
      {red, blue, 54, {65535, 65532, 0}},  // hue 10922, a half unit short of yellow
      {red, blue, 108, {0, 65535, 0}},
      {red, blue, 162, {0, 65535, 65532}},  // just short of cyan
      {red, blue, 214, {0, 2429, 65535}},   // 2.2 degrees short of blue
      // From the larger hue down: blue to red passes through green as well.
      {blue, red, 108, {0, 65535, 0}},
      // Black's hue is 0, so yellow to black turns orange as saturation and value fall.
      {yellow, RGBColor{0, 0, 0}, 108, {32767, 24575, 16383}},
  };
  bar.SetRGBBlend(false, false);
  for (const auto& c : kCases) {
    bar.SetColors(c.start, c.end, false);
    const RGBColor got = bar.ColumnColor(c.column);
    EXPECT_TRUE(Same(got, c.expected))
        << "column " << c.column << ": " << got.red << " " << got.green << " " << got.blue;
  }
  bar.SetColors(red, blue, false);
  for (SInt32 i = 0; i < bar.Columns(); ++i) {
    const RGBColor c = bar.ColumnColor(i);
    EXPECT_TRUE(c.red == 0 || c.blue == 0) << "magenta at column " << i;
  }
  bar.SetRGBBlend(true, false);
  EXPECT_TRUE(Same(bar.ColumnColor(108), RGBColor{32767, 0, 32767})) << "RGB blends the channels";
}

TEST_F(GradientBar, UnframedItShadesTheWholePaneAndTheHSVEndsConvert) {
  CGradientSwatch wide{Info(256)};
  wide.SetFramed(false, false);
  ASSERT_EQ(wide.Columns(), 256);
  for (SInt32 i : {0, 1, 128, 255}) {
    const UInt16 expected = UInt16(65535.0 * i / 257);
    EXPECT_TRUE(Same(wide.ColumnColor(i), RGBColor{expected, expected, expected})) << i;
  }
  EXPECT_EQ(wide.ColumnColor(255).red, 65025) << "the last column is not white";

  bar.SetHSVs(HSVColor{21845, 65535, 65535}, HSVColor{0, 0, 32768}, false);
  EXPECT_TRUE(Same(bar.GetStartColor(), HSVToRGB(HSVColor{21845, 65535, 65535})));
  EXPECT_EQ(bar.GetStartHSV().hue, RGBToHSV(bar.GetStartColor()).hue);
  EXPECT_EQ(bar.GetEndHSV().value, RGBToHSV(bar.GetEndColor()).value);
}

TEST_F(GradientBar, PicksOnlyWhenEnabledAndWithCtrlOffTheBarToo) {
  struct Heard : LListener {
    void ListenToMessage(MessageT message, void* param) override {
      if (param != nullptr) picks.push_back(*static_cast<RGBColor*>(param));
      messages.push_back(message);
    }
    std::vector<MessageT> messages;
    std::vector<RGBColor> picks;
  } heard;
  bar.AddListener(&heard);
  bar.SetPickMessage('pick');
  {
    // Held still on column 20, then off the bar: one pick.
    ScriptedMouse mouse({{23, 10, 0}, {23, 10, 0}, {300, 10, 0}});
    SMouseDownEvent event = uitest::Down(23, 10);
    bar.Click(event);
  }
  ASSERT_EQ(heard.messages, std::vector<MessageT>{'pick'});
  EXPECT_TRUE(Same(heard.picks[0], bar.ColumnColor(20)));
  {
    ScriptedMouse mouse({{300, 10, 0}});
    SMouseDownEvent event = uitest::Down(23, 10, cmdKey);
    bar.Click(event);
  }
  EXPECT_EQ(heard.messages.size(), 3u) << "with Ctrl, off the bar samples the screen";
  bar.SetPickEnabled(false);
  {
    ScriptedMouse mouse({});
    SMouseDownEvent event = uitest::Down(40, 10);
    bar.Click(event);
  }
  EXPECT_EQ(heard.messages.size(), 3u) << "picking off";
  EXPECT_FALSE(bar.IsTracking());
}

TEST_F(ColorPaletteWindow, TheGradientShadesInHSVWhileTheRowsDo) {
  CGradientSwatch* bar = view->GetGradient();
  ASSERT_NE(bar, nullptr);
  EXPECT_TRUE(bar->GetRGBBlend());
  window->FindPaneByID('HSV-')->SetValue(1);
  EXPECT_FALSE(bar->GetRGBBlend());
  window->FindPaneByID('Gray')->SetValue(1);
  EXPECT_TRUE(bar->GetRGBBlend());
  window->FindPaneByID('HSV-')->SetValue(1);
  window->FindPaneByID('RGB-')->SetValue(1);
  EXPECT_TRUE(bar->GetRGBBlend());
}
