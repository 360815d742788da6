#include "paint/tools/Tablet.h"

SInt32 TabletMulDiv(SInt32 a, SInt32 b, SInt32 c) {
  if (c == 0) return -1;
  const SInt64 product = SInt64(a) * b;
  const SInt64 half = (c < 0 ? -SInt64(c) : SInt64(c)) / 2;
  // Rounded half away from zero, the sign of the quotient decided by both.
  const bool negative = (product < 0) != (c < 0);
  const SInt64 magnitude =
      ((product < 0 ? -product : product) + half) / (c < 0 ? -SInt64(c) : SInt64(c));
  return SInt32(negative ? -magnitude : magnitude);
}

SInt32 ScalePressure(const TabletPacket& packet, const TabletCalibration& c) {
  const bool tipDown = (packet.buttons >> (c.pressureButton % 32)) & 1u;
  if (tipDown)
    return TabletMulDiv(SInt32(packet.pressure) - c.pressMark, kMaxPressure, c.rangeAboveMark);
  return TabletMulDiv(SInt32(packet.pressure) - c.pressureMinimum, kMaxPressure, c.pressureRange);
}

bool Tablet::Open() {
  if (!mOpenAttempted) {
    mOpenAttempted = true;
    mOpen = mSource != nullptr && mSource->Open();
  }
  return mOpen;
}

SInt32 Tablet::GetPressure() {
  if (!mOpenAttempted) Open();
  if (!mOpen) return kMaxPressure;
  TabletPacket packets[kTabletQueueSize];
  const SInt32 n = mSource->Take(packets, kTabletQueueSize);
  if (n <= 0) return mLastPressure;
  const TabletPacket& newest = packets[n - 1];
  if (newest.cursor != mCalibratedCursor) {
    mCalibration = mSource->Calibrate(newest.cursor);
    mCalibratedCursor = newest.cursor;
  }
  mLastPressure = ScalePressure(newest, mCalibration);
  return mLastPressure;
}

SInt32 Tablet::IsPenInverted() {
  if (!mOpen) return 0;
  TabletPacket packets[kTabletQueueSize];
  const SInt32 n = mSource->Peek(packets, kTabletQueueSize);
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
  mSource->Take(packets, kTabletQueueSize);
}
