/*
 * Blends a comp-against image into a target that already holds the source, under a weight and an
 * optional 8-bit matte. At the bottom, pixel loops share one walk that clips and locks the ports;
 * above them, CompositeRecord::Composite prepares the ports and picks the loop for its mode.
 * Commands run it over a clip's frames through CompositeIter, or over fresh copies in
 * CompositeToNewClip. Comp-against and matte frames from other clips are paired with the source
 * frame by time, and fitted to its bounds before that frame is overwritten.
 */
#include "imageops/composite/CompositeBlend.h"

#include <algorithm>
#include <numeric>
#include <utility>

#include "graphics/PortUtilities.h"
#include "graphics/StLockPxls.h"
#include "imageops/driver/UndoFilmAction.h"
#include "platform/classlib/LException.h"
#include "platform/toolbox/QuickDraw.h"

namespace imageops {

namespace {

// Where each port's walk starts and how far it goes.
struct Walk {
  SInt32 width = 0, height = 0;
  SInt32 compX = 0, compY = 0, matteX = 0, matteY = 0, targetX = 0, targetY = 0;
};

Rect WholePort(const GrPortPtr& port) {
  return Rect{0, 0, SInt16(port->GetHeight()), SInt16(port->GetWidth())};
}

// False when there is nothing to walk.
bool PlanWalk(const GrPortPtr& comp, const GrPortPtr& matte, const GrPortPtr& target,
              const Rect* compRect, const Rect* matteRect, const Rect* targetRect, Walk* walk) {
  struct Side {
    const GrPortPtr* port;
    Rect r;
  };
  // The matte comes last so that the loop can leave it out by its count; its empty rectangle then
  // only feeds matteX and matteY, which go unused.
  Side sides[3] = {{&comp, compRect ? *compRect : WholePort(comp)},
                   {&target, targetRect ? *targetRect : WholePort(target)},
                   {&matte, Rect{}}};
  const int count = matte ? 3 : 2;
  if (matte) sides[2].r = matteRect ? *matteRect : WholePort(matte);
  // The largest overhang on each side is cut from all the rectangles alike, which keeps their
  // pixels paired. If the comp rectangle runs from -3 to 7 and the target's from 5 to 15 in a port
  // 20 wide, leftCut is 3: the comp starts at 0, the target at 8, and 7 columns remain.
  SInt32 leftCut = 0, topCut = 0, rightCut = 0, bottomCut = 0;
  SInt32 width = 0x7FFFFFFF, height = 0x7FFFFFFF;
  for (int i = 0; i < count; ++i) {
    const Rect& r = sides[i].r;
    const SInt32 pw = (*sides[i].port)->GetWidth(), ph = (*sides[i].port)->GetHeight();
    // Rejects rectangles wholly outside their port. One that only touches an edge passes here, but
    // its cut equals its full width or height, so the size test below rejects it.
    if (r.right < 0 || r.left > pw || r.bottom < 0 || r.top > ph) return false;
    leftCut = std::max(leftCut, -SInt32(r.left));
    topCut = std::max(topCut, -SInt32(r.top));
    rightCut = std::max(rightCut, SInt32(r.right) - pw);
    bottomCut = std::max(bottomCut, SInt32(r.bottom) - ph);
    // The rectangles are of one size; the smallest keeps a careless caller inside every port.
    width = std::min(width, SInt32(r.right) - r.left);
    height = std::min(height, SInt32(r.bottom) - r.top);
  }
  walk->width = width - leftCut - rightCut;
  walk->height = height - topCut - bottomCut;
  if (walk->width < 1 || walk->height < 1) return false;
  walk->compX = sides[0].r.left + leftCut, walk->compY = sides[0].r.top + topCut;
  walk->targetX = sides[1].r.left + leftCut, walk->targetY = sides[1].r.top + topCut;
  walk->matteX = sides[2].r.left + leftCut, walk->matteY = sides[2].r.top + topCut;
  return true;
}

// Runs before any lock or address is taken, because the walk steps 4 bytes a pixel in comp and
// target and 1 byte in the matte; other depths would read the wrong bytes.
void CheckPorts(const char* loop, const GrPortPtr& comp, const GrPortPtr& matte,
                const GrPortPtr& target) {
  if (!comp || !target)
    ThrowLException(kNilPointerError, "composite {}: no {} port", loop,
                    comp ? "target" : "comp-against");
  if (comp->GetPixelDepth() != 32 || target->GetPixelDepth() != 32)
    ThrowLException(kGenericError,
                    "composite {}: comp-against of {} bits and target of {} bits, 32 needed", loop,
                    comp->GetPixelDepth(), target->GetPixelDepth());
  if (matte && matte->GetPixelDepth() != 8)
    ThrowLException(kGenericError, "composite {}: matte of {} bits, 8 needed", loop,
                    matte->GetPixelDepth());
}

// Locks the ports for the whole call and hands each row to the body: the comp-against, matte
// (null without one) and target pixels of the row's first walk position and the walk's width.
template <class Body>
void WalkPorts(const char* loop, const GrPortPtr& comp, const GrPortPtr& matte,
               const GrPortPtr& target, const Rect* compRect, const Rect* matteRect,
               const Rect* targetRect, Body body) {
  CheckPorts(loop, comp, matte, target);
  Walk walk;
  if (!PlanWalk(comp, matte, target, compRect, matteRect, targetRect, &walk)) return;
  // The locks last until the function returns, so the base addresses taken below stay usable for
  // all rows, and a throw from the body releases them too.
  StLockPxls c(comp, kLockRead, kLockWait), t(target, kLockWrite, kLockWait);
  StLockPxls m;
  if (matte) m.Lock(matte, kLockRead, kLockWait);
  const UInt8* cBase = reinterpret_cast<const UInt8*>(c.GetBaseAddr());
  UInt8* tBase = reinterpret_cast<UInt8*>(t.GetBaseAddr());
  const UInt8* mBase = matte ? reinterpret_cast<const UInt8*>(m.GetBaseAddr()) : nullptr;
  const ptrdiff_t cRow = comp->GetRowBytes(), tRow = target->GetRowBytes();
  const ptrdiff_t mRow = matte ? matte->GetRowBytes() : 0;
  // Walk positions count from the port's first pixel, so rows are found by row bytes and columns
  // by 4 bytes a pixel, or 1 in the matte. A null matte base is passed on as null, without any
  // offset added.
  for (SInt32 y = 0; y < walk.height; ++y)
    body(cBase + (walk.compY + y) * cRow + ptrdiff_t(walk.compX) * 4,
         mBase ? mBase + (walk.matteY + y) * mRow + walk.matteX : nullptr,
         tBase + (walk.targetY + y) * tRow + ptrdiff_t(walk.targetX) * 4, walk.width);
}

// Pixels travel by value: the blend sees the old target bytes in full before Store overwrites
// them.
inline Pixel4 Load(const UInt8* p) { return Pixel4{{p[0], p[1], p[2], p[3]}}; }
inline void Store(UInt8* p, const Pixel4& v) { std::copy(v.b, v.b + 4, p); }

// The effect is a template parameter, so the choice of mode is made once per call and not per
// pixel. The test for a matte also stays outside the pixel loops. Without a matte, refine has no
// effect, as BlendPixel does not take it.
template <class E>
void CommonLoop(const char* loop, const GrPortPtr& comp, const GrPortPtr& matte,
                const GrPortPtr& target, const Rect* compRect, const Rect* matteRect,
                const Rect* targetRect, UInt32 protect, UInt32 weight, bool refine) {
  const UInt32 o = std::min<UInt32>(weight, 255);
  if (!matte) {
    WalkPorts(loop, comp, matte, target, compRect, matteRect, targetRect,
              [&](const UInt8* c, const UInt8*, UInt8* t, SInt32 width) {
                for (SInt32 x = 0; x < width; ++x, c += 4, t += 4)
                  Store(t, BlendPixel<E>(Load(t), Load(c), o, protect));
              });
    return;
  }
  WalkPorts(loop, comp, matte, target, compRect, matteRect, targetRect,
            [&](const UInt8* c, const UInt8* m, UInt8* t, SInt32 width) {
              for (SInt32 x = 0; x < width; ++x, c += 4, t += 4, ++m)
                Store(t, BlendPixelMatte<E>(Load(t), Load(c), *m, o, protect, refine));
            });
}

}  // namespace

// Stamps out the public loops that differ only in their effect type and in the name used in error
// messages. Multiply and key are written out below because they take other parameters.
#define VISTREL_COMPOSITE_LOOP(Name, Effect, Text)                                               \
  void Name(const GrPortPtr& comp, const GrPortPtr& matte, const GrPortPtr& target,              \
            const Rect* compRect, const Rect* matteRect, const Rect* targetRect, UInt32 protect, \
            UInt32 weight, bool refine) {                                                        \
    CommonLoop<Effect>(Text, comp, matte, target, compRect, matteRect, targetRect, protect,      \
                       weight, refine);                                                          \
  }
VISTREL_COMPOSITE_LOOP(MathBlendNormal, BlendNormal, "normal")
VISTREL_COMPOSITE_LOOP(MathBlendDarker, BlendDarker, "darker")
VISTREL_COMPOSITE_LOOP(MathBlendLighter, BlendLighter, "lighter")
VISTREL_COMPOSITE_LOOP(MathBlendAdd, BlendAdd, "add")
VISTREL_COMPOSITE_LOOP(MathBlendSubtract, BlendSubtract, "subtract")
VISTREL_COMPOSITE_LOOP(MathBlendDifference, BlendDifference, "difference")
VISTREL_COMPOSITE_LOOP(MathBlendScreen, BlendScreen, "screen")
#undef VISTREL_COMPOSITE_LOOP

void MathBlendMultiply(const GrPortPtr& comp, const GrPortPtr& matte, const GrPortPtr& target,
                       const Rect* compRect, const Rect* matteRect, const Rect* targetRect,
                       UInt32 weight) {
  const UInt32 o = std::min<UInt32>(weight, 255);
  WalkPorts("multiply", comp, matte, target, compRect, matteRect, targetRect,
            [&](const UInt8* c, const UInt8* m, UInt8* t, SInt32 width) {
              for (SInt32 x = 0; x < width; ++x, c += 4, t += 4) {
                // The matte holds the effect back: 255 gives weight 0 and 0 gives the full o. With
                // o = 200, a matte byte of 128 gives 127 * 200 / 255 = 99. The matte pointer moves
                // only here, so it stays null when there is no matte.
                const UInt32 w = m ? (255 - *m++) * o / 255 : o;
                Store(t, MultiplyPixel(Load(t), Load(c), w));
              }
            });
}

void MathBlendKey(const GrPortPtr& comp, const GrPortPtr& matte, const GrPortPtr& target,
                  const Rect* compRect, const Rect* matteRect, const Rect* targetRect,
                  const KeyRange& key) {
  WalkPorts("transparent", comp, matte, target, compRect, matteRect, targetRect,
            [&](const UInt8* c, const UInt8* m, UInt8* t, SInt32 width) {
              // Advances the matte only when there is one; a null pointer must stay null, since it
              // is handed to KeyPixel as it is.
              for (SInt32 x = 0; x < width; ++x, c += 4, t += 4, m += m ? 1 : 0)
                Store(t, KeyPixel(Load(t), Load(c), key, m));
            });
}

// Writes 0 where two images match and 255 where they differ. A pixel matches when its first three
// bytes all differ by less than their thresholds, so thresholds of 1 ask for equality and a
// threshold of 0 lets nothing match. The fourth byte is not compared. Both inputs are read at a
// pixel before it is written, so the destination may be one of them, as it is in Composite.
void BuildDifferenceMatte(const GrPortPtr& first, const GrPortPtr& second,
                          const GrPortPtr& destination, UInt32 t0, UInt32 t1, UInt32 t2,
                          UInt32 mix) {
  if (!first || !second || !destination)
    ThrowLException(kNilPointerError, "difference matte: a port is missing");
  if (first->GetPixelDepth() != 32 || second->GetPixelDepth() != 32)
    ThrowLException(kGenericError, "difference matte: inputs of {} and {} bits, 32 needed",
                    first->GetPixelDepth(), second->GetPixelDepth());
  const SInt32 depth = destination->GetPixelDepth();
  if (depth != 32 && depth != 8)
    ThrowLException(kGenericError, "difference matte: destination of {} bits, 8 or 32 allowed",
                    depth);
  // The destination bounds the walk too, so a smaller one is never overrun.
  const SInt32 width = std::min({first->GetWidth(), second->GetWidth(), destination->GetWidth()});
  const SInt32 height =
      std::min({first->GetHeight(), second->GetHeight(), destination->GetHeight()});
  if (width < 1 || height < 1) return;
  const UInt32 m = std::min<UInt32>(mix, 255);
  StLockPxls a(first, kLockRead, kLockWait), b(second, kLockRead, kLockWait);
  StLockPxls d(destination, kLockWrite, kLockWait);
  const UInt8* aBase = reinterpret_cast<const UInt8*>(a.GetBaseAddr());
  const UInt8* bBase = reinterpret_cast<const UInt8*>(b.GetBaseAddr());
  UInt8* dBase = reinterpret_cast<UInt8*>(d.GetBaseAddr());
  auto diff = [](UInt32 x, UInt32 y) { return x > y ? x - y : y - x; };
  for (SInt32 y = 0; y < height; ++y) {
    const UInt8* pa = aBase + ptrdiff_t(y) * first->GetRowBytes();
    const UInt8* pb = bBase + ptrdiff_t(y) * second->GetRowBytes();
    UInt8* pd = dBase + ptrdiff_t(y) * destination->GetRowBytes();
    for (SInt32 x = 0; x < width; ++x, pa += 4, pb += 4) {
      const bool same =
          diff(pa[2], pb[2]) < t0 && diff(pa[1], pb[1]) < t1 && diff(pa[0], pb[0]) < t2;
      const UInt32 value = same ? 0 : 255;
      // An 8-bit destination takes the bare matte value, one byte a pixel; mix plays no part
      // there.
      if (depth != 32) {
        *pd++ = UInt8(value);
        continue;
      }
      UInt8 colour[3];
      for (int k = 0; k < 3; ++k)
        colour[k] = UInt8(m == 255 ? value : (pa[k] * (255 - m) + value * m) / 255);
      std::copy(colour, colour + 3, pd);
      pd[3] = UInt8(value);
      pd += 4;
    }
  }
}

namespace {

// Holds the bound in byte range before the unsigned cast: 10 - 20 would otherwise wrap to 65526
// and not give 0.
UInt16 KeyBound(SInt32 v) { return UInt16(std::clamp<SInt32>(v, 0, 255)); }

}  // namespace

// On entry the target must hold the comp-against image, unless the comp-against is a colour. That
// image is saved in comp, the source is copied over the target, and the chosen loop blends comp
// back in. Source and target must therefore be separate ports.
void CompositeRecord::Composite(const GrPortPtr& source, const GrPortPtr& matte,
                                const GrPortPtr& target, const Rect* sourceRect,
                                const Rect* matteRect, const Rect* targetRect, UInt32 protect,
                                UInt32 weight, bool refine) const {
  if (!source || !target)
    ThrowLException(kNilPointerError, "composite: no {} port", source ? "target" : "source");
  // Narrows the work to what the ports and the given rectangles have in common. The same rectangle
  // then goes to the loops for comp, matte and target, so their pixels pair up by position.
  Rect area = source->Bounds();
  if (sourceRect) SectRect(&area, sourceRect, &area);
  Rect side = target->Bounds();
  if (targetRect) SectRect(&side, targetRect, &side);
  SectRect(&area, &side, &area);
  if (matte) {
    side = matte->Bounds();
    if (matteRect) SectRect(&side, matteRect, &side);
    SectRect(&area, &side, &area);
  }
  bool inverted = false;
  GrPortPtr comp;
  try {
    comp = NewGrPortLike(target);
    // Must come before the source is copied in below, which destroys the target's old pixels.
    CopyGrPort(target, comp);
    // Background mode is tested first, so its own colour wins even when the record also names a
    // comp-against colour.
    if (mode == kCompositeBGColor)
      FillGrPortRect(comp, area, backColor);
    else if (compKind == kCompAgainstColor)
      FillGrPortRect(comp, area, compColor);
    Rect common;
    if (SectRect(&source->Bounds(), &target->Bounds(), &common))
      CopyGrPortRect(source, target, common, common);
    if (matte && !matteInvert && !EmptyRect(&area)) {
      // Changes the caller's matte in place. Inverting twice restores it, and the flag, set only
      // after the call succeeds, makes both the normal and the failing exit undo exactly what was
      // done.
      matte->InvertRect(area);
      inverted = true;
    }
    switch (mode) {
      case kCompositeBGColor:
        // The complement of the weight is passed here: a weight of 255 reaches the loop as 0, the
        // same value normal mode uses below, and a weight of 0 as 255.
        MathBlendNormal(comp, matte, target, &area, &area, &area, protect, 255 - weight, refine);
        break;
      case kCompositeNormal:
        MathBlendNormal(comp, matte, target, &area, &area, &area, protect, 0, refine);
        break;
      case kCompositeBlend:
        MathBlendNormal(comp, matte, target, &area, &area, &area, protect, weight, refine);
        break;
      case kCompositeTransparent: {
        // Colour components have 16 bits and pixels 8, so only the high byte counts: 0x8000
        // becomes 128, and a tolerance of 20 gives the range 108 to 148. This mode uses neither
        // weight, protect nor refine.
        const SInt32 c[3] = {modeColor.red >> 8, modeColor.green >> 8, modeColor.blue >> 8};
        KeyRange key{};
        for (int ch = 0; ch < 3; ++ch) {
          key.upper[ch] = KeyBound(c[ch] + keyTolerance);
          key.lower[ch] = KeyBound(c[ch] - keyTolerance);
        }
        MathBlendKey(comp, matte, target, &area, &area, &area, key);
        break;
      }
      case kCompositeDarker:
        MathBlendDarker(comp, matte, target, &area, &area, &area, protect, weight, refine);
        break;
      case kCompositeLighter:
        MathBlendLighter(comp, matte, target, &area, &area, &area, protect, weight, refine);
        break;
      case kCompositeAdd:
        MathBlendAdd(comp, matte, target, &area, &area, &area, protect, weight, refine);
        break;
      case kCompositeSubtract:
        MathBlendSubtract(comp, matte, target, &area, &area, &area, protect, weight, refine);
        break;
      case kCompositeMultiply:
        MathBlendMultiply(comp, matte, target, &area, &area, &area, weight);
        break;
      case kCompositeScreen:
        MathBlendScreen(comp, matte, target, &area, &area, &area, protect, weight, refine);
        break;
      case kCompositeDifferenceMatte:
        // The target holds the source by now, so this marks pixels whose colour differs at all
        // from the comp-against. The weight serves as the mix, and the walk covers the whole
        // ports, without area or matte.
        BuildDifferenceMatte(comp, target, target, 1, 1, 1, weight);
        break;
      case kCompositeDifference:
        MathBlendDifference(comp, matte, target, &area, &area, &area, protect, weight, refine);
        break;
      default:
        // For an unlisted mode the target simply keeps the copied source.
        break;
    }
  } catch (...) {
    // Puts the matte back before leaving, then replaces whatever was thrown by an error that names
    // the mode.
    if (inverted) matte->InvertRect(area);
    comp.Release();
    ThrowLException(kGenericError, "composite: mode {} failed", mode);
  }
  if (inverted) matte->InvertRect(area);
}

// Makes a new 8-bit matte with the given bounds. Even an 8-bit frame is copied, because Composite
// may invert the matte in place and the clip's own frame must not change.
GrPortPtr CompositeMatteOf(const GrPortPtr& frame, const Rect& bounds) {
  const SInt32 depth = frame->GetPixelDepth();
  if (depth != 8 && depth != 32)
    ThrowLException(kGenericError, "composite: a matte frame of {} bits, 8 or 32 allowed", depth);
  GrPortPtr matte;
  GraphicPort::NewOffscreen(matte, bounds, kPixelFormatGrey, 0, 0);
  if (depth == 8) {
    CopyGrPortRect(frame, matte, frame->Bounds(), bounds);
    return matte;
  }
  // The channel is first taken out, inverted, at the frame's own size, and only then fitted to the
  // bounds.
  GrPortPtr whole;
  GraphicPort::NewOffscreen(whole, frame->Bounds(), kPixelFormatGrey, 0, 0);
  CopyPortChannel(frame, whole, 0, 0, kChannelInvert);
  CopyGrPortRect(whole, matte, whole->Bounds(), bounds);
  return matte;
}

// Builds the comp-against and matte as new ports, so later writes to the frames do not reach them.
// The background colour comes first, then the record's colour, then the comp frame; without a comp
// frame the source frame stands in for it. The matte stays null when the record has it off, even
// if a matte frame was given.
CompositeInputs CompositeInputsOf(const CompositeRecord& record, const GrPortPtr& sourceFrame,
                                  const GrPortPtr& matteFrame, const GrPortPtr& compFrame,
                                  const Rect& bounds) {
  CompositeInputs inputs;
  GraphicPort::NewOffscreen(inputs.comp, bounds, kPixelFormatBGRA, 0, 0);
  if (record.mode == kCompositeBGColor) {
    FillGrPortRect(inputs.comp, bounds, record.backColor);
  } else if (record.compKind == kCompAgainstColor) {
    FillGrPortRect(inputs.comp, bounds, record.compColor);
  } else {
    const GrPortPtr& from = compFrame ? compFrame : sourceFrame;
    if (!from) ThrowLException(kNilPointerError, "composite: no comp-against frame");
    CopyGrPortRect(from, inputs.comp, from->Bounds(), bounds);
  }
  if (record.matteOn) {
    if (!matteFrame) ThrowLException(kNilPointerError, "composite: the matte is on, no matte clip");
    inputs.matte = CompositeMatteOf(matteFrame, bounds);
  }
  return inputs;
}

// Turns a distance in source frames into one in chosen frames, using both clips' rates, and holds
// the result to the chosen clip's range. If a rate has a zero or negative part, the clips are
// paired frame for frame. The range must not be empty, since the final clamp needs first <= last;
// FrameFor checks that.
SInt32 PairedFrame(SInt32 n, SInt32 sourceCurrent, ClipRate sourceRate, SInt32 chosenCurrent,
                   ClipRate chosenRate, const ClipFrameRange& chosenFrames) {
  const SInt64 steps = SInt64(n) - sourceCurrent;
  SInt64 offset = steps;
  if (sourceRate.timeScale > 0 && sourceRate.frameDuration > 0 && chosenRate.timeScale > 0 &&
      chosenRate.frameDuration > 0) {
    // steps x (source duration / source scale) seconds, in chosen frames of (duration / scale)
    // seconds, floored also before the current frame. Each product fits in 64 bits; a step count
    // whose offset does not lies far beyond the chosen clip's ends.
    SInt64 a = SInt64(sourceRate.frameDuration) * chosenRate.timeScale;
    SInt64 b = SInt64(sourceRate.timeScale) * chosenRate.frameDuration;
    // For a source at 30 frames a second and a chosen clip at 15, a / b is 15 / 30, reduced to 1 /
    // 2. The reduction keeps the product with steps small, so it overflows less readily.
    const SInt64 g = std::gcd(a, b);
    a /= g, b /= g;
    SInt64 num = 0;
    if (__builtin_mul_overflow(steps, a, &num)) {
      offset = steps < 0 ? -(SInt64(1) << 40) : (SInt64(1) << 40);
    } else {
      offset = num / b;
      // Division truncates toward zero, so a negative remainder needs one less: at 1 / 2, step -1
      // gives 0 and is corrected to -1, while step 3 gives 1.
      if (num % b != 0 && num < 0) --offset;
      // 2 to the 40th is far outside any 32-bit frame number, so this limit still lands on the
      // first or last frame, and adding chosenCurrent cannot overflow.
      offset = std::clamp<SInt64>(offset, -(SInt64(1) << 40), SInt64(1) << 40);
    }
  }
  const SInt64 at = SInt64(chosenCurrent) + offset;
  return SInt32(std::clamp<SInt64>(at, chosenFrames.first, chosenFrames.last));
}

// Gives a null port for a missing clip or one without frames; callers decide whether that is an
// error. Frame numbers past the clip's ends repeat its first or last frame.
GrPortPtr CompositeSources::FrameFor(Clip* clip, SInt32 current, SInt32 n) const {
  if (clip == nullptr) return GrPortPtr();
  const ClipFrameRange& range = clip->GetFrameRange();
  if (range.empty || range.last < range.first) return GrPortPtr();
  const ClipRate rate{clip->GetTimeScale(), clip->GetFrameDuration()};
  return clip->GetFrame(PairedFrame(n, sourceCurrent, sourceRate, current, rate, range));
}

// Uses one comp-against and one matte for the whole run; they are handed to each frame as they
// are.
CompositeIter::CompositeIter(FilmCanvas* canvas, const CompositeRecord& record, GrPortPtr comp,
                             GrPortPtr matte)
    : ApplyChangeIter(canvas, kDisplayDrawThenInvalid, "Composite", false),
      mRecord(record),
      mComp(std::move(comp)),
      mMatte(std::move(matte)) {}

// Keeps the source clips instead of ports, because the paired comp-against and matte frames depend
// on the number of the frame being worked on.
CompositeIter::CompositeIter(FilmCanvas* canvas, const CompositeRecord& record,
                             const CompositeSources& sources)
    : ApplyChangeIter(canvas, kDisplayDrawThenInvalid, "Composite", false),
      mRecord(record),
      mPerFrame(true),
      mSources(sources) {}

namespace {

// Sets alpha to 255 in all pixels when the record asks for a flat result. Frames of other depths
// are left alone, as the 4-byte step fits only 32 bits. Rows are addressed in the port's own
// coordinates, hence top + v, while columns count from the row's start.
void FlattenIfAsked(const CompositeRecord& record, const GrPortPtr& frame) {
  if (record.destination != kCompositeFlatten || frame->GetPixelDepth() != 32) return;
  StPxlAccess<UInt8> px(frame, kLockWrite);
  const int a = frame->GetChannelOffsets()->alpha;
  const SInt32 top = frame->Bounds().top;
  for (SInt32 v = 0; v < frame->GetHeight(); ++v) {
    UInt8* row = px.Row(top + v);
    for (SInt32 u = 0; u < frame->GetWidth(); ++u) row[ptrdiff_t(u) * 4 + a] = 255;
  }
}

// Sets the frame up as Composite expects: the source moves to a copy, and the comp-against takes
// its place in the frame. A comp-against colour skips that step, since Composite fills it in
// itself. If comp is null, the frame is composited against its own pixels.
void CompositeOnto(const CompositeRecord& record, const GrPortPtr& comp, const GrPortPtr& matte,
                   const GrPortPtr& frame) {
  const GrPortPtr source = NewGrPortLike(frame);
  CopyGrPort(frame, source);
  if (comp && record.compKind != kCompAgainstColor)
    CopyGrPortRect(comp, frame, comp->Bounds(), frame->Bounds());
  record.Composite(source, matte, frame, nullptr, nullptr, nullptr, 0,
                   CompositeWeight(record.opacityPercent), true);
  FlattenIfAsked(record, frame);
}

}  // namespace

void CompositeFrameInPlace(const CompositeRecord& record, const CompositeSources& s,
                           const GrPortPtr& frame, SInt32 n) {
  // Looked up before any pixel is written, so a missing matte frame fails with this frame
  // unchanged.
  const GrPortPtr matteFrame = s.FrameFor(s.matte, s.matteCurrent, n);
  if (record.matteOn && !matteFrame)
    ThrowLException(kNilPointerError, "composite: frame {}: the matte clip gives no frame", n);
  // Made before the frame is written: the comp-against may be this very frame.
  const CompositeInputs inputs = CompositeInputsOf(
      record, frame, matteFrame, s.FrameFor(s.comp, s.compCurrent, n), frame->Bounds());
  CompositeOnto(record, inputs.comp, inputs.matte, frame);
}

// Errors leave as exceptions, so the 0 returned here means the frame was done.
SInt16 CompositeIter::ApplyToFrame(const GrPortPtr& frame, SInt32 frameNumber, const GrPortPtr&) {
  if (mPerFrame)
    CompositeFrameInPlace(mRecord, mSources, frame, frameNumber);
  else
    CompositeOnto(mRecord, mComp, mMatte, frame);
  return 0;
}

namespace {

// Checks the clip and posts the undo step the mode names; the caller then runs the frames.
void PostCompositeUndo(FilmCanvas& canvas, const CompositeRecord& record) {
  if (!canvas.GetClip()) ThrowLException(kNilPointerError, "composite: no clip");
  // The film operation names that fit: Add Over for the modes that lay the source over.
  SInt16 undo = 19;
  switch (record.mode) {
    case kCompositeDarker:
      undo = 22;
      break;
    case kCompositeLighter:
      undo = 21;
      break;
    case kCompositeAdd:
      undo = 29;
      break;
    case kCompositeSubtract:
      undo = 30;
      break;
    case kCompositeMultiply:
      undo = 23;
      break;
    case kCompositeScreen:
      undo = 24;
      break;
    case kCompositeDifferenceMatte:
    case kCompositeDifference:
      undo = 20;
      break;
    default:
      break;
  }
  PostUndoFilmAction(canvas, undo);
}

}  // namespace

SInt16 CompositeCommand(FilmCanvas& canvas, const CompositeRecord& record, const GrPortPtr& comp,
                        const GrPortPtr& matte) {
  // Posted before the iterator runs, while the frames still hold their old pixels.
  PostCompositeUndo(canvas, record);
  CompositeIter iter(&canvas, record, comp, matte);
  return iter.Run();
}

SInt16 CompositeCommand(FilmCanvas& canvas, const CompositeRecord& record,
                        const CompositeSources& sources) {
  PostCompositeUndo(canvas, record);
  CompositeIter iter(&canvas, record, sources);
  return iter.Run();
}

}  // namespace imageops

