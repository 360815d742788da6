/*
 * Keeps a composition's settings, hands them to the node graph it owns, and streams both in
 * versions 1 to 4. Most settings are held here and copied one way into the graph by SyncNodeGraph,
 * so a change to a copied field reaches the graph only with the next sync. Field rendering,
 * background and render switches have no copy here: they are read from and set on the graph
 * directly. Writing picks the version from what differs from the defaults, and reading takes the
 * same parts in the same order.
 */
#include "comp/CompGraph.h"

#include <algorithm>
#include <cmath>

#include "base/PStrings.h"
#include "base/streams/StreamContext.h"
#include "base/streams/StreamReader.h"
#include "base/streams/StreamWriter.h"
#include "comp/LayerStream.h"
#include "comp/NodeGraph.h"
#include "platform/classlib/LException.h"
#include "platform/classlib/LStream.h"

CompGraph::CompGraph() : mNodeGraph(std::make_unique<NodeGraph>()) { SyncNodeGraph(); }

// Reads nothing: the stream stays where it is for the derived constructor, which reads once this
// base and its graph exist.
CompGraph::CompGraph(LStream&, StreamReader&, int) : mNodeGraph(std::make_unique<NodeGraph>()) {
  SyncNodeGraph();
}

CompGraph::~CompGraph() = default;

// Copies the whole set each time, whichever field changed. mDuration is not part of it, which is
// why SetDuration does without a sync.
void CompGraph::SyncNodeGraph() {
  mNodeGraph->SetComposition(this);
  mNodeGraph->SetObjectID(mID);
  mNodeGraph->SetCompRect({mBounds.top, mBounds.left, mBounds.bottom, mBounds.right});
  mNodeGraph->SetPixelAspect(mPixelAspect);
  // The graph counts frames, and keys and layers take new times, in the composition's own base.
  mNodeGraph->SetTimeBase(mFrameDuration, mTimeScale);
  NodeGraph::MotionBlur blur;
  blur.offset = mShutterOffset;
  blur.duration = mShutterDuration;
  blur.frameDuration = mFrameDuration;
  blur.quality = mBlurQuality;
  blur.mode = mBlurMode;
  mNodeGraph->SetMotionBlur(blur);
}

void CompGraph::SetBounds(const Rect& bounds) {
  mBounds = bounds;
  SyncNodeGraph();
}

SInt32 CompGraph::GetFieldRendering() const { return mNodeGraph->GetFieldMode(); }

void CompGraph::SetFieldRendering(SInt32 mode) { mNodeGraph->SetFieldMode(mode); }

SInt32 CompGraph::GetLayerCount() const { return mNodeGraph->GetLayerCount(); }

SInt32 CompGraph::GetCurrentFrame() const {
  return mNodeGraph->TimeToFrame(mNodeGraph->GetCurrentTime());
}

// Frames count from 1 to mDuration inclusive: with a duration of 30, frame 30 is taken and 31
// refused. A refused or already current frame returns false and sends no message. The time is set
// before the broadcast, so a listener asking for the current frame gets the new one.
bool CompGraph::SetCurrentFrame(SInt32 frame) {
  if (frame < 1 || frame > mDuration || frame == GetCurrentFrame()) return false;
  mNodeGraph->SetCurrentTime(mNodeGraph->FrameToTime(frame));
  BroadcastMessage(msg_CompTimeChanged, nullptr);
  return true;
}

void CompGraph::SetPlaying(bool playing) {
  if (playing == mPlaying) return;
  mPlaying = playing;
  mNodeGraph->MarkDirty();
}

// A rate becomes a base of 1000 over the rounded rate times 1000: 29.97 gives 1000 / 29970, and
// 23.9764 gives 1000 / 23976 while mFrameRate stays 23.9764. The scale is held to at least 1, as
// 0.0001 would round to 0 and SetTimeBase would throw. A rate outside the tested range is stored
// but leaves the time base as it was.
void CompGraph::SetFrameRate(double rate) {
  mFrameRate = rate;
  if (std::isfinite(rate) && rate > 0 && rate < 1e6)
    SetTimeBase(1000, std::max<SInt64>(1, std::llround(rate * 1000.0)));
  mFrameRate = rate;  // as given, also when the base rounds it
}

