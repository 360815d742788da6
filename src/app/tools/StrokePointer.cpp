#include "app/tools/StrokePointer.h"

bool TakeNewestMouseMove(const LWindow&, Point&) { return false; }
bool MouseMovesQueued(const LWindow&) { return false; }

void DrawWindowNow(const LWindow&) {}
