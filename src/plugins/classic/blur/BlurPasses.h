// The box and colour-space passes of the Blur effect (its Gaussian byte passes are the shared
// GaussianPass). Each pass walks one line at a time, a row or a column, starting every line with
// the host's abort; positions outside the bounds count as absent, and only the area is written.
#pragma once

#include "plugins/frame/BlurKernel.h"
#include "plugins/frame/GaussianPass.h"

namespace classic {

// Components of the host's YIQ triple.
enum : unsigned { kYIQ_Y = 1, kYIQ_I = 2, kYIQ_Q = 4 };

// Running box sums with fractional end weights in 1/256, on the bytes of `mask`. Many lines go
// side by side; the line-by-line reference gives the same bytes and the same abort polls.
void BoxBlurPass(unsigned mask, PassDirection direction, const uint8_t* src, uint8_t* dst,
                 float width, int32_t srcRowbytes, int32_t dstRowbytes, const PF_Rect& bounds,
                 const PF_Rect& area, FilterStatus& status);

// Test switch: true runs the line-by-line reference of BoxBlurPass.
extern bool gBoxBlurReferenceOnly;

// The same running sums in single precision on the YIQ components of `components`.
void BoxBlurPassYIQ(unsigned components, PassDirection direction, const uint8_t* src, uint8_t* dst,
                    float width, int32_t srcRowbytes, int32_t dstRowbytes, const PF_Rect& bounds,
                    const PF_Rect& area, FilterStatus& status);

// Line buffers of the colour-space Gaussian pass: YIQ triples of every source position a line can
// read, and one output triple per area position, in locked host handles.
struct YIQLineBuffers {
  PF_Handle input_handle = nullptr;
  PF_Handle output_handle = nullptr;
  PF_Fixed* input = nullptr;
  PF_Fixed* output = nullptr;
};

// Obtains the buffers of a pass along `direction` with `kernel` over `area` within `bounds`;
// false (with whatever was obtained released) when the host has no memory.
bool ObtainYIQLineBuffers(YIQLineBuffers& buffers, PassDirection direction, const PF_Rect& bounds,
                          const PF_Rect& area, const BlurKernel& kernel);
void ReleaseYIQLineBuffers(YIQLineBuffers& buffers);

void GaussianBlurPassYIQ(unsigned components, PassDirection direction, const uint8_t* src,
                         uint8_t* dst, int32_t srcRowbytes, int32_t dstRowbytes,
                         const PF_Rect& bounds, const PF_Rect& area, const BlurKernel& kernel,
                         YIQLineBuffers& buffers, FilterStatus& status);

}  // namespace classic
