// The Levels dialog of the real program under Wine, on a desktop of its own, driven with real
// input: its thumbs dragged with the real cursor and button, a field typed into, Preview ticked.
// The fields must show the dragged thumbs' values, the canvas the engine's levels of the frame
// while the dialog is open; Cancel must put the frame back, OK change the in/out range as one
// undo step. Screenshots go to build/levels-*.png.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "imageops/adjust/LevelsFiles.h"
#include "pixel/colour/ColourTables.h"
#include "tests/app/core/DialogFields_win32.h"
#include "tests/app/core/FileDialogInput_win32.h"
#include "tests/app/core/OwnDesktop_win32.h"
#include "tests/app/core/ProgramUnderTest_win32.h"
#include "tests/app/core/RealInput_win32.h"
#include "tests/viewers/ClipProject_win32.h"

namespace {

const std::string kBuiltProgram = VISTREL_PROGRAM;
const std::string kShotFolder = VISTREL_SHOT_FOLDER;
const std::string kPngFolder = VISTREL_PNG_FOLDER;  // the build folder's parent: build/
constexpr char kDesktopName[] = "VistrelLevels";
constexpr char kDesktopSize[] = "1280x1024";

// The dialog's layout, in its client coordinates: the sliders' frames and the fields' origins.
constexpr int kThumbHalf = 5;  // a thumb is 11 pixels wide; its tip is its value's place
constexpr POINT kInputSlider{24, 186}, kOutputSlider{30, 252};
constexpr int kInputTravel = 267 - 11, kOutputTravel = 256 - 11;
constexpr POINT kGammaSlider{24, 203};
constexpr int kGammaTravel = 267 - 11;
constexpr POINT kBlackField{122, 33}, kWhiteField{229, 33}, kOutputWhiteField{208, 226};
constexpr POINT kGammaField{165, 33}, kOutputBlackField{159, 226};
constexpr POINT kPreviewBox{414, 232}, kOKButton{451, 28}, kCancelButton{451, 55};
constexpr POINT kLoadButton{451, 83}, kSaveButton{451, 107}, kAutoButton{451, 134};

std::string WorkFolder() { return FullPath(kShotFolder + "/levels"); }
std::string Program() { return WorkFolder() + "\\Vistrel.exe"; }

void Shot(const std::string& name) { SaveScreenShot(kPngFolder + "/levels-" + name + ".png"); }

bool CopyProgram() {
  CreateDirectoryA(WorkFolder().c_str(), nullptr);
  DeleteFileA((WorkFolder() + "\\Vistrel Prefs").c_str());
  return CopyProgramFile(kBuiltProgram, Program());
}

// ---- what the screen shows

// Waits until the field shows the text; the text it shows in the end.
std::string WaitForField(HWND dialog, POINT origin, const std::string& want) {
  WaitFor([&] { return FieldTextAt(dialog, origin) == want ? dialog : nullptr; }, 8000);
  return FieldTextAt(dialog, origin);
}

std::string Hex(COLORREF c) {
  char text[16];
  std::snprintf(text, sizeof text, "%06lx", static_cast<unsigned long>(c));
  return text;
}

using Want = std::function<COLORREF(int x, int y, int frame)>;

COLORREF Footage(int x, int y, int frame) { return RGB(Red(x, y, frame), Green(x, y), Blue(x, y)); }

// The footage with its colour bytes through the levels of one setting, as the engine builds them.
Want Levels(const colour::LevelsSettings& settings) {
  auto table = std::make_shared<std::vector<UInt8>>(256);
  colour::BuildLevelsTable(settings, table->data());
  return [table](int x, int y, int frame) {
    const UInt8* t = table->data();
    return RGB(t[Red(x, y, frame)], t[Green(x, y)], t[Blue(x, y)]);
  };
}

// A real click into a field, the caret to its end, its text taken back and the new one typed.
void Retype(HWND dialog, POINT field, const std::string& text) {
  ClickAt(ScreenPointOf(dialog, POINT{field.x + 20, field.y + 9}));
  for (int i = 0; i < 4; ++i) Chord({VK_RIGHT});
  for (int i = 0; i < 4; ++i) Chord({VK_BACK});
  for (char c : text) Chord({c == '.' ? WORD(VK_OEM_PERIOD) : WORD(c)});
}

// The footage with its red bytes alone through the levels of one setting.
Want RedLevels(const colour::LevelsSettings& settings) {
  auto table = std::make_shared<std::vector<UInt8>>(256);
  colour::BuildLevelsTable(settings, table->data());
  return [table](int x, int y, int frame) {
    return RGB((*table)[Red(x, y, frame)], Green(x, y), Blue(x, y));
  };
}

// The footage's colour bytes through the master's levels, then its red byte through red's: the
// order in which OK applies them.
Want MasterThenRed(const colour::LevelsSettings& master, const colour::LevelsSettings& red) {
  auto tables = std::make_shared<std::vector<UInt8>>(512);
  colour::BuildLevelsTable(master, tables->data());
  colour::BuildLevelsTable(red, tables->data() + 256);
  return [tables](int x, int y, int frame) {
    const UInt8 *m = tables->data(), *r = m + 256;
    return RGB(r[m[Red(x, y, frame)]], m[Green(x, y)], m[Blue(x, y)]);
  };
}

// Item `item` (from 1) of the dialog's popup of `count` items, its menu opened and the item
// pressed with the real pointer; tried again (three times at most) while the popup shows that a
// loaded machine lost a press.
bool ChoosePopupItem(HWND dialog, int count, int item) {
  HWND popup = nullptr;
  for (HWND p : VisibleChildren(dialog, "PopMenu"))
    if (SendMessageA(p, CB_GETCOUNT, 0, 0) == count) popup = p;
  if (popup == nullptr) return false;
  auto press = [](POINT at) {
    ArriveAt(at);
    MouseAt(at, MOUSEEVENTF_LEFTDOWN);
    MouseAt(at, MOUSEEVENTF_LEFTUP);
  };
  for (int tries = 0; tries < 3 && SendMessageA(popup, CB_GETCURSEL, 0, 0) != item - 1; ++tries) {
    RECT r{};
    GetWindowRect(popup, &r);
    press(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    HWND menu = WaitFor(FrontPopup, 3000);
    if (menu == nullptr) continue;
    RECT m{};
    GetWindowRect(menu, &m);
    const int itemHeight = (m.bottom - m.top) / count;
    press(POINT{(m.left + m.right) / 2, m.top + itemHeight * (item - 1) + itemHeight / 2});
    WaitFor([&] { return FrontPopup() ? nullptr : popup; }, 3000);
  }
  return SendMessageA(popup, CB_GETCURSEL, 0, 0) == item - 1;
}

std::vector<uint8_t> FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)),
                              std::istreambuf_iterator<char>());
}

