// Whether a click is turning into a drag: the rows of the bin, timeline and curve tables, the
// buttons, captions and tools ask before they start a drag. Both read the platform's mouse source
// (the asynchronous button state on Windows), which reports the primary button.
#pragma once

// True while the mouse button is down.
bool IsMouseButtonDown();

// Waits, polling, until the cursor leaves the screen position it had at the call (true) or the
// button is released first (false); false at once when the button is already up.
bool MouseMovedWhileDown();
