// One frame of "Emboss" for one channel set: mid grey plus half the contrast times the difference
// between the source sampled bilinearly ahead of each pixel and behind it, taps outside the source
// rectangle counting as 0.
#pragma once

#include "plugins/frame/FilterPass.h"

namespace classic {

// dx, dy: the offset in output pixels (dy pointing down); c: contrast / 100. The output rectangle
// is the in-data extent hint, the source rectangle the input's; both in the worlds' coordinates.
// Polls abort before every row; a stop is left in status.error with the rows above finished.
void EmbossKernel(unsigned set, const uint8_t* src, uint8_t* dst, float dx, float dy, float c,
                  const PF_Rect& sourceRect, const PF_Rect& outputRect, int32_t srcRowbytes,
                  int32_t dstRowbytes, FilterStatus& status);

}  // namespace classic
