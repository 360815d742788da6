#include <functional>
#include <memory>

#include "app/base/PStrings.h"
#include "app/core/CompositionCommands.h"
#include "app/core/CompositionWindows.h"
#include "app/core/SmallDialogs.h"
#include "app/project/Project.h"
#include "app/project/ProjectDoc.h"
#include "comp/CompGraph.h"
#include "platform/win32/WindowProcs_win32.h"
#include "timeline/LayerCommands.h"
#include "timeline/TimelineWindow_win32.h"
#include "viewers/comp/CompView.h"

namespace {

std::unique_ptr<TimelineWindow> gTimeline;
CorvaxCompGraph* gTimelineComposition = nullptr;

// In the lower part of the frame, wide enough for the outline and a time strip.
constexpr int kLeft = 20, kTop = 440, kWidth = 1000, kHeight = 300;

void OpenTimeline(CorvaxCompGraph& composition) {
  gTimeline.reset();
  gTimelineComposition = &composition;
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
  gTimelineComposition = nullptr;
}

// The timeline is in front when it is the frame's active document.
bool FrontTimeline(CorvaxCompGraph*& composition, std::vector<CompLayer*>& selected) {
  if (gTimeline == nullptr || gMDIClientWindow == nullptr) return false;
  const auto active = reinterpret_cast<HWND>(SendMessageA(gMDIClientWindow, WM_MDIGETACTIVE, 0, 0));
  if (active == nullptr || active != gTimeline->GetWindow()) return false;
  composition = gTimelineComposition;
  selected = gTimeline->GetTable().GetSelectedLayers();
  return true;
}

}  // namespace

void InstallCompositionWindows() {
  SetCompositionWindowHooks(&OpenTimeline, &CompositionWindowIsOpen, &CloseTimeline);
  SetFrontTimelineQuery(&FrontTimeline);
  // The layer context menu's value dialogs: 4 decimals, as the composition's commands give.
  SetFixedValueEditor(
      [](const std::string& name, Fixed minimum, Fixed maximum, Fixed& value, bool percent) {
        Str255 title;
        StdStringToPStr(name, title);
        return RunFixedValueDialog(title, minimum, maximum, value, 4, percent);
      });
}

bool ShowTimelineWindow() {
  Project* project = CurrentProject();
  CorvaxCompGraph* composition = project ? project->GetFirstComposition() : nullptr;
  if (composition == nullptr || ProjectDocument() == nullptr) return false;
  if (gTimeline == nullptr || gTimelineComposition != composition) OpenTimeline(*composition);
  HWND window = gTimeline->GetWindow();
  if (gMDIClientWindow != nullptr)
    SendMessageA(gMDIClientWindow, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(window), 0);
  else
    SetForegroundWindow(window);
  return true;
}
