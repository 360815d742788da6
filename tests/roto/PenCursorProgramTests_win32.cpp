// The Pen's cursor by what lies under the pointer, in the real program under Wine on a desktop of
// its own: over a clip window's canvas with the rotospline tool, the cursor the program shows
// (GetCursorInfo) is the pointer before there is a curve, the pen's over the bare frame and the
// closing pen's over the first point of an open curve, Add Point's over the closed curve's outline
// and the pointer off it, Subtract Point's over a point and the pointer between points. Under Wine
// another program's cursor can be told apart by its handle but not read; the program makes one
// cursor per resource, so one cursor shown again is one handle again (build/pen-cursor-*.png).
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "tests/app/core/OwnDesktop_win32.h"
#include "tests/app/core/ShownCursor_win32.h"
#include "tests/roto/RotosplineSession_win32.h"

namespace {

using namespace rotosession;

constexpr char kDesktopName[] = "VistrelPenCursor";

class PenCursorUnderWine : public RotosplineSession {
 protected:
  void SetUp() override {
    SessionName() = "pen-cursor";
    RotosplineSession::SetUp();
  }
};

TEST_F(PenCursorUnderWine, ThePenCursorFollowsWhatLiesUnderThePointer) {
  OpenWindowsWithTheCurveTool();
  if (HasFatalFailure()) return;
  auto onClip = [this](int x, int y) { return POINT{image.left + x, image.top + y}; };
  const POINT corners[4] = {onClip(20, 15), onClip(60, 15), onClip(60, 45), onClip(20, 45)};

  // Draw Path before there is a curve: the pointer over the frame.
  const HCURSOR pointer = CursorAt(onClip(40, 30));
  ASSERT_NE(pointer, nullptr);
  for (int i = 0; i < 3; ++i) SteadyClick(corners[i].x, corners[i].y);
  // An open curve: the pen over the frame, the closing pen over its first point.
  const HCURSOR pen = CursorAt(onClip(40, 50));
  EXPECT_NE(pen, pointer) << "drawing an open curve shows the pointer";
  const HCURSOR closing = CursorAt(corners[0]);
  EXPECT_NE(closing, pen) << "the first point of the open curve shows the plain pen";
  EXPECT_NE(closing, pointer);
  EXPECT_EQ(CursorAt(onClip(40, 50)), pen) << "the frame away from the curve";
  Png("closing-pen");
  SteadyClick(corners[3].x, corners[3].y);
  SteadyClick(corners[0].x, corners[0].y);
  ASSERT_NEAR(Width(WaitForRed(compWindow, 40, 30)), 40, 1) << "the rectangle did not close";

  // Add Point (key 4): its cursor over the outline, between the corners; the pointer off it.
  Activate(clipWindow);
  Chord({'4'});
  const HCURSOR add = CursorAt(onClip(40, 15));
  EXPECT_NE(add, pointer) << "the outline shows no Add Point cursor";
  EXPECT_NE(add, pen);
  EXPECT_NE(add, closing);
  EXPECT_EQ(CursorAt(onClip(40, 30)), pointer) << "inside the curve, off its outline";
  EXPECT_EQ(CursorAt(onClip(60, 30)), add) << "the right edge";
  Png("add-over-outline");

  // Subtract Point (key 5): its cursor over a corner, the pointer between corners.
  Chord({'5'});
  const HCURSOR subtract = CursorAt(corners[1]);
  EXPECT_NE(subtract, pointer) << "a point shows no Subtract Point cursor";
  EXPECT_NE(subtract, add);
  EXPECT_NE(subtract, pen);
  EXPECT_EQ(CursorAt(onClip(40, 15)), pointer) << "the outline between points takes none away";
  EXPECT_EQ(CursorAt(corners[2]), subtract) << "another corner";

  // Back in Add Point the outline shows the same cursor as before.
  Chord({'4'});
  EXPECT_EQ(CursorAt(onClip(40, 45)), add) << "the bottom edge";
}

}  // namespace

int main(int argc, char** argv) {
  return RunTestsOnOwnDesktop(kDesktopName, kDesktopSize, argc, argv);
}
