/*
 * Renders rotosplines into mattes and puts those into previews, a new clip, the alpha channel or a
 * colour fill; strokes take another path and hand each curve to a callback. The matte routes meet
 * in FrameMatteOf, which renders at full size and picks one byte for each port pixel; when it
 * returns false there is no matte, and callers differ in what they do then. Commands that change
 * the canvas's own clip first settle whether there is anything to do, then post the undo, then run
 * an ApplyChangeIter. Merge with Alpha and Invert All are globals read while frames are rendered,
 * not stored in the iterators.
 */
#include "imageops/mattes/RotosplineMattes.h"

#include <algorithm>
#include <utility>

#include "base/Alerts.h"
#include "clip/Clip.h"
#include "graphics/PixelFormat.h"
#include "graphics/PortUtilities.h"
#include "graphics/StLockPxls.h"
#include "imageops/driver/UndoFilmAction.h"
#include "pixel/common/PixelMath.h"
#include "platform/classlib/LException.h"
#include "roto/CurveMatte.h"
#include "roto/CurveRender.h"
#include "roto/MultiCurves.h"
#include "viewers/clip/ClipDisplay.h"
#include "viewers/clip/ClipViewModes.h"

namespace {

constexpr SInt32 kTitleCreatingMatte = 200;  // "Creating Matte"
constexpr SInt32 kTitleBrushPath = 375;      // "Brush Path"
constexpr SInt32 kTitleFillingPath = 379;    // "Filling Path"

// The byte of a frame pixel that holds alpha: 3 in 'BGRA', 0 in 32-bit ARGB.
int AlphaByte(const GrPortPtr& frame) {
  return frame->GetPixelFormat() == kPixelFormatBGRA ? 3 : 0;
}

// For each pixel of the port (row after row) the index of the full-size pixel it shows.
std::vector<size_t> FullPixelOfEach(const Clip& clip, const Rect& port, const Rect& full) {
  const SInt32 w = SInt32(port.right) - port.left, h = SInt32(port.bottom) - port.top;
  const SInt32 fw = SInt32(full.right) - full.left, fh = SInt32(full.bottom) - full.top;
  std::vector<size_t> index;
  index.reserve(size_t(w) * size_t(h));
  const bool same = w == fw && h == fh;
  for (SInt32 v = 0; v < h; ++v)
    for (SInt32 u = 0; u < w; ++u) {
      Point p{SInt16(port.top + v), SInt16(port.left + u)};
      if (!same) clip.ProxyToFullPoint(p);
      // Clamped so that a point converted onto the far edge still gives an index inside the
      // full-size buffer: with left 0 and fw 200, h 200 becomes 199. fw and fh must be at least 1,
      // which FrameMatteOf tests before calling.
      const SInt32 x = std::clamp<SInt32>(p.h - full.left, 0, fw - 1);
      const SInt32 y = std::clamp<SInt32>(p.v - full.top, 0, fh - 1);
      index.push_back(size_t(y) * size_t(fw) + size_t(x));
    }
  return index;
}

// One byte a pixel, row after row, into the alpha of a 32-bit port.
void WriteAlpha(const GrPortPtr& port, const std::vector<UInt8>& alpha) {
  StPxlAccess<UInt8> px(port, kLockWrite);
  const int a = AlphaByte(port);
  // Rows are addressed in the port's own coordinates, which need not start at 0, while the matte
  // is packed and simply counted through.
  const SInt32 top = port->Bounds().top;
  size_t i = 0;
  for (SInt32 v = 0; v < port->GetHeight(); ++v) {
    UInt8* row = px.Row(top + v);
    for (SInt32 u = 0; u < port->GetWidth(); ++u) row[ptrdiff_t(u) * 4 + a] = alpha[i++];
  }
}

// The matte as a grey frame: its byte in the three colours, and in the alpha too or opaque.
void WriteMatteFrame(const GrPortPtr& port, const std::vector<UInt8>& matte, bool matteAlpha) {
  StPxlAccess<UInt8> px(port, kLockWrite);
  const int a = AlphaByte(port);
  const SInt32 top = port->Bounds().top;
  size_t i = 0;
  for (SInt32 v = 0; v < port->GetHeight(); ++v) {
    UInt8* row = px.Row(top + v);
    for (SInt32 u = 0; u < port->GetWidth(); ++u, ++i) {
      UInt8* pixel = row + ptrdiff_t(u) * 4;
      for (int c = 0; c < 4; ++c) pixel[c] = matte[i];
      if (!matteAlpha) pixel[a] = 255;
    }
  }
}

}  // namespace

