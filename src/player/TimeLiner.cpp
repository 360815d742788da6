/*
 * Draws a bar on which a frame range lies between two draggable markers, and reports drags to
 * listeners. SetLimits fixes the pixels per frame; FrameX and RangeRect turn frames into pixels
 * with it, and both drawing and hit testing use them, so limits must be set before a range is
 * shown. ClickSelf tracks the mouse until release, turning pixels back into frames and passing
 * them through the setters, which keep the ends in order. The second bar holds its range to
 * stricter rules and colours it by a map of loaded frames.
 */
#include "player/TimeLiner.h"

#include <algorithm>
#include <cmath>

#include "platform/classlib/LWindow.h"
#include "platform/classlib/UMouseTracking.h"
#include "platform/toolbox/QuickDraw.h"
#include "platform/toolbox/SystemColors.h"
#include "ui/UIControls.h"

namespace {

// The player palette's bar colours.
constexpr RGBColor kFrameColour{0, 0, 0};
constexpr RGBColor kHighlightColour{0xFFFF, 0xFFFF, 0xFFFF};
constexpr RGBColor kFillColour{0xBBBB, 0xBBBB, 0xBBBB};
constexpr RGBColor kShadowColour{0x7777, 0x7777, 0x7777};
constexpr RGBColor kLoadedColour{0, 0xFFFF, 0};
constexpr RGBColor kMissingColour{0xFFFF, 0xC000, 0};
constexpr RGBColor kMarkerColour{0x4444, 0x4444, 0x4444};
constexpr RGBColor kIdleMarkerColour{0x9999, 0x9999, 0x9999};

void Line(SInt16 h0, SInt16 v0, SInt16 h1, SInt16 v1, const RGBColor& colour) {
  RGBForeColor(&colour);
  MoveTo(h0, v0);
  MacLineTo(h1, v1);
}

}  // namespace

CTimeLiner::CTimeLiner(const SPaneInfo& info) : LView(info) {
  SetLimits(1, 1000000);
  SetRange(1, 1000000);
}

Rect CTimeLiner::Inset() const {
  Rect r = GetFrameRect();
  MacInsetRect(&r, 1, 1);
  return r;
}

// Both limits are inclusive. The scale comes from the pane's width at this moment, less a marker
// at either end, so a change of width needs another call. With 200 pixels left for frames 1 to
// 100, a frame is 2 pixels wide.
void CTimeLiner::SetLimits(SInt32 minFrame, SInt32 maxFrame) {
  mMinFrame = minFrame;
  mMaxFrame = maxFrame;
  const Rect r = Inset();
  const SInt64 frames = SInt64(maxFrame) - minFrame + 1;
  // Limits spanning no frame leave the bar without a scale: it draws its markers at the left.
  mScale = frames > 0 ? float(r.right - r.left - 2 * kMarkerWidth) / float(frames) : 0.0f;
}

// Stores the ends unchecked, unlike the single setters.
void CTimeLiner::SetRange(SInt32 start, SInt32 end) {
  mStart = start;
  mEnd = end;
}

// The start never passes the end or the upper limit, but goes below the lower limit unless the bar
// clamps. SetEnd mirrors this.
void CTimeLiner::SetStart(SInt32 s) {
  mStart = s;
  if (mClampToLimits) mStart = std::max(mStart, mMinFrame);
  mStart = std::min(mStart, mEnd);
  mStart = std::min(mStart, mMaxFrame);
}

void CTimeLiner::SetEnd(SInt32 e) {
  mEnd = e;
  if (mClampToLimits) mEnd = std::min(mEnd, mMaxFrame);
  mEnd = std::max(mEnd, mStart);
  mEnd = std::max(mEnd, mMinFrame);
}

