/*
 * Table-driven checks of the functions that turn a key press into an application action and step
 * the brush selection. The first test passes a character, key code, modifiers and a tool number to
 * DecodeAppKey and compares the kind, value and used flag of the returned AppKeyAction. The second
 * feeds SteppedBrushIndex a position and a brush count, then asks StepsBrushes which tools the
 * brackets apply to. No window, palette or application object is built, so a failure here points
 * at the key rules themselves.
 */
#include <gtest/gtest.h>

#include "app/shell/AppKeys.h"

namespace {

using K = AppKeyAction;

TEST(AppKeysTest, TheApplicationsKeyTable) {
  struct Case {
    const char* name;
    UInt8 character;
    // Rows for one function key may differ only here and in the character: F7 gives 1261 both as
    // kKeyF7 twice and as character 0 with kKeyF7.
    UInt8 keyCode;
    UInt16 modifiers;
    K::Kind kind;
    // Read according to kind: a tool number for Tool, a message for PlayerMessage and AppMessage,
    // a command number for AppCommand and DocCommand, and 0 in the rows of the other kinds.
    SInt32 value;
    // Independent of kind: Shift+X yields SwapColors and "[" yields PreviousBrush, yet both expect
    // false, so a caller must act on kind even when the key counts as unused.
    bool used;
  };
  // Modifiers select among commands on one key: F5 alone is 1790, with cmdKey 1359, and with
  // cmdKey and shiftKey 1791.
  const Case cases[] = {
      {"b", 'b', 0x0B, 0, K::Tool, 3, true},
      {"B", 'B', 0x0B, shiftKey, K::Tool, 3, true},
      {"Alt+B counts as no letter", 'b', 0x0B, optionKey, K::None, 0, false},
      {"a", 'a', 0, 0, K::Tool, 44, true},
      {"Shift+A", 'A', 0, shiftKey, K::Tool, 23, true},
      {"Shift+J without a view is still used", 'J', 0, shiftKey, K::PlayerMessage, 1123, true},
      {"Shift+K", 'K', 0, shiftKey, K::PlayerMessage, 1122, true},
      {"Shift+P", 'P', 0, shiftKey, K::AppMessage, 'SFpb', true},
      {"Shift+R", 'R', 0, shiftKey, K::AppMessage, 'Rcpb', true},
      {"x does nothing", 'x', 0, 0, K::None, 0, false},
      {"Shift+X swaps but is not used", 'X', 0, shiftKey, K::SwapColors, 0, false},
      {"Shift+Z magnifies but is not used", 'Z', 0, shiftKey, K::Tool, 20, false},
      {"d", 'd', 0, 0, K::DefaultColors, 0, true},
      {"[", '[', 0, 0, K::PreviousBrush, 0, false},
      {"{ is [", '{', 0, shiftKey, K::PreviousBrush, 0, false},
      {"]", ']', 0, 0, K::NextBrush, 0, false},
      {"Ctrl+Home", 1, 0x73, cmdKey, K::DocCommand, 1260, true},
      {"Ctrl+Return", 13, 0x24, cmdKey, K::DocCommand, 1265, true},
      {"Ctrl+;", ';', 0x29, cmdKey, K::AppCommand, 6565, true},
      {"F5", kKeyF5, kKeyF5, 0, K::AppCommand, 1790, true},
      {"Ctrl+F5", kKeyF5, kKeyF5, cmdKey, K::AppCommand, 1359, true},
      {"Ctrl+Shift+F5", kKeyF5, kKeyF5, cmdKey | shiftKey, K::AppCommand, 1791, true},
      {"F6", kKeyF6, kKeyF6, 0, K::AppCommand, 5000, true},
      {"Ctrl+Shift+F6", kKeyF6, kKeyF6, cmdKey | shiftKey, K::AppCommand, 6001, true},
      {"F7", kKeyF7, kKeyF7, 0, K::DocCommand, 1261, true},
      {"Ctrl+Shift+F7", kKeyF7, kKeyF7, cmdKey | shiftKey, K::AppCommand, 1357, true},
      {"Ctrl+F8", kKeyF8, kKeyF8, cmdKey, K::DocCommand, 1264, true},
      {"Ctrl+Shift+F8", kKeyF8, kKeyF8, cmdKey | shiftKey, K::DocCommand, 1263, true},
      {"F3 is the letter C", kKeyF3, kKeyF3, 0, K::Tool, 9, true},
      {"F9 without the FX brush is E", kKeyF9, kKeyF9, 0, K::Tool, 16, true},
      {"F12 is O: nothing", kKeyF12, kKeyF12, 0, K::None, 0, false},
      {"c", 'c', 0, 0, K::Tool, 9, true},
      {"Shift+C is Restore Film", 'C', 0, shiftKey, K::Tool, 15, true},
      {"Shift+F3 likewise", kKeyF3, kKeyF3, shiftKey, K::Tool, 15, true},
      // As the Windows port layer delivers function keys: character 0, the key code.
      {"F7 with character 0", 0, kKeyF7, 0, K::DocCommand, 1261, true},
      {"Ctrl+F8 with character 0", 0, kKeyF8, cmdKey, K::DocCommand, 1264, true},
      {"F3 with character 0 is C", 0, kKeyF3, 0, K::Tool, 9, true},
      {"character 0 with another key code", 0, 0x24, 0, K::None, 0, false},
      {"Tab", 9, 0x30, 0, K::TogglePalettes, 0, true},
      {"Return goes on to the window in front", 13, 0x24, 0, K::None, 0, false},
      {"Enter likewise", 3, 0x4C, 0, K::None, 0, false},
      {"a digit", '5', 0x17, 0, K::None, 0, false},
      {"Ctrl+Shift+S is the accelerator's", 'S', 0x01, cmdKey | shiftKey, K::None, 0, false},
      {"Ctrl+Q is the accelerator's", 'q', 0x0C, cmdKey, K::None, 0, false},
  };
  for (const Case& c : cases) {
    // The last argument stays 44, which is not the FX brush, so the F9 row decodes as Tool 16
    // here.
    const AppKeyAction a = DecodeAppKey(c.character, c.keyCode, c.modifiers, 44);
    EXPECT_EQ(a.kind, c.kind) << c.name;
    EXPECT_EQ(a.value, c.value) << c.name;
    EXPECT_EQ(a.used, c.used) << c.name;
  }
  // With the FX brush as the last argument F9 changes meaning, and it must do so in both delivery
  // forms: the key code repeated as the character, and character 0.
  EXPECT_EQ(DecodeAppKey(kKeyF9, kKeyF9, 0, kFXBrushTool).kind, K::FXBrushOptions);
  EXPECT_EQ(DecodeAppKey(0, kKeyF9, 0, kFXBrushTool).kind, K::FXBrushOptions);
}

TEST(AppKeysTest, TheBracketsStepThroughTheBrushesOfThePaintingToolsAndWrap) {
  struct Case {
    SInt32 current, count;
    bool next;
    // Zero-based, so with 24 brushes the last is 23: stepping forward from 22 gives 23, and from
    // 23 gives 0.
    SInt32 selected;
  };
  const Case cases[] = {
      {0, 24, true, 1},  {22, 24, true, 23}, {23, 24, true, 0},  {0, 1, true, 0},
      {5, 24, false, 4}, {1, 24, false, 0},  {0, 24, false, 24},  // past the end: the set clamps it
                                                                  // to its last brush
  };
  for (const Case& c : cases)
    EXPECT_EQ(SteppedBrushIndex(c.current, c.count, c.next), c.selected)
        << c.current << " of " << c.count << (c.next ? " ]" : " [");
  // The lasso, the bucket and the FX brush (whose own set the palette shows) do not step.
  for (SInt32 tool : {1, 5, 27}) EXPECT_FALSE(StepsBrushes(tool)) << tool;
  // The stepping tools are not one unbroken range of numbers: 2 and 3 step, 5 does not, 26 does
  // again.
  for (SInt32 tool : {2, 3, 26}) EXPECT_TRUE(StepsBrushes(tool)) << tool;
}

}  // namespace
