#include "paint/tools/SeedFill.h"

#include <cmath>
#include <memory>

#include "graphics/PixelFormat.h"
#include "graphics/PortUtilities.h"
#include "graphics/StLockPxls.h"
#include "platform/classlib/LException.h"

namespace {

struct FillSegment {
  SInt16 row, left, right, dy;  // the run left..right of row; the next visit is row + dy
};

using MatchFn = bool (*)(const FillRecord&, UInt32, UInt32);

// One fill over a locked source and mask of the same bounds.
class SpanFill {
 public:
  SpanFill(const Rect& bounds, const UInt8* source, SInt32 sourceRowBytes, SInt32 pixelBytes,
           UInt8* mask, SInt32 maskRowBytes, const FillRecord& record, MatchFn match)
      : mB(bounds),
        mSource(source),
        mSourceRow(sourceRowBytes),
        mPixelBytes(pixelBytes),
        mMask(mask),
        mMaskRow(maskRowBytes),
        mRecord(record),
        mMatch(match),
        mAntialias(record.antialias != 0),
        mStack(new FillSegment[kFillStackCapacity]) {}

  void Run(Point seed) {
    const SInt32 h = seed.h, v = seed.v;
    if (h < mB.left || h >= mB.right || v < mB.top || v >= mB.bottom) return;
    mSeed = Value(h, v);
    Push(v, h, h, 1);
    Push(v + 1, h, h, -1);
    while (mTop > 0) {
      const FillSegment s = mStack[--mTop];
      const SInt32 y = s.row + s.dy, x1 = s.left, x2 = s.right, dy = s.dy;
      SInt32 x = x1;
      while (x >= mB.left && Fillable(x, y)) Mark(x--, y);
      bool skip = x >= x1;  // nothing marked: look for the next run inside the parent's
      SInt32 l = x + 1;
      if (!skip) {
        if (l < x1) Push(y, l, x1 - 1, -dy);  // leaked left of the parent
        x = x1 + 1;
      }
      do {
        if (!skip) {
          while (x < mB.right && Fillable(x, y)) Mark(x++, y);
          Push(y, l, x - 1, dy);
          if (x > x2 + 1) Push(y, x2 + 1, x - 1, -dy);  // leaked right
        }
        skip = false;
        // Only the match rule stops this skip; a run found already filled pushes a segment
        // that marks nothing new.
        for (++x; x <= x2 && !mMatch(mRecord, Value(x, y), mSeed); ++x) {
        }
        l = x;
      } while (x <= x2);
    }
  }

 private:
  UInt32 Value(SInt32 x, SInt32 y) const {
    const UInt8* p =
        mSource + ptrdiff_t(y - mB.top) * mSourceRow + ptrdiff_t(x - mB.left) * mPixelBytes;
    if (mPixelBytes == 1) return p[0];
    return UInt32(p[0]) | UInt32(p[1]) << 8 | UInt32(p[2]) << 16;
  }
  UInt8& MaskAt(SInt32 x, SInt32 y) {
    return mMask[ptrdiff_t(y - mB.top) * mMaskRow + ptrdiff_t(x - mB.left)];
  }
  bool Fillable(SInt32 x, SInt32 y) {
    return x >= mB.left && x < mB.right && MaskAt(x, y) != 255 &&
           mMatch(mRecord, Value(x, y), mSeed);
  }
  void Mark(SInt32 x, SInt32 y) {
    MaskAt(x, y) = 255;
    // The outermost ring softens nothing: its neighbours would lie outside the mask.
    if (!mAntialias || x < mB.left + 1 || x >= mB.right - 1 || y < mB.top + 1 || y >= mB.bottom - 1)
      return;
    for (SInt32 j = -1; j <= 1; ++j)
      for (SInt32 i = -1; i <= 1; ++i) {
        if (i == 0 && j == 0) continue;
        UInt8& m = MaskAt(x + i, y + j);
        if (m < 224) m = UInt8(m + 32);
      }
  }
  // Dropped without notice when the stack is full or the row to visit lies outside the bounds.
  void Push(SInt32 row, SInt32 left, SInt32 right, SInt32 dy) {
    if (mTop >= kFillStackCapacity || row + dy < mB.top || row + dy >= mB.bottom) return;
    mStack[mTop++] = FillSegment{SInt16(row), SInt16(left), SInt16(right), SInt16(dy)};
  }

  const Rect mB;
  const UInt8* mSource;
  SInt32 mSourceRow, mPixelBytes;
  UInt8* mMask;
  SInt32 mMaskRow;
  const FillRecord& mRecord;
  MatchFn mMatch;
  bool mAntialias;
  UInt32 mSeed = 0;
  std::unique_ptr<FillSegment[]> mStack;
  SInt32 mTop = 0;
};

void Fill(const GrPortPtr& source, const GrPortPtr& mask, Point seed, const FillRecord& record,
          MatchFn match) {
  StLockPxls from(source, kLockRead, kLockWait), to(mask, kLockWrite, kLockWait);
  SpanFill fill(source->Bounds(), reinterpret_cast<const UInt8*>(from.GetBaseAddr()),
                source->GetRowBytes(), source->GetPixelDepth() / 8,
                reinterpret_cast<UInt8*>(to.GetBaseAddr()), mask->GetRowBytes(), record, match);
  fill.Run(seed);
}

SInt32 ByteOf(UInt32 word, int n) { return SInt32((word >> (8 * n)) & 0xFF); }

}  // namespace

