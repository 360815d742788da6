// A tracker dragged from its row of the motion-tracker palette. As the timeline reads it: the
// flavour 'trkR' whose data is the tracker's clip's object id (its bytes form, ObjectIDToBytes),
// then the tracker's 1-based place in the clip's set, big-endian 32 bits. Ids rather than an
// address: the receiver finds the tracker again through the open project, and data from a stale
// drag or another program finds nothing instead of being followed.
#pragma once

#include <array>
#include <cstddef>

#include "base/streams/ObjectID.h"
#include "platform/toolbox/MacTypes.h"

constexpr OSType kTrackerDragFlavor = 'trkR';
constexpr size_t kTrackerDragSize = kObjectIDByteSize + 4;

std::array<UInt8, kTrackerDragSize> EncodeTrackerDrag(const ObjectID& clipID, SInt32 index);
// False, and the outputs left alone, unless the data is exactly the 12 bytes of a valid id and a
// place from 1 to 0x7FFFFFFF.
bool DecodeTrackerDrag(const UInt8* data, size_t size, ObjectID& outClipID, SInt32& outIndex);

// As the palette's own list reads it (the drag's second flavour): 'SMTv' whose data is the
// tracker's 1-based place in its set, big-endian 32 bits.
constexpr OSType kTrackerRowFlavor = 'SMTv';
std::array<UInt8, 4> EncodeTrackerRowDrag(SInt32 position);
// The place; 0 for empty data (nothing dragged). Data of another size than 4 bytes is a failed
// internal check: LException 'asrt'.
SInt32 DecodeTrackerRowDrag(const UInt8* data, size_t size);
