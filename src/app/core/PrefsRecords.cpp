/*
 * Compares preference records and moves them to and from a stream. Write puts a leading UInt32 1
 * in front of the fields and WriteData writes the fields alone; ReadData starts at the fields, so
 * the leading number must already have been consumed. The fields carry no tags or lengths of their
 * own, so each ReadData has to take them in exactly the order and width that its WriteData uses,
 * and a change to one needs the same change in the other.
 */
#include "app/core/PrefsRecords.h"

#include "app/base/PStrings.h"
#include "app/streams/StreamReader.h"
#include "app/streams/StreamWriter.h"
#include "platform/classlib/LStream.h"

PrefsIOType::PrefsIOType(OSType type, OSType creator, const char* extension)
    : mType(type), mCreator(creator), mExtension(extension) {}

bool PrefsIOType::operator==(const PrefsIOType& o) const {
  return mType == o.mType && mCreator == o.mCreator && mExtension == o.mExtension;
}

void PrefsIOType::Write(LStream& stream, StreamWriter& writer) const {
  stream.WriteUInt32(1);
  WriteData(stream, writer);
}

void PrefsIOType::WriteData(LStream& stream, StreamWriter&) const {
  stream.WriteOSType(mType);
  stream.WriteOSType(mCreator);
  // The extension travels as a Pascal string, whose length byte allows at most 255 characters.
  Str255 extension;
  StdStringToPStr(mExtension, extension);
  stream.WritePString(extension);
}

void PrefsIOType::ReadData(LStream& stream, UInt32, StreamReader&) {
  mType = stream.ReadOSType();
  mCreator = stream.ReadOSType();
  Str255 extension;
  stream.ReadPString(extension);
  mExtension = PStrToStdString(extension);
}

// Built on the first call and kept until the program ends, so references and pointers to it stay
// valid.
const PrefsIOType& DefaultIOType() {
  static const PrefsIOType movie('MooV', 'TVOD', ".mov");
  return movie;
}

// The result points at the shared default record, not at the argument, so it may be kept after the
// argument is gone. Type, creator and extension must all match: 'MooV' and 'TVOD' with another
// extension give null.
const PrefsIOType* FindIOType(const PrefsIOType& type) {
  return type == DefaultIOType() ? &DefaultIOType() : nullptr;
}

QTSettings::QTSettings(OSType codecType, UInt32 codec, SInt16 depth, SInt32 spatialQuality,
                       SInt32 temporalQuality, SInt32 framesPerSecond, SInt32 keyFrameInterval)
    : mCodecType(codecType),
      mCodec(codec),
      mDepth(depth),
      mSpatialQuality(spatialQuality),
      mTemporalQuality(temporalQuality),
      mFramesPerSecond(framesPerSecond),
      mKeyFrameInterval(keyFrameInterval) {}

// mCodec is left out on purpose of the comparison's result: two records that differ only there are
// equal. It is not streamed either, so a record read back still equals the one written.
bool QTSettings::operator==(const QTSettings& o) const {
  return mCodecType == o.mCodecType && mDepth == o.mDepth && mSpatialQuality == o.mSpatialQuality &&
         mTemporalQuality == o.mTemporalQuality && mFramesPerSecond == o.mFramesPerSecond &&
         mKeyFrameInterval == o.mKeyFrameInterval;
}

void QTSettings::Write(LStream& stream, StreamWriter& writer) const {
  stream.WriteUInt32(1);
  WriteData(stream, writer);
}

void QTSettings::WriteData(LStream& stream, StreamWriter&) const {
  stream.WriteOSType(mCodecType);
  stream.WriteInt16(mDepth);
  stream.WriteInt32(mSpatialQuality);
  stream.WriteInt32(mTemporalQuality);
  stream.WriteInt32(mFramesPerSecond);
  stream.WriteInt32(mKeyFrameInterval);
}

void QTSettings::ReadData(LStream& stream, UInt32, StreamReader&) {
  mCodecType = stream.ReadOSType();
  // The stream holds no value for this field, and an old one would belong to the codec type that
  // was just replaced.
  mCodec = 0;
  mDepth = stream.ReadInt16();
  mSpatialQuality = stream.ReadInt32();
  mTemporalQuality = stream.ReadInt32();
  mFramesPerSecond = stream.ReadInt32();
  mKeyFrameInterval = stream.ReadInt32();
}

