/*
 * Turns typed values into bytes and back on top of the virtual PutBytes and GetBytes, which
 * LHandleStream implements over a resizable memory handle. Numbers pass through WriteOrdered and
 * ReadOrdered, where the byte order is applied, and those use WriteBlock and ReadBlock, which turn
 * a short transfer into an exception. LHandleStream keeps its marker between 0 and mLength, and
 * its transfers rely on that.
 */
#include "platform/classlib/LStream.h"

#include <cstring>
#include <limits>

#include "platform/toolbox/Endian.h"
#include "platform/toolbox/MacMemory.h"

LStream::~LStream() = default;

SInt32 LStream::ResolveMarker(SInt32 offset, StreamFrom from, SInt32 marker, SInt32 length) {
  int64_t base = 0;
  switch (from) {
    case StreamFrom::Start:
      base = 0;
      break;
    case StreamFrom::End:
      base = length;
      break;
    case StreamFrom::Marker:
      base = marker;
      break;
  }
  // Added in 64 bits so that the sum cannot overflow before it is clamped. With a length of 100,
  // marker 90 plus 20 gives 100, and End with -10 gives 90.
  int64_t target = base + offset;
  if (target < 0) target = 0;
  if (target > length) target = length;
  return SInt32(target);
}

void LStream::WriteBlock(const void* buffer, SInt32 count) {
  if (count < 0) ThrowLException(paramErr);
  SInt32 done = count;
  OSErr err = PutBytes(buffer, done);
  // The count decides, not the error code; ioErr stands in when PutBytes gave no reason. Bytes
  // already moved are not taken back, and the marker stays where the transfer left it.
  if (done != count) ThrowLException(err != noErr ? err : OSErr(ioErr));
}

void LStream::ReadBlock(void* buffer, SInt32 count) {
  if (count < 0) ThrowLException(paramErr);
  SInt32 done = count;
  OSErr err = GetBytes(buffer, done);
  if (done != count) ThrowLException(err != noErr ? err : OSErr(eofErr));
}

void LStream::WriteOrdered(UInt64 value, int bytes) {
  // Room for 64 bits, so bytes must not exceed 8. The value 0x1234 in two bytes is stored as 12 34
  // in big-endian order and as 34 12 in native order.
  UInt8 b[8];
  for (int i = 0; i < bytes; ++i) {
    // Big-endian puts the most significant byte first; native (little-endian) the least.
    int shift = mByteOrder == ByteOrder::BigEndian ? 8 * (bytes - 1 - i) : 8 * i;
    b[i] = UInt8(value >> shift);
  }
  WriteBlock(b, bytes);
}

UInt64 LStream::ReadOrdered(int bytes) {
  UInt8 b[8];
  ReadBlock(b, bytes);
  UInt64 value = 0;
  for (int i = 0; i < bytes; ++i) {
    int shift = mByteOrder == ByteOrder::BigEndian ? 8 * (bytes - 1 - i) : 8 * i;
    // Widened before shifting, since shifts reach 56 and would overflow an int.
    value |= UInt64(b[i]) << shift;
  }
  return value;
}

static_assert(kHostIsLittleEndian, "native byte order is written least significant byte first");

void LStream::WriteInt8(SInt8 value) { WriteOrdered(UInt8(value), 1); }
void LStream::WriteInt16(SInt16 value) { WriteOrdered(UInt16(value), 2); }
void LStream::WriteInt32(SInt32 value) { WriteOrdered(UInt32(value), 4); }
void LStream::WriteFloat32(float value) {
  UInt32 bits;
  // Copies the bit pattern, so the value is not converted and no aliasing rule is broken.
  std::memcpy(&bits, &value, 4);
  WriteOrdered(bits, 4);
}

void LStream::WriteInt64(SInt64 value) { WriteOrdered(UInt64(value), 8); }
void LStream::WriteFloat64(double value) {
  UInt64 bits;
  std::memcpy(&bits, &value, 8);
  WriteOrdered(bits, 8);
}
void LStream::WritePoint(const Point& value) {
  WriteInt16(value.v);
  WriteInt16(value.h);
}
void LStream::WriteRect(const Rect& value) {
  WriteInt16(value.top);
  WriteInt16(value.left);
  WriteInt16(value.bottom);
  WriteInt16(value.right);
}
void LStream::WriteRGBColor(const RGBColor& value) {
  WriteUInt16(value.red);
  WriteUInt16(value.green);
  WriteUInt16(value.blue);
}
// The length byte is part of the block: a string of 3 characters writes 4 bytes.
void LStream::WritePString(ConstStr255Param value) { WriteBlock(value, SInt32(value[0]) + 1); }

SInt8 LStream::ReadInt8() { return SInt8(UInt8(ReadOrdered(1))); }
// The signed cast restores the sign: FF FE in a big-endian stream is 65534 as unsigned and becomes
// -2.
SInt16 LStream::ReadInt16() { return SInt16(UInt16(ReadOrdered(2))); }
SInt32 LStream::ReadInt32() { return SInt32(UInt32(ReadOrdered(4))); }
float LStream::ReadFloat32() {
  UInt32 bits = UInt32(ReadOrdered(4));
  float value;
  std::memcpy(&value, &bits, 4);
  return value;
}

