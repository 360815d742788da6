// Small services that the class library and the program expect of the Mac Toolbox, written for
// Windows: file specifications in the scratch cache folder, moving and sizing files, the window
// class background colour, picture frames and the pixel under the eyedropper.
#pragma once

#include <windows.h>

#include "platform/toolbox/Files.h"
#include "platform/toolbox/QuickDraw.h"

// The colour of the window class behind a port: a class background of a system colour (colour
// number + 1, 1 to 19) answers that colour; a real brush, or a class not found, answers white.
void GetWindowClassBackColor(CGrafPtr port, RGBColor& out);

// The rectangle stored big-endian at byte 2 of the handle (a picture's frame); a null or short
// handle leaves out untouched.
void ReadResourceRect(Handle h, Rect* out);

// A scratch file beside the scratch file's: kind 'cche' in the folder "VistrelCache" there (made
// when missing), 'temp' directly; any other kind throws LException -1. Answers FSMakeFSSpec's
// error.
OSErr GetCacheFolder(const FSSpec* scratch, ConstStr255Param fileName, OSType kind, FSSpec* out);
// Deletes the destination (an error other than fnfErr is answered at once), then moves the source
// there, across volumes too; 0, or -36 when the move fails.
OSErr RenameFileSpec(const FSSpec* source, const FSSpec* destination);
// The low 32 bits of the file's size; 0 when it cannot be opened or sized.
UInt32 GetFileSpecSize(const FSSpec* file);
// The names only, byte for byte and in length.
bool FileSpecNameEquals(const FSSpec* a, const FSSpec* b);

class GrPortPtr;
// The 16 x 16 icon Windows shows for the file's type (HKEY_CLASSES_ROOT: extension, type,
// DefaultIcon) drawn into a new 8-bit port, its mask into a new 1-bit port. False, with both ports
// released, when the file has no extension or its type no icon.
bool GetFileTypeIcon(GrPortPtr& iconPort, const FSSpec* file, GrPortPtr& maskPort);

class LPane;
// The pane's frame in the client coordinates of the main frame window (through the screen).
void GetPaneFrameInMainWindow(const LPane& pane, Rect* out);

// Drags a dotted outline of the region's bounding box while the mouse button is down (axis 0 both
// directions, 1 horizontal only, 2 vertical only, other values not at all). Answers the offset,
// vertical in the high 16 bits and horizontal in the low, with the region moved there; 0x80008000
// and the region unchanged when the outline ends outside the slop rectangle.
SInt32 TrackRectOutline(RgnHandle region, Point start, const Rect* limit, const Rect* slop,
                        SInt16 axis);

// The sleep the class library asks for: milliseconds, alertable or not.
void ToolboxSleep(UInt32 milliseconds, bool alertable);
