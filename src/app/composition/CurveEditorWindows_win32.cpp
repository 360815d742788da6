#include "app/composition/CurveEditorWindows.h"

#include <algorithm>
#include <memory>
#include <optional>

#include "anim/curveeditor/CurveEditorWindow_win32.h"
#include "app/project/ProjectDoc.h"
#include "app/project/ProjectWindowState.h"
#include "app/shell/PrefsSettings.h"
#include "timeline/CurveViewContextMenu.h"
#include "timeline/TimelineContextMenu.h"
#include "win32/WindowProcs_win32.h"

namespace {

std::unique_ptr<CurveEditorWindow> gCurveEditor;
// The window's context menu and the commander that carries out its items.
std::unique_ptr<KeyframeMessageCommander> gCurveMenuCommander;
std::unique_ptr<CurveViewCMAttachment> gCurveMenu;
// The composition a window about to be made follows: it takes it before its parameters are shown,
// so that their fit is what the new window shows.
struct PendingFollow {
  LBroadcaster* composition;
  double start, end;
};
std::optional<PendingFollow> gPendingFollow;

}  // namespace

void ShowCurveEditor(const std::vector<KeyframedParameter*>& parameters,
                     std::function<void()> changed, std::function<long(double)> frameAt,
                     std::function<double(long)> frameStart,
                     std::function<std::string(const KeyframedParameter&)> captionOf) {
  const std::optional<PendingFollow> follow = gPendingFollow;
  gPendingFollow.reset();
  if (parameters.empty()) return;
  if (gCurveEditor == nullptr || !IsWindow(gCurveEditor->GetWindow())) {
    gCurveMenu.reset();
    gCurveMenuCommander.reset();
    // Near the bottom left of the frame's client area (in screen coordinates without one); the
    // window is 720 x 330, of which the graph pane takes what the list and buttons leave.
    constexpr int kWidth = 720, kHeight = 330;
    constexpr int kPaneWidth =
        kWidth - CurveEditorWindow::kPaneLeft - CurveEditorWindow::kRightMargin;
    constexpr int kPaneHeight =
        kHeight - CurveEditorWindow::kPaneTop - CurveEditorWindow::kBottomMargin;
    RECT client{0, 0, 1024, 768};
    if (gMDIClientWindow != nullptr) GetClientRect(gMDIClientWindow, &client);
    const POINT corner{10, std::max<LONG>(0, client.bottom - kHeight - 60)};
    gCurveEditor = std::make_unique<CurveEditorWindow>(
        *parameters.front(), corner.x, corner.y, kPaneWidth, kPaneHeight,
        [](UndoAction* action) {
          if (ProjectDoc* doc = ProjectDocument())
            doc->PostAction(action);
          else
            delete action;
        },
        GetCurveEditorUsesOpenGL(), gMDIClientWindow, changed);
    gCurveEditor->GetView().GetAxis().SetTimeBase(std::move(frameAt), std::move(frameStart));
    gCurveEditor->SetCaptionNamer(std::move(captionOf));
    // The application's dialogs, found up the project document's chain.
    const LayerDialogs& dialogs = LayerDialogsOf(ProjectDocument());
    gCurveMenuCommander = std::make_unique<KeyframeMessageCommander>(
        [changed](std::unique_ptr<UndoAction> action) {
          if (ProjectDoc* doc = ProjectDocument()) doc->PostAction(action.release());
        },
        dialogs);
    gCurveMenu = std::make_unique<CurveViewCMAttachment>(gCurveEditor->GetView(),
                                                         gCurveMenuCommander.get(), dialogs);
    gCurveEditor->SetContextClickHandler([changed](const SMouseDownEvent& event) {
      gCurveMenu->ShowContextMenu(event);
      // After any item: the other views show the keys (and their selection) as they are now.
      if (changed) changed();
    });
    if (follow) gCurveEditor->FollowComposition(follow->composition, follow->start, follow->end);
  }
  for (KeyframedParameter* parameter : parameters) gCurveEditor->ShowParameter(*parameter);
  const HWND window = gCurveEditor->GetWindow();
  ShowWindow(window, SW_SHOW);
  if (gMDIClientWindow != nullptr)
    SendMessageA(gMDIClientWindow, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(window), 0);
  SetFocus(window);
}

void SetCurveEditorTime(std::function<double()> current, std::function<void(double)> setCurrent,
                        std::function<void(double*, double*)> span) {
  if (gCurveEditor != nullptr)
    gCurveEditor->SetTimeHooks(std::move(current), std::move(setCurrent), std::move(span));
}

bool CaptureCurveEditorState(ProjectWindowState& out) {
  if (gCurveEditor == nullptr) return false;
  const HWND window = gCurveEditor->GetWindow();
  if (!IsWindow(window) || !IsWindowVisible(window)) return false;
  RECT r{};
  GetWindowRect(window, &r);
  const HWND parent = GetParent(window);
  if (parent != nullptr) MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
  out = ProjectWindowState(Rect{SInt16(r.top), SInt16(r.left), SInt16(r.bottom), SInt16(r.right)},
                           IsZoomed(window) != FALSE, true);
  return true;
}

void PlaceCurveEditor(const Rect& bounds) {
  if (gCurveEditor == nullptr) return;
  const HWND window = gCurveEditor->GetWindow();
  // A file saved on a larger screen still opens the window where it can be seen: its top-left
  // corner stays on the screen, whatever size the frame has while the project opens.
  POINT origin{0, 0};
  if (HWND parent = GetParent(window)) ClientToScreen(parent, &origin);
  // Only the corner is held, with room for the caption to be grabbed: holding the whole window
  // moved a window saved near the bottom whenever the frame was still growing at the time.
  constexpr int kCornerRoom = 40;
  const int screenRight = GetSystemMetrics(SM_CXSCREEN) - origin.x;
  const int screenBottom = GetSystemMetrics(SM_CYSCREEN) - origin.y;
  const int left = std::max<int>(0, std::min<int>(bounds.left, screenRight - kCornerRoom));
  const int top = std::max<int>(0, std::min<int>(bounds.top, screenBottom - kCornerRoom));
  SetWindowPos(window, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void SetCurveEditorTimelineSpan(std::function<bool(double*, double*)> visible) {
  if (gCurveEditor != nullptr) gCurveEditor->SetTimelineSpan(std::move(visible));
}

void SetCurveEditorParameterFinder(std::function<KeyframedParameter*(const ObjectID&)> find) {
  if (gCurveEditor != nullptr) gCurveEditor->SetParameterFinder(std::move(find));
}

void FollowCurveEditorComposition(LBroadcaster* composition, double startSeconds,
                                  double endSeconds) {
  if (gCurveEditor != nullptr && IsWindow(gCurveEditor->GetWindow()))
    gCurveEditor->FollowComposition(composition, startSeconds, endSeconds);
  else
    gPendingFollow = PendingFollow{composition, startSeconds, endSeconds};
}

void RefreshCurveEditor() {
  if (gCurveEditor != nullptr && IsWindow(gCurveEditor->GetWindow())) gCurveEditor->DrawPane();
}

void* CurveEditorNativeWindow() {
  return gCurveEditor != nullptr && IsWindow(gCurveEditor->GetWindow()) ? gCurveEditor->GetWindow()
                                                                        : nullptr;
}

void CloseCurveEditor() {
  gCurveEditor.reset();
  gCurveMenu.reset();
  gCurveMenuCommander.reset();
}
