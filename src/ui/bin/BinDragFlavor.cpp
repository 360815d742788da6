/*
 * Hands both directions to the shared ObjectID conversions, so the byte layout has one home.
 */
#include "ui/bin/BinDragFlavor.h"

std::array<UInt8, kClipRowDragSize> EncodeClipRowDrag(const ObjectID& clipID) {
  return ObjectIDToBytes(clipID);
}

bool DecodeClipRowDrag(const UInt8* data, size_t size, ObjectID& outID) {
  return ObjectIDFromBytes(data, size, outID);
}
