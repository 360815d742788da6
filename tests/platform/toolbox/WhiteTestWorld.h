// A 32-bit 'BGRA' world for tests that draw and read back what landed: current and erased white
// from Open until it goes, when the previous port comes back.
#pragma once

#include "platform/toolbox/QuickDraw.h"

class WhiteTestWorld {
 public:
  WhiteTestWorld() = default;
  ~WhiteTestWorld() {
    if (!mWorld) return;
    SetGWorld(mSavedPort, mSavedDevice);
    DisposeGWorld(mWorld);
  }
  WhiteTestWorld(const WhiteTestWorld&) = delete;
  WhiteTestWorld& operator=(const WhiteTestWorld&) = delete;

  OSErr Open(Rect bounds) {
    if (OSErr err = QTNewGWorld(&mWorld, k32BGRAPixelFormat, &bounds, nullptr, nullptr, 0))
      return err;
    GetGWorld(&mSavedPort, &mSavedDevice);
    SetGWorld(mWorld, nullptr);
    const RGBColor white{65535, 65535, 65535};
    RGBBackColor(&white);
    EraseRect(&bounds);
    return noErr;
  }

  // The pixel's colour without its alpha byte, as 0xRRGGBB.
  UInt32 At(int h, int v) const {
    PixMapHandle pm = GetGWorldPixMap(mWorld);
    return reinterpret_cast<UInt32*>((**pm).baseAddr +
                                     size_t(v) * QTGetPixMapHandleRowBytes(pm))[h] &
           0xFFFFFF;
  }

 private:
  GWorldPtr mWorld = nullptr;
  CGrafPtr mSavedPort = nullptr;
  GDHandle mSavedDevice = nullptr;
};
