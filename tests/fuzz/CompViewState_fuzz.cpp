// Reads arbitrary bytes as the composition windows' states a project keeps (a block of 'comP'
// frames, each with its clip view layout and viewer region inside), as a window being opened does.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/classlib/LException.h"
#include "platform/toolbox/MacMemory.h"
#include "viewers/comp/CompViewState.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Handle h = NewHandle(Size(size));
  if (!h) return 0;
  if (size) std::memcpy(*h, data, size);
  try {
    CompViewState state;
    FindCompViewState(h, ObjectID{0x11, 0x22}, state);
  } catch (const LException&) {
  } catch (const std::exception&) {
  }
  DisposeHandle(h);
  return 0;
}
