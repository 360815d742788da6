// Effect plug-ins edited by real input under Wine, each against this process's render of the saved
// project: Hue Grade's gradient edited in the effect controls palette (a key added by a click,
// dragged, its colour picked in the colour dialog) and saved as a preset file beside the plug-in
// (effects-huegrade-edited.png); Cinder Veil's particles at frames 1 and 30
// (effects-cinderveil-1.png, effects-cinderveil-30.png); Crawl Type's text file loaded through its
// dialog, rising into the layer by frame 30 (effects-crawltype.png); Key Strike's Bold box and Font
// dialog changing what it draws (effects-keystrike-styled.png). The tests run on a 1024 x 768 Wine
// desktop of their own.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "effects/EffectParamRows.h"
#include "tests/app/core/EffectSession_win32.h"
#include "tests/app/core/FileDialogInput_win32.h"
#include "tests/app/core/OwnDesktop_win32.h"
#include "timeline/TimelineTable.h"

namespace {

using namespace effectsession;

constexpr char kDesktop[] = "VistrelEffectInput";
constexpr char kDesktopSize[] = "1024x768";

// The categories of Effects without the test folder's broken plug-ins.
constexpr int kColorCorrect = 2, kParticles = 9, kText = 11;

std::vector<char> ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The time marker's thumb dragged from frame 1 far past the composition's end: it stops at its last
// frame (30).
void GoToLastFrame(const RedSession& session) {
  const POINT thumb = ScreenPointOf(
      session.timeline,
      POINT{CLayerTimelineTable::kOutlineWidth + CLayerTimelineTable::kNavigatorWidth + 5,
            TimelineWindow::kRulerHeight / 2});
  const RedSession::Shown before = session.Capture();
  DragAt(thumb, POINT{GetSystemMetrics(SM_CXSCREEN) - 2, thumb.y});
  WaitForProgramIdle(session.vistrel, 5000);
  WaitForScreenChange(before.area, before.pixels, 5000);
  WaitForSettledPicture(session);
}

// The effect controls palette once it shows, titled by the effect.
HWND WaitForPalette(const RedSession& session, const char* title) {
  return WaitFor([&] { return VisibleTitled(session.vistrel, title); }, 10000);
}

// ---- Hue Grade ----------------------------------------------------------------------------------

// The gradient control of "Hue Grade 1" in the palette (screen coordinates): below the effect's
// title row and its three host-drawn rows of the palette's view (at the window's client origin),
// at (32, 17) of its row, 70 high and as wide as the 380-pixel row less 37.
RECT GradientFrame(HWND palette) {
  const POINT view = ScreenPointOf(palette, POINT{0, 0});
  const LONG top = view.y + EffectTitleRow::kHeight + 3 * EffectParamRow::kHeight + 17;
  const LONG left = view.x + 32;
  return RECT{left, top, left + EffectParamRow::kWidth - 37, top + 70};
}

// Until the system's double-click time has passed since a click: a press sooner, near it, would
// be a double click, which the palette's rows do not take as a press.
void PastDoubleClickTime(DWORD clickedAt) {
  WaitUntil([&] { return GetTickCount() - clickedAt > GetDoubleClickTime() + 50; }, 5000);
}

// A grey layer (brightness 85, a third of the way along the gradient) through Hue Grade: a key
// added by a click on the bar at 20 %, dragged by its marker to a third (past the yellow key at a
// quarter), coloured (200, 30, 10) in the colour dialog opened from the swatch, then the gradient
// saved by its "Save" link as "Test Grade" in "Orvane Hue Grade Presets" beside the plug-in: 768
// bytes holding the key. The grey maps to the key's colour itself; the window shows the saved
// project's render.
TEST(EffectInput, HueGradeGradientEditedByTheMouseRendersAsThePlugInAndSavesAPreset) {
  ASSERT_EQ(FindWindowA(kFrameWindowClassName, nullptr), nullptr) << "a Vistrel is already running";
  MakeWorkFolder();
  const std::string presets = WorkFolder() + "\\Plug-ins\\Orvane Hue Grade Presets";
  CreateDirectoryA(presets.c_str(), nullptr);
  const std::string preset = presets + "\\Test Grade";
  DeleteFileA(preset.c_str());
  ASSERT_TRUE(WriteRedProject("huegrade.cpj", false, 1, 0x555555u));
  RedSession session;
  session.Start("huegrade.cpj", 0x555555u);
  if (HasFatalFailure()) return;
  const POINT origin = CompositionOrigin(session);
  Click(session.red.left + 10, session.red.top + 30);
  WaitForProgramIdle(session.vistrel, 5000);
  ASSERT_TRUE(ApplyEffect(session.vistrel.info.dwThreadId, kColorCorrect, "Color Correct",
                          "GMBX Hue Grade"))
      << "no Hue Grade in Effects > Color Correct, or its menus did not open";
  HWND palette = WaitForPalette(session, "Hue Grade");
  ASSERT_NE(palette, nullptr) << "no effect controls palette";
  EXPECT_EQ(FindVisibleWindowOf(session.vistrel, "#32770"), nullptr)
      << BoxText(FindDialogOf(session.vistrel));
  WaitForSettledPicture(session);
  const RECT f = GradientFrame(palette);
  WaitForSettledScreen(f);
  session.Shot("effects-huegrade-palette.png");
  const RedSession::Shown spectrum = session.Capture();
  // The bar, 6 pixels in from the frame's sides, 14 high from 2 below its top; a key at pixel p
  // of it lies at p / (width - 1); markers under it.
  const LONG barLeft = f.left + 6, barWidth = (f.right - 6) - barLeft, barBottom = f.top + 16;
  ASSERT_EQ(barWidth, 331);
  std::vector<unsigned> shown = ScreenAreaPixels(f);
  Click(barLeft + 66, f.top + 9);
  const DWORD added = GetTickCount();
  EXPECT_TRUE(WaitForScreenChange(f, shown)) << "the click on the bar drew no key";
  WaitForProgramIdle(session.vistrel, 5000);
  WaitForSettledScreen(f);
  shown = ScreenAreaPixels(f);
  PastDoubleClickTime(added);
  DragAt(POINT{barLeft + 66, barBottom + 5}, POINT{barLeft + 110, barBottom + 5});
  EXPECT_TRUE(WaitForScreenChange(f, shown)) << "the key's drag drew nothing";
  WaitForProgramIdle(session.vistrel, 5000);
  const DWORD dragged = GetTickCount();

  // The swatch opens the colour dialog on the selected key: its red, green and blue typed.
  PastDoubleClickTime(dragged);
  Click(f.left + 16, f.top + 43);
  HWND colours = WaitFor([&] { return FindVisibleWindowOf(session.vistrel, "#32770"); }, 10000);
  ASSERT_NE(colours, nullptr) << "the swatch opened no colour dialog";
  EXPECT_EQ(GetWindow(colours, GW_OWNER), session.frame) << "the colour dialog's owner";
  WaitForWindowToShow(colours);
  for (const auto& [id, value] : {std::pair{706, "200"}, {707, "30"}, {708, "10"}}) {
    HWND edit = GetDlgItem(colours, id);
    ASSERT_NE(edit, nullptr) << "no colour field " << id << ": " << BoxText(colours);
    RECT r;
    GetWindowRect(edit, &r);
    Click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    Chord({VK_HOME});
    Chord({VK_SHIFT, VK_END});
    TypeText(value);
    WaitForWindowToTake(colours);
  }
  SaveScreenBmp(kShotFolder + "/effects-huegrade-colour.bmp");
  ASSERT_TRUE(ClickButtonUntilClosed(colours, "OK")) << "the colour dialog stayed";
  WaitForProgramIdle(session.vistrel, 5000);
  SelectNothing(session);
  WaitUntil([&] { return session.Capture().pixels != spectrum.pixels; }, 10000);
  WaitForSettledPicture(session);
  const RedSession::Shown edited = session.Capture();
  session.Shot("effects-huegrade-edited.png");

  // "Save" under the swatch: the save dialog, answered with the preset's path.
  PastDoubleClickTime(GetTickCount());
  Click(f.left + 30, f.top + 56);
  HWND save = WaitFor([&] { return FindVisibleWindowOf(session.vistrel, "#32770"); }, 10000);
  ASSERT_NE(save, nullptr) << "the Save link opened no file dialog";
  ASSERT_TRUE(AnswerFileDialog(save, preset)) << "the save dialog stayed";
  EXPECT_TRUE(WaitUntil([&] { return ReadAll(preset).size() == 768u; }, 5000))
      << "no 768-byte preset at " << preset;
  const std::vector<char> bytes = ReadAll(preset);
  SaveAndQuit(session, "huegrade.cpj");
  if (HasFatalFailure()) return;

  // The new key, in the first free slot (5): used, its id, its colour, at a third, kept.
  ASSERT_EQ(bytes.size(), 768u);
  const auto* key = reinterpret_cast<const uint8_t*>(bytes.data()) + 5 * 24;
  EXPECT_EQ(key[0], 1);
  EXPECT_EQ(key[7], 5);
  EXPECT_EQ((std::vector<int>{key[8], key[9], key[10], key[11]}),
            (std::vector<int>{255, 200, 30, 10}));
  uint64_t bits = 0;
  for (int i = 0; i < 8; ++i) bits = bits << 8 | key[12 + i];
  double position = 0;
  std::memcpy(&position, &bits, 8);
  EXPECT_DOUBLE_EQ(position, 110.0 / 330.0);
  EXPECT_EQ(key[20], 1);

  std::vector<UInt8> data;
  const std::vector<CompFramePtr> rendered =
      RenderSavedFrames("huegrade.cpj", {}, [&](CompEffectNode* e) {
        ASSERT_NE(e, nullptr) << "the saved layer has no effect";
        e->CopySequenceData(data);
      });
  const UInt8 colour[] = {200, 30, 10};
  EXPECT_NE(std::search(data.begin(), data.end(), colour, colour + 3), data.end())
      << "the saved gradients lack the key's colour (" << data.size() << " bytes)";
  ASSERT_EQ(rendered.size(), 1u);
  ASSERT_NE(rendered[0], nullptr) << "the saved composition did not render";
  const UInt8* middle = rendered[0]->Pixel(100, 75);
  // The key's colour itself, each channel's value over 255 times 255 truncated: 200 falls just
  // short.
  EXPECT_EQ((std::vector<int>{middle[2], middle[1], middle[0]}), (std::vector<int>{199, 30, 10}))
      << "the grey mapped through the key";
  const Compared c = CompareShown(*rendered[0], edited, origin);
  EXPECT_EQ(c.opaque, 200u * 150u);
  EXPECT_EQ(c.differing, 0u) << "first at " << c.first;
}

// ---- Cinder Veil ------------------------------------------------------------------------------

// Cinder Veil on the red layer of a 30-frame clip at its defaults: the window shows the saved
// project's render of frame 1 (no particle born yet: black), and of frame 30 once the time marker
// is dragged to the end, a flame over the layer.
TEST(EffectInput, CinderVeilShowsFramesOneAndThirtyAsThePlugInRendersThem) {
  ASSERT_EQ(FindWindowA(kFrameWindowClassName, nullptr), nullptr) << "a Vistrel is already running";
  MakeWorkFolder();
  ASSERT_TRUE(WriteRedProject("cinder.cpj", false, 30));
  RedSession session;
  session.Start("cinder.cpj", 0xFF0000u);
  if (HasFatalFailure()) return;
  const POINT origin = CompositionOrigin(session);
  const RedSession::Shown plain = session.Capture();
  Click(session.red.left + 10, session.red.top + 30);
  WaitForProgramIdle(session.vistrel, 5000);
  ASSERT_TRUE(ApplyEffect(session.vistrel.info.dwThreadId, kParticles, "Particles", "GMBX Cinder"))
      << "no Cinder Veil in Effects > Particles, or its menus did not open";
  ASSERT_EQ(FindVisibleWindowOf(session.vistrel, "#32770"), nullptr)
      << BoxText(FindDialogOf(session.vistrel));
  SelectNothing(session);
  WaitUntil([&] { return session.Capture().pixels != plain.pixels; }, 10000);
  WaitForSettledPicture(session);
  const RedSession::Shown first = session.Capture();
  session.Shot("effects-cinderveil-1.png");
  GoToLastFrame(session);
  SelectNothing(session);
  const RedSession::Shown last = session.Capture();
  session.Shot("effects-cinderveil-30.png");
  SaveAndQuit(session, "cinder.cpj");
  if (HasFatalFailure()) return;

  const std::vector<CompFramePtr> rendered = RenderSavedFrames("cinder.cpj", {1, 30});
  ASSERT_EQ(rendered.size(), 2u);
  ASSERT_TRUE(rendered[0] && rendered[1]) << "the saved composition did not render";
  EXPECT_FALSE(std::equal(rendered[0]->Pixel(0, 0), rendered[0]->Pixel(0, 0) + 200 * 150 * 4,
                          rendered[1]->Pixel(0, 0)))
      << "frames 1 and 30 are the same";
  // By frame 30 the flame has risen over the layer (at frame 1 none is born yet).
  size_t lit = 0;
  for (SInt32 y = 0; y < 150; ++y)
    for (SInt32 x = 0; x < 200; ++x) lit += rendered[1]->Pixel(x, y)[2] > 60;
  EXPECT_GT(lit, 500u) << "frame 30 shows no flame";
  const Compared one = CompareShown(*rendered[0], first, origin);
  EXPECT_GT(one.opaque, 0u);
  EXPECT_EQ(one.differing, 0u) << "frame 1, first at " << one.first;
  const Compared thirty = CompareShown(*rendered[1], last, origin);
  EXPECT_GT(thirty.opaque, 0u);
  EXPECT_EQ(thirty.differing, 0u) << "frame 30, first at " << thirty.first;
}

// ---- Crawl Type -------------------------------------------------------------------------------

// Black ink in the layer's box (60, 45 to 140, 105 of the composition): its count and the rows it
// spans.
struct Ink {
  size_t count = 0;
  SInt32 top = INT32_MAX, bottom = -1;
};
Ink InkOf(const CompFrame& frame) {
  Ink ink;
  for (SInt32 y = 45; y < 105; ++y)
    for (SInt32 x = 60; x < 140; ++x) {
      const UInt8* p = frame.Pixel(x, y);
      if (p[2] > 100) continue;
      ++ink.count;
      ink.top = std::min(ink.top, y - 45);
      ink.bottom = std::max(ink.bottom, y - 45);
    }
  return ink;
}

// Crawl Type from the Effects menu on the red layer: "Open File..." of its "Text to Display"
// (owned by the program's frame, so it stays in front of it and takes the clicks) takes
// credits.txt through the open-file dialog and OK closes it. At frame 1 the lines wait below the
// layer; by frame 30 the first has risen half a pixel a frame into the layer's bottom (its top
// about 15 rows above the layer's bottom edge): the window shows the saved project's render there,
// and two renders of it are the same.
TEST(EffectInput, CrawlTypeLoadsATextFileThroughItsDialogAndRisesIntoTheLayer) {
  ASSERT_EQ(FindWindowA(kFrameWindowClassName, nullptr), nullptr) << "a Vistrel is already running";
  MakeWorkFolder();
  ASSERT_TRUE(WriteRedProject("crawl.cpj", false, 30));
  const std::string credits = WorkFolder() + "\\credits.txt";
  std::ofstream(credits, std::ios::binary) << "CAST\r\nCREW\r\n";
  RedSession session;
  session.Start("crawl.cpj", 0xFF0000u);
  if (HasFatalFailure()) return;
  const POINT origin = CompositionOrigin(session);
  Click(session.red.left + 10, session.red.top + 30);
  WaitForProgramIdle(session.vistrel, 5000);
  ASSERT_TRUE(ApplyEffect(session.vistrel.info.dwThreadId, kText, "Text", "GMBX Crawl Title 2"))
      << "no Crawl Type in Effects > Text, or its menus did not open";
  HWND dialog =
      WaitFor([&] { return VisibleTitled(session.vistrel, "Text to Display", "Open File..."); });
  ASSERT_NE(dialog, nullptr) << "Crawl Type asked for no text";
  EXPECT_EQ(GetWindow(dialog, GW_OWNER), session.frame) << "the dialog's owner";
  HWND files = nullptr;
  HWND open = FindWindowExA(dialog, nullptr, "Button", "Open File...");
  for (int tries = 0; tries < 3 && files == nullptr; ++tries) {
    WaitUntil([&] { return GetForegroundWindow() == dialog; }, 5000);
    WaitForWindowToTake(dialog);
    RECT r;
    GetWindowRect(open, &r);
    Click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    files = WaitFor(
        [&]() -> HWND {
          HWND w = FindVisibleWindowOf(session.vistrel, "#32770");
          return w != dialog ? w : nullptr;
        },
        5000);
  }
  ASSERT_NE(files, nullptr) << "Open File... opened no file dialog";
  ASSERT_TRUE(AnswerFileDialog(files, credits)) << "the file dialog stayed";
  SaveScreenBmp(kShotFolder + "/effects-crawltype-dialog.bmp");
  ASSERT_TRUE(ClickButtonUntilClosed(dialog, "OK")) << "the text dialog stayed";
  WaitForProgramIdle(session.vistrel, 5000);
  SelectNothing(session);
  const RedSession::Shown first = session.Capture();
  GoToLastFrame(session);
  SelectNothing(session);
  const RedSession::Shown last = session.Capture();
  session.Shot("effects-crawltype.png");
  SaveAndQuit(session, "crawl.cpj");
  if (HasFatalFailure()) return;

  std::vector<UInt8> data;
  const std::vector<CompFramePtr> rendered =
      RenderSavedFrames("crawl.cpj", {1, 30, 30}, [&](CompEffectNode* e) {
        ASSERT_NE(e, nullptr) << "the saved layer has no effect";
        EXPECT_EQ(e->GetKindName(), "GMBX Crawl Title 2");
        e->CopySequenceData(data);
      });
  ASSERT_EQ(data.size(), 259u + 10u) << "the record of the loaded text";
  EXPECT_EQ(std::string(data.begin() + 258, data.end()), std::string("CAST\rCREW\r", 11));
  ASSERT_EQ(rendered.size(), 3u);
  ASSERT_TRUE(rendered[0] && rendered[1] && rendered[2]) << "the saved composition did not render";
  EXPECT_EQ(InkOf(*rendered[0]).count, 0u) << "ink at frame 1";
  const Ink ink = InkOf(*rendered[1]);
  EXPECT_GT(ink.count, 20u) << "no text raster at frame 30";
  EXPECT_GE(ink.top, 40) << "the first line's top";
  EXPECT_LE(ink.top, 50);
  EXPECT_TRUE(std::equal(rendered[1]->Pixel(0, 0), rendered[1]->Pixel(0, 0) + 200 * 150 * 4,
                         rendered[2]->Pixel(0, 0)))
      << "two renders of frame 30 differ";
  const Compared one = CompareShown(*rendered[0], first, origin);
  EXPECT_EQ(one.differing, 0u) << "frame 1, first at " << one.first;
  const Compared thirty = CompareShown(*rendered[1], last, origin);
  EXPECT_EQ(thirty.opaque, 200u * 150u);
  EXPECT_EQ(thirty.differing, 0u) << "frame 30, first at " << thirty.first;
}

}  // namespace

int main(int argc, char** argv) { return RunTestsOnOwnDesktop(kDesktop, kDesktopSize, argc, argv); }
