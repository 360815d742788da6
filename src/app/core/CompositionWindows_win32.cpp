#include <functional>
#include <memory>

#include "app/core/CompositionWindows.h"
#include "app/project/Project.h"
#include "app/project/ProjectDoc.h"
#include "comp/CompGraph.h"
#include "platform/win32/WindowProcs_win32.h"
#include "timeline/TimelineWindow_win32.h"
#include "viewers/comp/CompView.h"

namespace {

std::unique_ptr<TimelineWindow> gTimeline;
const CorvaxCompGraph* gTimelineOf = nullptr;  // the composition gTimeline shows

// In the lower part of the frame, wide enough for the outline and a time strip.
constexpr int kLeft = 20, kTop = 440, kWidth = 1000, kHeight = 300;

void OpenTimeline(CorvaxCompGraph& composition) {
  gTimeline.reset();
  gTimelineOf = &composition;
  gTimeline = std::make_unique<TimelineWindow>(
      composition.GetNodeGraph(), "Timeline: " + composition.GetName(), kLeft, kTop, kWidth,
      kHeight,
      [](UndoAction* action) {
        if (ProjectDoc* doc = ProjectDocument())
          doc->PostAction(action);
        else
          delete action;
      },
      // The composition window shows what the timeline changed.
      [composition = &composition] {
        if (CompViewDoc* doc = FindCompViewDoc(*composition))
          if (CompView* view = doc->GetCompView()) view->Refresh();
      },
      gMDIClientWindow);
}

// What a save records as the composition's window being open: its timeline or its view.
bool CompositionWindowIsOpen() {
  if (gTimeline != nullptr && IsWindowVisible(gTimeline->GetWindow())) return true;
  Project* project = CurrentProject();
  CorvaxCompGraph* composition = project ? project->GetFirstComposition() : nullptr;
  return composition != nullptr && FindCompViewDoc(*composition) != nullptr;
}

void CloseTimeline() {
  gTimeline.reset();
  gTimelineOf = nullptr;
}

}  // namespace

void InstallCompositionWindows() {
  SetCompositionWindowHooks(&OpenTimeline, &CompositionWindowIsOpen, &CloseTimeline);
}

bool ShowTimelineWindow() {
  Project* project = CurrentProject();
  CorvaxCompGraph* composition = project ? project->GetFirstComposition() : nullptr;
  if (composition == nullptr || ProjectDocument() == nullptr) return false;
  if (gTimeline == nullptr || gTimelineOf != composition) OpenTimeline(*composition);
  HWND window = gTimeline->GetWindow();
  if (gMDIClientWindow != nullptr)
    SendMessageA(gMDIClientWindow, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(window), 0);
  else
    SetForegroundWindow(window);
  return true;
}
