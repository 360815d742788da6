// The Effects menu under Wine: the start-up scan of the built plug-ins into real Windows menus, one
// submenu per category; and the program itself started beside a "Plug-ins" folder that also holds
// a library that faults when loaded, one without an entry point and a plug-in whose PiPL is
// damaged: it starts, shows no box, and its Effects menu opens from the keyboard
// (effects-menu.bmp in the build folder). The tests run on a 1024 x 768 Wine desktop of their own.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "app/core/StartupServices.h"
#include "effects/EffectKinds.h"
#include "effects/EffectsMenu.h"
#include "effects/PlugInFiles_win32.h"
#include "platform/win32/Menus_win32.h"
#include "tests/app/core/OwnDesktop_win32.h"
#include "tests/app/core/ProgramUnderTest_win32.h"
#include "tests/platform/win32/ScreenBmp_win32.h"

namespace {

const std::string kBuiltProgram = VISTREL_PROGRAM;
const std::string kBin = VISTREL_BIN_FOLDER;
const std::string kShotFolder = VISTREL_SHOT_FOLDER;
constexpr char kEffectsDesktop[] = "VistrelEffectsMenu";
constexpr char kEffectsDesktopSize[] = "1024x768";

std::string MenuText(HMENU menu, UINT position) {
  char text[256] = {};
  GetMenuStringA(menu, position, text, sizeof text, MF_BYPOSITION);
  return text;
}

class QuietFiles : public Win32PlugInFiles {
 public:
  bool HasSplashCaption() override { return true; }
  void SetSplashCaption(const std::string&) override {}
  void ForgetSplash() override {}
  bool IsShiftKeyDown() override { return false; }
  void OfferToBrushPresets(const std::string&) override {}
};

std::string WorkFolder() { return FullPath(kShotFolder + "/effects-menu"); }

std::vector<char> ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool WriteAll(const std::string& path, const std::vector<char>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), std::streamsize(bytes.size()));
  return bool(out);
}

// A copy of a plug-in whose first PiPL property claims a length far past the resource.
bool WriteDamagedPiPL(const std::string& from, const std::string& to) {
  std::vector<char> bytes = ReadAll(from);
  const char kFirstProperty[] = "MIB8dnik";  // vendor '8BIM', key 'kind', little-endian
  auto at = std::search(bytes.begin(), bytes.end(), kFirstProperty, kFirstProperty + 8);
  if (at == bytes.end()) return false;
  const size_t length = size_t(at - bytes.begin()) + 12;
  if (length + 4 > bytes.size()) return false;
  for (int i = 0; i < 4; ++i) bytes[length + size_t(i)] = char(i == 3 ? 0x7F : 0xF0);
  return WriteAll(to, bytes);
}

void SendKey(WORD key, bool down) {
  INPUT input{};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = key;
  input.ki.dwFlags = down ? 0 : KEYEVENTF_KEYUP;
  SendInput(1, &input, sizeof input);
  Sleep(30);
}

void Chord(std::initializer_list<WORD> keys) {
  for (WORD key : keys) SendKey(key, true);
  for (auto key = keys.end(); key != keys.begin();) SendKey(*--key, false);
  Sleep(150);
}

void Click(int x, int y) {
  INPUT input{};
  input.type = INPUT_MOUSE;
  input.mi.dx = LONG((x * 65536 + 32768) / GetSystemMetrics(SM_CXSCREEN));
  input.mi.dy = LONG((y * 65536 + 32768) / GetSystemMetrics(SM_CYSCREEN));
  input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
  SendInput(1, &input, sizeof input);
  Sleep(50);
  input.mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
  SendInput(1, &input, sizeof input);
  Sleep(50);
  input.mi.dwFlags = MOUSEEVENTF_LEFTUP;
  SendInput(1, &input, sizeof input);
  Sleep(300);
}

HWND OpenMenu() {
  HWND menu = FindWindowA("#32768", nullptr);
  return menu != nullptr && IsWindowVisible(menu) ? menu : nullptr;
}

// The program's copy and its "Plug-ins": the built plug-ins, a library that faults when loaded,
// one without an entry point, and a copy of a plug-in with a damaged PiPL.
void MakeWorkFolder() {
  const std::string folder = WorkFolder(), plugIns = folder + "\\Plug-ins";
  CreateDirectoryA(folder.c_str(), nullptr);
  CreateDirectoryA(plugIns.c_str(), nullptr);
  DeleteFileA((folder + "\\Vistrel Prefs").c_str());
  EXPECT_TRUE(CopyFileA(kBuiltProgram.c_str(), (folder + "\\Vistrel.exe").c_str(), FALSE));
  WIN32_FIND_DATAA data;
  HANDLE find = FindFirstFileA((kBin + "/Plug-ins/*.aex").c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) {
    ADD_FAILURE() << "no plug-ins built in " << kBin;
    return;
  }
  int copied = 0;
  do {
    copied += CopyFileA((kBin + "/Plug-ins/" + data.cFileName).c_str(),
                        (plugIns + "\\" + data.cFileName).c_str(), FALSE) != FALSE;
  } while (FindNextFileA(find, &data));
  FindClose(find);
  EXPECT_EQ(copied, 28);
  EXPECT_TRUE(CopyFileA(VISTREL_CRASH_ON_LOAD, (plugIns + "\\Crashes.aex").c_str(), FALSE));
  EXPECT_TRUE(CopyFileA(VISTREL_NO_ENTRY, (plugIns + "\\NoMain.aex").c_str(), FALSE));
  EXPECT_TRUE(WriteDamagedPiPL(kBin + "/Plug-ins/levels.aex", plugIns + "\\Damaged.aex"));
}

