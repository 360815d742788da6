/*
 * Keeps one source point and one offset in a state shared by all strokes. Click moves that state
 * along, and StrokeOffset reads it, so with relative positioning a click must have captured the
 * offset first.
 */
#include "paint/tools/CloneBrush.h"

namespace {

struct CloneSourceState {
  Point source{kNoClonePoint, kNoClonePoint};
  Point offset{kNoClonePoint, kNoClonePoint};
  bool pending = true;
  bool captured = false;
};

CloneSourceState gState;

Point Minus(Point a, Point b) { return Point{SInt16(a.v - b.v), SInt16(a.h - b.h)}; }

}  // namespace

void CloneBrush::SetSourcePoint(Point source) {
  gState.source = source;
  gState.pending = true;
}

Point CloneBrush::GetSourcePoint() { return gState.source; }
void CloneBrush::SetCloneOffset(Point offset) { gState.offset = offset; }
Point CloneBrush::GetCloneOffset() { return gState.offset; }
bool CloneBrush::IsOffsetPending() { return gState.pending; }
void CloneBrush::MarkOffsetSet() { gState.pending = false; }
void CloneBrush::SetOffsetCaptured(bool captured) { gState.captured = captured; }
bool CloneBrush::IsOffsetCaptured() { return gState.captured; }
void CloneBrush::Reset() { gState = CloneSourceState(); }

CloneBrush::ClickResult CloneBrush::Click(Point pixel, bool alt) {
  if (alt) {
    SetSourcePoint(pixel);
    SetCloneOffset(Point{kNoClonePoint, kNoClonePoint});
    // Needed besides the pending flag: Click captures only when the offset is pending and not yet
    // captured.
    SetOffsetCaptured(false);
    return ClickResult::kSourceSet;
  }
  if (!HasSource()) return ClickResult::kNoSource;
  if (IsOffsetPending() && !IsOffsetCaptured()) {
    // With the source at h 50 and the click at h 20 the offset is 30, so the brush at h 20 samples
    // column 50.
    SetCloneOffset(Minus(gState.source, pixel));
    MarkOffsetSet();
    SetOffsetCaptured(true);
  }
  return ClickResult::kStroke;
}

Point CloneBrush::StrokeOffset(Point firstPixel, bool absolute) {
  return absolute ? Minus(gState.source, firstPixel) : gState.offset;
}
