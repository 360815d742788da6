// The font face of a TrueType file image held in memory (the font file kept in an effect's sequence
// data): 8-bit codes mapped through the Macintosh-platform 'cmap' subtable, advances from 'hmtx',
// unhinted outlines from 'glyf' as quadratic segments. Every offset and count is checked against
// the image: the bytes come from a project file.
#pragma once

#include "plugins/single/textengine/Outline.h"

#include <cstddef>
#include <cstdint>

namespace text {

class TrueTypeFace final : public FontFace {
 public:
  // The image is not owned and must outlive the face. State 10 unless 'cmap' with a Macintosh
  // subtable, 'glyf', 'head' and 'loca' are all there.
  TrueTypeFace(const uint8_t* data, size_t size);

  int32_t Advance(uint8_t ch, float size, float* advance) override;
  int32_t DrawGlyph(uint8_t ch, float size, OutlineSink& sink) override;

  static constexpr int kMaxPoints = 500;

 private:
  struct Table {
    size_t offset = 0, length = 0;
    bool present = false;
  };
  struct Point {
    uint8_t flags;  // bit 0 on-curve, bit 1 last of its contour
    float x, y;
  };
  struct Matrix {
    float a, b, c, d, dx, dy;
  };

  bool In(size_t offset, size_t length) const {
    return offset <= mSize && length <= mSize - offset;
  }
  uint16_t U16(size_t offset) const;
  uint32_t U32(size_t offset) const;
  // Glyph of a character, or an error (7 for a subtable format other than 0 and 6, 10 when the
  // subtable runs past the image).
  int32_t MapCharToGlyph(uint8_t ch, uint16_t* glyph) const;
  // The glyph's data range in 'glyf'; false when 'loca' or 'glyf' does not hold it.
  bool GlyphData(uint16_t glyph, size_t* offset, size_t* length) const;
  int32_t DecodeSimple(size_t offset, size_t length, const Matrix* m, float scale, int* count);
  int32_t DecodeComposite(size_t offset, size_t length, float scale, int* count);
  void Emit(int count, OutlineSink& sink) const;

  const uint8_t* mData;
  size_t mSize;
  Table mCmap, mGlyf, mHead, mHhea, mHmtx, mLoca, mKern;
  size_t mSubtable = 0;
  bool mHasSubtable = false;
  Point mPoints[kMaxPoints];
};

}  // namespace text
