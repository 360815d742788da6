// Whole-file reads and the safe replacement of a file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace rescomp {

std::vector<uint8_t> ReadWholeFile(const std::string& path);

// Writes a temporary file beside `path` and renames it over `path`, so the old file survives any
// failure; an existing file's permissions (its executable bit) carry over.
void ReplaceFile(const std::string& path, const std::vector<uint8_t>& bytes);

// `rescomp append`: the program with the fork appended in place of any fork appended before.
void AppendForkToFile(const std::string& programPath, const std::string& forkPath);

}  // namespace rescomp
