// The Windows side of the port layer's seam (NativePortBridge, GraphicPort.h): the device context
// the window procedures draw into (TCalvetGDI's current one), focus rectangles and solid fills on
// it, the GDI window copy with its cached scaling and mask worlds, and the XOR selection outline
// on a window with its cached outline region.
#pragma once

#include "graphics/GraphicPort.h"

// Installs the bridge (once, at start-up, before the first window draws).
void InstallWin32PortBridge();
NativePortBridge& Win32PortBridge();

// What the caches hold now, for tests of their reuse.
struct WindowCopyCacheState {
  CGrafPtr scalingWorld = nullptr;
  CGrafPtr maskWorld = nullptr;
  void* outlineRegion = nullptr;  // HRGN
};
WindowCopyCacheState GetWindowCopyCacheState();
// Frees what the caches hold; the next copy or outline makes its own again.
void EmptyWindowCopyCaches();
