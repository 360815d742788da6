// The tablet layer: pen pressure (and tilt) from a tablet's packet queue, scaled to 0..255. The
// device itself is reached through a TabletSource, so the scaling, the calibration per cursor and
// the queue rules are the same with the system's tablet library and with a source of packets a
// test gives. Without a source (no library, no tablet) every read answers as if no tablet existed.
#pragma once

#include "platform/toolbox/MacTypes.h"

constexpr SInt32 kTabletQueueSize = 32;
constexpr SInt32 kMaxPressure = 255;
constexpr SInt32 kPenInverted = 48;

// One packet, in the tablet library's field order.
struct TabletPacket {
  UInt32 time = 0;
  UInt32 cursor = 0;
  UInt32 buttons = 0;  // bit set
  SInt32 x = 0, y = 0;
  UInt32 pressure = 0;                          // normal pressure
  SInt32 azimuth = 0, altitude = 0, twist = 0;  // a negative altitude: the pen upside down
};

// What a cursor's pressure is scaled by.
struct TabletCalibration {
  UInt32 pressureButton = 255;  // logical button whose bit says the tip is pressed
  SInt32 pressureMinimum = 0, pressureRange = 0;  // the pressure axis: minimum, maximum - minimum
  SInt32 pressMark = 0, rangeAboveMark = 0;       // the press mark, axis maximum - press mark
};

class TabletSource {
 public:
  virtual ~TabletSource() = default;
  // Opens the device's context; false: no tablet.
  virtual bool Open() = 0;
  virtual TabletCalibration Calibrate(UInt32 cursor) = 0;
  // Up to `max` packets, oldest first; Take removes them from the queue, Peek leaves them.
  virtual SInt32 Take(TabletPacket* out, SInt32 max) = 0;
  virtual SInt32 Peek(TabletPacket* out, SInt32 max) = 0;
};

// (a x b) / c rounded to the nearest, as the system's MulDiv; -1 when c is 0.
SInt32 TabletMulDiv(SInt32 a, SInt32 b, SInt32 c);

// The packet's pressure on the 0..255 scale: over the range above the press mark while the tip's
// button is down, over the whole axis otherwise. Not clamped.
SInt32 ScalePressure(const TabletPacket& packet, const TabletCalibration& calibration);

class Tablet {
 public:
  // Null: no tablet.
  explicit Tablet(TabletSource* source) : mSource(source) {}

  // Opens the context once; later calls answer the first answer.
  bool Open();
  // The newest packet's pressure; the last one when no packet waits; 255 without a context.
  SInt32 GetPressure();
  SInt32 GetMaxPressure() const { return kMaxPressure; }
  // 48 when the newest waiting packet has the pen upside down, else 0; the packets stay queued.
  SInt32 IsPenInverted();
  bool PacketsWaiting();
  void Flush();

 private:
  TabletSource* mSource;
  bool mOpenAttempted = false, mOpen = false;
  UInt32 mCalibratedCursor = 0xFFFFFFFFu;
  TabletCalibration mCalibration;
  SInt32 mLastPressure = kMaxPressure;
};
