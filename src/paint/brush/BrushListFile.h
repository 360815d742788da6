// The bytes of a brush list: brush set files in data form and the tail of the tool preferences.
// Numbers are big-endian, except in lists an older writer left in little-endian order (their
// first four bytes are 01 00 00 00); the 40-byte record images are always little-endian.
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

#include "paint/brush/BrushRecord.h"

constexpr SInt32 kBrushListVersion = 2;
constexpr size_t kBrushRecordImageSize = 40;
// The 'Brsh' resource: the record image big-endian, without the second custom point.
constexpr size_t kBrshResourceSize = 36;
// More brushes than a palette can show a row of cells for (its image height is 16-bit).
constexpr SInt32 kMaxBrushListCount = 4096;

// One stored brush: its tip as picture bytes and its record (the tip port aside).
struct StoredBrush {
  std::vector<UInt8> picture;
  BrushRecord record;
};

void EncodeBrushRecordImage(const BrushRecord& record, UInt8* out);
// The tip placeholder is ignored; the record gets no tip.
BrushRecord DecodeBrushRecordImage(const UInt8* image);
BrushRecord DecodeBrshResource(const UInt8* bytes, size_t size);

std::vector<UInt8> WriteBrushList(const std::vector<StoredBrush>& brushes);

// Hands each brush to the sink as soon as it is read, so the brushes before a damaged one are
// kept. Returns 0, or paramErr for a version above 2 (nothing handed out); damage (and a count
// above kMaxBrushListCount) throws eofErr with the field and value.
SInt16 ReadBrushList(const UInt8* bytes, size_t size,
                     const std::function<void(StoredBrush&&)>& sink);
