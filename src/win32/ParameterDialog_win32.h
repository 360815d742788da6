// The standard parameter dialog of the video effects as a native window: the effects in a list,
// a slider per parameter of the chosen one, OK and Cancel. The window's null events (message
// 0x7FFF, sent on every pass of the dialog's message pump) and its buttons reach the dialog's
// callback; the program's main window is disabled while it is open.
#pragma once

void InstallWin32ParameterDialog();
