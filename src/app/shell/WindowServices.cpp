/*
 * Places windows and finds the document view in front, without depending directly on the windowing
 * system or on one kind of view. Placement goes through hooks looked up along the window's chain,
 * and does nothing where they are absent. The front view comes from an installed query, is checked
 * against the front regular window, and then decides which commander becomes the target.
 */
#include "app/shell/WindowServices.h"

#include <algorithm>

#include "app/shell/AppState.h"
#include "app/shell/FloatingWindowCommander.h"
#include "platform/classlib/LApplication.h"
#include "platform/classlib/LCommander.h"
#include "platform/classlib/LWindow.h"
#include "viewers/clip/ClipView.h"
#include "viewers/clip/ClipWindow.h"
#include "viewers/clip/IconWindowPane.h"

namespace {

// What the window's chain lends, or no hooks.
const WindowPlacementHooks& Placement(const LWindow& window) {
  // Static because a reference to it is returned and must outlive the call.
  static const WindowPlacementHooks kNone;
  const WindowPlacementHooks* hooks = window.FindService<WindowPlacementHooks>();
  return hooks != nullptr ? *hooks : kNone;
}

FrontDocumentView (*gFrontDocumentView)() = nullptr;

}  // namespace

void MoveWindowTopLeft(LWindow& window, Point topLeft) {
  const WindowPlacementHooks& placement = Placement(window);
  if (placement.moveWindowTo != nullptr) placement.moveWindowTo(window, topLeft);
}

// Without a hook the answer is false and outTopLeft stays untouched.
bool GetWindowTopLeft(const LWindow& window, Point& outTopLeft) {
  const WindowPlacementHooks& placement = Placement(window);
  return placement.windowTopLeft != nullptr && placement.windowTopLeft(window, outTopLeft);
}

void PlaceIconWindow(LWindow& window, SInt32 index) {
  const WindowPlacementHooks& placement = Placement(window);
  // Both hooks are needed: a tile can't be worked out without the desktop's size. The size is
  // clamped before narrowing, since a width of 40000 would otherwise turn into -25536.
  if (placement.desktopSize == nullptr || placement.moveWindowTo == nullptr) return;
  SInt32 width = 0;
  SInt32 height = 0;
  placement.desktopSize(width, height);
  // The desktop is the frame's client area: the menu bar lies above it.
  placement.moveWindowTo(window, IconWindowTile(index, window.GetWidth(), window.GetHeight(),
                                                SInt16(std::clamp<SInt32>(width, 0, 32767)),
                                                SInt16(std::clamp<SInt32>(height, 0, 32767)), 0));
}

// Uses the cascade counter as it stands and doesn't advance it here.
void PlaceNewWindowCascaded(LWindow& window) {
  const WindowPlacementHooks& placement = Placement(window);
  if (placement.desktopSize == nullptr || placement.moveWindowTo == nullptr) return;
  SInt32 width = 0;
  SInt32 height = 0;
  placement.desktopSize(width, height);
  placement.moveWindowTo(window, CascadePosition(width, height, GetWindowCascadeCounter()));
}

void SetFrontDocumentViewQuery(FrontDocumentView (*query)()) { gFrontDocumentView = query; }

FrontDocumentView GetFrontDocumentView() {
  return gFrontDocumentView != nullptr ? gFrontDocumentView() : FrontDocumentView{};
}

FrontDocumentView FrontmostClipDocumentView() {
  ClipView* view = ClipView::GetFrontmost();
  if (view == nullptr) return FrontDocumentView{};
  // A clip or composition window is owned by its document, its super commander.
  LCommander* document = nullptr;
  // Starts at the window itself and climbs until the first ClipDoc. If none is found the view is
  // returned with a null document, which FrontDocumentViewInFront treats as no front document.
  for (LCommander* c = view->GetWindow(); c != nullptr && document == nullptr;
       c = c->GetSuperCommander())
    document = dynamic_cast<ClipDoc*>(c);
  return FrontDocumentView{view, document};
}

FrontDocumentView FrontDocumentViewInFront() {
  const FrontDocumentView front = GetFrontDocumentView();
  if (front.view == nullptr || front.document == nullptr) return FrontDocumentView{};
  const LCommander* regular = FloatingWindowCommander::FrontRegularWindowCommander();
  // Another regular window in front hides the document; with no regular window at all, the query's
  // answer stands.
  if (regular != nullptr && regular != static_cast<LCommander*>(front.view->GetWindow()))
    return FrontDocumentView{};
  return front;
}

void SwitchTargetToFrontDocument() {
  const FrontDocumentView front = FrontDocumentViewInFront();
  if (front.view == nullptr) {
    LCommander::SwitchTarget(FloatingWindowCommander::FrontRegularWindowCommander());
    return;
  }
  // When the document is already the target, the menu update is skipped as well.
  if (LCommander::GetTarget() == front.document) return;
  // The document window's views have no focus of their own beyond their document's target.
  LCommander::SwitchTarget(front.document);
  // The status is marked before UpdateMenus so that the menus are refreshed for the new target at
  // once.
  LCommander::SetUpdateCommandStatus(true);
  if (LApplication* app = LApplication::GetApplication()) app->UpdateMenus();
}
