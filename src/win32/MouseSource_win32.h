// The mouse as the class library's tracking loops poll it on Windows: the primary button and the
// modifier keys from the key state, the cursor in the window's client coordinates.
#pragma once

// Installs it (once, at start-up).
void InstallWin32MouseSource();
