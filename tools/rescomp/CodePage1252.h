// Text conversion between the UTF-8 sources and the code page 1252 bytes the resources hold.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace rescomp {

// The 1252 byte of a Unicode code point, or -1 when the code page has none.
int CodePointTo1252(uint32_t codePoint);

// The Unicode code point of a 1252 byte, or 0 for the five bytes the code page leaves undefined
// (0x81, 0x8D, 0x8F, 0x90, 0x9D).
uint32_t CodePointOf1252(uint8_t byte);

void AppendUtf8(std::string& out, uint32_t codePoint);

// Decodes one UTF-8 sequence at text[pos], advancing pos; false for a malformed, overlong or
// surrogate sequence (pos is then unchanged).
bool DecodeUtf8(std::string_view text, size_t& pos, uint32_t& codePoint);

}  // namespace rescomp
