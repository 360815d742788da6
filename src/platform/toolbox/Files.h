// File specifications and the data fork. An FSSpec's name is the file's whole native path as a
// length-prefixed string (at most 255 characters); vRefNum and parID are always 0.
#pragma once

#include "platform/toolbox/MacTypes.h"

enum : SInt8 { fsCurPerm = 0, fsRdPerm = 1, fsWrPerm = 2, fsRdWrPerm = 3 };
enum : UInt16 { fsFromStart = 1, fsFromLEOF = 2, fsFromMark = 3 };
enum : UInt16 { kIsInvisible = 0x4000 };

// vRefNum and dirID are ignored; fileName is the whole path. fnfErr when nothing is there (the
// specification is still filled), bdNamErr for an empty or over-long name.
OSErr FSMakeFSSpec(SInt16 vRefNum, SInt32 dirID, ConstStr255Param fileName, FSSpec* spec);
OSErr FSMakeFSSpecFromPath(const char* path, FSSpec* spec);  // zero-terminated path

// Type and creator: the file's extension gives them (see the table in Files.cpp), so no metadata
// outside the file is needed; flags carry kIsInvisible for hidden files.
OSErr FSpGetFInfo(const FSSpec* spec, FInfo* info);
OSType FileTypeForExtension(const char* path);
// Gives files ending in the extension (".xyz") the type, unless the fixed table or an earlier
// registration names it already.
void RegisterExtensionType(const char* extension, OSType type);

OSErr FSpCreate(const FSSpec* spec, OSType creator, OSType fileType, SInt16 scriptTag);
// Makes the folder the specification names (its parent must exist); dupFNErr when something is
// already there. The folder's id is always 0 here.
OSErr FSpDirCreate(const FSSpec* spec, SInt16 scriptTag, SInt32* createdDirID);
OSErr FSpDelete(const FSSpec* spec);
OSErr FSpOpenDF(const FSSpec* spec, SInt8 permission, SInt16* refNum);
OSErr FSRead(SInt16 refNum, SInt32* count, void* buffer);  // eofErr with *count short at the end
OSErr FSWrite(SInt16 refNum, SInt32* count, const void* buffer);
// Fault injection for tests of interrupted saves: after `writesBefore` more FSWrite calls with
// bytes to write, the next one writes nothing and fails with `error` (noErr turns it off). The
// count of such calls so far lets a test aim at every write of a run.
void SetFileWriteFailureForTesting(SInt32 writesBefore, OSErr error);
SInt32 CountFileWritesForTesting();
// Writes handed to the system so far (each refnum buffers a block), for tests that bound them.
SInt32 CountHostFileWritesForTesting();
OSErr SetFPos(SInt16 refNum, UInt16 posMode, SInt32 posOffset);
OSErr GetFPos(SInt16 refNum, SInt32* filePos);
OSErr GetEOF(SInt16 refNum, SInt32* logEOF);
OSErr SetEOF(SInt16 refNum, SInt32 logEOF);
OSErr FSClose(SInt16 refNum);
// Puts what was written on the disk itself (the stream's buffer, then the system's cache), so a
// power cut after a later rename cannot leave the file short. The write's own cause on failure.
OSErr FSFlushFile(SInt16 refNum);

// Looks `name` up in `folder` (a folder path, with or without its final separator) the way the file
// system matches names (on Windows without regard to case, short 8.3 forms included) and gives the
// entry's long name. False when nothing is there or the name does not fit `capacity`.
bool FindFolderEntry(const char* folder, const char* name, char* longName, size_t capacity,
                     bool* isFolder);

// The native path of a specification as a zero-terminated string (buffer of at least 256 bytes).
void FSSpecToPath(const FSSpec* spec, char* path, size_t capacity);
