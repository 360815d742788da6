// A writer of AppleDouble companions as a Mac's archiver leaves them ("Mac OS X" in the filler,
// the entries' bytes after the descriptors in their order), for tests of the reader and of what
// reads through it.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/toolbox/AppleDoubleFormat.h"
#include "platform/toolbox/Endian.h"

struct AppleDoubleEntry {
  uint32_t id;
  std::vector<uint8_t> bytes;
};

// The file; the offset of entry n's descriptor is kHeaderSize + n * kEntrySize.
inline std::vector<uint8_t> BuildAppleDouble(const std::vector<AppleDoubleEntry>& entries,
                                             uint32_t version = appledouble::kVersion2) {
  using namespace appledouble;
  const size_t descriptorsEnd = kHeaderSize + entries.size() * kEntrySize;
  std::vector<uint8_t> file(descriptorsEnd);
  WriteBE32(file.data() + kHeaderMagic, kMagic);
  WriteBE32(file.data() + kHeaderVersion, version);
  std::memcpy(file.data() + kHeaderFiller, "Mac OS X        ", 16);
  WriteBE16(file.data() + kHeaderEntryCount, uint16_t(entries.size()));
  for (size_t n = 0; n < entries.size(); ++n) {
    uint8_t* descriptor = file.data() + kHeaderSize + n * kEntrySize;
    WriteBE32(descriptor + kEntryID, entries[n].id);
    WriteBE32(descriptor + kEntryOffset, uint32_t(file.size()));
    WriteBE32(descriptor + kEntryLength, uint32_t(entries[n].bytes.size()));
    file.insert(file.end(), entries[n].bytes.begin(), entries[n].bytes.end());
  }
  return file;
}
