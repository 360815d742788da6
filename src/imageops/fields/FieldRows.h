// Rows of interlaced video fields. The upper field is the even rows (0, 2, 4, ...), the lower field
// the odd rows. Rows move as raw bytes, so any depth works where the two ports agree; each
// operation does nothing (and raises nothing) when they do not:
// - CopyFieldRows, DoubleFieldRows: the same pixel depth, the same bounds bottom, and the area (the
//   source rectangle, or the source bounds, cut to the source bounds) inside the destination;
// - the others: the same row bytes and the same bounds bottom.
// Source and destination may be one port for CopyFieldRows and DoubleFieldRows only.
#pragma once

#include "graphics/GraphicPort.h"

// Line doubling: keeps the upper field and writes each odd row from the even row above it.
void CopyFieldRows(const GrPortPtr& source, const GrPortPtr& destination,
                   const Rect* sourceRect = nullptr);
// Line doubling: keeps the lower field and writes each even row from the odd row below it.
void DoubleFieldRows(const GrPortPtr& source, const GrPortPtr& destination,
                     const Rect* sourceRect = nullptr);
// Keeps one field and rebuilds each row of the other as the truncated byte average of its
// neighbours; an edge row without two neighbours repeats the one it has.
void InterpolateUpperFieldRows(const GrPortPtr& source, const GrPortPtr& destination);
void InterpolateLowerFieldRows(const GrPortPtr& source, const GrPortPtr& destination);
// Copies rows top, top + 2, ... (upper) or top + 1, top + 3, ... (lower) of the source rectangle
// into the same rows of the destination rectangle, whole rows; other rows untouched.
void TransferUpperFieldRows(const GrPortPtr& source, const GrPortPtr& destination,
                            const Rect* sourceRect = nullptr,
                            const Rect* destinationRect = nullptr);
void TransferLowerFieldRows(const GrPortPtr& source, const GrPortPtr& destination,
                            const Rect* sourceRect = nullptr,
                            const Rect* destinationRect = nullptr);
// Destination row i + 1 = source row i; row 0 becomes zero bytes; the last source row is dropped.
void ShiftRowsDown(const GrPortPtr& source, const GrPortPtr& destination);
