// The three window layers: modal windows above floating windows above regular ones, and the modal
// phases around dialogs and alerts. The rules run here over the primitives of the windows' backend
// (native z-order, visibility, enabling, activation), so every backend orders windows the same way.
#pragma once

#include "platform/toolbox/MacTypes.h"

class LWindow;
class ViewBackend;

namespace UWindowLayers {

// The marker for a modal phase without a window of its own (a message box).
LWindow* const kNoModalWindow = reinterpret_cast<LWindow*>(-1);

void ShowWindow(LWindow& window);
void HideWindow(LWindow& window);
void SelectWindow(LWindow& window);
// The native window became active (WM_ACTIVATE).
void ActivateWindowInLayer(LWindow& window);
bool IsWindowFrontInLayer(const LWindow& window);

// Keeps every other window disabled and inactive; `keep` (a window, null, or kNoModalWindow) stays
// enabled.
void BeginModal(ViewBackend& backend, LWindow* keep);
void EndModal(ViewBackend& backend);
bool IsInModalPhase();

void Suspend(ViewBackend& backend);
void Resume(ViewBackend& backend);
bool IsInBackground();
void SetInBackground(bool background);

LWindow* FrontRegularWindow(ViewBackend& backend);
LWindow* FrontFloatingWindow(ViewBackend& backend);
LWindow* FrontModalWindow(ViewBackend& backend);
// The active window when it is modal, else null.
LWindow* ActiveModalWindow(ViewBackend& backend);
bool IsFrontWindowModal(ViewBackend& backend);
// Activate visible windows from the front down to and including the first one that is not floating.
void ActivateFrontWindows(ViewBackend& backend);

}  // namespace UWindowLayers
