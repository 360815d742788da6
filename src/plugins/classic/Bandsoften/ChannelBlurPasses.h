// The one-channel passes of "Channel Blur": a running box and a Gaussian, along rows or columns.
// A pass writes only its channel byte; the other three bytes keep what the destination held.
#pragma once

#include "plugins/frame/BlurKernel.h"
#include "plugins/frame/GaussianPass.h"

namespace classic {

// The box window of output j: pixel j - lo - 1 weighing A, pixels j - lo .. j + half - 1 weighing
// 256 and pixel j + half weighing A, less every pixel outside the source rectangle; the byte is the
// weighted sum over the weight sum, in unsigned 32-bit integers.
void ChannelBoxPass(int channel, PassDirection direction, const uint8_t* src, uint8_t* dst,
                    float size, int32_t srcRowbytes, int32_t dstRowbytes, const PF_Rect& S,
                    const PF_Rect& R, FilterStatus& status);

void ChannelGaussianPass(int channel, PassDirection direction, const uint8_t* src, uint8_t* dst,
                         int32_t srcRowbytes, int32_t dstRowbytes, const PF_Rect& S,
                         const PF_Rect& R, const BlurKernel& kernel, FilterStatus& status);

}  // namespace classic
