// The id bytes a drag carries: a clip row's ('cliP') or a parameter row's ('parM'), read from
// bytes of any size. Only exactly 8 bytes of a valid id read, the same id both ways, and the
// curve editor looks up no other id than the one they hold.

#include <cstddef>
#include <cstdint>

#include "anim/ParameterDragFlavor.h"
#include "anim/curveeditor/CurveItemTable.h"
#include "ui/bin/BinDragFlavor.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 64) return 0;
  ObjectID id{1, 2}, clip{1, 2};
  const bool read = ObjectIDFromBytes(data, size, id);
  const auto allOnes = [&](size_t from) {
    return data[from] == 0xFF && data[from + 1] == 0xFF && data[from + 2] == 0xFF &&
           data[from + 3] == 0xFF;
  };
  const bool wellFormed = size == kObjectIDByteSize && !allOnes(0) && !allOnes(4);
  if (read != wellFormed) __builtin_trap();
  if (!read && id != (ObjectID{1, 2})) __builtin_trap();
  if (DecodeClipRowDrag(data, size, clip) != read || clip != id) __builtin_trap();
  if (read && ObjectIDToBytes(id) != ObjectIDToBytes(clip)) __builtin_trap();
  int looked = 0;
  const CurveParameterFinder find = [&](const ObjectID& asked) -> KeyframedParameter* {
    if (!read || asked != id) __builtin_trap();
    ++looked;
    return nullptr;
  };
  if (DroppedCurveParameter(kParameterDragFlavor, data, size, find) != nullptr) __builtin_trap();
  if (looked != (read ? 1 : 0)) __builtin_trap();
  return 0;
}
