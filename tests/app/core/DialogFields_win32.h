// The fields, captions and popups of the program's dialogs as another process sees them, and a
// user's retyping of a field with real keys and clicks.
#pragma once

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "tests/app/core/ProgramUnderTest_win32.h"
#include "tests/app/core/RealInput_win32.h"

inline std::string FieldText(HWND field) {
  char text[256] = {};
  SendMessageA(field, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text));
  return text;
}

// The dialog's edit field whose top left lies (within 3 pixels) at a client position, or null.
inline HWND EditAt(HWND dialog, POINT origin) {
  for (HWND field : VisibleChildren(dialog, "Edit")) {
    RECT r{};
    GetWindowRect(field, &r);
    POINT at{r.left, r.top};
    ScreenToClient(dialog, &at);
    if (std::abs(at.x - origin.x) <= 3 && std::abs(at.y - origin.y) <= 3) return field;
  }
  return nullptr;
}

// The text of that field as the control holds it (GetWindowText of another process's window gives
// only its caption); the timeout keeps a hung program from hanging the test.
inline std::string FieldTextAt(HWND dialog, POINT origin) {
  HWND field = EditAt(dialog, origin);
  if (field == nullptr) return "(no field)";
  char text[64] = {};
  DWORD_PTR got = 0;
  SendMessageTimeoutA(field, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text),
                      SMTO_ABORTIFHUNG, 2000, &got);
  return text;
}

// The visible edit field of the dialog that holds `text`.
inline HWND FieldHolding(HWND dialog, const std::string& text) {
  for (HWND field : VisibleChildren(dialog, "Edit"))
    if (FieldText(field) == text) return field;
  return nullptr;
}

// The dialog shows before its panels are filled: what they show is waited for.
inline HWND WaitForField(HWND dialog, const std::string& text) {
  return WaitFor([&] { return FieldHolding(dialog, text); }, 3000);
}
inline HWND WaitForCaption(HWND dialog, const std::string& text) {
  return WaitFor([&] { return VisibleChildTitled(dialog, text); }, 3000);
}

inline std::string FieldTexts(HWND dialog) {
  std::string texts;
  for (HWND field : VisibleChildren(dialog, "Edit")) texts += "[" + FieldText(field) + "]";
  return texts;
}

// Keys as a user types them: digits and the period.
inline void TypeKeys(const std::string& text) {
  for (char c : text) Chord({c == '.' ? WORD(VK_OEM_PERIOD) : WORD(c)});
}

inline HWND FocusOf(HWND window) {
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  if (!GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info)) return nullptr;
  return info.hwndFocus;
}

// Clicks into the field until it has the focus, empties it with Backspace and types the new
// text. Under a loaded Wine a click now and then leaves the focus where it was; a user would
// click again, and so does this.
inline void Retype(HWND field, const std::string& text) {
  for (int tries = 0; tries < 4; ++tries) {
    Sleep(tries * 300);
    ClickWindow(field);
    if (FocusOf(field) == field) break;
    std::printf("click %d on the field holding \"%s\" left the focus elsewhere\n", tries + 1,
                FieldText(field).c_str());
  }
  EXPECT_EQ(FocusOf(field), field) << "no click gave the field the focus";
  Chord({VK_END});
  for (int i = 0; i < 12; ++i) Chord({VK_BACK});
  TypeKeys(text);
  // Until the field holds what was typed; a field that reshapes its text falls through to the
  // caller's own check.
  WaitUntil([&] { return FieldText(field) == text; }, 3000);
}

// The item (from 1) the dialog's popup of `count` items shows; 0 when there is none. The popups
// are the program's own drop-downs, which answer the combo box's messages; their texts cannot be
// asked from another process, their counts and selections can.
inline int PopupItem(HWND dialog, int count) {
  for (HWND popup : VisibleChildren(dialog, "PopMenu"))
    if (SendMessageA(popup, CB_GETCOUNT, 0, 0) == count)
      return int(SendMessageA(popup, CB_GETCURSEL, 0, 0)) + 1;
  return 0;
}
