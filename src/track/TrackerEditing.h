// The mouse's edits of a tracker's rectangles on the canvas, apart from the mouse: which part a
// press takes (a search corner, a pattern corner, the whole tracker, the search area) and one step
// of the drag that follows; and where a Track command's run starts and ends. Clip coordinates;
// zoom is the canvas's display scale.
#pragma once

#include "clip/Clip.h"
#include "track/TrackerGeometry.h"

enum class TrackerGrab { kNone, kSearchCorner, kPatternCorner, kMove, kSearchArea };

struct TrackerPick {
  TrackerGrab grab = TrackerGrab::kNone;
  SInt32 corner = -1;  // the corner of a corner drag
};

// Outside the search rectangle grown by 4 clip pixels nothing is taken; inside, the first of a
// search corner's handle (6 / zoom wide), a pattern corner's handle, the pattern grown by 4 (the
// move) and the search area. With the pattern zoomed the magnified rectangle takes the search
// rectangle's place and no search corner or area is taken.
TrackerPick PickTrackerRects(const TrackerRect& rects, const RoundedFloatPoint& where, float zoom);

// One step of a corner or search-area drag from `last` to `now` (a move is the tracker set's: it
// moves every selected tracker). A corner of the search stays outside the pattern's corner by
// 4 / zoom; the pattern changes about its centre and stays 4 / zoom inside the search and at least
// that wide and high; the search area keeps the pattern (grown by 4 / zoom) strictly inside.
void DragTrackerRects(TrackerRect& rects, const TrackerPick& pick, const RoundedFloatPoint& last,
                      const RoundedFloatPoint& now, float zoom);

// The pattern grown by d on every side (shrunk for a negative d), kept only when it stays inside
// the search rectangle less 4 / zoom and at least that wide and high; true when kept.
bool GrowTrackerPattern(TrackerRect& rects, float d, float zoom);

// A Track command's run over the in/out range: from the in point to the out point (reverse: the
// out point to the in point). When the current frame is not that start, `mustAsk` is set and
// `adjusted` is the range with its starting end moved to the current frame (an out point before
// a current frame past it taken to the end of the loaded range first, and the other way round).
struct TrackRunRange {
  SInt32 from = 0;
  SInt32 to = 0;
  bool mustAsk = false;
  ClipFrameRange adjusted;
};
// LException -1 when the in/out range is empty.
TrackRunRange ChooseTrackRunRange(const ClipFrameRange& inOut, const ClipFrameRange& loaded,
                                  SInt32 currentFrame, bool reverse);
