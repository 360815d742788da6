// A curve editor window: a document window with the tool strip (select, add-keyframe, hand and
// magnify tools; keys 1 to 4), the list of shown parameters on the left (an eye that hides a
// parameter's curves, a colour button, its name and value; a click selects its curves), the
// graph pane and, under them, the Clear, frames and velocity buttons and the status caption.
// The pane is drawn with OpenGL (GLDrawContext) in a child window, or without it through
// QuickDraw (QDDrawContext into an offscreen world the window paints from), in the window
// itself. A press in the pane tracks the mouse itself until the button goes up, as a person
// drags: on the time or value axis it stretches that axis; elsewhere the tool acting (the one on,
// or the one its modifiers name) takes it: the select tool drags a key or tangent handle under it,
// elsewhere it selects keys by marquee; the add-keyframe tool adds a key on a curve or deletes
// the key under the pointer; the hand tool pans (Shift keeps to one axis); the magnify tool
// zooms in about the press (Alt: out). Delete or Backspace deletes the selected keys; f, s, d,
// v, r and Ctrl+= / Ctrl+- act as the buttons and zooms. Each edit's one undo action is posted
// when the button is released, then `changed` runs so the parameter's other views follow. A
// parameter row dragged from the timeline and dropped on the list or the graph adds its
// parameter. The close box hides the window; it goes when the object does.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>

#include "anim/curveeditor/CurveEditorKeys.h"
#include "anim/curveeditor/CurveItemTable.h"
#include "anim/curveeditor/CurveView.h"
#include "platform/classlib/LPane.h"

class CurveEditorWindow {
 public:
  // Where the graph pane sits in the window's client area: the list and tool strip take the
  // left, the buttons and the status caption the strip under it.
  static constexpr int kPaneLeft = 220, kPaneTop = 10, kRightMargin = 15, kBottomMargin = 15;

  // Posts through PostUndoAction unless `post` is given; the parameter's view is fitted to its
  // keys. `width` and `height` are the graph pane's; the window is as much larger as its other
  // panes need. With an MDI client (the program's frame has one) the window is one of its
  // documents; left and top are then in the client's coordinates.
  CurveEditorWindow(KeyframedParameter& parameter, int left, int top, int width, int height,
                    std::function<void(UndoAction*)> post = {}, bool openGL = true,
                    HWND mdiClient = nullptr, std::function<void()> changed = {});
  ~CurveEditorWindow();
  CurveEditorWindow(const CurveEditorWindow&) = delete;
  CurveEditorWindow& operator=(const CurveEditorWindow&) = delete;

  HWND GetWindow() const;
  // The window that shows the pane: the OpenGL child, or the window itself without OpenGL.
  HWND GetPaneWindow() const;
  CurveView& GetView();
  // False without OpenGL, or when no OpenGL rendering context could be made on this display.
  bool HasOpenGL() const;
  // Shows the parameter too, with a row and the next of the editor's colours, and fits the view
  // to it; a parameter shown already is selected and fitted to.
  void ShowParameter(KeyframedParameter& parameter);
  const CurveItemTable& GetTable() const;
  // The client rectangle of a part: the list's row `row` (its eye at x 4, colour button at 29),
  // a tool button, or one of the buttons 'fitC', 'Sync', 'RemC', 'DecC', 'VelC'.
  RECT RowRect(int row) const;
  RECT ToolButtonRect(CurveToolId tool) const;
  RECT ButtonRect(OSType button) const;
  CurveToolId GetTool() const;
  // The composition the editor follows (none allowed; one followed already changes nothing):
  // each time change it broadcasts (17500) draws the marker again, and on taking it the time
  // axis shows its span, from `startSeconds` to `endSeconds` (half a second at least).
  void FollowComposition(LBroadcaster* composition, double startSeconds, double endSeconds);
  LBroadcaster* GetFollowedComposition() const;
  // The composition's current time the marker shows (read at each drawing), what a marker drag
  // sets it to (on release, or live while Alt is held), and the composition's span in seconds.
  void SetTimeHooks(std::function<double()> current, std::function<void(double)> setCurrent,
                    std::function<void(double*, double*)> span);
  // The time range the timeline window shows, in seconds, which Sync ('s') fits the time axis
  // to; false while there is no timeline of the composition.
  void SetTimelineSpan(std::function<bool(double*, double*)> visible);
  // The pane pixel (origin bottom-left) of a screen point, and back.
  FloatPoint ScreenToPane(POINT screen) const;
  POINT PaneToScreen(FloatPoint pane) const;
  // Draws the pane now.
  void DrawPane();
  // How a parameter dragged from the timeline (flavour 'parM', its id) is found: a drop on the
  // list or the graph shows it as ShowParameter does. Without a finder no drop is taken.
  void SetParameterFinder(CurveParameterFinder finder);
  // How the status caption names a parameter; without it the caption stays empty.
  void SetCaptionNamer(std::function<std::string(const KeyframedParameter&)> namer);
  const std::string& GetCaption() const;
  // A right-button press goes here instead of to the tools (whereLocal in the pane's pixels, v
  // down); the pane is drawn again after it. Without a handler the press does nothing.
  void SetContextClickHandler(std::function<void(const SMouseDownEvent&)> handler);

 private:
  class Pane;
  std::unique_ptr<Pane> mPane;
};
