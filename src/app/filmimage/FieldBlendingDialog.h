// The Field Blending dialog (view 17520).
#pragma once

#include "app/filmimage/FilmImageContext.h"

// True on OK with the two choices stored.
bool RunFieldBlendingDialog(bool& lowerField, bool& interpolate, const FilmImageContext& context);
