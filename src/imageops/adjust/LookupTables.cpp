/*
 * Keeps five 256-byte tables that pencil drags and a curve write into, and moves the first four to
 * and from a shared 1024-byte store. Mouse points reach the tables through Plot, which clamps and
 * flips them, so PlotLine can pass positions outside the view. The tables lie one after another in
 * memory, and the store copies and the colour preview depend on that order.
 */
#include "imageops/adjust/LookupTables.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "imageops/frameops/FrameOps.h"

namespace imageops {

namespace {
void Identity(uint8_t (&table)[256]) {
  for (int i = 0; i < 256; ++i) table[i] = uint8_t(i);
}
}  // namespace

LookupTables::LookupTables() {
  for (auto& table : mTables) Identity(table);
}

void LookupTables::Plot(int channel, int h, int v) {
  mTables[channel][std::clamp(h, 0, 255)] = uint8_t(255 - std::clamp(v, 0, 255));
}

// Integer line stepping along the longer axis; e turns nonnegative when the other axis must move.
// From (0, 0) to (4, 1), e starts at -2 and the points are (0,0), (1,0), (2,1), (3,1), (4,1). A
// steep line writes one column several times and its last v stays.
void LookupTables::PlotLine(int channel, int h0, int v0, int h1, int v1) {
  const int dx = 2 * std::abs(h1 - h0), dy = 2 * std::abs(v1 - v0);
  const int sx = h1 >= h0 ? 1 : -1, sy = v1 >= v0 ? 1 : -1;
  int x = h0, y = v0;
  if (dx > dy) {
    for (int e = dy - dx / 2;; x += sx, e += dy) {
      Plot(channel, x, y);
      if (x == h1) break;
      if (e >= 0) y += sy, e -= dx;
    }
  } else {
    for (int e = dx - dy / 2;; y += sy, e += dx) {
      Plot(channel, x, y);
      if (y == v1) break;
      if (e >= 0) x += sx, e -= dy;
    }
  }
}

void LookupTables::FillMasterFromCurve(const Spline& curve) {
  for (int i = 0; i < 256; ++i)
    mTables[kLookupRGB][i] = uint8_t(std::clamp<SInt32>(curve.Evaluate(i), 0, 255));
}

void LookupTables::Reset(int channel) {
  if (channel == kLookupRGB)
    for (int c = kLookupRGB; c <= kLookupBlue; ++c) Identity(mTables[c]);
  else
    Identity(mTables[channel]);
}

// Copies 1024 of the 1280 bytes, which leaves the alpha table out.
void LookupTables::CopyToStore(uint8_t (&store)[kLookupStoreSize]) const {
  std::memcpy(store, mTables, kLookupStoreSize);
}

void LookupTables::CopyFromStore(const uint8_t (&store)[kLookupStoreSize]) {
  std::memcpy(mTables, store, kLookupStoreSize);
}

void LookupTables::Preview(int channel, const GrPortPtr& source, const GrPortPtr& preview) const {
  if (channel == kLookupRGB)
    CopyThroughLookupTable(source, preview, mTables[kLookupRGB]);
  else
    CopyThroughRGBLookupTables(source, preview, mTables[kLookupRed]);
}

uint8_t (&LookupStore())[kLookupStoreSize] {
  // Filled once, on the first call; i & 255 repeats 0 to 255 for the four tables.
  static uint8_t store[kLookupStoreSize];
  static const bool made = [] {
    for (size_t i = 0; i < kLookupStoreSize; ++i) store[i] = uint8_t(i & 255);
    return true;
  }();
  (void)made;
  return store;
}

}  // namespace imageops
