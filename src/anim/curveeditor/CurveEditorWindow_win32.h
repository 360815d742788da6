// A curve editor window: a document window whose client area is one curve pane, drawn with
// OpenGL (GLDrawContext) in a child window, or without it through QuickDraw (QDDrawContext into
// an offscreen world the window paints from), in the window itself. A press tracks the mouse
// itself until the button goes up, as a person drags, as the current tool (keys 1, 2 and 3)
// takes it: the select tool drags a key or tangent handle under it, elsewhere it selects keys by
// marquee, Ctrl making it the add-keyframe tool and the space bar held the hand tool; the
// add-keyframe tool adds a key on a curve or deletes the key under the pointer; the hand tool
// pans. Delete or Backspace deletes the selected keys. A status caption under the pane names the
// parameter whose curve was last shown or pressed. Each edit's one undo action is posted when
// the button is released, then `changed` runs so the parameter's other views follow. The close
// box hides the window; it goes when the object does.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>

#include "anim/curveeditor/CurveView.h"
#include "platform/classlib/LPane.h"

class CurveEditorWindow {
 public:
  // The status caption's strip under the pane, in pixels.
  static constexpr int kCaptionHeight = 16;

  // Posts through PostUndoAction unless `post` is given; the parameter's view is fitted to its
  // keys. With an MDI client (the program's frame has one) the window is one of its documents;
  // left and top are then in the client's coordinates.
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
  // Shows the parameter too (once) and fits the view to every shown curve's keys.
  void ShowParameter(KeyframedParameter& parameter);
  // The pane pixel (origin bottom-left) of a screen point, and back.
  FloatPoint ScreenToPane(POINT screen) const;
  POINT PaneToScreen(FloatPoint pane) const;
  // Draws the pane now.
  void DrawPane();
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
