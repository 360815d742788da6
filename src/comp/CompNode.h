// The base of every node of a composition graph: input and output plugs, parameters, the enabled
// flag, and the evaluation protocol around the one operation each node class writes, Render:
// bracketing on the graph's evaluation stack, pass-through when disabled, a per-evaluation memo
// of input frames, storing results under a cache key built from the node's identity, its
// effective inputs' keys and its parameter values.
#pragma once

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "anim/Parameter.h"
#include "anim/Range.h"
#include "base/streams/StreamableObject.h"
#include "comp/CompEval.h"
#include "ui/rows/UITags.h"

class CompNode;
class CompLayer;

// An area of an output's frame in its pixels, edges in the order left, top, right, bottom;
// inverted (nothing) when right < left.
struct ChangedArea {
  SInt32 left = 0, top = 0, right = 1, bottom = 1;
  bool IsInverted() const { return right < left; }
  bool operator==(const ChangedArea& o) const {
    return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
  }
};

// What changed of one output's frame at one time since it was last rendered: nothing, an area
// (the rest of the stored frame still good), or the whole frame. A new record counts as a whole
// change.
struct FrameInfo {
  bool changed = true;
  bool areaKnown = false;
  ChangedArea area;
  // Folds in an input's changes: an unchanged one adds nothing; two areas make their union (an
  // inverted one counting as none); a whole change makes the whole frame changed.
  void Merge(const FrameInfo& other);
};

// What an evaluation may redraw instead of rendering the whole frame anew: the frame the output
// gave at the time before (made by its node, its key unchanged) and the area that changed, within
// the frame's bounds. The node redraws that area into the frame and answers it; every byte is
// then what a whole render would give.
struct PartialUpdate {
  CompFramePtr frame;
  Rect area;
};

class OutputPlug {
 public:
  OutputPlug(CompNode* node, SInt32 id) : mNode(node), mID(id) {}
  CompNode* GetNode() const { return mNode; }
  SInt32 GetID() const { return mID; }
  // The stored frame under this output's key, unless the frame changed since (then, and without
  // a stored one, the node's evaluation); the record at t is unchanged afterwards. When only an
  // area changed and the stored frame is the node's own, the evaluation is offered it to redraw
  // (GetPartialUpdate); it leaves the store meanwhile, so an interrupted redraw is never found.
  CompFramePtr GetFrame(const Time& t, EvalContext& context);
  // Set only while this output's node evaluates a partial redraw.
  const PartialUpdate* GetPartialUpdate() const { return mPartial.frame ? &mPartial : nullptr; }
  // The record at t with every input's changes folded in, kept as the record.
  FrameInfo GetFrameInfo(const Time& t);
  // The record at t, made (changed as a whole) on first use.
  FrameInfo& GetInfoAt(const Time& t);
  // The whole frame at t, or at every time within the range (every record for an empty or
  // zero-length one), changed.
  void InvalidateAt(const Time& t);
  void InvalidateRange(const Range<Time>& range);
  // The area added to what changed at t, or at every time of the range; an inverted area adds
  // nothing.
  void MarkAreaChangedAt(const Time& t, const ChangedArea& area);
  void MarkDamaged(const Range<Time>& range, const ChangedArea& area);
  void ClearChangedAt(const Time& t) { GetInfoAt(t).changed = false; }
  // An interned key keeps its number only while a handle holds it: the output holds the keys of
  // the last times it was asked for, so downstream keys built from them stay the same.
  void RememberKey(const Time& t, const CacheIDPtr& id);
  static constexpr size_t kRememberedKeys = 64;

 private:
  using TimeKey = std::pair<SInt64, SInt64>;
  CompNode* mNode;
  SInt32 mID;
  PartialUpdate mPartial;
  std::map<TimeKey, CacheIDPtr> mKeys;
  std::deque<TimeKey> mKeyOrder;
  // The records of the last times asked for; a time forgotten starts again as changed.
  std::map<TimeKey, std::pair<Time, FrameInfo>> mInfos;
  std::deque<TimeKey> mInfoOrder;
};

struct InputPlug {
  OutputPlug* mSource = nullptr;
};

