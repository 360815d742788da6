#include "viewers/clip/Pulldown.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "graphics/StLockPxls.h"
#include "platform/classlib/LException.h"

namespace {

void CheckParity(SInt32 parity, const char* which) {
  if (parity < 0 || parity > 1)
    ThrowLException(kGenericError, "field copy: {} parity {}, 0 or 1 allowed", which, parity);
}

void Check32(const GrPortPtr& port, const char* which) {
  if (port->GetPixelDepth() != 32)
    ThrowLException(kGenericError, "field copy: {} port of {} bits, 32 needed", which,
                    port->GetPixelDepth());
}

void CopyWhole(const GrPortPtr& source, const GrPortPtr& destination) {
  CopyField(source, destination, 0, 0);
  CopyField(source, destination, 1, 1);
}

// A frame from one field of the source: copied into its rows, or line-doubled.
void FrameFromField(const GrPortPtr& source, const GrPortPtr& destination, SInt32 parity,
                    bool doubled) {
  if (doubled)
    DoubleFieldRows(destination, source, parity);
  else
    CopyFieldRows(destination, source, parity);
}

}  // namespace

SInt32 InsertedFrameCount(SInt32 length, SInt32 phase, SInt32 pulldownMode) {
  // The factor is 1/24 as a float constant, carried in double precision.
  SInt32 n = SInt32(std::floor(double(length) * 0.041666668 * 30.0 + 0.5));
  if (pulldownMode == 2 && phase >= 1 && phase <= 3) --n;
  return std::max<SInt32>(n, 1);
}

SInt32 RemovedFrameCount(SInt32 length, SInt32 phase) {
  SInt32 n = SInt32(std::floor(double(length) * 0.033333335 * 24.0 + 0.5));
  if (phase >= 1 && phase <= 3) ++n;
  return n;
}

UInt32 FieldDifference(const GrPortPtr& a, const GrPortPtr& b, SInt32 pa, SInt32 pb) {
  CheckParity(pa, "first");
  CheckParity(pb, "second");
  Check32(a, "first");
  Check32(b, "second");
  StLockPxls lockA(a, kLockRead, kLockWait), lockB(b, kLockRead, kLockWait);
  const UInt8* baseA = reinterpret_cast<const UInt8*>(lockA.GetBaseAddr());
  const UInt8* baseB = reinterpret_cast<const UInt8*>(lockB.GetBaseAddr());
  const SInt32 height = std::min(b->GetHeight(), a->GetHeight());
  const SInt32 width = std::min(b->GetWidth(), a->GetWidth());
  UInt32 sum = 0;
  for (SInt32 y = 0; y + pa < height && y + pb < height; y += 2) {
    const UInt8* rowA = baseA + ptrdiff_t(y + pa) * a->GetRowBytes();
    const UInt8* rowB = baseB + ptrdiff_t(y + pb) * b->GetRowBytes();
    for (SInt32 x = 0; x < width; ++x)
      for (SInt32 k = 1; k < 4; ++k) sum += UInt32(std::abs(rowA[4 * x + k] - rowB[4 * x + k]));
  }
  return sum;
}

void CopyField(const GrPortPtr& source, const GrPortPtr& destination, SInt32 ps, SInt32 pd) {
  CheckParity(ps, "source");
  CheckParity(pd, "destination");
  if (source->GetPixelDepth() != destination->GetPixelDepth())
    ThrowLException(kGenericError, "field copy: a {}-bit source into a {}-bit destination",
                    source->GetPixelDepth(), destination->GetPixelDepth());
  StLockPxls lockS(source, kLockRead, kLockWait), lockD(destination, kLockWrite, kLockWait);
  const UInt8* src = reinterpret_cast<const UInt8*>(lockS.GetBaseAddr());
  UInt8* dst = reinterpret_cast<UInt8*>(lockD.GetBaseAddr());
  const SInt32 rowLength = std::min(source->GetRowBytes(), destination->GetRowBytes());
  for (SInt32 i = 0; 2 * i + pd < destination->GetHeight() && 2 * i + ps < source->GetHeight(); ++i)
    std::memcpy(dst + ptrdiff_t(2 * i + pd) * destination->GetRowBytes(),
                src + ptrdiff_t(2 * i + ps) * source->GetRowBytes(), size_t(rowLength));
}

void CopyFieldRows(const GrPortPtr& destination, const GrPortPtr& source, SInt32 parity) {
  CheckParity(parity, "field");
  {
    StLockPxls lock(destination, kLockWrite, kLockWait);
    std::memset(lock.GetBaseAddr(), 0,
                size_t(destination->GetRowBytes()) * size_t(destination->GetHeight()));
  }
  CopyField(source, destination, parity, parity);
}

