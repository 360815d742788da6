// A project clip as a layer's frame source: the clip's frame range first .. last are the source
// frames 0 .. count - 1, each read through the clip's frame ports into a 'BGRA' frame.
#pragma once

#include "clip/Clip.h"
#include "comp/CompNodes.h"

class ClipLayerSource : public ClipFrameSource {
 public:
  // The clip is not owned and must outlive the source.
  explicit ClipLayerSource(Clip& clip) : mClip(clip) {}
  Clip& GetClip() const { return mClip; }

  SInt32 GetFrameCount() const override;
  void GetFrameSize(SInt32* width, SInt32* height) const override;
  // Null outside the range, for a frame the clip cannot give, or for a pixel format other than
  // 32-bit 'BGRA' or ARGB.
  CompFramePtr GetClipFrame(SInt32 frame) override;
  ObjectID GetClipID() const override { return mClip.GetObjectID(); }
  std::string GetClipName() const override { return mClip.GetName(); }
  SInt32 GetFirstFrameNumber() const override { return mClip.GetFrameRange().first; }
  SInt32 GetShownFrameNumber() const override { return mClip.GetCurrentFrame(); }
  LBroadcaster* GetFrameBroadcaster() override { return &mClip; }
  SInt32 GetFieldDominance() const override { return mClip.GetFieldDominance(); }
  double GetPixelAspect() const override { return mClip.GetPixelAspect(); }
  Clip* GetSourceClip() const override { return &mClip; }
  SInt64 GetFrameDuration() const override { return mClip.GetFrameDuration(); }
  SInt64 GetTimeScale() const override { return mClip.GetTimeScale(); }

 private:
  Clip& mClip;
};