// Stream form: the node's tag, its version (1 unless the class says), then the node data: its id
// (two 32-bit words), name (32-bit count and the bytes), on flag (8-bit), enable span (a nested
// Range<Time>) and timeline state (nested UITags). A node class writes its own fields after these;
// a class that keeps its inputs and last bounds writes them first (WriteInputsAndBounds).
class CompNode : public ParameterOwner, public StreamableObject {
 public:
  // No id yet: one comes from the composition the node joins, unless `takesID` is clear (a node
  // that is never looked up by its id keeps the invalid one).
  explicit CompNode(OSType tag, bool takesID = true);
  ~CompNode() override;
  CompNode(const CompNode&) = delete;
  CompNode& operator=(const CompNode&) = delete;

  OSType GetStreamTag() const override { return mTag; }
  void Write(LStream& stream, StreamWriter& writer) const override;
  void WriteData(LStream& stream, StreamWriter& writer) const override;
  // -1 naming the field for a name past the end or an enable span whose start lies after its end.
  void ReadData(LStream& stream, UInt32 version, StreamReader& reader) override;

  const ObjectID& GetObjectID() const { return mID; }
  void SetObjectID(const ObjectID& id) { mID = id; }
  // Ids from `ids` for the node (when it takes one) and its parameters where they have none.
  virtual void IssueMissingIDs(ObjectIDSource& ids);
  const std::string& GetName() const { return mName; }
  void SetName(const std::string& name) { mName = name; }
  bool IsEnabled() const { return mEnabled; }
  void SetEnabled(bool enabled) { mEnabled = enabled; }
  // The times the node renders at; outside them it passes its first input through. An empty
  // span sets no limit: a layer keeps its time in its input node, not in its nodes' spans.
  const Range<Time>& GetEnableSpan() const { return mEnableSpan; }
  void SetEnableSpan(const Range<Time>& span) { mEnableSpan = span; }
  bool IsEnabledAt(const Time& t) const {
    return mEnabled && (mEnableSpan.IsEmpty() || mEnableSpan.Contains(t));
  }
  // Changes that no key shows (pixels of a clip frame changed in place), on every output: the
  // whole frame at t or over a range (the enable span for an empty or zero-length one), an area
  // at t or over a range, nothing changed at t. An unset time does nothing.
  void InvalidateAt(const Time& t);
  void InvalidateRange(const Range<Time>& range);
  void MarkAreaChangedAt(const Time& t, const ChangedArea& area);
  void MarkDamaged(const Range<Time>& range, const ChangedArea& area);
  void ClearChangedAt(const Time& t);
  // The output's record at t with its inputs' changes (only the first input's when the node is
  // disabled at t), their areas mapped to this node's output.
  FrameInfo GetFrameInfo(OutputPlug& output, const Time& t);

  // The level (FrameStore) the node's frames take: its table's entry for the graph's cache mode
  // and whether the time changed, raised to 3 in cache mode 0 at an unchanged time for an enabled
  // node of a layer while the composition has a paint layer, or when it is the layer's first
  // selected effect or directly feeds one of that effect's inputs at the current time. 'nilP' for
  // a layer in no composition.
  SInt32 GetPurgeLevel(bool timeChanged) const;
  // The bounds of the last input frame the node fetched; (0, 0)-(-1, -1) before any.
  const Rect& GetBounds() const { return mBounds; }
  void SetBounds(const Rect& bounds) { mBounds = bounds; }
  // The timeline's state of the node's row (an effect's row open: 'itmE' 1), saved with it.
  UITags& GetUITags() { return mUITags; }
  const UITags& GetUITags() const { return mUITags; }

  NodeGraph* GetNodeGraph() const { return mGraph; }
  // A parameter takes its first value once its node is in a composition (setting a value needs
  // the composition's time base).
  void SetNodeGraph(NodeGraph* graph);

  SInt32 GetInputCount() const { return SInt32(mInputs.size()); }
  SInt32 GetOutputCount() const { return SInt32(mOutputs.size()); }
  // 'nilP' naming the index when there is no such plug.
  InputPlug& GetInput(SInt32 index);
  OutputPlug& GetOutput(SInt32 index);
  // Null when no output has the id.
  OutputPlug* FindOutputById(SInt32 id);
  // Joins input `index` to `source` (null cuts it).
  void Connect(SInt32 index, OutputPlug* source);

  SInt32 GetParameterCount() const { return SInt32(mParameters.size()); }
  Parameter& GetParameter(SInt32 index) const;

