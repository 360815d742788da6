// Custom-kernel files: 54 bytes, no header, little-endian: the 25 weights of the 5 x 5 kernel row
// by row, then the scale (divisor) and the offset, signed 16-bit each.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace imageops {

constexpr size_t kKernelFileSize = 54;

struct KernelFileRecord {
  std::array<int16_t, 25> weights{};
  int16_t scale = 1;
  int16_t offset = 0;
};

// Reads the first 54 bytes; a longer file's rest is ignored. A shorter one throws eofErr with the
// count found. Every 16-bit value is a valid weight, scale or offset.
KernelFileRecord ReadKernelFile(const uint8_t* bytes, size_t size);
std::array<uint8_t, kKernelFileSize> WriteKernelFile(const KernelFileRecord& record);

}  // namespace imageops
