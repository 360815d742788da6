// The portable part of reading dropped data: the shell's file list (the CF_HDROP block), the 'hfs '
// file record a drop area receives for each file (from the start of arbitrary bytes, at any size
// given), the copy of a flavour's bytes into a buffer of any size, and the record filled from a
// path made of the bytes.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/toolbox/DragManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1 << 16)) return 0;
  // The file list: never a name that the block does not hold.
  bool wide = false;
  std::vector<std::vector<UInt16>> names;
  if (ReadDropFileList(data, size, &wide, &names)) {
    size_t units = 0;
    for (const auto& name : names) {
      if (name.empty()) __builtin_trap();
      units += name.size() + 1;
    }
    if (units * (wide ? 2 : 1) > size - 20) __builtin_trap();
  } else if (!names.empty()) {
    __builtin_trap();
  }
  // The record, read from bytes claimed to be of every size around the real one.
  FileFlavorFields fields;
  for (Size claimed : {Size(0), Size(size) / 2, Size(size)}) {
    if (claimed > Size(size)) continue;
    if (ReadFileFlavorRecord(data, claimed, &fields) != (claimed >= kFileFlavorRecordSize))
      __builtin_trap();
  }
  // A flavour's bytes into a buffer whose size comes from the first two bytes (negative included).
  if (size >= 2) {
    std::vector<uint8_t> buffer(65536);
    Size wanted = Size(int16_t(data[0] << 8 | data[1]));
    const Size asked = wanted;
    CopyFlavorBytes(data + 2, Size(size - 2), buffer.data(), &wanted);
    if (wanted < 0 || wanted > Size(size - 2) || (asked >= 0 && wanted > asked)) __builtin_trap();
  }
  // A record from a path of the bytes (up to the first zero), read back.
  const std::string path(reinterpret_cast<const char*>(data),
                         strnlen(reinterpret_cast<const char*>(data), size));
  std::vector<uint8_t> record(kFileFlavorRecordSize);
  Size recordSize = kFileFlavorRecordSize;
  const OSErr filled = FillFileFlavorRecord(path.c_str(), record.data(), &recordSize);
  if (filled == noErr) {
    if (!ReadFileFlavorRecord(record.data(), recordSize, &fields) ||
        fields.name[0] != path.size() ||
        std::memcmp(fields.name + 1, path.data(), path.size()) != 0)
      __builtin_trap();
  } else if (filled != cantGetFlavorErr || path.size() <= 255) {
    __builtin_trap();
  }
  return 0;
}
