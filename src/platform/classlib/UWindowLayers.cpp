/*
 * Decides which window is in front, enabled and active across the modal, floating and regular
 * layers, and carries the decisions out through the ViewBackend. Showing, selecting and hiding
 * first work out whether activation is allowed, then reorder the native windows and switch the
 * active one. Modal windows pass through BeginModal, which disables the rest, and EndModal, which
 * hands over to another visible modal window or restores everything. Two process-wide flags, for
 * background and modal phase, are shared by all backends. The functions that take an LWindow to
 * show, hide, select or activate need it to have a backend.
 */
#include "platform/classlib/UWindowLayers.h"

#include "platform/classlib/LWindow.h"
#include "platform/classlib/ViewBackend.h"

namespace UWindowLayers {
namespace {

bool gInBackground = false;
// Set by BeginModal and cleared by EndModal only once no visible modal window is left, so nested
// dialogs count as one phase.
bool gInModalPhase = false;

bool InForeground() { return !gInBackground; }

// The first visible match is the front one because the backend lists windows front to back. Hidden
// windows are passed over, so the result can be null.
LWindow* FrontOf(ViewBackend& backend, bool (LWindow::*test)() const) {
  for (LWindow* window : backend.WindowsFrontToBack())
    if ((window->*test)() && backend.IsNativeVisible(*window)) return window;
  return nullptr;
}

// Walks the whole list and lets later matches overwrite earlier ones, which leaves the lowest
// visible match.
LWindow* BottomVisible(ViewBackend& backend, bool (LWindow::*test)() const) {
  LWindow* bottom = nullptr;
  for (LWindow* window : backend.WindowsFrontToBack())
    if ((window->*test)() && backend.IsNativeVisible(*window)) bottom = window;
  return bottom;
}

// Regular windows go below every visible floating window, or below the modal ones when none
// floats; floating windows go below the modal ones.
LWindow* InsertionPointFor(ViewBackend& backend, const LWindow& window) {
  // Null places the window at the top of its level. With modal M above floaters F1 and F2, a
  // regular window goes behind F2 and a floating one behind M.
  if (window.IsModal()) return nullptr;
  if (window.IsRegular())
    if (LWindow* floater = BottomVisible(backend, &LWindow::IsFloating)) return floater;
  return BottomVisible(backend, &LWindow::IsModal);
}

// A null `except` deactivates every active regular window.
void DeactivateOtherRegulars(ViewBackend& backend, LWindow* except) {
  for (LWindow* window : backend.WindowsFrontToBack())
    if (window != except && window->IsRegular() && window->IsWindowActive())
      window->DeactivateWindow();
}

// Undoes what BeginModal did to the windows: input comes back, and floating windows are topmost
// again. Activation is left to ActivateFrontWindows.
void EnableAllAfterModal(ViewBackend& backend) {
  for (LWindow* window : backend.WindowsFrontToBack()) {
    backend.EnableNative(*window, true);
    if (window->IsFloating()) backend.SetNativeTopmost(*window, true);
  }
}

}  // namespace

bool IsInBackground() { return gInBackground; }
// Changes the flag alone; Suspend and Resume also notify the windows.
void SetInBackground(bool background) { gInBackground = background; }
bool IsInModalPhase() { return gInModalPhase; }

LWindow* FrontRegularWindow(ViewBackend& backend) { return FrontOf(backend, &LWindow::IsRegular); }
LWindow* FrontFloatingWindow(ViewBackend& backend) {
  return FrontOf(backend, &LWindow::IsFloating);
}
LWindow* FrontModalWindow(ViewBackend& backend) { return FrontOf(backend, &LWindow::IsModal); }

LWindow* ActiveModalWindow(ViewBackend& backend) {
  LWindow* active = backend.ActiveNative();
  return active != nullptr && active->IsModal() ? active : nullptr;
}

// The frontmost visible window alone decides, and with no visible window the answer is false.
bool IsFrontWindowModal(ViewBackend& backend) {
  for (LWindow* window : backend.WindowsFrontToBack())
    if (backend.IsNativeVisible(*window)) return window->IsModal();
  return false;
}

// Compares within the window's own layer, so a regular window below floating ones can still be
// front. Without a backend, or in the background, no window is.
bool IsWindowFrontInLayer(const LWindow& window) {
  ViewBackend* backend = window.GetWindowBackend();
  if (backend == nullptr || gInBackground) return false;
  LWindow* front = window.IsModal()      ? FrontModalWindow(*backend)
                   : window.IsFloating() ? FrontFloatingWindow(*backend)
                                         : FrontRegularWindow(*backend);
  return front == &window;
}

void ActivateFrontWindows(ViewBackend& backend) {
  backend.SetActiveNative(nullptr);
  for (LWindow* window : backend.WindowsFrontToBack()) {
    if (!backend.IsNativeVisible(*window)) continue;
    // The old regular window is deactivated before the new one is activated, so two are not active
    // at once. With F1, F2, R1 and R2 visible in that order, F1, F2 and R1 are activated and R2 is
    // not reached.
    if (window->IsRegular()) DeactivateOtherRegulars(backend, window);
    window->ActivateWindow();
    if (!window->IsFloating()) break;
  }
}

void SelectWindow(LWindow& window) {
  ViewBackend& backend = *window.GetWindowBackend();
  if (IsWindowFrontInLayer(window) && InForeground()) return;
  // A window that is not modal, selected while a modal one is in front, is still reordered within
  // its layer but not activated.
  bool activate = !IsFrontWindowModal(backend) || window.IsModal();
  if (window.IsModal()) {
    BeginModal(backend, nullptr);
    activate = InForeground();
    backend.PlaceNativeBehind(window, nullptr);
  } else {
    if (window.IsRegular() && activate) DeactivateOtherRegulars(backend, &window);
    backend.PlaceNativeBehind(window, InsertionPointFor(backend, window));
  }
  if (activate) {
    backend.SetActiveNative(&window);
    window.ActivateWindow();
  }
}

void ShowWindow(LWindow& window) {
  ViewBackend& backend = *window.GetWindowBackend();
  bool activate;
  if (window.IsModal()) {
    activate = InForeground();
  } else {
    // Asked before the window is shown, so the answer concerns the windows already up.
    activate = InForeground() && !IsFrontWindowModal(backend);
  }
  if (window.IsRegular() && activate) DeactivateOtherRegulars(backend, &window);
  // Placed before it is shown, so it appears in its layer at once. A modal window is placed by
  // BeginModal instead.
  if (!window.IsModal()) backend.PlaceNativeBehind(window, InsertionPointFor(backend, window));
  backend.ShowNative(window, activate);
  // Has to follow ShowNative, because BeginModal raises the kept window only when it is visible.
  if (window.IsModal()) BeginModal(backend, &window);
  if (activate) window.ActivateWindow();
}

void HideWindow(LWindow& window) {
  ViewBackend& backend = *window.GetWindowBackend();
  // Hiding a hidden modal window must not reach EndModal, which could end a phase that belongs to
  // something else.
  if (!backend.IsNativeVisible(window)) return;
  // Must be read before HideNative, since the search for the front window skips hidden ones.
  const bool wasFrontRegular = window.IsRegular() && FrontRegularWindow(backend) == &window;
  // Hidden before EndModal runs, or EndModal would find this same window as the front modal one
  // and activate it again.
  backend.HideNative(window);
  if (window.IsWindowActive()) window.DeactivateWindow();
  if (backend.ActiveNative() == &window) backend.SetActiveNative(nullptr);

  if (window.IsModal()) {
    // Another modal window still up takes over; otherwise everything comes back.
    EndModal(backend);
    return;
  }
  if (window.IsFloating()) return;
  if (wasFrontRegular && !IsFrontWindowModal(backend) && InForeground()) {
    if (LWindow* next = FrontRegularWindow(backend)) {
      backend.SetActiveNative(next);
      next->ActivateWindow();
    }
  }
}

void ActivateWindowInLayer(LWindow& window) {
  ViewBackend& backend = *window.GetWindowBackend();
  backend.EnableNative(window, true);
  bool activate = !IsFrontWindowModal(backend) || window.IsModal();
  if (window.IsModal()) {
    BeginModal(backend, &window);
    activate = InForeground();
  } else if (window.IsRegular()) {
    // When a modal window is in front, null is passed and this window is deactivated too if it was
    // active.
    DeactivateOtherRegulars(backend, activate ? &window : nullptr);
  }
  if (activate) window.ActivateWindow();
}

void BeginModal(ViewBackend& backend, LWindow* keep) {
  gInModalPhase = true;
  std::vector<LWindow*> windows = backend.WindowsFrontToBack();
  // Goes from back to front because a floating window that stops being topmost rises above the
  // ordinary ones. With F1 above F2, F2 drops first and F1 then lands over it, which keeps their
  // order.
  for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
    LWindow* window = *it;
    if (window == keep) continue;
    if (window->IsFloating()) backend.SetNativeTopmost(*window, false);
    backend.EnableNative(*window, false);
    if (window->IsWindowActive()) window->DeactivateWindow();
  }
  backend.SetFrameCaptionActive(false);
  backend.SetFrameEnabled(false);
  // Floating windows that stopped being topmost came up to the top of the ordinary windows: the
  // modal window goes back above them.
  if (keep != nullptr && keep != kNoModalWindow && backend.IsNativeVisible(*keep))
    backend.PlaceNativeBehind(*keep, nullptr);
}

