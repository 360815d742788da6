#include "clip/QTSettings.h"

#include "platform/classlib/LException.h"
#include "platform/classlib/LStream.h"

namespace {

// QuickTime's depths: 1 to 32 bits of colour, 33 to 40 the grey ones.
constexpr SInt16 kDepths[] = {1, 2, 4, 8, 16, 24, 32, 33, 34, 36, 40};
constexpr SInt32 kMostQuality = 1024;  // codecLosslessQuality

}  // namespace

QTSettings::QTSettings(OSType codecType, UInt32 codec, SInt16 depth, SInt32 spatialQuality,
                       SInt32 temporalQuality, SInt32 framesPerSecond, SInt32 keyFrameInterval)
    : mCodecType(codecType),
      mCodec(codec),
      mDepth(depth),
      mSpatialQuality(spatialQuality),
      mTemporalQuality(temporalQuality),
      mFramesPerSecond(framesPerSecond),
      mKeyFrameInterval(keyFrameInterval) {}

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
  const OSType codecType = stream.ReadOSType();
  const SInt16 depth = stream.ReadInt16();
  const SInt32 spatial = stream.ReadInt32();
  const SInt32 temporal = stream.ReadInt32();
  const SInt32 rate = stream.ReadInt32();
  const SInt32 keyFrames = stream.ReadInt32();
  if (codecType == 0)
    ThrowLException(kGenericError,
                    "compression settings: codec type 0, a four-character code "
                    "allowed");
  bool knownDepth = false;
  for (SInt16 d : kDepths) knownDepth = knownDepth || d == depth;
  if (!knownDepth)
    ThrowLException(
        kGenericError,
        "compression settings: depth {}, 1, 2, 4, 8, 16, 24, 32, 33, 34, 36 or 40 allowed", depth);
  if (spatial < 0 || spatial > kMostQuality)
    ThrowLException(kGenericError, "compression settings: spatial quality {}, 0 to {} allowed",
                    spatial, kMostQuality);
  if (temporal < 0 || temporal > kMostQuality)
    ThrowLException(kGenericError, "compression settings: temporal quality {}, 0 to {} allowed",
                    temporal, kMostQuality);
  if (rate <= 0 || rate > kMostFramesPerSecond)
    ThrowLException(kGenericError,
                    "compression settings: frame rate {} (16.16), above 0 and at most {} allowed",
                    rate, kMostFramesPerSecond);
  if (keyFrames < 0)
    ThrowLException(kGenericError, "compression settings: key-frame rate {}, 0 or more allowed",
                    keyFrames);
  mCodecType = codecType;
  mCodec = 0;
  mDepth = depth;
  mSpatialQuality = spatial;
  mTemporalQuality = temporal;
  mFramesPerSecond = rate;
  mKeyFrameInterval = keyFrames;
}
