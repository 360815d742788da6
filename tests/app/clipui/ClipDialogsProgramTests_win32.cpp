// The clip dialogs in the real program under Wine, on a 1024 x 768 desktop of its own: New Clip
// with its size, rate and aspect typed makes the clip; Clip Settings shows it, changes its rate and
// aspect, and one undo brings them back; the crop window's rectangle and Load Clip's range bar
// are dragged; the proxy panel's mode icon turns to colour when Crop switches the proxy on. Input
// is real (SendInput). Screenshots of each dialog go to clipdialogs-*.bmp in the build folder, the
// proxy panel with its icons to build/proxy-icons.png.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/shell/SingleInstance.h"
#include "tests/app/core/DialogFields_win32.h"
#include "tests/app/core/OwnDesktop_win32.h"
#include "tests/app/core/ProgramUnderTest_win32.h"
#include "tests/app/core/RealInput_win32.h"
#include "tests/ui/ScreenPng_win32.h"
#include "tests/win32/ScreenBmp_win32.h"

namespace {

const std::string kBuiltProgram = VISTREL_PROGRAM;
const std::string kShotFolder = VISTREL_SHOT_FOLDER;
const std::string kPngFolder = VISTREL_PNG_FOLDER;
constexpr char kDesktopName[] = "VistrelClipDialogs";
constexpr char kDesktopSize[] = "1024x768";

std::string WorkFolder() { return FullPath(kShotFolder + "/clipdialogs-program"); }
std::string Program() { return WorkFolder() + "\\Vistrel.exe"; }

bool CopyProgram() {
  CreateDirectoryA(WorkFolder().c_str(), nullptr);
  DeleteFileA((WorkFolder() + "\\Vistrel Prefs").c_str());
  return CopyProgramFile(kBuiltProgram, Program());
}

// The dialog alone, so that its text can be looked at for clipping. Its windows asked to paint,
// then until the screen shows it (RDW_UPDATENOW on every window would wait for ever on any
// program of the desktop that does not answer).
void Shot(HWND dialog, const std::string& name) {
  RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
  WaitForWindowToShow(dialog);
  RECT r{};
  GetWindowRect(dialog, &r);
  EXPECT_TRUE(SaveScreenAreaBmp(kShotFolder + "/clipdialogs-" + name + ".bmp", r)) << name;
}

// The open menu's window, or null.
HWND FindVisibleMenu() {
  HWND menu = FindWindowA("#32768", nullptr);
  return menu != nullptr && IsWindowVisible(menu) ? menu : nullptr;
}

// How many of the screen's pixels inside `area` are `color` (0xRRGGBB).
int CountScreenPixels(const RECT& area, uint32_t color) {
  int count = 0;
  for (uint32_t pixel : ReadScreenPixels(area)) count += pixel == color ? 1 : 0;
  return count;
}

constexpr int kSizeItems = 16, kRateItems = 5, kAspectItems = 9;

class ClipDialogsProgram : public ::testing::Test {
 protected:
  void StartVistrel() {
    ASSERT_EQ(FindWindowA(kFrameWindowClassName, nullptr), nullptr)
        << "a Vistrel is already running";
    StartProgram(mVistrel, Program(), std::string(), WorkFolder().c_str());
    ASSERT_TRUE(mVistrel.ok) << Program() << " error " << GetLastError();
    mFrame = WaitForFrame();
    ASSERT_NE(mFrame, nullptr);
    WaitForProgramIdle(mVistrel);
  }
  void TearDown() override {
    if (mVistrel.ok && mVistrel.WaitForExit(0) == STILL_ACTIVE) {
      for (const char* title :
           {"Proxy Crop", "New Clip", "Clip Settings", "Proxy Settings", "Load Clip"})
        if (HWND dialog = FindWindowOf(mVistrel, "LDialogClass", title))
          if (HWND cancel = VisibleChildTitled(dialog, "Cancel")) ClickWindow(cancel);
      WaitForWindowToTake(mFrame, 5000);
      PostMessageA(mFrame, WM_COMMAND, MAKEWPARAM(110, 0), 0);
      if (HWND box = WaitForQuestion(mVistrel, 3000)) PostMessageA(box, WM_COMMAND, IDNO, 0);
      EXPECT_EQ(mVistrel.WaitForExit(kStartTimeoutMs), 0u);
    }
  }
  void FocusFrame() {
    RECT frame{};
    GetWindowRect(mFrame, &frame);
    Click((frame.left + frame.right) / 2, frame.top + 12);
    WaitForWindowToTake(mFrame);
  }
  HWND WaitForDialog(const char* title) {
    return WaitFor([&] { return FindVisibleWindowOf(mVistrel, "LDialogClass", title); }, 10000);
  }
  bool WaitUntilClosed(const char* title, DWORD timeoutMs = 10000) {
    return WaitFor(
               [&]() -> HWND {
                 return FindVisibleWindowOf(mVistrel, "LDialogClass", title) == nullptr ? mFrame
                                                                                        : nullptr;
               },
               timeoutMs) != nullptr;
  }
  // A File menu item through the menu bar's keys.
  // A menu chosen under load may lose its key; a second try tells that from an item that does
  // not open.
  HWND OpenFromFileMenu(WORD key, const char* title) {
    for (int tries = 0; tries < 2; ++tries) {
      if (tries > 0) {
        std::printf("File menu key '%c' opened no \"%s\"; trying again\n", char(key), title);
        for (int i = 0; i < 3; ++i) Chord({VK_ESCAPE});
      }
      FocusFrame();
      Chord({VK_MENU, 'F'});
      if (HWND menu = WaitFor([] { return FindVisibleMenu(); }, 3000)) WaitForWindowToTake(menu);
      Chord({key});
      if (HWND dialog = WaitForDialog(title)) return dialog;
    }
    return nullptr;
  }
  HWND OpenClipSettings() { return OpenFromFileMenu('T', "Clip Settings"); }
  static int ClientHeight(HWND dialog) {
    RECT r{};
    GetClientRect(dialog, &r);
    return r.bottom - r.top;
  }
  // The Load Clip dialog's height tells which of its sections are open: 275 with both folded, 180
  // more with the clip section open, 120 more with the proxy section open.
  static int LoadClipHeight(bool clipOpen, bool proxyOpen) {
    return 275 + (clipOpen ? 180 : 0) + (proxyOpen ? 120 : 0);
  }
  // Clicks the sections' boxes until the dialog has the height of the sections wanted. Under a
  // loaded Wine a press now and then lands where the pointer was a moment before, on the other
  // box, so each round reads from the height which section is wrong and clicks its box, with the
  // pointer left on it a moment first; each click is given time to take effect.
  static void SetSections(HWND dialog, HWND clipBox, HWND proxyBox, bool clipOpen, bool proxyOpen) {
    const int wanted = LoadClipHeight(clipOpen, proxyOpen);
    for (int tries = 0; tries < 5 && ClientHeight(dialog) != wanted; ++tries) {
      const int height = ClientHeight(dialog);
      HWND box = nullptr;
      for (bool clipNow : {false, true})
        for (bool proxyNow : {false, true})
          if (LoadClipHeight(clipNow, proxyNow) == height)
            box = clipNow != clipOpen ? clipBox : proxyBox;
      if (box == nullptr) {  // between two heights: let it settle
        WaitForWindowToShow(dialog);
        continue;
      }
      if (tries > 0)
        std::printf("the dialog is %d high, not %d; clicking \"%s\"\n", height, wanted,
                    WindowText(box).c_str());
      RECT r{};
      GetWindowRect(box, &r);
      MoveMouse((r.left + r.right) / 2, (r.top + r.bottom) / 2);
      WaitForWindowToTake(dialog);
      ClickWindow(box);
      WaitFor([&] { return ClientHeight(dialog) != height ? dialog : nullptr; }, 3000);
      WaitForWindowToShow(dialog);
    }
    EXPECT_EQ(ClientHeight(dialog), wanted)
        << "clip section " << (clipOpen ? "open" : "folded") << ", proxy section "
        << (proxyOpen ? "open" : "folded");
  }
  // Clicks the button until its dialog has closed, for the same reason as Retype. The pointer
  // rests on the button first: a press that lands where the pointer was before (on a section's
  // box) would change what the test checks next.
  void Press(HWND dialog, const char* button, const char* title) {
    HWND control = VisibleChildTitled(dialog, button);
    ASSERT_NE(control, nullptr) << "no \"" << button << "\"";
    for (int tries = 0; tries < 3; ++tries) {
      if (tries > 0) std::printf("click %d on \"%s\" left the dialog open\n", tries, button);
      RECT r{};
      GetWindowRect(control, &r);
      MoveMouse((r.left + r.right) / 2, (r.top + r.bottom) / 2);
      WaitForWindowToTake(dialog);
      ClickWindow(control);
      if (WaitUntilClosed(title, 3000)) return;
    }
    ADD_FAILURE() << "\"" << button << "\" did not close " << title;
  }

