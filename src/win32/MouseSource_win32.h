// The mouse as the class library's tracking loops poll it on Windows: the primary button and the
// modifier keys from the key state, the cursor in the window's client coordinates.
#pragma once

#include <windows.h>

// The pointer on the screen where the input put it. A read of the pointer can lag the input under
// Wine: once the last input is a tenth of a second old the read answers with the X server's
// pointer, which stays where it was while another X client holds the pointer grabbed (the warps
// that follow the input are refused then). A read that is not among the positions the input gave
// is put aside for the newest point of the input this thread has: a move still queued for it, else
// the last message it took.
POINT InputPointer();

// Installs it (once, at start-up).
void InstallWin32MouseSource();
