/*
 * Turns pointer positions into a trail of dabs that the host lays. PlaceFirst lays the opening dab
 * and sets the start of the walk; each PlaceTo then steps from where the walk last ended towards
 * the new point and calls LayAt wherever a dab is due. Laid dabs gather in a pending rectangle,
 * which LayAt or RefreshIfDue hands to the host once the refresh time has passed.
 */
#include "paint/tools/DabWalk.h"

#include <algorithm>
#include <cmath>

namespace {

Matrix3x3d Translation(double tx, double ty) {
  Matrix3x3d m;
  m.SetIdentity();
  m[0].z = tx;
  m[1].z = ty;
  return m;
}

Matrix3x3d Scale(double s) {
  Matrix3x3d m;
  m.SetIdentity();
  m[0].x = s;
  m[1].y = s;
  return m;
}

// The pencil's whole-pixel position: truncate(truncate(v) + 0.5), truncate(v) where v >= 0.
double PencilWhole(double v) { return std::trunc(std::trunc(v) + 0.5); }

bool IsEmpty(const Rect& r) { return r.left >= r.right || r.top >= r.bottom; }

}  // namespace

// One memory for all walks, so the last position and pressure outlive the DabWalk that wrote them.
StrokeMemory& LastStroke() {
  static StrokeMemory memory;
  return memory;
}

DabWalk::DabWalk(const DabWalkSettings& settings, DabWalkHost& host)
    : mSettings(settings),
      mHost(host),
      mSpacing(settings.dabSpacing),
      mOpacity(settings.baseOpacity) {
  mSizeScale.SetIdentity();
  double halfW = settings.tipWidth * 0.5, halfH = settings.tipHeight * 0.5;
  if (settings.pencil) {
    // A pencil tip 1 pixel wide has a half of 0.5, which becomes 0, so the tip is not shifted off
    // its whole-pixel position.
    if (halfW < 1.0) halfW = 0;
    if (halfH < 1.0) halfH = 0;
  }
  mCentring = Translation(-halfW, -halfH);
}

void DabWalk::PressureSize(SInt32 pressure) {
  if (mSettings.pressureDrivesSize) {
    // Half of the full pressure gives a ratio of 2: a tip of 40 is scaled by 0.5, and with a
    // spacing fraction of 0.25 its dabs stand 40 / 2 x 0.25 = 5 apart. Pressure 0 counts as 1 to
    // avoid dividing by zero.
    float ratio = mSettings.maxPressure / float(std::max<SInt32>(pressure, 1));
    if (mSettings.tipWidth < 2) ratio = 1.0f;
    mSizeScale = Scale(1.0 / double(ratio));
    const SInt32 spacing = SInt32(float(mSettings.tipWidth) / ratio * mSettings.spacingFraction);
    mSpacing = std::max<SInt32>(spacing, 0);
  }
  // Spacing 0 makes PlaceTo lay a dab at every step.
  if (mSettings.smudge) mSpacing = 0;
}

Matrix3x3d DabWalk::DabMatrix(double cx, double cy) const {
  Matrix3x3d m = mSettings.inverseLayer;
  // The centring stands next to the tip, so the size scale works about the tip's centre and not
  // its corner.
  m.Multiply(m, Translation(cx, cy));
  m.Multiply(m, mSizeScale);
  m.Multiply(m, mCentring);
  return m;
}

// Uses the full tip size, not the one scaled by pressure.
void DabWalk::AddPending(double x, double y) {
  // The tip's bounds at the dab, with integer halves, grown by a pixel on every side.
  const SInt32 left = SInt32(x - mSettings.tipWidth / 2), top = SInt32(y - mSettings.tipHeight / 2);
  const Rect r{SInt16(top - 1), SInt16(left - 1), SInt16(top + mSettings.tipHeight + 1),
               SInt16(left + mSettings.tipWidth + 1)};
  if (IsEmpty(mPending)) {
    mPending = r;
  } else {
    mPending.left = std::min(mPending.left, r.left);
    mPending.top = std::min(mPending.top, r.top);
    mPending.right = std::max(mPending.right, r.right);
    mPending.bottom = std::max(mPending.bottom, r.bottom);
  }
}

void DabWalk::PlaceFirst(double x, double y, SInt32 pressure) {
  mSizeScale.SetIdentity();
  PressureSize(pressure);
  mOpacity = mSettings.pressureDrivesOpacity
                 ? float(pressure) / mSettings.maxPressure * mSettings.baseOpacity
                 : mSettings.baseOpacity;
  LastStroke().lastPressure = float(pressure);
  mPrevDabX = float(x);
  mPrevDabY = float(y);
  double cx = x, cy = y;
  if (mSettings.pencil) {
    cx = std::trunc(x + 0.5);
    cy = std::trunc(y + 0.5);
  }
  const WalkDab dab{x, y, DabMatrix(cx, cy), mOpacity, 0.0f, 0.0f};
  mHost.LayDab(dab);
  // PlaceTo measures the spacing of the next dab from here.
  mPrevDabX = mLastDabX = LastStroke().lastX = float(x);
  mPrevDabY = mLastDabY = LastStroke().lastY = float(y);
  mPending = Rect{0, 0, 0, 0};
  AddPending(x, y);
  mWalkX = float(cx);
  mWalkY = float(cy);
  mPrevPressure = pressure;
}