void DoubleFieldRows(const GrPortPtr& destination, const GrPortPtr& source, SInt32 parity) {
  CheckParity(parity, "field");
  CopyField(source, destination, parity, parity);
  CopyField(source, destination, parity, 1 - parity);
}

bool AnalyzePulldownDifferences(const UInt32 (&d)[10], SInt32* phase, SInt32* field) {
  SInt32 a = 0;
  for (SInt32 i = 1; i < 10; ++i)
    if (d[i] < d[a]) a = i;
  SInt32 b = -1;
  for (SInt32 i = 0; i < 10; ++i)
    if (i != a && (b < 0 || d[i] <= d[b])) b = i;
  const SInt32 lo = std::min(a, b), hi = std::max(a, b);
  struct Pattern {
    SInt32 lo, hi, phase, field;
  };
  static constexpr Pattern kPatterns[] = {
      {0, 5, 0, 0}, {0, 7, 2, 1}, {1, 6, 2, 0}, {1, 4, 0, 1}, {2, 7, 4, 0},
      {2, 9, 1, 1}, {3, 8, 1, 0}, {3, 6, 4, 1}, {4, 9, 3, 0}, {5, 8, 3, 1},
  };
  for (const Pattern& p : kPatterns) {
    if (p.lo == lo && p.hi == hi) {
      *phase = p.phase;
      *field = p.field;
      return true;
    }
  }
  return false;
}

bool AnalyzePulldown(const PulldownFrameAccess& source, const PulldownRange& loaded, SInt32* phase,
                     SInt32* field) {
  // Five neighbouring pairs: six frames.
  if (loaded.Length() < 6) return false;
  UInt32 d[10];
  for (SInt32 i = 0; i < 5; ++i) {
    const GrPortPtr a = source(loaded.first + i), b = source(loaded.first + i + 1);
    d[2 * i] = FieldDifference(a, b, 0, 0);
    d[2 * i + 1] = FieldDifference(a, b, 1, 1);
  }
  return AnalyzePulldownDifferences(d, phase, field);
}

void InsertPulldownFrames(const PulldownFrameAccess& source, const PulldownRange& sourceRange,
                          const PulldownFrameAccess& destination,
                          const PulldownRange& destinationRange, SInt32 phase, SInt32 field,
                          const PulldownProgress& cancelled) {
  CheckParity(field, "leading");
  SInt32 s = sourceRange.first, p = phase;
  auto next = [&] { s = std::min(s + 1, sourceRange.last); };
  for (SInt32 d = destinationRange.first; d <= destinationRange.last;) {
    const GrPortPtr out = destination(d);
    if (p == 0) {
      CopyWhole(source(s), out);
    } else if (p == 1 || p == 2) {
      CopyField(source(s), out, field, field);
      next();
      CopyField(source(s), out, 1 - field, 1 - field);
    } else {
      CopyWhole(source(s), out);
      next();
    }
    ++d;
    p = (p + 1) % 5;
    if (cancelled && cancelled()) return;
  }
}

void RemovePulldownFrames(const PulldownFrameAccess& source, const PulldownRange& sourceRange,
                          const PulldownFrameAccess& destination,
                          const PulldownRange& destinationRange, SInt32 phase, SInt32 field,
                          const PulldownProgress& cancelled) {
  CheckParity(field, "leading");
  SInt32 s = sourceRange.first, d = destinationRange.first, p = phase;
  // A clip that starts inside a mixed pair keeps the earlier frame's field as a frame of its own.
  if (phase == 1 || phase == 2) {
    FrameFromField(source(s), destination(d), field, field == 1);
    ++d;
    if (phase == 2) {
      p = 3;
      ++s;
    }
  }
  for (; s <= sourceRange.last && d <= destinationRange.last; ++s) {
    if (p == 0 || p == 3 || p == 4) {
      CopyWhole(source(s), destination(d));
      ++d;
    } else if (p == 1) {
      CopyField(source(s), destination(d), 1 - field, 1 - field);
    } else {
      CopyField(source(s), destination(d), field, field);
      ++d;
    }
    p = (p + 1) % 5;
    if (cancelled && cancelled()) return;
  }
  if (phase == 2 || phase == 3) {
    const SInt32 last = std::min(d, destinationRange.last);
    FrameFromField(source(sourceRange.last), destination(last), field, field == 0);
  }
}
