// The node classes of a layer's chain: the input node that brings a clip's frames in, the
// geometry node that places and turns the layer, the channel matte that cuts it with another
// image, and the combine node that puts it over the layers below. Each renders through the pixel
// engines; the base class does the rest (keys, cache, pass-through).
#pragma once

#include <array>
#include <string>

#include "anim/KeyframedParameter.h"
#include "anim/Range.h"
#include "comp/CompNode.h"
#include "pixel/common/PixelMatrix.h"
#include "platform/classlib/LBroadcaster.h"

class Clip;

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
  // 1 whole frames; 2 interlaced, the upper field (rows 0, 2, 4, ...) first in time; 3 the lower
  // field first.
  virtual SInt32 GetFieldDominance() const { return 1; }
  // The width of the clip's pixels relative to their height.
  virtual double GetPixelAspect() const { return 1.0; }
  // True when GetClipFrame makes a new frame on every call that the caller may keep and change.
  virtual bool GivesOwnFrames() const { return false; }
  // `area` of `into` (a frame of the clip's frame size) drawn again from the clip's frame as it
  // is now; false without such a frame. By default the whole frame is fetched for it.
  virtual bool CopyClipArea(SInt32 frame, CompFrame& into, const Rect& area);
  // A changed area as the clip announces it (full-frame pixels) in the pixels of its frames.
  virtual ChangedArea FrameAreaOf(const ChangedArea& full) const { return full; }
  // The project's clip behind the source, for what asks of the clip itself (may its frames be
  // painted); null for a source that is no clip, or whose clip is gone.
  virtual Clip* GetSourceClip() const { return nullptr; }
  // The clip's own rate as a time base: a frame lasts duration / scale seconds. 0 for a source
  // without one: it runs at its composition's rate, one frame a composition frame.
  virtual SInt64 GetFrameDuration() const { return 0; }
  virtual SInt64 GetTimeScale() const { return 0; }
};

// The clip's frames whose pixels changed: the area (full-frame pixels, left, top, right, bottom)
// and the first and last frame in the clip's own numbers (the clip's own msg_ClipFramesChanged).
enum : MessageT { msg_SourceFramesChanged = 5023 };
struct SourceFramesChanged {
  SInt32 left, top, right, bottom, firstFrame, lastFrame;
};

// The clip's frame its views show, with a pointer to the frame number (SInt32) in the clip's
// numbers (the clip's own msg_ClipFollowFrame).
enum : MessageT { msg_SourceFrameShown = 9905 };

// The clip's settings were applied (the clip's own msg_ClipSettingsApplied): its rate, and with
// it what each time shows, may be new.
enum : MessageT { msg_SourceSettingsApplied = 9909 };

// Listens to its clip: a shown frame (msg_SourceFrameShown) moves the composition's current time
// to where that frame shows, when the node's layer is in a composition; changed pixels
// (msg_SourceFramesChanged) mark that area changed at every time showing those frames (the whole
// frames while the layer blurs), so only the area is drawn again down the graph.
//
// Time: the clip's frames follow one another at the clip's own rate from the start of the layer's
// first frame (a 24 fps clip in a 30 fps composition shows its frame 24, 0 first, one second in),
// unless the layer is stretched (SetSpan with another length): then the clip's length, as the
// time from its first frame's start to its last frame's end less one unit, is mapped onto the
// span's length. Either way a composition time shows a fractional source position, the time
// converted into the clip's units by truncation and counted in its frames. Frame blending mixes
// the two frames either side of that position; without it the earlier one shows. An interlaced
// clip in a composition that renders fields shows one field at a time, line-doubled: the first
// half of each frame's time its dominant field, the second half the other.
class FilmInputNode : public CompNode, public LListener {
 public:
  enum : OSType { kStreamTag = 'fmND' };
  // The source is not owned.
  explicit FilmInputNode(ClipFrameSource* source = nullptr);

