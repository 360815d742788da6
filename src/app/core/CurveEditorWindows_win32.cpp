#include "app/core/CurveEditorWindows.h"

#include <algorithm>
#include <memory>

#include "anim/curveeditor/CurveEditorWindow_win32.h"
#include "app/core/PrefsSettings.h"
#include "app/project/ProjectDoc.h"
#include "platform/win32/WindowProcs_win32.h"

namespace {

std::unique_ptr<CurveEditorWindow> gCurveEditor;

}  // namespace

void ShowCurveEditor(const std::vector<KeyframedParameter*>& parameters,
                     std::function<void()> changed, std::function<long(double)> frameAt,
                     std::function<double(long)> frameStart) {
  if (parameters.empty()) return;
  if (gCurveEditor == nullptr || !IsWindow(gCurveEditor->GetWindow())) {
    // Near the bottom left of the frame's client area (in screen coordinates without one).
    constexpr int kWidth = 720, kHeight = 330;
    RECT client{0, 0, 1024, 768};
    if (gMDIClientWindow != nullptr) GetClientRect(gMDIClientWindow, &client);
    const POINT corner{10, std::max<LONG>(0, client.bottom - kHeight - 60)};
    gCurveEditor = std::make_unique<CurveEditorWindow>(
        *parameters.front(), corner.x, corner.y, kWidth, kHeight,
        [](UndoAction* action) {
          if (ProjectDoc* doc = ProjectDocument())
            doc->PostAction(action);
          else
            delete action;
        },
        GetCurveEditorUsesOpenGL(), gMDIClientWindow, std::move(changed));
    gCurveEditor->GetView().GetAxis().SetTimeBase(std::move(frameAt), std::move(frameStart));
  }
  for (KeyframedParameter* parameter : parameters) gCurveEditor->ShowParameter(*parameter);
  const HWND window = gCurveEditor->GetWindow();
  ShowWindow(window, SW_SHOW);
  if (gMDIClientWindow != nullptr)
    SendMessageA(gMDIClientWindow, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(window), 0);
  SetFocus(window);
}

void CloseCurveEditor() { gCurveEditor.reset(); }
