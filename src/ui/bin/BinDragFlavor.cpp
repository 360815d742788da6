#include "ui/bin/BinDragFlavor.h"

namespace {

void PutBig32(UInt8* out, UInt32 v) {
  out[0] = UInt8(v >> 24);
  out[1] = UInt8(v >> 16);
  out[2] = UInt8(v >> 8);
  out[3] = UInt8(v);
}

UInt32 GetBig32(const UInt8* in) {
  return UInt32(in[0]) << 24 | UInt32(in[1]) << 16 | UInt32(in[2]) << 8 | UInt32(in[3]);
}

}  // namespace

std::array<UInt8, kClipRowDragSize> EncodeClipRowDrag(const ObjectID& clipID) {
  std::array<UInt8, kClipRowDragSize> bytes{};
  PutBig32(bytes.data(), clipID.stamp);
  PutBig32(bytes.data() + 4, clipID.serial);
  return bytes;
}

bool DecodeClipRowDrag(const UInt8* data, size_t size, ObjectID& outID) {
  if (data == nullptr || size != kClipRowDragSize) return false;
  ObjectID id;
  id.stamp = GetBig32(data);
  id.serial = GetBig32(data + 4);
  if (!id.IsValid()) return false;
  outID = id;
  return true;
}
