// What the integer Gaussian rows share between their SSE2 and AVX2 builds: the checked plan of a
// kernel and the signatures of the row routines. Internal to GaussianRows*.cpp.
#pragma once

#include <cstdint>

namespace classic {
namespace gaussian_rows {

constexpr int kMaxFastRadius = 160;
constexpr int kMaxPairs = (kMaxFastRadius + 2) / 2;
constexpr int kLimbBits = 15;
constexpr int kLimbs = 3;
// Staging, in pixels along a row and in rows of a column strip; both bound the stack use.
constexpr int kRowStage = 2048;
constexpr int kStripPixels = 8;
constexpr int kStripStage = 512;

struct ExactPlan {
  int radius;
  int pairs;     // folded taps 0..radius, two to a pmaddwd
  int shift;     // K - 30
  int topEnd;    // pairs from here on have a zero top limb
  int lowBegin;  // pairs before this have a zero low limb
  // The low limb's sum shifted down to the mid limb's units, at most lowCarry for any bytes; below
  // 2^15 (lowCarriesOne) it can raise floor(T / 2^30) by one at most, and the rows may leave it
  // out where it cannot change a byte (Rows::DotTopMid).
  int32_t lowCarry;
  bool lowCarriesOne;
  // The most the mid and low limbs together add to floor(T / 2^30) for any bytes, and the most
  // they take from it (the mid limbs may be negative). Where these are a small part of 2^shift
  // (topFirst) the rows try the top limb alone first (Rows::DotTop2).
  int32_t topCarry, topBorrow;
  bool topFirst;
  // limb[l][p]: limb l of the integer weights of folded taps 2p and 2p + 1, interleaved eight
  // times (so one 128- or 256-bit load serves either width); the mid limb signed.
  alignas(16) int16_t limb[kLimbs][kMaxPairs][16];
};

// Which bytes of a pixel are computed (keep: 0xFF for each), and where the others come from.
struct RowMerge {
  uint32_t keep;
  bool all;         // every byte computed
  bool copyOthers;  // others from the source pixel, else the destination keeps them
};

// Interior positions [j0, j1) of one line of a horizontal pass, a multiple of 4 of them.
using HorizontalRowsFn = void (*)(const ExactPlan& plan, const RowMerge& merge, const uint8_t* src,
                                  uint8_t* dst, int j0, int j1);
// Interior rows [j0, j1) of the kStripPixels columns from x of a vertical pass.
using VerticalStripFn = void (*)(const ExactPlan& plan, const RowMerge& merge, const uint8_t* src,
                                 intptr_t srcRowbytes, uint8_t* dst, intptr_t dstRowbytes, int x,
                                 int j0, int j1);

// The AVX2 builds of the two routines (GaussianRowsAvx2.cpp), on builds that have them.
void HorizontalRowsAvx2(const ExactPlan& plan, const RowMerge& merge, const uint8_t* src,
                        uint8_t* dst, int j0, int j1);
void VerticalStripAvx2(const ExactPlan& plan, const RowMerge& merge, const uint8_t* src,
                       intptr_t srcRowbytes, uint8_t* dst, intptr_t dstRowbytes, int x, int j0,
                       int j1);

}  // namespace gaussian_rows
}  // namespace classic
