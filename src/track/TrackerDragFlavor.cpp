/*
 * Packs a dragged tracker's identity into bytes and unpacks it again, in two separate forms: clip
 * id plus place, and place alone. Shifts write the place high byte first, so the layout does not
 * depend on the machine's byte order.
 */
#include "track/TrackerDragFlavor.h"

#include "platform/classlib/LException.h"

std::array<UInt8, kTrackerDragSize> EncodeTrackerDrag(const ObjectID& clipID, SInt32 index) {
  std::array<UInt8, kTrackerDragSize> bytes{};
  const std::array<UInt8, kObjectIDByteSize> id = ObjectIDToBytes(clipID);
  for (size_t i = 0; i < id.size(); ++i) bytes[i] = id[i];
  const UInt32 place = UInt32(index);
  for (size_t i = 0; i < 4; ++i) bytes[kObjectIDByteSize + i] = UInt8(place >> (24 - 8 * i));
  return bytes;
}

bool DecodeTrackerDrag(const UInt8* data, size_t size, ObjectID& outClipID, SInt32& outIndex) {
  if (data == nullptr || size != kTrackerDragSize) return false;
  ObjectID clip;
  if (!ObjectIDFromBytes(data, kObjectIDByteSize, clip)) return false;
  UInt32 place = 0;
  for (size_t i = 0; i < 4; ++i) place = place << 8 | data[kObjectIDByteSize + i];
  // Tested while still unsigned, so the cast below gives a positive place; the outputs are written
  // only once every check has passed.
  if (place == 0 || place > 0x7FFFFFFFu) return false;
  outClipID = clip;
  outIndex = SInt32(place);
  return true;
}

std::array<UInt8, 4> EncodeTrackerRowDrag(SInt32 position) {
  const UInt32 place = UInt32(position);
  return {UInt8(place >> 24), UInt8(place >> 16), UInt8(place >> 8), UInt8(place)};
}

SInt32 DecodeTrackerRowDrag(const UInt8* data, size_t size) {
  if (size == 0) return 0;
  // Empty data has already returned 0, so a null pointer fails only when a size comes with it.
  if (data == nullptr || size != 4)
    ThrowLException(kAssertFailedError, "tracker row drag: {} bytes of data, 4 expected", size);
  return SInt32(UInt32(data[0]) << 24 | UInt32(data[1]) << 16 | UInt32(data[2]) << 8 | data[3]);
}
