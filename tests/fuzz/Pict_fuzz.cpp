// Draws arbitrary bytes as a picture (and scans them, and collects their colours), into a small
// world at the picture's own size and scaled, so every opcode reader and the pixel-map decoders
// see hostile counts.

#include <cstddef>
#include <cstdint>

#include "platform/toolbox/PictureColors.h"
#include "platform/toolbox/Pictures.h"
#include "platform/toolbox/QuickDraw.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  PicHandle pic = NewPictureFromBytes(data, size);
  if (pic == nullptr) return 0;
  static GWorldPtr world = [] {
    GWorldPtr gw = nullptr;
    Rect bounds = {0, 0, 24, 32};
    QTNewGWorld(&gw, k32BGRAPixelFormat, &bounds, nullptr, nullptr, 0);
    return gw;
  }();
  SetGWorld(world, nullptr);
  Rect same = {0, 0, 24, 32}, scaled = {-5, 3, 40, 19};
  DrawPicture(pic, &same);
  DrawPicture(pic, &scaled);
  ScanPicture(pic, nullptr, nullptr);
  SInt16 depth = 0, direct = 0;
  if (CTabHandle colours = CollectPictureColors(pic, &depth, &direct)) DisposeCTable(colours);
  KillPicture(pic);
  return 0;
}
