#include "app/core/WindowServices.h"

#include "app/core/AppState.h"
#include "app/core/FloatingWindowCommander.h"
#include "platform/classlib/LApplication.h"
#include "platform/classlib/LCommander.h"

namespace {

WindowPlacementHooks gPlacement;
FrontDocumentView (*gFrontDocumentView)() = nullptr;

}  // namespace

void SetWindowPlacementHooks(const WindowPlacementHooks& hooks) { gPlacement = hooks; }

void MoveWindowTopLeft(LWindow& window, Point topLeft) {
  if (gPlacement.moveWindowTo != nullptr) gPlacement.moveWindowTo(window, topLeft);
}

bool GetWindowTopLeft(const LWindow& window, Point& outTopLeft) {
  return gPlacement.windowTopLeft != nullptr && gPlacement.windowTopLeft(window, outTopLeft);
}

void PlaceNewWindowCascaded(LWindow& window) {
  if (gPlacement.desktopSize == nullptr || gPlacement.moveWindowTo == nullptr) return;
  SInt32 width = 0;
  SInt32 height = 0;
  gPlacement.desktopSize(width, height);
  gPlacement.moveWindowTo(window, CascadePosition(width, height, GetWindowCascadeCounter()));
}

void SetFrontDocumentViewQuery(FrontDocumentView (*query)()) { gFrontDocumentView = query; }

FrontDocumentView GetFrontDocumentView() {
  return gFrontDocumentView != nullptr ? gFrontDocumentView() : FrontDocumentView{};
}

void SwitchTargetToFrontDocument() {
  const FrontDocumentView front = GetFrontDocumentView();
  if (front.view == nullptr || front.document == nullptr) {
    LCommander::SwitchTarget(FloatingWindowCommander::FrontRegularWindowCommander());
    return;
  }
  if (LCommander::GetTarget() == front.document) return;
  // The document window's views have no focus of their own beyond their document's target.
  LCommander::SwitchTarget(front.document);
  LCommander::SetUpdateCommandStatus(true);
  if (LApplication* app = LApplication::GetApplication()) app->UpdateMenus();
}
