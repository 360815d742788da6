// Path operations on file specifications (whose name is the whole native path) and on C and
// std::string paths, and file references inside saved objects.
//
// Conventions: the separator is the backslash; a folder path ends with one; the extension is the
// part of the last component from its last dot, the dot included. Every scan for the dot stops at
// the first backslash met from the end, so a dot in a folder name never starts an extension.
#pragma once

#include <cstddef>
#include <string>

#include "platform/toolbox/MacTypes.h"

class LStream;

// The part after the last backslash (the whole path when there is none).
void SpecGetLeafName(const FSSpec& spec, StringPtr dst);
// The path up to and including its last backslash (empty when there is none).
void SpecGetFolderPath(const FSSpec& spec, StringPtr dst);
// The component before the last backslash: the name of the folder that holds the file.
void SpecGetParentFolderName(const FSSpec& spec, StringPtr dst);
// In place: a folder path ending in a backslash becomes the name of that last folder.
void PStrFolderName(StringPtr path);
// In place: cuts a C path after its first backslash, leaving the drive's root ("C:\").
void CStrKeepRoot(char* path);
// With an extension: ext = the extension with its dot and the path is cut before the dot; else ext
// is empty and the path unchanged. ext needs room for the extension (256 bytes always do).
void CStrGetExtension(char* path, char* ext);
void StdStringSplitExtension(std::string& path, std::string& ext);
// Replace or insert in a C path buffer of 256 bytes; nothing happens when the path's length plus
// the text's length exceeds 255.
void CStrReplaceExtension(char* path, const char* ext);
void CStrInsertBeforeExtension(char* path, const char* text);
// Appends ext unless the name's extension is exactly ext (case counts); nothing when it would not
// fit in 255 characters.
void EnsureSpecExtension(FSSpec& spec, ConstStr255Param ext);
// The default name for a save dialog: `title` (the frontmost document window's, or null for none,
// which gives "Untitled") with its extension replaced by ext, unless the title's length plus ext's
// exceeds 255, measured before the old extension goes, when the title stays as it is.
void MakeDefaultFileName(StringPtr dst, ConstStr255Param title, ConstStr255Param ext);

// Windows' headers make this name a macro; here it is ours.
#ifdef GetLongPathName
#undef GetLongPathName
#endif
// Rewrites a path with the long name of each component, as found on disk: from the root (the path
// up to its first separator), each component is looked up in the folder resolved so far and its
// long name appended, with a separator after a folder. It stops at the first component that is not
// found and keeps what was resolved: for a file that does not exist, its folder path. `dst` holds
// 256 bytes; a result that would not fit stops there too. Backslash and "/" both separate
// components, as they do for Windows.
void GetLongPathName(const char* src, char* dst);

// A path is safe to keep from outside bytes when a later write through it cannot leave the folder
// it names: no "." or ".." component, no empty component inside it, no zero byte, no device or
// network form ("\\?\", "\\.\", "\\server\"), no stream or drive colon other than "X:" at its head,
// no reserved device name (CON, NUL, COM1 ...). Host builds also accept "/" paths for the tests.
bool IsSafeStoredPath(const char* path, size_t length);
// True when `path` lies inside `folder` (a folder path ending in its separator), compared
// component by component, without regard to ASCII case (Windows file names ignore it).
bool PathIsInsideFolder(ConstStr255Param path, ConstStr255Param folder);

// A file reference as one length-prefixed string: ".\" and the rest when `base`'s path is a prefix
// of the file's (byte for byte), else the whole path.
void WriteFileRefAsPath(LStream& stream, const FSSpec& base, const FSSpec& file);
// Reads that string back: empty gives an empty specification; ".\" joins the rest to `base`'s
// path (cut to 255); anything else is the path itself. A path that IsSafeStoredPath refuses fails
// with LException -1, so nothing read from a stream can steer a later write out of its folder.
void ReadFileRefFromPath(LStream& stream, const FSSpec& base, FSSpec& file);
