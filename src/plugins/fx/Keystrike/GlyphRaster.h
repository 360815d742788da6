// The 1-bit text raster the text effects draw their glyphs into, and the font engine that draws
// them: GDI on Windows (GlyphRaster_win32.cpp), a box face of our own elsewhere
// (GlyphRaster_host.cpp), so the whole render runs and is tested on every build.
#pragma once

#include "plugins/AELib/ChannelBuffer.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace fx {

// Rows of whole 32-bit words, top-down, the leftmost pixel in a byte's top bit (a 1-bit DIB's
// layout); 1 is ink.
struct BitRaster {
  uint8_t* bits = nullptr;
  int32_t width = 0, height = 0, stride = 0;

  bool Inside(int32_t x, int32_t y) const { return x >= 0 && y >= 0 && x < width && y < height; }
  bool Get(int32_t x, int32_t y) const {
    return (bits[intptr_t(y) * stride + (x >> 3)] >> (7 - (x & 7))) & 1;
  }
  void Set(int32_t x, int32_t y, bool ink) {
    uint8_t& b = bits[intptr_t(y) * stride + (x >> 3)];
    const uint8_t m = uint8_t(0x80 >> (x & 7));
    b = ink ? uint8_t(b | m) : uint8_t(b & ~m);
  }
  // Right and bottom exclusive, clipped to the raster.
  void Fill(int32_t left, int32_t top, int32_t right, int32_t bottom, bool ink);
  void Invert(int32_t left, int32_t top, int32_t right, int32_t bottom);
  void ClearRow(int32_t y);
};

struct KerningPair {
  uint8_t first, second;
  int32_t amount;  // pixels
};

// Style bits of the stored records.
enum : uint8_t { kStyleBold = 1, kStyleItalic = 2, kStyleUnderline = 4 };

// The font engine over one raster. Positions and sizes in raster pixels.
class GlyphSource {
 public:
  virtual ~GlyphSource() = default;
  virtual BitRaster& Raster() = 0;
  // The font of a 12-pixel em request scaled by the factors; false when none could be made
  // (nothing is drawn then).
  virtual bool MakeFont(const char* face, uint8_t style, double widthFactor,
                        double heightFactor) = 0;
  virtual void Metrics(int32_t& ascent, int32_t& descent, int32_t& externalLeading) = 0;
  virtual std::vector<KerningPair> KerningPairs() = 0;
  virtual int32_t Extent(const char* text, int32_t count) = 0;
  // The text with its cell's top-left at (x, y), in ink or clearing it.
  virtual void Draw(int32_t x, int32_t y, const char* text, int32_t count, bool ink) = 0;
  // Drawing finished: the raster's bits may be read and written.
  virtual void Flush() {}
};

// A cleared raster of (width rounded up to 32) x height pixels with its font engine.
std::unique_ptr<GlyphSource> MakeGlyphSource(int32_t width, int32_t height);

// Every ink pixel (X, Y) with X < limit adds 256 >> 2s to the byte at (X >> s, Y >> s),
// saturating.
void AccumulateCoverage(const BitRaster& r, int32_t s, int32_t limit, aelib::ChannelBuffer& c);

}  // namespace fx
