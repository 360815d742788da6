// The Interlace/Deinterlace dialog (view 17521).
#pragma once

#include "app/filmimage/FilmImageContext.h"

// Split or merge, the start field and, for a split, how the other field is rebuilt; true on OK
// with the three choices stored.
bool RunInterlaceDialog(bool& merge, bool& lowerField, bool& interpolate,
                        const FilmImageContext& context);
