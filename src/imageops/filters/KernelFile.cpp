/*
 * Converts custom-kernel records to and from their 54 bytes one byte at a time, so the result does
 * not depend on the machine's byte order or on alignment.
 */
#include "imageops/filters/KernelFile.h"

#include "platform/classlib/LException.h"
#include "platform/toolbox/MacTypes.h"

namespace imageops {

namespace {

// Bytes 38 FF combine to 0xFF38, which is read as -200.
int16_t Int16At(const uint8_t* p) { return int16_t(uint16_t(p[0] | (p[1] << 8))); }
void PutInt16(uint8_t* p, int16_t v) {
  p[0] = uint8_t(uint16_t(v));
  p[1] = uint8_t(uint16_t(v) >> 8);
}

}  // namespace

KernelFileRecord ReadKernelFile(const uint8_t* bytes, size_t size) {
  if (size < kKernelFileSize)
    ThrowLException(eofErr, "kernel file: {} bytes, {} needed", size, kKernelFileSize);
  KernelFileRecord record;
  for (size_t i = 0; i < 25; ++i) record.weights[i] = Int16At(bytes + 2 * i);
  // The 25 weights fill bytes 0 to 49, so the scale starts at 50.
  record.scale = Int16At(bytes + 50);
  record.offset = Int16At(bytes + 52);
  return record;
}

std::array<uint8_t, kKernelFileSize> WriteKernelFile(const KernelFileRecord& record) {
  std::array<uint8_t, kKernelFileSize> bytes{};
  for (size_t i = 0; i < 25; ++i) PutInt16(&bytes[2 * i], record.weights[i]);
  PutInt16(&bytes[50], record.scale);
  PutInt16(&bytes[52], record.offset);
  return bytes;
}

}  // namespace imageops
