// The class library's drop areas and drag tasks (LDragAndDrop.h) over the OLE layer: the tracking
// hooks that find the LDropArea under the mouse, the drop target of a class-library window, and
// the drag runner of LDragTask.
#pragma once

#include "win32/OleDragDrop_win32.h"

class LWindow;
class LDropArea;
struct SDragData;

// Installs the tracking hooks and LDragTask's runner (once, at start-up, after OleInitialize).
void InstallOleDragAndDrop();

// The drop target of a window: made and registered on the first call (when the window's first drop
// area is made), revoked and deleted by DetachDropTarget (from the window's destructor).
TWin32DragDrop* AttachDropTarget(LWindow* window);
void DetachDropTarget(LWindow* window);

// What a drag carries as the class library sees it: the program's own drag gives its task's items,
// a shell drag one kFlavorFiles item per file (the path's bytes).
void ReadDragData(DragReference drag, SDragData* out);
// The area the mouse is in during the drag, or null.
LDropArea* CurrentDropArea();