void SetFillTolerance(FillRecord* record, SInt16 a, SInt16 b, SInt16 c) {
  if (record == nullptr) ThrowLException('nilP', "seed fill: no fill record");
  auto limit = [](SInt16 t) { return t > 255 ? SInt16(255) : t; };
  if (record->matchMode != 0) {
    record->colorTolerance[0] = limit(a);
    record->colorTolerance[1] = limit(b);
    record->colorTolerance[2] = limit(c);
  } else {
    record->hsvTolerance[0] = float(std::fmod(double(a), 360.0));
    record->hsvTolerance[1] = float(b * 0.01);
    record->hsvTolerance[2] = float(c * 0.01);
  }
  record->greyTolerance = limit(a);
}

bool MatchGrey(const FillRecord& record, UInt32 pixel, UInt32 seed) {
  return std::abs(SInt32(pixel) - SInt32(seed)) <= record.greyTolerance;
}

bool MatchRGB(const FillRecord& record, UInt32 pixel, UInt32 seed) {
  return std::abs(ByteOf(pixel, 2) - ByteOf(seed, 2)) <= record.colorTolerance[0] &&
         std::abs(ByteOf(pixel, 1) - ByteOf(seed, 1)) <= record.colorTolerance[1] &&
         std::abs(ByteOf(pixel, 0) - ByteOf(seed, 0)) <= record.colorTolerance[2];
}

bool MatchHSV(const FillRecord& record, UInt32 pixel, UInt32 seed) {
  float ph, ps, pv, sh, ss, sv;
  const bool pDefined = RGBToHSV(UInt16(ByteOf(pixel, 2) * 256), UInt16(ByteOf(pixel, 1) * 256),
                                 UInt16(ByteOf(pixel, 0) * 256), &ph, &ps, &pv);
  const bool sDefined = RGBToHSV(UInt16(ByteOf(seed, 2) * 256), UInt16(ByteOf(seed, 1) * 256),
                                 UInt16(ByteOf(seed, 0) * 256), &sh, &ss, &sv);
  // No wrap-around at 360 degrees; an undefined hue counts as 0.
  float hue = 0.0f;
  if (pDefined && sDefined)
    hue = std::fabs(ph - sh);
  else if (pDefined)
    hue = ph;
  else if (sDefined)
    hue = sh;
  return hue <= record.hsvTolerance[0] && std::fabs(ps - ss) <= record.hsvTolerance[1] &&
         std::fabs(pv - sv) <= record.hsvTolerance[2];
}

bool RGBToHSV(UInt16 red, UInt16 green, UInt16 blue, float* hue, float* saturation, float* value) {
  const double r = red / 65535.0, g = green / 65535.0, b = blue / 65535.0;
  const double max = std::fmax(r, std::fmax(g, b)), min = std::fmin(r, std::fmin(g, b));
  const double delta = max - min;
  *value = float(max);
  if (max == 0.0 || delta == 0.0) {
    *saturation = 0.0f;
    *hue = 999.0f;
    return false;
  }
  *saturation = float(delta / max);
  double h = r == max ? (g - b) / delta : g == max ? (b - r) / delta + 2.0 : (r - g) / delta + 4.0;
  h *= 60.0;
  if (h < 0.0) h += 360.0;
  *hue = float(h);
  return true;
}

GrPortPtr SeedFillMask(const GrPortPtr& source, Point seed, const FillRecord* record) {
  if (!source) ThrowLException('nilP', "seed fill: no source port");
  if (record == nullptr) ThrowLException('nilP', "seed fill: no fill record");
  GrPortPtr mask;
  GraphicPort::NewOffscreen(mask, source->Bounds(), kPixelFormatGrey, 0, 1);
  ThrowIfNil(mask.Get());
  EraseGrPort(mask);  // white: every byte 0
  const SInt32 depth = source->GetPixelDepth();
  if (depth == 8) {
    Fill(source, mask, seed, *record, MatchGrey);
  } else if (depth == 32) {
    const SInt32 kind = record->channelKind;
    if (kind >= 0 && kind <= 2) {
      Fill(source, mask, seed, *record, record->matchMode != 0 ? MatchRGB : MatchHSV);
    } else if (kind >= 3 && kind <= 6) {
      static const SInt32 kChannelOf[4] = {1, 2, 3, 0};  // red, green, blue, alpha
      GrPortPtr grey = NewGrPortLike(source, kPixelFormatGrey);
      ThrowIfNil(grey.Get());
      CopyChannel(source, grey, kChannelOf[kind - 3], 0);
      Fill(grey, mask, seed, *record, MatchGrey);
    } else {
      ThrowLException(-1, "seed fill: channel kind {}, 0 to 6 allowed", kind);
    }
  }
  return mask;
}