namespace {

// out is resized only after the tests and the render have succeeded, so a false return leaves it
// as it was. A null port throws instead.
bool FrameMatteOf(MultiCurves& set, const Clip& clip, SInt32 frame, const GrPortPtr& framePort,
                  std::vector<UInt8>& out, bool motionBlur, UInt32 filter, bool mergeWithAlpha,
                  bool invertAll) {
  if (!framePort)
    ThrowLException(kNilPointerError, "rotospline matte: frame {} has no port", frame);
  if (set.CountCurves(filter | Keyed | ClosedShape) == 0) return false;
  Rect port;
  framePort->GetBounds(&port);
  Rect full;
  clip.ProxyToFullRect(port, full);
  const SInt32 fw = SInt32(full.right) - full.left, fh = SInt32(full.bottom) - full.top;
  if (fw <= 0 || fh <= 0) return false;
  if (fw > CurveRender::kMaxMatteSize || fh > CurveRender::kMaxMatteSize)
    ThrowLException(kGenericError, "rotospline matte: frame of {} x {} pixels, at most {} a side",
                    fw, fh, CurveRender::kMaxMatteSize);
  const std::vector<size_t> map = FullPixelOfEach(clip, port, full);
  // Four bytes for each full-size pixel, in BGRA order whatever the frame's format, so alpha is
  // byte 3 here even for an ARGB frame. Without Merge with Alpha the curves start from zero.
  std::vector<UInt8> matte(size_t(fw) * size_t(fh) * 4, 0);
  const bool deep = framePort->GetPixelDepth() == 32;
  // Merge with Alpha: the curves combine with the alpha the frame has.
  if (mergeWithAlpha && deep) {
    // Only the full-size pixels named by the map get the frame's alpha. On a smaller proxy the
    // others stay 0 at this point, but the last loop reads back through the same map and does not
    // look at them.
    StPxlReader<UInt8> px(framePort);
    const int a = AlphaByte(framePort);
    size_t i = 0;
    for (SInt32 v = 0; v < framePort->GetHeight(); ++v)
      for (SInt32 u = 0; u < framePort->GetWidth(); ++u)
        matte[map[i++] * 4 + 3] = px.Row(port.top + v)[ptrdiff_t(u) * 4 + a];
  }
  if (!set.RenderMatte(frame, kMatteFormatBgra, full, matte.data(), fw * 4, motionBlur, filter))
    return false;
  out.resize(map.size());
  for (size_t i = 0; i < map.size(); ++i) {
    const UInt8 a = matte[map[i] * 4 + 3];
    // Inversion comes last, so it turns over the merged alpha as well as the curves: 200 becomes
    // 55.
    out[i] = invertAll ? UInt8(255 - a) : a;
  }
  return true;
}

}  // namespace

bool RotosplineFrameMatte(MultiCurves& set, const Clip& clip, SInt32 frame,
                          const GrPortPtr& framePort, std::vector<UInt8>& out, bool motionBlur) {
  // The 0 adds no filter bits, so being keyed and closed is the only demand on a curve. Both
  // switches are read afresh on each call.
  return FrameMatteOf(set, clip, frame, framePort, out, motionBlur, 0, gMergeWithAlpha, gInvertAll);
}

bool RotosplineShapeMatte(MultiCurves& set, const Clip& clip, SInt32 frame,
                          const GrPortPtr& framePort, UInt32 filter, std::vector<UInt8>& out) {
  return FrameMatteOf(set, clip, frame, framePort, out, false, filter, false, false);
}

GrPortPtr RotosplineMattePreview(MultiCurves& set, const Clip& clip, SInt32 frame,
                                 const GrPortPtr& framePort, const RGBColor& overlay,
                                 SInt32 opacityPercent, bool motionBlur) {
  // The matte travels in the alpha of a copy, so a shallower frame gives an empty port. A null
  // frame does too, while RotosplineHiconPreview lets FrameMatteOf throw.
  if (!framePort || framePort->GetPixelDepth() != 32) return GrPortPtr();
  std::vector<UInt8> matte;
  if (!RotosplineFrameMatte(set, clip, frame, framePort, matte, motionBlur)) return GrPortPtr();
  GrPortPtr work;
  GraphicPort::NewOffscreen(work, framePort->Bounds(), framePort->GetPixelFormat(), 0, 1);
  CopyGrPort(framePort, work);
  // After the copy, not before: copying the frame would put its own alpha over the matte.
  WriteAlpha(work, matte);
  ClipDisplaySettings display;
  display.channel = kDisplayMatteOverlay;
  display.overlayColor = overlay;
  display.overlayOpacity = opacityPercent;
  return BuildDisplayPort(work, GrPortPtr(), display);
}

