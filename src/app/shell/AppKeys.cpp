#include "app/shell/AppKeys.h"

namespace {

constexpr UInt8 kHomeChar = 1;
constexpr UInt8 kReturnChar = 13;
constexpr UInt8 kTabChar = 9;

AppKeyAction Act(AppKeyAction::Kind kind, SInt32 value = 0, bool used = true) {
  return AppKeyAction{kind, value, used};
}

bool IsFunctionKey(UInt8 character, UInt8 keyCode) {
  if (character != keyCode) return false;
  switch (character) {
    case kKeyF1:
    case kKeyF2:
    case kKeyF3:
    case kKeyF4:
    case kKeyF5:
    case kKeyF6:
    case kKeyF7:
    case kKeyF8:
    case kKeyF9:
    case kKeyF10:
    case kKeyF11:
    case kKeyF12:
      return true;
    default:
      return false;
  }
}

// The letters, without Shift and with it: a tool number, or another action.
AppKeyAction LetterAction(UInt8 letter, bool shift) {
  using K = AppKeyAction;
  switch (letter) {
    case 'A':
      return Act(K::Tool, shift ? 23 : 44);
    case 'B':
      return Act(K::Tool, 3);
    case 'C':
      return Act(K::Tool, shift ? 15 : 9);  // Shift: Restore Film, the clone from another canvas
    case 'D':
      return Act(K::DefaultColors);
    case 'E':
      return Act(K::Tool, 16);
    case 'F':
      return Act(K::Tool, 27);
    case 'G':
      return Act(K::Tool, 21);
    case 'H':
      return Act(K::Tool, 13);
    case 'I':
      return Act(K::Tool, 7);
    case 'J':
      return shift ? Act(K::PlayerMessage, 1123) : Act(K::Tool, 26);
    case 'K':
      return shift ? Act(K::PlayerMessage, 1122) : Act(K::Tool, 5);
    case 'L':
      return Act(K::Tool, 1);
    case 'M':
      return Act(K::Tool, 6);
    case 'N':
      return Act(K::Tool, 4);
    case 'P':
      return shift ? Act(K::AppMessage, 'SFpb') : Act(K::Tool, 19);
    case 'Q':
      return Act(K::Tool, 18);
    case 'R':
      return shift ? Act(K::AppMessage, 'Rcpb') : Act(K::Tool, 25);
    case 'S':
      return Act(K::Tool, 11);
    case 'T':
      return Act(K::Tool, 17);
    case 'U':
      return Act(K::Tool, 24);
    case 'V':
      return Act(K::Tool, 125);
    case 'W':
      return Act(K::Tool, 22);
    case 'X':
      return shift ? Act(K::SwapColors, 0, false) : Act(K::None, 0, false);
    case 'Y':
      return Act(K::Tool, 2);
    case 'Z':
      return shift ? Act(K::Tool, 20, false) : Act(K::None, 0, false);
    case '[' & ~0x20:
      return Act(K::PreviousBrush, 0, false);  // '[' and '{'
    case ']' & ~0x20:
      return Act(K::NextBrush, 0, false);  // ']' and '}'
    default:
      return Act(K::None, 0, false);
  }
}

}  // namespace

AppKeyAction DecodeAppKey(UInt8 character, UInt8 keyCode, UInt16 modifiers, SInt32 currentTool) {
  using K = AppKeyAction;
  // The Windows port layer delivers a function key with character 0 and the key code; taken
  // as the key code in both bytes, it reads as the letter that code gives (F3 is C).
  if (character == 0 && IsFunctionKey(keyCode, keyCode)) character = keyCode;
  const bool ctrl = (modifiers & cmdKey) != 0;
  const bool shift = (modifiers & shiftKey) != 0;
  const bool alt = (modifiers & optionKey) != 0;
  if (ctrl && character == kHomeChar) return Act(K::DocCommand, 1260);
  if (ctrl && character == kReturnChar) return Act(K::DocCommand, 1265);
  if (ctrl && character == ';') return Act(K::AppCommand, 6565);
  if (IsFunctionKey(character, keyCode)) {
    struct Row {
      UInt8 key;
      K::Kind plain;
      SInt32 plainValue;
      K::Kind withCtrl;
      SInt32 ctrlValue;
      K::Kind withCtrlShift;
      SInt32 ctrlShiftValue;
    };
    static const Row kRows[] = {
        {kKeyF5, K::AppCommand, 1790, K::AppCommand, 1359, K::AppCommand, 1791},
        {kKeyF6, K::AppCommand, 5000, K::AppCommand, 1904, K::AppCommand, 6001},
        {kKeyF7, K::DocCommand, 1261, K::AppCommand, 1905, K::AppCommand, 1357},
        {kKeyF8, K::DocCommand, 1262, K::DocCommand, 1264, K::DocCommand, 1263},
    };
    for (const Row& row : kRows) {
      if (row.key != character) continue;
      if (ctrl && shift) return Act(row.withCtrlShift, row.ctrlShiftValue);
      if (ctrl) return Act(row.withCtrl, row.ctrlValue);
      return Act(row.plain, row.plainValue);
    }
    if (character == kKeyF9 && currentTool == kFXBrushTool) return Act(K::FXBrushOptions);
    // The other function keys go on as the letter their character code gives (F1 is Z ...).
  }
  // Ctrl with a letter is the menu accelerators' (Ctrl+S, Ctrl+Shift+S ...): left to them.
  if (ctrl) return Act(K::None, 0, false);
  if (!alt) {
    const UInt8 letter = UInt8(character & ~0x20);
    if ((letter >= 'A' && letter <= 'Z') || letter == ('[' & ~0x20) || letter == (']' & ~0x20)) {
      const AppKeyAction action = LetterAction(letter, shift);
      if (action.kind != K::None) return action;
    }
  }
  if (character == kTabChar) return Act(K::TogglePalettes);
  // Enter and Return go on to the window in front (a dialog's default button).
  return Act(K::None, 0, false);
}

bool StepsBrushes(SInt32 tool) {
  switch (tool) {
    case 2:
    case 3:
    case 9:
    case 11:
    case 16:
    case 23:
    case 24:
    case 25:
    case 26:
      return true;
    default:
      return false;
  }
}

SInt32 SteppedBrushIndex(SInt32 current, SInt32 count, bool next) {
  if (next) return current + 1 >= count ? 0 : current + 1;
  return current <= 0 ? count : current - 1;
}