// The five fields as the dialog shows them, in the order of a channel's settings.
std::vector<std::string> Fields(HWND dialog) {
  std::vector<std::string> shown;
  for (POINT at : {kBlackField, kWhiteField, kOutputBlackField, kOutputWhiteField, kGammaField})
    shown.push_back(FieldTextAt(dialog, at));
  return shown;
}

class LevelsDialogUnderWine : public ::testing::Test {
 protected:
  static constexpr int kW = 240, kH = 120, kIn = 2, kOut = 3;

  void SetUp() override {
    ASSERT_TRUE(CopyProgram());
    ASSERT_TRUE(WriteClipProject(WorkFolder(), "levels.cpj", "levels.vraw", kW, kH, 4, kIn, kOut));
    ASSERT_EQ(FindWindowA(kFrameWindowClassName, nullptr), nullptr)
        << "a Vistrel is already running";
    StartProgram(mVistrel, Program(), "projects\\levels.cpj", WorkFolder().c_str());
    ASSERT_TRUE(mVistrel.ok) << Program() << " error " << GetLastError();
    mFrame = WaitForFrame();
    ASSERT_NE(mFrame, nullptr);
    mClient = FindChildOfClass(mFrame, "MDICLIENT");
    ASSERT_NE(mClient, nullptr);
    mWindow = WaitFor([this] { return FindChildTitled(mClient, "levels.vraw"); }, 20000);
    ASSERT_NE(mWindow, nullptr) << ChildTexts(FindDialogOf(mVistrel));
    Activate();
  }
  void TearDown() override {
    if (mVistrel.ok && mVistrel.WaitForExit(0) == STILL_ACTIVE) {
      if (HWND box = FindWindowA(nullptr, "Levels")) PostMessageA(box, WM_COMMAND, IDCANCEL, 0);
      PostMessageA(mFrame, WM_COMMAND, MAKEWPARAM(110, 0), 0);
      for (int i = 0; i < 4 && mVistrel.WaitForExit(0) == STILL_ACTIVE; ++i) {
        HWND box = WaitForQuestion(mVistrel, 3000);
        if (box == nullptr) break;
        PostMessageA(box, WM_COMMAND, IDNO, 0);
        WaitUntil([&] { return !IsWindowVisible(box); }, 5000);
      }
      EXPECT_EQ(mVistrel.WaitForExit(kStartTimeoutMs), 0u);
    }
  }

