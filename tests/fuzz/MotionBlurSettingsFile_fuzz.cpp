// Reads arbitrary bytes as a motion-blur settings file and writes back whatever it accepted.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/classlib/LException.h"
#include "platform/classlib/LStream.h"
#include "platform/toolbox/MacMemory.h"
#include "roto/MotionBlurSettingsFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Handle h = NewHandle(Size(size));
  if (!h) return 0;
  if (size) std::memcpy(*h, data, size);
  LHandleStream stream(h);
  try {
    RotosplineMotionBlurSettings settings;
    if (!ReadMotionBlurSettingsFile(stream, "fuzz.mbs", settings)) return 0;
    LHandleStream written;
    WriteMotionBlurSettingsFile(written, settings);
  } catch (const LException&) {
  }
  return 0;
}
