#include <functional>
#include <memory>

#include "app/core/CompositionWindows.h"
#include "app/project/ProjectDoc.h"
#include "comp/CompGraph.h"
#include "platform/win32/WindowProcs_win32.h"
#include "timeline/TimelineWindow_win32.h"

namespace {

std::unique_ptr<TimelineWindow> gTimeline;

// In the lower part of the frame, wide enough for the outline and a time strip.
constexpr int kLeft = 20, kTop = 440, kWidth = 1000, kHeight = 300;

void OpenTimeline(CorvaxCompGraph& composition) {
  gTimeline.reset();
  gTimeline = std::make_unique<TimelineWindow>(
      composition.GetNodeGraph(), "Timeline: " + composition.GetName(), kLeft, kTop, kWidth,
      kHeight,
      [](UndoAction* action) {
        if (ProjectDoc* doc = ProjectDocument())
          doc->PostAction(action);
        else
          delete action;
      },
      std::function<void()>(), gMDIClientWindow);
}

bool TimelineIsOpen() { return gTimeline != nullptr && IsWindowVisible(gTimeline->GetWindow()); }

void CloseTimeline() { gTimeline.reset(); }

}  // namespace

void InstallCompositionWindows() {
  SetCompositionWindowOpener(&OpenTimeline, &TimelineIsOpen, &CloseTimeline);
}
