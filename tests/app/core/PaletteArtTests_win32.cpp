// The palettes' pictures under Wine, on a 1024 x 768 desktop of its own: the Tools palette and
// the Tool Options' stroke strip opened from the Windows menu, every button's face read from the
// screen and held to the drawn picture in the program's resources: the icon's colours where its
// mask is, the face elsewhere; and the icon is the picture its SVG source renders to, not a key
// letter. A key letter, a blank face or another picture fails.
// Screenshots: palette-art-tools.png and palette-art-options.png in the build folder.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "app/shell/SingleInstance.h"
#include "platform/toolbox/Files.h"
#include "platform/toolbox/IconFamilies.h"
#include "platform/toolbox/MacMemory.h"
#include "platform/toolbox/Resources.h"
#include "tests/app/core/OwnDesktop_win32.h"
#include "tests/app/core/ProgramUnderTest_win32.h"
#include "tests/app/core/RealInput_win32.h"
#include "tests/ui/ScreenPng_win32.h"

namespace {

const std::string kBuiltProgram = VISTREL_PROGRAM;
const std::string kShotFolder = VISTREL_SHOT_FOLDER;
const std::string kArtFolder = VISTREL_ART_FOLDER;
constexpr char kDesktopName[] = "VistrelPaletteArt";
constexpr char kDesktopSize[] = "1024x768";

std::string WorkFolder() { return FullPath(kShotFolder + "/palette-art"); }
std::string Program() { return WorkFolder() + "\\Vistrel.exe"; }

// A button of a palette: its pane's place in the palette's client area and its icon.
struct Button {
  const char* name;
  int left, top, width, height;
  SInt16 icon;
};

// The Tools palette: three columns of 28 x 28 buttons inside the tool group at 4, 4.
const Button kTools[] = {
    {"Oval Marquee", 0, 0, 28, 28, 5129},    {"Marquee", 28, 0, 28, 28, 5106},
    {"Lasso", 56, 0, 28, 28, 5101},          {"Viewer", 0, 28, 28, 28, 5225},
    {"Pen", 28, 28, 28, 28, 5119},           {"Wand", 56, 28, 28, 28, 5122},
    {"Tracking", 0, 56, 28, 28, 5117},       {"Bucket", 28, 56, 28, 28, 5105},
    {"Eye dropper", 56, 56, 28, 28, 5107},   {"Airbrush", 0, 84, 28, 28, 5123},
    {"Brush", 28, 84, 28, 28, 5103},         {"Line", 56, 84, 28, 28, 5104},
    {"Gradient", 0, 112, 28, 28, 5121},      {"Eraser", 28, 112, 28, 28, 5116},
    {"Clone", 56, 112, 28, 28, 5109},        {"Super Clone", 0, 140, 28, 28, 5111},
    {"Wire Removal", 28, 140, 28, 28, 5118}, {"Blur/Sharpen", 56, 140, 28, 28, 5125},
    {"Burn/Dodge", 0, 168, 28, 28, 5126},    {"Smudge", 28, 168, 28, 28, 5124},
    {"Hand", 56, 168, 28, 28, 5113},         {"Magnify", 0, 196, 28, 28, 5120},
    {"FX Brush", 28, 196, 28, 28, 5127},     {"Arrow", 56, 196, 28, 28, 5144},
    {"Pencil", 0, 224, 28, 28, 5102},
};
constexpr int kToolGroupLeft = 4, kToolGroupTop = 4;

// The stroke strip of the Tool Options: 22 x 20 buttons at the palette's top left.
const Button kStrip[] = {
    {"Delete Recording", 4, 4, 22, 20, 17010},
    {"Play Frame", 28, 4, 22, 20, 17011},
    {"Play Frames", 52, 4, 22, 20, 17012},
    {"Animate Stroke on Frames", 76, 4, 22, 20, 17013},
};

// A button's icon as drawn: which pixels its 'ICN#' mask lets through and the colour its 'icl8'
// gives each, 0xRRGGBB (-1 for none), 32 x 32 rows from the top.
std::vector<int> IconColours(SInt16 refNum, SInt16 id) {
  UseResFile(refNum);
  Handle bits = Get1Resource(FourCC("ICN#"), id);
  Handle colours = Get1Resource(FourCC("icl8"), id);
  CTabHandle palette = IconSystemColorTable();
  std::vector<int> icon;
  if (bits == nullptr || GetHandleSize(bits) < 256 || colours == nullptr ||
      GetHandleSize(colours) < 1024 || palette == nullptr)
    return icon;
  const auto* b = reinterpret_cast<const UInt8*>(*bits);
  const auto* c = reinterpret_cast<const UInt8*>(*colours);
  for (int i = 0; i < 32 * 32; ++i) {
    if ((b[128 + i / 8] & (0x80 >> (i % 8))) == 0) {
      icon.push_back(-1);
      continue;
    }
    const RGBColor& rgb = (**palette).ctTable[c[i]].rgb;
    icon.push_back(int(rgb.red >> 8) << 16 | int(rgb.green >> 8) << 8 | int(rgb.blue >> 8));
  }
  return icon;
}

// Which pixels of the icon's SVG source the build's rendering drew (alpha 128 or more), 32 x 32
// rows from the top; empty when the rendering is missing or of another size.
std::vector<bool> RenderedArt(SInt16 id, int width, int height) {
  std::vector<bool> drawn;
  FILE* file = std::fopen((kArtFolder + "/icon-" + std::to_string(id) + ".rgba").c_str(), "rb");
  if (file == nullptr) return drawn;
  std::vector<unsigned char> rgba(size_t(width) * size_t(height) * 4 + 1);
  const size_t got = std::fread(rgba.data(), 1, rgba.size(), file);
  std::fclose(file);
  if (got != rgba.size() - 1) return drawn;
  drawn.assign(32 * 32, false);
  for (int v = 0; v < height; ++v)
    for (int h = 0; h < width; ++h)
      drawn[size_t(v * 32 + h)] = rgba[(size_t(v) * size_t(width) + size_t(h)) * 4 + 3] >= 128;
  return drawn;
}

// A greyed button's colour: half the icon's, half flat grey.
int Greyed(int rgb) {
  int out = 0;
  for (int shift = 0; shift < 24; shift += 8)
    out |= ((((rgb >> shift) & 0xFF) + 0xAA) / 2) << shift;
  return out;
}

bool Near(unsigned a, int b) {
  for (int shift = 0; shift < 24; shift += 8)
    if (std::abs(int((a >> shift) & 0xFF) - ((b >> shift) & 0xFF)) > 3) return false;
  return true;
}

// The screen's pixels of a client rectangle of a window, 0xRRGGBB, rows from the top.
std::vector<unsigned> ClientArea(HWND window, int left, int top, int width, int height) {
  POINT origin{left, top};
  ClientToScreen(window, &origin);
  const RECT area{origin.x, origin.y, origin.x + width, origin.y + height};
  std::vector<unsigned> pixels = ScreenAreaPixels(area);
  for (unsigned& p : pixels) p &= 0xFFFFFF;
  return pixels;
}

// How a button's face shows its picture: of the icon's pixels inside the bevel, how many show the
// icon's colour (or its greyed colour), and of the rest of the inside, how many are the face (the
// colour most of it shows).
struct Match {
  int ink = 0, drawn = 0, face = 0, bare = 0;
};

// A pressed button (the current tool) draws its icon one pixel right and down: `shift`.
Match Compare(const std::vector<unsigned>& pixels, const std::vector<int>& drawn, int width,
              int height, int shift) {
  std::vector<int> icon(drawn.size(), -1);
  for (int v = shift; v < 32; ++v)
    for (int h = shift; h < 32; ++h)
      icon[size_t(v * 32 + h)] = drawn[size_t((v - shift) * 32 + h - shift)];
  const int inset = 3;  // the bevel is left out
  std::map<unsigned, int> counts;
  for (int v = inset; v < height - inset; ++v)
    for (int h = inset; h < width - inset; ++h)
      if (icon[size_t(v * 32 + h)] < 0) ++counts[pixels[size_t(v * width + h)]];
  unsigned face = 0;
  int most = -1;
  for (const auto& [colour, n] : counts)
    if (n > most) most = n, face = colour;
  Match m;
  for (int v = inset; v < height - inset; ++v)
    for (int h = inset; h < width - inset; ++h) {
      const unsigned p = pixels[size_t(v * width + h)];
      const int want = icon[size_t(v * 32 + h)];
      if (want >= 0) {
        ++m.drawn;
        m.ink += Near(p, want) || Near(p, Greyed(want));
      } else {
        ++m.bare;
        m.face += p == face;
      }
    }
  return m;
}

class PaletteArt : public ::testing::Test {
 protected:
  void SetUp() override {
    CreateDirectoryA(WorkFolder().c_str(), nullptr);
    DeleteFileA((WorkFolder() + "\\Vistrel Prefs").c_str());
    ASSERT_TRUE(CopyProgramFile(kBuiltProgram, Program()));
    FSSpec spec;
    ASSERT_EQ(FSMakeFSSpecFromPath(Program().c_str(), &spec), noErr);
    mResources = FSpOpenResFile(&spec, fsRdPerm);
    ASSERT_NE(mResources, kResFileNotOpened) << Program();
    ASSERT_EQ(FindWindowA(kFrameWindowClassName, nullptr), nullptr)
        << "a Vistrel is already running";
    StartProgram(mVistrel, Program(), "", WorkFolder().c_str());
    ASSERT_TRUE(mVistrel.ok) << Program();
    mFrame = WaitForFrame();
    ASSERT_NE(mFrame, nullptr);
  }
  void TearDown() override {
    if (mResources != kResFileNotOpened) CloseResFile(mResources);
    if (mVistrel.ok && mVistrel.WaitForExit(0) == STILL_ACTIVE) {
      PostMessageA(mFrame, WM_COMMAND, MAKEWPARAM(110, 0), 0);
      EXPECT_EQ(mVistrel.WaitForExit(kStartTimeoutMs), 0u);
    }
  }
  // The palette shown by its Windows menu command, once it shows and its picture holds still.
  HWND ShowPalette(WORD command, const char* title) {
    if (HWND shown = FindVisibleWindowOf(mVistrel, "LFloaterClass", title)) return shown;
    PostMessageA(mFrame, WM_COMMAND, MAKEWPARAM(command, 0), 0);
    HWND palette =
        WaitFor([&] { return FindVisibleWindowOf(mVistrel, "LFloaterClass", title); }, 10000);
    if (palette != nullptr) {
      WaitForWindowToShow(palette);
      WaitForSettledScreen(ScreenRectOf(palette));
    }
    return palette;
  }
  static RECT ScreenRectOf(HWND window) {
    RECT r{};
    GetWindowRect(window, &r);
    return r;
  }
  // Each button against its icon: the picture's ink shows where the mask is and nowhere else.
  void ExpectPictures(HWND palette, const Button* buttons, size_t count, int dx, int dy) {
    for (size_t i = 0; i < count; ++i) {
      const Button& b = buttons[i];
      SCOPED_TRACE(b.name);
      const std::vector<int> mask = IconColours(mResources, b.icon);
      ASSERT_EQ(mask.size(), 1024u) << "no 'ICN#' and 'icl8' " << b.icon;
      // The icon is its SVG source's picture, not a letter or a face made by hand.
      const std::vector<bool> art = RenderedArt(b.icon, b.width, b.height);
      ASSERT_EQ(art.size(), 1024u) << "no rendering of the icon's source";
      int same = 0;
      for (size_t i = 0; i < art.size(); ++i) same += art[i] == (mask[i] >= 0);
      EXPECT_EQ(same, 1024) << "the icon is not its source's picture";
      const std::vector<unsigned> face =
          ClientArea(palette, dx + b.left, dy + b.top, b.width, b.height);
      const Match up = Compare(face, mask, b.width, b.height, 0);
      const Match down = Compare(face, mask, b.width, b.height, 1);
      const Match& m = down.ink * up.drawn > up.ink * down.drawn ? down : up;
      EXPECT_GE(m.drawn, 20) << "a picture of a few pixels";
      EXPECT_GE(m.ink * 10, m.drawn * 9) << m.ink << " of " << m.drawn << " drawn pixels show";
      EXPECT_GE(m.face * 20, m.bare * 19) << m.face << " of " << m.bare << " bare pixels are face";
    }
  }

