// The world routines only some effects use: fills, alpha transfers, a colour offset.
#include "pixel/common/PixelMath.h"
#include "plugins/AELib/AEPlugin.h"
#include "plugins/AELib/ChannelBuffer.h"
#include "plugins/AELib/FrameBuffer.h"

#include <algorithm>

namespace aelib {

void FrameBuffer::Fill(PF_Pixel colour, const PF_Rect* rect) {
  ThrowIf(Utils()->fill(InData()->effect_ref, &colour, rect, &mWorld));
}

void FrameBuffer::FillRGB(PF_Pixel c) {
  for (int32_t y = 0; y < mWorld.height; ++y) {
    PF_Pixel* row = Row(y);
    for (int32_t x = 0; x < mWorld.width; ++x)
      row[x].red = c.red, row[x].green = c.green, row[x].blue = c.blue;
  }
}

void FrameBuffer::CopyAlphaFrom(const PF_EffectWorld* other) {
  const int32_t h = std::min(mWorld.height, other->height);
  const int32_t w = std::min(mWorld.width, other->width);
  for (int32_t y = 0; y < h; ++y) {
    PF_Pixel* row = Row(y);
    const PF_Pixel* from = PixelIn(other, 0, y);
    for (int32_t x = 0; x < w; ++x) row[x].alpha = from[x].alpha;
  }
}

void FrameBuffer::InvertAlpha() {
  for (int32_t y = 0; y < mWorld.height; ++y) {
    PF_Pixel* row = Row(y);
    for (int32_t x = 0; x < mWorld.width; ++x) row[x].alpha = uint8_t(255 - row[x].alpha);
  }
}

void FrameBuffer::MultiplyAlpha(const ChannelBuffer& c) {
  const int32_t h = std::min(mWorld.height, c.Height()), w = std::min(mWorld.width, c.Width());
  for (int32_t y = 0; y < h; ++y) {
    PF_Pixel* row = Row(y);
    for (int32_t x = 0; x < w; ++x) row[x].alpha = uint8_t(pixel::Mul255(c.At(x, y), row[x].alpha));
  }
}

void FrameBuffer::CopyAlphaFromChannel(const ChannelBuffer& c) {
  const uint8_t* v = c.Data();
  for (int32_t y = 0; y < mWorld.height; ++y) {
    PF_Pixel* row = Row(y);
    for (int32_t x = 0; x < mWorld.width; ++x) row[x].alpha = *v++;
  }
}

void FrameBuffer::AddToRGB(int32_t amount) {
  const int32_t a = std::clamp(amount / 256, -255, 255);
  auto add = [a](uint8_t& v) { v = uint8_t(std::clamp(v + a, 0, 255)); };
  for (int32_t y = 0; y < mWorld.height; ++y) {
    PF_Pixel* row = Row(y);
    for (int32_t x = 0; x < mWorld.width; ++x) add(row[x].red), add(row[x].green), add(row[x].blue);
  }
}

}  // namespace aelib
