// The stream form of a composition's layers ('LyrL', version 2): the layer count (32-bit), then
// per layer, bottom first: its id and its clip's id (two 32-bit words each), name (string),
// transfer mode (32-bit), on flag, motion-blur flag (8-bit each), the matte source's id (the
// invalid id for none) with the matte's channel, combine mode (32-bit each) and invert flag
// (8-bit); then the opacity, position and rotation parameters as nested objects; from version 2
// the scale parameter and the time the layer's clip starts at (a nested Time; version 1 layers
// are unscaled and start at 0).
// Version 3, written only when a layer has effects, follows each layer's start time with its effect
// count (32-bit) and per effect, first applied first: its id (two 32-bit words), kind name
// (string), on flag (8-bit), parameter count (32-bit) and the parameters as nested objects.
// Version 4, written only when a layer has rotosplines or rotospline motion-blur settings of its
// own, follows each layer's effects with its rotospline matte: the motion-blur flag (8-bit), the
// motion-blur settings record, the curve count (32-bit) and the curves' records, first first.
// Version 5, written only when a layer's anchor point was moved or keyed, follows that with the
// layer's anchor point parameter as a nested object (older layers keep theirs at the middle of
// their frame).
// Version 6, written only when a layer has a track matte without a source or one switched off,
// follows that with two flags (8-bit each): the layer has a track matte, and it is on. Older
// lists hold a matte exactly when it has a source, and it is on.
// Version 7, written only when a layer's rotospline matte is switched off, follows that with the
// rotospline matte's on flag (8-bit).
// Version 8, written only when a layer or an effect keeps timeline state (UITags: which rows are
// open), follows that with the layer's UI tags and then each effect's, first applied first, as
// nested objects. Older layers and effects keep none: their rows start closed.
// Version 9, written only when a layer has more than one track matte, follows that with the count
// of the layer's further mattes (32-bit) and per matte, in the order they cut the layer: its
// source's id (the invalid id for none), channel, combine mode (32-bit each), invert and on flags
// (8-bit each). The first matte keeps its fields above.
// Version 10, written only when a layer is locked, frame-blended, in draft quality or the paint
// layer, follows that with four flags (8-bit each): locked, frame blend, high quality, paint
// layer. Older layers are unlocked, unblended, high quality and not painted on.
// Version 11, written only when a layer is trimmed, follows that with its in and out points as
// the clip's frames (32-bit each, 0 first; out -1 runs to the clip's end). Older layers show
// their whole clip.
// Version 12, written only when a layer is stretched, follows that with its stretched length (a
// nested Time, unset for an unstretched layer; a stretched layer's trim counts its stretched
// frames). Older layers are unstretched.
// Version 13, written only when an effect holds its plug-in's sequence data, follows that with,
// per effect, first applied first: a flag (8-bit), and when set the data's size (32-bit) and its
// bytes, flattened as the plug-in asks. Older effects start without data, as new ones do.
// Version 14, written only when a layer is trimmed, follows that with the in and out points as
// times (nested Times from the start of the layer's first frame, the out unset to the clip's end),
// which keep their seconds whatever the composition's rate. Older layers' in and out points count
// frames of thirtieths of a second (their composition counted so whatever its rate), and are read
// as such times; version 14 still fills that slot so, the times taking its place.
// An effect whose kind the maker cannot make is read as a MissingEffectNode with its parameters
// as written; it writes them back unchanged. An effect written before layer choosers and
// arbitrary data made parameters holds all its kind's others: it reads with those two kinds at
// their defaults. A read parameter must keep its control kind.
#pragma once

#include "base/streams/StreamableObject.h"
#include "comp/LayerEffect.h"
#include "comp/NodeGraph.h"

// Finds a clip again by the id a layer keeps; null when the clip is gone.
class ClipResolver {
 public:
  virtual ~ClipResolver();
  virtual ClipFrameSource* FindClip(const ObjectID& id) = 0;
};

// What is read from a stream before it meets a composition of the project (a project file being
// opened, an undo snapshot) finds its clips with the resolver the reader's context lends (the
// project's own, Project::GetStreamContext); layers are handed theirs (LayerList). A composition
// in a project has its own (CompGraph::SetClips).

class LayerList : public StreamableObject {
 public:
  enum : OSType { kStreamTag = 'LyrL' };
  enum : UInt32 {
    kVersion = 14,
    kVersionWithTrimTimes = 14,
    kVersionWithSequenceData = 13,
    kVersionWithStretch = 12,
    kVersionWithTrim = 11,
    kVersionWithSwitches = 10,
    kVersionWithSeveralMattes = 9,
    kVersionWithUITags = 8,
    kVersionWithRotoSwitch = 7,
    kVersionWithTrackMattes = 6,
    kVersionWithAnchor = 5,
    kVersionWithRotosplines = 4,
    kVersionWithEffects = 3,
    kVersionWithoutEffects = 2,
    kFirstVersion = 1
  };
  // Layers a composition may hold; a count above fails before anything is made.
  static constexpr UInt32 kMaxLayers = 4096;
  static constexpr UInt32 kMaxEffects = 256;
  static constexpr UInt32 kMaxCurves = 4096;
  static constexpr UInt32 kMaxMattes = 256;

  // Writes the graph's layers; reading replaces them. The resolver is needed for reading only.
  LayerList(NodeGraph& graph, ClipResolver* resolver = nullptr)
      : mGraph(graph), mResolver(resolver) {}

  // The oldest version that holds what the layers have, so such files keep their old form.
  UInt32 GetWriteVersion() const;

  OSType GetStreamTag() const override { return kStreamTag; }
  void Write(LStream& stream, StreamWriter& writer) const override;
  void WriteData(LStream& stream, StreamWriter& writer) const override;
  // -1 naming the field for a bad count, transfer mode, matte setting, trim or matte source, a clip
  // the resolver does not know, an effect whose parameter count fits neither its kind's nor the
  // older form's, a parameter of another control kind than its kind's, sequence
  // data past the end, or a damaged or newer rotospline record; the graph keeps its layers then.
  void ReadData(LStream& stream, UInt32 version, StreamReader& reader) override;

 private:
  NodeGraph& mGraph;
  ClipResolver* mResolver;
};
