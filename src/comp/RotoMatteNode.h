// The layer's rotospline matte: cuts the clip's frame (input 0) with the matte of the layer's
// rotosplines at the clip frame the layer shows, before the effects and the geometry, so the
// curves stay in the clip's own pixels where they are drawn. The node owns the layer's set of
// rotosplines, made on first request, and answers the set's questions about its layer.
#pragma once

#include <memory>

#include "comp/CompNode.h"
#include "roto/MultiCurves.h"

class ClipFrameSource;

class RotoMatteNode : public CompNode, public RotoLayer {
 public:
  enum : OSType { kStreamTag = 'roND' };
  RotoMatteNode();
  ~RotoMatteNode() override;

  // Made on first request for the node's layer; the ids follow the layer and its composition.
  MultiCurves& GetMultiCurves();
  // Null until the set is made.
  MultiCurves* PeekMultiCurves() const { return mCurves.get(); }
  // Puts the set in place (undo of whole-set edits) and hands back the one it replaces.
  std::unique_ptr<MultiCurves> SetMultiCurves(std::unique_ptr<MultiCurves> curves);
  // True when the set holds a curve or the settings differ from a new node's: what a stream
  // must keep.
  bool HasContent() const;

  bool GetMotionBlur() const { return mMotionBlur; }
  void SetMotionBlur(bool on) { mMotionBlur = on; }
  RotosplineMotionBlurSettings& GetMotionBlurSettings() { return mBlurSettings; }
  // The zoom of the view that shows the layer's clip, for hit tests that stay constant on screen.
  void SetViewScale(float scale) { mViewScale = scale; }

  // RotoLayer: the frame the clip shows and the clip's frames, in the clip's own numbers.
  SInt32 GetInputCurrentFrame() override;
  bool GetInputFrameRange(SInt32& first, SInt32& last) override;
  SInt32 GetInputClipDepth() override { return 32; }
  float GetInputViewScale() override { return mViewScale; }
  RotosplineMotionBlurSettings GetRotoMotionBlur() override { return mBlurSettings; }

 protected:
  CompFramePtr Render(OutputPlug& output, const Time& t, EvalContext& context) override;
  // Cut pixel by pixel: an area of the clip's frame stays where it is.
  bool MapInputArea(SInt32, ChangedArea&, const Time&) override { return true; }
  void AppendOwnKey(CacheID& id, const Time& t) override;

 private:
  void SyncOwnerIDs();
  // The clip's own frame number shown at t; -1 without a clip or before its start.
  SInt32 ClipFrameAt(const Time& t) const;
  // 'nilP' when the layer has no clip.
  ClipFrameSource& InputClip() const;

  std::unique_ptr<MultiCurves> mCurves;
  bool mMotionBlur = false;
  RotosplineMotionBlurSettings mBlurSettings;
  float mViewScale = 1.0f;
  // Counts replaced sets: a new set's stamps start again, so the key needs both.
  UInt32 mSetGeneration = 0;
};

// Finds the set's layer among the live matte nodes: the node of the layer with that id in the
// composition graph with that id. The sets the engine makes (a node's, a read layer's) take it.
RotoLayerResolver& GetCompRotoLayerResolver();
