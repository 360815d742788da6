// The PiPL resource of an effect plug-in, from a readable table to its bytes and to .rc text.
//
// A table has one line per property, in resource order; '#' starts a comment:
//
//   resource 16000            the resource id (default 16000)
//   vendor   8BIM             the vendor of the lines that follow (default 8BIM)
//   kind     code    eFKT     a four-character code
//   name     pstring "Blur"   a length-prefixed string, zero-padded to 4 (the length counts it)
//   wx86     cstring "main"   a NUL-terminated string, zero-padded to 4, or to 8 for wx86
//   ePVR     int16   2 0      16-bit numbers; the length does not count the padding
//   eVER     int32   0x80600  32-bit numbers
//
// All numbers are little-endian; codes are stored as little-endian numbers of their big-endian
// value ('8BIM' as the bytes "MIB8").
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace piplgen {

struct PiplError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct Pipl {
  int32_t resource_id = 16000;
  std::vector<uint8_t> bytes;
};

// Throws PiplError naming the line and what is wrong with it.
Pipl ParsePiplTable(const std::string& text, const std::string& source_name);

// The .rc text of the resource: type "PIPL", language 1033, data as 16-bit words.
std::string PiplResourceScript(const Pipl& pipl, const std::string& source_name);

}  // namespace piplgen