GrPortPtr RotosplineHiconPreview(MultiCurves& set, const Clip& clip, SInt32 frame,
                                 const GrPortPtr& framePort, bool motionBlur) {
  std::vector<UInt8> matte;
  if (!RotosplineFrameMatte(set, clip, frame, framePort, matte, motionBlur)) return GrPortPtr();
  GrPortPtr shown;
  GraphicPort::NewOffscreen(shown, framePort->Bounds(), kPixelFormatBGRA, 0, 1);
  WriteMatteFrame(shown, matte, false);
  return shown;
}

SInt16 RenderRotosplinesToNewClip(FilmCanvas& canvas, MultiCurves& set, bool motionBlur,
                                  const MakeMatteClip& makeClip) {
  Clip* clip = canvas.GetClip();
  if (!clip) ThrowLException(kNilPointerError, "rotospline matte: the canvas has no clip");
  const ClipFrameRange range = clip->GetInOutRange();
  if (range.empty) ThrowLException(kGenericError, "rotospline matte: the in/out range is empty");
  // In 64 bits so that the subtraction cannot overflow; frames 10 to 14 give 5.
  const SInt64 count = SInt64(range.last) - range.first + 1;
  if (count < 1 || count > 0x7FFFFFFF)
    ThrowLException(kGenericError, "rotospline matte: in/out range {} to {}", range.first,
                    range.last);
  // Called only once the range has passed, so a refused range leaves no new clip behind.
  FilmCanvas* target = makeClip(range.first, SInt32(count));
  if (!target) return 0;
  Clip* made = target->GetClip();
  if (!made) ThrowLException(kNilPointerError, "rotospline matte: the new clip has no clip");
  FrameRangeProgress& progress = canvas.GetProgress();
  progress.Begin(count > 3, AppStringText(kTitleCreatingMatte), range.first, range.last);
  // Ends the progress however the loop is left: finished, stopped or by an exception.
  struct End {
    FrameRangeProgress& p;
    ~End() { p.End(); }
  } end{progress};
  // The 64-bit counter lets a range that ends at the largest SInt32 finish; a 32-bit one would
  // overflow on its last step.
  for (SInt64 f = range.first; f <= range.last; ++f) {
    const SInt32 n = SInt32(f);
    GrPortPtr from = clip->GetFrame(n);
    GrPortPtr into = made->GetFrame(n);
    if (!from || !into)
      ThrowLException(kNilPointerError, "rotospline matte: frame {} has no port", n);
    if (into->GetPixelDepth() != 32)
      ThrowLException(kGenericError, "rotospline matte: new clip of {} bits, 32 needed",
                      into->GetPixelDepth());
    std::vector<UInt8> matte;
    const size_t pixels = size_t(into->GetWidth()) * size_t(into->GetHeight());
    // On false no inversion has been done, so the empty matte is made here: black, or white with
    // Invert All.
    if (!RotosplineFrameMatte(set, *clip, n, from, matte, motionBlur))
      matte.assign(pixels, gInvertAll ? 255 : 0);
    // WriteMatteFrame steps through the matte by the new frame's size, so a smaller matte would be
    // read past its end.
    if (matte.size() != pixels)
      ThrowLException(kGenericError, "rotospline matte: frame {} of {} pixels, new clip's of {}", n,
                      matte.size(), pixels);
    WriteMatteFrame(into, matte, true);
    // A true result stops the run; frames already written stay and the new clip is still drawn
    // below.
    if (progress.Update()) break;
  }
  target->InvalidateAll();
  target->DrawNow();
  return 0;
}

RotosplineAlphaIter::RotosplineAlphaIter(FilmCanvas* canvas, MultiCurves& set, bool motionBlur)
    : ApplyChangeIter(canvas, kDisplayDrawThenDraw, AppStringText(kTitleCreatingMatte), false),
      mSet(set),
      mMotionBlur(motionBlur) {}

SInt16 RotosplineAlphaIter::ApplyToFrame(const GrPortPtr& frame, SInt32 frameNumber,
                                         const GrPortPtr&) {
  std::vector<UInt8> matte;
  // On false the frame's alpha stays as it is, even with Invert All. The new-clip render fills
  // such a frame instead.
  if (RotosplineFrameMatte(mSet, GetClip(), frameNumber, frame, matte, mMotionBlur))
    WriteAlpha(frame, matte);
  return 0;
}

