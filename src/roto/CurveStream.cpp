// The stream records of rotosplines, big-endian. Curve record, version 7: version (i32), name
// (length byte and text), colour (the three 16-bit components as 6 raw bytes, each low byte
// first), selected, visible, a reserved byte, closed (u8 each), matte mode (i32), a reserved byte,
// feather mode, feather (i32 each), motion blur (u8), three reserved i32, the key count (i32) and
// the key blocks, then the 'canT' option (u8, from version 6), spline type (i32, from 6) and
// locked (u8, from 7).
//
// Key block: frame (i32), ease in, ease out (f32 each), interpolation (i32, from version 2), shown
// (u8, from 3), four reserved f32 (from 4), Bezier easing x, y and slope (f32 each, from 5), the
// point count (i32) and the point records.
//
// Point record, version 2 (38 bytes): 'vers', 2 (i32), anchor, in-handle and out-handle (x, y f32
// each), smooth, selected (u8 each), weight (f32). Version 1 (28 bytes, no tag): the six
// coordinates, smooth, selected and a 16-bit field that is skipped; the weight is 1.
#include <algorithm>
#include <cstring>
#include <memory>

#include "platform/classlib/LException.h"
#include "platform/classlib/LStream.h"
#include "roto/CurveClass.h"
#include "roto/RotosplineMotionBlurSettings.h"