TEST(EffectsMenu, StartupScanFillsTheWindowsMenuByCategory) {
  Win32MenuBackend::Install();
  HMENU root = CreateMenu();
  HMENU effects = CreatePopupMenu();
  AppendMenuA(effects, MF_STRING, kRepeatEffectCommand, "&Repeat Effect");
  AppendMenuA(effects, MF_SEPARATOR, 0, nullptr);
  AppendMenuA(root, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(effects), "Effec&ts");
  LMenuBar bar(root);
  QuietFiles files;
  MakeWorkFolder();
  // Read as data only: the library that faults when loaded runs nothing here.
  ScanEffectPlugins(&files, WorkFolder() + "\\");
  ASSERT_EQ(CountEffectPlugins(), 28);

  ASSERT_EQ(MenuText(effects, 0), "&Repeat Effect");
  std::map<std::string, std::vector<std::string>> byCategory;
  std::vector<std::string> categories;
  std::vector<SInt32> commands;
  for (int position = 2; position < GetMenuItemCount(effects); ++position) {
    HMENU sub = GetSubMenu(effects, position);
    ASSERT_NE(sub, nullptr) << position;
    categories.push_back(MenuText(effects, UINT(position)));
    for (int item = 0; item < GetMenuItemCount(sub); ++item) {
      byCategory[categories.back()].push_back(MenuText(sub, UINT(item)));
      commands.push_back(SInt32(GetMenuItemID(sub, item)));
    }
  }
  EXPECT_EQ(categories, (std::vector<std::string>{"Blur && Sharpen", "Color Correct", "Distort",
                                                  "Image Control", "Keying", "Noise", "Stylize",
                                                  "Text", "Video"}));
  ASSERT_EQ(commands.size(), 28u);
  for (size_t k = 0; k < commands.size(); ++k) EXPECT_EQ(commands[k], -20000 - SInt32(k));
  for (const auto& [category, name] : {std::pair{"Blur && Sharpen", "Blur"},
                                       {"Text", "Motion Text"},
                                       {"Text", "Numbers"},
                                       {"Stylize", "Emboss"}}) {
    const auto& names = byCategory[category];
    EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << category << " " << name;
  }
  // The effect kinds behind the items, by match name.
  const AEEffectKind* levels = GetEffectKinds().FindEffectKind("Levels");
  ASSERT_NE(levels, nullptr);
  EXPECT_EQ(GetEffectKinds().FindEffectCommand("Levels") <= -20000, true);
}

TEST(EffectsMenu, ProgramStartsBesideBrokenPlugInsAndOpensItsEffectsMenu) {
  ASSERT_EQ(FindWindowA(kFrameWindowClassName, nullptr), nullptr) << "a Vistrel is already running";
  MakeWorkFolder();
  const std::string folder = WorkFolder();

  Process vistrel;
  StartProgram(vistrel, folder + "\\Vistrel.exe", "", folder.c_str());
  ASSERT_TRUE(vistrel.ok);
  HWND frame = WaitForFrame();
  ASSERT_NE(frame, nullptr);
  Sleep(1500);
  EXPECT_EQ(FindVisibleWindowOf(vistrel, "#32770"), nullptr) << ChildTexts(FindDialogOf(vistrel));

  RECT r;
  GetWindowRect(frame, &r);
  Click((r.left + r.right) / 2, r.top + 12);
  Chord({VK_MENU, 'T'});
  EXPECT_NE(WaitFor(OpenMenu, 5000), nullptr) << "the Effects menu did not open";
  // With no composition open nothing can take an effect, so the categories show greyed.
  Sleep(300);
  RedrawWindow(nullptr, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  Sleep(300);
  EXPECT_TRUE(SaveScreenBmp(kShotFolder + "/effects-menu.bmp"));
  Chord({VK_ESCAPE});
  Chord({VK_ESCAPE});
  Chord({VK_ESCAPE});
  Sleep(200);
  Chord({VK_CONTROL, 'Q'});
  EXPECT_EQ(vistrel.WaitForExit(10000), 0u) << "Ctrl+Q did not quit";
}

}  // namespace

int main(int argc, char** argv) {
  return RunTestsOnOwnDesktop(kEffectsDesktop, kEffectsDesktopSize, argc, argv);
}
