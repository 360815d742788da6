#include "anim/Time.h"

#include <cmath>
#include <limits>

#include "platform/classlib/LStream.h"

SInt64 WrappingMultiply(SInt64 a, SInt64 b) { return SInt64(UInt64(a) * UInt64(b)); }

SInt64 TruncatingDivide(SInt64 a, SInt64 b) {
  if (b == 0) return 0;
  if (b == -1) return SInt64(UInt64(0) - UInt64(a));  // wraps for INT64_MIN
  return a / b;
}

Time::Time(SInt64) : mValue(0), mTimeScale(1), mFrameDuration(1) {}

Time::Time(SInt64 value, const Time& base)
    : mValue(value), mTimeScale(base.mTimeScale), mFrameDuration(base.mFrameDuration) {}

Time::Time(SInt64 value, SInt64 frameDuration, SInt64 timeScale)
    : mValue(value), mTimeScale(timeScale), mFrameDuration(frameDuration) {}

SInt64 Time::ValueInThisBase(const Time& other) const {
  if (HasSameBase(other)) return other.mValue;
  return TruncatingDivide(WrappingMultiply(other.mValue, mTimeScale), other.mTimeScale);
}

bool Time::operator==(const Time& other) const {
  if (HasSameBase(other)) return mValue == other.mValue;
  return GetSeconds() == other.GetSeconds();
}

bool Time::operator<(const Time& other) const {
  if (HasSameBase(other)) return mValue < other.mValue;
  return GetSeconds() < other.GetSeconds();
}

bool Time::operator<=(const Time& other) const {
  if (HasSameBase(other)) return mValue <= other.mValue;
  return GetSeconds() <= other.GetSeconds();
}

Time& Time::operator+=(const Time& other) {
  mValue = SInt64(UInt64(mValue) + UInt64(ValueInThisBase(other)));
  return *this;
}

Time Time::operator+(const Time& other) const {
  return Time(SInt64(UInt64(mValue) + UInt64(ValueInThisBase(other))), *this);
}

Time Time::operator-(const Time& other) const {
  return Time(SInt64(UInt64(mValue) - UInt64(ValueInThisBase(other))), *this);
}

Time Time::operator*(const Time& other) const {
  return Time(WrappingMultiply(mValue, ValueInThisBase(other)), *this);
}

Time Time::DivideRounded(const Time& other) const {
  SInt64 q = TruncatingDivide(WrappingMultiply(mValue, 10), ValueInThisBase(other));
  SInt64 r = q % 10;  // the sign of q
  SInt64 result = q / 10 + (r >= 5 ? 1 : 0);
  return Time(result, *this);
}

void Time::GetBase(SInt64* frameDuration, SInt64* timeScale) const {
  if (frameDuration != nullptr) *frameDuration = mFrameDuration;
  if (timeScale != nullptr) *timeScale = mTimeScale;
}

void Time::SetBase(SInt64 frameDuration, SInt64 timeScale) {
  mFrameDuration = frameDuration;
  mTimeScale = timeScale;
}

void Time::ConvertTo(const Time& base) {
  mValue = TruncatingDivide(WrappingMultiply(mValue, base.mTimeScale), mTimeScale);
  mTimeScale = base.mTimeScale;
  mFrameDuration = base.mFrameDuration;
}

double Time::GetSeconds() const { return double(mValue) / double(mTimeScale); }

void Time::SetSeconds(double seconds) {
  double units = double(mTimeScale) * seconds;
  // 2^63 exactly: the first double past the 64-bit range, where the conversion would be undefined.
  constexpr double kLimit = 9223372036854775808.0;
  if (std::isnan(units))
    mValue = 0;
  else if (units >= kLimit)
    mValue = std::numeric_limits<SInt64>::max();
  else if (units < -kLimit)
    mValue = std::numeric_limits<SInt64>::min();
  else
    mValue = SInt64(units);
}

void Time::Write(LStream& stream, StreamWriter& writer) const {
  stream.WriteUInt32(kVersion);
  WriteData(stream, writer);
}

void Time::WriteData(LStream& stream, StreamWriter&) const {
  stream.WriteInt64(mValue);
  stream.WriteInt64(mFrameDuration);
  stream.WriteInt64(mTimeScale);
}

void Time::ReadData(LStream& stream, UInt32, StreamReader&) {
  // Into locals, so that a short stream leaves the Time as it was.
  SInt64 value = stream.ReadInt64();
  SInt64 frameDuration = stream.ReadInt64();
  SInt64 timeScale = stream.ReadInt64();
  mValue = value;
  mFrameDuration = frameDuration;
  mTimeScale = timeScale;
}