  Process mVistrel;
  HWND mFrame = nullptr;
  SInt16 mResources = kResFileNotOpened;
};

TEST_F(PaletteArt, ToolsAndStrokeStripButtonsShowTheirDrawnPictures) {
  HWND tools = ShowPalette(1790, "Tools");
  ASSERT_NE(tools, nullptr);
  EXPECT_TRUE(
      pngshot::SaveScreenAreaPng(kShotFolder + "/palette-art-tools.png", ScreenRectOf(tools)));
  ExpectPictures(tools, kTools, std::size(kTools), kToolGroupLeft, kToolGroupTop);

  // The strip's buttons are greyed while no clip window is in front: the picture shows greyed.
  HWND options = ShowPalette(1791, "Tool Options");
  ASSERT_NE(options, nullptr);
  EXPECT_TRUE(
      pngshot::SaveScreenAreaPng(kShotFolder + "/palette-art-options.png", ScreenRectOf(options)));
  ExpectPictures(options, kStrip, std::size(kStrip), 0, 0);
}

// The first section's title strip of the Tool Options names the current tool's options: the
// Arrow's at start, the Brush's once its button is clicked; never a bare strip.
TEST_F(PaletteArt, TheToolOptionsTitleNamesTheCurrentTool) {
  HWND tools = ShowPalette(1790, "Tools");
  ASSERT_NE(tools, nullptr);
  HWND options = ShowPalette(1791, "Tool Options");
  ASSERT_NE(options, nullptr);
  // The caption's place on the strip at the top of the options bar.
  const int left = 20, top = 49, width = 200, height = 14;
  auto inkOf = [](const std::vector<unsigned>& pixels) {
    int n = 0;
    for (unsigned p : pixels) n += ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) < 3 * 96;
    return n;
  };
  const std::vector<unsigned> atStart = ClientArea(options, left, top, width, height);
  EXPECT_TRUE(pngshot::SaveScreenAreaPng(kShotFolder + "/tool-options-title-arrow.png",
                                         ScreenRectOf(options)));
  EXPECT_GE(inkOf(atStart), 40) << "the start tool's title strip is bare";

