/*
 * Turns raw tablet packets into pressure from a 255-step scale and a tilt value. The free
 * functions decode the library's bytes, derive a cursor's calibration and do the scaling. Tablet
 * drains its source's queue, recalibrates when the newest packet names another cursor, and caches
 * the results. GetPressure and GetTilt share that queue and cache, so either call refreshes both
 * values. GetPressure opens the tablet on first use, whereas the other reads need it open already.
 */
#include "paint/tools/Tablet.h"

#include <algorithm>
#include <limits>

SInt32 TabletMulDiv(SInt64 a, SInt32 b, SInt32 c) {
  if (c == 0) return -1;
  // Both factors fit 32 bits in every caller's use, but a hostile packet can push `a` to 33:
  // the product then stays well inside 64.
  a = std::clamp<SInt64>(a, -(SInt64(1) << 40), SInt64(1) << 40);
  const SInt64 product = a * b;
  // Negated in 64 bits, since the lowest 32-bit value has no positive counterpart in 32.
  const SInt64 divisor = c < 0 ? -SInt64(c) : SInt64(c);
  // Rounded half away from zero, the sign of the quotient decided by both.
  const bool negative = (product < 0) != (c < 0);
  // Adding half the divisor before dividing rounds the magnitude: 15 / 2 becomes (15 + 1) / 2 = 8,
  // and -15 / 2 becomes -8.
  const SInt64 magnitude = ((product < 0 ? -product : product) + divisor / 2) / divisor;
  const SInt64 q = negative ? -magnitude : magnitude;
  if (q > std::numeric_limits<SInt32>::max() || q < std::numeric_limits<SInt32>::min()) return -1;
  return SInt32(q);
}

SInt32 ScalePressure(const TabletPacket& packet, const TabletCalibration& c) {
  // The remainder keeps the shift below 32, as a larger one is undefined. The default button 255
  // tests bit 31.
  const bool tipDown = (packet.buttons >> (c.pressureButton % 32)) & 1u;
  // With the mark at 100 and 923 above it, pressure 600 gives 500 x 255 / 923 = 138. Pressure 90
  // gives -3, so callers must cope with values outside the scale.
  if (tipDown)
    return TabletMulDiv(SInt64(packet.pressure) - c.pressMark, kMaxPressure, c.rangeAboveMark);
  return TabletMulDiv(SInt64(packet.pressure) - c.pressureMinimum, kMaxPressure, c.pressureRange);
}

namespace {

// Built byte by byte, so the buffer needs no alignment. Widening before the shift keeps a high top
// byte out of the sign bit of an int.
UInt32 Word(const UInt8* p) {
  return UInt32(p[0]) | UInt32(p[1]) << 8 | UInt32(p[2]) << 16 | UInt32(p[3]) << 24;
}

}  // namespace

SInt32 ReadTabletPackets(const UInt8* bytes, SInt32 answered, SInt32 capacity, TabletPacket* out) {
  const SInt32 n = std::clamp<SInt32>(answered, 0, std::max<SInt32>(capacity, 0));
  for (SInt32 i = 0; i < n; ++i) {
    const UInt8* p = bytes + size_t(i) * kTabletPacketBytes;
    TabletPacket& t = out[i];
    t.time = Word(p);
    t.cursor = Word(p + 4);
    t.buttons = Word(p + 8);
    t.x = SInt32(Word(p + 12));
    t.y = SInt32(Word(p + 16));
    t.pressure = Word(p + 20);
    t.azimuth = SInt32(Word(p + 24));
    t.altitude = SInt32(Word(p + 28));
    t.twist = SInt32(Word(p + 32));
  }
  return n;
}

