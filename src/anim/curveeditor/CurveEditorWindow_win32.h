// A curve editor window: a top-level window whose client area is one curve pane drawn with
// OpenGL (GLDrawContext). A press tracks the mouse itself until the button goes up, as a person
// drags: on a key or tangent handle it drags that, elsewhere it selects keys by marquee; Ctrl
// adds a key on a curve or deletes the key under the pointer; with the space bar held it pans;
// Delete or Backspace deletes the selected keys.
// Each edit's one undo action is posted when the button is released.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>

#include "anim/curveeditor/CurveView.h"

class CurveEditorWindow {
 public:
  // Posts through PostUndoAction unless `post` is given; the parameter's view is fitted to its
  // keys.
  CurveEditorWindow(KeyframedParameter& parameter, int left, int top, int width, int height,
                    std::function<void(UndoAction*)> post = {});
  ~CurveEditorWindow();
  CurveEditorWindow(const CurveEditorWindow&) = delete;
  CurveEditorWindow& operator=(const CurveEditorWindow&) = delete;

  HWND GetWindow() const;
  // The OpenGL child window that shows the pane.
  HWND GetPaneWindow() const;
  CurveView& GetView();
  // False when no OpenGL rendering context could be made on this display.
  bool HasOpenGL() const;
  // The pane pixel (origin bottom-left) of a screen point, and back.
  FloatPoint ScreenToPane(POINT screen) const;
  POINT PaneToScreen(FloatPoint pane) const;
  // Draws the pane now.
  void DrawPane();

 private:
  class Pane;
  std::unique_ptr<Pane> mPane;
};