void CompGraph::GetTimeBase(SInt64* frameDuration, SInt64* timeScale) const {
  *frameDuration = mFrameDuration;
  *timeScale = mTimeScale;
}

void CompGraph::SetTimeBase(SInt64 frameDuration, SInt64 timeScale) {
  if (frameDuration < 1 || timeScale < 1)
    ThrowLException(kGenericError, "composition: time base {} / {}, both at least 1 allowed",
                    frameDuration, timeScale);
  // The shutter keeps its share of a frame (degrees in the settings dialog).
  if (frameDuration != mFrameDuration) {
    // Must run before mFrameDuration is replaced below, as it needs the old value. Multiplying
    // first keeps the fraction: a shutter of 500 in a frame of 1000 becomes 250 in a frame of 500,
    // where dividing first would give 0.
    mShutterOffset = mShutterOffset * frameDuration / mFrameDuration;
    mShutterDuration = mShutterDuration * frameDuration / mFrameDuration;
  }
  mFrameDuration = frameDuration;
  mTimeScale = timeScale;
  mFrameRate = double(timeScale) / double(frameDuration);
  SyncNodeGraph();
}

void CompGraph::SetDuration(SInt32 frames) {
  if (frames < 1)
    ThrowLException(kGenericError, "composition: duration {} frames, at least 1 allowed", frames);
  mDuration = frames;
}

// Both values are in the units of mFrameDuration, so a duration equal to it keeps the shutter open
// for one whole frame.
void CompGraph::SetShutter(SInt64 offset, SInt64 duration) {
  mShutterOffset = offset;
  mShutterDuration = duration;
  SyncNodeGraph();
}

// True when something would be lost without the settings block, which makes WrittenVersion choose
// at least 3. The values compared here must stay equal to those a new composition starts with.
bool CompGraph::HasOwnSettings() const {
  const RGBColor& c = mNodeGraph->GetBackgroundColor();
  // The base counts as default when it is the one SetFrameRate derives from the rate, since the
  // graph data carries the rate alone. 1000 / 29970 at 29.97 passes; 1001 / 30000 does not and
  // needs the settings block.
  const bool defaultBase = mFrameDuration == 1000 && std::isfinite(mFrameRate) && mFrameRate > 0 &&
                           mFrameRate < 1e6 && mTimeScale == std::llround(mFrameRate * 1000.0);
  return !defaultBase || mDuration != 30 || mPixelAspect != 1.0 || GetFieldRendering() != 1 ||
         mBlurMode != 0 || mBlurQuality != 0.0 || mShutterOffset != 0 ||
         mShutterDuration != mFrameDuration || mNodeGraph->IsBackgroundTransparent() ||
         c.red != 0 || c.green != 0 || c.blue != 0;
}

// With renewIDs the ID is emptied, so that a later TakeIDSource issues a new one.
void CompGraph::Resolve(StreamableObject*, bool renewIDs) {
  if (renewIDs) mID = ObjectID();
  SyncNodeGraph();
}

// The ID is issued before the sync so that the graph gets it too. A null source issues nothing and
// is passed on to the graph.
void CompGraph::TakeIDSource(ObjectIDSource* ids) {
  if (ids != nullptr) ids->IssueIfMissing(&mID);
  SyncNodeGraph();
  mNodeGraph->SetIDSource(ids);
}

// id, name, bounds, frame rate.
void CompGraph::WriteGraphData(LStream& stream) const {
  mID.Write(&stream);
  WriteStdString(stream, mName);
  stream.WriteRect(mBounds);
  stream.WriteFloat64(mFrameRate);
}

