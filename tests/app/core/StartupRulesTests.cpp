// The start-up rules that need no screen: command-line tokens, the frame's first rectangle, the
// user-interface font, the single-instance decisions and the forwarded command line, the
// application-wide values, the key tests and the byte helpers.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/shell/AppState.h"
#include "app/shell/CommandLine.h"
#include "app/shell/KeyState.h"
#include "app/shell/SingleInstance.h"
#include "app/shell/StartupGeometry.h"
#include "app/shell/ToolboxHelpers.h"
#include "base/PStrings.h"
#include "platform/classlib/LException.h"
#include "platform/toolbox/Clock.h"
#include "platform/toolbox/MacMemory.h"
#include "viewers/GWorldView.h"

namespace {

// ---- command-line tokens ----------------------------------------------------------------------

TEST(CommandLineTest, SplitsAtBlanksAndKeepsQuotedBlanks) {
  struct Case {
    const char* text;
    std::vector<std::string> paths;
  };
  const Case cases[] = {
      {"", {}},
      {"     ", {}},
      {"a.cpj", {"a.cpj"}},
      {"  a  b ", {"a", "b"}},
      {"\"C:\\My Clips\\shot 1.mov\" project.cpj", {"C:\\My Clips\\shot 1.mov", "project.cpj"}},
      // A quote opens a run inside a token; copying goes on after it closes.
      {"C:\\\"My Clips\"\\x.mov", {"C:\\My Clips\\x.mov"}},
      // An unclosed quote runs to the end.
      {"\"open ended", {"open ended"}},
      // Only the space separates.
      {"a\tb", {"a\tb"}},
  };
  for (const Case& c : cases) EXPECT_EQ(SplitCommandLinePaths(c.text), c.paths) << c.text;
}

TEST(CommandLineTest, TokenIsCutToItsBufferAndTheRestOfItSkipped) {
  const std::string longPath(300, 'x');
  const std::string text = longPath + " next";
  char token[260];
  const char* rest = NextCommandLineToken(text.c_str(), token, sizeof token);
  EXPECT_EQ(std::strlen(token), 259u);
  EXPECT_EQ(std::string(token), std::string(259, 'x'));
  EXPECT_STREQ(rest, " next");
  rest = NextCommandLineToken(rest, token, sizeof token);
  EXPECT_STREQ(token, "next");
  EXPECT_STREQ(rest, "");
}

// ---- the frame's first place and the UI font --------------------------------------------------

TEST(StartupGeometryTest, FrameIsTheScreenLessTheTaskBarInsetByFive) {
  struct Case {
    const char* what;
    SInt32 width, height;
    bool hasBar;
    ScreenRect bar;
    FramePlacement expected;
  };
  const Case cases[] = {
      {"no task bar", 1024, 768, false, {}, {5, 5, 1014, 758}},
      {"bottom, 30 high", 1024, 768, true, {0, 738, 1024, 768}, {5, 5, 1014, 728}},
      {"top", 1280, 1024, true, {0, 0, 1280, 40}, {5, 45, 1270, 974}},
      {"left", 1280, 1024, true, {0, 0, 60, 1024}, {65, 5, 1210, 1014}},
      {"right", 1280, 1024, true, {1220, 0, 1280, 1024}, {5, 5, 1210, 1014}},
      // Windows places the bar a few pixels past the screen's edges: still a whole edge.
      {"bottom, overhanging", 1024, 768, true, {-2, 736, 1026, 770}, {5, 5, 1014, 726}},
      // Not along a whole edge: nothing is cut.
      {"bottom, half wide", 1024, 768, true, {0, 738, 512, 768}, {5, 5, 1014, 758}},
      {"off the screen", 1024, 768, true, {0, 800, 1024, 830}, {5, 5, 1014, 758}},
      // A bar hiding all of the screen would leave nothing: ignored.
      {"covers everything", 800, 600, true, {0, 0, 800, 600}, {5, 5, 790, 590}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(InitialFramePlacement(c.width, c.height, c.hasBar ? &c.bar : nullptr), c.expected)
        << c.what;
  }
}

// A saved frame place stays while its caption can be grabbed on some screen; one left on a screen
// that is gone comes back whole onto the nearest.
TEST(StartupGeometryTest, SavedFramePlaceIsKeptWhereItsCaptionCanBeReached) {
  // Two screens side by side, the right one's task bar along its bottom; captions 19 high.
  const std::vector<ScreenRect> areas = {{0, 0, 1024, 768}, {1024, 0, 2304, 994}};
  struct Case {
    const char* what;
    FramePlacement saved, expected;
  };
  const Case cases[] = {
      {"inside the first", {100, 50, 600, 400}, {100, 50, 600, 400}},
      {"across both", {800, 100, 600, 400}, {800, 100, 600, 400}},
      {"mostly off the left, 64 pixels of caption left",
       {-536, 10, 600, 400},
       {-536, 10, 600, 400}},
      {"63 pixels of caption left", {-537, 10, 600, 400}, {0, 10, 600, 400}},
      {"caption above the top", {100, -20, 600, 400}, {100, 0, 600, 400}},
      {"below every screen", {100, 1200, 600, 400}, {100, 368, 600, 400}},
      {"where a third screen was, to the right", {2600, 300, 800, 600}, {1504, 300, 800, 600}},
      {"far off, larger than the nearest screen", {-5000, -4000, 1400, 900}, {0, 0, 1024, 768}},
      // A width near the 32-bit limit (a damaged file) does not overflow.
      {"huge", {30000, 100, 2147483000, 300}, {1024, 100, 1280, 300}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(KeepFrameOnScreen(c.saved, areas, 19), c.expected) << c.what;
  EXPECT_EQ(KeepFrameOnScreen({-5000, 0, 10, 10}, {}, 19), (FramePlacement{-5000, 0, 10, 10}))
      << "without a screen";
}

TEST(StartupGeometryTest, SubtractionFollowsWindowsRules) {
  const ScreenRect from{0, 0, 100, 100};
  EXPECT_EQ(SubtractScreenRect(from, {0, 0, 100, 100}), (ScreenRect{0, 0, 0, 0}));
  EXPECT_EQ(SubtractScreenRect(from, {-10, 90, 110, 200}), (ScreenRect{0, 0, 100, 90}));
  EXPECT_EQ(SubtractScreenRect(from, {20, 20, 30, 30}), from);  // a hole is no rectangle
  EXPECT_EQ(SubtractScreenRect(from, {0, 40, 100, 60}), from);  // a band through the middle
}

TEST(StartupGeometryTest, PalettesMoveIntoTheWorkAreaBelowTheMenuBar) {
  // A 1024 x 768 screen with a task bar of 30 at the bottom; the frame's menu bar ends at 48.
  const ScreenRect area{0, 0, 1024, 738};
  struct Case {
    const char* what;
    ScreenRect palette, expected;
  };
  const Case cases[] = {
      {"inside stays", {100, 80, 300, 200}, {100, 80, 300, 200}},
      {"past the right edge moves left", {857, 80, 1083, 300}, {798, 80, 1024, 300}},
      {"over the menu bar moves down", {117, 30, 543, 101}, {117, 48, 543, 119}},
      {"above and left of the screen", {-50, -20, 150, 100}, {0, 48, 200, 168}},
      {"past the bottom moves up", {10, 700, 110, 800}, {10, 638, 110, 738}},
      // Larger than the area: the top-left corner, with the caption and its close box, stays on it.
      {"wider and taller than the area", {200, 100, 1300, 1000}, {0, 48, 1100, 948}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PlacePaletteInWorkArea(c.palette, area, 48), c.expected) << c.what;
  // A work area that starts below the menu bar keeps its own top.
  EXPECT_EQ(PlacePaletteInWorkArea({0, 0, 10, 10}, {0, 60, 1024, 738}, 48),
            (ScreenRect{0, 60, 10, 70}));
}

// The standard palettes of a first start at their default corners on a 1024 x 768 screen (the
// tools at the left; tool options, colours and player at the right edge), with the sizes the
// program's palettes have: the tool options, taller than the default corners allow for, would lie
// over the colours and the player.
TEST(StartupGeometryTest, FirstStartPalettesGoToTheNearestFreeSpot) {
  auto at = [](SInt32 left, SInt32 top, SInt32 w, SInt32 h) {
    return ScreenRect{left, top, left + w, top + h};
  };
  auto apart = [](const std::vector<ScreenRect>& r, SInt32 gap) {
    for (size_t i = 0; i < r.size(); ++i)
      for (size_t j = i + 1; j < r.size(); ++j) {
        const ScreenRect grown{r[i].left - gap, r[i].top - gap, r[i].right + gap,
                               r[i].bottom + gap};
        if (ScreenRectsOverlap(grown, r[j])) return false;
      }
    return true;
  };
  struct Case {
    const char* what;
    ScreenRect area;
    std::vector<ScreenRect> wanted, expected;
  };
  const Case cases[] = {
      {"apart already: unchanged",
       {0, 0, 1024, 738},
       {at(7, 66, 98, 330), at(789, 66, 236, 140)},
       {at(7, 66, 98, 330), at(788, 66, 236, 140)}},
      {"1024 x 768: the colours under the tool options, the player beside them",
       {0, 0, 1024, 738},
       {at(7, 66, 98, 330), at(789, 66, 426, 215), at(789, 209, 236, 265), at(789, 264, 236, 135)},
       {at(7, 66, 98, 330), at(598, 66, 426, 215), at(788, 285, 236, 265), at(548, 285, 236, 135)}},
      {"1280 x 1024",
       {0, 0, 1280, 994},
       {at(7, 66, 98, 330), at(1045, 66, 426, 215), at(1045, 209, 236, 265),
        at(1045, 264, 236, 135)},
       {at(7, 66, 98, 330), at(854, 66, 426, 215), at(1044, 285, 236, 265),
        at(804, 285, 236, 135)}},
  };
  for (const Case& c : cases) {
    const std::vector<ScreenRect> placed = ArrangePalettesApart(c.wanted, c.area, 48, 4);
    EXPECT_EQ(placed, c.expected) << c.what;
    EXPECT_TRUE(apart(placed, 4)) << c.what;
  }
  // Where there is no free spot left, the one overlapping least.
  const std::vector<ScreenRect> crowded =
      ArrangePalettesApart({at(0, 0, 300, 300), at(0, 0, 300, 300)}, {0, 0, 400, 400}, 0, 4);
  EXPECT_EQ(crowded[0], at(0, 0, 300, 300));
  EXPECT_EQ(crowded[1], at(100, 100, 300, 300));  // into the far corner
}

// A new project window at the bottom left moves right past the palettes over its caption, as long
// as it stays inside the area.
TEST(StartupGeometryTest, ANewWindowsCaptionIsKeptClearOfThePalettes) {
  const ScreenRect area{2, 42, 1022, 766}, bin{6, 381, 287, 762};
  const ScreenRect tools{7, 66, 123, 397}, info{200, 300, 350, 390}, low{7, 500, 123, 700};
  struct Case {
    const char* what;
    std::vector<ScreenRect> palettes;
    ScreenRect expected;
  };
  const Case cases[] = {
      {"none", {}, bin},
      {"one over its body only", {low}, bin},
      {"the tools over its caption's left end", {tools}, {127, 381, 408, 762}},
      {"then another where it moved to", {tools, info}, {354, 381, 635, 762}},
      {"one that reaches the right end: where it was", {{0, 380, 900, 390}}, bin},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PlaceCaptionClear(bin, 23, c.palettes, area, 4), c.expected) << c.what;
}

TEST(StartupGeometryTest, UIFontHeightFromTheScreensPixelsPerInch) {
  struct Case {
    SInt32 dpi, height;
  };
  const Case cases[] = {{72, 0}, {96, 0}, {99, 0}, {100, -13}, {120, -11}, {144, -9}, {192, -7}};
  for (const Case& c : cases) EXPECT_EQ(UIFontHeightForDpi(c.dpi), c.height) << c.dpi << " dpi";
}

// ---- single instance ----------------------------------------------------------------------------

TEST(SingleInstanceTest, OnlyATimedOutWaitEndsTheStart) {
  EXPECT_TRUE(StartGoesOnAfterMutexWait(MutexWaitResult::Acquired));
  EXPECT_TRUE(StartGoesOnAfterMutexWait(MutexWaitResult::Abandoned));
  EXPECT_TRUE(StartGoesOnAfterMutexWait(MutexWaitResult::Failed));
  EXPECT_FALSE(StartGoesOnAfterMutexWait(MutexWaitResult::TimedOut));
  EXPECT_EQ(kInstanceMutexWaitMs, 10000u);
  EXPECT_EQ(kForwardSendTimeoutMs, 10000u);
  EXPECT_EQ(kForwardDataKind, FourCC("zaz "));
}

TEST(SingleInstanceTest, ForwardedBytesAreTheFullPathsQuotedAndATerminator) {
  const std::vector<char> empty = MakeForwardedCommandLine("");
  ASSERT_EQ(empty.size(), 1u);
  EXPECT_EQ(empty[0], '\0');
  EXPECT_EQ(MakeForwardedCommandLine(nullptr).size(), 1u);
  EXPECT_EQ(MakeForwardedCommandLine("   ").size(), 1u);
  // Relative paths are taken from the second start's folder, which the first does not share.
  const std::string a = MakeAbsolutePath("a.cpj"), bc = MakeAbsolutePath("b c.mov");
  ASSERT_NE(a, "a.cpj");
  const std::vector<char> two = MakeForwardedCommandLine("a.cpj   \"b c.mov\"");
  EXPECT_EQ(two.back(), '\0');
  const std::string sent(two.data());
  EXPECT_EQ(sent, "\"" + a + "\" \"" + bc + "\"");
  EXPECT_EQ(two.size(), sent.size() + 1);
  // The first instance takes the same paths back out of it.
  EXPECT_EQ(SplitCommandLinePaths(sent.c_str()), (std::vector<std::string>{a, bc}));
  const std::string full = MakeAbsolutePath("x.cpj");
  EXPECT_EQ(std::string(MakeForwardedCommandLine(("\"" + full + "\"").c_str()).data()),
            "\"" + full + "\"");
}

TEST(SingleInstanceTest, ReceiverCopiesByByteCountAndTerminatesItself) {
  struct Case {
    const char* what;
    std::vector<char> bytes;
    size_t count;
    std::string expected;
  };
  const Case cases[] = {
      {"terminated", {'a', 'b', '\0'}, 3, "ab"},
      {"empty, count 1", {'\0'}, 1, ""},
      {"count 0", {'x'}, 0, ""},
      // A sender that left the terminator out: the copy ends at the count, not after it.
      {"unterminated", {'p', 'a', 't', 'h', 'X', 'X'}, 4, "path"},
      {"zero inside", {'a', '\0', 'b', '\0'}, 4, "a"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReceiveForwardedCommandLine(c.bytes.data(), c.count), c.expected) << c.what;
  }
  EXPECT_EQ(ReceiveForwardedCommandLine(nullptr, 5), "");
}

TEST(SingleInstanceTest, PendingCommandLinesComeOutOldestFirstAndOnce) {
  PendingCommandLines pending;
  EXPECT_TRUE(pending.IsEmpty());
  pending.Add("first");
  pending.Add("");
  pending.Add("third");
  EXPECT_EQ(pending.Count(), 3u);
  EXPECT_EQ(pending.TakeAll(), (std::vector<std::string>{"first", "", "third"}));
  EXPECT_TRUE(pending.IsEmpty());
  EXPECT_TRUE(pending.TakeAll().empty());
}

// ---- application-wide values ------------------------------------------------------------------

TEST(AppStateTest, StartingValuesAndAccessors) {
  SetOverlayOpacity(80);
  SetWaitCursorShown(true);
  SetStrokeRecording(true);
  SetFloatingPalettesShown(false);
  ResetApplicationState();
  EXPECT_FALSE(IsWaitCursorShown());
  EXPECT_FALSE(IsStrokeRecordingOn());
  EXPECT_EQ(GetOverlayOpacity(), 50);
  EXPECT_EQ(GetSplineDrawMode(), 1);
  EXPECT_TRUE(AreFloatingPalettesShown());
  EXPECT_EQ(GetUntitledCounter(), 1);
  EXPECT_EQ(GetWindowCascadeCounter(), 0);
  RGBColor c{1, 2, 3};
  GetPaintColor(c);
  EXPECT_EQ(c.red, 40000);
  EXPECT_EQ(c.green, 40000);
  EXPECT_EQ(c.blue, 40000);
  GetSecondPaintColor(c);
  EXPECT_EQ(c.red + c.green + c.blue, 0);

  SetPaintColor(RGBColor{1, 2, 65535});
  GetPaintColor(c);
  EXPECT_EQ(c.red, 1);
  EXPECT_EQ(c.green, 2);
  EXPECT_EQ(c.blue, 65535);
  SetWaitCursorShown(true);
  EXPECT_TRUE(IsWaitCursorShown());
  ResetApplicationState();
}

TEST(AppStateTest, UntitledNamesCountUpAndNeverGoBack) {
  ResetApplicationState();
  Str255 name;
  for (int n = 1; n <= 3; ++n) {
    MakeUntitledName(name);
    EXPECT_EQ(PStrToStdString(name), "Untitled-" + std::to_string(n));
  }
  EXPECT_EQ(GetUntitledCounter(), 4);
  ResetWindowCascadeCounter();  // a new project or bin resets the cascade, not the names
  MakeUntitledName(name);
  EXPECT_EQ(PStrToStdString(name), "Untitled-4");
  ResetApplicationState();
}

TEST(AppStateTest, CascadePositions) {
  struct Case {
    SInt32 width, height, n;
    SInt16 h, v;
  };
  const Case cases[] = {
      {1024, 768, 0, 60, 30},   {1024, 768, 1, 70, 50},
      {1024, 768, 96, 60, 510}, {1024, 768, 35, 410, 730},
      {1024, 768, 36, 420, 30}, {50, 20, 7, 60, 30},  // too small: one place
  };
  for (const Case& c : cases) {
    const Point p = CascadePosition(c.width, c.height, c.n);
    EXPECT_EQ(p.h, c.h) << c.width << "x" << c.height << " n=" << c.n;
    EXPECT_EQ(p.v, c.v) << c.width << "x" << c.height << " n=" << c.n;
  }
}

// ---- key state ----------------------------------------------------------------------------------

class FakeKeys : public ToolboxKeySource {
 public:
  void GetKeys(KeyMap keys) override { FillKeyMapFromVirtualKeys(this, keys); }
  bool IsKeyDown(int virtualKey) override {
    for (int k : down)
      if (k == virtualKey) return true;
    return false;
  }
  bool IsKeyToggled(int virtualKey) override {
    return virtualKey == kVirtualKeyCapsLock && capsLock;
  }
  std::vector<int> down;
  bool capsLock = false;
};

class KeyStateTest : public ::testing::Test {
 protected:
  void SetUp() override { SetToolboxKeySource(&keys); }
  void TearDown() override { SetToolboxKeySource(nullptr); }
  FakeKeys keys;
};

TEST_F(KeyStateTest, EachTestReadsItsOwnKey) {
  struct Case {
    const char* name;
    int virtualKey;
    bool (*test)();
  };
  const Case cases[] = {
      {"Alt", kVirtualKeyAlt, IsAltKeyDown},          {"Shift", kVirtualKeyShift, IsShiftKeyDown},
      {"Ctrl", kVirtualKeyControl, IsControlKeyDown}, {"Space", kVirtualKeySpace, IsSpaceKeyDown},
      {"Escape", kVirtualKeyEscape, IsEscapeKeyDown},
  };
  for (const Case& pressed : cases) {
    keys.down = {pressed.virtualKey};
    for (const Case& tested : cases) {
      EXPECT_EQ(tested.test(), &tested == &pressed)
          << pressed.name << " down, testing " << tested.name;
    }
  }
  keys.down.clear();
  for (const Case& c : cases) EXPECT_FALSE(c.test()) << c.name;
}

TEST_F(KeyStateTest, CapsLockIsTheToggleNotTheKey) {
  keys.capsLock = true;
  EXPECT_TRUE(IsCapsLockOn());
  keys.down = {kVirtualKeyCapsLock};
  keys.capsLock = false;
  EXPECT_FALSE(IsCapsLockOn());
}

TEST_F(KeyStateTest, KeyMapBitsByToolboxKeyCode) {
  keys.down = {'A', kVirtualKeyEscape};  // Toolbox codes 0x00 and 0x35
  EXPECT_TRUE(IsKeyDownInKeyMap(0x00));
  EXPECT_TRUE(IsKeyDownInKeyMap(0x35));
  EXPECT_FALSE(IsKeyDownInKeyMap(0x01));
  EXPECT_FALSE(IsKeyDownInKeyMap(0x34));
  EXPECT_FALSE(IsKeyDownInKeyMap(-1));
  EXPECT_FALSE(IsKeyDownInKeyMap(128));
}

// ---- byte helpers -------------------------------------------------------------------------------

TEST(ToolboxHelpersTest, FillBytesSetsExactlyTheBytesAsked) {
  struct Case {
    SInt32 count;
    size_t offset;  // from an aligned start
  };
  const Case cases[] = {{0, 0},  {1, 1},  {15, 1},  {16, 0}, {16, 3},
                        {64, 0}, {67, 1}, {131, 2}, {200, 3}};
  for (const Case& c : cases) {
    alignas(8) UInt8 buffer[256];
    std::memset(buffer, 0xCC, sizeof buffer);
    FillBytes(buffer + c.offset, c.count, 0x5A);
    for (size_t i = 0; i < sizeof buffer; ++i) {
      const bool inside = i >= c.offset && i < c.offset + size_t(c.count);
      ASSERT_EQ(buffer[i], inside ? 0x5A : 0xCC)
          << "count " << c.count << " at +" << c.offset << ", byte " << i;
    }
  }
  UInt8 some[4] = {1, 2, 3, 4};
  ZeroBytes(some, 3);
  EXPECT_EQ(some[0] + some[1] + some[2], 0);
  EXPECT_EQ(some[3], 4);
}

TEST(ToolboxHelpersTest, FillBytesRefusesANegativeCount) {
  UInt8 byte = 7;
  try {
    FillBytes(&byte, -1, 0);
    FAIL() << "no exception";
  } catch (const LException& e) {
    EXPECT_EQ(e.GetErrorCode(), -1);
    EXPECT_STREQ(e.what(), "fill bytes: count -1, at least 0 needed");
  }
  EXPECT_EQ(byte, 7);
}

TEST(ToolboxHelpersTest, HandlesEqualComparesSizeAndBytes) {
  Handle a = NewHandle(0), b = NewHandle(0);
  Handle c = NewHandle(3), d = NewHandle(3), e = NewHandle(4);
  std::memcpy(*c, "abc", 3);
  std::memcpy(*d, "abc", 3);
  std::memcpy(*e, "abcd", 4);
  EXPECT_TRUE(HandlesEqual(a, b));
  EXPECT_TRUE(HandlesEqual(c, c));
  EXPECT_TRUE(HandlesEqual(c, d));
  EXPECT_FALSE(HandlesEqual(c, e));
  EXPECT_FALSE(HandlesEqual(c, nullptr));
  EXPECT_FALSE(HandlesEqual(nullptr, nullptr));
  (*d)[2] = 'x';
  EXPECT_FALSE(HandlesEqual(c, d));
  for (Handle h : {a, b, c, d, e}) DisposeHandle(h);
}

}  // namespace

TEST(DialogPreviewTest, TheFullButtonFlipsTheImageViewAndASecondPressPutsItBack) {
  SPaneInfo info;
  info.width = 20;
  info.height = 20;
  GWorldView view(info);
  ToggleDialogPreviewFlag(view);
  EXPECT_TRUE(view.IsSecondImageShown());
  ToggleDialogPreviewFlag(view);
  EXPECT_FALSE(view.IsSecondImageShown());
}
