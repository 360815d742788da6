// On-disk layout of a resource fork (all fields big-endian) and of the trailer that locates a fork
// appended to another file. Offsets are in bytes from the start of the structure named.
#pragma once

#include <cstdint>

namespace rsrc {

// Fork header, at the start of the fork.
constexpr uint32_t kHeaderSize = 16;       // four 32-bit fields
constexpr uint32_t kHeaderDataOffset = 0;  // offset of the data area from the fork start
constexpr uint32_t kHeaderMapOffset = 4;   // offset of the map from the fork start
constexpr uint32_t kHeaderDataLength = 8;  // length of the data area
constexpr uint32_t kHeaderMapLength = 12;  // length of the map

// Data area: each resource is a 32-bit length followed by that many bytes.
constexpr uint32_t kDataLengthSize = 4;  // the length before each resource's bytes

// Map, at the map offset.
constexpr uint32_t kMapHeaderCopy = 0;       // 16 bytes: copy of the fork header (not read)
constexpr uint32_t kMapNextMap = 16;         // 32-bit handle to the next map (in memory only)
constexpr uint32_t kMapFileRef = 20;         // 16-bit file reference (in memory only)
constexpr uint32_t kMapAttributes = 22;      // 16-bit file attributes
constexpr uint32_t kMapTypeListOffset = 24;  // 16-bit offset of the type list from the map start
constexpr uint32_t kMapNameListOffset = 26;  // 16-bit offset of the name list from the map start
constexpr uint32_t kMapFixedSize = 28;       // bytes before the type list in a written map

// Type list, at the type-list offset: a count then the entries.
constexpr uint32_t kTypeListCount = 0;     // signed 16-bit: number of types minus 1 (-1: none)
constexpr uint32_t kTypeListEntries = 2;   // first type entry
constexpr uint32_t kTypeEntrySize = 8;     // bytes per type entry
constexpr uint32_t kTypeEntryType = 0;     // 32-bit resource type
constexpr uint32_t kTypeEntryCount = 4;    // signed 16-bit: resources of this type minus 1
constexpr uint32_t kTypeEntryRefList = 6;  // 16-bit offset of its reference list from the type list

// Reference entry, one per resource, in its type's reference list.
constexpr uint32_t kRefEntrySize = 12;  // bytes per reference entry
constexpr uint32_t kRefEntryID = 0;     // signed 16-bit resource id
constexpr uint32_t kRefEntryName = 2;   // 16-bit offset of the name from the name list; 0xFFFF none
constexpr uint32_t kRefEntryAttributes = 4;  // 8-bit resource attributes
constexpr uint32_t kRefEntryData = 5;        // 24-bit offset of the length field from the data area
constexpr uint32_t kRefEntryHandle = 8;      // 32-bit handle slot (in memory only; written as 0)
constexpr uint16_t kNoName = 0xFFFF;         // name offset of an unnamed resource

// Name list: each name is a length byte followed by its characters.

// Trailer of a fork appended to another file: the last 16 bytes of that file.
constexpr uint32_t kTrailerSize = 16;             // magic, offset, length
constexpr uint32_t kTrailerMagic = 0;             // the eight bytes "VISTRSRC"
constexpr uint32_t kTrailerMagicSize = 8;         // length of the magic
constexpr uint32_t kTrailerForkOffset = 8;        // 32-bit offset of the fork from the file start
constexpr uint32_t kTrailerForkLength = 12;       // 32-bit length of the fork
constexpr char kTrailerMagicText[] = "VISTRSRC";  // compared without its terminating zero

}  // namespace rsrc
