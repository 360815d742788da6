// The text dialogs of Motion Text's and Numbers' DLLs under Windows: dialog 1000 opens from the
// plug-in's own module, lists the TrueType files of the Windows Fonts folder by their full names,
// and OK stores the typed text, the name and the whole file in the sequence data. A second thread
// works the modal dialog as a user would.
#include "plugins/single/textengine/TextState.h"
#include "tests/plugins/single/SingleCases.h"

#include <gtest/gtest.h>
#include <windows.h>

#include "tests/plugins/host/PluginDll_win32.h"
#include "tests/win32/ScreenBmp_win32.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

using namespace pftest;

namespace {

void Put16(std::vector<uint8_t>& v, uint32_t x) {
  v.push_back(uint8_t(x >> 8));
  v.push_back(uint8_t(x));
}

// A file holding a table directory and a 'name' table whose full name (id 4) is name.
std::vector<uint8_t> NamedFont(const std::string& name) {
  std::vector<uint8_t> table;
  Put16(table, 0), Put16(table, 1), Put16(table, 18);
  Put16(table, 1), Put16(table, 0), Put16(table, 0), Put16(table, 4),
      Put16(table, uint32_t(name.size())), Put16(table, 0);
  table.insert(table.end(), name.begin(), name.end());
  std::vector<uint8_t> image = {0,   1,   0,   0,   0, 1, 0, 0, 0, 0, 0, 0,
                                'n', 'a', 'm', 'e', 0, 0, 0, 0, 0, 0, 0, 28};
  Put16(image, 0), Put16(image, uint32_t(table.size()));
  image.insert(image.end(), table.begin(), table.end());
  return image;
}

// One font file in the Windows Fonts folder for the test's duration.
struct InstalledFont {
  std::string path;
  std::vector<uint8_t> bytes;
  explicit InstalledFont(const std::string& name) : bytes(NamedFont(name)) {
    char windows[MAX_PATH];
    GetWindowsDirectoryA(windows, MAX_PATH);
    const std::string folder = std::string(windows) + "\\Fonts";
    CreateDirectoryA(folder.c_str(), nullptr);
    path = folder + "\\vistrel_dialog_test.ttf";
    HANDLE f = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    if (f != INVALID_HANDLE_VALUE) {
      WriteFile(f, bytes.data(), DWORD(bytes.size()), &written, nullptr);
      CloseHandle(f);
    }
  }
  ~InstalledFont() { DeleteFileA(path.c_str()); }
};

// What the user saw and did.
struct User {
  std::string caption, initialText, type;
  std::string chooseName;
  bool ok = true;
  bool shot = false;
  std::atomic<bool> found{false};
  std::vector<std::string> menu;
};

// With VISTREL_DIALOG_SHOT set to a file name, the dialog as drawn is saved there as a 24-bit BMP
// for a person to look at.
void SaveShot(HWND dialog) {
  const char* path = std::getenv("VISTREL_DIALOG_SHOT");
  if (!path || !*path) return;
  RECT r;
  GetWindowRect(dialog, &r);
  SaveScreenAreaBmp(path, r);
}

void Work(User& user) {
  HWND dialog = nullptr;
  // The dialog exists, hidden, while WM_INITDIALOG fills it; it is shown when that is done.
  for (int i = 0; i < 400 && !dialog; ++i) {
    dialog = FindWindowA("#32770", user.caption.c_str());
    if (dialog && !IsWindowVisible(dialog)) dialog = nullptr;
    if (!dialog) Sleep(25);
  }
  if (!dialog) return;
  user.found = true;
  char text[256] = {};
  GetDlgItemTextA(dialog, 10, text, sizeof text);
  user.initialText = text;
  const LRESULT count = SendDlgItemMessageA(dialog, 11, CB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    char name[256] = {};
    if (SendDlgItemMessageA(dialog, 11, CB_GETLBTEXTLEN, WPARAM(i), 0) < LRESULT(sizeof name))
      SendDlgItemMessageA(dialog, 11, CB_GETLBTEXT, WPARAM(i), reinterpret_cast<LPARAM>(name));
    user.menu.push_back(name);
    if (user.chooseName == name) SendDlgItemMessageA(dialog, 11, CB_SETCURSEL, WPARAM(i), 0);
  }
  if (!user.type.empty()) SetDlgItemTextA(dialog, 10, user.type.c_str());
  if (user.shot) {
    Sleep(300);  // the posted preview command has run
    SaveShot(dialog);
  }
  PostMessageA(dialog, WM_COMMAND, user.ok ? IDOK : IDCANCEL, 0);
}

struct Dialog {
  HMODULE module = nullptr;
  PF_EffectEntry entry = nullptr;
  TestHost host{64, 32};
  explicit Dialog(const char* file) {
    module = LoadPluginDll(std::string(VISTREL_PLUGIN_DIR) + "/" + file);
    if (module)
      entry =
          reinterpret_cast<PF_EffectEntry>(reinterpret_cast<void*>(GetProcAddress(module, "main")));
    if (entry) {
      host.Call(entry, PF_Cmd_GLOBAL_SETUP);
      host.InData().global_data = host.OutData().global_data;
      host.Call(entry, PF_Cmd_SEQUENCE_SETUP);
      host.InData().sequence_data = host.OutData().sequence_data;
    }
  }
  ~Dialog() {
    if (entry) {
      host.Call(entry, PF_Cmd_SEQUENCE_SETDOWN);
      host.Call(entry, PF_Cmd_GLOBAL_SETDOWN);
    }
    if (module) FreeLibrary(module);
  }
  PF_Err Run(User& user) {
    std::thread worker(Work, std::ref(user));
    host.OutData().out_flags = 0;
    const PF_Err err = host.Call(entry, PF_Cmd_DO_DIALOG);
    worker.join();
    return err;
  }
  text::TextState Stored() {
    PF_Handle h = host.OutData().sequence_data;
    text::TextState s;
    text::ReadState(static_cast<const uint8_t*>(*h), size_t(host.Utils().host_get_handle_size(h)),
                    s, nullptr);
    return s;
  }
};

TEST(TextDialogWin32, MotionTextStoresTheTypedTextAndTheChosenFile) {
  InstalledFont font("Vistrel Dialog Test");
  Dialog d("DUZORIRA.aex");
  ASSERT_NE(d.entry, nullptr);
  User user;
  user.caption = "Motion Text";
  user.chooseName = "Vistrel Dialog Test";
  user.type = "Hello\r\nWine";
  user.shot = true;
  ASSERT_EQ(d.Run(user), PF_Err_NONE);
  ASSERT_TRUE(user.found) << "dialog 1000 of the DLL opened";
  EXPECT_NE(std::find(user.menu.begin(), user.menu.end(), "Vistrel Dialog Test"), user.menu.end());
  // The prefix scripts/wine-run makes holds text faces (not only Marlett) for a user to pick.
  EXPECT_NE(std::find(user.menu.begin(), user.menu.end(), "DejaVu Sans"), user.menu.end());
  EXPECT_TRUE(d.host.OutData().out_flags & PF_OutFlag_REFRESH_UI);
  const text::TextState s = d.Stored();
  EXPECT_STREQ(s.text, "Hello\r\nWine");
  EXPECT_STREQ(s.fontName, "Vistrel Dialog Test");
  EXPECT_EQ(s.font, font.bytes);

  // Cancel changes nothing.
  User cancel;
  cancel.caption = "Motion Text";
  cancel.type = "other";
  cancel.ok = false;
  EXPECT_EQ(d.Run(cancel), PF_Interrupt_CANCEL);
  EXPECT_EQ(cancel.initialText, "Hello\r\nWine") << "the dialog opens with the stored text";
  EXPECT_STREQ(d.Stored().text, "Hello\r\nWine");
}

TEST(TextDialogWin32, NumbersOffersASampleAndKeepsWhatIsTyped) {
  InstalledFont font("Vistrel Dialog Test");
  Dialog d("numbers.aex");
  ASSERT_NE(d.entry, nullptr);
  User user;
  user.caption = "Numbers";
  user.chooseName = "Vistrel Dialog Test";
  ASSERT_EQ(d.Run(user), PF_Err_NONE);
  ASSERT_TRUE(user.found);
  EXPECT_EQ(user.initialText, "01:23:45:67");
  const text::TextState s = d.Stored();
  EXPECT_STREQ(s.text, "01:23:45:67");
  EXPECT_STREQ(s.fontName, "Vistrel Dialog Test");
}

}  // namespace
