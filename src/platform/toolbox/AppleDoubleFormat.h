// On-disk layout of an AppleDouble file, the companion in which a file copied off a Mac keeps its
// resource fork and Finder information (all fields big-endian). Offsets are in bytes from the
// start of the file, or of the entry descriptor named.
#pragma once

#include <cstdint>

namespace appledouble {

// Header, at the start of the file.
constexpr uint32_t kHeaderMagic = 0;        // 32-bit magic, kMagic
constexpr uint32_t kHeaderVersion = 4;      // 32-bit format version, kVersion1 or kVersion2
constexpr uint32_t kHeaderFiller = 8;       // 16 bytes: zero, or the writer's name (not read)
constexpr uint32_t kHeaderEntryCount = 24;  // 16-bit number of entry descriptors that follow
constexpr uint32_t kHeaderSize = 26;        // bytes before the first descriptor
constexpr uint32_t kMagic = 0x00051607;     // AppleDouble (AppleSingle's 0x00051600 is not one)
constexpr uint32_t kVersion1 = 0x00010000;  // its filler names the home file system
constexpr uint32_t kVersion2 = 0x00020000;  // its filler is zero or the writer's name

// Entry descriptor, one per entry, right after the header.
constexpr uint32_t kEntrySize = 12;      // bytes per descriptor
constexpr uint32_t kEntryID = 0;         // 32-bit kind of the entry, 0 never used
constexpr uint32_t kEntryOffset = 4;     // 32-bit offset of the entry's bytes from the file start
constexpr uint32_t kEntryLength = 8;     // 32-bit length of the entry's bytes (0 allowed)
constexpr uint32_t kResourceForkID = 2;  // entry id of the resource fork

}  // namespace appledouble
