// Byte streams. A stream has a marker (the position of the next read or write) and a length; a
// subclass supplies the bytes. Typed values are read and written in the stream's byte order:
// big-endian by default (what every file of the program holds), or native for data that never
// leaves the process (undo snapshots). A typed read that finds too few bytes throws, so readers
// of outside bytes never see half a value.
#pragma once

#include "platform/classlib/LException.h"
#include "platform/toolbox/MacTypes.h"

enum class StreamFrom { Start, End, Marker };

class LStream {
 public:
  enum class ByteOrder { BigEndian, Native };

  LStream() = default;
  LStream(const LStream&) = delete;
  LStream& operator=(const LStream&) = delete;
  virtual ~LStream();

  ByteOrder GetByteOrder() const { return mByteOrder; }
  void SetByteOrder(ByteOrder order) { mByteOrder = order; }

  virtual SInt32 GetMarker() const = 0;
  // Moves the marker; the result is kept within 0 to the length.
  virtual void SetMarker(SInt32 offset, StreamFrom from = StreamFrom::Start) = 0;
  virtual SInt32 GetLength() const = 0;
  bool AtEnd() const { return GetMarker() >= GetLength(); }

  // Raw transfers at the marker. On return count holds the bytes actually moved and the marker
  // has advanced by them; the result is noErr or the reason the transfer came up short.
  virtual OSErr PutBytes(const void* buffer, SInt32& count) = 0;
  virtual OSErr GetBytes(void* buffer, SInt32& count) = 0;

  // All or nothing from the caller's side: a short transfer throws LException with the reason
  // (eofErr for a read past the end).
  void WriteBlock(const void* buffer, SInt32 count);
  void ReadBlock(void* buffer, SInt32 count);

  void WriteInt8(SInt8 value);
  void WriteInt16(SInt16 value);
  void WriteInt32(SInt32 value);
  void WriteUInt8(UInt8 value) { WriteInt8(SInt8(value)); }
  void WriteUInt16(UInt16 value) { WriteInt16(SInt16(value)); }
  void WriteUInt32(UInt32 value) { WriteInt32(SInt32(value)); }
  void WriteFloat32(float value);
  void WriteInt64(SInt64 value);
  void WriteUInt64(UInt64 value) { WriteInt64(SInt64(value)); }
  void WriteFloat64(double value);
  void WriteBoolean(bool value) { WriteUInt8(value ? 1 : 0); }
  void WritePoint(const Point& value);        // v, then h
  void WriteRect(const Rect& value);          // top, left, bottom, right
  void WriteRGBColor(const RGBColor& value);  // red, green, blue
  // One length byte, then the characters.
  void WritePString(ConstStr255Param value);
  // A 32-bit OSType or other four-character code; in a big-endian stream its characters in order.
  void WriteOSType(OSType value) { WriteUInt32(value); }

  SInt8 ReadInt8();
  SInt16 ReadInt16();
  SInt32 ReadInt32();
  UInt8 ReadUInt8() { return UInt8(ReadInt8()); }
  UInt16 ReadUInt16() { return UInt16(ReadInt16()); }
  UInt32 ReadUInt32() { return UInt32(ReadInt32()); }
  float ReadFloat32();
  SInt64 ReadInt64();
  UInt64 ReadUInt64() { return UInt64(ReadInt64()); }
  double ReadFloat64();
  bool ReadBoolean() { return ReadUInt8() != 0; }  // any value other than 0 reads as true
  Point ReadPoint();
  Rect ReadRect();
  RGBColor ReadRGBColor();
  // Into a 256-byte buffer; the length byte says how many characters follow.
  void ReadPString(StringPtr value);
  OSType ReadOSType() { return ReadUInt32(); }

  // Bytes between the marker and the end; what a reader may still ask for.
  SInt32 GetBytesRemaining() const;
  // Copies up to count bytes at the marker without moving it; answers how many were there.
  SInt32 PeekData(void* buffer, SInt32 count);

 protected:
  // Shared marker arithmetic for subclasses: the new marker clamped to 0 to length.
  static SInt32 ResolveMarker(SInt32 offset, StreamFrom from, SInt32 marker, SInt32 length);

 private:
  void WriteOrdered(UInt64 value, int bytes);
  UInt64 ReadOrdered(int bytes);

  ByteOrder mByteOrder = ByteOrder::BigEndian;
};

// A stream over a handle's bytes. Writing past the end grows the handle; the stream owns the
// handle unless it is detached.
class LHandleStream : public LStream {
 public:
  LHandleStream();                      // a new empty handle
  explicit LHandleStream(Handle data);  // takes ownership; the marker starts at 0
  ~LHandleStream() override;

  SInt32 GetMarker() const override { return mMarker; }
  void SetMarker(SInt32 offset, StreamFrom from = StreamFrom::Start) override;
  SInt32 GetLength() const override { return mLength; }
  // Sets the handle's size; the marker is pulled back when it would lie past the new end.
  void SetLength(SInt32 length);

  OSErr PutBytes(const void* buffer, SInt32& count) override;
  OSErr GetBytes(void* buffer, SInt32& count) override;

  Handle GetDataHandle() const { return mData; }
  // Replaces the handle (disposing the old one) and rewinds.
  void SetDataHandle(Handle data);
  // Hands the handle to the caller; the stream is left empty with a new handle of its own.
  Handle DetachDataHandle();

 private:
  Handle mData = nullptr;
  SInt32 mMarker = 0;
  SInt32 mLength = 0;
};
