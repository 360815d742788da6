// Effect plug-ins edited by real input under Wine, each against this process's render of the saved
// project: Hue Grade's gradient edited in the effect controls palette (a key added by a click,
// dragged, its colour picked in the colour dialog) and saved as a preset file beside the plug-in
// (effects-huegrade-edited.png); Cinder Veil's particles at frames 1 and 30
// (effects-cinderveil-1.png, effects-cinderveil-30.png); Crawl Type's text file loaded through its
// dialog, rising into the layer by frame 30 (effects-crawltype.png); Key Strike's Bold box and Font
// dialog changing what it draws (effects-keystrike-styled.png); the keyer's foreground sample and
// fine-tuning drags (effects-keyer-sampled.png, effects-keyer-tuned.png). The tests run on a
// 1024 x 768 Wine desktop of their own.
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
#include "tests/app/core/DialogFields_win32.h"
#include "tests/app/core/EffectSession_win32.h"
#include "tests/app/core/FileDialogInput_win32.h"
#include "tests/app/core/OwnDesktop_win32.h"
#include "timeline/TimelineTable.h"

namespace {

using namespace effectsession;

constexpr char kDesktop[] = "VistrelEffectInput";
constexpr char kDesktopSize[] = "1024x768";

// The categories of Effects without the test folder's broken plug-ins.
constexpr int kColorCorrect = 2, kKeying = 6, kParticles = 9, kText = 11;

std::vector<char> ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The time marker's thumb dragged from frame 1 far past the composition's end: it stops at its last
// frame (30).
void GoToLastFrame(const RedSession& session) {
  const POINT thumb = ScreenPointOf(
      session.timeline, POINT{session.namesWidth + CLayerTimelineTable::kNavigatorWidth + 5,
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
  // "Save" in the control's small label font, on every drawing of the control, not only the
  // first: its letters from 50 below the frame's top clear of the dotted underline at 62, which
  // the window's larger font ran into and through.
  auto expectSaveLinkWhole = [&f](const char* when) {
    const RECT letters{f.left + 24, f.top + 50, f.left + 54, f.top + 59};
    const RECT underline{f.left + 24, f.top + 59, f.left + 54, f.top + 63};
    auto dark = [](unsigned p) {
      return ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) < 3 * 96;
    };
    int ink = 0;
    for (unsigned p : ScreenAreaPixels(letters)) ink += dark(p);
    EXPECT_GE(ink, 15) << "no \"Save\" link drawn " << when;
    // Down to the underline only its dots: never two dark pixels side by side.
    const std::vector<unsigned> below = ScreenAreaPixels(underline);
    const int width = underline.right - underline.left;
    int touching = 0;
    for (size_t i = 1; i < below.size(); ++i)
      touching += i % size_t(width) != 0 && dark(below[i]) && dark(below[i - 1]);
    EXPECT_EQ(touching, 0) << "the \"Save\" link's letters run into its underline " << when;
  };
  expectSaveLinkWhole("at first");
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
  expectSaveLinkWhole("once edited");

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
  std::vector<POINT> controls;
  const std::vector<CompFramePtr> rendered = RenderSavedFrames(
      "huegrade.cpj", {},
      [&](CompEffectNode* e) {
        ASSERT_NE(e, nullptr) << "the saved layer has no effect";
        e->CopySequenceData(data);
      },
      &controls);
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
  const Compared c = CompareShown(*rendered[0], edited, origin, controls);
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

  std::vector<POINT> controls;
  const std::vector<CompFramePtr> rendered = RenderSavedFrames(
      "cinder.cpj", {1, 30}, [](CompEffectNode*) {}, &controls);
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
  const Compared one = CompareShown(*rendered[0], first, origin, controls);
  EXPECT_GT(one.opaque, 0u);
  EXPECT_EQ(one.differing, 0u) << "frame 1, first at " << one.first;
  const Compared thirty = CompareShown(*rendered[1], last, origin, controls);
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
  std::vector<POINT> controls;
  const std::vector<CompFramePtr> rendered = RenderSavedFrames(
      "crawl.cpj", {1, 30, 30},
      [&](CompEffectNode* e) {
        ASSERT_NE(e, nullptr) << "the saved layer has no effect";
        EXPECT_EQ(e->GetKindName(), "GMBX Crawl Title 2");
        e->CopySequenceData(data);
      },
      &controls);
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
  const Compared one = CompareShown(*rendered[0], first, origin, controls);
  EXPECT_EQ(one.differing, 0u) << "frame 1, first at " << one.first;
  const Compared thirty = CompareShown(*rendered[1], last, origin, controls);
  EXPECT_EQ(thirty.opaque, 200u * 150u);
  EXPECT_EQ(thirty.differing, 0u) << "frame 30, first at " << thirty.first;
}

// ---- Key Strike -------------------------------------------------------------------------------

// A window's client area on the screen.
RECT ScreenRectOf(HWND window) {
  RECT r;
  GetClientRect(window, &r);
  MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

// The timeline's point at x of a row (1-based).
POINT TimelineRow(const RedSession& session, int x, int row) {
  return ScreenPointOf(session.timeline, POINT{x, TimelineRowMiddle(session.timeline, row)});
}

// A visible dialog of the program other than `not`.
HWND OtherDialog(const RedSession& session, HWND not_) {
  for (HWND w = FindWindowExA(nullptr, nullptr, "#32770", nullptr); w != nullptr;
       w = FindWindowExA(nullptr, w, "#32770", nullptr)) {
    DWORD pid = 0;
    GetWindowThreadProcessId(w, &pid);
    if (pid == session.vistrel.info.dwProcessId && w != not_ && IsWindowVisible(w)) return w;
  }
  return nullptr;
}

// Key Strike from the Effects menu on the red layer: "WWW" typed into its "Text to Display" and
// confirmed is drawn over the layer. Opened again by its options button in the timeline, its Bold
// box clicked and another face picked in the Font dialog (a click on the list's next face), the
// text is drawn otherwise (effects-keystrike-styled.png); the saved record holds the bold bit and
// the face, and the window shows the saved project's render.
TEST(EffectInput, KeyStrikeBoldBoxAndFontDialogChangeWhatItDraws) {
  ASSERT_EQ(FindWindowA(kFrameWindowClassName, nullptr), nullptr) << "a Vistrel is already running";
  MakeWorkFolder();
  ASSERT_TRUE(WriteRedProject("keystrike.cpj"));
  RedSession session;
  session.Start("keystrike.cpj", 0xFF0000u);
  if (HasFatalFailure()) return;
  const POINT origin = CompositionOrigin(session);
  const RedSession::Shown before = session.Capture();
  Click(session.red.left + 10, session.red.top + 30);
  WaitForProgramIdle(session.vistrel, 5000);
  ASSERT_TRUE(ApplyEffect(session.vistrel.info.dwThreadId, kText, "Text", "GMBX Keystrike"))
      << "no Key Strike in Effects > Text, or its menus did not open";
  const auto textDialog = [&] {
    return WaitFor([&]() -> HWND {
      HWND w = VisibleTitled(session.vistrel, "Text to Display", "Font...");
      return w && FindWindowExA(w, nullptr, "Edit", nullptr) ? w : nullptr;
    });
  };
  HWND dialog = textDialog();
  ASSERT_NE(dialog, nullptr) << "Key Strike asked for no text";
  EXPECT_EQ(GetWindow(dialog, GW_OWNER), session.frame) << "the dialog's owner";
  WaitUntil([&] { return GetForegroundWindow() == dialog; }, 5000);
  WaitForWindowToTake(dialog);
  {
    // Every label whole: the code legend beside the style boxes ("\\r" "Reversing" the widest)
    // and the rest end inside their boxes and the dialog, with background at their right edge.
    RECT box;
    GetWindowRect(dialog, &box);
    WaitForSettledScreen(box);
    EXPECT_TRUE(pngshot::SaveScreenAreaPng(kShotFolder + "/effects-keystrike-dialog.png", box));
    RECT client;
    GetClientRect(dialog, &client);
    MapWindowPoints(dialog, nullptr, reinterpret_cast<POINT*>(&client), 2);
    int labels = 0;
    for (HWND label : VisibleChildren(dialog, "Static")) {
      char text[256] = {};
      GetWindowTextA(label, text, sizeof text);
      if (text[0] == 0) continue;
      ++labels;
      RECT r;
      GetWindowRect(label, &r);
      EXPECT_LE(r.right, client.right) << "\"" << text << "\" reaches past the dialog";
      int edgeInk = 0;
      for (unsigned p : ScreenAreaPixels(RECT{r.right - 2, r.top, r.right, r.bottom}))
        edgeInk += ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) < 3 * 96;
      EXPECT_EQ(edgeInk, 0) << "\"" << text << "\" is cut at its right";
    }
    EXPECT_GE(labels, 11) << "the dialog's labels";
  }
  HWND edit = FindWindowExA(dialog, nullptr, "Edit", nullptr);
  RECT r;
  GetWindowRect(edit, &r);
  Click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  TypeText("WWW");
  WaitUntil([&] { return FieldText(edit) == "WWW"; }, 3000);
  EXPECT_EQ(FieldText(edit), "WWW");
  ASSERT_TRUE(ClickButtonUntilClosed(dialog, "OK")) << "the text dialog stayed";
  SelectNothing(session);
  WaitUntil([&] { return session.Capture().pixels != before.pixels; }, 10000);
  WaitForSettledPicture(session);
  const RedSession::Shown plain = session.Capture();
  EXPECT_NE(plain.pixels, before.pixels) << "Key Strike drew nothing";

  // The layer's row opened (its Mattes, Effects and the effect in row 4), then the effect's
  // options button, the rightmost of its row's buttons.
  SendMessageA(session.client, WM_MDIACTIVATE, WPARAM(session.timeline), 0);
  WaitForWindowToShow(session.timeline);
  const RECT rows = ScreenRectOf(session.timeline);
  const std::vector<unsigned> closed = ScreenAreaPixels(rows);
  for (int attempt = 0; attempt < 3 && ScreenAreaPixels(rows) == closed; ++attempt) {
    ClickAt(TimelineRow(session, 6, 1));
    WaitForProgramIdle(session.vistrel, 5000);
    WaitForSettledScreen(rows);
  }
  session.Shot("effects-keystrike-rows.png");
  const int optionsX = session.namesWidth - (CEffectItem::kButtonGap + CEffectItem::kButtonWidth) +
                       CEffectItem::kButtonWidth / 2;
  HWND again = nullptr;
  for (int attempt = 0; attempt < 3 && again == nullptr; ++attempt) {
    ClickAt(TimelineRow(session, optionsX, 4));
    again = textDialog();
  }
  ASSERT_NE(again, nullptr) << "the options button opened no Text to Display";
  WaitUntil([&] { return GetForegroundWindow() == again; }, 5000);
  WaitForWindowToTake(again);
  HWND bold = FindWindowExA(again, nullptr, "Button", "Bold");
  ASSERT_NE(bold, nullptr);
  GetWindowRect(bold, &r);
  Click(r.left + 6, (r.top + r.bottom) / 2);
  WaitUntil([&] { return SendMessageA(bold, BM_GETCHECK, 0, 0) == BST_CHECKED; }, 3000);
  EXPECT_EQ(SendMessageA(bold, BM_GETCHECK, 0, 0), BST_CHECKED) << "Bold stayed clear";
  GetWindowRect(FindWindowExA(again, nullptr, "Button", "Font..."), &r);
  HWND font = nullptr;
  for (int attempt = 0; attempt < 3 && font == nullptr; ++attempt) {
    Click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    font = WaitFor([&] { return OtherDialog(session, again); }, 5000);
  }
  ASSERT_NE(font, nullptr) << "Font... opened no font dialog";
  WaitForWindowToShow(font);
  // The face list (the first combo box's list): its second face clicked.
  HWND faces = GetDlgItem(font, 0x470);
  ASSERT_NE(faces, nullptr) << BoxText(font);
  COMBOBOXINFO info{};
  info.cbSize = sizeof info;
  // Under Wine GetComboBoxInfo can fail for another process's simple combo (the font dialog's
  // face list); the list is then the combo's own child, which a dialog still filling its faces
  // may not have made yet.
  std::string children;
  WaitUntil(
      [&] {
        if (GetComboBoxInfo(faces, &info) && info.hwndList != nullptr) return true;
        info.hwndList = FindWindowExA(faces, nullptr, "ComboLBox", nullptr);
        if (info.hwndList == nullptr)
          info.hwndList = FindWindowExA(faces, nullptr, "ListBox", nullptr);
        return info.hwndList != nullptr;
      },
      5000);
  for (HWND child = GetWindow(faces, GW_CHILD); child != nullptr;
       child = GetWindow(child, GW_HWNDNEXT)) {
    char name[64] = {};
    GetClassNameA(child, name, sizeof name);
    children += std::string(" ") + name;
  }
  ASSERT_NE(info.hwndList, nullptr)
      << "the font dialog's face list has no list; its children:" << children;
  RECT item{};
  SendMessageA(info.hwndList, LB_GETITEMRECT, 1, LPARAM(&item));
  POINT at{(item.left + item.right) / 2, (item.top + item.bottom) / 2};
  ClientToScreen(info.hwndList, &at);
  Click(at.x, at.y);
  WaitUntil([&] { return SendMessageA(info.hwndList, LB_GETCURSEL, 0, 0) == 1; }, 3000);
  // The face as its field shows it (a list's text is not handed across processes).
  WaitUntil([&] { return !FieldText(faces).empty(); }, 3000);
  const std::string chosen = FieldText(faces);
  EXPECT_FALSE(chosen.empty()) << "no face chosen";
  ASSERT_TRUE(ClickButtonUntilClosed(font, "OK")) << "the font dialog stayed";
  WaitUntil(
      [&] { return FieldText(GetDlgItem(again, 1008)) == std::string("Font name: ") + chosen; },
      3000);
  EXPECT_EQ(FieldText(GetDlgItem(again, 1008)), std::string("Font name: ") + chosen);
  ASSERT_TRUE(ClickButtonUntilClosed(again, "OK")) << "the text dialog stayed";
  SelectNothing(session);
  WaitUntil([&] { return session.Capture().pixels != plain.pixels; }, 10000);
  WaitForSettledPicture(session);
  const RedSession::Shown styled = session.Capture();
  session.Shot("effects-keystrike-styled.png");
  EXPECT_NE(styled.pixels, plain.pixels) << "Bold and " << chosen << " drew the same";
  SaveAndQuit(session, "keystrike.cpj");
  if (HasFatalFailure()) return;

  std::vector<UInt8> data;
  std::vector<POINT> controls;
  const std::vector<CompFramePtr> rendered = RenderSavedFrames(
      "keystrike.cpj", {},
      [&](CompEffectNode* e) {
        ASSERT_NE(e, nullptr) << "the saved layer has no effect";
        EXPECT_EQ(e->GetKindName(), "GMBX Keystrike");
        e->CopySequenceData(data);
      },
      &controls);
  ASSERT_EQ(data.size(), 516u) << "the text record";
  EXPECT_EQ(std::string(data.begin() + 1, data.begin() + 1 + data[0]), chosen) << "the face";
  EXPECT_EQ(data[256] & 1, 1) << "the bold bit";
  EXPECT_EQ(std::string(data.begin() + 260, data.begin() + 263), "WWW");
  ASSERT_EQ(rendered.size(), 1u);
  ASSERT_NE(rendered[0], nullptr) << "the saved composition did not render";
  const Compared c = CompareShown(*rendered[0], styled, origin, controls);
  EXPECT_EQ(c.opaque, 200u * 150u);
  EXPECT_EQ(c.differing, 0u) << "first at " << c.first;
}

// ---- Chromavel --------------------------------------------------------------------------------

// The keyer's tools panel in the effect controls palette (screen coordinates of its control
// frame's top-left: below the effect's title row, at (32, 17) of its row) and the control frame
// of its fine-tuning row `n` (0 Spill, 1 Transparency, 2 Detail), each row 18 + 26 high below the
// panel's 18 + 80.
POINT KeyerPanel(HWND palette) {
  const POINT view = ScreenPointOf(palette, POINT{0, 0});
  return POINT{view.x + 32, view.y + EffectTitleRow::kHeight + 17};
}
POINT KeyerRow(HWND palette, int n) {
  const POINT view = ScreenPointOf(palette, POINT{0, 0});
  return POINT{view.x + 32, view.y + EffectTitleRow::kHeight + 98 + 44 * n + 17};
}

// The keyer on the red layer with its blue square, sampled by real drags over the composition:
// the screen (Select BG Color, the default operation) over the red, the foreground (Clean FG
// Noise) over the square; then Fine Tuning over the square and its Detail row (the inner shell's
// radius there) dragged to 90 %, which takes the square out of the matte. The Matte view shows the
// saved project's matte as the plug-in renders it in this process (effects-keyer-tuned.png).
TEST(EffectInput, KeyerForegroundSampleAndFineTuningDragsRenderAsThePlugIn) {
  ASSERT_EQ(FindWindowA(kFrameWindowClassName, nullptr), nullptr) << "a Vistrel is already running";
  MakeWorkFolder();
  ASSERT_TRUE(WriteRedProject("keyer.cpj", true));
  RedSession session;
  session.Start("keyer.cpj", 0xFF0000u);
  if (HasFatalFailure()) return;
  const POINT origin = CompositionOrigin(session);
  const RECT layer = session.red;
  Click(layer.left + 10, layer.top + 30);
  WaitForProgramIdle(session.vistrel, 5000);
  ASSERT_TRUE(ApplyEffect(session.vistrel.info.dwThreadId, kKeying, "Keying", "Chromavel Keyer"))
      << "no keyer in Effects > Keying, or its menus did not open";
  HWND palette = WaitForPalette(session, "Chromavel Keyer");
  ASSERT_NE(palette, nullptr) << "no tools window";
  WaitForSettledPicture(session);
  const POINT panel = KeyerPanel(palette);
  const auto changedAfter = [&](const std::function<void()>& act) {
    const RedSession::Shown was = session.Capture();
    act();
    const bool changed = WaitUntil([&] { return session.Capture().pixels != was.pixels; }, 10000);
    WaitForSettledPicture(session);
    return changed;
  };
  const auto panelClick = [&](int dx, int dy) {
    ClickAt(POINT{panel.x + dx, panel.y + dy});
    WaitForProgramIdle(session.vistrel, 5000);
  };
  EXPECT_TRUE(changedAfter([&] {
    DragAt(POINT{layer.left + 8, layer.top + 8}, POINT{layer.left + 20, layer.top + 14});
  })) << "the screen's drag keyed nothing";
  // Clean FG Noise, the third operation button; the drag over the square.
  panelClick(50, 10);
  DragAt(POINT{layer.left + 34, layer.top + 24}, POINT{layer.left + 46, layer.top + 36});
  WaitForSettledPicture(session);
  // The Matte view, the second view button.
  EXPECT_TRUE(changedAfter([&] { panelClick(30, 65); })) << "the Matte view showed nothing new";
  SelectNothing(session);
  const RedSession::Shown matte = session.Capture();
  session.Shot("effects-keyer-sampled.png");
  const LONG width = matte.area.right - matte.area.left;
  const auto at = [&](const RedSession::Shown& shown, LONG x, LONG y) {
    return shown.pixels[size_t(origin.y + y) * size_t(width) + size_t(origin.x + x)] & 0xFFFFFFu;
  };
  EXPECT_EQ(at(matte, 100, 75), 0xFFFFFFu) << "the square in the matte";
  EXPECT_EQ(at(matte, 62, 47), 0u) << "the keyed red in the matte";

  // Fine Tuning, the fourth operation button: the square sampled, then its Detail row dragged.
  panelClick(70, 10);
  DragAt(POINT{layer.left + 36, layer.top + 26}, POINT{layer.left + 44, layer.top + 34});
  WaitForSettledPicture(session);
  const POINT detail = KeyerRow(palette, 2);
  const LONG track = (EffectParamRow::kWidth - 37) - 33;
  EXPECT_TRUE(changedAfter([&] {
    DragAt(POINT{detail.x + 20 + track / 10, detail.y + 13},
           POINT{detail.x + 20 + track * 9 / 10, detail.y + 13});
  })) << "the Detail drag changed nothing";
  SelectNothing(session);
  const RedSession::Shown tuned = session.Capture();
  session.Shot("effects-keyer-tuned.png");
  EXPECT_EQ(at(tuned, 100, 75), 0u) << "the square still in the matte";
  SaveAndQuit(session, "keyer.cpj");
  if (HasFatalFailure()) return;

  std::vector<UInt8> flat;
  std::vector<POINT> controls;
  const std::vector<CompFramePtr> rendered = RenderSavedFrames(
      "keyer.cpj", {},
      [&](CompEffectNode* e) {
        ASSERT_NE(e, nullptr) << "the saved layer has no effect";
        const auto* data = dynamic_cast<const AEArbitraryParameterValue*>(
            &e->GetEffectParameter(1)->GetValueAt(Time()));
        ASSERT_NE(data, nullptr);
        flat = data->GetFlatData();
      },
      &controls);
  ASSERT_EQ(flat.size(), 986u) << "the key's record";
  const auto be16 = [&](size_t i) { return int(flat[i]) << 8 | flat[i + 1]; };
  EXPECT_EQ(be16(980), 4) << "the operation: Fine Tuning";
  EXPECT_EQ(be16(982), 2) << "the view: Matte";
  EXPECT_EQ(be16(984), 1) << "fine tuning active";
  uint32_t bits =
      uint32_t(flat[28]) << 24 | uint32_t(flat[29]) << 16 | uint32_t(flat[30]) << 8 | flat[31];
  float detailValue = 0;
  std::memcpy(&detailValue, &bits, 4);
  EXPECT_NEAR(detailValue, 0.9, 0.01) << "the Detail slider";
  ASSERT_EQ(rendered.size(), 1u);
  ASSERT_NE(rendered[0], nullptr) << "the saved composition did not render";
  const Compared c = CompareShown(*rendered[0], tuned, origin, controls);
  EXPECT_EQ(c.opaque, 200u * 150u);
  EXPECT_EQ(c.differing, 0u) << "first at " << c.first;
}

}  // namespace

int main(int argc, char** argv) { return RunTestsOnOwnDesktop(kDesktop, kDesktopSize, argc, argv); }