void EndModal(ViewBackend& backend) {
  backend.SetFrameEnabled(true);
  // With another modal window still visible, only that one is enabled and activated; the phase
  // flag stays set and the other windows stay disabled.
  if (LWindow* modal = FrontModalWindow(backend)) {
    backend.EnableNative(*modal, true);
    backend.SetActiveNative(modal);
    modal->ActivateWindow();
    return;
  }
  gInModalPhase = false;
  // Windows are enabled first, so that those ActivateFrontWindows picks can take input.
  EnableAllAfterModal(backend);
  ActivateFrontWindows(backend);
  backend.SetFrameCaptionActive(true);
}

void Suspend(ViewBackend& backend) {
  for (LWindow* window : backend.WindowsFrontToBack()) window->SuspendWindow();
  // Set after the loop, so windows still see the program as being in the foreground while they
  // suspend. Resume clears it before its loop for the same reason.
  gInBackground = true;
}

void Resume(ViewBackend& backend) {
  gInBackground = false;
  backend.SetFrameEnabled(true);
  for (LWindow* window : backend.WindowsFrontToBack()) window->ResumeWindow();
  LWindow* active = backend.ActiveNative();
  // A floating window holding native activation gives way to the front regular one. If that leaves
  // none, a visible modal window is preferred over a regular one.
  if (active != nullptr && active->IsFloating()) active = FrontRegularWindow(backend);
  if (active == nullptr) active = FrontModalWindow(backend);
  if (active == nullptr) active = FrontRegularWindow(backend);
  if (active != nullptr) active->ActivateWindow();
}

}  // namespace UWindowLayers
