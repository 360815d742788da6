/*
 * Implements a drop-down control whose items live in a native popup menu, while a few window slots
 * hold font, menu, selection and mode. PopMenuWindowProc takes combo-box messages and turns them
 * into menu calls. Focus or a click runs DropDown, which shows the menu; the choice returns as
 * WM_COMMAND, is stored through CB_SETCURSEL and is then posted to the parent. CB_SETCURSEL also
 * copies the item's text into the window text, which is what Paint draws, so a selection change
 * has to pass through it to show.
 */
#include "win32/PopMenu_win32.h"

#include <cstring>
#include <string>

#include "platform/toolbox/ScreenRules.h"

const char kPopMenuClassName[] = "PopMenu";

namespace {

constexpr int kMinFieldWidth = 25;  // narrower controls are the drop button alone
constexpr int kButtonWidth = 14;

// The one control drawn pressed while its menu is up.
HWND gPressed = nullptr;

HFONT FontOf(HWND w) { return reinterpret_cast<HFONT>(GetWindowLongPtrA(w, kPopMenuFontOffset)); }
HMENU MenuOf(HWND w) { return reinterpret_cast<HMENU>(GetWindowLongPtrA(w, kPopMenuMenuOffset)); }
// The slot is an unsigned 16-bit word; the cast brings a stored 0xFFFF back as -1, no selection.
int SelectionOf(HWND w) { return SInt16(GetWindowWord(w, kPopMenuSelectionOffset)); }
bool CheckMode(HWND w) { return GetWindowLongA(w, kPopMenuCheckModeOffset) != 0; }

// Measures with the control's font, or the system font when none was set. The old font goes back
// into the context before its release.
int TextHeight(HWND w) {
  HDC dc = GetDC(w);
  HFONT font = FontOf(w);
  HGDIOBJ old =
      SelectObject(dc, font != nullptr ? static_cast<HGDIOBJ>(font) : GetStockObject(SYSTEM_FONT));
  TEXTMETRICA metrics{};
  GetTextMetricsA(dc, &metrics);
  SelectObject(dc, old);
  ReleaseDC(w, dc);
  return metrics.tmHeight;
}

// For a position that does not exist GetMenuState answers with all bits set, so this reports true
// there as well.
bool IsSeparator(HMENU menu, int position) {
  return (GetMenuState(menu, UINT(position), MF_BYPOSITION) & MF_SEPARATOR) != 0;
}

// Gives an empty string for a null menu, a position out of range or a separator. Longer texts are
// cut to 255 characters, as the buffer also holds the terminator.
std::string ItemText(HMENU menu, int position) {
  char text[256] = {};
  if (menu == nullptr || position < 0 || position >= GetMenuItemCount(menu)) return std::string();
  const int length = GetMenuStringA(menu, UINT(position), text, sizeof text, MF_BYPOSITION);
  return std::string(text, length > 0 ? size_t(length) : 0);
}

// Pieces of a ';'-separated text appended as items whose ids are their positions; a piece
// starting with '-' is a disabled separator. Answers the position of the first added item.
LRESULT AddItems(HWND w, const char* text) {
  // "Red;-;Blue" added to an empty menu makes items 0 and 2 with a separator at 1, and answers 0.
  // An empty piece still becomes an item, so "Red;" adds two.
  HMENU menu = MenuOf(w);
  if (menu == nullptr || text == nullptr) return CB_ERR;
  const int first = GetMenuItemCount(menu);
  const char* piece = text;
  for (;;) {
    const char* end = std::strchr(piece, ';');
    const std::string item(piece, end != nullptr ? size_t(end - piece) : std::strlen(piece));
    // The count before appending is the new item's position, and as its id it comes back in
    // WM_COMMAND when the item is chosen.
    const UINT position = UINT(GetMenuItemCount(menu));
    if (!item.empty() && item[0] == '-')
      AppendMenuA(menu, MF_SEPARATOR | MF_GRAYED, position, nullptr);
    else
      AppendMenuA(menu, MF_STRING, position, item.c_str());
    if (end == nullptr) break;
    piece = end + 1;
  }
  // The first added item becomes the selection, even if another was selected before. The parent is
  // not told.
  SendMessageA(w, CB_SETCURSEL, WPARAM(first), 0);
  return first;
}

void FillSolid(HDC dc, const RECT& r, COLORREF colour) {
  HBRUSH brush = CreateSolidBrush(colour);
  FillRect(dc, &r, brush);
  DeleteObject(brush);
}

// The drop button in the 3-D system colours with its down arrow of four rows (7, 5, 3, 1).
void DrawDropButton(HDC dc, RECT r, bool pressed, bool enabled) {
  FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
  DrawEdge(dc, &r, pressed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
  const int shift = pressed ? 1 : 0;
  const int cx = (r.left + r.right) / 2 + shift;
  const int top = (r.top + r.bottom) / 2 - 2 + shift;
  const COLORREF colour = enabled ? RGB(0, 0, 0) : GetSysColor(COLOR_GRAYTEXT);
  // For a button 14 wide and 20 high the centre is x 7 and the top y 8: row 0 fills x 4 to 10, row
  // 3 only x 7. The added 1 is there because FillRect leaves out the right and bottom edges.
  for (int row = 0; row < 4; ++row) {
    const int half = 3 - row;
    FillSolid(dc, RECT{cx - half, top + row, cx + half + 1, top + row + 1}, colour);
  }
}

void Paint(HWND w) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(w, &paint);
  RECT client;
  GetClientRect(w, &client);
  const bool enabled = IsWindowEnabled(w) != FALSE;
  const bool pressed = gPressed == w;
  if (client.right - client.left < kMinFieldWidth) {
    DrawDropButton(dc, client, pressed, enabled);
  } else {
    RECT field = client;
    // BF_ADJUST shrinks field to the inside of the sunken edge, so the fill and the button below
    // do not paint over it.
    DrawEdge(dc, &field, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    FillRect(dc, &field, GetSysColorBrush(COLOR_WINDOW));
    const RECT button{field.right - kButtonWidth, field.top, field.right, field.bottom};
    DrawDropButton(dc, button, pressed, enabled);
    char text[256] = {};
    GetWindowTextA(w, text, sizeof text);
    HFONT font = FontOf(w);
    // Without a font of its own the control borrows the parent's; if that is null too, the
    // context's default stays selected.
    if (font == nullptr)
      font = reinterpret_cast<HFONT>(SendMessageA(GetParent(w), WM_GETFONT, 0, 0));
    HGDIOBJ old = font != nullptr ? SelectObject(dc, font) : nullptr;
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
    // Ends 2 pixels before the button, and DrawTextA clips there, so a long text cannot run under
    // the arrow.
    RECT textRect{client.left + 3, client.top, button.left - 2, client.bottom};
    DrawTextA(dc, text, -1, &textRect, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    if (old != nullptr) SelectObject(dc, old);
  }
  EndPaint(w, &paint);
}

void DropDown(HWND w, HWND focusBack) {
  gPressed = w;
  InvalidateRect(w, nullptr, FALSE);
  // Paints the pressed look at once, before TrackPopupMenu takes over with its own message loop.
  UpdateWindow(w);
  HMENU menu = MenuOf(w);
  if (menu != nullptr) {
    const int count = GetMenuItemCount(menu);
    const int selected = SelectionOf(w);
    int separators = 0, separatorsBefore = 0;
    // Separators are counted apart for the height estimate. With A, separator, B, C and position 2
    // selected, there are 3 items and 1 separator, which lies before the selection.
    for (int i = 0; i < count; ++i)
      if (IsSeparator(menu, i)) {
        ++separators;
        if (i < selected) ++separatorsBefore;
      }
    const int estimated = PopMenuEstimatedHeight(count - separators, separators, TextHeight(w));
    RECT r;
    GetWindowRect(w, &r);
    int top = r.bottom;
    // The menu opens below the control unless its estimated height would cross the bottom of the
    // screen.
    if (top + estimated > GetSystemMetrics(SM_CYSCREEN) || IsIconic(w))
      top = PopMenuUpwardTop(r.top, selected, separatorsBefore, GetSystemMetrics(SM_CYMENU),
                             estimated);
    const bool checkMode = CheckMode(w);
    if (checkMode) CheckMenuItem(menu, UINT(selected), MF_BYPOSITION | MF_CHECKED);
    // A choice comes back as WM_COMMAND from the menu (control handle 0).
    TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_TOPALIGN | TPM_LEFTBUTTON, r.left, top, 0, w, nullptr);
    // The control may have been destroyed while the menu was up, and its menu with it, hence the
    // check. The mark comes off the position it was put on.
    if (checkMode && IsWindow(w)) CheckMenuItem(menu, UINT(selected), MF_BYPOSITION | MF_UNCHECKED);
  }
  gPressed = nullptr;
  if (IsWindow(w)) InvalidateRect(w, nullptr, FALSE);
  // The control does not keep the focus, so that it can gain it again later and open anew. Null or
  // vanished windows are skipped.
  if (focusBack != nullptr && IsWindow(focusBack) && GetFocus() != focusBack) SetFocus(focusBack);
}

}  // namespace

bool RegisterPopMenuClass(HINSTANCE instance) {
  WNDCLASSEXA existing{};
  existing.cbSize = sizeof existing;
  if (GetClassInfoExA(instance, kPopMenuClassName, &existing)) return true;
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = PopMenuWindowProc;
  // Room for the slots in the header: on Win64 two of 8 bytes, the selection at 16 and the mode at
  // 20, 24 bytes in all.
  wc.cbWndExtra = kPopMenuExtraBytes;
  wc.hInstance = instance;
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(INT_PTR(COLOR_WINDOW + 1));
  wc.lpszClassName = kPopMenuClassName;
  return RegisterClassExA(&wc) != 0;
}

LRESULT CALLBACK PopMenuWindowProc(HWND w, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: {
      RECT client;
      GetClientRect(w, &client);
      // Decided once from the height at creation: 24 gives 0, 25 gives 1. Later resizing does not
      // change it.
      SetWindowLongA(w, kPopMenuCheckModeOffset, client.bottom - client.top >= 25 ? 1 : 0);
      SetWindowLongPtrA(w, kPopMenuFontOffset, 0);
      SetWindowLongPtrA(w, kPopMenuMenuOffset, reinterpret_cast<LONG_PTR>(CreatePopupMenu()));
      SetWindowWord(w, kPopMenuSelectionOffset, 0);
      return 0;
    }
    case WM_DESTROY:
      // A popup menu belongs to no window, so Windows would not free it. The cleared slot makes
      // later item messages fail instead of using it.
      if (HMENU menu = MenuOf(w)) DestroyMenu(menu);
      SetWindowLongPtrA(w, kPopMenuMenuOffset, 0);
      if (gPressed == w) gPressed = nullptr;
      return 0;
    case WM_SETFONT:
      SetWindowLongPtrA(w, kPopMenuFontOffset, LONG_PTR(wParam));
      // In check-mark mode the control takes the height of its text. The font is stored first
      // because TextHeight reads it from the slot.
      if (CheckMode(w)) {
        RECT r;
        GetWindowRect(w, &r);
        SetWindowPos(w, nullptr, 0, 0, r.right - r.left, TextHeight(w),
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
      }
      if (lParam) InvalidateRect(w, nullptr, FALSE);
      return 0;
    case WM_GETFONT:
      return LRESULT(FontOf(w));
    // Only marks the control for repainting; DefWindowProcA then does the real work, and the later
    // paint sees the new state.
    case WM_ENABLE:
    case WM_SETTEXT:
      InvalidateRect(w, nullptr, FALSE);
      break;
    case WM_PAINT:
      Paint(w);
      return 1;
    // Claims the background as erased: Paint covers the client area itself, and erasing first
    // would flicker.
    case WM_ERASEBKGND:
      return 1;
    case WM_CLOSE:
      DestroyWindow(w);
      return 0;
    case CB_ADDSTRING:
      return AddItems(w, reinterpret_cast<const char*>(lParam));
    case CB_INSERTSTRING: {
      HMENU menu = MenuOf(w);
      if (menu == nullptr || lParam == 0) return CB_ERR;
      const int index = int(SInt32(wParam));
      // A position such as -1 or past the end appends through AddItems, which splits the text and
      // selects. Inside the menu the text is inserted whole and the selection number stays.
      if (index < 0 || index >= GetMenuItemCount(menu))
        return AddItems(w, reinterpret_cast<const char*>(lParam));
      InsertMenuA(menu, UINT(index), MF_BYPOSITION | MF_STRING, UINT_PTR(index),
                  reinterpret_cast<const char*>(lParam));
      return index;
    }
    case CB_DELETESTRING: {
      HMENU menu = MenuOf(w);
      if (menu == nullptr || !DeleteMenu(menu, UINT(wParam), MF_BYPOSITION)) return CB_ERR;
      return GetMenuItemCount(menu);
    }
    case CB_GETCOUNT: {
      HMENU menu = MenuOf(w);
      return menu != nullptr ? GetMenuItemCount(menu) : 0;
    }
    case CB_GETCURSEL:
      return SelectionOf(w);
    // As a combo box answers it, for callers that size their buffer first.
    case CB_GETLBTEXTLEN:
      return LRESULT(ItemText(MenuOf(w), int(SInt32(wParam))).size());
    case CB_GETLBTEXT: {
      const std::string text = ItemText(MenuOf(w), int(SInt32(wParam)));
      // The buffer must hold the text and its terminator, at most 256 bytes. A null buffer just
      // gets the length.
      if (char* out = reinterpret_cast<char*>(lParam)) {
        std::memcpy(out, text.c_str(), text.size() + 1);
      }
      return LRESULT(text.size());
    }
    case kPopMenuEnableItem: {
      HMENU menu = MenuOf(w);
      if (menu == nullptr || int(wParam) >= GetMenuItemCount(menu) ||
          IsSeparator(menu, int(wParam)))
        return CB_ERR;
      EnableMenuItem(menu, UINT(wParam), MF_BYPOSITION | (lParam != 0 ? MF_ENABLED : MF_GRAYED));
      return 0;
    }
    case CB_SETCURSEL: {
      HMENU menu = MenuOf(w);
      const int selected = int(SInt16(wParam));
      if (menu != nullptr && CheckMode(w)) {
        // The old mark has to go before the slot is overwritten, as the slot alone knows where it
        // is.
        CheckMenuItem(menu, UINT(SelectionOf(w)), MF_BYPOSITION | MF_UNCHECKED);
        CheckMenuItem(menu, UINT(selected), MF_BYPOSITION | MF_CHECKED);
      }
      SetWindowWord(w, kPopMenuSelectionOffset, WORD(selected));
      // Sends WM_SETTEXT, which also causes the repaint. With -1 the text becomes empty.
      SetWindowTextA(w, ItemText(menu, selected).c_str());
      return 0;
    }
    case WM_COMMAND:
      if (lParam == 0) {
        // The selection is stored before the parent hears of it, so CB_GETCURSEL already answers
        // the new one. Posting lets the menu code finish first.
        SendMessageA(w, CB_SETCURSEL, LOWORD(wParam), 0);
        PostMessageA(GetParent(w), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(w), CBN_SELCHANGE),
                     reinterpret_cast<LPARAM>(w));
        return 1;
      }
      break;
    case WM_SETFOCUS:
      // Arriving by keyboard opens the menu, and the focus then moves on to the next tab stop.
      DropDown(w, GetNextDlgTabItem(GetParent(w), w, FALSE));
      return 0;
    case WM_LBUTTONDOWN:
      // The click is not passed to DefWindowProcA, and the focus returns to the window that had
      // it.
      DropDown(w, GetFocus());
      return 0;
    default:
      break;
  }
  return DefWindowProcA(w, message, wParam, lParam);
}
