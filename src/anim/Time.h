// A point or a length in time: a count of units in its own base (units per second, units per
// frame). Compositions, layers, keyframes, clips and undo actions all pass Times, so comparison,
// conversion and rounding here are behaviour of the whole program.
//
// Arithmetic with a Time of another base first converts the other's value into this base using
// the time scales alone (value x this scale / other scale, 64-bit, truncating). Products wrap in
// 64 bits as two's complement: nothing is checked for overflow. Comparisons are exact within one
// base and compare seconds (doubles) across bases. The doubles come from one correctly rounded
// division, so every build gets the same answers.
#pragma once

#include "base/streams/StreamableObject.h"

class Time : public StreamableObject {
 public:
  enum : OSType { kStreamTag = 'Time' };
  enum : UInt32 { kVersion = 1 };

  // Unset: value 0, scale 0, duration 0.
  Time() = default;
  // The zero length (value 0, scale 1, duration 1); the argument is not used.
  explicit Time(SInt64 ignored);
  Time(const Time& other) = default;
  // The value in another Time's base.
  Time(SInt64 value, const Time& base);
  // Value, frame duration, time scale: (30000, 1000, 30000) is one second at 30 frames a second.
  Time(SInt64 value, SInt64 frameDuration, SInt64 timeScale);
  Time& operator=(const Time& other) = default;

  bool operator==(const Time& other) const;
  bool operator!=(const Time& other) const { return !(*this == other); }
  bool operator<(const Time& other) const;
  bool operator<=(const Time& other) const;
  bool operator>(const Time& other) const { return other < *this; }
  bool operator>=(const Time& other) const { return other <= *this; }

  Time& operator+=(const Time& other);
  Time operator+(const Time& other) const;
  Time operator-(const Time& other) const;
  // The product of the two values, in this base.
  Time operator*(const Time& other) const;
  // (a x 10) / b, then rounded up when its last decimal digit is 5 or more: only the first
  // decimal is looked at, and a negative quotient is never rounded up (-7 / 2 gives -3).
  Time DivideRounded(const Time& other) const;

  bool IsUnset() const { return mFrameDuration == 0 || mTimeScale == 0; }
  bool HasSameBase(const Time& other) const {
    return mTimeScale == other.mTimeScale && mFrameDuration == other.mFrameDuration;
  }
  void GetBase(SInt64* frameDuration, SInt64* timeScale) const;
  // The value stays as it is, not converted.
  void SetBase(SInt64 frameDuration, SInt64 timeScale);
  // Rescales into the base of `base` (value x new scale / old scale) and takes that base.
  void ConvertTo(const Time& base);

  SInt64* GetFrameDurationPtr() { return &mFrameDuration; }
  SInt64* GetTimeScalePtr() { return &mTimeScale; }
  SInt64* GetValuePtr() { return &mValue; }
  SInt64 GetValue() const { return mValue; }
  SInt64 GetFrameDuration() const { return mFrameDuration; }
  SInt64 GetTimeScale() const { return mTimeScale; }
  void SetValue(SInt64 value) { mValue = value; }

  double GetSeconds() const;
  // value = scale x seconds in double precision, truncated toward zero; saturated at the 64-bit
  // limits, 0 for a NaN.
  void SetSeconds(double seconds);

  OSType GetStreamTag() const override { return kStreamTag; }
  void Write(LStream& stream, StreamWriter& writer) const override;
  // Value, frame duration, time scale: the stream puts the duration before the scale.
  void WriteData(LStream& stream, StreamWriter& writer) const override;
  void ReadData(LStream& stream, UInt32 version, StreamReader& reader) override;

 private:
  // The other's value in this base.
  SInt64 ValueInThisBase(const Time& other) const;

  SInt64 mValue = 0;
  SInt64 mTimeScale = 0;
  SInt64 mFrameDuration = 0;
};

// 64-bit helpers with the wrap-around the rules ask for, and a defined answer for the cases the
// data model leaves out: x / 0 is 0, and INT64_MIN / -1 wraps to INT64_MIN.
SInt64 WrappingMultiply(SInt64 a, SInt64 b);
SInt64 TruncatingDivide(SInt64 a, SInt64 b);
