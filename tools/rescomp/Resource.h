// The resource compiler's model: resources as the fork stores them, and its one error type.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace rescomp {

// A failure with its full message, already prefixed "file:line: " or "file: " where known.
class Error : public std::runtime_error {
 public:
  explicit Error(const std::string& message) : std::runtime_error(message) {}
};

constexpr uint32_t FourCC(const char (&code)[5]) {
  return uint32_t(uint8_t(code[0])) << 24 | uint32_t(uint8_t(code[1])) << 16 |
         uint32_t(uint8_t(code[2])) << 8 | uint32_t(uint8_t(code[3]));
}

struct Resource {
  uint32_t type = 0;
  int16_t id = 0;
  bool hasName = false;
  std::string name;           // code page 1252 bytes
  std::vector<uint8_t> data;  // exactly as stored
  std::string origin;         // "file:line" of its definition for messages; empty from a fork
};

// The type as the text form writes it: 'STR#', with escapes for bytes that are not plain text.
std::string QuoteType(uint32_t type);

// A string as the text form writes it, in double quotes: UTF-8 for what 1252 defines, escapes for
// control characters and the bytes it leaves undefined.
std::string QuoteString(const std::string& bytes);

// "'STR#' 128", as messages name a resource.
std::string DescribeResource(uint32_t type, int16_t id);

// Appends `more` to `all`; a type and id already present is an error that names both definitions.
void MergeResources(std::vector<Resource>& all, std::vector<Resource> more);

}  // namespace rescomp
