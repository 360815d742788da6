// The font face a state without a font file draws with on every build: the Toolbox layer's own
// bitmap face (5 x 9 cells on a 6-cell advance), each run of set cells of a row traced as a
// rectangle. The em is ten cells (ascent 8, descent 2), so its size scales like any font's.
#pragma once

#include "plugins/single/textengine/Outline.h"

namespace text {

class BuiltInFace final : public FontFace {
 public:
  int32_t Advance(uint8_t ch, float size, float* advance) override;
  int32_t DrawGlyph(uint8_t ch, float size, OutlineSink& sink) override;
};

}  // namespace text
