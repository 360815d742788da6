// Small services that the class library and the program expect of the Mac Toolbox, written for
// Windows: file specifications in the scratch cache folder, moving and sizing files, the window
// class background colour, picture frames and the pixel under the eyedropper.
#pragma once

#include <windows.h>

#include "Files.h"
#include "QuickDraw.h"

// The colour of the window class behind a port: a class background of a system colour (colour
// number + 1, 1 to 19) answers that colour; a real brush, or a class not found, answers white.
void GetWindowClassBackColor(CGrafPtr port, RGBColor& out);

// The rectangle stored big-endian at byte 2 of the handle (a picture's frame); a null or short
// handle leaves out untouched.
void ReadResourceRect(Handle h, Rect* out);

// A scratch file beside the scratch file's: kind 'cche' in the folder "VistrelCache" there (made when
// missing), 'temp' directly; any other kind throws LException -1. Answers FSMakeFSSpec's error.
OSErr GetCacheFolder(const FSSpec* scratch, ConstStr255Param fileName, OSType kind, FSSpec* out);
// Deletes the destination (an error other than fnfErr is answered at once), then moves the source
// there, across volumes too; 0, or -36 when the move fails.
OSErr RenameFileSpec(const FSSpec* source, const FSSpec* destination);
// The low 32 bits of the file's size; 0 when it cannot be opened or sized.
UInt32 GetFileSpecSize(const FSSpec* file);
// The names only, byte for byte and in length.
bool FileSpecNameEquals(const FSSpec* a, const FSSpec* b);

// The sleep the class library asks for: milliseconds, alertable or not.
void ToolboxSleep(UInt32 milliseconds, bool alertable);
