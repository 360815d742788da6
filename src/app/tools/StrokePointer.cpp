#include "app/tools/StrokePointer.h"

bool TakeNewestMouseMove(const LWindow&, Point&) { return false; }