void DabWalk::LayAt(double x, double y, double pressure) {
  // Every dab laid here, spaced or timed, puts the next timed one off by 6 ticks.
  mNextTimedDab = mHost.Ticks() + 6;
  double cx = x, cy = y;
  if (mSettings.pencil) {
    cx = PencilWhole(x);
    cy = PencilWhole(y);
  }
  if (mSettings.pressureDrivesOpacity)
    mOpacity = float(pressure / mSettings.maxPressure * mSettings.baseOpacity);
  // The movement since the previous dab has to be taken before mPrevDabX and mPrevDabY are
  // overwritten below.
  const WalkDab dab{x, y, DabMatrix(cx, cy), mOpacity, float(x) - mPrevDabX, float(y) - mPrevDabY};
  mHost.LayDab(dab);
  mHost.Sample();
  float lx = float(x), ly = float(y);
  if (mSettings.pencil) {
    // The pencil measures spacing from the pixel's middle: a dab at 7.3 is placed at 7 but
    // remembered as 7.5.
    lx = float(std::trunc(x) + 0.5);
    ly = float(std::trunc(y) + 0.5);
  }
  mLastDabX = mPrevDabX = LastStroke().lastX = lx;
  mLastDabY = mPrevDabY = LastStroke().lastY = ly;
  AddPending(x, y);
  const UInt32 now = mHost.Ticks();
  if (now > mNextRefresh) {
    mHost.Refresh(mPending);
    mHost.Sample();
    mNextRefresh = now + mRefreshInterval;
    mPending = Rect{0, 0, 0, 0};
  }
}

// Shows dabs still pending when no further dab comes to trigger the refresh in LayAt. The interval
// starts after the refresh has returned, so a slow refresh does not use it up.
void DabWalk::RefreshIfDue() {
  const UInt32 now = mHost.Ticks();
  if (now > mNextRefresh && !IsEmpty(mPending)) {
    mHost.Refresh(mPending);
    mNextRefresh = mHost.Ticks() + mRefreshInterval;
    mPending = Rect{0, 0, 0, 0};
  }
}

void DabWalk::PlaceTo(double px, double py, SInt32 pressure) {
  double tx = px, ty = py;
  if (mSettings.pencil) {
    tx = std::trunc(px + 0.5);
    ty = std::trunc(py + 0.5);
  }
  // The size is set once for the whole segment from its end pressure, while opacity follows the
  // pressure interpolated at each dab.
  PressureSize(pressure);
  LastStroke().lastPressure = float(pressure);
  const double dx = tx - mWalkX, dy = ty - mWalkY, dp = pressure - mPrevPressure;
  const bool xMajor = std::fabs(dx) > std::fabs(dy);
  double n = xMajor ? std::fabs(dx) : std::fabs(dy);
  const double minor = xMajor ? std::fabs(dy) : std::fabs(dx);
  double stepX, stepY;
  if (n == 0) {
    // A resting pointer: the timed dabs of a tool that dabs while still go at the rest point.
    stepX = stepY = 0;
  } else {
    // The longer axis moves a whole pixel per step and the other in proportion: dx 10 and dy -4
    // give 10 steps of 1 and -0.4.
    const double minorStep = minor / n;
    stepX = (xMajor ? 1.0 : minorStep) * (dx < 0 ? -1.0 : 1.0);
    stepY = (xMajor ? minorStep : 1.0) * (dy < 0 ? -1.0 : 1.0);
  }
  double wx = mWalkX, wy = mWalkY, wp = mPrevPressure;
  // Also keeps the pressure step from dividing by zero when the pointer rests.
  if (n < 1.0) n = 1.0;
  const double pressureStep = dp / n;
  if (dx == 0 && dy == 0 && !mSettings.dabsWhileStill) return;
  const double spacing = mSpacing;
  // A fractional length takes one more step: 2.5 walks 3. The clamp below keeps that extra step
  // from carrying the pressure out of range.
  for (SInt32 k = 1; double(k - 1) < n; ++k) {
    mHost.Sample();
    wx += stepX;
    wy += stepY;
    wp = std::clamp(wp + pressureStep, 0.0, double(mSettings.maxPressure));
    bool lay;
    if (mSettings.dabsWhileStill && mHost.Ticks() >= mNextTimedDab) {
      lay = true;
    } else {
      // Each axis is tested alone and the distance must be exceeded: with spacing 10 and the last
      // dab at 100, column 110 lays nothing and 111 does.
      lay = mLastDabX + spacing < wx || mLastDabX - spacing > wx || mLastDabY + spacing < wy ||
            mLastDabY - spacing > wy || mSpacing < 2;
    }
    if (lay) LayAt(wx, wy, wp);
  }
  // Stores where the walk really ended, not the target, so the next segment makes up for any
  // overshoot.
  mWalkX = float(wx);
  mWalkY = float(wy);
  if (mSettings.pencil) {
    mWalkX = float(PencilWhole(wx));
    mWalkY = float(PencilWhole(wy));
  }
  mPrevPressure = wp;
}
