// Standard File on the common file dialogs under Wine: a timer in the dialog's own modal loop
// plays the user, typing a name into the dialog's name field and pressing its OK button.
#include <windows.h>
// After windows.h, which they need.
#include <commdlg.h>
#include <dlgs.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/movie/StandardFile.h"
#include "tests/platform/toolbox/TempDir.h"
#include "win32/StandardFile_win32.h"

namespace {

std::string gTyped;
int gTicks = 0;

// Finds the open dialog of this thread and answers it.
BOOL CALLBACK AnswerDialog(HWND w, LPARAM) {
  char cls[32] = {0};
  GetClassNameA(w, cls, sizeof cls);
  if (std::string(cls) != "#32770" || !IsWindowVisible(w)) return TRUE;
  HWND name = GetDlgItem(w, cmb13);
  if (name == nullptr) name = GetDlgItem(w, edt1);
  if (name) SendMessageA(name, WM_SETTEXT, 0, LPARAM(gTyped.c_str()));
  PostMessageA(w, WM_COMMAND, IDOK, 0);
  return FALSE;
}

void CALLBACK OnTimer(HWND, UINT, UINT_PTR, DWORD) {
  if (++gTicks > 100) return;  // give up after ten seconds; the test then fails on the reply
  EnumThreadWindows(GetCurrentThreadId(), AnswerDialog, 0);
}

class Win32StandardFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallWin32StandardFile();
    gTicks = 0;
    mTimer = SetTimer(nullptr, 0, 100, OnTimer);
  }
  void TearDown() override {
    KillTimer(nullptr, mTimer);
    SetStandardFileBackend(nullptr);
  }
  UINT_PTR mTimer = 0;
  TempDir dir;
};

TEST_F(Win32StandardFileTest, GetFileGivesTheFileAndCallsTheHook) {
  dir.Write("clip.mov", {1});
  gTyped = dir.Path("clip.mov");
  std::vector<SInt16> seen;
  StandardFileReply reply;
  const OSType moov = 0x4D6F6F56;
  CustomGetFile(SFFileFilter(), 1, &moov, &reply, 23001, [&](SInt16 item, SFDialogModel&) {
    seen.push_back(item);
    return item;
  });
  EXPECT_TRUE(reply.sfGood);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(reply.sfFile.name + 1), reply.sfFile.name[0]),
            gTyped);
  EXPECT_EQ(reply.sfType, moov);
  EXPECT_EQ(seen, (std::vector<SInt16>{sfHookFirstCall, sfItemOpenButton}));
}

TEST_F(Win32StandardFileTest, PutFileTellsANewFileFromOneThere) {
  const unsigned char prompt[] = "\x07Save as";
  const unsigned char name[] = "\x07New.mov";
  for (bool there : {false, true}) {
    SCOPED_TRACE(there ? "replacing" : "new");
    gTicks = 0;
    if (there) dir.Write("out.mov", {1});
    gTyped = dir.Path("out.mov");
    StandardFileReply reply;
    StandardPutFile(prompt, name, &reply);
    // Replacing asks first; the timer's next OK answers the question.
    EXPECT_TRUE(reply.sfGood);
    EXPECT_EQ(bool(reply.sfReplacing), there);
  }
}

}  // namespace
