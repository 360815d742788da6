// Twice-integrated summed-area tables of a world's premultiplied pixels with a repeated border of
// p pixels: any tent of half-width c is 9 table reads. The integer form keeps its sums modulo 2^32
// (exact for half-widths up to 53); the float form has no wrap-around.
#pragma once

#include "platform/pfsdk/PFInterface.h"

#include <cstdint>
#include <vector>

namespace aelib {

class SummedAreaTable {
 public:
  SummedAreaTable(const PF_EffectWorld* source, int32_t pad);
  ~SummedAreaTable();
  SummedAreaTable(const SummedAreaTable&) = delete;
  SummedAreaTable& operator=(const SummedAreaTable&) = delete;

  // The premultiplied tent of half-width c centred on table cell (x + 1, y + 1).
  PF_Pixel TentAt(int32_t x, int32_t y, int32_t c) const;
  // Source pixel (x, y) by a 16.16 radius, between the neighbouring integer tents.
  PF_Pixel TentAtFraction(int32_t x, int32_t y, PF_Fixed radius) const;

  int32_t Pad() const { return mPad; }

 private:
  const uint32_t* Cell(int32_t x, int32_t y) const {
    return mCells + (intptr_t(y) * mWidth + x) * 4;
  }
  int32_t mPad, mWidth, mHeight;
  PF_Handle mHandle = nullptr;
  uint32_t* mCells = nullptr;
};

class FloatSummedAreaTable {
 public:
  FloatSummedAreaTable(const PF_EffectWorld* source, int32_t pad);
  PF_Pixel TentAt(int32_t x, int32_t y, int32_t c) const;
  PF_Pixel TentAtFraction(int32_t x, int32_t y, PF_Fixed radius) const;

 private:
  const double* Cell(int32_t x, int32_t y) const {
    return mCells.data() + (size_t(y) * size_t(mWidth) + size_t(x)) * 4;
  }
  int32_t mPad, mWidth, mHeight;
  std::vector<double> mCells;
};

}  // namespace aelib
