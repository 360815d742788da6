// The font files the text dialogs offer: a file read whole (what the state keeps), and the full
// font name of a TrueType file for the font menu. The name reader checks every offset and length
// against the file: the Fonts folder holds whatever was put there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace text {

// The whole file at path (a full native path); false when it cannot be opened or read.
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes);

// The first 'name' record with name id 4 (full font name) of a TrueType image into buffer
// (capacity bytes, always zero-terminated when capacity > 0). Platform 3 strings are big-endian
// UTF-16, converted to the system's ANSI code page; others are bytes up to a zero byte. False
// when there is no such record (or no 'name' table); buffer then holds an empty name.
bool ReadFontName(const uint8_t* data, size_t size, char* buffer, size_t capacity);
// The same for a file; false also when it cannot be read.
bool ReadFontName(const std::string& path, char* buffer, size_t capacity);

// UTF-16 characters into the ANSI code page, zero-terminated within capacity. Windows converts with
// the system's code page (FontFiles_win32.cpp); other builds keep Latin-1 and write '?' otherwise.
void WideToAnsi(const uint16_t* chars, size_t count, char* buffer, size_t capacity);

}  // namespace text
