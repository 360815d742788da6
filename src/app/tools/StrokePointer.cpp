/*
 * Stubs that leave their arguments untouched: no move, no release, nothing drawn.
 */
#include "app/tools/StrokePointer.h"

bool TakeNewestMouseMove(const LWindow&, Point&) { return false; }

bool PeekButtonRelease(const LWindow&, Point&) { return false; }

void DrawWindowNow(const LWindow&) {}

void DrawWindowAndControlsNow(const LWindow&) {}