CompSettings::CompSettings() : mSpan(Time(0, 1000, 30000), Time(30000, 1000, 30000)) {}

bool CompSettings::operator==(const CompSettings& o) const {
  // Two empty spans are equal whatever their ends hold. An empty and a non-empty span differ, and
  // only two non-empty ones have their start and end compared.
  const bool sameSpan = mSpan.IsEmpty() == o.mSpan.IsEmpty() &&
                        (mSpan.IsEmpty() || (mSpan.GetStart() == o.mSpan.GetStart() &&
                                             mSpan.GetEnd() == o.mSpan.GetEnd()));
  // The floating-point fields are compared exactly, with no tolerance, so a value recomputed with
  // a tiny rounding difference makes the settings unequal.
  return sameSpan && mName == o.mName && mFieldRendering == o.mFieldRendering &&
         mBackground.red == o.mBackground.red && mBackground.green == o.mBackground.green &&
         mBackground.blue == o.mBackground.blue && mTransparent == o.mTransparent &&
         mShutterDuration == o.mShutterDuration && mShutterOffset == o.mShutterOffset &&
         mMotionBlurQuality == o.mMotionBlurQuality && mMotionBlurMode == o.mMotionBlurMode &&
         mFrameLeft == o.mFrameLeft && mFrameTop == o.mFrameTop && mFrameRight == o.mFrameRight &&
         mFrameBottom == o.mFrameBottom && mPixelAspect == o.mPixelAspect &&
         mFrameDuration == o.mFrameDuration && mTimeScale == o.mTimeScale && mCopied == o.mCopied;
}

void CompSettings::Write(LStream& stream, StreamWriter& writer) const {
  stream.WriteUInt32(1);
  WriteData(stream, writer);
}

// Plain values go straight to the stream, while the shutter times and the span go through the
// writer as objects; ReadData must use the reader for those same three.
void CompSettings::WriteData(LStream& stream, StreamWriter& writer) const {
  WriteStdString(stream, mName);
  stream.WriteInt32(mFieldRendering);
  stream.WriteRGBColor(mBackground);
  stream.WriteBoolean(mTransparent);
  writer.WriteObject(mShutterDuration);
  writer.WriteObject(mShutterOffset);
  stream.WriteFloat64(mMotionBlurQuality);
  stream.WriteInt32(mMotionBlurMode);
  // The edges are stored left, right, top, bottom, unlike the order in operator==. Read as left,
  // top, right, bottom, a stored 0, 720, 0, 486 would give top 720 and right 0.
  stream.WriteInt32(mFrameLeft);
  stream.WriteInt32(mFrameRight);
  stream.WriteInt32(mFrameTop);
  stream.WriteInt32(mFrameBottom);
  stream.WriteFloat64(mPixelAspect);
  stream.WriteInt64(mFrameDuration);
  stream.WriteInt64(mTimeScale);
  writer.WriteObject(mSpan);
  stream.WriteBoolean(mCopied);
}

// Fills the existing record in place, field by field, and takes no account of the number passed in
// second place.
void CompSettings::ReadData(LStream& stream, UInt32, StreamReader& reader) {
  ReadStdString(stream, mName);
  mFieldRendering = stream.ReadInt32();
  mBackground = stream.ReadRGBColor();
  mTransparent = stream.ReadBoolean();
  reader.ReadObject(mShutterDuration);
  reader.ReadObject(mShutterOffset);
  mMotionBlurQuality = stream.ReadFloat64();
  mMotionBlurMode = stream.ReadInt32();
  mFrameLeft = stream.ReadInt32();
  mFrameRight = stream.ReadInt32();
  mFrameTop = stream.ReadInt32();
  mFrameBottom = stream.ReadInt32();
  mPixelAspect = stream.ReadFloat64();
  mFrameDuration = stream.ReadInt64();
  mTimeScale = stream.ReadInt64();
  reader.ReadObject(mSpan);
  mCopied = stream.ReadBoolean();
}