  // The program in front with the clip window active, so that keys reach it.
  void Activate() {
    RECT r;
    GetWindowRect(mFrame, &r);
    ClickAt(POINT{(r.left + r.right) / 2, r.top + 12});
    WaitFor([this] { return GetForegroundWindow() == mFrame ? mFrame : nullptr; }, 5000);
    SendMessageA(mClient, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(mWindow), 0);
    WaitForWindowToShow(mWindow);
  }

  // Calculate > Adjust > Levels... on the in point.
  HWND OpenLevels() {
    Chord({VK_SHIFT, VK_HOME});
    Chord({VK_MENU, 'A'});
    Chord({'A'});
    Chord({'L'});
    HWND dialog = WaitFor([] { return FindWindowA(nullptr, "Levels"); }, 10000);
    if (dialog != nullptr) WaitForWindowToShow(dialog);
    return dialog;
  }
  bool WaitClosed() {
    return WaitFor([] { return FindWindowA(nullptr, "Levels") ? nullptr : HWND(1); }, 10000) !=
           nullptr;
  }

  // The canvas's pixels that differ from what the frame should show: every pixel of a few rows
  // and columns, where the ramps of the footage pass each level.
  int WrongPixels(int frame, const Want& want, std::string* first) {
    RECT c;
    GetClientRect(mWindow, &c);
    const int w = std::min<int>(kW, c.right - 16), h = std::min<int>(kH, c.bottom - 32);
    std::vector<POINT> probes;
    for (int x = 0; x < w; ++x)
      for (int y : {0, 30, 60, h - 1}) probes.push_back(POINT{x, y});
    for (int y = 0; y < h; ++y)
      for (int x : {0, 50, 85, 86, w - 1}) probes.push_back(POINT{x, y});
    HDC screen = GetDC(nullptr);
    int wrong = 0;
    for (const POINT& p : probes) {
      const POINT s = ScreenPointOf(mWindow, p);
      const COLORREF got = GetPixel(screen, s.x, s.y), expected = want(p.x, p.y, frame);
      if (got != expected && wrong++ == 0)
        *first = "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ") " + Hex(got) +
                 ", expected " + Hex(expected);
    }
    ReleaseDC(nullptr, screen);
    return wrong;
  }
  // Polls until the canvas shows the frame as wanted; the count of wrong pixels in the end.
  int WaitForCanvas(int frame, const Want& want, std::string* first) {
    int wrong = 0;
    WaitFor(
        [&] {
          wrong = WrongPixels(frame, want, first);
          return wrong == 0 ? mWindow : nullptr;
        },
        8000);
    return wrong;
  }
  // Home and End show the frames outside the in/out range as the footage; Shift+Home goes to the
  // in point and X steps through the range, which must show `inside`.
  void CheckFrames(const Want& inside, const std::string& what) {
    auto check = [&](int frame, const Want& want) {
      std::string first;
      EXPECT_EQ(WaitForCanvas(frame, want, &first), 0)
          << what << ", frame " << frame << ": " << first;
    };
    Chord({VK_HOME});
    check(1, Footage);
    Chord({VK_SHIFT, VK_HOME});
    for (int frame = kIn; frame <= kOut; ++frame) {
      check(frame, inside);
      Chord({'X'});
    }
    Chord({VK_END});
    check(4, Footage);
  }

  Process mVistrel;
  HWND mFrame = nullptr;
  HWND mClient = nullptr;
  HWND mWindow = nullptr;
};

