// The whole-frame pixel routines on ports (complements, mirroring, rotation, lookup tables) and
// the frame operations the Image menu runs over a clip's in/out range through ApplyChangeIter.
// Routines change the whole port in place unless they name a destination; the pixel work is the
// row family of pixel/imageops.
#pragma once

#include <string>

#include "graphics/GraphicPort.h"
#include "imageops/driver/ApplyChangeIter.h"

// --- Complements, mirroring, rotation ---------------------------------------------------------
// 32-bit ports: bytes 0 to 2 complemented, byte 3 kept; other depths: the port's InvertRect.
void NegateGWorld(const GrPortPtr& port);
// One byte (0 to 3) of every pixel of a 32-bit port complemented; LException -1 otherwise.
void InvertChannelByte(const GrPortPtr& port, SInt32 byteOffset);
// 8-bit ports: each row's pixels reversed (the middle one of an odd width stays).
void MirrorRows8(const GrPortPtr& port);
// Each row's pixels reversed: whole units for 8, 16 and 32 bits; for 1, 2 and 4 bits inside the
// bytes, the row's spare bits after the last pixel cleared. Other depths are left as they are.
void MirrorPortHorizontal(const GrPortPtr& port);
// Rows exchanged top for bottom (8, 16, 32 bits; others unchanged); -108 without a row buffer.
SInt16 MirrorPortVertical(const GrPortPtr& port);
// Both mirrorings at once (8, 16, 32 bits; others unchanged); -108 without a row buffer.
SInt16 RotatePort180(const GrPortPtr& port);

// --- Copies with a QuickDraw arithmetic mode
// ------------------------------------------------------ The whole source onto the whole
// destination with the mode's copy (QDModeToCopyMode), the blend colour as the destination's
// operation colour for the call (black foreground, white background).
void CopyPortWithMode(const GrPortPtr& source, const GrPortPtr& destination, SInt16 qdMode,
                      const RGBColor& blendColour);
// Mode 32: w / 65535 of the source laid over the destination, w each channel of the colour (the
// alpha by their mean); 32-bit ports, else LException -1.
void BlendPortOnto(const GrPortPtr& source, const GrPortPtr& destination,
                   const RGBColor& blendColour);
// The target frame becomes frame B with frame A blended onto it by the colour (frame
// interpolation). 'nilP' without a clip.
void BlendFramesIntoFrame(FilmCanvas& canvas, SInt32 frameA, SInt32 frameB, SInt32 target,
                          const RGBColor& blendColour);

// Frame interpolation of a film: the target frame becomes `percent` of the first frame over the
// rest of the last.
struct FrameInterpolation {
  SInt32 first = 0, target = 0, last = 0, percent = 50;
};
// What the dialog proposes at the current frame: its two neighbours, half and half.
FrameInterpolation ProposeFrameInterpolation(SInt32 current);
// The first frame's weight for the blend, percent x 65535 / 100 with the fraction dropped.
UInt16 FrameInterpolationWeight(SInt32 percent);
// First raised to the load range's first frame, last lowered to its last; then the blend, the
// target's change told and the canvas redrawn. LException -1 naming the value for a target outside
// the clip's frames or a percent outside 0 to 100; 'nilP' without a clip.
void FrameInterpolateCommand(FilmCanvas& canvas, FrameInterpolation values);

// The number in decimal in a box as wide as the text and size + 3 high, its right edge at
// point.h + 2 (size + 3) and its bottom at point.v; the foreground is black again afterwards.
void DrawNumberInPort(const GrPortPtr& port, Point point, SInt32 number, SInt16 font, SInt16 size,
                      const RGBColor& colour);

// --- The selection outline -----------------------------------------------------------------------
// While the outline is shown (`shown`, kept by whoever drew it): draws the region's outline once
// more in the current port with the pen in pattern XOR and the outline's pattern, which takes it
// away, and clears the flag.
void HideSelectionOutline(RgnHandle region, bool& shown);