void CTimeLiner::MoveRangeTo(SInt32 s) {
  const SInt32 length = mEnd - mStart;
  mStart = s;
  if (s > mMaxFrame) {
    mStart = mMaxFrame;
    mEnd = mMaxFrame + length;
  }
  if (mEnd < mMinFrame) {
    mEnd = mMinFrame;
    mStart = mMinFrame - length;
  }
  // Clamping keeps the length: with limits 1 to 100, moving 10 to 19 to start at 95 would end at
  // 104, so the range becomes 91 to 100.
  if (mClampToLimits) {
    mStart = std::max(mStart, mMinFrame);
    if (mStart + length > mMaxFrame) {
      mEnd = mMaxFrame;
      mStart = mMaxFrame - length;
    } else {
      mEnd = mStart + length;
    }
  } else {
    mEnd = mStart + length;
  }
  // A range stored back to front has a negative length and collapses here to a single frame.
  mStart = std::min(mStart, mEnd);
  mEnd = std::max(mEnd, mStart);
}

// The left edge of the frame's place. The first marker's width is added so that the start marker
// still fits inside the pane when the range begins at the lower limit.
SInt32 CTimeLiner::FrameX(SInt32 frame) const {
  const Rect r = Inset();
  return SInt32(SInt16(
      std::trunc(double(r.left) + kMarkerWidth + double(SInt64(frame) - mMinFrame) * mScale)));
}

// The right edge is the place of the frame after the end, so a range of one frame is still one
// frame wide.
Rect CTimeLiner::RangeRect() const {
  const Rect r = Inset();
  return Rect{r.top, SInt16(FrameX(mStart)), r.bottom, SInt16(FrameX(mEnd + 1))};
}

// Paints at once instead of waiting for an update, as the tracking loop in ClickSelf holds control
// until the button is released.
void CTimeLiner::DrawNow() {
  if (!IsVisible() || GetWindow() == nullptr) return;
  StFocusPane focus(*this);
  Draw(nullptr);
}

// The light and dark lines sit one pixel inside, leaving the outermost rows to the frame that
// DrawRange draws afterwards.
void CTimeLiner::DrawBarPart(const Rect& part, const RGBColor& fill) const {
  RGBForeColor(&fill);
  PaintRect(&part);
  // An empty part has no room for the lines, whose right end would fall left of their start.
  if (part.right <= part.left) return;
  Line(part.left, SInt16(part.top + 1), SInt16(part.right - 1), SInt16(part.top + 1),
       kHighlightColour);
  Line(part.left, SInt16(part.bottom - 2), SInt16(part.right - 1), SInt16(part.bottom - 2),
       kShadowColour);
}

void CTimeLiner::DrawRange(const Rect& range) {
  DrawBarPart(range, kFillColour);
  RGBForeColor(&kFrameColour);
  MacFrameRect(&range);
}

void CTimeLiner::DrawMarker(SInt32 left, bool start, bool pressed) {
  const Rect r = Inset();
  const Rect marker{r.top, SInt16(left), r.bottom, SInt16(left + kMarkerWidth)};
  const bool live = IsActive() && IsEnabled();
  const RGBColor& colour = pressed ? kFrameColour : live ? kMarkerColour : kIdleMarkerColour;
  RGBForeColor(&colour);
  PaintRect(&marker);
  // A notch on the inner side tells the start marker from the end marker.
  const SInt16 notch = SInt16(start ? marker.right - 2 : marker.left + 1);
  const Rect mark{SInt16(marker.top + 1), notch, SInt16(marker.bottom - 1), SInt16(notch + 1)};
  RGBForeColor(&kHighlightColour);
  PaintRect(&mark);
}