TabletCalibration CalibrationFromAnswers(const TabletCursorAnswers& a) {
  TabletCalibration c;
  if (a.pressureButton != nullptr && a.pressureButtonSize >= 1) {
    c.pressureButton = a.pressureButton[0];
    // The physical button's logical number, when the map covers it.
    if (a.buttonMap != nullptr && c.pressureButton < a.buttonMapSize)
      c.pressureButton = a.buttonMap[c.pressureButton];
  }
  SInt64 axisMaximum = 0;
  if (a.pressureAxis != nullptr && a.pressureAxisSize >= 8) {
    const SInt64 minimum = SInt32(Word(a.pressureAxis));
    axisMaximum = SInt32(Word(a.pressureAxis + 4));
    c.pressureMinimum = SInt32(minimum);
    // A range beyond 32 bits scales nothing (MulDiv answers -1 for it as for a zero range).
    const SInt64 range = axisMaximum - minimum;
    // Zero makes ScalePressure answer -1 through TabletMulDiv instead of scaling by a truncated
    // range.
    c.pressureRange = range > std::numeric_limits<SInt32>::max() ? 0 : SInt32(range);
  }
  if (a.marks != nullptr && a.marksSize >= 8) {
    const SInt64 press = Word(a.marks + 4);
    // Uses the axis maximum read above, so the axis must be decoded first: maximum 1023 and press
    // mark 100 leave 923.
    const SInt64 above = axisMaximum - press;
    c.pressMark = SInt32(std::min<SInt64>(press, std::numeric_limits<SInt32>::max()));
    c.rangeAboveMark =
        above > std::numeric_limits<SInt32>::max() || above < std::numeric_limits<SInt32>::min()
            ? 0
            : SInt32(above);
  }
  return c;
}

bool Tablet::Open() {
  if (!mOpenAttempted) {
    // Set before trying, so a failed open is remembered and not repeated.
    mOpenAttempted = true;
    mOpen = mSource != nullptr && mSource->Open();
    // The first packet's cursor is calibrated when it arrives: no pressure is scaled before.
    if (mOpen) mTilt = mSource->Orientation(mAzimuthResolution, mAltitudeResolution);
  }
  return mOpen;
}

// Needs an open tablet, because mSource is used unchecked. Older packets in the batch are
// discarded; an empty queue leaves the cached values alone.
void Tablet::ReadQueue() {
  TabletPacket packets[kTabletQueueSize];
  const SInt32 n = std::min(mSource->Take(packets, kTabletQueueSize), kTabletQueueSize);
  if (n <= 0) return;
  const TabletPacket& newest = packets[n - 1];
  if (newest.cursor != mCalibratedCursor) {
    mCalibration = mSource->Calibrate(newest.cursor);
    mCalibratedCursor = newest.cursor;
  }
  mLastPressure = ScalePressure(newest, mCalibration);
  if (mTilt) {
    const SInt64 upright = std::max<SInt32>(GetMaxTilt(), 0);
    const SInt64 altitude = newest.altitude < 0 ? -SInt64(newest.altitude) : newest.altitude;
    // With an upright of 900, altitudes 600 and -600 both give a lean of 300, and anything past
    // 900 gives 0.
    mLastTiltA = SInt32(std::clamp<SInt64>(upright - altitude, 0, upright));
    mLastTiltB = 0;
  }
}

SInt32 Tablet::GetPressure() {
  if (!mOpenAttempted) Open();
  if (!mOpen) return kMaxPressure;
  ReadQueue();
  return mLastPressure;
}

void Tablet::GetTilt(SInt32& a, SInt32& b) {
  a = b = 0;
  if (!mTilt || !mOpen) return;
  ReadQueue();
  a = mLastTiltA;
  b = mLastTiltB;
}

SInt32 Tablet::GetMaxTilt() const { return mTilt ? mAzimuthResolution >> 2 : 0; }

SInt32 Tablet::IsPenInverted() {
  if (!mOpen) return 0;
  TabletPacket packets[kTabletQueueSize];
  const SInt32 n = std::min(mSource->Peek(packets, kTabletQueueSize), kTabletQueueSize);
  return n > 0 && packets[n - 1].altitude < 0 ? kPenInverted : 0;
}

bool Tablet::PacketsWaiting() {
  if (!mOpen) return false;
  TabletPacket packets[kTabletQueueSize];
  return mSource->Peek(packets, kTabletQueueSize) > 0;
}

void Tablet::Flush() {
  if (!mOpen) return;
  TabletPacket packets[kTabletQueueSize];
  // One Take removes at most kTabletQueueSize packets. The cached pressure and tilt stay as they
  // were.
  mSource->Take(packets, kTabletQueueSize);
}

void Tablet::Close() {
  if (mOpenAttempted && mSource != nullptr) mSource->Close();
  // mOpenAttempted stays set, so a later Open answers false and GetPressure falls back to full
  // pressure.
  mOpen = mTilt = false;
}

SInt32 GetMaxTabletPressure() { return kMaxPressure; }
