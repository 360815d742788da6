// Per-instance data into a host handle as a byte stream of fixed format: numbers most significant
// byte first, doubles and longs aligned to 4, shorts and rectangles to 2, bytes and pixels as they
// come. The handle grows by doubling; the stream owns it until Detach.
#pragma once

#include "platform/pfsdk/PFInterface.h"

#include <cstdint>

namespace aelib {

class HandleWriteStream {
 public:
  explicit HandleWriteStream(PF_Handle handle);
  ~HandleWriteStream();
  HandleWriteStream(const HandleWriteStream&) = delete;
  HandleWriteStream& operator=(const HandleWriteStream&) = delete;

  void WriteDouble(double value);
  void WriteLong(int32_t value);
  void WriteShort(int16_t value);
  int32_t WriteByte(uint8_t value);
  void WriteBool(bool value) { WriteByte(value ? 1 : 0); }
  void WritePixel(PF_Pixel pixel);
  void WriteRect(const PF_Rect& rect);
  int32_t WriteBytes(const void* bytes, int32_t count);

  // Bytes written, padding included.
  int32_t Length() const;
  // The handle, now the caller's.
  PF_Handle Detach();

 private:
  void Align(int32_t to);
  void Reserve(int32_t n);
  void Big(uint64_t value, int32_t bytes);
  uint8_t* Block() const { return static_cast<uint8_t*>(*mHandle); }

  uint8_t mScratch[8] = {};
  PF_Handle mHandle;
  int32_t mPosition = 0;
  int32_t mCapacity = 0;
};

}  // namespace aelib
