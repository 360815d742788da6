// The composition as the project holds it: identity, the owning project, name, frame bounds and
// rate, duration, pixel aspect, field rendering, motion-blur shutter, and its node graph (layers,
// background and evaluation, comp/NodeGraph.h), which shares its id and frame rectangle.
#pragma once

#include <memory>
#include <string>

#include "base/streams/ObjectID.h"
#include "base/streams/StreamableObject.h"
#include "platform/classlib/LBroadcaster.h"
#include "platform/toolbox/MacTypes.h"

class ClipResolver;
class NodeGraph;
class Project;

// Broadcast by the composition (no parameter) when its settings were changed as a whole: by the
// settings dialog, or by undoing or redoing that change.
constexpr MessageT msg_CompSettingsChanged = 17534;
// Broadcast by the composition (no parameter) when SetCurrentFrame moved its current time.
constexpr MessageT msg_CompTimeChanged = 17500;

class CompGraph : public LBroadcaster, public StreamableObject {
 public:
  ~CompGraph() override;

  const ObjectID& GetObjectID() const { return mID; }
  // Where the composition and everything in it take their ids: the project's, handed over by the
  // project that takes it in (not owned), a test's own; what has no id yet takes one now. Null:
  // none.
  void TakeIDSource(ObjectIDSource* ids);
  NodeGraph& GetNodeGraph() const { return *mNodeGraph; }
  void SetProject(Project* project) { mProject = project; }
  Project* GetProject() const { return mProject; }
  // The frame sources of its project's clips, which layers read back and clips dropped on it take;
  // handed over by the project that holds the composition, not owned; null before that.
  void SetClips(ClipResolver* clips) { mClips = clips; }
  ClipResolver* GetClips() const { return mClips; }
  const std::string& GetName() const { return mName; }
  void SetName(const std::string& name) { mName = name; }
  const Rect& GetBounds() const { return mBounds; }
  void SetBounds(const Rect& bounds);
  double GetFrameRate() const { return mFrameRate; }
  // Also sets the time base to 1000 units a frame at that rate.
  void SetFrameRate(double rate);
  // The composition's frames as a time base: frames last `frameDuration` of `timeScale` units a
  // second. Setting it rescales the shutter to the same share of a frame; -1 naming the value for
  // a duration or scale below 1.
  void GetTimeBase(SInt64* frameDuration, SInt64* timeScale) const;
  void SetTimeBase(SInt64 frameDuration, SInt64 timeScale);
  // Frames from 1 to the duration make the composition; -1 naming the value below 1.
  SInt32 GetDuration() const { return mDuration; }
  void SetDuration(SInt32 frames);
  double GetPixelAspect() const { return mPixelAspect; }
  void SetPixelAspect(double aspect) {
    mPixelAspect = aspect;
    SyncNodeGraph();
  }
  // 1 whole frames, 2 fields with the upper one first, 3 with the lower one first.
  // The node graph's, which renders by it.
  SInt32 GetFieldRendering() const;
  void SetFieldRendering(SInt32 mode);
  // 0 normal blur, 1 flow blur; quality 0 (fastest) to 1 (best). The node graph renders by these,
  // the shutter and the pixel aspect.
  SInt32 GetMotionBlurMode() const { return mBlurMode; }
  void SetMotionBlurMode(SInt32 mode) {
    mBlurMode = mode;
    SyncNodeGraph();
  }
  double GetMotionBlurQuality() const { return mBlurQuality; }
  void SetMotionBlurQuality(double quality) {
    mBlurQuality = quality;
    SyncNodeGraph();
  }
  // The shutter in units of the time base: when it opens relative to the frame's time (0 or
  // below) and how long it stays open.
  SInt64 GetShutterOffset() const { return mShutterOffset; }
  SInt64 GetShutterDuration() const { return mShutterDuration; }
  void SetShutter(SInt64 offset, SInt64 duration);
  SInt32 GetLayerCount() const;

  // The frame (1 at time 0) of the current time.
  SInt32 GetCurrentFrame() const;
  // Moves the current time to the frame and tells the listeners (msg_CompTimeChanged). A frame
  // outside 1 .. duration is no time of the composition and, like the current frame, changes
  // nothing (false).
  bool SetCurrentFrame(SInt32 frame);
  // Set while the player plays the composition's window; a change makes the next render start
  // afresh.
  bool IsPlaying() const { return mPlaying; }
  void SetPlaying(bool playing);

  // With renewIDs the composition drops its id for a fresh one from the project it joins.
  void Resolve(StreamableObject* parent, bool renewIDs) override;

 protected:
  CompGraph();
  CompGraph(LStream& stream, StreamReader& reader,
            int);  // reads nothing; the subclass does

  void WriteGraphData(LStream& stream) const;
  void ReadGraphData(LStream& stream);
  // Whether anything beyond the name, bounds and rate differs from a new composition's: only then
  // do the settings need the stream's room for them.
  bool HasOwnSettings() const;
  // Time base, duration, aspect, fields, background, blur and shutter; reading checks each.
  void WriteSettingsData(LStream& stream) const;
  void ReadSettingsData(LStream& stream);

 private:
  // The settings the node graph renders by follow the composition's.
  void SyncNodeGraph();

  std::unique_ptr<NodeGraph> mNodeGraph;
  ObjectID mID;
  Project* mProject = nullptr;
  ClipResolver* mClips = nullptr;
  std::string mName;
  Rect mBounds{0, 0, 240, 320};
  double mFrameRate = 30.0;
  SInt64 mFrameDuration = 1000, mTimeScale = 30000;
  SInt32 mDuration = 30;
  double mPixelAspect = 1.0;
  SInt32 mBlurMode = 0;
  double mBlurQuality = 0.0;
  SInt64 mShutterOffset = 0, mShutterDuration = 1000;
  bool mPlaying = false;
};

class CorvaxCompGraph : public CompGraph {
 public:
  static constexpr OSType kStreamTag = 'CxCG';
  // Version 2 adds the layer list after the composition's own fields; a composition without
  // layers is written as version 1, as before layers existed. Version 3 puts the settings between
  // the two and always has the list; it is written only for a composition with settings of its
  // own, so older programs still read the others.
  static constexpr UInt32 kStreamVersion = 3;

  // A new composition has no id until it joins a project (TakeIDSource).
  CorvaxCompGraph();
  CorvaxCompGraph(LStream& stream, StreamReader& reader);

  OSType GetStreamTag() const override { return kStreamTag; }
  void Write(LStream& stream, StreamWriter& writer) const override;
  void WriteData(LStream& stream, StreamWriter& writer) const override;
  // A non-positive or non-finite frame rate fails with LException -1; layers find their clips
  // through the installed clip resolver (comp/LayerStream.h).
  void ReadData(LStream& stream, UInt32 version, StreamReader& reader) override;

 private:
  UInt32 WrittenVersion() const;
  // Version 4 adds the timeline strip's render switches, written only when they differ from a
  // new composition's; a byte other than 0 or 1 is refused.
  bool HasRenderSwitches() const;
  void WriteRenderSwitches(LStream& stream) const;
  void ReadRenderSwitches(LStream& stream);
};
