// The colour-swatch file of image editors (type '8BCO', extension ".8BCO") and the swatch grid's
// image-height rule. Every field is an unsigned 16-bit word, least significant byte first:
//
//   offset      field
//   0           version (1 when written, ignored when read)
//   2           count n (read as signed: 0 or less means no entries)
//   4 + 10 i    colour space: 0 RGB, 1 HSB, 2 CMYK, 8 grey, anything else a byte-scaled colour
//   6 + 10 i    w (red, hue, cyan or grey level)
//   8 + 10 i    x (green, saturation, magenta)
//   10 + 10 i   y (blue, brightness, yellow)
//   12 + 10 i   z (0 when written, never read)
//
// The writer stores the n entries followed by 10 bytes of zeros: 14 + 10 n bytes in all.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/toolbox/Files.h"
#include "platform/toolbox/MacTypes.h"

namespace swatch {
constexpr size_t kHeaderBytes = 4;     // version, count
constexpr size_t kEntryBytes = 10;     // space, w, x, y, z
constexpr size_t kEntryReadBytes = 8;  // z is never read, so an entry cut after y still counts
constexpr size_t kTrailerBytes = 10;   // one zeroed entry the writer appends
constexpr UInt16 kSpaceRGB = 0;
constexpr UInt16 kSpaceHSB = 1;
constexpr UInt16 kSpaceCMYK = 2;
constexpr UInt16 kSpaceGrey = 8;
constexpr UInt16 kGreyFull = 10000;  // grey level of black; 0 is white
constexpr int kCellStep = 9;         // an 8 x 8 square and its one-pixel black edge
}  // namespace swatch

// The file's bytes for these swatches (at most 32767: the count is read back as signed).
std::vector<UInt8> BuildSwatchData(const std::vector<RGBColor>& swatches);

// Appends each entry of the data to swatches and returns how many it appended. The count is checked
// against the data first: reading stops at the data's end, keeping the whole entries before it.
size_t AppendFromSwatchData(const UInt8* data, size_t size, std::vector<RGBColor>& swatches);

// Empty for data the program takes whole; else what is wrong, naming the field and its value: a
// header cut short, or a count that claims more entries than the data holds. A count of 0 or less
// is a file of no swatches, not a fault.
std::string SwatchDataFault(const UInt8* data, size_t size);

// One entry's colour by its colour space.
RGBColor SwatchEntryColor(UInt16 space, UInt16 w, UInt16 x, UInt16 y);

// Image height of a grid of count swatches in columns columns: 9 x ceil(count / columns) - 1, plus
// one empty row (9) where the next swatch goes when the last row is full. 0 columns: 0.
int SwatchImageHeight(size_t count, int columns);

// The swatch under a point of the grid's image (0-based, possibly past the last swatch): column
// h / step and row v / step with step = cellSize - 1. With clampRow the row is limited to
// count / cellsPerRow, so a click below the last row lands in it.
SInt32 SwatchIndexAt(SInt16 h, SInt16 v, SInt32 cellSize, SInt32 cellsPerRow, size_t count,
                     bool clampRow);

// The grid selector's cell under a point while tracking: the column held to the row, the row to
// the full rows (the cells of a partial last row are drawn but cannot be chosen).
SInt32 SelectorIndexAt(SInt16 h, SInt16 v, SInt32 cellSize, SInt32 cellsPerRow, size_t count);

namespace swatch {
constexpr OSType kFileType = '8BCO';
constexpr OSType kFileCreator = 'ZTRP';
// Nothing past the last entry a count can name is ever read, so a file is read up to here only.
constexpr size_t kMaxReadBytes = kHeaderBytes + kEntryBytes * 32767;
}  // namespace swatch

// Writes the data as the file's whole data fork, creating it ('ZTRP', '8BCO') when it is missing
// and replacing the contents of one that exists (the save dialog asked first). The Toolbox error
// of the step that failed; on a failed create or open nothing was written.
OSErr WriteSwatchFile(const FSSpec& spec, const std::vector<UInt8>& data);
// The file's data fork, up to swatch::kMaxReadBytes.
OSErr ReadSwatchFile(const FSSpec& spec, std::vector<UInt8>& data);
