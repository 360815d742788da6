// The classic resource-fork layout, and the trailer that appends one to a program.
//
//   header   16 bytes: data offset, map offset, data length, map length (big-endian 32-bit)
//   reserved up to byte 256, zeros (where the classic layout keeps its system and application data)
//   data     per resource a big-endian 32-bit length, then its bytes
//   map      a copy of the header, next map (4), file reference (2), attributes (2), type-list
//            offset (2, from the map), name-list offset (2, from the map); the type list: the
//            number of types less one (2), then per type its code (4), resources less one (2)
//            and reference-list offset (2, from the type list); the reference lists, 12 bytes a
//            resource: id (2), name offset (2, from the name list, 0xFFFF for none), attributes
//            (1), data offset (3, from the data); the name list: a length byte then the name
//
// Written types are in order of type code and resources in order of id, so the bytes depend on
// nothing but the resources.
#pragma once

#include "tools/rescomp/Resource.h"

#include <string>
#include <vector>

namespace rescomp {

constexpr uint32_t kForkDataOffset = 256;
constexpr size_t kTrailerSize = 16;  // "VISTRSRC", fork offset, fork length (big-endian 32-bit)

// Throws Error on a duplicate type and id or when the layout's 16- and 24-bit offsets overflow.
std::vector<uint8_t> WriteResourceFork(std::vector<Resource> resources);

// Reads every resource of a fork, checking each count and offset against the bytes there;
// `fileName` prefixes the message of the Error thrown for a damaged fork.
std::vector<Resource> ReadResourceFork(const std::vector<uint8_t>& fork,
                                       const std::string& fileName);

// Where a trailer says the appended fork is. False when the file has no trailer; a trailer that
// points outside the file is an Error.
bool FindAppendedFork(const std::vector<uint8_t>& file, const std::string& fileName, size_t& offset,
                      size_t& length);

// The fork of a file: the appended one when the file has a trailer, else the whole file.
std::vector<uint8_t> ForkOfFile(const std::vector<uint8_t>& file, const std::string& fileName);

// The program bytes with `fork` appended after a new trailer, in place of any fork appended before.
std::vector<uint8_t> AppendFork(const std::vector<uint8_t>& program, const std::string& programName,
                                const std::vector<uint8_t>& fork);

}  // namespace rescomp
