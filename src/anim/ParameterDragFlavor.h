// A parameter dragged from its timeline row, as the curve editor reads it: the flavour 'parM'
// whose data is the parameter's object id in its bytes form (ObjectIDToBytes). An id rather than
// an address: the receiver finds the parameter again in the composition it shows, and data from
// a stale drag or another program finds nothing instead of being followed.
#pragma once

#include <cstddef>

#include "base/streams/ObjectID.h"
#include "platform/toolbox/MacTypes.h"

constexpr OSType kParameterDragFlavor = 'parM';
constexpr size_t kParameterDragSize = kObjectIDByteSize;
