// The edit field subclass procedure on a real native edit, under Wine.
#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <string>

#include "win32/EditSubclass_win32.h"

namespace {

struct Field final : EditFieldHost {
  HWND edit = nullptr;
  std::function<bool(const EventRecord&)> onKey;
  bool exposed = true, attachmentsAllow = true;
  int keys = 0, draws = 0, becomes = 0, stops = 0, places = 0, clickCounts = 0, clicks = 0;
  bool focusFlagSeen = false;

  bool EditHandleKeyPress(const EventRecord& e) override {
    ++keys;
    return onKey ? onKey(e) : false;
  }
  void EditBecomeTarget() override {
    ++becomes;
    focusFlagSeen = IsFocusChanging();
  }
  void EditStopBeingTarget() override { ++stops; }
  bool EditIsExposed() override { return exposed; }
  void EditPlaceNativeWindow() override { ++places; }
  void EditDraw() override { ++draws; }
  void EditUpdateClickCount(const EventRecord&) override { ++clickCounts; }
  bool EditExecuteClickAttachments(const EventRecord&) override { return attachmentsAllow; }
  void EditClick(const EventRecord&) override { ++clicks; }
};

class EditSubclassTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // One visible parent for the program (a hidden window keeps no update region to test, and Wine
    // takes seconds to unmap a visible one, so it is left for the process's end).
    static HWND shared = CreateWindowExA(0, "STATIC", "", WS_POPUP | WS_VISIBLE, 0, 300, 200, 100,
                                         nullptr, nullptr, nullptr, nullptr);
    parent = shared;
    field.edit = CreateWindowExA(0, "EDIT", "", WS_CHILD | WS_VISIBLE, 5, 5, 150, 20, parent,
                                 nullptr, nullptr, nullptr);
    ASSERT_NE(field.edit, nullptr);
    InstallEditSubclass(field.edit, &field);
  }
  void TearDown() override {
    if (IsWindow(field.edit)) {
      RemoveEditSubclassHost(field.edit);
      DestroyWindow(field.edit);
    }
  }
  std::string Text() {
    char buffer[64] = {0};
    GetWindowTextA(field.edit, buffer, sizeof(buffer));
    return buffer;
  }
  HWND parent = nullptr;
  Field field;
};

TEST_F(EditSubclassTest, AnAcceptedCharacterReachesTheEditExactlyOnce) {
  field.onKey = [&](const EventRecord& e) {
    SendMessageA(field.edit, WM_CHAR, WPARAM(e.message), 0);  // the field forwards what it accepts
    return false;
  };
  SendMessageA(field.edit, WM_CHAR, 'a', 0);
  EXPECT_EQ(Text(), "a");
  field.onKey = [&](const EventRecord& e) {  // accepted and handled
    SendMessageA(field.edit, WM_CHAR, WPARAM(e.message), 0);
    return true;
  };
  SendMessageA(field.edit, WM_CHAR, 'b', 0);
  EXPECT_EQ(Text(), "ab");
  EXPECT_EQ(field.draws, 1);
  field.onKey = nullptr;  // declined, not forwarded: the edit types it itself
  SendMessageA(field.edit, WM_CHAR, 'c', 0);
  EXPECT_EQ(Text(), "abc");
  EXPECT_EQ(field.keys, 3);
}

TEST_F(EditSubclassTest, AKeyTheCommanderChainHandlesNeverReachesTheEdit) {
  field.onKey = [](const EventRecord& e) { return e.message == '\r'; };
  SendMessageA(field.edit, WM_CHAR, 'x', 0);
  SendMessageA(field.edit, WM_CHAR, '\r', 0);
  EXPECT_EQ(Text(), "x");
  EXPECT_EQ(field.draws, 1);
}