  void SetClip(ClipFrameSource* source);
  ClipFrameSource* GetClip() const { return mSource; }
  // The composition time the clip's first frame shows at; the layer slides, its length kept.
  void SetSourceOffset(const Time& offset) { mOffset = offset; }
  const Time& GetSourceOffset() const { return mOffset; }

  // The layer's whole extent in composition time: from the source offset for the stretched
  // length, or for the clip's length while unstretched. Empty without a clip of frames.
  Range<Time> GetSpan() const;
  // The source offset becomes the span's start and the layer is stretched to its length; a span
  // of the clip's own length (or an empty one) takes the stretch away. Trimming is kept in the
  // layer's frames. 'nilP' without a clip.
  void SetSpan(const Range<Time>& span);
  bool IsStretched() const { return !mSpanLength.IsUnset(); }
  // The stretched length (end - start of the span), unset while unstretched. Setting it keeps
  // the offset; the clip's own length, or an unset one, takes the stretch away.
  const Time& GetStretchedLength() const { return mSpanLength; }
  void SetStretchedLength(const Time& length);
  // The clip's length at its own rate, less one unit of it, converted into base's base.
  Time GetSourceLength(const Time& base) const;

  // The composition frames since the offset (0 the first the layer shows); -1 before it.
  SInt32 TimeToLayerFrame(const Time& t) const;
  // The time the layer's frame (0 first) starts at.
  Time LayerFrameToTime(SInt32 frame) const;
  // The fractional clip frame (0 first) shown at t; below 0 before the offset. A still shows 0.
  // A span of no length shows the first frame.
  double TimeToSourcePosition(const Time& t) const;
  // The clip's frame (0 first) shown at t (for a still, every layer frame shows its one frame
  // and counts as itself); -1 before the offset.
  SInt32 TimeToSourceFrame(const Time& t) const;
  // The composition frame (1 at time 0) that first shows the clip's frame number `frame` (one the
  // composition steps over, such as every other frame of a 60 fps clip in a 30 fps composition,
  // gives the frame after it).
  SInt32 SourceFrameToCompFrame(SInt32 frame) const;
  // The first time, in the composition's base, that shows the clip's frame (0 first).
  Time SourceFrameToTime(SInt32 frame) const;

  // The layer's in and out points as its frames (0 first, counted from the offset) it shows first
  // and last; out is -1 while the layer runs to the clip's end, so an untrimmed layer follows its
  // clip's length. They count composition frames at the composition's rate, whatever the clip's.
  SInt32 GetTrimIn() const;
  SInt32 GetTrimOut() const;
  bool IsTrimmed() const { return mTrimIn.GetValue() != 0 || !mTrimOut.IsUnset(); }
  // Cut to the layer: in within its frames, out from in to its last frame (its last kept as -1).
  // Without a clip of frames the layer is untrimmed.
  void SetTrim(SInt32 in, SInt32 out);
  // The in and out points as kept: times from the start of the layer's first frame to the start
  // of the frame each names (out unset while the layer runs to the clip's end). Being times, they
  // keep their seconds when the composition's rate changes. Setting them cuts them to the layer
  // as SetTrim does, at the frames that hold them.
  const Time& GetTrimInTime() const { return mTrimIn; }
  const Time& GetTrimOutTime() const { return mTrimOut; }
  void SetTrimTimes(const Time& in, const Time& out);
  // How many composition frames from the offset the layer can show: those that start within the
  // clip's length at its own rate (or the stretched length), or for a still (a clip of one frame)
  // the composition's duration, so that the still lasts as long as the composition. A still outside
  // a composition counts its one frame.
  SInt32 GetSpanFrameCount() const;
  // Whether the layer shows its frame (-1, before the clip, is never shown).
  bool ShowsLayerFrame(SInt32 frame) const {
    const SInt32 out = GetTrimOut();
    return frame >= GetTrimIn() && (out < 0 || frame <= out);
  }
  // The layer's frame-blend switch as the render takes it: the composition's while its override
  // is on; never for the paint layer or a node without a layer.
  bool BlendsNow() const;
  void ListenToMessage(MessageT message, void* ioParam) override;

