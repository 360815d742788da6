// Contours into an 8-bit coverage mask: 8 x 8 supersampling, each contour filled by itself with the
// even-odd rule and combined into the mask: the last contour of the list (drawn first) replaces
// everything, outer contours raise covered pixels to their coverage, holes lower them by theirs.
#pragma once

#include "plugins/single/textengine/Outline.h"

#include <cstdint>
#include <vector>

namespace text {

// Motion blur of the contours that have a second key: samples between the two keys (0 =
// automatic: one per pixel of the largest displacement of a point, at least 2), each scan-converted
// into an accumulation buffer and averaged, a box filter over the straight-line interpolation.
struct MotionBlur {
  int32_t samples = 0;
};

// Renders contours (their vertices in output pixels) from the last to the first into the width x
// height buffer at base with rowBytes per row; motion-blurred with blur given.
void RasterizeShapes(const std::vector<Contour>& contours, const std::vector<PathVertex>& vertices,
                     uint8_t* base, int32_t width, int32_t height, int32_t rowBytes,
                     const MotionBlur* blur = nullptr);

// The sample times of a blurred contour between key 1 and key 2 for n samples (n need not be
// whole).
std::vector<float> MotionSampleTimes(float n);

}  // namespace text
