// The sweeps' random bytes and row sets, shared by the sweep tests of every dab loop family.
#pragma once

#include <cstdint>
#include <vector>

#include "pixel/dab/DabRecord.h"

namespace dab {

class SweepRandom {
 public:
  explicit SweepRandom(uint32_t seed) : mState(seed * 2654435761u + 1) {}
  uint32_t Next() {
    mState ^= mState << 13;
    mState ^= mState >> 17;
    mState ^= mState << 5;
    return mState;
  }
  // 0 or 255 half the time.
  uint8_t Byte() {
    const uint32_t v = Next();
    return (v & 3) == 0 ? 0 : (v & 3) == 1 ? 255 : uint8_t(v >> 8);
  }
  PixelBGRA8 Pixel() { return {Byte(), Byte(), Byte(), Byte()}; }

 private:
  uint32_t mState;
};

// Bytes in runs of 1 to 20, each run 0, 255 or one random value: whole registers of no coverage,
// full coverage, clear or opaque alpha start at every lane, as a soft round tip and a stroke give.
class Runs {
 public:
  explicit Runs(SweepRandom& rng) : mRng(rng) {}
  uint8_t Next() {
    if (mLeft == 0) {
      const uint32_t v = mRng.Next();
      mLeft = 1 + int((v >> 4) % 20);
      mValue = (v & 3) == 0 ? uint8_t(v >> 24) : (v & 1) ? 255 : 0;
    }
    --mLeft;
    return mValue;
  }

 private:
  SweepRandom& mRng;
  int mLeft = 0;
  uint8_t mValue = 0;
};

inline const char* RowSetName(DabRowSet set) {
  return set == DabRowSet::kAvx512 ? "AVX-512"
         : set == DabRowSet::kAvx2 ? "AVX2"
         : set == DabRowSet::kSse2 ? "SSE2"
                                   : "reference";
}

inline std::vector<DabRowSet> WideRowSets() {
  std::vector<DabRowSet> sets;
  for (DabRowSet s : {DabRowSet::kSse2, DabRowSet::kAvx2, DabRowSet::kAvx512})
    if (DabWidestRowSet() >= s) sets.push_back(s);
  return sets;
}

}  // namespace dab
