// QuickTime compression settings ('qtsc', 1): the compressor, depth, qualities and rate a movie is
// written with. Every clip holds one (its own, streamed with it); the preferences hold the
// program-wide default for new clips. The compressor component is run-time state and is not stored.
#pragma once

#include "base/streams/StreamableObject.h"
#include "platform/toolbox/MacTypes.h"

class QTSettings : public StreamableObject {
 public:
  static constexpr OSType kStreamTag = 'qtsc';
  // The most frames a second a record may hold (16.16): a movie needs a rate it can time by.
  static constexpr SInt32 kMostFramesPerSecond = 1000 << 16;
  QTSettings() = default;
  QTSettings(OSType codecType, UInt32 codec, SInt16 depth, SInt32 spatialQuality,
             SInt32 temporalQuality, SInt32 framesPerSecond, SInt32 keyFrameInterval);

  bool operator==(const QTSettings& o) const;
  bool operator!=(const QTSettings& o) const { return !(*this == o); }

  OSType GetStreamTag() const override { return kStreamTag; }
  void Write(LStream& stream, StreamWriter& writer) const override;
  void WriteData(LStream& stream, StreamWriter& writer) const override;
  // A codec type of 0, a depth QuickTime does not know, a quality outside 0 to 1024, a rate
  // outside (0, 1000] frames a second or a negative key-frame rate fail with LException -1 naming
  // the field and value; the record is then unchanged.
  void ReadData(LStream& stream, UInt32 version, StreamReader& reader) override;

  OSType mCodecType = 'rle ';
  UInt32 mCodec = 0;
  SInt16 mDepth = 32;
  SInt32 mSpatialQuality = 1024;  // lossless
  SInt32 mTemporalQuality = 0;
  SInt32 mFramesPerSecond = 1964113;  // 29.97 in 16.16
  SInt32 mKeyFrameInterval = 0;
};
