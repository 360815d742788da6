// The resource fork of a file copied off a Mac, kept apart from it in an AppleDouble companion:
// "._name" beside the file, or in a "__MACOSX" folder where the file's archive was unpacked
// (the folder at the archive's top, holding the archive's folders again).
#pragma once

#include <string>
#include <vector>

#include "platform/toolbox/ErrorText.h"
#include "platform/toolbox/MacTypes.h"

// Where the resource fork lies in an AppleDouble file's bytes. noErr with *length 0 when the file
// holds none (or an empty one); a damaged file gives mapReadErr with its words in *why
// ("AppleDouble file: entry 2 (id 2) of 300 bytes at offset 1,000 runs past the file's 1,200
// bytes"), nothing else set. Every count and offset is checked against the bytes present.
OSErr FindAppleDoubleResourceFork(const UInt8* bytes, size_t size, UInt64* offset, UInt64* length,
                                  ErrorText* why);

// The places a file's AppleDouble companion may lie, nearest first: "._name" in the file's folder,
// then "__MACOSX" in that folder and in each folder above it, with the folders between again.
// Either separator is taken; the parts are joined with the path's own.
std::vector<std::string> AppleDoubleCompanionPaths(const std::string& path);

// The first of those places that holds a file, or empty when none does.
std::string FindAppleDoubleCompanion(const std::string& path);
