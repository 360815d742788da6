/*
 * Feeds strokes with input samples from three sources: the live pointer, recorded points and a
 * ready path. A reader asks for the first sample, which rewinds the source, and then for the next
 * until the answer is false; InputEmulator repackages the same samples as FXInputPoint. The live
 * source can deliver a last position together with that false, while the other two deliver nothing
 * with it. ConstrainDragPoint holds live drags to an axis and keeps its choice in a lock owned by
 * the caller.
 */
#include "app/tools/StrokeInputs.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "paint/fxbrush/FXBrushEngine.h"
#include "paint/fxbrush/FXStrokeDrive.h"
#include "paint/tools/Tablet.h"

namespace {

void ToPoint(const InputSample& s, FXInputPoint* out) {
  out->x = s.x;
  out->y = s.y;
  out->pressure = s.pressure;
  out->tilt = s.tilt;
  out->speed = s.speed;
  out->direction = s.direction;
}

}  // namespace

bool InputEmulator::GetFirstPoint(FXInputPoint* out, double* time) {
  InputSample s;
  if (!GetFirstSample(&s, time)) return false;
  ToPoint(s, out);
  return true;
}

bool InputEmulator::GetNextPoint(FXInputPoint* out, bool* moved, double* time) {
  InputSample s;
  const bool more = GetNextSample(&s, moved, time);
  // A live stroke's last call returns false yet may carry the release position, so a moved sample
  // is copied too. Otherwise the caller's point keeps its old contents.
  if (more || *moved) ToPoint(s, out);
  return more;
}

// The tilt vector's length over the tablet's maximum: (30, 40) with a maximum of 100 gives 0.5.
// With both parts at the maximum it exceeds 1, about 1.41. No tablet, or a maximum of 0, gives 0
// and avoids the division.
double GetTabletTiltFactor(Tablet* tablet) {
  const SInt32 scale = tablet != nullptr ? tablet->GetMaxTilt() : 0;
  if (scale == 0) return 0;
  SInt32 a = 0, b = 0;
  tablet->GetTilt(a, b);
  // The sum in 64 bits: two orientation values near 2^16 would overflow 32.
  const SInt64 sum = SInt64(a) * a + SInt64(b) * b;
  return std::sqrt(double(sum)) / double(scale);
}

LiveInput::LiveInput(StrokeHost& host, Point start, bool tabletPressure)
    : mHost(host), mStart(start), mLast(start), mTabletPressure(tabletPressure) {}

void LiveInput::Sample(Point view, InputSample* out, double* time) {
  *out = InputSample{};
  // The position given is a view point, already constrained; only the sample is in image
  // coordinates.
  mHost.ViewToImage(view, out->x, out->y);
  out->pressure = 1.0f;
  if (mTabletPressure)
    out->pressure = float(mHost.TabletPressure()) / float(GetMaxTabletPressure());
  out->tilt = float(mHost.TabletTilt());
  *time = FXEngineGetTime();
}

bool LiveInput::GetFirstSample(InputSample* out, double* time) {
  // The queue holds packets from before the press: one read drains them.
  if (mTabletPressure) mHost.TabletPressure();
  // Anchor and lock are reset so that no axis from an earlier run carries over.
  mLast = mStart;
  mLock = kAxisUndecided;
  Sample(mStart, out, time);
  return true;
}

bool LiveInput::GetNextSample(InputSample* out, bool* moved, double* time) {
  Point p = mHost.Mouse();
  const bool down = mHost.StillDown();
  // The stroke ends where the button went up, which may lie past the point just read.
  if (!down) p = mHost.ReleasePoint();
  // The anchor is the last constrained point, not the press. Movement is judged after this call,
  // so a drift across a locked axis does not count as moved.
  ConstrainDragPoint(p, mLast, mLock, mHost.ShiftDown());
  *moved = p.h != mLast.h || p.v != mLast.v;
  mLast = p;
  // Filled in even when the button is up, so the caller gets the release position along with the
  // false.
  Sample(p, out, time);
  return down;
}

// The count is held to the points there are: 50 over 20 points plays 20, and a negative count
// plays none, so the first sample already fails.
RecordedInput::RecordedInput(const std::vector<RecordedPoint>& points, SInt32 count,
                             const TrackerSignature* placement, Tablet* tablet)
    : mPoints(points),
      mCount(std::clamp<SInt32>(count, 0, SInt32(points.size()))),
      mPlacement(placement),
      mTablet(tablet) {}

bool RecordedInput::GetFirstSample(InputSample* out, double* time) {
  mNext = 0;
  bool moved = false;
  return GetNextSample(out, &moved, time);
}

