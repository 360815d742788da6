// The video effect's second source among the open films (view 29046).
#pragma once

#include <vector>

#include "app/filmimage/FilmImageContext.h"

class FilmClass;

constexpr ResID kSecondEffectSourceDialogID = 29046;

// The second source among views (1-based selection, in and out): true for OK, false for "None"
// (the selection then stays). -1 for a dialog without its pop-up 'FPop'.
bool ChooseSecondEffectSource(SInt32& selection, const std::vector<FilmClass*>& views,
                              const FilmImageContext& context);
