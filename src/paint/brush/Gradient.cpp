/*
 * Fills port memory with ramps, each pixel valued by the position of its centre. The gradient
 * reduces its channel mode to a short list of byte offsets with end values, then works out one
 * position t from 0 to 1 per pixel and applies it to the whole list. The radial ramp stores t
 * itself, scaled to one byte. Both check their arguments before they lock the port, and both step
 * through memory by its row bytes.
 */
#include "paint/brush/Gradient.h"

#include <algorithm>
#include <cmath>

#include "graphics/PixelFormat.h"
#include "graphics/StLockPxls.h"
#include "platform/classlib/LException.h"

UInt16 ColorLuminance(UInt16 red, UInt16 green, UInt16 blue) {
  return UInt16(0.299 * red + 0.587 * green + 0.114 * blue);
}

UInt8 ColorGreyLevel(const RGBColor& c) {
  return UInt8(ColorLuminance(c.red, c.green, c.blue) >> 8);
}

void RenderGradient(const GrPortPtr& port, Point start, Point end, SInt32 mode, bool linear,
                    const RGBColor& colour1, const RGBColor& colour2) {
  if (!port) ThrowLException('nilP', "gradient: no port to fill");
  if (port->GetPixelDepth() != 32)
    ThrowLException(paramErr, "gradient: {}-bit port, 32 needed", port->GetPixelDepth());
  const ChannelOffsets* order = port->GetChannelOffsets();
  if (order == nullptr) order = &kBGRAChannelOffsets;

  // (channel offset, from, to) for every byte the mode writes.
  struct Ramp {
    SInt32 offset, from, to;
  } ramps[4];
  // At most four entries: the RGBA case adds alpha and falls through to the three colours, which
  // fills the array exactly.
  int n = 0;
  auto add = [&](SInt32 offset, SInt32 from, SInt32 to) { ramps[n++] = Ramp{offset, from, to}; };
  const SInt32 r1 = colour1.red >> 8, g1 = colour1.green >> 8, b1 = colour1.blue >> 8;
  const SInt32 r2 = colour2.red >> 8, g2 = colour2.green >> 8, b2 = colour2.blue >> 8;
  switch (mode) {
    case kGradientRGBA:
      add(order->alpha, ColorGreyLevel(colour1), ColorGreyLevel(colour2));
      [[fallthrough]];
    case kGradientRGB:
      add(order->red, r1, r2);
      add(order->green, g1, g2);
      add(order->blue, b1, b2);
      break;
    case kGradientAlphaRamp:
      add(order->alpha, 0, 255);
      break;
    case kGradientRed:
      add(order->red, r1, r2);
      break;
    case kGradientGreen:
      add(order->green, g1, g2);
      break;
    case kGradientBlue:
      add(order->blue, b1, b2);
      break;
    case kGradientAlphaGrey:
      add(order->alpha, ColorGreyLevel(colour1), ColorGreyLevel(colour2));
      break;
    default:
      ThrowLException(paramErr, "gradient: channel mode {}, 0 to 6 allowed", mode);
  }

  const float dv = float(end.v - start.v), dh = float(end.h - start.h);
  const float l2 = dv * dv + dh * dh;
  StLockPxls lock(port, kLockWrite, kLockWait);
  UInt8* base = reinterpret_cast<UInt8*>(lock.GetBaseAddr());
  const SInt32 rowBytes = port->GetRowBytes();
  for (SInt32 y = 0; y < port->GetHeight(); ++y) {
    UInt8* row = base + ptrdiff_t(y) * rowBytes;
    const float py = float(y - start.v) + 0.5f;
    for (SInt32 x = 0; x < port->GetWidth(); ++x) {
      const float px = float(x - start.h) + 0.5f;
      float t;
      if (l2 == 0.0f) {
        t = linear ? 0.0f : 1.0f;
      } else if (linear) {
        // Projects the pixel centre onto the drag. For a level drag from h 0 to 4, pixel 0 gives
        // 0.5 * 4 / 16 = 0.125; pixels before the start or past the end take the end colours.
        t = std::clamp((py * dv + px * dh) / l2, 0.0f, 1.0f);
      } else {
        const float q = (py * py + px * px) / l2;
        t = q <= 1.0f ? std::sqrt(q) : 1.0f;
      }
      for (int i = 0; i < n; ++i) {
        const Ramp& r = ramps[i];
        // Floor rounds falling ramps to the nearest value too: from 10 to 0 at t 0.33 it takes
        // -2.8 to -3 and stores 7, where a bare cast would give 8.
        const SInt32 v = SInt32(std::floor(t * float(r.to - r.from) + 0.5f)) + r.from;
        row[x * 4 + r.offset] = UInt8(v & 0xFF);
      }
    }
  }
}

void RadialRamp(const GrPortPtr& port, const Rect& r) {
  if (!port) ThrowLException('nilP', "radial ramp: no port to fill");
  const Rect& b = port->Bounds();
  if (r.top < b.top || r.left < b.left || r.bottom > b.bottom || r.right > b.right ||
      r.bottom <= r.top || r.right <= r.left || port->GetPixelDepth() != 8)
    return;
  const double cx = (double(r.left) + r.right) / 2.0, cy = (double(r.top) + r.bottom) / 2.0;
  // The half width alone sets the radius. In a 3 by 3 rectangle it is 1.5, so the centre pixel
  // gets 0, its side neighbours 170 and the corners 240.
  const double rx = double(r.right) - cx, rx2 = rx * rx;
  StLockPxls lock(port, kLockWrite, kLockWait);
  UInt8* base = reinterpret_cast<UInt8*>(lock.GetBaseAddr());
  const SInt32 rowBytes = port->GetRowBytes();
  for (SInt32 v = r.top; v < r.bottom; ++v) {
    // The rectangle is in port coordinates, but memory starts at the bounds' top left, so that
    // corner is subtracted.
    UInt8* row = base + ptrdiff_t(v - b.top) * rowBytes;
    const double dy = v - cy + 0.5;
    for (SInt32 h = r.left; h < r.right; ++h) {
      const double dx = h - cx + 0.5;
      const double t = std::min(1.0, std::sqrt((dx * dx + dy * dy) / rx2));
      row[h - b.left] = UInt8(std::clamp(std::floor(255.0 * t + 0.5), 0.0, 255.0));
    }
  }
}