  // After the node data: the clip's id (two 32-bit words, invalid for none), the source offset
  // and the stretched length (nested Times, the length unset while unstretched), the trim's in
  // and out times (nested Times, the out unset to the clip's end; version 1 held them as frames of
  // thirtieths of a second, 32-bit each). Reading finds the clip through the installed clip
  // resolver: -1 naming the id when it finds none, or for a trim or length out of range.
  void WriteData(LStream& stream, StreamWriter& writer) const override;
  void ReadData(LStream& stream, UInt32 version, StreamReader& reader) override;

 protected:
  CompFramePtr Render(OutputPlug& output, const Time& t, EvalContext& context) override;
  void AppendOwnKey(CacheID& id, const Time& t) override;
  // 2: the trim as times.
  UInt32 GetStreamVersion() const override { return 2; }

 private:
  // The layer frame (0 first) that holds a trim time.
  SInt32 TrimFrame(const Time& trim) const;
  // What a time shows: the clip's frame, with blending the next one and its weight (1 to 254 of
  // 255), and with fields the row parity of the field shown (0 upper, 1 lower; -1 whole frames).
  struct Shown {
    SInt32 frame = -1;
    SInt32 next = -1;
    UInt8 weight = 0;
    SInt32 field = -1;
  };
  Shown ShownAt(const Time& t) const;
  Time BaseTime() const;
  // The clip's own time base (value 0), the composition's for a source without a rate.
  Time ClipBase() const;
  // How far into the clip t is, in the clip's units from its first frame's start (negative
  // before a stretched layer's offset); the clip's frame is this over its frame duration.
  SInt64 SourceUnitsAt(const Time& t) const;
  // 'asrt' without a record.
  void NoteFramesChanged(const SourceFramesChanged* change);
  // Whether the frames shown are line-doubled fields.
  bool ShowsFields() const;

  ClipFrameSource* mSource = nullptr;
  LBroadcaster* mSourceBroadcaster = nullptr;  // what it listens to; null once that died
  Time mOffset{0, 1000, 30000};
  Time mSpanLength;  // unset: unstretched
  Time mTrimIn{0, 1000, 30000};
  Time mTrimOut;  // unset: to the clip's end
};

// A trim point as streams held it before the trim times: a layer frame (0 first) of thirtieths of a
// second, as the composition's graph counted frames then whatever the composition's rate; and the
// frame of such thirtieths that holds a trim time (-1 for unset), as those streams' slot takes it.
inline Time LegacyTrimTime(SInt32 frame) { return Time(SInt64(frame) * 1000, 1000, 30000); }
SInt32 LegacyTrimFrame(const Time& trim);

// Places the layer: its anchor point (in percent of the layer's own frame) goes to the position (in
// percent of the composition frame), and the layer turns by the rotation in degrees and scales
// (a pair of factors, 1 unscaled, kept in proportion while locked) about that anchor, its clip's
// pixel aspect conformed to the composition's, with motion blur over the composition's shutter
// when switched on.
class GeometryNode : public CompNode {
 public:
  enum : OSType { kStreamTag = 'geND' };
  GeometryNode();

  KeyframedParameter& GetPositionParameter() const { return *mPosition; }
  KeyframedParameter& GetRotationParameter() const { return *mRotation; }
  KeyframedParameter& GetScaleParameter() const { return *mScale; }
  // The last parameter, so the others keep the indices they had before it came.
  KeyframedParameter& GetAnchorParameter() const { return *mAnchor; }
  // The four in the order the user meets them (timeline rows, keyframe text): anchor point,
  // position, scale, rotation. Saved data and the keyframe clipboard go by their own order.
  std::array<KeyframedParameter*, 4> GetTransformParameters() const {
    return {mAnchor, mPosition, mScale, mRotation};
  }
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
  // The times the shutter samples for the frame at t (t alone without blur): spread evenly from
  // the shutter's opening to its closing, as many as the composition's blur quality (mode 0:
  // quality x 20, at least 2) or the shutter's frames (flow mode) ask for.
  std::vector<Time> GetSampleTimes(const Time& t) const;
  // The pixel aspect of the layer's clip (1 without one).
  double GetSourcePixelAspect() const;

