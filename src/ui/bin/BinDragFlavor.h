// A clip row dragged out of the bin, as every window that takes clips reads it: the flavour 'cliP'
// whose data is the clip's object id, stamp then serial, each big-endian 32 bits. An id rather
// than an address, so that a receiver finds the clip through the open project, and data from a
// stale drag or another program finds nothing instead of being followed.
#pragma once

#include <array>
#include <cstddef>

#include "base/streams/ObjectID.h"
#include "platform/classlib/LDragAndDrop.h"

constexpr FlavorType kClipRowDragFlavor = 'cliP';
constexpr size_t kClipRowDragSize = kObjectIDByteSize;

std::array<UInt8, kClipRowDragSize> EncodeClipRowDrag(const ObjectID& clipID);
// False, and `outID` left alone, unless the data is exactly the 8 bytes of a valid id.
bool DecodeClipRowDrag(const UInt8* data, size_t size, ObjectID& outID);