  const Button& brush = kTools[10];
  ASSERT_STREQ(brush.name, "Brush");
  ClickAt(ScreenPointOf(tools, POINT{kToolGroupLeft + brush.left + brush.width / 2,
                                     kToolGroupTop + brush.top + brush.height / 2}));
  WaitForSettledScreen(ScreenRectOf(options));
  const std::vector<unsigned> brushTitle = ClientArea(options, left, top, width, height);
  EXPECT_TRUE(pngshot::SaveScreenAreaPng(kShotFolder + "/tool-options-title-brush.png",
                                         ScreenRectOf(options)));
  EXPECT_GE(inkOf(brushTitle), 40) << "the Brush's title strip is bare";
  EXPECT_NE(brushTitle, atStart) << "the title did not follow the tool";
}

// The cursor the system shows once the pointer rests at `at` and the program has taken the moves.
HCURSOR CursorAt(POINT at) {
  MoveMouse(at.x + 2, at.y + 2);
  MoveMouse(at.x, at.y);
  if (HWND under = WindowFromPoint(at)) WaitForWindowToTake(under);
  CURSORINFO info{};
  info.cbSize = sizeof info;
  HCURSOR shown = GetCursorInfo(&info) ? info.hCursor : nullptr;
  for (int steady = 0, tries = 0; steady < 3 && tries < 60; ++tries) {
    Sleep(50);  // a polling step: three reads in a row that agree are the cursor at rest
    const HCURSOR now = GetCursorInfo(&info) ? info.hCursor : nullptr;
    steady = now == shown ? steady + 1 : 0;
    shown = now;
  }
  return shown;
}

