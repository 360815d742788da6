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

void FrameBuffer::FadeRows(int32_t a, int32_t b) {
  const int32_t from = std::max(std::min(a, b), 0),
                to = std::min(std::max(a, b), mWorld.height - 1);
  for (int32_t r = from; r <= to; ++r) {
    const int32_t k = a == b ? 0 : int32_t(double(b - r) / double(b - a) * 256.0);
    PF_Pixel* row = Row(r);
    for (int32_t x = 0; x < mWorld.width; ++x) {
      const int32_t v = k * row[x].alpha;
      row[x].alpha = uint8_t(v >= 65536 ? 255 : v >> 8);
    }
  }
}

void FrameBuffer::CopyFromOffset(PF_EffectWorld* source, int32_t dx, int32_t dy) {
  if (source->width == mWorld.width && source->height == mWorld.height && dx == 0 && dy == 0) {
    ThrowIf(Utils()->copy(InData()->effect_ref, source, &mWorld, nullptr, nullptr));
    return;
  }
  Clear();
  PF_Rect from{0, 0, int16_t(source->height), int16_t(source->width)};
  PF_Rect to{int16_t(dy), int16_t(dx), int16_t(dy + source->height), int16_t(dx + source->width)};
  ThrowIf(Utils()->copy(InData()->effect_ref, source, &mWorld, &from, &to));
}

void FrameBuffer::BlendFromOffset(const PF_EffectWorld* source, PF_Fixed opacity, int32_t dx,
                                  int32_t dy) {
  if (opacity == 0) return;
  const uint32_t wb = uint32_t((int64_t(opacity) * 256) / 65536), wd = 256 - wb;
  for (int32_t y = 0; y < mWorld.height; ++y) {
    PF_Pixel* row = Row(y);
    for (int32_t x = 0; x < mWorld.width; ++x) {
      const int32_t sx = x - dx, sy = y - dy;
      const PF_Pixel s = sx >= 0 && sy >= 0 && sx < source->width && sy < source->height
                             ? *PixelIn(source, sx, sy)
                             : PF_Pixel{0, 0, 0, 0};
      PF_Pixel& d = row[x];
      const uint32_t ms = s.alpha * wb, md = d.alpha * wd, r = ms + md;
      if (r == 0) {
        d = PF_Pixel{0, 0, 0, 0};
        continue;
      }
      d.red = uint8_t((d.red * md + s.red * ms) / r);
      d.green = uint8_t((d.green * md + s.green * ms) / r);
      d.blue = uint8_t((d.blue * md + s.blue * ms) / r);
      d.alpha = uint8_t(r >> 8);
    }
  }
}

void FrameBuffer::CompositeChannel(const ChannelBuffer& c, PF_Pixel colour, int32_t dx, int32_t dy,
                                   int32_t mode) {
  for (int32_t y = 0; y < mWorld.height; ++y) {
    PF_Pixel* row = Row(y);
    for (int32_t x = 0; x < mWorld.width; ++x) {
      const int32_t cx = x - dx, cy = y - dy;
      uint32_t e = 0;
      if (cx >= 0 && cy >= 0 && cx < c.Width() && cy < c.Height()) {
        const uint32_t v = c.At(cx, cy);
        e = v == 0 ? 0 : ((v + 1) * colour.alpha) >> 8;
      }
      PF_Pixel& p = row[x];
      const uint32_t a = p.alpha;
      auto mix = [&](uint32_t wp, uint32_t wc) {
        const uint32_t w = wc + wp;
        p.red = uint8_t((p.red * wp + colour.red * wc) / w);
        p.green = uint8_t((p.green * wp + colour.green * wc) / w);
        p.blue = uint8_t((p.blue * wp + colour.blue * wc) / w);
        p.alpha = uint8_t((w * 255) >> 16);
      };
      const PF_Pixel covered{uint8_t(e), colour.red, colour.green, colour.blue};
      switch (mode) {
        case 1:
          p = e > 0 ? covered : PF_Pixel{0, 0, 0, 0};
          break;
        case 2:
          if (e == 0) break;
          if (a == 0) {
            p = covered;
            break;
          }
          mix((a + 1) * (255 - e), (e + 1) << 8);
          break;
        case 3:
          if (e == 0 || a == 255) break;
          if (a == 0) {
            p = covered;
            break;
          }
          mix((a + 1) << 8, (255 - a) * (e + 1));
          break;
        case 4:
          if (a == 0) break;
          if (e == 0) {
            p = PF_Pixel{0, 0, 0, 0};
            break;
          }
          p = PF_Pixel{uint8_t(pixel::Mul255(a, e)), colour.red, colour.green, colour.blue};
          break;
        case 5:
          p.alpha = uint8_t(pixel::Mul255(a, e));
          break;
        case 6:
          p.alpha = uint8_t(pixel::Mul255(a, 255 - e));
          break;
        default:
          break;
      }
    }
  }
}

HandleLock::HandleLock(PF_Handle handle) : mHandle(handle) {
  if (mHandle) Utils()->host_lock_handle(mHandle);
}

HandleLock::~HandleLock() {
  if (mHandle && InData()) Utils()->host_unlock_handle(mHandle);
}

}  // namespace aelib
