// Floating palettes are not dragged by Windows' caption drag: a checkered XOR outline follows the
// mouse on the desktop, snapping to the program's other visible windows of the same level and to
// the work area, and the window moves once, when the button is released.
#pragma once

#include <windows.h>

#include "platform/toolbox/DragSnap.h"

// The MDI frame window, which is never a snap target and whose maximized state turns off the
// work-area snap. Set by the window layer when it creates the frame.
void SetFloatingDragFrameWindow(HWND frame);
HWND GetFloatingDragFrameWindow();

// Runs the drag for a press on the caption (cursor from the message's lParam as two signed 16-bit
// screen values) and moves the window to where the outline ended.
void DragFloatingWindow(HWND window, LPARAM cursor);
// The drag loop alone; newTopLeft is where the window belongs (its own place when no button is
// down at the start).
void PaneDragOutline(HWND window, POINT start, POINT* newTopLeft);
// Draws or erases (XOR) the outline of r on dc.
void DrawDragOutline(HDC dc, const RECT& r);
// The snap offset of the dragged rectangle among the window's siblings and the work area; true when
// it is not (0, 0).
bool ComputeWindowSnap(HWND window, const RECT& dragged, SnapOffset* snap);