// The input black thumb dragged 100 pixels right and the output white thumb 50 left: the fields
// show the values of the thumbs' places (100 of 256 pixels of travel is 99, 195 of 245 is 202),
// and with Preview ticked the canvas shows those levels of the frame; Cancel shows the frame as it
// was and forgets them. Opened again, the dialog starts from the identity; a drag and typed input
// levels and gamma, previewed as they are typed, and the red channel's output black, previewed with
// them, OK, change the in/out range, and one undo takes it back.
TEST_F(LevelsDialogUnderWine, DraggedThumbsSetTheFieldsPreviewAndApplyAsOneUndoStep) {
  HWND dialog = OpenLevels();
  ASSERT_NE(dialog, nullptr) << "Levels... brought no dialog";
  ASSERT_EQ(FieldTextAt(dialog, kBlackField), "0");
  ASSERT_EQ(FieldTextAt(dialog, kOutputWhiteField), "255");

  ClickAt(ScreenPointOf(dialog, kPreviewBox));
  const POINT blackTip{kInputSlider.x + kThumbHalf, kInputSlider.y + 12};
  DragAt(ScreenPointOf(dialog, blackTip),
         ScreenPointOf(dialog, POINT{blackTip.x + 100, blackTip.y}));
  EXPECT_EQ(WaitForField(dialog, kBlackField, "99"), "99");
  const POINT whiteTip{kOutputSlider.x + kOutputTravel + kThumbHalf, kOutputSlider.y + 12};
  DragAt(ScreenPointOf(dialog, whiteTip),
         ScreenPointOf(dialog, POINT{whiteTip.x - 50, whiteTip.y}));
  EXPECT_EQ(WaitForField(dialog, kOutputWhiteField, "202"), "202");
  EXPECT_EQ(FieldTextAt(dialog, kBlackField), "99");

  std::string first;
  EXPECT_EQ(WaitForCanvas(kIn, Levels({99, 255, 0, 202, 100}), &first), 0)
      << "the preview: " << first;
  Shot("preview");
  // The gamma thumb dragged right: the field shows the new place's gamma, above 1, as the
  // settings keep it: two decimals, not the value view's three.
  const POINT gammaTip{kGammaSlider.x + kThumbHalf + kGammaTravel / 2, kGammaSlider.y + 12};
  DragAt(ScreenPointOf(dialog, gammaTip),
         ScreenPointOf(dialog, POINT{gammaTip.x + kGammaTravel / 4, gammaTip.y}));
  auto twoDecimalsAboveOne = [&] {
    const std::string t = FieldTextAt(dialog, kGammaField);
    return t.size() == 4 && t[1] == '.' && t > "1.00" && t <= "9.99";
  };
  for (int i = 0; i < 50 && !twoDecimalsAboveOne(); ++i) Sleep(100);
  EXPECT_TRUE(twoDecimalsAboveOne())
      << "the dragged gamma shows " << FieldTextAt(dialog, kGammaField);

  ClickAt(ScreenPointOf(dialog, kCancelButton));
  ASSERT_TRUE(WaitClosed()) << "Cancel left the dialog open";
  EXPECT_EQ(WaitForCanvas(kIn, Footage, &first), 0) << "after Cancel: " << first;
  Shot("cancelled");

  Activate();
  dialog = OpenLevels();
  ASSERT_NE(dialog, nullptr) << "Levels... brought no dialog the second time";
  EXPECT_EQ(FieldTextAt(dialog, kBlackField), "0") << "Cancel kept the dragged levels";
  EXPECT_EQ(FieldTextAt(dialog, kOutputWhiteField), "255");
  DragAt(ScreenPointOf(dialog, blackTip),
         ScreenPointOf(dialog, POINT{blackTip.x + 100, blackTip.y}));
  EXPECT_EQ(WaitForField(dialog, kBlackField, "99"), "99");
  ClickAt(ScreenPointOf(dialog, kPreviewBox));
  // A typed input white moves its thumb as it is typed; a typed input black past it is held to
  // it, and the field shows so once the caret leaves it.
  Retype(dialog, kWhiteField, "200");
  EXPECT_EQ(WaitForCanvas(kIn, Levels({99, 200, 0, 255, 100}), &first), 0)
      << "the preview of the white being typed: " << first;
  Retype(dialog, kBlackField, "250");
  ClickAt(ScreenPointOf(dialog, POINT{kOutputWhiteField.x + 20, kOutputWhiteField.y + 9}));
  EXPECT_EQ(WaitForField(dialog, kBlackField, "200"), "200");
  EXPECT_EQ(FieldTextAt(dialog, kWhiteField), "200");
  EXPECT_EQ(WaitForCanvas(kIn, Levels({200, 200, 0, 255, 100}), &first), 0)
      << "the preview of the black held to the white: " << first;
  Retype(dialog, kBlackField, "99");
  EXPECT_EQ(WaitForCanvas(kIn, Levels({99, 200, 0, 255, 100}), &first), 0)
      << "the preview of the black typed again: " << first;
  Shot("typed");
  // A typed gamma of 1.99 is kept as it is, though its slider position's own gamma is 1.94; the
  // red channel chosen shows its own levels, and its output black typed, the preview shows both
  // channels, as OK then applies them.
  Retype(dialog, kGammaField, "1.99");
  const colour::LevelsSettings master{99, 200, 0, 255, 199}, red{0, 255, 60, 255, 100};
  EXPECT_EQ(WaitForCanvas(kIn, Levels(master), &first), 0) << "the typed gamma: " << first;
  ASSERT_TRUE(ChoosePopupItem(dialog, 5, 2)) << "red was not chosen";
  EXPECT_EQ(WaitForField(dialog, kBlackField, "0"), "0");
  EXPECT_EQ(Fields(dialog), (std::vector<std::string>{"0", "255", "0", "255", "1.00"}))
      << "red shows the master's levels";
  Retype(dialog, kOutputBlackField, "60");
  EXPECT_EQ(WaitForCanvas(kIn, MasterThenRed(master, red), &first), 0)
      << "the preview of the master and red: " << first;
  Shot("channels");
  ClickAt(ScreenPointOf(dialog, kOKButton));
  ASSERT_TRUE(WaitClosed()) << "OK left the dialog open";
  WaitForProgramIdle(mVistrel);
  WaitForWindowToShow(mWindow);
  Activate();
  Shot("applied");
  CheckFrames(MasterThenRed(master, red), "after OK");
  Chord({VK_CONTROL, 'Z'});
  WaitForProgramIdle(mVistrel);
  WaitForWindowToShow(mWindow);
  CheckFrames(Footage, "after one undo");
}

