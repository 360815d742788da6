// Resource files in the classic resource-fork layout. The program's own resource file is appended
// to its executable (followed by a trailer that locates it); a file without a trailer is read as a
// plain resource fork. Resources are delivered in host byte order: the layer swaps the standard
// types it knows (for 'STR#' the count), and a filter registered per type swaps the program's own.
// The resource calls belong to one thread, the program's main thread.
#pragma once

#include "platform/toolbox/MacTypes.h"

enum : SInt16 { kResFileNotOpened = -1 };

using ResourceSwapper = OSErr (*)(Handle resource);

// Registers the byte-order filter of one resource type; a later registration replaces it, the
// layer's own 'STR#' filter included, and a null swapper removes the type's filter. A filter that
// fails makes the load fail with its error.
void RegisterResourceSwapper(ResType type, ResourceSwapper swapper);

SInt16 FSpOpenResFile(const FSSpec* spec, SInt8 permission);  // -1 on failure, see ResError

// Opens the bytes of a whole file (a plain fork, or anything with the appended fork and its
// trailer) as a resource file; the bytes are copied. FSpOpenResFile reads through the same checks.
SInt16 OpenResFileFromMemory(const void* bytes, size_t size);

void CloseResFile(SInt16 refNum);
SInt16 CurResFile();
void UseResFile(SInt16 refNum);
OSErr ResError();
// The words of the error ResError reports, when the call that set it gave some: a damaged fork
// names the field and its value ("resource fork: map of 27 bytes, at least 28 needed"). Empty
// otherwise; valid until the next resource call.
const char* ResErrorText();

// GetResource searches the current file and then the files opened before it; Get1Resource only the
// current one. The handle stays owned by the resource file until ReleaseResource.
Handle GetResource(ResType type, ResID id);
Handle Get1Resource(ResType type, ResID id);
Handle GetNamedResource(ResType type, ConstStr255Param name);
void ReleaseResource(Handle resource);
void DetachResource(Handle resource);
void GetResInfo(Handle resource, ResID* id, ResType* type, Str255 name);
Size GetResourceSizeOnDisk(Handle resource);
SInt16 Count1Types();                           // distinct types in the current file
void Get1IndType(ResType* type, SInt16 index);  // index from 1, map order; 0 when out of range
SInt16 Count1Resources(ResType type);
Handle Get1IndResource(ResType type, SInt16 index);  // index from 1

// Item `index` (from 1) of string list `strListID`; an empty string when either is missing.
void GetIndString(Str255 theString, SInt16 strListID, SInt16 index);