// --- Lookup tables (256 bytes; the RGB forms three tables for bytes 2, 1, 0) ------------------
// Every byte of each row through the table, the spare bytes after the last pixel included.
void ApplyLookupTable8(const GrPortPtr& port, const UInt8* table);
// 8-bit: each pixel through the table; other depths as 32-bit: bytes 0 to 2.
void ApplyLookupTableInPlace(const GrPortPtr& port, const UInt8* table);
// As ApplyLookupTableInPlace from a source into a destination of the source's size; a 32-bit
// destination keeps its byte 3.
void CopyThroughLookupTable(const GrPortPtr& source, const GrPortPtr& destination,
                            const UInt8* table);
// 32-bit ports: byte 2 through tables[0..255], byte 1 through [256..], byte 0 through [512..].
void ApplyRGBLookupTablesInPlace(const GrPortPtr& port, const UInt8* tables);
// The same from a source into a destination stepped by the source's row bytes.
void CopyThroughRGBLookupTables(const GrPortPtr& source, const GrPortPtr& destination,
                                const UInt8* tables);

// --- Frame operations -------------------------------------------------------------------------
class NegateIter : public ApplyChangeIter {
 public:
  explicit NegateIter(FilmCanvas* canvas);
  SInt16 ApplyToFrame(const GrPortPtr& frame, SInt32, const GrPortPtr&) override;
};

class FlipHorzSingleIter : public ApplyChangeIter {
 public:
  explicit FlipHorzSingleIter(FilmCanvas* canvas);
  SInt16 ApplyToFrame(const GrPortPtr& frame, SInt32, const GrPortPtr&) override;
};

class FlipHorzRGBAIter : public ApplyChangeIter {
 public:
  explicit FlipHorzRGBAIter(FilmCanvas* canvas);
  SInt16 ApplyToFrame(const GrPortPtr& frame, SInt32, const GrPortPtr&) override;
};

class VFlipFilmRGBAIter : public ApplyChangeIter {
 public:
  explicit VFlipFilmRGBAIter(FilmCanvas* canvas);
  SInt16 ApplyToFrame(const GrPortPtr& frame, SInt32, const GrPortPtr&) override;
};

class Rotate180Iter : public ApplyChangeIter {
 public:
  explicit Rotate180Iter(FilmCanvas* canvas);
  SInt16 ApplyToFrame(const GrPortPtr& frame, SInt32, const GrPortPtr&) override;
};

// The frame number at the bottom left (font 4, size 12, the canvas's paint colour).
class NumberFrameIter : public ApplyChangeIter {
 public:
  explicit NumberFrameIter(FilmCanvas* canvas);
  SInt16 ApplyToFrame(const GrPortPtr& frame, SInt32 frameNumber, const GrPortPtr&) override;
};

// The lookup-table store: the master table, then the red, green and blue tables (1024 bytes).
class ApplyRGBLookupIter : public ApplyChangeIter {
 public:
  ApplyRGBLookupIter(FilmCanvas* canvas, const UInt8* tables, bool useMask);
  SInt16 ApplyToFrame(const GrPortPtr& frame, SInt32, const GrPortPtr& mask) override;

 private:
  const UInt8* mTables;
  bool mUseMask;
  GrPortPtr mScratch;  // made on the first masked frame, kept for the run
};

// --- Commands: each posts its UndoFilmAction over the in/out range, then runs -----------------
// Invert Channel(s).
SInt16 NegateFilmCommand(FilmCanvas& canvas);
// Flip Horizontal, Flip Vertical (LException -1 for formats outside 8 to 32 bits), Flip Both (one
// undo step, a horizontal and then a vertical run), Rotate 180 degrees.
SInt16 FlipHorizontalCommand(FilmCanvas& canvas);
SInt16 FlipVerticalCommand(FilmCanvas& canvas);
SInt16 FlipBothCommand(FilmCanvas& canvas);
SInt16 Rotate180Command(FilmCanvas& canvas);
// Number Frames.
SInt16 NumberFramesCommand(FilmCanvas& canvas);
// Lookup Table..., after its dialog closed with OK.
SInt16 ApplyRGBLookupCommand(FilmCanvas& canvas, const UInt8* tables);
