// A project clip as a layer's frame source: the clip's frame range first .. last are the source
// frames 0 .. count - 1, each read through the clip's frame ports into a 'BGRA' frame.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "clip/Clip.h"
#include "comp/CompNodes.h"
#include "comp/LayerStream.h"

// Finds a clip by its id; null when there is none (any more).
using ClipLookup = std::function<Clip*(const ObjectID&)>;

class ClipLayerSource : public ClipFrameSource {
 public:
  // The clip is not owned and must outlive the source.
  explicit ClipLayerSource(Clip& clip) : mClip(&clip), mID(clip.GetObjectID()) {}
  // The clip found again through `lookup` on every call, so that a clip taken out of its project
  // (and perhaps freed) gives no frames rather than a dangling one: a layer keeps its source while
  // the clip comes and goes with undo.
  ClipLayerSource(ClipLookup lookup, const ObjectID& id) : mLookup(std::move(lookup)), mID(id) {}
  // Null once a looked-up clip is gone.
  Clip* GetClip() const { return mLookup ? mLookup(mID) : mClip; }

  SInt32 GetFrameCount() const override;
  void GetFrameSize(SInt32* width, SInt32* height) const override;
  // A new frame on every call, copied from the clip's: the clip's pixels change in place when
  // painted while cached frames must stay as they were, and a clip frame may be paged out once its
  // lock is let go. Null outside the range, for a frame the clip cannot give, or for a pixel
  // format other than 32-bit 'BGRA' or ARGB.
  CompFramePtr GetClipFrame(SInt32 frame) override;
  bool GivesOwnFrames() const override { return true; }
  // Only the area's pixels are read again.
  bool CopyClipArea(SInt32 frame, CompFrame& into, const Rect& area) override;
  // The clip announces full-frame pixels; its frames are in proxy pixels.
  ChangedArea FrameAreaOf(const ChangedArea& full) const override;
  UInt32 GetChangeCount(SInt32 frame) const override;
  // A fixed clip's id as it is now (a clip's ids are renewed when it is pasted or imported).
  ObjectID GetClipID() const override { return mClip ? mClip->GetObjectID() : mID; }
  std::string GetClipName() const override;
  SInt32 GetFirstFrameNumber() const override;
  SInt32 GetShownFrameNumber() const override;
  LBroadcaster* GetFrameBroadcaster() override { return GetClip(); }
  SInt32 GetFieldDominance() const override;
  double GetPixelAspect() const override;
  Clip* GetSourceClip() const override { return GetClip(); }
  // The clip's own rate; a clip gone since runs at the composition's.
  SInt64 GetFrameDuration() const override;
  SInt64 GetTimeScale() const override;

 private:
  // The clip's frame `frame` (0 first) when the clip has it and it is 32-bit 'BGRA' or ARGB.
  GrPortPtr FramePort(Clip& clip, SInt32 frame) const;

  Clip* mClip = nullptr;
  ClipLookup mLookup;
  ObjectID mID;
};

// The frame sources of the clips a lookup finds, one per clip, made when first asked for and kept
// for as long as this lives (layers keep pointers to them).
class ClipLayerSources : public ClipResolver {
 public:
  explicit ClipLayerSources(ClipLookup lookup) : mLookup(std::move(lookup)) {}
  // Null for a clip the lookup does not find.
  ClipFrameSource* FindClip(const ObjectID& id) override;

 private:
  ClipLookup mLookup;
  std::vector<std::unique_ptr<ClipLayerSource>> mSources;
};
