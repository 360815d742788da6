// The class library's document questions as Windows asks them: the save question as a message box
// with Yes, No and Cancel, the file to save to from the standard save dialog, and the revert
// question as a Yes/No box titled "Revert Project".
#include <windows.h>

#include <commdlg.h>

#include <cstring>

#include "app/core/AppWin32.h"
#include "platform/classlib/LDocument.h"
#include "platform/toolbox/Files.h"
#include "win32/WindowProcs_win32.h"

namespace {

void CopyText(ConstStr255Param text, char* out) {
  std::memcpy(out, text + 1, text[0]);
  out[text[0]] = '\0';
}

class Win32DocumentQuestions : public LDocumentQuestions {
 public:
  SInt16 AskSaveChanges(ConstStr255Param caption) override {
    char text[256];
    CopyText(caption, text);
    switch (MessageBoxA(gFrameWindow, text, "Vistrel", MB_YESNOCANCEL | MB_ICONEXCLAMATION)) {
      case IDYES:
        return kSaveChangesSave;
      case IDNO:
        return kSaveChangesDontSave;
      default:
        return kSaveChangesCancel;
    }
  }

  bool AskSaveFile(ConstStr255Param prompt, ConstStr255Param defaultName,
                   FSSpec& outSpec) override {
    char title[256], file[MAX_PATH] = {};
    CopyText(prompt, title);
    static_assert(MAX_PATH > 255, "a length-prefixed name fits the dialog's buffer");
    CopyText(defaultName, file);
    OPENFILENAMEA dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = gFrameWindow;
    dialog.lpstrFilter = "Vistrel Project (*.cpj)\0*.cpj\0All Files (*.*)\0*.*\0";
    dialog.lpstrFile = file;
    dialog.nMaxFile = sizeof file;
    dialog.lpstrTitle = title;
    dialog.lpstrDefExt = "cpj";
    dialog.Flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
    if (!GetSaveFileNameA(&dialog)) return false;
    const OSErr err = FSMakeFSSpecFromPath(file, &outSpec);
    return err == noErr || err == fnfErr;  // a new file is not there yet
  }

  bool AskRevert(ConstStr255Param question) override {
    char text[256];
    CopyText(question, text);
    return MessageBoxA(gFrameWindow, text, "Revert Project", MB_YESNO | MB_ICONEXCLAMATION) ==
           IDYES;
  }
};

Win32DocumentQuestions gQuestions;

}  // namespace

void InstallDocumentQuestions(bool install) {
  SetDocumentQuestions(install ? &gQuestions : nullptr);
}