SInt16 RenderRotosplinesToAlpha(FilmCanvas& canvas, MultiCurves& set, bool motionBlur) {
  Clip* clip = canvas.GetClip();
  if (!clip) ThrowLException(kNilPointerError, "rotospline matte: the canvas has no clip");
  // Depth is tested before the curves, so a shallower clip alerts even when there is nothing to
  // render. The burn and fill commands count curves first and then stay silent.
  if (PixelFormatDepth(clip->GetPixelFormat()) != 32) {
    AlertNeedsMillionsImage();
    return 0;
  }
  if (set.CountCurves(Keyed | ClosedShape) == 0) return 0;
  RotosplineAlphaIter iter(&canvas, set, motionBlur);
  PostUndoFilmAction(canvas, kFilmUndoRenderMattes);
  return iter.Run();
}

namespace {

// Unlike RotosplineAlphaIter it covers all the clip's frames, not the in/out range, through its
// own GetRange, and it also writes the frames that have no matte.
class BurnCurveIter : public ApplyChangeIter {
 public:
  BurnCurveIter(FilmCanvas* canvas, MultiCurves& set)
      : ApplyChangeIter(canvas, kDisplayDrawThenDraw, AppStringText(kTitleCreatingMatte), false),
        mSet(set) {}
  void GetRange(SInt32& first, SInt32& last) override {
    const ClipFrameRange& range = GetClip().GetFrameRange();
    if (range.empty) ThrowLException(kGenericError, "burn rotospline: the clip has no frames");
    first = range.first;
    last = range.last;
  }
  SInt16 ApplyToFrame(const GrPortPtr& frame, SInt32 frameNumber, const GrPortPtr&) override {
    std::vector<UInt8> matte;
    // A frame without a matte is cleared to 0 rather than skipped, so no older alpha survives the
    // burn.
    if (!RotosplineShapeMatte(mSet, GetClip(), frameNumber, frame, CurrentOnly, matte))
      matte.assign(size_t(frame->GetWidth()) * size_t(frame->GetHeight()), 0);
    // Hardens the edge: 127 becomes 0, 128 becomes 255.
    for (UInt8& a : matte) a = a >= 128 ? 255 : 0;
    WriteAlpha(frame, matte);
    return 0;
  }

 private:
  MultiCurves& mSet;
};

}  // namespace

SInt16 BurnCurrentRotosplineToAlpha(FilmCanvas& canvas, MultiCurves& set) {
  Clip* clip = canvas.GetClip();
  if (!clip) ThrowLException(kNilPointerError, "burn rotospline: the canvas has no clip");
  if (set.CountCurves(CurrentOnly | Keyed | ClosedShape) == 0) return 0;
  if (PixelFormatDepth(clip->GetPixelFormat()) != 32) {
    AlertNeedsMillionsImage();
    return 0;
  }
  BurnCurveIter iter(&canvas, set);
  SInt32 first = 0, last = 0;
  // The undo takes its range from the iterator, so it covers the very frames that Run will change.
  // One for the in/out range alone could miss some.
  iter.GetRange(first, last);
  PostPreparedUndoFilmAction(new UndoFilmAction(*clip, first, last, kFilmUndoRenderMattes, false));
  return iter.Run();
}

