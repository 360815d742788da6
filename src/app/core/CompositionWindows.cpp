#include "app/core/CompositionWindows.h"

// Without a screen there is no window to open.
void InstallCompositionWindows() {}
bool ShowTimelineWindow() { return false; }