namespace {

constexpr UInt32 kVersTag = 'vers';
constexpr SInt32 kPointVersion = 2;
constexpr SInt32 kPointRecordV1Bytes = 28;  // the least a point that reads can take

// The bytes of a key block before its points, by record version, and the point count.
SInt32 KeyBlockBytes(SInt32 version) {
  SInt32 bytes = 4 + 4 + 4;
  if (version >= 2) bytes += 4;
  if (version >= 3) bytes += 1;
  if (version >= 4) bytes += 16;
  if (version >= 5) bytes += 12;
  return bytes + 4;
}

// The colour's components in memory order, each low byte first: the record keeps them raw.
void WriteRawColor(LStream& s, const RGBColor& c) {
  const UInt16 parts[3] = {c.red, c.green, c.blue};
  UInt8 bytes[6];
  for (int i = 0; i < 3; ++i) {
    bytes[2 * i] = UInt8(parts[i] & 0xFF);
    bytes[2 * i + 1] = UInt8(parts[i] >> 8);
  }
  s.WriteBlock(bytes, 6);
}

RGBColor ReadRawColor(LStream& s) {
  UInt8 b[6];
  s.ReadBlock(b, 6);
  return RGBColor{UInt16(b[0] | b[1] << 8), UInt16(b[2] | b[3] << 8), UInt16(b[4] | b[5] << 8)};
}

float BitsAsFloat(UInt32 bits) {
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

}  // namespace

void CurvePoint::Write(LStream& s) const {
  s.WriteOSType(kVersTag);
  s.WriteInt32(kPointVersion);
  s.WriteFloat32(anchor.x);
  s.WriteFloat32(anchor.y);
  s.WriteFloat32(inHandle.x);
  s.WriteFloat32(inHandle.y);
  s.WriteFloat32(outHandle.x);
  s.WriteFloat32(outHandle.y);
  s.WriteUInt8(smooth);
  s.WriteUInt8(selected);
  s.WriteFloat32(weight);
}

bool CurvePoint::Read(LStream& s) {
  const UInt32 first = s.ReadUInt32();
  if (first != kVersTag) {
    // Untagged: the word was the anchor's x of a version 1 record.
    anchor.x = BitsAsFloat(first);
    anchor.y = s.ReadFloat32();
    inHandle.x = s.ReadFloat32();
    inHandle.y = s.ReadFloat32();
    outHandle.x = s.ReadFloat32();
    outHandle.y = s.ReadFloat32();
    smooth = s.ReadUInt8();
    selected = s.ReadUInt8();
    s.ReadInt16();
    weight = 1.0f;
    return true;
  }
  const SInt32 version = s.ReadInt32();
  // Tagged records below version 2 were never written; they are read as version 2.
  if (version > kPointVersion) return false;
  anchor.x = s.ReadFloat32();
  anchor.y = s.ReadFloat32();
  inHandle.x = s.ReadFloat32();
  inHandle.y = s.ReadFloat32();
  outHandle.x = s.ReadFloat32();
  outHandle.y = s.ReadFloat32();
  smooth = s.ReadUInt8();
  selected = s.ReadUInt8();
  weight = s.ReadFloat32();
  return true;
}

void CurveClass::Write(LStream& s) const {
  s.WriteInt32(kStreamVersion);
  s.WritePString(mName);
  WriteRawColor(s, mColor);
  s.WriteUInt8(mSelected);
  s.WriteUInt8(mVisible);
  s.WriteUInt8(mReservedByte1);
  s.WriteUInt8(mClosed);
  s.WriteInt32(mMatteMode);
  s.WriteUInt8(mReservedByte2);
  s.WriteInt32(mFeatherMode);
  s.WriteInt32(mFeather);
  s.WriteUInt8(mMotionBlur);
  for (SInt32 r : mReserved) s.WriteInt32(r);
  s.WriteInt32(SInt32(mKeys.size()));
  for (const CurveKeyFrame& k : mKeys) {
    s.WriteInt32(k.frame);
    s.WriteFloat32(k.easeIn);
    s.WriteFloat32(k.easeOut);
    s.WriteInt32(k.interpolation);
    s.WriteUInt8(k.shown);
    for (float r : k.reserved) s.WriteFloat32(r);
    s.WriteFloat32(k.bezierX);
    s.WriteFloat32(k.bezierY);
    s.WriteFloat32(k.bezierSlope);
    s.WriteInt32(SInt32(k.points->size()));
    for (const CurvePoint& p : *k.points) p.Write(s);
  }
  s.WriteUInt8(mOptionCanT);
  s.WriteInt32(mSplineType);
  s.WriteUInt8(mLocked);
}

SInt16 CurveClass::Read(LStream& s, std::string* why) {
  const SInt32 version = s.ReadInt32();
  if (version > kStreamVersion) return kNewerRecord;
  s.ReadPString(mName);
  mColor = ReadRawColor(s);
  mSelected = s.ReadUInt8();
  mVisible = s.ReadUInt8();
  mReservedByte1 = s.ReadUInt8();
  mClosed = s.ReadUInt8();
  mMatteMode = s.ReadInt32();
  mReservedByte2 = s.ReadUInt8();
  mFeatherMode = s.ReadInt32();
  mFeather = s.ReadInt32();
  // The feather sizes the box filter's window, so a damaged amount must not reach it.
  if (mFeather < 0 || mFeather > kMaxFeather)
    ThrowLException(kGenericError, "rotospline: feather {} pixels, 0 to {} allowed", mFeather,
                    kMaxFeather);
  mMotionBlur = s.ReadUInt8();
  for (SInt32& r : mReserved) r = s.ReadInt32();
  const SInt32 keyCount = s.ReadInt32();
  const SInt64 keyBytes = KeyBlockBytes(version);
  if (keyCount < 0 || SInt64(keyCount) * keyBytes > s.GetBytesRemaining())
    ThrowLException(kGenericError, "rotospline: key count {}, {} bytes left", keyCount,
                    s.GetBytesRemaining());
  for (SInt32 i = 0; i < keyCount; ++i) {
    CurveKeyFrame key = CurveKeyFrame::At(0);
    key.frame = s.ReadInt32();
    key.easeIn = s.ReadFloat32();
    key.easeOut = s.ReadFloat32();
    if (version >= 2) {
      key.interpolation = s.ReadInt32();
      if (key.interpolation < 0 || key.interpolation >= kInterpolationCodes)
        key.interpolation = kInterpolateLinear;
    }
    key.shown = version >= 3 ? s.ReadUInt8() : 1;
    if (version >= 4)
      for (float& r : key.reserved) r = s.ReadFloat32();
    if (version >= 5) {
      key.bezierX = s.ReadFloat32();
      key.bezierY = s.ReadFloat32();
      key.bezierSlope = s.ReadFloat32();
    }
    key.selected = 0;
    std::unique_ptr<CurvePointList> points(new CurvePointList);
    try {
      const SInt32 pointCount = s.ReadInt32();
      if (pointCount < 0 ||
          SInt64(pointCount) * kPointRecordV1Bytes > SInt64(s.GetBytesRemaining()))
        ThrowLException(kGenericError, "rotospline: key at frame {}: point count {}, {} bytes left",
                        key.frame, pointCount, s.GetBytesRemaining());
      points->reserve(size_t(pointCount));
      for (SInt32 p = 0; p < pointCount; ++p) {
        CurvePoint point{};
        if (!point.Read(s)) {
          if (why) *why = "rotospline: point record of a newer version";
          return kNewerRecord;
        }
        points->push_back(point);
      }
      // Keys are unique by frame: a second key on one would shadow the first.
      if (pointCount != 0 && HasKeyAt(key.frame))
        ThrowLException(kGenericError, "rotospline: two keys at frame {}", key.frame);
    } catch (const LException& e) {
      if (why) *why = e.what();
      return SInt16(e.GetErrorCode() != 0 ? e.GetErrorCode() : kGenericError);
    } catch (...) {
      if (why) why->clear();
      return kGenericError;
    }
    if (points->empty()) continue;  // a key without points is dropped
    key.points = points.get();
    InsertSorted(key);
    points.release();
  }
  if (version >= 6) {
    mOptionCanT = s.ReadUInt8();
    mSplineType = s.ReadInt32();
  } else {
    mOptionCanT = 0;
    mSplineType = kSplineBezier;
  }
  mLocked = version >= 7 ? s.ReadUInt8() : 0;
  // A shape of fewer than two points is open whatever the record says.
  if (!mKeys.empty() && mKeys.front().points->size() < 2) mClosed = 0;
  return 0;
}

void RotosplineMotionBlurSettings::Write(LStream& s) const {
  s.WriteInt32(kStreamVersion);
  s.WriteUInt8(enabled);
  s.WriteInt32(shutterAngle);
  s.WriteInt32(startAngle);
  s.WriteInt32(sampleCount);
  s.WriteUInt8(automaticCount);
  s.WriteFloat32(sampleMultiplier);
}

bool RotosplineMotionBlurSettings::Read(LStream& s) {
  const SInt32 version = s.ReadInt32();
  if (version > kStreamVersion) return false;
  // All six fields are read before any is kept, so a short record leaves this one whole.
  RotosplineMotionBlurSettings r;
  r.enabled = s.ReadUInt8();
  r.shutterAngle = s.ReadInt32();
  r.startAngle = s.ReadInt32();
  r.sampleCount = s.ReadInt32();
  r.automaticCount = s.ReadUInt8();
  r.sampleMultiplier = s.ReadFloat32();
  *this = r;
  return true;
}
