// Reads arbitrary bytes as a native tracker file into the tracker set of a small clip.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "base/streams/ObjectID.h"
#include "clip/Clip.h"
#include "graphics/ImageMemoryBudget.h"
#include "platform/classlib/LException.h"
#include "platform/classlib/LStream.h"
#include "track/MultiTrackers.h"
#include "track/TrackerFiles.h"

namespace {

Clip& TheClip() {
  static Clip* clip = [] {
    // A clip reserves its frames' memory when it is made.
    SetGWorldBudgetForTesting(64u << 20);
    SetReferenceBudgetForTesting(64 << 20);
    return new Clip("fuzz", Rect{0, 0, 48, 64}, ClipFrameRange{false, 1, 30}, kPixelFormatBGRA,
                    1000, 30000, 1, RGBColor{0, 0, 0}, 0xFFFF, false, false, 1.0, false);
  }();
  return *clip;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1 << 20)) return 0;
  LHandleStream stream;
  if (size > 0) stream.WriteBlock(data, SInt32(size));
  stream.SetMarker(0);
  MultiTrackers set(ClipRef(&TheClip()), true);
  try {
    ReadTrackerFile(stream, set);
    // What was read must write and read again.
    LHandleStream again;
    WriteTrackerFile(again, Rect{0, 0, 48, 64}, set);
    again.SetMarker(0);
    MultiTrackers back(ClipRef(&TheClip()), true);
    ReadTrackerFile(again, back);
  } catch (const LException&) {
  }
  return 0;
}
