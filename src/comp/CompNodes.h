// The node classes of a layer's chain: the input node that brings a clip's frames in, the
// geometry node that places and turns the layer, the channel matte that cuts it with another
// image, and the combine node that puts it over the layers below. Each renders through the pixel
// engines; the base class does the rest (keys, cache, pass-through).
#pragma once

#include <string>

#include "anim/KeyframedParameter.h"
#include "comp/CompNode.h"
#include "pixel/common/PixelMatrix.h"
#include "platform/classlib/LBroadcaster.h"

// Where an input node's frames come from: the clip, seen headless.
class ClipFrameSource {
 public:
  virtual ~ClipFrameSource();
  // Frames 0 .. count - 1.
  virtual SInt32 GetFrameCount() const = 0;
  virtual void GetFrameSize(SInt32* width, SInt32* height) const = 0;
  // Null when the clip has no such frame; the frame is shared, never changed.
  virtual CompFramePtr GetClipFrame(SInt32 frame) = 0;
  // What tells this clip's frames apart from every other clip's in cache keys.
  virtual ObjectID GetClipID() const = 0;
  // Changes when a frame's pixels change (painting), so old keys stop matching.
  virtual UInt32 GetChangeCount(SInt32) const { return 0; }
  // The name a layer made from the clip takes.
  virtual std::string GetClipName() const { return std::string(); }
  // The clip's own number of frame 0 (rotosplines key the clip's numbers), and the frame its
  // views show in those numbers, -1 when it has none.
  virtual SInt32 GetFirstFrameNumber() const { return 0; }
  virtual SInt32 GetShownFrameNumber() const { return -1; }
  // What announces the clip's shown frame (msg_ClipFollowFrame); null for a source without one.
  virtual LBroadcaster* GetFrameBroadcaster() { return nullptr; }
};

// The clip's frame its views show, with a pointer to the frame number (SInt32) in the clip's
// numbers (the clip's own msg_ClipFollowFrame).
enum : MessageT { msg_SourceFrameShown = 9905 };

// Listens to its clip: a shown frame (msg_SourceFrameShown) moves the composition's current time
// to where that frame shows, when the node's layer is in a composition.
class FilmInputNode : public CompNode, public LListener {
 public:
  enum : OSType { kStreamTag = 'fmND' };
  // The source is not owned.
  explicit FilmInputNode(ClipFrameSource* source = nullptr);

  void SetClip(ClipFrameSource* source);
  ClipFrameSource* GetClip() const { return mSource; }
  // The composition time the clip's first frame shows at.
  void SetSourceOffset(const Time& offset) { mOffset = offset; }
  const Time& GetSourceOffset() const { return mOffset; }
  // The frame shown at t, in the composition's frames since the offset (for a still, every one
  // of them shows its one frame); -1 before it.
  SInt32 TimeToSourceFrame(const Time& t) const;
  // The composition frame (1 at time 0) that shows the clip's frame number `frame`.
  SInt32 SourceFrameToCompFrame(SInt32 frame) const;
  // The time the clip's frame (0 first) shows at.
  Time SourceFrameToTime(SInt32 frame) const;

  // The layer's in and out points as the clip's frames (0 first) it shows first and last; out
  // is -1 while the layer runs to the clip's end, so an untrimmed layer follows its clip's length.
  SInt32 GetTrimIn() const { return mTrimIn; }
  SInt32 GetTrimOut() const { return mTrimOut; }
  bool IsTrimmed() const { return mTrimIn != 0 || mTrimOut != -1; }
  // Cut to the clip: in within its frames, out from in to its last frame (its last kept as -1).
  // Without a clip of frames the layer is untrimmed.
  void SetTrim(SInt32 in, SInt32 out);
  // How many composition frames from the offset the layer can show: the clip's frames, or for a
  // still (a clip of one frame) the composition's duration, so that the still lasts as long as
  // the composition. A still outside a composition counts its one frame.
  SInt32 GetSpanFrameCount() const;
  // Whether the layer shows the clip's frame (-1, before the clip, is never shown).
  bool ShowsSourceFrame(SInt32 frame) const {
    return frame >= mTrimIn && (mTrimOut < 0 || frame <= mTrimOut);
  }
  void ListenToMessage(MessageT message, void* ioParam) override;

 protected:
  CompFramePtr Render(OutputPlug& output, const Time& t, EvalContext& context) override;
  void AppendOwnKey(CacheID& id, const Time& t) override;

 private:
  ClipFrameSource* mSource = nullptr;
  LBroadcaster* mSourceBroadcaster = nullptr;  // what it listens to; null once that died
  Time mOffset{0, 1000, 30000};
  SInt32 mTrimIn = 0, mTrimOut = -1;
};

