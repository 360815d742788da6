// What the Corner Pin scrubbers need of the platform beyond the Toolbox glue: the bitmaps of the
// plug-in's own module, the modifier keys during a drag, and the read-out's text. Windows answers
// in ScrubberPlatform_win32.cpp; elsewhere no bitmap is found, no key is down and no text is drawn.
// A test hands the scrubbers a source of its own instead.
#pragma once

#include "plugins/frame/OffscreenBitmap.h"

#include <cstddef>
#include <cstdint>

namespace quadwarp {

// Fills the bitmap from a Windows bitmap resource's bytes (a 40-byte header, then at 8 bits the
// 1024 palette bytes and rows of the width rounded up to 4; at 24 bits rows of 3 x width rounded up
// to 4; bottom-up). Width and height must be 1 to 1000 and every row must be there. 8-bit pixels
// become grey of their index (the palette is not consulted). False on any failure.
bool DecodeBitmapResource(const uint8_t* bytes, size_t size, frame::OffscreenBitmap& bitmap);

struct ScrubberKeys {
  bool alt, ctrl, shift;
};

struct ScrubberPlatformSource {
  virtual ~ScrubberPlatformSource() = default;
  virtual bool LoadBitmap(frame::OffscreenBitmap& bitmap, int32_t id) = 0;
  virtual ScrubberKeys Keys() = 0;
  virtual void Text(frame::OffscreenBitmap& readout, const char* line1, const char* line2) = 0;
};

// Each asks source, or the platform when source is null.
// The bitmap resource id of the plug-in's own module into the bitmap.
bool LoadBitmapResource(ScrubberPlatformSource* source, frame::OffscreenBitmap& bitmap, int32_t id);
ScrubberKeys ReadScrubberKeys(ScrubberPlatformSource* source);
// The two read-out lines in black on the (already white) read-out, at (18, 5) and (18, 16).
void DrawReadoutText(ScrubberPlatformSource* source, frame::OffscreenBitmap& readout,
                     const char* line1, const char* line2);

}  // namespace quadwarp
