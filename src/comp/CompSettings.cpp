/*
 * Moves a composition's settings between the live composition, this record and a stream. CopyFrom
 * gathers values from both the composition and its node graph, and ApplyTo hands them back to the
 * same two objects. WriteData and ReadData are a mirrored pair that must agree field by field. The
 * frame duration and time scale tie the rest together: the shutter times and the span are built in
 * that base on the way in, and the frame count is worked out from it on the way out.
 */
#include "comp/CompSettings.h"

#include "base/PStrings.h"
#include "base/streams/StreamReader.h"
#include "base/streams/StreamWriter.h"
#include "comp/CompGraph.h"
#include "comp/NodeGraph.h"
#include "platform/classlib/LException.h"
#include "platform/classlib/LStream.h"

CompSettings::CompSettings() : mSpan(Time(0, 1000, 30000), Time(30000, 1000, 30000)) {}

bool CompSettings::operator==(const CompSettings& o) const {
  // Two empty spans count as equal whatever their end points hold; the start and end are compared
  // only when both spans are non-empty.
  const bool sameSpan = mSpan.IsEmpty() == o.mSpan.IsEmpty() &&
                        (mSpan.IsEmpty() || (mSpan.GetStart() == o.mSpan.GetStart() &&
                                             mSpan.GetEnd() == o.mSpan.GetEnd()));
  // The copied flag takes part too, so a record filled by CopyFrom differs from one with the same
  // values whose flag is still false.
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
  // The version number goes out here and not in WriteData. ReadData begins at the name, so the
  // number must already have been consumed when it is called.
  stream.WriteUInt32(1);
  WriteData(stream, writer);
}

void CompSettings::WriteData(LStream& stream, StreamWriter& writer) const {
  WriteStdString(stream, mName);
  stream.WriteInt32(mFieldRendering);
  stream.WriteRGBColor(mBackground);
  stream.WriteBoolean(mTransparent);
  writer.WriteObject(mShutterDuration);
  writer.WriteObject(mShutterOffset);
  stream.WriteFloat64(mMotionBlurQuality);
  stream.WriteInt32(mMotionBlurMode);
  stream.WriteInt32(mFrameLeft);
  // Right is written before top. All four edges have the same type, so a different order here or
  // in ReadData would compile and silently exchange them.
  stream.WriteInt32(mFrameRight);
  stream.WriteInt32(mFrameTop);
  stream.WriteInt32(mFrameBottom);
  stream.WriteFloat64(mPixelAspect);
  stream.WriteInt64(mFrameDuration);
  stream.WriteInt64(mTimeScale);
  writer.WriteObject(mSpan);
  stream.WriteBoolean(mCopied);
}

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

void CompSettings::CopyFrom(const CompGraph& composition) {
  const NodeGraph& graph = composition.GetNodeGraph();
  mName = composition.GetName();
  mFieldRendering = composition.GetFieldRendering();
  mBackground = graph.GetBackgroundColor();
  mTransparent = graph.IsBackgroundTransparent();
  mMotionBlurMode = composition.GetMotionBlurMode();
  mMotionBlurQuality = composition.GetMotionBlurQuality();
  // The time base has to be fetched before the shutter times and the span below, because each of
  // them is built from these two members.
  composition.GetTimeBase(&mFrameDuration, &mTimeScale);
  mShutterOffset = Time(composition.GetShutterOffset(), mFrameDuration, mTimeScale);
  mShutterDuration = Time(composition.GetShutterDuration(), mFrameDuration, mTimeScale);
  const Rect& b = composition.GetBounds();
  mFrameLeft = b.left;
  mFrameTop = b.top;
  mFrameRight = b.right;
  mFrameBottom = b.bottom;
  mPixelAspect = composition.GetPixelAspect();
  // Frame 1 to the last unit before frame duration + 1.
  mSpan.Set(
      Time(0, mFrameDuration, mTimeScale),
      Time(SInt64(composition.GetDuration()) * mFrameDuration - 1, mFrameDuration, mTimeScale));
  mCopied = true;
}

SInt32 CompSettings::DurationFrames() const {
  // The second test also keeps the division below from dividing by zero.
  if (mSpan.IsEmpty() || mFrameDuration < 1) return 30;
  // The end is divided in its own units, so the span has to be in the same base as mFrameDuration.
  // CopyFrom stores 10 frames of 1000 units with the end at 9999; 9999 / 1000 gives 9, and adding
  // 1 gives 10 again.
  const SInt64 frames = mSpan.GetEnd().GetValue() / mFrameDuration + 1;
  // Clamped to 1 through 0x7FFFFFFF, so the narrowing cast cannot overflow.
  return frames < 1 ? 1 : frames > 0x7FFFFFFF ? 0x7FFFFFFF : SInt32(frames);
}

void CompSettings::ApplyTo(CompGraph& composition) const {
  if (mFrameDuration < 1 || mTimeScale < 1)
    ThrowLException(kGenericError,
                    "composition settings: time base {} / {}, both at least 1 "
                    "allowed",
                    mFrameDuration, mTimeScale);
  // The record holds 32-bit edges but Rect takes 16-bit ones. Values are pinned to the limits
  // instead of wrapping: 40000 becomes 32767.
  auto edge = [](SInt32 v) { return SInt16(v < -32768 ? -32768 : v > 32767 ? 32767 : v); };
  NodeGraph& graph = composition.GetNodeGraph();
  composition.SetName(mName);
  composition.SetFieldRendering(mFieldRendering);
  graph.SetBackgroundColor(mBackground);
  graph.SetBackgroundFlag(mTransparent);
  composition.SetMotionBlurMode(mMotionBlurMode);
  composition.SetMotionBlurQuality(mMotionBlurQuality);
  composition.SetBounds(
      Rect{edge(mFrameTop), edge(mFrameLeft), edge(mFrameBottom), edge(mFrameRight)});
  composition.SetTimeBase(mFrameDuration, mTimeScale);
  // The shutter is kept in its own base; the composition counts in its frames' units.
  Time offset = mShutterOffset, open = mShutterDuration;
  // Only the local copies are converted, so the record keeps its shutter times as they were. An
  // unset time skips the conversion and its value is passed on as it stands.
  const Time base(0, mFrameDuration, mTimeScale);
  if (!offset.IsUnset()) offset.ConvertTo(base);
  if (!open.IsUnset()) open.ConvertTo(base);
  composition.SetShutter(offset.GetValue(), open.GetValue());
  composition.SetPixelAspect(mPixelAspect);
  composition.SetDuration(DurationFrames());
  graph.MarkDirty();
}
