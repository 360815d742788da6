/*
 * Turns the 5 by 9 bitmap glyphs from qd::GlyphFor into outlines: runs of set bits become
 * rectangles sent to the sink, scaled so that ten cells make up the type size, and every character
 * advances by the same six cells.
 */
#include "plugins/single/textengine/BuiltInFace.h"

#include "platform/toolbox/QDInternal.h"

namespace text {

namespace {

constexpr float kCellsPerEm = 10.0f;
constexpr int kAdvanceCells = 6;

}  // namespace

int32_t BuiltInFace::Advance(uint8_t, float size, float* advance) {
  *advance = float(kAdvanceCells) * (size / kCellsPerEm);
  return 0;
}

int32_t BuiltInFace::DrawGlyph(uint8_t ch, float size, OutlineSink& sink) {
  if (ch == ' ') return 0;
  const qd::Glyph& g = qd::GlyphFor(ch);
  const float cell = size / kCellsPerEm;
  for (int r = 0; r < 9; ++r) {
    // Rows 0-6 stand on the baseline, 7 and 8 hang below it; y points up.
    const float top = float(7 - r) * cell, bottom = float(6 - r) * cell;
    for (int c = 0; c < 5;) {
      if (!(g.rows[r] & (0x10 >> c))) {
        ++c;
        continue;
      }
      // Neighbouring set bits merge into one rectangle: a row of 0x1E gives a single one, four
      // cells wide from the left edge.
      int e = c + 1;
      while (e < 5 && (g.rows[r] & (0x10 >> e))) ++e;
      const float left = float(c) * cell, right = float(e) * cell;
      sink.BeginContour(left, bottom, left, bottom, right, top);
      sink.LineTo(right, bottom);
      sink.LineTo(right, top);
      sink.LineTo(left, top);
      c = e;
    }
  }
  return 0;
}

}  // namespace text
