// Crawl Type's "Text to Display": alignment, style and face on a working header, the text only
// from a file chosen with "Open File..."; a file that cannot be read, is empty or too long beeps.
#include "plugins/AELib/GlobalMgr.h"
#include "plugins/fx/Crawltype/CrawlDialog.h"
#include "plugins/fx/Crawltype/CrawlText.h"
#include "plugins/fx/Keystrike/TextDialog.h"

#include <windows.h>
// After windows.h, which it needs.
#include <commdlg.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace fx {
namespace {

enum {
  kOpen = 1000,
  kLeft = 1001,
  kRight = 1003,
  kBold = 1004,
  kUnderline = 1006,
  kFont = 1007,
  kFontLabel = 1008,
};

struct Session {
  TextSettings header;
  std::string text;
  bool loaded = false;
};

// The last path chosen, kept while the library is loaded.
char gLastPath[MAX_PATH] = "";

void ShowFace(HWND dialog, const Session& s) {
  SetDlgItemTextA(dialog, kFontLabel, ("Font name: " + s.header.face).c_str());
}

void ShowStyle(HWND dialog, const Session& s) {
  for (int bit = 0; bit < 3; ++bit)
    CheckDlgButton(dialog, kBold + bit, (s.header.style >> bit) & 1 ? BST_CHECKED : BST_UNCHECKED);
}

void ChooseFace(HWND dialog, Session& s) {
  if (!ChooseFaceName(dialog, s.header.face, &s.header.face)) return;
  ShowFace(dialog, s);
}

void OpenFile(HWND dialog, Session& s) {
  char path[MAX_PATH];
  std::strncpy(path, gLastPath, MAX_PATH - 1);
  path[MAX_PATH - 1] = 0;
  OPENFILENAMEA ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = dialog;
  ofn.lpstrFilter = "Text Files (*.txt)\0*.txt\0Ascii Files (*.asc)\0*.asc\0All Files (*.*)\0*.*\0";
  ofn.lpstrFile = path;
  ofn.nMaxFile = MAX_PATH;
  ofn.lpstrDefExt = "txt";
  ofn.Flags = OFN_CREATEPROMPT;
  if (!GetOpenFileNameA(&ofn)) return;
  std::memcpy(gLastPath, path, MAX_PATH);
  std::vector<uint8_t> bytes;
  std::string error, text;
  if (!ReadTextFile(path, bytes, error) || !TextFromFile(bytes.data(), bytes.size(), text, error)) {
    aelib::WarningBeep();
    return;
  }
  s.text = text;
  s.loaded = true;
}

INT_PTR CALLBACK Procedure(HWND dialog, UINT message, WPARAM wp, LPARAM lp) {
  auto* s = reinterpret_cast<Session*>(GetWindowLongPtrA(dialog, DWLP_USER));
  if (message == WM_INITDIALOG) {
    s = reinterpret_cast<Session*>(lp);
    SetWindowLongPtrA(dialog, DWLP_USER, LONG_PTR(s));
    CheckRadioButton(dialog, kLeft, kRight, kLeft + std::min<int>(s->header.alignment, 2));
    ShowStyle(dialog, *s);
    ShowFace(dialog, *s);
    SetFocus(GetDlgItem(dialog, kOpen));
    return FALSE;
  }
  if (message != WM_COMMAND || !s) return FALSE;
  const int id = LOWORD(wp);
  if (id >= kLeft && id <= kRight) {
    s->header.alignment = uint8_t(id - kLeft);
    CheckRadioButton(dialog, kLeft, kRight, id);
  } else if (id >= kBold && id <= kUnderline) {
    s->header.style = uint8_t(s->header.style ^ (1 << (id - kBold)));
    ShowStyle(dialog, *s);
  } else if (id == kFont) {
    ChooseFace(dialog, *s);
  } else if (id == kOpen) {
    OpenFile(dialog, *s);
  } else if (id == IDOK || id == IDCANCEL) {
    EndDialog(dialog, id == IDOK ? 1 : 0);
  } else {
    return FALSE;
  }
  return TRUE;
}

}  // namespace

bool RunCrawlDialog(void* owner, TextSettings& settings, bool& loaded) {
  Session s;
  s.header = settings;
  loaded = false;
  if (DialogBoxParamA(static_cast<HINSTANCE>(aelib::OwnModuleHandle()), MAKEINTRESOURCEA(101),
                      static_cast<HWND>(owner), Procedure, reinterpret_cast<LPARAM>(&s)) != 1)
    return false;
  const std::string text = settings.text;
  settings = s.header;
  settings.text = s.loaded ? s.text : text;
  loaded = s.loaded;
  return true;
}

}  // namespace fx
