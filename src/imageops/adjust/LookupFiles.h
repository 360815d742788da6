// The lookup-table dialog's settings files. Arbitrary maps: raw bytes, the master table first; at
// most the first 1024 bytes are laid over the master, red, green and blue tables in order. Curves:
// signed 16-bit little-endian fields: version 1, curve count 1, point count n, then n (x, y)
// points, 6 + 4n bytes; at most the first 1024 bytes are read (254 points).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace imageops {

constexpr size_t kLookupStoreSize = 1024;
constexpr size_t kSettingsReadLimit = 1024;

// The file's first bytes (at most 1024) over the store; the tables past the file keep theirs.
// Answers the count laid.
size_t ReadArbitraryMap(const uint8_t* bytes, size_t size, uint8_t (&store)[kLookupStoreSize]);
// The master table: 256 bytes.
std::vector<uint8_t> WriteArbitraryMap(const uint8_t (&store)[kLookupStoreSize]);

struct CurvePoint {
  int16_t x = 0, y = 0;
};
// Throws kGenericError naming the field for a version or curve count other than 1, a point count
// the bytes (or the 1024-byte limit) do not hold, or a level outside 0..255; eofErr for fewer
// than 6 bytes. An empty file gives no points.
std::vector<CurvePoint> ReadCurveFile(const uint8_t* bytes, size_t size);
std::vector<uint8_t> WriteCurveFile(const std::vector<CurvePoint>& points);

}  // namespace imageops