namespace imageops {

// Leaves the original clip's frames as they are: each one in the in/out range is copied to the
// same frame number in the new clip and composited there. The clip that makeClip supplies must
// therefore have frames from range.first on.
SInt16 CompositeToNewClip(FilmCanvas& canvas, const CompositeRecord& record,
                          const CompositeSources& sources, const MakeCompositeClip& makeClip) {
  Clip* clip = canvas.GetClip();
  if (!clip) ThrowLException(kNilPointerError, "composite: no clip");
  const ClipFrameRange range = clip->GetInOutRange();
  // Both ends are included, so 10 to 14 gives 5 frames. It is computed in 64 bits because a wide
  // range would overflow 32.
  const SInt64 count = SInt64(range.last) - range.first + 1;
  if (range.empty || count < 1 || count > 0x7FFFFFFF)
    ThrowLException(kGenericError, "composite: in/out range {} to {}, no frames", range.first,
                    range.last);
  FilmCanvas* target = makeClip(range.first, SInt32(count));
  // No canvas from makeClip ends the command quietly, before progress has begun.
  if (!target) return 0;
  Clip* made = target->GetClip();
  if (!made) ThrowLException(kNilPointerError, "composite: the new clip has no clip");
  FrameRangeProgress& progress = canvas.GetProgress();
  progress.Begin(count > 3, "Composite", range.first, range.last);
  // Ends the progress on each way out: a finished loop, a stop or an exception. It is made right
  // after Begin so that the two stay paired.
  struct End {
    FrameRangeProgress& p;
    ~End() { p.End(); }
  } end{progress};
  // The counter has 64 bits so that it can pass a last frame of 0x7FFFFFFF and end the loop.
  for (SInt64 f = range.first; f <= range.last; ++f) {
    const SInt32 n = SInt32(f);
    const GrPortPtr from = clip->GetFrame(n), into = made->GetFrame(n);
    if (!from || !into) ThrowLException(kNilPointerError, "composite: frame {} has no port", n);
    if (into->GetPixelDepth() != 32)
      ThrowLException(kGenericError, "composite: new clip of {} bits, 32 needed",
                      into->GetPixelDepth());
    // The copy makes the new frame the source image, which the in-place composite expects to find
    // there.
    CopyGrPortRect(from, into, from->Bounds(), into->Bounds());
    CompositeFrameInPlace(record, sources, into, n);
    // A true answer stops the run; the frames done so far stay in the new clip, which is still
    // drawn, and the result is 0 as after a full run.
    if (progress.Update()) break;
  }
  target->InvalidateAll();
  target->DrawNow();
  return 0;
}

}  // namespace imageops
