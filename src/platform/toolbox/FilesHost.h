// The few file-system questions stdio cannot answer, behind one small interface: POSIX in
// Files.cpp, Windows in Files_win32.cpp.
#pragma once

#include <cstdio>
#include <string>

#include "platform/toolbox/MacTypes.h"

enum class HostPathKind { missing, file, directory };

HostPathKind HostGetPathKind(const char* path);
bool HostIsHidden(const char* path);
// The long name of the entry of `folder` that the file system matches with `name`; empty for none.
std::string HostFindFolderEntry(const std::string& folder, const char* name, bool* isFolder);
// Cuts or extends an open file to `size` bytes; the stream has been flushed. False on failure.
bool HostSetFileSize(std::FILE* file, SInt32 size);
// Puts an open file's written data on the disk (fsync, FlushFileBuffers); the stream has been
// flushed. False on failure, with errno set to the cause.
bool HostSyncFile(std::FILE* file);
// Makes one folder (its parent must exist). False on failure.
bool HostCreateFolder(const char* path);
// The program's own file, its full path at any length (on Windows through the wide API, then in
// the ANSI code page the program's file calls take); empty when it cannot be had whole, so that
// no cut or approximated path leads to another folder.
std::string HostProgramPath();
