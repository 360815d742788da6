// The table of 8-bit products: entry [a][b] = floor(a b / 255), truncated (not Div255's rounding),
// so [255][b] = b and [128][128] = 64. Built once at start-up, before any image operation reads it.
#pragma once

#include <cstdint>

namespace imageops {

// Row a, column b at a * 256 + b.
extern uint8_t MultiplyTable[256 * 256];
void BuildMultiplyTable();

}  // namespace imageops