SInt64 LStream::ReadInt64() { return SInt64(ReadOrdered(8)); }
double LStream::ReadFloat64() {
  UInt64 bits = ReadOrdered(8);
  double value;
  std::memcpy(&value, &bits, 8);
  return value;
}
Point LStream::ReadPoint() {
  Point p;
  p.v = ReadInt16();
  p.h = ReadInt16();
  return p;
}
Rect LStream::ReadRect() {
  Rect r;
  r.top = ReadInt16();
  r.left = ReadInt16();
  r.bottom = ReadInt16();
  r.right = ReadInt16();
  return r;
}
RGBColor LStream::ReadRGBColor() {
  RGBColor c;
  c.red = ReadUInt16();
  c.green = ReadUInt16();
  c.blue = ReadUInt16();
  return c;
}
void LStream::ReadPString(StringPtr value) {
  // A one-byte length is at most 255, so it always fits chars. No terminator is added to the
  // result.
  UInt8 length = ReadUInt8();
  // The characters first, so that a short stream leaves the buffer as it was.
  UInt8 chars[255];
  ReadBlock(chars, length);
  std::memcpy(value + 1, chars, length);
  value[0] = length;
}

SInt32 LStream::GetBytesRemaining() const {
  SInt32 remaining = GetLength() - GetMarker();
  return remaining > 0 ? remaining : 0;
}

SInt32 LStream::PeekData(void* buffer, SInt32 count) {
  SInt32 start = GetMarker();
  SInt32 done = count;
  // The error is dropped because done already tells the shortfall: asking for 10 with 4 left
  // answers 4.
  GetBytes(buffer, done);
  SetMarker(start);
  return done;
}

// --- LHandleStream

LHandleStream::LHandleStream() {
  mData = NewHandle(0);
  ThrowIfNil(mData);
}

LHandleStream::LHandleStream(Handle data) {
  ThrowIfNil(data);
  mData = data;
  mLength = GetHandleSize(data);
}

LHandleStream::~LHandleStream() {
  if (mData != nullptr) DisposeHandle(mData);
}

void LHandleStream::SetMarker(SInt32 offset, StreamFrom from) {
  mMarker = ResolveMarker(offset, from, mMarker, mLength);
}

void LHandleStream::SetLength(SInt32 length) {
  if (length < 0) ThrowLException(paramErr);
  SetHandleSize(mData, length);
  // SetHandleSize reports failure only through MemError, so it is read at once, and mLength
  // changes only after success.
  OSErr err = MemError();
  if (err != noErr) ThrowLException(err);
  mLength = length;
  if (mMarker > mLength) mMarker = mLength;
}

OSErr LHandleStream::PutBytes(const void* buffer, SInt32& count) {
  if (count <= 0) {
    count = 0;
    return noErr;
  }
  int64_t end = int64_t(mMarker) + count;
  if (end > std::numeric_limits<SInt32>::max()) {
    count = 0;
    return memFullErr;
  }
  // Only a write past the end grows the handle: at marker 8 of 10, writing 5 bytes makes the
  // length 13, while writing 2 leaves it at 10.
  if (end > mLength) {
    SetHandleSize(mData, SInt32(end));
    OSErr err = MemError();
    if (err != noErr) {
      count = 0;
      return err;
    }
    mLength = SInt32(end);
  }
  // The handle is dereferenced after the resize, which may move its block. For the same reason
  // buffer must not point into this handle.
  std::memcpy(*mData + mMarker, buffer, size_t(count));
  mMarker += count;
  return noErr;
}

OSErr LHandleStream::GetBytes(void* buffer, SInt32& count) {
  OSErr err = noErr;
  if (count < 0) count = 0;
  // Never negative, as the marker stays within the length. At marker 7 of 10, a request for 5
  // moves 3 and returns eofErr.
  SInt32 available = mLength - mMarker;
  if (count > available) {
    count = available;
    err = eofErr;
  }
  if (count > 0) std::memcpy(buffer, *mData + mMarker, size_t(count));
  mMarker += count;
  return err;
}

void LHandleStream::SetDataHandle(Handle data) {
  ThrowIfNil(data);
  // Setting the handle already held must not dispose it; that only rereads its size and rewinds.
  if (data != mData && mData != nullptr) DisposeHandle(mData);
  mData = data;
  mLength = GetHandleSize(data);
  mMarker = 0;
}

Handle LHandleStream::DetachDataHandle() {
  // Allocated first, so a failure throws while the stream still holds its data. The caller must
  // dispose the handle it receives.
  Handle fresh = NewHandle(0);
  ThrowIfNil(fresh);
  Handle data = mData;
  mData = fresh;
  mLength = 0;
  mMarker = 0;
  return data;
}
