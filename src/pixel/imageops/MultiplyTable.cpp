/*
 * Fills the shared product table, which reads as zeros until BuildMultiplyTable has run.
 */
#include "pixel/imageops/MultiplyTable.h"

namespace imageops {

uint8_t MultiplyTable[256 * 256];

void BuildMultiplyTable() {
  for (uint32_t a = 0; a < 256; ++a)
    for (uint32_t b = 0; b < 256; ++b) MultiplyTable[a * 256 + b] = uint8_t(a * b / 255);
}

}  // namespace imageops
