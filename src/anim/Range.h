// A closed interval of two values with an explicit empty state: a layer's enabled span, the part
// of a composition a change touched, the span of a parameter's keyframes.
//
// All ranges share one stream form (tag 'TimR', version 2): an empty flag byte, then the two ends.
// A range of Times stores each end as a nested 'Time' frame; ranges of plain numbers store the
// values. RangeTraits<T> gives the zero length and the stream form of the ends.
#pragma once

#include "anim/Time.h"
#include "base/streams/StreamReader.h"
#include "base/streams/StreamWriter.h"
#include "base/streams/StreamableObject.h"
#include "platform/classlib/LException.h"
#include "platform/classlib/LStream.h"

template <class T>
struct RangeTraits;

// Each end a nested object frame, read back into the range's existing ends.
template <>
struct RangeTraits<Time> {
  static Time ZeroLength() { return Time(0); }
  static void WriteEnd(LStream&, StreamWriter& writer, const Time& end) { writer.WriteObject(end); }
  static void ReadEnd(LStream&, StreamReader& reader, Time& end) { reader.ReadObject(end); }
};

template <class T>
class Range : public StreamableObject {
 public:
  enum : OSType { kStreamTag = 'TimR' };
  enum : UInt32 { kVersion = 2 };

  // Empty, with default ends (unset Times).
  Range() = default;
  Range(const Range& other) = default;
  // Not empty; LException -1 when start lies after end (no swapping).
  Range(const T& start, const T& end) { Set(start, end); }
  Range& operator=(const Range& other) = default;

  bool IsEmpty() const { return mEmpty; }
  void SetEmpty() { mEmpty = true; }

  // Stores both ends and clears the empty flag before checking the order, so on -1 the new ends
  // are already in place.
  void Set(const T& start, const T& end) {
    mEmpty = false;
    mStart = start;
    mEnd = end;
    CheckOrder();
  }
  // On an empty range, SetStart and SetEnd give a zero-length range at t.
  void SetStart(const T& t) {
    if (mEmpty) {
      mEnd = t;
      mEmpty = false;
    }
    mStart = t;
    CheckOrder();
  }
  void SetEnd(const T& t) {
    if (mEmpty) {
      mStart = t;
      mEmpty = false;
    }
    mEnd = t;
    CheckOrder();
  }

  // -1 when empty.
  T GetStart() const {
    if (mEmpty) ThrowLException(kGenericError, "range: the start of an empty range");
    return mStart;
  }
  T GetEnd() const {
    if (mEmpty) ThrowLException(kGenericError, "range: the end of an empty range");
    return mEnd;
  }

  // end - start in the end's base; the zero length when empty.
  T GetDuration() const { return mEmpty ? RangeTraits<T>::ZeroLength() : mEnd - mStart; }
  bool IsZeroLength() const { return GetDuration() == RangeTraits<T>::ZeroLength(); }
  // Both ends included; false when empty.
  bool Contains(const T& t) const { return !mEmpty && mStart <= t && t <= mEnd; }

  // The later start and the earlier end; empty exactly when they cross, and then the crossed ends
  // are kept. The operands' empty flags are not consulted.
  Range Intersect(const Range& other) const {
    Range result;
    result.mStart = other.mStart > mStart ? other.mStart : mStart;
    result.mEnd = other.mEnd < mEnd ? other.mEnd : mEnd;
    result.mEmpty = result.mStart > result.mEnd;
    return result;
  }

  // The start for t before it, the end for t after it, else t. The empty flag is not consulted.
  T Clamp(const T& t) const {
    if (t < mStart) return mStart;
    if (t > mEnd) return mEnd;
    return t;
  }

  // Adds d to both ends (each keeps its own base); -1 when empty.
  void Offset(T d) {
    if (mEmpty) ThrowLException(kGenericError, "range: offsetting an empty range");
    mStart += d;
    mEnd += d;
  }

  OSType GetStreamTag() const override { return kStreamTag; }
  void Write(LStream& stream, StreamWriter& writer) const override {
    stream.WriteUInt32(kVersion);
    WriteData(stream, writer);
  }
  void WriteData(LStream& stream, StreamWriter& writer) const override {
    stream.WriteBoolean(mEmpty);
    RangeTraits<T>::WriteEnd(stream, writer, mStart);
    RangeTraits<T>::WriteEnd(stream, writer, mEnd);
  }
  // Any non-zero flag byte reads as empty.
  void ReadData(LStream& stream, UInt32, StreamReader& reader) override {
    mEmpty = stream.ReadBoolean();
    RangeTraits<T>::ReadEnd(stream, reader, mStart);
    RangeTraits<T>::ReadEnd(stream, reader, mEnd);
  }

 private:
  // Both tests, because across bases the comparisons are of doubles.
  void CheckOrder() const {
    if (mStart > mEnd || mEnd < mStart)
      ThrowLException(kGenericError, "range: its start lies after its end");
  }

  bool mEmpty = true;
  T mStart{};
  T mEnd{};
};
