#include "ui/UIControls.h"

// Without a screen there is no cursor to show; the id is remembered all the same.
void ShowPlatformCursor(SInt16) {}
