// The curve editor's tool cursors by what lies under the pointer, in the real program under Wine
// with its pane drawn without OpenGL (the preference's default): a project whose composition holds
// one layer with two opacity keys is opened and Windows > Curve Editor shows the opacity curve.
// The cursor the system shows (GetCursorInfo) over the pane is the tool's, not the window's arrow:
// the select tool's pointer; the add-keyframe tool's (key 2) remove cursor over a key, add cursor
// over the curve and pen elsewhere; the hand tool's (key 3) hand. Under Wine another program's
// cursor is told apart by its handle; the program makes one cursor per resource, so a cursor shown
// again is one handle again (build/curvecursor-*.png).
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "tests/anim/curveeditor/CurveEditorSession_win32.h"
#include "tests/app/core/OwnDesktop_win32.h"
#include "tests/app/core/ShownCursor_win32.h"
#include "timeline/TimelineWindow_win32.h"

namespace {

using namespace curvesession;

constexpr char kDesktopName[] = "VistrelCurveCursor";

class CurveCursorProgram : public CurveEditorSession {
 protected:
  void SetUp() override {
    SessionName() = "curvecursor";
    CurveEditorSession::SetUp();
  }
};

TEST_F(CurveCursorProgram, ToolCursorsFollowWhatLiesUnderThePointerWithoutOpenGL) {
  // The composition at frame 11, so that the time marker is clear of the first key.
  ASSERT_TRUE(WriteProject("cursor.cpj", false, 11));
  Start("cursor.cpj");
  ASSERT_NE(
      WaitFor(
          [this] { return FindChildTitled(FindChildOfClass(mFrame, "MDICLIENT"), "cursor.cpj"); },
          20000),
      nullptr)
      << "the project did not open";
  HWND editor = OpenCurveEditor(true);
  ASSERT_NE(editor, nullptr) << "Windows > Curve Editor opened no curve editor";
  const std::vector<POINT> keys = WaitForTwoKeys(editor);
  ASSERT_EQ(keys.size(), 2u) << "the curve editor does not show the two keys";
  // Frame 6, a quarter of the way from the first key (frame 1) to the second (frame 21), lies on
  // the straight curve; the editor takes a point at the start of the frame it is in, so it goes
  // 2 pixels into that frame. Well above or below it is the bare pane.
  const POINT onCurve{keys[0].x + (keys[1].x - keys[0].x) / 4 + 2,
                      keys[0].y + (keys[1].y - keys[0].y) / 4};
  const POINT bare{onCurve.x, onCurve.y > kPaneHeight / 2 ? onCurve.y - 70 : onCurve.y + 70};
  // The window's own arrow, over its list beside the pane.
  POINT list{40, 60};
  ClientToScreen(editor, &list);
  const HCURSOR arrow = CursorAt(list);

  const HCURSOR pointer = CursorAt(OnScreen(editor, bare));
  EXPECT_NE(pointer, arrow) << "the select tool shows the window's arrow over the pane";
  EXPECT_EQ(CursorAt(OnScreen(editor, keys[0])), pointer) << "the select tool over a key";

  Chord({'2'});
  const HCURSOR overKey = CursorAt(OnScreen(editor, keys[1]));
  const HCURSOR overCurve = CursorAt(OnScreen(editor, onCurve));
  const HCURSOR pen = CursorAt(OnScreen(editor, bare));
  Shot("add-keyframe");
  EXPECT_NE(overKey, overCurve)
      << "the add-keyframe tool shows one cursor over a key and the curve";
  EXPECT_NE(overCurve, pen) << "the add-keyframe tool shows one cursor over the curve and off it";
  EXPECT_NE(overKey, pen);
  for (HCURSOR c : {overKey, overCurve, pen}) {
    EXPECT_NE(c, arrow);
    EXPECT_NE(c, pointer);
  }
  EXPECT_EQ(CursorAt(OnScreen(editor, keys[0])), overKey) << "the other key";

  Chord({'3'});
  const HCURSOR hand = CursorAt(OnScreen(editor, onCurve));
  for (HCURSOR c : {arrow, pointer, overKey, overCurve, pen}) EXPECT_NE(hand, c);
  EXPECT_EQ(CursorAt(OnScreen(editor, bare)), hand) << "the hand tool's cursor is one everywhere";
  EXPECT_EQ(CursorAt(list), arrow) << "off the pane the window's arrow again";
}

}  // namespace

int main(int argc, char** argv) {
  return RunTestsOnOwnDesktop(kDesktopName, kDesktopSize, argc, argv);
}
