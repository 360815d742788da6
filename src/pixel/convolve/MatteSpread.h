// The matte spread and choke kernels behind Blur White and Blur Black: each unprotected byte of a
// pixel becomes a stretch table's entry at the average of its (2r + 1)^2 window, except bytes
// already at the kept value. The source is padded by r on every side (FillPadded); the result
// goes to the destination, the source's inner area.
#pragma once

#include <cstdint>

#include "pixel/convolve/Convolve.h"

namespace convolve {

// 256 entries: 0 up to 105, floor(17 (i - 105) / 10) up to 254, 255 at 255.
const uint8_t* BlurWhiteTable();
// 256 entries: floor(17 i / 10) up to 149, 255 from 150.
const uint8_t* BlurBlackTable();

enum class MatteBlur { kWhite, kBlack };

// 32-bit: bytes whose bits the protect mask sets keep the destination's value; a byte at the kept
// value (White: 0, Black: 255) stays. 8-bit: no mask; the kept values are the other way round
// (White keeps 255, Black keeps 0). Window sums run down columns and along the row, so the radius
// costs nothing per pixel.
void BlurMattePlane(const Plane& padded, const Plane& destination, int32_t r, MatteBlur kind,
                    uint32_t protectMask);

}  // namespace convolve
