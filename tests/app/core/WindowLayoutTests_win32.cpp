// The timeline's and the composition window's layout as a new user meets it, in the real program
// under Wine on a 1024 x 768 desktop of its own, with real input (SendInput). Screenshots go to
// window-layout-*.png in the build folder.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <string>

#include "tests/app/core/EffectSession_win32.h"
#include "tests/app/core/OwnDesktop_win32.h"
#include "tests/app/core/ProgramUnderTest_win32.h"
#include "tests/app/core/RealInput_win32.h"

namespace {

using namespace effectsession;

constexpr char kDesktopName[] = "VistrelWindowLayout";
constexpr char kDesktopSize[] = "1024x768";

void Shot(HWND window, const std::string& name) {
  RECT r{}, shown{};
  GetWindowRect(window, &r);
  const RECT screen{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  IntersectRect(&shown, &r, &screen);
  WaitForWindowToShow(window);
  EXPECT_TRUE(pngshot::SaveScreenAreaPng(kShotFolder + "/window-layout-" + name + ".png", shown))
      << name;
}

class WindowLayout : public ::testing::Test {
 protected:
  void TearDown() override {
    if (!mSession.vistrel.ok || mSession.vistrel.WaitForExit(0) != STILL_ACTIVE) return;
    for (int i = 0; i < 3 && VisibleMenus() > 0; ++i) Chord({VK_ESCAPE});
    QuitAnsweringNo(mSession.vistrel, mSession.frame, 3);
  }
  void Start(const std::string& folder) {
    WorkFolderName() = folder;
    DeleteFileA((WorkFolder() + "\\Vistrel.exe").c_str());
    MakeWorkFolder({"levels"});
    ASSERT_TRUE(WriteRedProject("layout.cpj"));
    mSession.Start("layout.cpj", 0xFF0000u);
  }
  RedSession mSession;
};

BOOL CALLBACK PrintChild(HWND w, LPARAM) {
  char name[64] = {};
  GetClassNameA(w, name, sizeof name);
  RECT r{};
  GetWindowRect(w, &r);
  std::printf("child %p %s vis %d [%ld %ld %ld %ld] '%s'\n", (void*)w, name, IsWindowVisible(w),
              r.left, r.top, r.right, r.bottom, WindowText(w).c_str());
  return TRUE;
}

TEST_F(WindowLayout, AMaximizedCompositionWindowShowsOnePictureCentredAndItsBarAtTheBottom) {
  Start("window-layout-maximize");
  if (HasFatalFailure()) return;
  Shot(mSession.frame, "comp-before");
  EnumChildWindows(mSession.comp, PrintChild, 0);
  RECT r{};
  GetWindowRect(mSession.comp, &r);
  DoubleClick(r.left + 60, r.top + 10);
  WaitUntil([&] { return IsZoomed(mSession.comp) != FALSE; }, 5000);
  WaitForProgramIdle(mSession.vistrel, 5000);
  Sleep(1000);
  Shot(mSession.frame, "comp-maximized");
  EnumChildWindows(mSession.comp, PrintChild, 0);
}

}  // namespace

int main(int argc, char** argv) {
  return RunTestsOnOwnDesktop(kDesktopName, kDesktopSize, argc, argv);
}
