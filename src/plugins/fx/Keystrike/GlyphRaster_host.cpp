// The box face of builds without GDI: every character but the space is a solid block inside its
// cell, so layouts, typing and coverage can be checked pixel by pixel. Cells are 7 x 12 em
// twelfths (9 above the baseline, 3 below); "A" followed by "V" kerns by one twelfth in.
#include "plugins/fx/Keystrike/GlyphRaster.h"

#include <cmath>

namespace fx {
namespace {

class BoxGlyphs : public GlyphSource {
 public:
  BoxGlyphs(int32_t width, int32_t height) {
    mRaster.width = (width + 31) / 32 * 32;
    mRaster.height = height;
    mRaster.stride = mRaster.width / 8;
    mBits.assign(size_t(mRaster.stride) * size_t(height > 0 ? height : 0), 0);
    mRaster.bits = mBits.data();
  }
  BitRaster& Raster() override { return mRaster; }
  bool MakeFont(const char*, uint8_t style, double wf, double hf) override {
    mCell = int32_t(7.0 * wf) + ((style & kStyleBold) ? 1 : 0);
    mAscent = int32_t(9.0 * hf);
    mDescent = int32_t(3.0 * hf);
    mKern = int32_t(wf);
    return mCell > 0 && mAscent > 0;
  }
  void Metrics(int32_t& ascent, int32_t& descent, int32_t& leading) override {
    ascent = mAscent, descent = mDescent, leading = 0;
  }
  std::vector<KerningPair> KerningPairs() override { return {{'A', 'V', -mKern}}; }
  int32_t Extent(const char*, int32_t count) override { return mCell * count; }
  void Draw(int32_t x, int32_t y, const char* text, int32_t count, bool ink) override {
    for (int32_t i = 0; i < count; ++i, x += mCell)
      if (text[i] != ' ') mRaster.Fill(x + 1, y + 1, x + mCell - 1, y + mAscent, ink);
  }

 private:
  BitRaster mRaster;
  std::vector<uint8_t> mBits;
  int32_t mCell = 0, mAscent = 0, mDescent = 0, mKern = 0;
};

}  // namespace

std::unique_ptr<GlyphSource> MakeGlyphSource(int32_t width, int32_t height) {
  return std::make_unique<BoxGlyphs>(width, height);
}

}  // namespace fx
