// The modal text dialog (resource 1000 of the plug-in's own module) and its two procedures:
// Motion Text's, with an optional preview of the chosen font, and Numbers', which always shows its
// sample in the chosen font.
#include "plugins/single/textengine/PluginModule.h"
#include "plugins/single/textengine/TextDialog.h"

#include <windows.h>

#include <string>

namespace text {

namespace {

const char kRecordProperty[] = "WndDlogData";
constexpr UINT kSelectionChanged = 1;  // CBN_SELCHANGE

TextDialogRecord* Record(HWND dialog) {
  return static_cast<TextDialogRecord*>(GetPropA(dialog, kRecordProperty));
}

std::vector<std::string> FindFontFiles(const std::string& folder) {
  std::vector<std::string> files;
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA((folder + "*.ttf").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return files;
  do {
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) files.push_back(found.cFileName);
  } while (FindNextFileA(search, &found));
  FindClose(search);
  return files;
}

void BuildFontList(TextDialogRecord& record) {
  char windows[MAX_PATH] = {};
  const UINT n = GetWindowsDirectoryA(windows, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return;
  const std::string folder = std::string(windows) + "\\Fonts\\";
  text::BuildFontList(record, folder, FindFontFiles(folder));
}

void FillFontMenu(HWND dialog, TextDialogRecord& record) {
  HWND menu = GetDlgItem(dialog, kFontMenu);
  record.menuLines = FontMenuLines(record);
  for (int32_t entry : record.menuLines)
    SendMessageA(menu, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(record.fonts[size_t(entry)].name));
  // The drop-down shows every font up to 24 rows, and one row more.
  const int32_t rows = FontMenuRows(record.menuLines.size());
  const LRESULT item = SendMessageA(menu, CB_GETITEMHEIGHT, 0, 0);
  const LRESULT field = SendMessageA(menu, CB_GETITEMHEIGHT, WPARAM(-1), 0);
  RECT r;
  GetWindowRect(menu, &r);
  SetWindowPos(menu, nullptr, 0, 0, r.right - r.left, int((rows + 1) * item + field),
               SWP_NOMOVE | SWP_NOZORDER);
  SendMessageA(menu, CB_SETCURSEL, WPARAM(FontMenuSelection(record, record.menuLines)), 0);
}

// The entry of the menu's current line; -1 when none is chosen.
int32_t SelectedEntry(HWND dialog, const TextDialogRecord& record) {
  const LRESULT line = SendDlgItemMessageA(dialog, kFontMenu, CB_GETCURSEL, 0, 0);
  if (line < 0 || size_t(line) >= record.menuLines.size()) return -1;
  return record.menuLines[size_t(line)];
}

void SetFieldFont(HWND dialog, HGDIOBJ font) {
  SendDlgItemMessageA(dialog, kTextField, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
}

void ReleasePreview(TextDialogRecord& record) {
  if (record.previewFont) DeleteObject(static_cast<HGDIOBJ>(record.previewFont));
  record.previewFont = nullptr;
}

// The selected entry's font, 18 pixels high, as the field's font.
void ShowPreview(HWND dialog, TextDialogRecord& record) {
  record.selected = SelectedEntry(dialog, record);
  if (record.selected < 0) return;
  HFONT font = CreateFontA(-18, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                           OUT_TT_ONLY_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH,
                           record.fonts[size_t(record.selected)].name);
  if (!font) return;
  SetFieldFont(dialog, font);
  ReleasePreview(record);
  record.previewFont = font;
}

// Fills the dialog from the record and puts the keyboard in the text field with its text selected;
// `emptyText`, when given, stands in for a state without text.
void Open(HWND dialog, TextDialogRecord& record, const char* emptyText) {
  record.window = dialog;
  record.fonts.clear();
  record.previewFont = nullptr;
  record.ok = false;
  SetPropA(dialog, kRecordProperty, &record);
  RECT r;
  GetWindowRect(dialog, &r);
  const int w = r.right - r.left, h = r.bottom - r.top;
  const int x = (GetSystemMetrics(SM_CXSCREEN) - w) / 2,
            y = (GetSystemMetrics(SM_CYSCREEN) - h) * 2 / 6;
  SetWindowPos(dialog, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  BuildFontList(record);
  if (!record.fonts.empty()) FillFontMenu(dialog, record);
  const bool hasText = record.hasText && !record.text.empty();
  if (hasText || emptyText)
    SetDlgItemTextA(dialog, kTextField, hasText ? record.text.c_str() : emptyText);
  SendDlgItemMessageA(dialog, kTextField, EM_SETSEL, 0, -1);
  SetFocus(GetDlgItem(dialog, kTextField));
}

void Finish(HWND dialog, TextDialogRecord& record, bool ok) {
  if (ok) {
    record.ok = true;
    record.selected = SelectedEntry(dialog, record);
    HWND field = GetDlgItem(dialog, kTextField);
    const int length = GetWindowTextLengthA(field);
    std::string text(size_t(length) + 1, '\0');
    const int got = GetWindowTextA(field, &text[0], length + 1);
    text.resize(size_t(got > 0 ? got : 0));
    record.text = text;
    record.hasText = true;
  }
  PostMessageA(dialog, WM_CLOSE, 0, 0);
  SetFieldFont(dialog, GetStockObject(DEFAULT_GUI_FONT));
  ReleasePreview(record);
}

// Both dialogs once open: OK and Cancel finish, the close ends the dialog; the dialog's own
// commands go to command(record, id, notification code).
template <typename Command>
INT_PTR OpenDialogMessage(HWND dialog, UINT message, WPARAM wParam, const Command& command) {
  TextDialogRecord* record = Record(dialog);
  if (!record) return 0;
  if (message == WM_COMMAND) {
    const int id = LOWORD(wParam);
    if (id == IDOK || id == IDCANCEL)
      Finish(dialog, *record, id == IDOK);
    else
      command(*record, id, HIWORD(wParam));
  } else if (message == WM_CLOSE) {
    RemovePropA(dialog, kRecordProperty);
    EndDialog(dialog, record->ok ? 1 : 0);
  }
  return 0;
}

INT_PTR CALLBACK TextDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    TextDialogRecord& record = *reinterpret_cast<TextDialogRecord*>(lParam);
    Open(dialog, record, nullptr);
    return 0;
  }
  return OpenDialogMessage(
      dialog, message, wParam, [dialog](TextDialogRecord& record, int id, UINT code) {
        if (id == kPreviewBox) {
          if (IsDlgButtonChecked(dialog, kPreviewBox) == BST_CHECKED) {
            ShowPreview(dialog, record);
          } else {
            SetFieldFont(dialog, GetStockObject(DEFAULT_GUI_FONT));
            ReleasePreview(record);
          }
        }
        if ((id == kFontMenu || id == kPreviewBox) && code == kSelectionChanged &&
            IsDlgButtonChecked(dialog, kPreviewBox) == BST_CHECKED)
          PostMessageA(dialog, WM_COMMAND, kPreviewBox, 0);
      });
}

INT_PTR CALLBACK NumbersDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    TextDialogRecord& record = *reinterpret_cast<TextDialogRecord*>(lParam);
    Open(dialog, record, "01:23:45:67");
    // Control 12 does not exist here: the posted command only refreshes the sample's font.
    PostMessageA(dialog, WM_COMMAND, kPreviewBox, 0);
    return 0;
  }
  return OpenDialogMessage(dialog, message, wParam,
                           [dialog](TextDialogRecord& record, int id, UINT code) {
                             if (id == kPreviewBox)
                               ShowPreview(dialog, record);
                             else if (id == kFontMenu && code == kSelectionChanged)
                               PostMessageA(dialog, WM_COMMAND, kPreviewBox, 0);
                           });
}

struct Win32DialogPlatform : TextDialogPlatform {
  bool ShowTextDialog(void* parent, TextDialogRecord& record) override {
    HWND owner = parent ? GetLastActivePopup(static_cast<HWND>(parent)) : nullptr;
    DLGPROC proc = record.kind == DialogKind::kNumbers ? NumbersDialogProc : TextDialogProc;
    const INT_PTR result =
        DialogBoxParamA(static_cast<HINSTANCE>(PluginModule()), MAKEINTRESOURCEA(kDialogResource),
                        owner, proc, reinterpret_cast<LPARAM>(&record));
    return result > 0 && record.ok;
  }
};

}  // namespace

TextDialogPlatform& SystemTextDialogPlatform() {
  static Win32DialogPlatform platform;
  return platform;
}

}  // namespace text
