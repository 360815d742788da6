// "Text to Display": the text, alignment, style and face of the 516-byte record, edited on a copy
// that OK writes back whole.
#include "plugins/AELib/GlobalMgr.h"
#include "plugins/fx/Keystrike/KeyText.h"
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
  kEdit = 1000,
  kLeft = 1001,
  kCentre = 1002,
  kRight = 1003,
  kBold = 1004,
  kItalic = 1005,
  kUnderline = 1006,
  kFont = 1007,
  kFontLabel = 1008,
};

struct Session {
  uint8_t* record;
  uint8_t copy[kTextRecordSize];
};

std::string Face(const uint8_t* r) {
  return std::string(reinterpret_cast<const char*>(r + 1), std::min<size_t>(r[0], 31));
}

void ShowFace(HWND dialog, const uint8_t* r) {
  SetDlgItemTextA(dialog, kFontLabel, ("Font name: " + Face(r)).c_str());
}

void ShowStyle(HWND dialog, const uint8_t* r) {
  for (int bit = 0; bit < 3; ++bit)
    CheckDlgButton(dialog, kBold + bit, (r[256] >> bit) & 1 ? BST_CHECKED : BST_UNCHECKED);
}

void ChooseFace(HWND dialog, uint8_t* r) {
  std::string face;
  if (!ChooseFaceName(dialog, Face(r), &face)) return;
  std::memset(r + 1, 0, 255);
  r[0] = uint8_t(face.size());
  std::memcpy(r + 1, face.data(), face.size());
  ShowFace(dialog, r);
}

INT_PTR CALLBACK Procedure(HWND dialog, UINT message, WPARAM wp, LPARAM lp) {
  auto* s = reinterpret_cast<Session*>(GetWindowLongPtrA(dialog, DWLP_USER));
  if (message == WM_INITDIALOG) {
    s = reinterpret_cast<Session*>(lp);
    SetWindowLongPtrA(dialog, DWLP_USER, LONG_PTR(s));
    const uint8_t* r = s->copy;
    CheckRadioButton(dialog, kLeft, kRight, kLeft + std::min<int>(r[259], 2));
    ShowStyle(dialog, r);
    ShowFace(dialog, r);
    std::string text;
    for (const uint8_t* c = r + 260; c < r + kTextRecordSize && *c; ++c) {
      text += char(*c);
      if (*c == '\r') text += '\n';
    }
    SetDlgItemTextA(dialog, kEdit, text.c_str());
    SetFocus(GetDlgItem(dialog, kEdit));
    return FALSE;
  }
  if (message != WM_COMMAND || !s) return FALSE;
  const int id = LOWORD(wp);
  uint8_t* r = s->copy;
  switch (id) {
    case kLeft:
    case kCentre:
    case kRight:
      r[259] = uint8_t(id - kLeft);
      CheckRadioButton(dialog, kLeft, kRight, id);
      return TRUE;
    case kBold:
    case kItalic:
    case kUnderline:
      r[256] = uint8_t(r[256] ^ (1 << (id - kBold)));
      ShowStyle(dialog, r);
      return TRUE;
    case kFont:
      ChooseFace(dialog, r);
      return TRUE;
    case IDOK: {
      char typed[512] = {};
      GetDlgItemTextA(dialog, kEdit, typed, 512);
      std::string text;
      for (const char* c = typed; *c; ++c)
        if (*c != '\n') text += *c;
      if (text.size() > size_t(kMaxText)) text.resize(size_t(kMaxText));
      std::memset(r + 260, 0, kTextRecordSize - 260);
      std::memcpy(r + 260, text.data(), text.size());
      std::memcpy(s->record, r, kTextRecordSize);
      EndDialog(dialog, 1);
      return TRUE;
    }
    case IDCANCEL:
      EndDialog(dialog, 0);
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

bool ChooseFaceName(void* owner, const std::string& face, std::string* chosen) {
  LOGFONTA lf{};
  lf.lfHeight = 16;
  lf.lfWeight = FW_NORMAL;
  lf.lfOutPrecision = OUT_OUTLINE_PRECIS;
  std::strncpy(lf.lfFaceName, face.empty() ? "Arial" : face.c_str(), 31);
  CHOOSEFONTA cf{};
  cf.lStructSize = sizeof cf;
  cf.hwndOwner = static_cast<HWND>(owner);
  cf.lpLogFont = &lf;
  cf.Flags = CF_SCREENFONTS | CF_SCALABLEONLY | CF_INITTOLOGFONTSTRUCT;
  if (!ChooseFontA(&cf)) return false;
  chosen->assign(lf.lfFaceName, strnlen(lf.lfFaceName, 31));
  return true;
}

bool RunKeystrikeDialog(void* owner, uint8_t* record) {
  Session s{};
  s.record = record;
  std::memcpy(s.copy, record, kTextRecordSize);
  return DialogBoxParamA(static_cast<HINSTANCE>(aelib::OwnModuleHandle()), MAKEINTRESOURCEA(101),
                         static_cast<HWND>(owner), Procedure, reinterpret_cast<LPARAM>(&s)) == 1;
}

}  // namespace fx