void CompGraph::ReadGraphData(LStream& stream) {
  mID.Read(&stream);
  ReadStdString(stream, mName);
  mBounds = stream.ReadRect();
  const double rate = stream.ReadFloat64();
  // Needed although SetFrameRate follows: that one syncs only when it takes the rate as a base,
  // and a rate of 1e6 or more passes the check below without doing so.
  SyncNodeGraph();
  if (!std::isfinite(rate) || rate <= 0)
    ThrowLException(kGenericError,
                    "composition stream: frame rate {}, a finite number above 0 allowed", rate);
  SetFrameRate(rate);
}

// Frame duration, time scale, duration, pixel aspect, field rendering, background colour and
// flag, blur mode and quality, shutter offset and duration.
void CompGraph::WriteSettingsData(LStream& stream) const {
  stream.WriteInt64(mFrameDuration);
  stream.WriteInt64(mTimeScale);
  stream.WriteInt32(mDuration);
  stream.WriteFloat64(mPixelAspect);
  stream.WriteInt32(GetFieldRendering());
  stream.WriteRGBColor(mNodeGraph->GetBackgroundColor());
  stream.WriteBoolean(mNodeGraph->IsBackgroundTransparent());
  stream.WriteInt32(mBlurMode);
  stream.WriteFloat64(mBlurQuality);
  stream.WriteInt64(mShutterOffset);
  stream.WriteInt64(mShutterDuration);
}

// Everything is read and checked in locals first, so a refused value throws before any setting has
// changed.
void CompGraph::ReadSettingsData(LStream& stream) {
  const SInt64 frameDuration = stream.ReadInt64();
  const SInt64 timeScale = stream.ReadInt64();
  const SInt32 duration = stream.ReadInt32();
  const double aspect = stream.ReadFloat64();
  const SInt32 fields = stream.ReadInt32();
  const RGBColor background = stream.ReadRGBColor();
  const bool transparent = stream.ReadBoolean();
  const SInt32 blurMode = stream.ReadInt32();
  const double quality = stream.ReadFloat64();
  const SInt64 offset = stream.ReadInt64();
  const SInt64 open = stream.ReadInt64();
  const char* kWhat = "composition stream";
  if (frameDuration < 1 || timeScale < 1)
    ThrowLException(kGenericError, "{}: time base {} / {}, both at least 1 allowed", kWhat,
                    frameDuration, timeScale);
  if (duration < 1)
    ThrowLException(kGenericError, "{}: duration {} frames, at least 1 allowed", kWhat, duration);
  if (!std::isfinite(aspect) || aspect <= 0)
    ThrowLException(kGenericError, "{}: pixel aspect {}, a finite number above 0 allowed", kWhat,
                    aspect);
  if (fields < 1 || fields > 3)
    ThrowLException(kGenericError, "{}: field rendering {}, 1 to 3 allowed", kWhat, fields);
  if (blurMode < 0 || blurMode > 1)
    ThrowLException(kGenericError, "{}: motion blur mode {}, 0 or 1 allowed", kWhat, blurMode);
  // Written as a negated range so that NaN, which fails both comparisons, is refused too.
  if (!(quality >= 0 && quality <= 1))
    ThrowLException(kGenericError, "{}: motion blur quality {}, 0 to 1 allowed", kWhat, quality);
  if (offset > 0 || open < 0)
    ThrowLException(kGenericError,
                    "{}: shutter offset {} and duration {}, offset 0 or below and duration 0 or "
                    "above allowed",
                    kWhat, offset, open);
  // Assigned directly, as SetTimeBase would replace the rate that ReadGraphData took from the
  // stream with the quotient of the base.
  mFrameDuration = frameDuration;
  mTimeScale = timeScale;
  mDuration = duration;
  mPixelAspect = aspect;
  SetFieldRendering(fields);
  mNodeGraph->SetBackgroundColor(background);
  mNodeGraph->SetBackgroundFlag(transparent);
  mBlurMode = blurMode;
  mBlurQuality = quality;
  mShutterOffset = offset;
  mShutterDuration = open;
  SyncNodeGraph();
}