// The file dialog that a button of the Levels dialog opens, given the path typed.
void ChooseInFileDialog(const Process& program, HWND dialog, POINT button,
                        const std::string& path) {
  ClickAt(ScreenPointOf(dialog, button));
  HWND box = WaitFor(
      [&] {
        HWND found = FindVisibleWindowOf(program, "#32770");
        return found != dialog ? found : nullptr;
      },
      10000);
  if (box == nullptr) Shot("no-file-dialog");
  ASSERT_NE(box, nullptr) << "the button brought no file dialog";
  ASSERT_TRUE(AnswerFileDialog(box, path)) << "the file dialog stayed";
  WaitForProgramIdle(program, 3000);
}

// Typed levels saved through Save... as the file's 54 bytes; Cancel forgets them, and Load...
// brings them back into the fields; a damaged file is refused with its words. A file with a gamma
// of 1.99 shows it as it is, and with an
// inverted red channel loaded, Auto puts the RGB channel back to the identity, and OK applies the
// loaded red channel alone to the in/out range. The Histogram dialog then shows its illustration.
TEST_F(LevelsDialogUnderWine, SavedLevelsLoadBackAndAutoResetsTheChannel) {
  const std::string saved = WorkFolder() + "\\saved.levl", red = WorkFolder() + "\\red.levl";
  DeleteFileA(saved.c_str());
  const imageops::LevelsFileRecord redFile = {colour::LevelsSettings{30, 200, 0, 255, 199},
                                              colour::LevelsSettings{0, 255, 255, 0, 100}};
  const std::string damaged = WorkFolder() + "\\damaged.levl";
  imageops::LevelsFileRecord damagedFile;
  damagedFile[0].gamma = 5;
  for (const auto& [path, record] :
       {std::make_pair(red, redFile), std::make_pair(damaged, damagedFile)}) {
    const auto bytes = imageops::WriteLevelsFile(record);
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }

  HWND dialog = OpenLevels();
  ASSERT_NE(dialog, nullptr) << "Levels... brought no dialog";
  Retype(dialog, kBlackField, "40");
  Retype(dialog, kWhiteField, "210");
  Retype(dialog, kOutputWhiteField, "230");
  const std::vector<std::string> typed = {"40", "210", "0", "230", "1.00"};
  EXPECT_EQ(WaitForField(dialog, kBlackField, "40"), "40");
  ASSERT_NO_FATAL_FAILURE(ChooseInFileDialog(mVistrel, dialog, kSaveButton, saved));
  std::vector<uint8_t> bytes;
  WaitFor(
      [&] {
        bytes = FileBytes(saved);
        return bytes.size() == imageops::kLevelsFileSize ? dialog : nullptr;
      },
      8000);
  const auto expected = imageops::WriteLevelsFile({colour::LevelsSettings{40, 210, 0, 230, 100}});
  EXPECT_EQ(bytes, std::vector<uint8_t>(expected.begin(), expected.end()));
  EXPECT_EQ(Fields(dialog), typed) << "Save... changed the fields";

  ClickAt(ScreenPointOf(dialog, kCancelButton));
  ASSERT_TRUE(WaitClosed()) << "Cancel left the dialog open";
  Activate();
  dialog = OpenLevels();
  ASSERT_NE(dialog, nullptr) << "Levels... brought no dialog the second time";
  EXPECT_EQ(Fields(dialog), (std::vector<std::string>{"0", "255", "0", "255", "1.00"}))
      << "Cancel kept the typed levels";
  ASSERT_NO_FATAL_FAILURE(ChooseInFileDialog(mVistrel, dialog, kLoadButton, saved));
  EXPECT_EQ(WaitForField(dialog, kOutputWhiteField, "230"), "230");
  EXPECT_EQ(Fields(dialog), typed) << "Load... of the saved file";
  Shot("loaded");

  // A damaged file is refused with its words, and the dialog keeps what it showed.
  ASSERT_NO_FATAL_FAILURE(ChooseInFileDialog(mVistrel, dialog, kLoadButton, damaged));
  HWND warning = WaitFor(
      [&] {
        HWND box = FindVisibleWindowOf(mVistrel, "#32770");
        return box != dialog ? box : nullptr;
      },
      10000);
  ASSERT_NE(warning, nullptr) << "a damaged file brought no warning";
  EXPECT_NE(ChildTexts(warning).find("levels file: RGB gamma 5, 10 to 1,000 allowed"),
            std::string::npos)
      << ChildTexts(warning);
  Shot("refused");
  PostMessageA(warning, WM_COMMAND, IDOK, 0);
  ASSERT_NE(WaitFor([warning] { return IsWindowVisible(warning) ? nullptr : HWND(1); }, 10000),
            nullptr)
      << "the warning stayed";
  WaitForProgramIdle(mVistrel, 3000);
  EXPECT_EQ(Fields(dialog), typed) << "the damaged file changed the fields";

  ASSERT_NO_FATAL_FAILURE(ChooseInFileDialog(mVistrel, dialog, kLoadButton, red));
  EXPECT_EQ(WaitForField(dialog, kBlackField, "30"), "30");
  EXPECT_EQ(Fields(dialog), (std::vector<std::string>{"30", "200", "0", "255", "1.99"}))
      << "the loaded gamma 1.99";
  Shot("loaded-gamma");
  ClickAt(ScreenPointOf(dialog, kAutoButton));
  EXPECT_EQ(WaitForField(dialog, kBlackField, "0"), "0");
  EXPECT_EQ(Fields(dialog), (std::vector<std::string>{"0", "255", "0", "255", "1.00"}))
      << "Auto left the channel's levels";
  ClickAt(ScreenPointOf(dialog, kPreviewBox));
  Shot("auto");
  ClickAt(ScreenPointOf(dialog, kOKButton));
  ASSERT_TRUE(WaitClosed()) << "OK left the dialog open";
  WaitForProgramIdle(mVistrel, 3000);
  Activate();
  CheckFrames(RedLevels(redFile[1]), "after Auto and OK");

  // Calculate > Histogram... shows its illustration beside the bars: the card and its tallest
  // bar at their places in the picture pane (430, 30).
  Chord({VK_MENU, 'A'});
  Chord({'H'});
  HWND histogram = WaitFor([] { return FindWindowA(nullptr, "Histogram"); }, 10000);
  ASSERT_NE(histogram, nullptr) << "Histogram... brought no dialog";
  WaitForProgramIdle(mVistrel, 3000);
  auto pixel = [histogram](POINT at) {
    HDC screen = GetDC(nullptr);
    const POINT s = ScreenPointOf(histogram, at);
    const COLORREF c = GetPixel(screen, s.x, s.y);
    ReleaseDC(nullptr, screen);
    return c;
  };
  EXPECT_NE(WaitFor(
                [&] {
                  return pixel(POINT{467, 70}) == RGB(40, 44, 52) ? histogram : nullptr;
                },
                8000),
            nullptr)
      << "the illustration's bar: " << Hex(pixel(POINT{467, 70}));
  EXPECT_EQ(pixel(POINT{440, 40}), RGB(255, 255, 255)) << "the illustration's card";
  Shot("histogram");
  ClickAt(ScreenPointOf(histogram, POINT{438, 268}));  // OK
  EXPECT_NE(WaitFor([] { return FindWindowA(nullptr, "Histogram") ? nullptr : HWND(1); }, 10000),
            nullptr)
      << "OK left the Histogram dialog open";
}

}  // namespace

int main(int argc, char** argv) {
  return RunTestsOnOwnDesktop(kDesktopName, kDesktopSize, argc, argv);
}