TEST_F(PaletteArt, TheDragCaptionShowsWhichWayItsValueCanGo) {
  // Over the Tool Options' "Size" caption (318, 6, 34 x 16) the drag cursor; dragged left past
  // the size's minimum, the cursor that says only right is left; over the palette the arrow.
  HWND options = ShowPalette(1791, "Tool Options");
  ASSERT_NE(options, nullptr);
  POINT face{200, 120};
  ClientToScreen(options, &face);
  const HCURSOR arrow = CursorAt(face);
  POINT size{318 + 17, 6 + 8};
  ClientToScreen(options, &size);
  const HCURSOR both = CursorAt(size);
  EXPECT_NE(both, arrow) << "the Size caption shows the arrow";
  MouseAt(size, MOUSEEVENTF_LEFTDOWN);
  // The program follows the held button itself: each step is sent until the cursor answers.
  HCURSOR atMinimum = both;
  for (int dx = 4; dx <= 40 && atMinimum == both; dx += 4) {
    MoveMouse(size.x - dx, size.y);
    for (int wait = 0; wait < 10 && atMinimum == both; ++wait) {
      Sleep(50);  // a polling step
      CURSORINFO info{};
      info.cbSize = sizeof info;
      if (GetCursorInfo(&info)) atMinimum = info.hCursor;
    }
  }
  MouseAt(POINT{size.x - 40, size.y}, MOUSEEVENTF_LEFTUP);
  EXPECT_NE(atMinimum, both) << "at the size's minimum the cursor still offers both ways";
  EXPECT_NE(atMinimum, arrow);
  EXPECT_EQ(CursorAt(size), both) << "over the caption again, both ways";
  EXPECT_EQ(CursorAt(face), arrow) << "off the caption the arrow again";
}

}  // namespace

int main(int argc, char** argv) {
  return RunTestsOnOwnDesktop(kDesktopName, kDesktopSize, argc, argv);
}