void CTimeLiner::DrawSelf() {
  const Rect frame = GetFrameRect();
  StDrawOffscreen offscreen(frame);
  StColorPenState saved;
  PenNormal();
  RGBBackColor(GetUIColorPtr(kUIColorButtonFace));
  EraseRect(&frame);
  const Rect range = RangeRect();
  DrawMarker(range.left - kMarkerWidth, true, mPressed == Part::Start);
  DrawRange(range);
  DrawMarker(range.right, false, mPressed == Part::End);
  // A sunken frame round the whole pane.
  RGBForeColor(GetUIColorPtr(kUIColorGrey55));
  MoveTo(frame.left, frame.top);
  MacLineTo(frame.left, SInt16(frame.bottom - 2));
  MoveTo(SInt16(frame.left + 1), frame.top);
  MacLineTo(SInt16(frame.right - 2), frame.top);
  RGBForeColor(GetUIColorPtr(kUIColorHighlight));
  MoveTo(SInt16(frame.right - 1), SInt16(frame.top + 1));
  MacLineTo(SInt16(frame.right - 1), SInt16(frame.bottom - 1));
  MacLineTo(SInt16(frame.left + 1), SInt16(frame.bottom - 1));
}

// Only the horizontal position counts. The intervals are half open, so a pixel on a border belongs
// to one part only.
CTimeLiner::Part CTimeLiner::PartAt(SInt32 h) const {
  const Rect range = RangeRect();
  if (h >= range.left - kMarkerWidth && h < range.left) return Part::Start;
  if (h >= range.left && h < range.right) return Part::Range;
  if (h >= range.right && h < range.right + kMarkerWidth) return Part::End;
  return Part::None;
}

void CTimeLiner::ClickSelf(const SMouseDownEvent& event) {
  const SInt32 h0 = event.whereWindow.h;
  const Part part = PartAt(h0);
  // A scale of zero, or a negative one in a pane narrower than its two markers, cannot turn pixels
  // into frames below.
  if (part == Part::None || !(mScale > 0)) return;
  mPressed = part == Part::Range ? Part::None : part;
  if (mPressed != Part::None) DrawNow();
  const MessageT dragMessage = part == Part::Start   ? msg_TimeBarStartDrag
                               : part == Part::Range ? msg_TimeBarRangeDrag
                                                     : msg_TimeBarEndDrag;
  const MessageT upMessage = part == Part::Start   ? msg_TimeBarStartUp
                             : part == Part::Range ? msg_TimeBarRangeUp
                                                   : msg_TimeBarEndUp;
  // The grabbed element keeps its offset from the pointer: it takes the frame whose place lies
  // nearest the pointer less that offset, so a handle dropped on a frame's place takes that frame
  // however the pointer got there (the end handle sits at the place of the frame after the end).
  const SInt32 grab = h0 - FrameX(part == Part::End ? mEnd + 1 : mStart);
  const double origin = Inset().left + kMarkerWidth;
  MouseSource& mouse = GetMouseSource();
  SInt32 prevH = h0;
  while (mouse.StillDown()) {
    const SInt32 h = mouse.GetMouse(GetWindow()).h;
    if (h != prevH) {
      prevH = h;
      // Inverse of FrameX, rounded to the nearest place. With origin 10, scale 4 and lower limit
      // 1, a position of 33 gives 5.75, rounds to 6 and yields frame 7, whose place is 34.
      const double at = std::floor((double(h - grab) - origin) / mScale + 0.5) + mMinFrame;
      // A tiny scale can give a value beyond 32 bits, whose conversion would be undefined.
      const SInt32 frame = SInt32(std::clamp(at, -1e9, 1e9));
      const SInt32 startBefore = mStart, endBefore = mEnd;
      if (part == Part::Start)
        SetStart(frame);
      else if (part == Part::Range)
        MoveRangeTo(frame);
      else
        SetEnd(frame - 1);
      // A handle held against a limit changes nothing, so it neither redraws nor broadcasts.
      if (mStart != startBefore || mEnd != endBefore) {
        DrawNow();
        // The record lives on the stack: listeners must copy what they keep.
        TimeLinerRange record{GetPaneID(), mStart, mEnd};
        BroadcastMessage(dragMessage, &record);
      }
    }
    mouse.Pause();
  }
  mPressed = Part::None;
  DrawNow();
  TimeLinerRange record{GetPaneID(), mStart, mEnd};
  // Sent even when the range did not change, so a plain click on a part also ends in this message.
  BroadcastMessage(upMessage, &record);
}

