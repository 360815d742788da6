// The keys the application itself answers at the end of the commander chain: letters choose
// paint tools, brackets step through brushes, Tab hides or shows the palettes, function keys and
// a few Ctrl combinations open windows. Decoding is a pure function of the key event, so that the
// table is checked without a screen; the application carries the action out.
#pragma once

#include "platform/toolbox/MacTypes.h"

struct AppKeyAction {
  enum Kind {
    None,
    AppCommand,     // the application's ObeyCommand(value)
    DocCommand,     // the project document's ObeyCommand(value)
    Tool,           // choose paint tool `value`
    DefaultColors,  // foreground black, background white
    SwapColors,
    PreviousBrush,
    NextBrush,
    TogglePalettes,
    AppMessage,      // `value` to the application's own listener
    PlayerMessage,   // `value` through the application's broadcaster, when a view is in front
    FXBrushOptions,  // F9 with the FX brush: its options, then the letter E
  };
  Kind kind = None;
  SInt32 value = 0;
  bool used = false;
};

// Function keys as the Windows layer hands them over (key code and character code alike).
enum : UInt8 {
  kKeyF1 = 0x7A,
  kKeyF2 = 0x78,
  kKeyF3 = 0x63,
  kKeyF4 = 0x76,
  kKeyF5 = 0x60,
  kKeyF6 = 0x61,
  kKeyF7 = 0x62,
  kKeyF8 = 0x64,
  kKeyF9 = 0x65,
  kKeyF10 = 0x6D,
  kKeyF11 = 0x67,
  kKeyF12 = 0x6F,
  kKeyF15 = 0x71,
};

constexpr SInt32 kFXBrushTool = 27;
// What F9 chooses when the FX brush is not current, as the letter E does.
constexpr SInt32 kEraseTool = 16;

// `character` is the event's character code, `keyCode` its key code, `modifiers` the class
// library's bits; `currentTool` decides F9. Ctrl with a letter is left to the menu accelerators,
// and a key not in the table (Enter and Return among them) counts as not used.
AppKeyAction DecodeAppKey(UInt8 character, UInt8 keyCode, UInt16 modifiers, SInt32 currentTool);

// "[" and "]" step through the brushes only with the tools that paint with one: pencil, brush,
// clone, super clone, eraser, airbrush, smudge, blur/sharpen and dodge/burn.
bool StepsBrushes(SInt32 tool);
// The brush "]" (next) or "[" selects from index `current` of `count`: past the last comes the
// first; before the first comes `count`, which the set clamps to its last.
SInt32 SteppedBrushIndex(SInt32 current, SInt32 count, bool next);