// The time is always 0.
bool RecordedInput::GetNextSample(InputSample* out, bool* moved, double* time) {
  if (mNext >= mCount) {
    *moved = false;
    return false;
  }
  const RecordedPoint& p = mPoints[size_t(mNext)];
  *time = 0;
  // Moved compares the recorded positions: a placement cannot make a still pen move.
  *moved = mNext == 0 || p.x != mLastX || p.y != mLastY;
  mLastX = p.x;
  mLastY = p.y;
  double x = p.x, y = p.y;
  // Scales and turns about the placement's centre, then shifts by its offset. With centre (100,
  // 100), scale 2, cosine 0 and minusSin 1, the point (110, 100) becomes (100, 120) before the
  // offset.
  if (mPlacement != nullptr) {
    const TrackerSignature& t = *mPlacement;
    double dx = (x - double(t.centerX)) * double(t.scaleX);
    double dy = (y - double(t.centerY)) * double(t.scaleY);
    if (t.hasRotation) {
      // Held in a temporary because the next line still needs the unturned dx.
      const double turned = dx * double(t.cosine) - dy * double(t.minusSin);
      dy = dx * double(t.minusSin) + dy * double(t.cosine);
      dx = turned;
    }
    x = double(t.offsetX) + double(t.centerX) + dx;
    y = double(t.offsetY) + double(t.centerY) + dy;
  }
  *out = InputSample{};
  out->x = float(x);
  out->y = float(y);
  out->pressure = float(p.pressure) / float(GetMaxTabletPressure());
  // Tilt is read from the tablet at playback, not from the recorded point.
  out->tilt = float(GetTabletTiltFactor(mTablet));
  ++mNext;
  return true;
}

StrokeInput::StrokeInput(std::vector<PathPoint> path, bool closed)
    : mPath(std::move(path)), mClosed(closed) {}

bool StrokeInput::GetFirstSample(InputSample* out, double* time) {
  mNext = 0;
  bool moved = false;
  return GetNextSample(out, &moved, time);
}

// Each point heads toward the one after it, as an angle in radians from atan2; a path of a single
// point keeps direction 0.
bool StrokeInput::GetNextSample(InputSample* out, bool* moved, double* time) {
  const SInt32 count = SInt32(mPath.size());
  if (mNext >= count) {
    *moved = false;
    return false;
  }
  const PathPoint& p = mPath[size_t(mNext)];
  *time = 0;
  *moved = mNext == 0 || p.x != mLastX || p.y != mLastY;
  mLastX = p.x;
  mLastY = p.y;
  double direction = 0;
  if (count > 1) {
    if (mNext + 1 < count) {
      const PathPoint& next = mPath[size_t(mNext) + 1];
      direction = std::atan2(double(next.y) - p.y, double(next.x) - p.x);
    } else if (mClosed) {
      // The last point repeats the first: it heads along the first edge.
      const PathPoint& next = mPath[1];
      direction = std::atan2(double(next.y) - p.y, double(next.x) - p.x);
    } else {
      // The end of an open path has no next point, so it repeats the heading of the last edge.
      const PathPoint& prev = mPath[size_t(mNext) - 1];
      direction = std::atan2(double(p.y) - prev.y, double(p.x) - prev.x);
    }
  }
  *out = InputSample{p.x, p.y, 1.0f, 1.0f, 1.0f, float(direction)};
  ++mNext;
  return true;
}

// The axis is chosen once, at the first movement, and kept for the whole drag: pressing Shift
// later does not constrain it, and letting go does not free it.
void ConstrainDragPoint(Point& point, Point anchor, SInt32& lock, bool shiftDown) {
  if (lock < kAxisUndecided) return;
  const SInt32 dv = point.v - anchor.v, dh = point.h - anchor.h;
  if (lock == kAxisUndecided) {
    if (!shiftDown) {
      lock = kAxisFree;
      return;
    }
    // Shift is down but nothing has moved: the lock stays undecided and the next point tries
    // again.
    if (dv == 0 && dh == 0) return;
    // The direction folded into a half turn; a drag straight to the left is horizontal too.
    double a = std::atan2(double(dv), double(dh));
    // Opposite directions share an axis: -135 degrees becomes 45.
    if (a < 0) a += 3.141592654;
    // The larger of the two movements leads on a diagonal, and the other coordinate is derived
    // from it.
    const bool steep = std::abs(dv) > std::abs(dh);
    // Sectors of 45 degrees centred on the axes, with bounds at 22.5, 67.5, 112.5 and 157.5. A
    // move of dh 10, dv 3 (about 17 degrees) locks horizontal; dh 10, dv 7 (35 degrees) locks the
    // diagonal by column, which moves v by 10 as well.
    if (a < 0.39269908175 || a >= 2.7488935723)
      lock = kAxisHorizontal;
    else if (a >= 1.1780972453 && a < 1.9634954088)
      lock = kAxisVertical;
    else if (a < 1.1780972453)
      lock = steep ? kAxisDiagonalByRow : kAxisDiagonalByColumn;
    else
      lock = steep ? kAxisAntiDiagonalByRow : kAxisAntiDiagonalByColumn;
  }
  // Also runs in the call that chose the lock, so the first moved point is already on the axis.
  switch (lock) {
    case kAxisHorizontal:
      point.v = anchor.v;
      break;
    case kAxisVertical:
      point.h = anchor.h;
      break;
    case kAxisDiagonalByRow:
      // The row keeps leading even if the hand later moves more sideways; with dv 0 the point
      // stays at the anchor.
      point.h = SInt16(anchor.h + dv);
      break;
    case kAxisDiagonalByColumn:
      point.v = SInt16(anchor.v + dh);
      break;
    case kAxisAntiDiagonalByRow:
      // Here the two coordinates run against each other: dv 8 with dh -5 puts h at 8 left of the
      // anchor.
      point.h = SInt16(anchor.h - dv);
      break;
    case kAxisAntiDiagonalByColumn:
      point.v = SInt16(anchor.v - dh);
      break;
    default:
      break;
  }
}
