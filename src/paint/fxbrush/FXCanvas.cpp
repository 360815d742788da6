/*
 * Stores brush coverage sparsely, as an index of tile pointers whose tiles are made only when a
 * cell in them is first written. Create must run before any write, since a canvas without a size
 * treats every cell as outside. Reads never allocate and return null for an absent tile. A
 * bounding box of touched tiles, in tile units, lets Clear skip the rest of the index.
 */
#include "paint/fxbrush/FXCanvas.h"

#include <cstddef>
#include <cstring>
#include <new>

void FXCanvas::Release() {
  mTiles.clear();
  mTiles.shrink_to_fit();
  mAllocated = FXRect{};
  mWidth = mHeight = mTilesAcross = mTilesDown = 0;
}

void FXCanvas::Clear() {
  for (int32_t ty = mAllocated.top; ty < mAllocated.bottom; ++ty)
    for (int32_t tx = mAllocated.left; tx < mAllocated.right; ++tx)
      mTiles[size_t(ty) * size_t(mTilesAcross) + size_t(tx)].reset();
  mAllocated = FXRect{};
}

void FXCanvas::Create(int32_t widthCells, int32_t heightCells) {
  Release();
  if (widthCells <= 0 || heightCells <= 0) return;
  // Rounds up, so 64 cells need one tile and 65 need two; 64-bit arithmetic keeps the addition
  // from overflowing.
  const int64_t across = (int64_t(widthCells) + kTileCells - 1) / kTileCells;
  const int64_t down = (int64_t(heightCells) + kTileCells - 1) / kTileCells;
  // The index alone must stay addressable on a 32-bit build.
  if (uint64_t(across) * uint64_t(down) * sizeof(Tile) > uint64_t(INT32_MAX))
    throw CxMemoryException{};
  try {
    mTiles.resize(size_t(across) * size_t(down));
  } catch (const std::bad_alloc&) {
    throw CxMemoryException{};
  }
  // Set only after the index exists, so a failed Create leaves a canvas of size zero.
  mWidth = widthCells;
  mHeight = heightCells;
  mTilesAcross = int32_t(across);
  mTilesDown = int32_t(down);
}

int32_t FXCanvas::TileCount() const {
  int32_t n = 0;
  for (const Tile& t : mTiles) n += t ? 1 : 0;
  return n;
}

bool FXCanvas::TileIndexOf(int32_t x, int32_t y, size_t* index) const {
  if (x < 0 || y < 0 || x >= mWidth || y >= mHeight) return false;
  *index = size_t(y >> 6) * size_t(mTilesAcross) + size_t(x >> 6);
  return true;
}

FXCell* FXCanvas::CellForWriting(int32_t x, int32_t y) {
  size_t index = 0;
  if (!TileIndexOf(x, y, &index)) return nullptr;
  Tile& tile = mTiles[index];
  if (!tile) {
    try {
      tile.reset(new FXCell[size_t(kTileCells) * kTileCells]);
    } catch (const std::bad_alloc&) {
      throw CxMemoryException{};
    }
    // Array new leaves the cells uninitialised, and coverage must start empty.
    std::memset(tile.get(), 0, sizeof(FXCell) * size_t(kTileCells) * kTileCells);
    const int32_t tx = x >> 6, ty = y >> 6;
    if (mAllocated.IsEmpty()) {
      mAllocated = FXRect{tx, ty, tx + 1, ty + 1};
    } else {
      if (tx < mAllocated.left) mAllocated.left = tx;
      if (ty < mAllocated.top) mAllocated.top = ty;
      if (tx + 1 > mAllocated.right) mAllocated.right = tx + 1;
      if (ty + 1 > mAllocated.bottom) mAllocated.bottom = ty + 1;
    }
  }
  // Cell (130, 70) lies in tile column 2, row 1, at offset 6 * 64 + 2 = 386.
  return &tile[size_t(y & 63) * kTileCells + size_t(x & 63)];
}

const FXCell* FXCanvas::CellForReading(int32_t x, int32_t y) const {
  size_t index = 0;
  if (!TileIndexOf(x, y, &index)) return nullptr;
  const Tile& tile = mTiles[index];
  if (!tile) return nullptr;
  return &tile[size_t(y & 63) * kTileCells + size_t(x & 63)];
}
