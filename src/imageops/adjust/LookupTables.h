// The tables that the lookup-table dialog's view edits in pencil mode: the master (RGB) table and
// the red, green, blue and alpha tables, entry i the output for input i, all the identity at
// first. A view point (h, v) stands for input h and output 255 - v. The first four tables become
// the program's lookup-table store when the dialog closes; the alpha table is drawn only.
#pragma once

#include <cstdint>

#include "graphics/GraphicPort.h"
#include "imageops/adjust/LookupFiles.h"
#include "imageops/adjust/Spline.h"

namespace imageops {

enum LookupChannel : int { kLookupRGB = 0, kLookupRed, kLookupGreen, kLookupBlue, kLookupAlpha };

class LookupTables {
 public:
  LookupTables();

  const uint8_t* Table(int channel) const { return mTables[channel]; }
  // A click: the point clamped to the view, that column set.
  void Plot(int channel, int h, int v);
  // A drag from one mouse position to the next (neither clamped): every step of the line between,
  // so a fast drag leaves no column out.
  void PlotLine(int channel, int h0, int v0, int h1, int v1);
  // Curve mode: the master table from the curve at each input level, held to 0..255.
  void FillMasterFromCurve(const Spline& curve);
  // RGB: the master, red, green and blue tables back to the identity; another channel: its own.
  void Reset(int channel);

  // The master, red, green and blue tables as the store holds them, and back.
  void CopyToStore(uint8_t (&store)[kLookupStoreSize]) const;
  void CopyFromStore(const uint8_t (&store)[kLookupStoreSize]);

  // The source through what the channel shows: the master table for RGB, the red, green and blue
  // tables for any other channel. Ports of one size.
  void Preview(int channel, const GrPortPtr& source, const GrPortPtr& preview) const;

 private:
  uint8_t mTables[5][256];
};

// The program's lookup-table store: the master, red, green and blue tables, the identity until a
// lookup-table dialog first closes.
uint8_t (&LookupStore())[kLookupStoreSize];

}  // namespace imageops
