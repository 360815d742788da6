// Median shares the classic rank filters' running histogram: the same source, compiled into each
// plug-in that uses it.
#pragma once

#include "plugins/classic/frame/RankHistogram.h"

namespace single {
using classic::RankHistogram;
}  // namespace single
