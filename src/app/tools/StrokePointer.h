// The pointer positions a stroke follows, in the order the input arrived. Polling the cursor can
// answer a superseded position under Wine (the cursor's position and the display's pointer can
// disagree for a moment), which would send the stroke back over its own dabs; the moves queued
// for the program's thread never go back in time.
#pragma once

#include "platform/toolbox/MacTypes.h"

class LWindow;

// Takes every mouse move waiting for the program's thread and answers the newest one in the
// window's port coordinates; false when none waits (and always on systems without a queue).
bool TakeNewestMouseMove(const LWindow& window, Point& portPoint);

// The point of the button release waiting for the program's thread (left, or right with the
// buttons swapped), in the window's port coordinates, left in the queue; false when none waits.
bool PeekButtonRelease(const LWindow& window, Point& portPoint);

// Has the window draw what is waiting to be drawn now, inside the stroke, which takes no events
// (nothing on systems without a native window).
void DrawWindowNow(const LWindow& window);
// The same for a palette, its controls' windows included.
void DrawWindowAndControlsNow(const LWindow& window);
