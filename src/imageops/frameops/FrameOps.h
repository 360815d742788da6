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
// Each row's pixels reversed as whole units for 8, 16 and 32 bits; other depths are left as they
// are.
void MirrorPortHorizontal(const GrPortPtr& port);
// Rows exchanged top for bottom (8, 16, 32 bits; others unchanged); -108 without a row buffer.
SInt16 MirrorPortVertical(const GrPortPtr& port);
// Both mirrorings at once (8, 16, 32 bits; others unchanged); -108 without a row buffer.
SInt16 RotatePort180(const GrPortPtr& port);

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
// Lookup Table..., after its dialog closed with OK.
SInt16 ApplyRGBLookupCommand(FilmCanvas& canvas, const UInt8* tables);
