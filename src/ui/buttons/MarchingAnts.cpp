#include "ui/buttons/MarchingAnts.h"

#include <algorithm>

#include "graphics/StLockPxls.h"
#include "graphics/StPortChange.h"
#include "platform/classlib/LException.h"
#include "platform/toolbox/Clock.h"

const Pattern kMaskOutlineStart{{0xF8, 0xF1, 0xE3, 0xC7, 0x8F, 0x1F, 0x3E, 0x7C}};
const Pattern kRegionOutlineStart{{0x03, 0x06, 0x0C, 0x18, 0x30, 0x60, 0xC0, 0x81}};
Pattern sMaskOutlinePattern = kMaskOutlineStart;
Pattern sRegionOutlinePattern = kRegionOutlineStart;

void RotateOutlinePattern(Pattern& pattern) {
  std::rotate(pattern.pat, pattern.pat + 7, pattern.pat + 8);
}

namespace {

// Image coordinates become port coordinates in single precision, truncated toward zero, and
// held to what a Toolbox coordinate can be.
SInt16 ToPort(SInt32 image, float zoom, SInt32 origin) {
  const float f = float(image) * zoom + float(origin);
  return SInt16(std::clamp(f, -32768.0f, 32767.0f));
}
SInt16 Trunc(float f) { return SInt16(std::clamp(f, -32768.0f, 32767.0f)); }

class StRegion {
 public:
  StRegion() : mRgn(NewRgn()) {
    if (mRgn == nullptr) ThrowLException(kNilPointerError, "selection outline: no region");
  }
  ~StRegion() { DisposeRgn(mRgn); }
  StRegion(const StRegion&) = delete;
  StRegion& operator=(const StRegion&) = delete;
  RgnHandle Get() const { return mRgn; }

 private:
  RgnHandle mRgn;
};

}  // namespace

void FillMaskOutline(const GrPortPtr& mask, const Pattern& pattern, SInt32 originH, SInt32 originV,
                     float zoom, SInt32 offsetH, SInt32 offsetV) {
  StLockPxls maskLock(mask, kLockRead, kLockWait);
  const Rect m = mask->Bounds();
  const SInt32 width = SInt16(m.right - m.left), height = SInt16(m.bottom - m.top);
  if (width <= 0 || height <= 0) return;
  const auto* bits = reinterpret_cast<const UInt8*>(maskLock.GetBaseAddr());
  ThrowIfNil(bits);
  const ptrdiff_t maskRow = mask->GetRowBytes();
  auto X = [&](SInt32 c) { return ToPort(offsetH + c, zoom, originH); };
  auto Y = [&](SInt32 r) { return ToPort(offsetV + r, zoom, originV); };
  const Rect outline{Y(0), X(0), Y(height), X(width)};
  if (outline.right <= outline.left || outline.bottom <= outline.top) return;

  GrPortPtr edges;
  GraphicPort::NewOffscreen(edges, outline, kPixelFormat1, 0, 1);
  ThrowIfNil(edges.Get());
  {
    StPortChange focus(edges, kLockWrite);
    PenNormal();
    EraseRect(&outline);
    auto inside = [&](SInt32 c, SInt32 r) { return bits[r * maskRow + c] <= 0x80; };
    // Each edge of the mask's pixels along a row, then down a column; a run reaching the far
    // side is closed at the last pixel's near edge.
    for (SInt32 r = 0; r < height; ++r) {
      bool state = false;
      const SInt16 y = Y(r), y1 = Trunc(float(y) + zoom - 1.0f);
      for (SInt32 c = 0; c < width; ++c) {
        const bool in = inside(c, r);
        if (in != state || (c == width - 1 && state)) {
          MoveTo(X(c), y);
          MacLineTo(X(c), y1);
          state = in;
        }
      }
    }
    for (SInt32 c = 0; c < width; ++c) {
      bool state = false;
      const SInt16 x = X(c), x1 = Trunc(float(x) + zoom - 1.0f);
      for (SInt32 r = 0; r < height; ++r) {
        const bool in = inside(c, r);
        if (in != state || (r == height - 1 && state)) {
          MoveTo(x, Y(r));
          MacLineTo(x1, Y(r));
          state = in;
        }
      }
    }
  }

  StRegion region, cut;
  edges->BitMapToRegion(region.Get());
  // The cut sits at the origin itself, without the mask offset: a floating selection moved past
  // the frame's edge shows no outline beyond it.
  MacSetRectRgn(cut.Get(), Trunc(float(originH)), Trunc(float(originV)),
                ToPort(width, zoom, originH), ToPort(height, zoom, originV));
  SectRgn(region.Get(), cut.Get(), region.Get());
  MacFillRgn(region.Get(), &pattern);
}

Pattern LastMaskOutlinePattern() {
  Pattern last = sMaskOutlinePattern;
  std::rotate(last.pat, last.pat + 1, last.pat + 8);
  return last;
}

void DrawMaskOutline(const GrPortPtr& mask, UInt32& nextTick, SInt32 originH, SInt32 originV,
                     float zoom, SInt32 offsetH, SInt32 offsetV) {
  if (TickCount() < nextTick) return;
  FillMaskOutline(mask, sMaskOutlinePattern, originH, originV, zoom, offsetH, offsetV);
  nextTick = TickCount() + kMarchTicks;
  RotateOutlinePattern(sMaskOutlinePattern);
}

void DrawRegionOutline(RgnHandle region, UInt32& nextTick) {
  if (TickCount() < nextTick) return;
  nextTick = TickCount() + kMarchTicks;
  PenNormal();
  PenPat(&sRegionOutlinePattern);
  MacFrameRgn(region);
  RotateOutlinePattern(sRegionOutlinePattern);
}
