// Every setting of a composition that a user sets, as a record of its own ('cmps', 1): what the
// settings dialog's undo step keeps before and after, and what the application keeps as the
// settings of the next new composition (the preferences save it).
#pragma once

#include <string>

#include "anim/Range.h"
#include "anim/Time.h"
#include "base/streams/StreamableObject.h"
#include "platform/toolbox/MacTypes.h"

class CompGraph;

class CompSettings : public StreamableObject {
 public:
  static constexpr OSType kStreamTag = 'cmps';
  CompSettings();

  bool operator==(const CompSettings& o) const;

  // Takes every setting of the composition and sets the copied flag.
  void CopyFrom(const CompGraph& composition);
  // Gives the composition every setting; what the composition refuses (a time base or duration
  // below 1) throws -1 before anything changed.
  void ApplyTo(CompGraph& composition) const;
  // The duration in frames the span covers in the record's time base: the frame (from 1) of its
  // end; 30 for an empty span.
  SInt32 DurationFrames() const;

  OSType GetStreamTag() const override { return kStreamTag; }
  void Write(LStream& stream, StreamWriter& writer) const override;
  // The frame rectangle goes left, right, top, bottom.
  void WriteData(LStream& stream, StreamWriter& writer) const override;
  // Every version reads the same sequence.
  void ReadData(LStream& stream, UInt32 version, StreamReader& reader) override;

  std::string mName;
  SInt32 mFieldRendering = 1;
  RGBColor mBackground{0, 0, 0};
  bool mTransparent = false;
  Time mShutterDuration{1000, 1000, 30000};
  Time mShutterOffset{0, 1000, 30000};
  double mMotionBlurQuality = 0;
  SInt32 mMotionBlurMode = 0;
  SInt32 mFrameLeft = 0, mFrameTop = 0, mFrameRight = 0, mFrameBottom = 0;
  double mPixelAspect = 1.0;
  SInt64 mFrameDuration = 1000;
  SInt64 mTimeScale = 30000;
  Range<Time> mSpan;
  bool mCopied = false;
};