namespace {

class FillCurvesIter : public ApplyChangeIter {
 public:
  // The colour's components are 16-bit and the frame's are 8-bit, so the high byte is kept: 65535
  // gives 255, 32768 gives 128.
  FillCurvesIter(FilmCanvas* canvas, MultiCurves& set, UInt32 filter, const RGBColor& colour)
      : ApplyChangeIter(canvas, kDisplayDrawThenDraw, AppStringText(kTitleFillingPath), false),
        mSet(set),
        mFilter(filter),
        mColour{UInt8(colour.red >> 8), UInt8(colour.green >> 8), UInt8(colour.blue >> 8)} {}
  void GetRange(SInt32& first, SInt32& last) override {
    const ClipFrameRange& range = GetClip().GetFrameRange();
    if (range.empty) ThrowLException(kGenericError, "fill rotosplines: the clip has no frames");
    first = range.first;
    last = range.last;
  }
  SInt16 ApplyToFrame(const GrPortPtr& frame, SInt32 frameNumber, const GrPortPtr&) override {
    if (frame->GetPixelDepth() != 32)
      ThrowLException(kGenericError, "fill rotosplines: frame {} of {} bits, 32 needed",
                      frameNumber, frame->GetPixelDepth());
    std::vector<UInt8> matte;
    // Motion blur on, as the curves' own switches ask; Merge with Alpha plays no part.
    if (!FrameMatteOf(mSet, GetClip(), frameNumber, frame, matte, true, mFilter, false, gInvertAll))
      return 0;
    StPxlAccess<UInt8> px(frame, kLockWrite);
    // Red, green and blue bytes: 'BGRA' keeps them at 2, 1, 0; ARGB at 1, 2, 3.
    const bool bgra = frame->GetPixelFormat() == kPixelFormatBGRA;
    const int r = bgra ? 2 : 1, g = bgra ? 1 : 2, b = bgra ? 0 : 3;
    const SInt32 top = frame->Bounds().top;
    size_t i = 0;
    for (SInt32 v = 0; v < frame->GetHeight(); ++v) {
      UInt8* row = px.Row(top + v);
      for (SInt32 u = 0; u < frame->GetWidth(); ++u, ++i) {
        UInt8* p = row + ptrdiff_t(u) * 4;
        // The matte byte weighs the fill colour against the pixel: 255 lays it on fully, 0 leaves
        // the pixel alone. Alpha is not written and so keeps its value.
        const UInt32 w = matte[i];
        p[r] = UInt8(pixel::Mix(mColour[0], p[r], w));
        p[g] = UInt8(pixel::Mix(mColour[1], p[g], w));
        p[b] = UInt8(pixel::Mix(mColour[2], p[b], w));
      }
    }
    return 0;
  }

 private:
  MultiCurves& mSet;
  UInt32 mFilter;
  UInt8 mColour[3];
};

}  // namespace

SInt16 FillRotosplines(FilmCanvas& canvas, MultiCurves& set, UInt32 filter,
                       const RGBColor& colour) {
  Clip* clip = canvas.GetClip();
  if (!clip) ThrowLException(kNilPointerError, "fill rotosplines: the canvas has no clip");
  if (set.CountCurves(filter | Keyed | ClosedShape) == 0) return 0;
  if (PixelFormatDepth(clip->GetPixelFormat()) != 32) {
    AlertNeedsMillionsImage();
    return 0;
  }
  FillCurvesIter iter(&canvas, set, filter, colour);
  SInt32 first = 0, last = 0;
  iter.GetRange(first, last);
  PostPreparedUndoFilmAction(new UndoFilmAction(*clip, first, last, kFilmUndoFillPath, false));
  return iter.Run();
}

// The filter is extended to ask for keyed curves shown at the current frame; ClosedShape is not
// added, so open paths can be stroked. The body then counts what passes, using the mFilter already
// set above.
RotosplineStrokeIter::RotosplineStrokeIter(FilmCanvas* canvas, MultiCurves& set, UInt32 filter,
                                           CurveStroke stroke)
    : ApplyChangeIter(canvas, kDisplayDrawThenDraw, AppStringText(kTitleBrushPath), false),
      mSet(set),
      mFilter(filter | Keyed | ShownAtCurrentFrame),
      mStroke(std::move(stroke)) {
  const CurveIterator test(&set, mFilter);
  for (SInt32 i = 0; i < set.GetCount(); ++i)
    if (!test.IsExcluded(set.GetCurveAt(i))) ++mCount;
}

SInt16 RotosplineStrokeIter::ApplyToFrame(const GrPortPtr& frame, SInt32 frameNumber,
                                          const GrPortPtr&) {
  if (mCount == 0) return -1;
  // The driver shows each frame before it comes here: the shown test looks at this one.
  CurveIterator walk(&mSet, mFilter);
  // The walk starts anew for each frame, so a curve is played only where it is shown.
  for (CurveClass* c = nullptr; walk.Next(c);) mStroke(frame, frameNumber, *c);
  return 0;
}

SInt16 StrokeRotosplines(FilmCanvas& canvas, MultiCurves& set, UInt32 filter, CurveStroke stroke) {
  // Built before the undo is posted because the constructor does the counting: with no curve to
  // stroke, no undo step appears.
  RotosplineStrokeIter iter(&canvas, set, filter, std::move(stroke));
  if (iter.GetCount() == 0) return 0;
  PostUndoFilmAction(canvas, kFilmUndoStrokePath);
  return iter.Run();
}