// Places the layer: its anchor point (in percent of the layer's own frame) goes to the position (in
// percent of the composition frame), and the layer turns by the rotation in degrees and scales
// (a pair of factors, 1 unscaled, kept in proportion while locked) about that anchor, with motion
// blur over the composition's shutter when switched on.
class GeometryNode : public CompNode {
 public:
  enum : OSType { kStreamTag = 'geND' };
  GeometryNode();

  KeyframedParameter& GetPositionParameter() const { return *mPosition; }
  KeyframedParameter& GetRotationParameter() const { return *mRotation; }
  KeyframedParameter& GetScaleParameter() const { return *mScale; }
  // The last parameter, so the others keep the indices they had before it came.
  KeyframedParameter& GetAnchorParameter() const { return *mAnchor; }
  bool GetMotionBlur() const { return mMotionBlur; }
  void SetMotionBlur(bool on) { mMotionBlur = on; }
  // Off, the layer is placed with the nearest source pixel instead of bilinear sampling.
  bool GetHighQuality() const { return mHighQuality; }
  void SetHighQuality(bool on) { mHighQuality = on; }
  // The layer's switch while the composition's render switch lets it blur.
  bool BlursNow() const;
  // The layer's quality switch, or the composition's while its quality override is on.
  bool HighQualityNow() const;
  // Matrices from composition pixels to layer pixels, one per shutter sample (one without
  // blur). The anchor's percent counts in the layer clip's frame (in `layerBounds` without a
  // clip). A sample whose scale has a zero factor shows nothing and gives no matrix.
  std::vector<Matrix3x3d> GetSampleMatrices(const Time& t, const Rect& layerBounds);

 protected:
  CompFramePtr Render(OutputPlug& output, const Time& t, EvalContext& context) override;
  void AppendOwnKey(CacheID& id, const Time& t) override;

 private:
  KeyframedParameter* mPosition;
  KeyframedParameter* mRotation;
  KeyframedParameter* mScale;
  KeyframedParameter* mAnchor;
  bool mMotionBlur = false;
  bool mHighQuality = true;
};

// Cuts its layer (input 0) with a matte taken from a channel of another image (input 1).
class ChannelMatteNode : public CompNode {
 public:
  enum : OSType { kStreamTag = 'cmND' };
  enum Channel : SInt32 { kRed = 1, kGreen, kBlue, kAlpha, kLuminance };
  enum Combine : SInt32 {
    kReplace = 100,
    kAdd,
    kSubtract,
    kInverseSubtract,
    kDifference,
    kIntersect
  };
  ChannelMatteNode();

  SInt32 GetChannel() const { return mChannel; }
  // -1 naming the value outside 1 to 5.
  void SetChannel(SInt32 channel);
  SInt32 GetCombineMode() const { return mCombine; }
  // -1 naming the value outside 100 to 105.
  void SetCombineMode(SInt32 mode);
  bool GetInvert() const { return mInvert; }
  void SetInvert(bool invert) { mInvert = invert; }
  // The compositor weights for a channel, paired with the bytes B, G, R, A as stored.
  static void ChannelWeights(SInt32 channel, UInt8 weights[4]);

 protected:
  CompFramePtr Render(OutputPlug& output, const Time& t, EvalContext& context) override;
  void AppendOwnKey(CacheID& id, const Time& t) override;

 private:
  SInt32 mChannel = kAlpha;
  SInt32 mCombine = kReplace;
  bool mInvert = false;
};

// Puts its layer (input 0) over the composite of the layers below (input 1) with a transfer mode
// and an animatable opacity (16.16, 65536 opaque).
class CombineNode : public CompNode {
 public:
  enum : OSType { kStreamTag = 'coND' };
  CombineNode();

  KeyframedParameter& GetOpacityParameter() const { return *mOpacity; }
  CompositeOp GetTransferMode() const { return mMode; }
  void SetTransferMode(CompositeOp mode) { mMode = mode; }

 protected:
  SInt32 GetFirstInput() const override { return 1; }
  CompFramePtr Render(OutputPlug& output, const Time& t, EvalContext& context) override;
  void AppendOwnKey(CacheID& id, const Time& t) override;

 private:
  KeyframedParameter* mOpacity;
  CompositeOp mMode = kCompositeOpNormal;
};

// The end of the graph: the composite of every layer (input 0) on the background, in the
// composition's frame. Output 2 is what the composition shows and renders. With field rendering
// (NodeGraph::GetFieldMode) a frame is two composites, at its time and half a frame later, laid
// on alternate rows: the first one on the dominant field's.
class RenderNode : public CompNode {
 public:
  enum : OSType { kStreamTag = 'rnND' };
  RenderNode();
  // When the second field of the frame at t is rendered: half of t's frame later.
  static Time SecondFieldTime(const Time& t);

 protected:
  CompFramePtr Render(OutputPlug& output, const Time& t, EvalContext& context) override;
  void AppendOwnKey(CacheID& id, const Time& t) override;
};

// The opacity of a 16.16 value as the compositor takes it.
float FixedToOpacity(SInt32 fixed);
