// The FX brush's coverage canvas: cells of 16 bytes in tiles of 64 x 64, allocated on first write.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "paint/fxbrush/FXTypes.h"

// One pixel: 8 x 8 sub-pixel coverage (bit 7 = leftmost), its set-bit count, alpha, colour x 64.
struct FXCell {
  uint8_t coverage[8];
  uint8_t count;
  uint8_t alpha;
  int16_t red;
  int16_t green;
  int16_t blue;
};
static_assert(sizeof(FXCell) == 16, "a cell is 16 bytes");

class FXCanvas {
 public:
  static constexpr int32_t kTileCells = 64;
  static constexpr int32_t kCellSize = 16;
  static constexpr int32_t kCellSizeLog2 = 4;

  FXCanvas() = default;
  FXCanvas(const FXCanvas&) = delete;
  FXCanvas& operator=(const FXCanvas&) = delete;
  virtual ~FXCanvas() = default;

  // Frees the tiles and the tile index.
  virtual void Release();
  // Frees every tile; the canvas reads as transparent.
  virtual void Clear();

  // Drops everything and makes an empty index for width x height cells. Throws CxMemoryException.
  void Create(int32_t widthCells, int32_t heightCells);

  int32_t WidthCells() const { return mWidth; }
  int32_t HeightCells() const { return mHeight; }
  int32_t TilesAcross() const { return mTilesAcross; }
  int32_t TilesDown() const { return mTilesDown; }
  const FXRect& AllocatedTiles() const { return mAllocated; }
  int32_t TileCount() const;

  // Allocates and zeroes the cell's tile when absent; null outside the canvas.
  FXCell* CellForWriting(int32_t x, int32_t y);
  // Null when the cell's tile was never touched or the cell lies outside.
  const FXCell* CellForReading(int32_t x, int32_t y) const;

  FXRect& UpdateRect() { return mUpdate; }
  const FXRect& UpdateRect() const { return mUpdate; }

 private:
  using Tile = std::unique_ptr<FXCell[]>;
  bool TileIndexOf(int32_t x, int32_t y, size_t* index) const;

  int32_t mWidth = 0;
  int32_t mHeight = 0;
  int32_t mTilesAcross = 0;
  int32_t mTilesDown = 0;
  std::vector<Tile> mTiles;
  FXRect mAllocated;
  FXRect mUpdate;
};
