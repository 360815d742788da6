// The image dialogs' small settings files, read and written whole through the file calls: `what`
// names the file in the words of every failure ("levels file: reading failed with error -36").
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/toolbox/Files.h"

// At most `limit` bytes from the start of the file.
std::vector<uint8_t> ReadSettingsFileAt(const FSSpec& spec, size_t limit, const char* what);
// The whole file.
std::vector<uint8_t> ReadWholeSettingsFile(const FSSpec& spec, const char* what);
// The bytes as the whole file, of the program's creator and the type, its name given the extension
// (a Pascal string, with the dot); a file chosen to be replaced is deleted first.
void WriteSettingsFileAt(FSSpec spec, bool replacing, OSType type, ConstStr255Param extension,
                         const uint8_t* bytes, size_t size, const char* what);
