// The rank filters over pixel planes: minimum, maximum and median of a w x h window, each channel
// ranked on its own. The source is the area padded by w / 2 columns and h / 2 rows each side
// (convolve::FillPadded); the result goes to the area.
#pragma once

#include <cstdint>

#include "pixel/convolve/Convolve.h"

namespace rank {

enum RankFilterMode : int32_t { kMinimum = 0, kMaximum = 1, kMedian = 2 };

// w and h are odd (2 x radius + 1). The RGB minimum and maximum write alpha as 255; the RGB
// median leaves it; a one-channel pick writes its byte only.
void RankFilterPlane(const convolve::Plane& padded, const convolve::Plane& destination, int32_t w,
                     int32_t h, const convolve::ChannelPick& pick, RankFilterMode mode);

}  // namespace rank
