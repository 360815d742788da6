// The wire-removal brush's Seam stroke: along a line drawn over a wire, every half pixel a short
// cross-section through the wire is rebuilt from the picture at its two ends, either as a straight
// ramp between the end pixels (edge blend) or as a crossfade of the mirror images beyond the ends
// (crossfade), optionally roughened by noise scaled to the grain beside the wire. A selection mask
// (255 keeps a pixel) limits the change. Every read and write is clamped into the port, so a
// cross-section leaving the frame lands on its border pixels.
#pragma once

#include <array>

#include "graphics/GraphicPort.h"
#include "pixel/dab/DabRecord.h"

namespace wire {

// The process-wide settings every wire-removal stroke reads.
struct WireRemovalSettings {
  SInt32 mode = 0;        // 0 Restore, anything else Seam
  SInt32 width = 1;       // pixels on each side of the line
  SInt32 noise = 10;      // 0 to 100
  SInt32 relativeTo = 1;  // 2 Canvas, anything else Stroke
  SInt32 degrees = 90;    // the cross-section's angle
  SInt32 sampling = 1;    // 2 Edge blend, anything else Crossfade
  UInt8 noiseOn = 0;      // exactly 1: noise added
  SInt32 frame = -1;      // Restore: the source frame's offset from the current one
  // Kept only for the preferences' record.
  SInt32 frameMode = 0;
  SInt32 opacity = 100;
  SInt32 brushMode = 0;
};
WireRemovalSettings& Settings();

// The preferences' record of the settings: Mode, Frame, FrameMode, Opacity, Brush Mode, Width,
// Noise. A stroke takes mode, width, noise and frame from the options again, so a loaded record
// changes neither the options nor the next live stroke.
using WireRemovalPrefs = std::array<SInt32, 7>;
WireRemovalPrefs GatherWireRemovalPrefs(const WireRemovalSettings& settings = Settings());
void ApplyWireRemovalPrefs(const WireRemovalPrefs& prefs,
                           WireRemovalSettings& settings = Settings());

// Which bytes of a pixel a cross-section rebuilds: the grey byte, B G R of a 32-bit pixel (alpha
// kept), one byte of it (the byte offset), or all four.
enum class SeamPixels { kGrey, kRGB, kByte, kBGRA };

// The population standard deviation over the n x n block at (x, y) (clamped reads) of each byte
// rebuilt, in the order R, G, B, A (one value for the one-byte kinds); answers the count.
int BlockStdDev(float result[4], SInt32 x, SInt32 y, SInt32 n, const GrPortPtr& port,
                SeamPixels kind, SInt32 byteOffset);

// One cross-section from (x1, y1) to (x2, y2) in port pixels; mask may be empty (unmasked).
void SeamEdgeBlend(float x1, float y1, float x2, float y2, const GrPortPtr& work,
                   const GrPortPtr& mask, SInt32 noise, SeamPixels kind, SInt32 byteOffset);
void SeamCrossfade(float x1, float y1, float x2, float y2, const GrPortPtr& work,
                   const GrPortPtr& mask, SInt32 noise, SeamPixels kind, SInt32 byteOffset);

// The cross-section by the work port's depth and the paint channel (an index of
// dab::PaintChannelIndex) through the sampling setting; a channel with no rule changes nothing.
// Throws kGenericError for a depth other than 8 or 32.
void SeamCrossSection(float x1, float y1, float x2, float y2, const GrPortPtr& work,
                      const GrPortPtr& mask, SInt32 noise, SInt32 channel,
                      const WireRemovalSettings& settings);

// The Seam stroke between two image points: the area it will change backed up on undo (when not
// null) against the frame, then the cross-sections walked at every half pixel along the line's
// major axis. Two points that truncate to the same pixel change nothing. Answers the backed-up
// rectangle (empty when nothing runs).
Rect SeamLine(float x1, float y1, float x2, float y2, const GrPortPtr& work, const GrPortPtr& mask,
              UInt32 protectMask, const WireRemovalSettings& settings, dab::DabUndo* undo);

}  // namespace wire
