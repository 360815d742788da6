// Reads arbitrary bytes as a colour icon and, when they read, plots it aligned and scaled into a
// small world, so every count and offset of the record and the icon's size meet hostile input.

#include <cstddef>
#include <cstdint>

#include "platform/toolbox/ColorIcons.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CIconHandle icon = nullptr;
  if (ParseColorIcon(data, size, &icon) != noErr) return 0;
  static GWorldPtr world = [] {
    GWorldPtr w = nullptr;
    const Rect bounds{0, 0, 24, 24};
    QTNewGWorld(&w, k32BGRAPixelFormat, &bounds, nullptr, nullptr, 0);
    return w;
  }();
  CGrafPtr saved;
  GDHandle device;
  GetGWorld(&saved, &device);
  SetGWorld(world, nullptr);
  const Rect r{-3, 2, 20, 30};
  PlotCIconHandle(&r, kAlignAbsoluteCenter, 0, icon);
  PlotCIcon(&r, icon);
  SetGWorld(saved, device);
  DisposeCIcon(icon);
  return 0;
}
