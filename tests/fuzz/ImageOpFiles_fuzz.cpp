// The image dialogs' settings files, read from arbitrary bytes: a kernel, curve, levels or
// difference-matte settings file either throws LException or gives a record that writes back to
// the same leading bytes (the kernel and levels files wholly; the settings file but for its
// reserved fields and the flag).

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "imageops/adjust/LevelsFiles.h"
#include "imageops/adjust/LookupFiles.h"
#include "imageops/filters/KernelFile.h"
#include "imageops/mattes/DifferenceSettings.h"
#include "platform/classlib/LException.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    const imageops::KernelFileRecord kernel = imageops::ReadKernelFile(data, size);
    const auto back = imageops::WriteKernelFile(kernel);
    if (std::memcmp(back.data(), data, back.size()) != 0) __builtin_trap();
  } catch (const LException&) {
    if (size >= imageops::kKernelFileSize) __builtin_trap();
  }
  try {
    const imageops::LevelsFileRecord levels = imageops::ReadLevelsFile(data, size);
    for (const colour::LevelsSettings& s : levels)
      if (s.inputWhite < s.inputBlack || s.gamma < 10 || s.gamma > 1000) __builtin_trap();
    const auto back = imageops::WriteLevelsFile(levels);
    if (std::memcmp(back.data(), data, back.size()) != 0) __builtin_trap();
  } catch (const LException&) {
  }
  try {
    const imageops::DifferenceSettings s = imageops::ReadDifferenceSettings(data, size);
    if (s.softness < 0 || s.softness > 255) __builtin_trap();
    for (uint16_t t : s.thresholds)
      if (t > 255) __builtin_trap();
    const auto back = imageops::WriteDifferenceSettings(s);
    if (std::memcmp(back.data() + 4, data + 4, 10) != 0) __builtin_trap();
  } catch (const LException&) {
  }
  try {
    const std::vector<imageops::CurvePoint> points = imageops::ReadCurveFile(data, size);
    if (points.size() > 254) __builtin_trap();
    const std::vector<uint8_t> back = imageops::WriteCurveFile(points);
    if (!points.empty() && std::memcmp(back.data(), data, back.size()) != 0) __builtin_trap();
  } catch (const LException&) {
  }
  uint8_t store[imageops::kLookupStoreSize] = {};
  if (imageops::ReadArbitraryMap(data, size, store) > imageops::kLookupStoreSize) __builtin_trap();
  return 0;
}