  Process mVistrel;
  HWND mFrame = nullptr;
};

TEST_F(ClipDialogsProgram, NewClipMakesTheTypedClipAndClipSettingsChangesItUntilUndo) {
  ASSERT_TRUE(CopyProgram());
  StartVistrel();
  FocusFrame();
  Chord({VK_CONTROL, 'N'});
  HWND dialog = WaitForDialog("New Clip");
  ASSERT_NE(dialog, nullptr) << "Ctrl+N opened no New Clip dialog";
  Shot(dialog, "new-clip");
  EXPECT_NE(FieldHolding(dialog, "Untitled-1"), nullptr) << FieldTexts(dialog);
  EXPECT_EQ(PopupItem(dialog, kAspectItems), 1);  // "Square Pixel"
  EXPECT_EQ(PopupItem(dialog, kSizeItems), 4);    // "NTSC 640 x 480"

  struct Entry {
    const char* shown;
    const char* typed;
  };
  const Entry entries[] = {
      {"10", "48"}, {"640", "720"}, {"480", "486"}, {"30.00", "29.97"}, {"1.000000", "0.9"}};
  for (const Entry& e : entries) {
    HWND field = FieldHolding(dialog, e.shown);
    ASSERT_NE(field, nullptr) << "no field shows " << e.shown << ": " << FieldTexts(dialog);
    Retype(field, e.typed);
    EXPECT_EQ(FieldText(field), e.typed);
  }
  // The presets follow the typing.
  EXPECT_EQ(PopupItem(dialog, kSizeItems), 7);    // "D1 720 x 486"
  EXPECT_EQ(PopupItem(dialog, kRateItems), 3);    // "29.97"
  EXPECT_EQ(PopupItem(dialog, kAspectItems), 2);  // "D1/DV NTSC"
  Shot(dialog, "new-clip-typed");

  // "Color" for the background, the eyedropper clicked and the real button pressed on the
  // frame's backdrop away from the dialog: the swatch takes the backdrop's colour.
  const auto screenPixel = [](POINT at) {
    HDC screen = GetDC(nullptr);
    const COLORREF c = GetPixel(screen, at.x, at.y);
    ReleaseDC(nullptr, screen);
    return c;
  };
  constexpr POINT kColourRadio{50, 226}, kEyedropper{95, 224}, kSwatch{117, 225};
  ClickAt(ScreenPointOf(dialog, kColourRadio));
  WaitForWindowToShow(dialog);
  const COLORREF before = screenPixel(ScreenPointOf(dialog, kSwatch));
  RECT backdrop{};
  GetWindowRect(mFrame, &backdrop);
  const POINT target{backdrop.left + 40, backdrop.bottom - 40};
  const COLORREF grey = screenPixel(target);
  ASSERT_NE(grey, before) << "the backdrop shows the swatch's colour already";
  // A pick by a click on the dialog's face, pressed while the program is busy and while another
  // client holds the pointer: the pick is where the button went down, not where the X server's
  // pointer was left (on the backdrop).
  const POINT face = ScreenPointOf(dialog, POINT{8, 8});
  const COLORREF faceColour = screenPixel(face);
  ASSERT_NE(faceColour, grey) << "the dialog's face shows the backdrop's colour";
  ClickAt(ScreenPointOf(dialog, kEyedropper));
  MouseAt(target);
  {
    PointerHeldElsewhere held;
    MouseAt(face);
    Sleep(300);  // time is the input: the move older than Wine's tenth of a second at the press
    SendMouseAt(face, MOUSEEVENTF_LEFTDOWN);
    ThreadBusyFor(dialog, 300);
    Sleep(200);  // time is the input: the program reads the aged pointer before the release
    MouseAt(face, MOUSEEVENTF_LEFTUP);
  }
  WaitFor(
      [&] { return screenPixel(ScreenPointOf(dialog, kSwatch)) == faceColour ? dialog : nullptr; },
      8000);
  EXPECT_EQ(screenPixel(ScreenPointOf(dialog, kSwatch)), faceColour)
      << "the eyedropper's click picked another place than the dialog's face";

  // A pick by a drag ending on the backdrop.
  ClickAt(ScreenPointOf(dialog, kEyedropper));
  const POINT start{target.x + 20, target.y - 20};
  MouseAt(start);
  Sleep(300);  // the pointer holds still before the press: the eyedropper's loop polls it
  MouseAt(start, MOUSEEVENTF_LEFTDOWN);
  Sleep(200);  // the press held before the first move
  for (int i = 1; i <= 5; ++i)
    MouseAt(POINT{start.x + (target.x - start.x) * i / 5, start.y + (target.y - start.y) * i / 5});
  // The pointer holds on the target before the release. The eyedropper's loop reads it, which
  // Wine answers with the X server's pointer once the input is a tenth of a second old, and that
  // one stays put while another X client holds the pointer (PointerHeldOff): moves a pixel across
  // and back on the even backdrop keep the read on the input's place.
  HoldFreshAt(target, 8);
  MouseAt(target, MOUSEEVENTF_LEFTUP);
  WaitFor([&] { return screenPixel(ScreenPointOf(dialog, kSwatch)) == grey ? dialog : nullptr; },
          8000);
  EXPECT_EQ(screenPixel(ScreenPointOf(dialog, kSwatch)), grey)
      << "the eyedropper left the swatch as it was";
  Shot(dialog, "new-clip-eyedropper");
  Press(dialog, "OK", "New Clip");

  // The clip made: Clip Settings opens on it with what was typed.
  dialog = OpenClipSettings();
  ASSERT_NE(dialog, nullptr) << "File > Clip Settings... opened no dialog";
  Shot(dialog, "clip-settings");
  EXPECT_NE(WaitForCaption(dialog, "720 x 486"), nullptr);
  EXPECT_NE(VisibleChildTitled(dialog, "48"), nullptr);
  HWND rate = WaitForField(dialog, "29.97");
  HWND aspect = FieldHolding(dialog, "0.900000");
  ASSERT_NE(rate, nullptr) << FieldTexts(dialog);
  ASSERT_NE(aspect, nullptr) << FieldTexts(dialog);
  Retype(rate, "25");
  Retype(aspect, "1.2");
  EXPECT_EQ(PopupItem(dialog, kRateItems), 2);    // "25"
  EXPECT_EQ(PopupItem(dialog, kAspectItems), 3);  // "D1/DV NTSC Widescreen (16:9)"
  Shot(dialog, "clip-settings-changed");
  Press(dialog, "OK", "Clip Settings");

  dialog = OpenClipSettings();
  ASSERT_NE(dialog, nullptr);
  EXPECT_NE(WaitForField(dialog, "25.00"), nullptr) << FieldTexts(dialog);
  EXPECT_NE(FieldHolding(dialog, "1.200000"), nullptr) << FieldTexts(dialog);
  Press(dialog, "Cancel", "Clip Settings");

  // One undo: the rate and aspect of before.
  FocusFrame();
  Chord({VK_CONTROL, 'Z'});
  WaitForProgramIdle(mVistrel);
  dialog = OpenClipSettings();
  ASSERT_NE(dialog, nullptr);
  EXPECT_NE(WaitForField(dialog, "29.97"), nullptr) << FieldTexts(dialog);
  EXPECT_NE(FieldHolding(dialog, "0.900000"), nullptr) << FieldTexts(dialog);
  Shot(dialog, "clip-settings-undone");
  Press(dialog, "Cancel", "Clip Settings");
}

TEST_F(ClipDialogsProgram, ProxySettingsAndLoadClipOpenOnTheClipAndTheSectionsFold) {
  ASSERT_TRUE(CopyProgram());
  StartVistrel();
  FocusFrame();
  Chord({VK_CONTROL, 'N'});
  HWND dialog = WaitForDialog("New Clip");
  ASSERT_NE(dialog, nullptr);
  Chord({VK_RETURN});  // the default button
  ASSERT_TRUE(WaitUntilClosed("New Clip")) << "Enter did not make the clip";

  dialog = OpenFromFileMenu('X', "Proxy Settings");
  ASSERT_NE(dialog, nullptr) << "File > Clip Proxy Settings... opened no dialog";
  EXPECT_NE(WaitForCaption(dialog, "640 x 480"), nullptr);  // the info and the crop size
  EXPECT_NE(VisibleChildTitled(dialog, "No Options Available"), nullptr);
  Shot(dialog, "proxy-settings");
  RECT noProxyRect{};
  GetWindowRect(dialog, &noProxyRect);
  const int redBefore = CountScreenPixels(noProxyRect, 0xDD1111);
  // Crop, then the crop window: a width typed past the footage is held to it.
  HWND cropRadio = VisibleChildTitled(dialog, "Crop");
  ASSERT_NE(cropRadio, nullptr);
  HWND setCrop = nullptr;
  for (int tries = 0; tries < 3 && setCrop == nullptr; ++tries) {
    ClickWindow(cropRadio);
    setCrop = WaitFor([&] { return VisibleChildTitled(dialog, "Set Crop..."); }, 2000);
  }
  ASSERT_NE(setCrop, nullptr) << "choosing Crop showed no Set Crop...";
  // The crop proxy's icon, in colour now that Crop switched the proxy on: its red crop line
  // (DD1111, 54 pixels) is on the screen, where nothing was red before.
  RECT dialogRect{};
  GetWindowRect(dialog, &dialogRect);
  EXPECT_EQ(redBefore, 0);
  EXPECT_NE(
      WaitFor([&] { return CountScreenPixels(dialogRect, 0xDD1111) >= 54 ? dialog : nullptr; },
              3000),
      nullptr)
      << "no crop icon in colour after Crop: " << CountScreenPixels(dialogRect, 0xDD1111)
      << " red pixels";
  EXPECT_TRUE(pngshot::SaveScreenAreaPng(kPngFolder + "/proxy-icons.png", dialogRect));
  HWND crop = nullptr;
  for (int tries = 0; tries < 3 && crop == nullptr; ++tries) {
    ClickWindow(setCrop);
    crop =
        WaitFor([&] { return FindVisibleWindowOf(mVistrel, "LDialogClass", "Proxy Crop"); }, 3000);
  }
  ASSERT_NE(crop, nullptr) << "Set Crop... opened no crop window";
  WaitForWindowToShow(crop);
  Shot(crop, "proxy-crop");
  HWND width = WaitForField(crop, "640");
  HWND height = FieldHolding(crop, "480");
  ASSERT_NE(width, nullptr) << FieldTexts(crop);
  ASSERT_NE(height, nullptr) << FieldTexts(crop);
  // A width past the footage stays as typed while typed into, and is held to the footage once
  // the keyboard goes to the height.
  Retype(width, "900");
  EXPECT_EQ(FieldText(width), "900");
  Retype(height, "240");
  EXPECT_EQ(FieldText(width), "640");
  EXPECT_EQ(FieldText(height), "240");
  Shot(crop, "proxy-crop-typed");
  Press(crop, "OK", "Proxy Crop");
  EXPECT_NE(WaitFor([&] { return VisibleChildTitled(dialog, "640 x 240"); }, 3000), nullptr);
  Shot(dialog, "proxy-settings-crop");
  // Again, and the rectangle dragged in the preview (10, 6 in the window; 2.078 footage pixels
  // a preview pixel): pressed inside it and moved by 60, 40, its fields and the panel follow.
  crop = nullptr;
  for (int tries = 0; tries < 3 && crop == nullptr; ++tries) {
    ClickWindow(setCrop);
    crop =
        WaitFor([&] { return FindVisibleWindowOf(mVistrel, "LDialogClass", "Proxy Crop"); }, 3000);
  }
  ASSERT_NE(crop, nullptr) << "Set Crop... opened no crop window the second time";
  ASSERT_NE(WaitForField(crop, "240"), nullptr) << FieldTexts(crop);
  const POINT from = ScreenPointOf(crop, POINT{10 + 100, 6 + 50});
  const POINT to{from.x + 60, from.y + 40};
  DragAt(from, to);
  EXPECT_NE(WaitForField(crop, "125"), nullptr) << "X after the drag: " << FieldTexts(crop);
  EXPECT_NE(FieldHolding(crop, "83"), nullptr) << "Y after the drag: " << FieldTexts(crop);
  Shot(crop, "proxy-crop-dragged");
  Press(crop, "OK", "Proxy Crop");
  EXPECT_NE(WaitFor([&] { return VisibleChildTitled(dialog, "125 x 83"); }, 3000), nullptr);
  Chord({VK_ESCAPE});
  ASSERT_TRUE(WaitUntilClosed("Proxy Settings")) << "Escape did not cancel";

  dialog = OpenFromFileMenu('L', "Load Clip");
  ASSERT_NE(dialog, nullptr) << "File > Load Frames... opened no dialog";
  // The dialog shows before it folds its sections.
  WaitFor([&] { return ClientHeight(dialog) == 275 ? dialog : nullptr; }, 3000);
  EXPECT_EQ(ClientHeight(dialog), 275);
  EXPECT_NE(WaitForField(dialog, "10"), nullptr) << FieldTexts(dialog);  // the out frame
  Shot(dialog, "load-clip-folded");
  HWND clipSection = VisibleChildTitled(dialog, "Clip Settings");
  HWND proxySection = VisibleChildTitled(dialog, "Proxy Settings");
  ASSERT_NE(clipSection, nullptr);
  ASSERT_NE(proxySection, nullptr);
  SetSections(dialog, clipSection, proxySection, true, false);
  EXPECT_NE(FieldHolding(dialog, "30.00"), nullptr) << FieldTexts(dialog);
  Shot(dialog, "load-clip-clip-section");
  SetSections(dialog, clipSection, proxySection, true, true);
  Shot(dialog, "load-clip-open");
  Press(dialog, "Cancel", "Load Clip");

  // The sections stay as they were left.
  dialog = OpenFromFileMenu('L', "Load Clip");
  ASSERT_NE(dialog, nullptr);
  WaitForWindowToShow(dialog);
  EXPECT_EQ(ClientHeight(dialog), 575);
  // The load range bar (3, 117 in the window, 344 x 7; 33.2 pixels a frame for the 10 frames):
  // its end marker, at 341 to 346, dragged to frame 6's place sets the Out field to 6.
  ASSERT_NE(WaitForField(dialog, "10"), nullptr) << FieldTexts(dialog);
  const POINT endMarker = ScreenPointOf(dialog, POINT{343, 120});
  const POINT frameSix = ScreenPointOf(dialog, POINT{210, 120});
  DragAt(endMarker, frameSix);
  EXPECT_NE(WaitForField(dialog, "6"), nullptr) << "Out after the drag: " << FieldTexts(dialog);
  EXPECT_EQ(FieldHolding(dialog, "10"), nullptr) << FieldTexts(dialog);
  Shot(dialog, "load-clip-range-dragged");
  Press(dialog, "OK", "Load Clip");
  // OK made it the clip's load range.
  dialog = OpenFromFileMenu('L', "Load Clip");
  ASSERT_NE(dialog, nullptr);
  EXPECT_NE(WaitForField(dialog, "6"), nullptr) << FieldTexts(dialog);
  Press(dialog, "Cancel", "Load Clip");
}

}  // namespace

int main(int argc, char** argv) {
  return RunTestsOnOwnDesktop(kDesktopName, kDesktopSize, argc, argv);
}
