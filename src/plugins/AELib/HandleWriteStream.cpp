/*
 * Appends values to a host handle that is replaced by a larger one when it fills up. Numbers pass
 * through Big, which pads to their alignment, and raw bytes through WriteBytes; both call Reserve
 * before they copy to mPosition and move it on. Since Reserve may dispose of the handle given to
 * the constructor, a caller must take the current one from Detach. Nothing may be written after
 * that, because mHandle is then null.
 */
#include "plugins/AELib/HandleWriteStream.h"

#include "plugins/AELib/AEPlugin.h"
#include "plugins/AELib/GlobalMgr.h"

#include <cstring>

namespace aelib {

namespace {
constexpr const char* kUnit = "AELib/HandleWriteStream";
}

HandleWriteStream::HandleWriteStream(PF_Handle handle) : mHandle(handle) {
  FrameworkAssert(handle != nullptr, __LINE__, kUnit);
  mCapacity = int32_t(Utils()->host_get_handle_size(handle));
}

HandleWriteStream::~HandleWriteStream() {
  // After Detach mHandle is null, so the handle the caller took is left alone.
  if (mHandle && InData()) Utils()->host_dispose_handle(mHandle);
}

void HandleWriteStream::Align(int32_t to) { mPosition = (mPosition + to - 1) & ~(to - 1); }

void HandleWriteStream::Reserve(int32_t n) {
  // Align may already have moved the position past the capacity; the difference is then negative
  // and the handle grows. With capacity 5, position 8 and n = 4, the capacity doubles to 10, which
  // leaves 2, then to 20.
  if (mCapacity - mPosition >= n) return;
  // A handle of size 0 cannot double: it starts from the room asked for.
  int64_t capacity = mCapacity > 0 ? mCapacity : n;
  while (capacity - mPosition < n) capacity *= 2;
  // The doubling runs in 64 bits, so a size too large for int32_t is caught here before it can
  // wrap.
  FrameworkAssert(capacity <= INT32_MAX, __LINE__, kUnit);
  PF_Handle grown = Utils()->host_new_handle(PF_HandleSize(capacity));
  if (!grown) Throw(kErrOutOfMemory);
  // Copies the old capacity, not mPosition bytes: after Align the position can lie beyond the old
  // block.
  if (mCapacity > 0) std::memcpy(*grown, *mHandle, size_t(mCapacity));
  // The old handle goes only once its bytes are copied; if the allocation throws, the stream still
  // owns it.
  Utils()->host_dispose_handle(mHandle);
  mHandle = grown;
  mCapacity = int32_t(capacity);
}

void HandleWriteStream::Big(uint64_t value, int32_t bytes) {
  Align(bytes >= 4 ? 4 : bytes);
  Reserve(bytes);
  for (int32_t k = 0; k < bytes; ++k) mScratch[k] = uint8_t(value >> (8 * (bytes - 1 - k)));
  std::memcpy(Block() + mPosition, mScratch, size_t(bytes));
  mPosition += bytes;
}

void HandleWriteStream::WriteDouble(double value) {
  uint64_t bits;
  std::memcpy(&bits, &value, 8);
  Big(bits, 8);
}
void HandleWriteStream::WriteLong(int32_t value) { Big(uint32_t(value), 4); }
void HandleWriteStream::WriteShort(int16_t value) { Big(uint16_t(value), 2); }

int32_t HandleWriteStream::WriteByte(uint8_t value) { return WriteBytes(&value, 1); }

void HandleWriteStream::WritePixel(PF_Pixel p) {
  const uint8_t bytes[4] = {p.alpha, p.red, p.green, p.blue};
  WriteBytes(bytes, 4);
}

void HandleWriteStream::WriteRect(const PF_Rect& r) {
  Align(2);
  WriteShort(r.top);
  WriteShort(r.left);
  WriteShort(r.bottom);
  WriteShort(r.right);
}

// Returns the position after the bytes, not the one where they start.
int32_t HandleWriteStream::WriteBytes(const void* bytes, int32_t count) {
  FrameworkAssert(count >= 0, __LINE__, kUnit);
  Reserve(count);
  if (count) std::memcpy(Block() + mPosition, bytes, size_t(count));
  mPosition += count;
  return mPosition;
}

int32_t HandleWriteStream::Length() const {
  FrameworkAssert(mHandle != nullptr, __LINE__, kUnit);
  return mPosition;
}

PF_Handle HandleWriteStream::Detach() {
  PF_Handle h = mHandle;
  mHandle = nullptr;
  return h;
}

}  // namespace aelib