  // The key of output's frame at t, interned; empty when the node is disabled.
  CacheIDPtr GetCacheID(OutputPlug& output, const Time& t);
  // The output a frame of input `index` really comes from: disabled nodes are skipped through
  // their first input. Null when a link is missing. With a time, nodes outside their enable span
  // count as disabled.
  OutputPlug* GetEffectiveSource(SInt32 index, const Time* t = nullptr) const;

  // The frame of input `index` as a private copy the caller may change; null without a frame.
  CompFramePtr GetInputCopy(SInt32 index, const Time& t, EvalContext& context);

  CompFramePtr Evaluate(OutputPlug& output, const Time& t, EvalContext& context);
  // Input `index`'s frame at t; one fetch per input and time within one evaluation.
  CompFramePtr GetInputFrame(SInt32 index, const Time& t, EvalContext& context);

  // ParameterOwner
  ObjectID GetNodeID() const override { return mID; }
  bool GetLayerID(ObjectID* id) const override;
  bool GetLayerFrameSize(SInt32* width, SInt32* height) const override;
  // Set by the layer whose chain holds the node; null for none.
  void SetLayer(const class CompLayer* layer) { mLayer = layer; }
  const CompLayer* GetLayer() const { return mLayer; }
  ParameterGraph* GetGraph() const override;

 protected:
  void AddInputs(SInt32 count);
  void AddOutput(SInt32 id);
  // Takes ownership; the node becomes the parameter's owner; `initial` is its first value.
  Parameter& AddParameter(std::unique_ptr<Parameter> parameter,
                          std::unique_ptr<ParameterValue> initial);

  virtual CompFramePtr Render(OutputPlug& output, const Time& t, EvalContext& context) = 0;
  // The input a disabled node passes through.
  virtual SInt32 GetFirstInput() const { return 0; }
  // The first input's frame.
  virtual CompFramePtr PassThrough(const Time& t, EvalContext& context);
  // Each parameter's value text at t; classes append their own fields after it.
  virtual void AppendOwnKey(CacheID& id, const Time& t);
  // Where a changed area of input `index` lands in this node's output; false when it cannot be
  // told (the whole output changes then), which is what a node says unless it moves no pixel.
  virtual bool MapInputArea(SInt32 index, ChangedArea& area, const Time& t) { return false; }
  // A further time the node fetches its inputs at for its frame at t (false for none): their
  // changes there change the frame as a whole.
  virtual bool GetFurtherInputTime(const Time& t, Time* further) const { return false; }
  // The version Write puts before the data.
  virtual UInt32 GetStreamVersion() const { return 1; }
  // For classes whose form keeps them: the input count (32-bit) and the bounds as left, top,
  // right, bottom (32-bit each). Reading refuses another count than the class's, and bounds
  // outside 16 bits, naming `what`.
  void WriteInputsAndBounds(LStream& stream) const;
  void ReadInputsAndBounds(LStream& stream, const char* what);
  // The table's entry for a cache mode (0 to 2) and a changed time or not; every entry starts
  // as 2 for an unchanged time and 1 for a changed one.
  void SetPurgeLevel(SInt32 cacheMode, bool timeChanged, SInt32 level) {
    mPurgeLevels[cacheMode][timeChanged ? 1 : 0] = level;
  }
  // A parameter read from a stream keeps what it read: the first value it would take when the
  // node joins a composition is dropped.
  void KeepReadValue(const Parameter& parameter);

 private:
  OSType mTag;
  bool mTakesID;
  ObjectID mID;
  SInt32 mPurgeLevels[3][2] = {{2, 1}, {2, 1}, {2, 1}};
  std::string mName = "Default Node Name";
  bool mEnabled = true;
  Range<Time> mEnableSpan;
  Rect mBounds{0, 0, -1, -1};
  UITags mUITags;
  NodeGraph* mGraph = nullptr;
  const CompLayer* mLayer = nullptr;
  std::vector<InputPlug> mInputs;
  std::vector<std::unique_ptr<OutputPlug>> mOutputs;
  std::vector<std::unique_ptr<Parameter>> mParameters;
  std::vector<std::pair<Parameter*, std::unique_ptr<ParameterValue>>> mFirstValues;
  std::map<std::pair<SInt32, std::pair<SInt64, SInt64>>, CompFramePtr> mInputMemo;
};
