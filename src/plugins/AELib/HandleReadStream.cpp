/*
 * Takes numbers and raw bytes out of a host handle from front to back, with mPosition as the one
 * cursor that the reads share. Multi-byte numbers go through Big, which aligns, checks and
 * assembles them; bytes and pixels go through ReadBytes, which does not align. Nothing in the data
 * says what comes next, so a read of the wrong type shifts what follows it.
 */
#include "plugins/AELib/HandleReadStream.h"

#include "plugins/AELib/AEPlugin.h"
#include "plugins/AELib/GlobalMgr.h"

#include <cstring>

namespace aelib {

namespace {
constexpr const char* kUnit = "AELib/HandleReadStream";
}

HandleReadStream::HandleReadStream(PF_Handle handle) : mHandle(handle) {
  const PF_HandleSize size = handle ? Utils()->host_get_handle_size(handle) : 0;
  if (size == 0) Throw(kErrFatal);
  FrameworkAssert(size <= PF_HandleSize(INT32_MAX), __LINE__, kUnit);
  mSize = int32_t(size);
}

void HandleReadStream::Need(int32_t n, int32_t line) const {
  // Subtracting the position from the size, instead of adding n to the position, keeps a large n
  // from overflowing.
  FrameworkAssert(n >= 0 && mPosition <= mSize && n <= mSize - mPosition, line, kUnit);
}

uint64_t HandleReadStream::Big(int32_t bytes) {
  const int32_t to = bytes >= 4 ? 4 : bytes;
  // Rounds up to a multiple of a power of two: position 5 with to = 4 gives (5 + 3) & ~3 = 8.
  const int64_t aligned = (int64_t(mPosition) + to - 1) & ~int64_t(to - 1);
  FrameworkAssert(aligned <= mSize, __LINE__, kUnit);
  mPosition = int32_t(aligned);
  Need(bytes, __LINE__);
  std::memcpy(mScratch, static_cast<const uint8_t*>(*mHandle) + mPosition, size_t(bytes));
  uint64_t v = 0;
  for (int32_t k = 0; k < bytes; ++k) v = v << 8 | mScratch[k];
  mPosition += bytes;
  return v;
}

double HandleReadStream::ReadDouble() {
  const uint64_t bits = Big(8);
  double v;
  std::memcpy(&v, &bits, 8);
  return v;
}
int32_t HandleReadStream::ReadLong() { return int32_t(uint32_t(Big(4))); }
int16_t HandleReadStream::ReadShort() { return int16_t(uint16_t(Big(2))); }

uint8_t HandleReadStream::ReadByte() {
  uint8_t b;
  ReadBytes(&b, 1);
  return b;
}

PF_Pixel HandleReadStream::ReadPixel() {
  uint8_t b[4];
  ReadBytes(b, 4);
  return PF_Pixel{b[0], b[1], b[2], b[3]};
}

void HandleReadStream::ReadRect(PF_Rect& r) {
  r.top = ReadShort();
  r.left = ReadShort();
  r.bottom = ReadShort();
  r.right = ReadShort();
}

void HandleReadStream::ReadBytes(void* destination, int32_t count) {
  Need(count, __LINE__);
  // With a count of 0 the destination is not touched, so it may be null.
  if (count)
    std::memcpy(destination, static_cast<const uint8_t*>(*mHandle) + mPosition, size_t(count));
  mPosition += count;
}

}  // namespace aelib
