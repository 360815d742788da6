// Reads arbitrary bytes as a plug-in's PiPL resource and files the record as the scan does: the
// property count and every length are hostile.

#include <cstddef>
#include <cstdint>

#include "effects/PlugInScan.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  PiPLRecord record;
  ReadPiPL(data, size, record);
  if (record.entryPoint.size() > 255 || record.extension.size() > 4) __builtin_trap();
  EffectCategoryMap effects;
  FormatPlugInTable formats;
  RegisterPiPL(record, effects, formats);
  return 0;
}