// ---- CLoadTimeLiner

void CLoadTimeLiner::SetRange(SInt32 start, SInt32 end) {
  mStart = start;
  SetEnd(end);
}

// Holds to the lower limit whatever mClampToLimits says, though an end below that limit still
// wins.
void CLoadTimeLiner::SetStart(SInt32 s) {
  mStart = std::max(s, mMinFrame);
  mStart = std::min(mStart, mEnd);
}

void CLoadTimeLiner::SetEnd(SInt32 e) {
  mEnd = std::min(e, mMaxFrame);
  mEnd = std::max(mEnd, mStart);
}

void CLoadTimeLiner::MoveRangeTo(SInt32 s) {
  const SInt32 length = mEnd - mStart;
  s = std::max(s, mMinFrame);
  // The upper limit wins over the lower: 150 frames over limits 1 to 100 end up at -49 to 100.
  if (s + length > mMaxFrame) s = mMaxFrame - length;
  mStart = s;
  mEnd = s + length;
  mStart = std::min(mStart, mEnd);
  mEnd = std::max(mEnd, mStart);
}

// Copies the bytes, the first standing for the lower limit's frame. A null map means a plain bar,
// while an empty one that is not null shows every frame as missing.
void CLoadTimeLiner::SetLoadedMap(const UInt8* map, size_t count) {
  mHasMap = map != nullptr;
  if (map != nullptr)
    mLoadedMap.assign(map, map + count);
  else
    mLoadedMap.clear();
}

// Compares byte for byte, so two maps with different nonzero values differ although they draw
// alike.
bool CLoadTimeLiner::SameLoadedMap(const UInt8* map, size_t count) const {
  if (map == nullptr) return !mHasMap;
  return mHasMap && mLoadedMap.size() == count && std::equal(map, map + count, mLoadedMap.begin());
}

// Frames outside the map count as not loaded.
bool CLoadTimeLiner::Loaded(SInt32 frame) const {
  const SInt64 at = SInt64(frame) - mMinFrame;
  return at >= 0 && size_t(at) < mLoadedMap.size() && mLoadedMap[size_t(at)] != 0;
}

// Joins neighbouring frames of equal state into one run. Over pixels 0 to 40, four frames marked
// 1, 1, 0, 1 give 0 to 20 loaded, 20 to 30 missing and 30 to 40 loaded.
std::vector<CLoadTimeLiner::Run> CLoadTimeLiner::LoadedRuns(SInt32 left, SInt32 right) const {
  std::vector<Run> runs;
  if (mEnd < mStart) return runs;
  const double step = double(right - left) / (double(SInt64(mEnd) - mStart) + 1);
  double x = left, runStart = left;
  bool value = Loaded(mStart);
  // The wider counter can step past an end at the largest 32-bit frame, where a 32-bit one would
  // overflow.
  for (SInt64 f = mStart; f <= mEnd; ++f) {
    const bool here = Loaded(SInt32(f));
    if (here != value) {
      runs.push_back(Run{SInt32(runStart), SInt32(x), value});
      runStart = x;
      value = here;
    }
    x += step;
  }
  // The loop stores a run only when the state changes, so the last one is still open here.
  runs.push_back(Run{SInt32(runStart), SInt32(x), value});
  return runs;
}

void CLoadTimeLiner::DrawRange(const Rect& range) {
  if (!mHasMap) {
    CTimeLiner::DrawRange(range);
    return;
  }
  for (const Run& run : LoadedRuns(range.left, range.right)) {
    const Rect part{range.top, SInt16(run.left), range.bottom, SInt16(run.right)};
    DrawBarPart(part, run.loaded ? kLoadedColour : kMissingColour);
  }
  // Framed once after all runs, so no black line separates them.
  RGBForeColor(&kFrameColour);
  MacFrameRect(&range);
}
