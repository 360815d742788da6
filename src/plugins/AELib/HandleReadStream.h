// Reads back what HandleWriteStream wrote, in the same order. Every read is checked against the
// handle's size before a byte is taken: a read past the end is an assertion (100). The stream
// does not own the handle.
#pragma once

#include "platform/pfsdk/PFInterface.h"

#include <cstdint>

namespace aelib {

class HandleReadStream {
 public:
  // 512 for a handle of size 0.
  explicit HandleReadStream(PF_Handle handle);

  double ReadDouble();
  int32_t ReadLong();
  int16_t ReadShort();
  uint8_t ReadByte();
  bool ReadBool() { return ReadByte() != 0; }
  PF_Pixel ReadPixel();
  void ReadRect(PF_Rect& rect);
  void ReadBytes(void* destination, int32_t count);

  int32_t Position() const { return mPosition; }
  int32_t Size() const { return mSize; }

 private:
  uint64_t Big(int32_t bytes);
  void Need(int32_t n, int32_t line) const;

  uint8_t mScratch[8] = {};
  PF_Handle mHandle;
  int32_t mPosition = 0;
  int32_t mSize = 0;
};

}  // namespace aelib
