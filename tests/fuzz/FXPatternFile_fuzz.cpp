// Reads arbitrary bytes as an FX-brush pattern file: the PICT file's picture, its port at the
// picture's frame, and the engine's brush tip made from it and copied back out.

#include <cstddef>
#include <cstdint>

#include "graphics/GraphicPort.h"
#include "graphics/PortUtilities.h"
#include "paint/fxbrush/FXBrushEngine.h"
#include "paint/fxbrush/FXPatternPorts.h"
#include "platform/classlib/LException.h"
#include "platform/toolbox/Pictures.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The port system first: without its budget no offscreen port is made, and every input would
  // stop at the picture's port before the tip.
  static const bool started = [] {
    InitPortSystem();
    return FXEngineStartup() == kFXResultOk;
  }();
  if (!started) return 0;
  ErrorText why;
  bool tooShort = false;
  PicHandle picture = FXPatternPictureFromFileBytes(data, size, why, tooShort);
  if (picture == nullptr) return 0;
  try {
    GrPortPtr port = FXPatternPortFromPicture(picture, why);
    if (!port.IsEmpty()) {
      SetFXBrushTipFromPort(0, port, GrPortHasAlpha(port));
      GrPortPtr back;
      GetFXBrushTipPort(0, back);
    }
  } catch (const LException&) {
  }
  KillPicture(picture);
  return 0;
}