  // After the node data, its inputs and bounds: the parameters as nested objects (anchor point,
  // position, scale, rotation), then the motion-blur and high-quality flags (8-bit each).
  void WriteData(LStream& stream, StreamWriter& writer) const override;
  void ReadData(LStream& stream, UInt32 version, StreamReader& reader) override;

 protected:
  CompFramePtr Render(OutputPlug& output, const Time& t, EvalContext& context) override;
  void AppendOwnKey(CacheID& id, const Time& t) override;
  // Known only while the layer moves by whole pixels, unturned, unscaled and unblurred.
  bool MapInputArea(SInt32 index, ChangedArea& area, const Time& t) override;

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
  enum : UInt32 { kStreamVersion = 2 };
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

  // Version 2: after the node data, its inputs and bounds: the channel and combine mode (32-bit
  // each) and the invert flag (8-bit); reading checks both values. The source layer is the
  // layer's to keep.
  void WriteData(LStream& stream, StreamWriter& writer) const override;
  void ReadData(LStream& stream, UInt32 version, StreamReader& reader) override;

 protected:
  CompFramePtr Render(OutputPlug& output, const Time& t, EvalContext& context) override;
  void AppendOwnKey(CacheID& id, const Time& t) override;
  UInt32 GetStreamVersion() const override { return kStreamVersion; }
  // Pixel by pixel: an area stays where it is.
  bool MapInputArea(SInt32, ChangedArea&, const Time&) override { return true; }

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

  // After the node data: the transfer mode (32-bit; reading takes a blend mode only) and the
  // opacity as a nested object.
  void WriteData(LStream& stream, StreamWriter& writer) const override;
  void ReadData(LStream& stream, UInt32 version, StreamReader& reader) override;

 protected:
  SInt32 GetFirstInput() const override { return 1; }
  CompFramePtr Render(OutputPlug& output, const Time& t, EvalContext& context) override;
  void AppendOwnKey(CacheID& id, const Time& t) override;
  // Both inputs are in composition pixels: an area stays where it is.
  bool MapInputArea(SInt32, ChangedArea&, const Time&) override { return true; }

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

  // After the node data, its inputs and bounds.
  void WriteData(LStream& stream, StreamWriter& writer) const override;
  void ReadData(LStream& stream, UInt32 version, StreamReader& reader) override;

 protected:
  CompFramePtr Render(OutputPlug& output, const Time& t, EvalContext& context) override;
  void AppendOwnKey(CacheID& id, const Time& t) override;
  // Known for whole frames; with fields a frame also holds the composite of another time.
  bool MapInputArea(SInt32 index, ChangedArea& area, const Time& t) override;
  // With fields: the second field's time.
  bool GetFurtherInputTime(const Time& t, Time* further) const override;
};

// The opacity of a 16.16 value as the compositor takes it.
float FixedToOpacity(SInt32 fixed);

// The node classes made by their stream tags ('fmND', 'geND', 'cmND', 'coND', 'rnND').
void RegisterCompNodeClasses();

// Nodes in a memory block (machine byte order): their count (32-bit), then each as an object.
// Unflattening makes them anew with their stored ids; -1 for a count the block cannot hold or an
// object that is not a node. The block stays the caller's. A film input node finds its clip
// with the context's ClipResolver (without one, only a node with no clip reads).
Handle FlattenNodes(const std::vector<const CompNode*>& nodes);
std::vector<std::unique_ptr<CompNode>> UnflattenNodes(Handle block,
                                                      const StreamContext* context = nullptr);