CorvaxCompGraph::CorvaxCompGraph() = default;

CorvaxCompGraph::CorvaxCompGraph(LStream& stream, StreamReader& reader)
    : CompGraph(stream, reader, 0) {
  Read(stream, reader);
}

namespace {
// The strip's render switches as a new composition has them.
constexpr bool kDefaultRenderSwitches[NodeGraph::kRenderSwitchCount] = {false, false, false,
                                                                        true,  false, false};
}  // namespace

bool CorvaxCompGraph::HasRenderSwitches() const {
  for (int i = 0; i < NodeGraph::kRenderSwitchCount; ++i)
    if (GetNodeGraph().GetRenderSwitch(NodeGraph::RenderSwitch(i)) != kDefaultRenderSwitches[i])
      return true;
  return false;
}

// The render switches in their order, a byte each.
void CorvaxCompGraph::WriteRenderSwitches(LStream& stream) const {
  for (int i = 0; i < NodeGraph::kRenderSwitchCount; ++i)
    stream.WriteUInt8(GetNodeGraph().GetRenderSwitch(NodeGraph::RenderSwitch(i)) ? 1 : 0);
}

void CorvaxCompGraph::ReadRenderSwitches(LStream& stream) {
  // All bytes are checked before the first switch is set, so a bad one leaves the graph's switches
  // as they were.
  bool switches[NodeGraph::kRenderSwitchCount];
  for (int i = 0; i < NodeGraph::kRenderSwitchCount; ++i) {
    const UInt8 byte = stream.ReadUInt8();
    if (byte > 1)
      ThrowLException(kGenericError,
                      "composition stream: render switch {} value {}, 0 or 1 allowed", i + 1,
                      int(byte));
    switches[i] = byte != 0;
  }
  for (int i = 0; i < NodeGraph::kRenderSwitchCount; ++i)
    GetNodeGraph().SetRenderSwitch(NodeGraph::RenderSwitch(i), switches[i]);
}

// The highest need is tested first, because a version includes the parts of those below it. A
// composition without layers but with a duration of 60 gets 3, and its empty layer list is written
// as well.
UInt32 CorvaxCompGraph::WrittenVersion() const {
  if (HasRenderSwitches()) return 4;
  if (HasOwnSettings()) return 3;
  return GetLayerCount() > 0 ? 2 : 1;
}

void CorvaxCompGraph::Write(LStream& stream, StreamWriter& writer) const {
  stream.WriteUInt32(WrittenVersion());
  WriteData(stream, writer);
}

// Works out the version again instead of taking it, so the composition must not change between
// writing the number and this call.
void CorvaxCompGraph::WriteData(LStream& stream, StreamWriter& writer) const {
  const UInt32 version = WrittenVersion();
  WriteGraphData(stream);
  if (version >= 3) WriteSettingsData(stream);
  if (version >= 4) WriteRenderSwitches(stream);
  if (version >= 2) writer.WriteObject(LayerList(GetNodeGraph()));
}

// Must mirror the order in WriteData. The settings come after the graph data because they
// overwrite the base and shutter that its frame rate has just set, and the layers come last, when
// the graph already has its final time base.
void CorvaxCompGraph::ReadData(LStream& stream, UInt32 version, StreamReader& reader) {
  ReadGraphData(stream);
  if (version >= 3) ReadSettingsData(stream);
  if (version >= 4) ReadRenderSwitches(stream);
  if (version >= 2) {
    // A composition read from a file meets its project only once read: until then the sources
    // of the project it is read into stand in.
    ClipResolver* clips =
        GetClips() ? GetClips() : FindInContext<ClipResolver>(reader.GetContext());
    LayerList layers(GetNodeGraph(), clips);
    reader.ReadObject(layers);
  }
}
