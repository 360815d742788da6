// Reads arbitrary bytes as a clip window's stored layout block (the 'clVW' frame a clip's bin
// item keeps, with its viewer region's frame inside), as a window being opened does.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/classlib/LException.h"
#include "platform/toolbox/MacMemory.h"
#include "viewers/clip/ClipViewLayout.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Handle h = NewHandle(Size(size));
  if (!h) return 0;
  if (size) std::memcpy(*h, data, size);
  try {
    ClipViewLayout layout;
    ReadClipViewLayoutBlock(h, layout);
  } catch (const LException&) {
  } catch (const std::exception&) {
  }
  DisposeHandle(h);
  return 0;
}
