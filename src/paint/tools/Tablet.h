// The tablet layer: pen pressure (and tilt) from a tablet's packet queue, scaled to 0..255. The
// device itself is reached through a TabletSource, so the scaling, the calibration per cursor and
// the queue rules are the same with the system's tablet library and with a source of packets a
// test gives. Without a source (no library, no tablet) every read answers as if no tablet existed.
#pragma once

#include <cstddef>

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
// A packet as the library writes it: nine 32-bit little-endian fields.
constexpr size_t kTabletPacketBytes = 36;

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
  // The orientation axes' resolutions (integer parts); false when the device reports no tilt.
  virtual bool Orientation(SInt32& /*azimuthResolution*/, SInt32& /*altitudeResolution*/) {
    return false;
  }
  // Lets the device's library go (at exit).
  virtual void Close() {}
};

// (a x b) / c rounded to the nearest, as the system's MulDiv; -1 when c is 0 or the quotient does
// not fit 32 bits.
SInt32 TabletMulDiv(SInt64 a, SInt32 b, SInt32 c);

// The packet's pressure on the 0..255 scale: over the range above the press mark while the tip's
// button is down, over the whole axis otherwise. Not clamped.
SInt32 ScalePressure(const TabletPacket& packet, const TabletCalibration& calibration);

// The library's answers read with their sizes checked. Packets: `answered` records of
// kTabletPacketBytes in `bytes` (room for `capacity`); a count below 0 or above the room reads as
// that bound. Answers the packets written to `out`.
SInt32 ReadTabletPackets(const UInt8* bytes, SInt32 answered, SInt32 capacity, TabletPacket* out);
// A cursor's calibration from the library's answers, each the bytes it wrote and their count:
// the pressure button (one byte), the cursor's button map (a byte per physical button), the
// normal-pressure axis (minimum, maximum, units, resolution: 32-bit each) and the pressure
// button's marks (release, press: 32-bit each). A short answer leaves its fields as they were.
struct TabletCursorAnswers {
  const UInt8* pressureButton = nullptr;
  UInt32 pressureButtonSize = 0;
  const UInt8* buttonMap = nullptr;
  UInt32 buttonMapSize = 0;
  const UInt8* pressureAxis = nullptr;
  UInt32 pressureAxisSize = 0;
  const UInt8* marks = nullptr;
  UInt32 marksSize = 0;
};
TabletCalibration CalibrationFromAnswers(const TabletCursorAnswers& answers);

// The program's tablet is the Windows platform's, over the system's tablet library, lent up the
// commander chain to the canvases and the scratch pad that read the pen.
class Tablet {
 public:
  // Null: no tablet.
  explicit Tablet(TabletSource* source) : mSource(source) {}

  // Opens the context once; later calls answer the first answer.
  bool Open();
  bool IsOpen() const { return mOpen; }
  // The newest packet's pressure; the last one when no packet waits; 255 without a context.
  SInt32 GetPressure();
  SInt32 GetMaxPressure() const { return kMaxPressure; }
  // The tilt pair of the newest packet (the last one when none waits): the pen's lean from
  // upright in orientation units, then 0; (0, 0) without tilt support.
  void GetTilt(SInt32& a, SInt32& b);
  // A quarter turn in orientation units with tilt support, else 0.
  SInt32 GetMaxTilt() const;
  // 48 when the newest waiting packet has the pen upside down, else 0; the packets stay queued.
  SInt32 IsPenInverted();
  bool PacketsWaiting();
  void Flush();
  // Unloads the library when the open was attempted; the context is not closed first.
  void Close();

 private:
  // Takes the queue; with a packet, its pressure and tilt become the last values.
  void ReadQueue();

  TabletSource* mSource;
  bool mOpenAttempted = false, mOpen = false, mTilt = false;
  SInt32 mAzimuthResolution = 0, mAltitudeResolution = 0;
  UInt32 mCalibratedCursor = 0xFFFFFFFFu;
  TabletCalibration mCalibration;
  SInt32 mLastPressure = kMaxPressure;
  SInt32 mLastTiltA = 0, mLastTiltB = 0;
};

// The pressure scale's top, with a tablet or without.
SInt32 GetMaxTabletPressure();