TEST_F(EditSubclassTest, AKeyThatClosesTheFieldAnswersZeroAndTheNextFieldWorks) {
  field.onKey = [&](const EventRecord&) {
    RemoveEditSubclassHost(field.edit);  // the window closes: the field clears its data first
    DestroyWindow(field.edit);
    return true;
  };
  EXPECT_EQ(SendMessageA(field.edit, WM_CHAR, 'q', 0), 0);
  Field other;
  other.edit =
      CreateWindowExA(0, "EDIT", "", WS_CHILD, 5, 40, 150, 20, parent, nullptr, nullptr, nullptr);
  InstallEditSubclass(other.edit, &other);
  SendMessageA(other.edit, WM_CHAR, 'z', 0);
  char buffer[8] = {0};
  GetWindowTextA(other.edit, buffer, sizeof(buffer));
  EXPECT_STREQ(buffer, "z");
  EXPECT_EQ(other.keys, 1);
  RemoveEditSubclassHost(other.edit);
  DestroyWindow(other.edit);
}

TEST_F(EditSubclassTest, HiddenFieldPaintsNothingAndExposedOneIsPlacedFirst) {
  field.exposed = false;
  EXPECT_EQ(SendMessageA(field.edit, WM_ERASEBKGND, 0, 0), 1);
  EXPECT_EQ(field.places, 0);
  field.exposed = true;
  SendMessageA(field.edit, WM_NCPAINT, 1, 0);
  EXPECT_EQ(field.places, 1);
}

TEST_F(EditSubclassTest, ADecliningAttachmentKeepsTheClickFromTheEdit) {
  SetWindowTextA(field.edit, "hello");
  SendMessageA(field.edit, EM_SETSEL, 5, 5);
  field.attachmentsAllow = false;
  EXPECT_EQ(SendMessageA(field.edit, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 5)), 0);
  DWORD start = 0, end = 0;
  SendMessageA(field.edit, EM_GETSEL, WPARAM(&start), LPARAM(&end));
  EXPECT_EQ(start, 5u);  // caret untouched
  EXPECT_EQ(field.clickCounts, 1);
  EXPECT_EQ(field.clicks, 0);
  field.attachmentsAllow = true;
  SendMessageA(field.edit, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 5));
  SendMessageA(field.edit, WM_LBUTTONUP, 0, MAKELPARAM(2, 5));
  EXPECT_EQ(field.clicks, 1);
  SendMessageA(field.edit, EM_GETSEL, WPARAM(&start), LPARAM(&end));
  EXPECT_LT(start, 5u);  // the edit placed the caret
}

TEST_F(EditSubclassTest, FocusChangesRunTheTargetOperationsUnderTheFlag) {
  SetPropA(field.edit, kEditDrawColorProp, HANDLE(1));
  ValidateRect(field.edit, nullptr);
  SendMessageA(field.edit, WM_SETFOCUS, 0, 0);
  EXPECT_EQ(field.becomes, 1);
  EXPECT_TRUE(field.focusFlagSeen);
  EXPECT_FALSE(field.IsFocusChanging());
  RECT update;
  EXPECT_TRUE(GetUpdateRect(field.edit, &update, FALSE));  // repainted whole
  EXPECT_EQ(update.right - update.left, 150);
  SendMessageA(field.edit, WM_KILLFOCUS, 0, 0);
  EXPECT_EQ(field.stops, 1);
  RemovePropA(field.edit, kEditDrawColorProp);
}

TEST_F(EditSubclassTest, UnknownUserDataAnswersZeroAndNoneGoesStraightThrough) {
  int notAField = 0;
  SetWindowLongPtrA(field.edit, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&notAField));
  EXPECT_EQ(SendMessageA(field.edit, WM_CHAR, 'k', 0), 0);
  EXPECT_EQ(Text(), "");
  RemoveEditSubclassHost(field.edit);
  SendMessageA(field.edit, WM_CHAR, 'k', 0);
  EXPECT_EQ(Text(), "k");
  EXPECT_EQ(field.keys, 0);
}

}  // namespace
