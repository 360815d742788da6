/*
 * Renders by pulling and keeps finished frames in the composition's store. OutputPlug::GetFrame
 * builds the key for a time, takes a stored frame when nothing changed, and otherwise calls
 * Evaluate, whose Render can ask the inputs the same way through GetInputFrame. Outputs also keep
 * change records by time. GetFrameInfo has to run for a time before GetFrame does, since it
 * carries changes from the inputs into those records and GetFrame looks only at its own output's
 * record. The rest streams a node's fields and gives it ids and first values when it joins a
 * composition.
 */
#include "comp/CompNode.h"

#include <algorithm>
#include <sstream>

#include "base/PStrings.h"
#include "base/streams/StreamReader.h"
#include "base/streams/StreamWriter.h"
#include "comp/CompLayer.h"
#include "comp/NodeGraph.h"
#include "platform/classlib/LException.h"
#include "platform/classlib/LStream.h"
#include "platform/toolbox/ErrorText.h"

// Changed with an unknown area means anywhere in the frame, so one unknown side makes the result
// unknown. An unchanged record takes over the other as it is.
void FrameInfo::Merge(const FrameInfo& other) {
  if (!other.changed) return;
  if (!changed) {
    *this = other;
    return;
  }
  if (!areaKnown || !other.areaKnown) {
    areaKnown = false;
    return;
  }
  // An inverted area covers nothing, and its edges would spoil the minimum and maximum below.
  // Otherwise the result is the rectangle around both: 0 to 10 and 30 to 40 give 0 to 40.
  if (area.IsInverted()) {
    area = other.area;
  } else if (!other.area.IsInverted()) {
    area.left = std::min(area.left, other.area.left);
    area.top = std::min(area.top, other.area.top);
    area.right = std::max(area.right, other.area.right);
    area.bottom = std::max(area.bottom, other.area.bottom);
  }
}

CompFramePtr OutputPlug::GetFrame(const Time& t, EvalContext& context) {
  CacheIDPtr id = mNode->GetCacheID(*this, t);
  NodeGraph* graph = mNode->GetNodeGraph();
  const FrameInfo info = GetInfoAt(t);
  CompFramePtr frame;
  // A disabled node returns an empty key: the store is passed by and Evaluate hands on the first
  // input's frame.
  if (graph && !id->GetBytes().empty()) {
    if (!info.changed) {
      frame = graph->GetStore().Find(id);
    } else if (info.areaKnown && !info.area.IsInverted()) {
      // The key is the same, so nothing but the changed pixels differs from the stored frame.
      CompFramePtr previous = graph->GetStore().Find(id);
      // Two nodes with the same tag, values and inputs can share a key, so the stored frame may be
      // another node's; only this node's own is updated in part.
      if (previous && previous->mMadeBy == mNode) {
        const Rect& b = previous->mBounds;
        // Clamping also keeps the edges within SInt16. In a frame 320 wide, -20 to 50 becomes 0 to
        // 50, while 400 to 500 becomes 320 to 320, which is empty.
        const Rect area{SInt16(std::clamp<SInt32>(info.area.top, b.top, b.bottom)),
                        SInt16(std::clamp<SInt32>(info.area.left, b.left, b.right)),
                        SInt16(std::clamp<SInt32>(info.area.bottom, b.top, b.bottom)),
                        SInt16(std::clamp<SInt32>(info.area.right, b.left, b.right))};
        if (area.bottom <= area.top || area.right <= area.left) {
          frame = previous;  // the change lies outside this frame
        } else {
          // The old frame leaves the store because its pixels are out of date; mPartial offers it
          // to the render with the area to redo, and Evaluate stores the result under the same
          // key.
          graph->GetStore().Forget(id);
          mPartial = {previous, area};
        }
      }
    }
  }
  if (!frame) {
    // Resets mPartial even when Evaluate throws, or the next evaluation would find the area of a
    // request given up.
    struct EndPartial {
      PartialUpdate& partial;
      ~EndPartial() { partial = PartialUpdate(); }
    } endPartial{mPartial};
    frame = mNode->Evaluate(*this, t, context);
  }
  // Reached only when no exception was thrown; a render that throws leaves the time marked as
  // changed.
  ClearChangedAt(t);
  return frame;
}

// Finds or makes the record for a time; a new one starts without a change. Beyond kRememberedKeys
// the record made first is dropped, however lately it was used, so the reference must not be kept
// across calls for other times.
FrameInfo& OutputPlug::GetInfoAt(const Time& t) {
  TimeKey when{t.GetValue(), t.GetTimeScale()};
  auto found = mInfos.find(when);
  if (found != mInfos.end()) return found->second.second;
  mInfoOrder.push_back(when);
  if (mInfoOrder.size() > kRememberedKeys) {
    mInfos.erase(mInfoOrder.front());
    mInfoOrder.pop_front();
  }
  return mInfos.emplace(when, std::make_pair(t, FrameInfo())).first->second.second;
}

FrameInfo OutputPlug::GetFrameInfo(const Time& t) {
  // CompNode::GetFrameInfo starts from this output's record, so writing the result back adds the
  // inputs' changes and loses none already noted.
  FrameInfo info = mNode->GetFrameInfo(*this, t);
  GetInfoAt(t) = info;
  return info;
}

void OutputPlug::InvalidateAt(const Time& t) {
  FrameInfo& info = GetInfoAt(t);
  info.changed = true;
  info.areaKnown = false;
}

void OutputPlug::InvalidateRange(const Range<Time>& range) {
  const bool all = range.IsEmpty() || range.IsZeroLength();
  for (auto& [when, record] : mInfos)
    if (all || range.Contains(record.first)) {
      record.second.changed = true;
      record.second.areaKnown = false;
    }
}

void OutputPlug::MarkAreaChangedAt(const Time& t, const ChangedArea& area) {
  if (area.IsInverted()) return;
  FrameInfo change;
  change.areaKnown = true;
  change.area = area;
  GetInfoAt(t).Merge(change);
}

void OutputPlug::MarkDamaged(const Range<Time>& range, const ChangedArea& area) {
  if (area.IsInverted()) return;
  const bool all = range.IsEmpty() || range.IsZeroLength();
  for (auto& [when, record] : mInfos)
    if (all || range.Contains(record.first)) {
      FrameInfo change;
      change.areaKnown = true;
      change.area = area;
      record.second.Merge(change);
    }
}

void OutputPlug::RememberKey(const Time& t, const CacheIDPtr& id) {
  TimeKey when{t.GetValue(), t.GetTimeScale()};
  auto [it, added] = mKeys.insert_or_assign(when, id);
  // A time already known keeps its place in mKeyOrder; entering it twice would later erase its key
  // too early.
  if (!added) return;
  mKeyOrder.push_back(when);
  if (mKeyOrder.size() > kRememberedKeys) {
    mKeys.erase(mKeyOrder.front());
    mKeyOrder.pop_front();
  }
}

CompNode::CompNode(OSType tag, bool takesID) : mTag(tag), mTakesID(takesID) {}

CompNode::~CompNode() = default;

void CompNode::Write(LStream& stream, StreamWriter& writer) const {
  stream.WriteUInt32(GetStreamVersion());
  WriteData(stream, writer);
}

void CompNode::WriteData(LStream& stream, StreamWriter& writer) const {
  mID.Write(&stream);
  WriteStdString(stream, mName);
  stream.WriteBoolean(mEnabled);
  writer.WriteObject(mEnableSpan);
  writer.WriteObject(mUITags);
}

// Reads in the order WriteData writes. Id, name, switch and span wait in locals, so a refused span
// leaves the node's own as they were.
void CompNode::ReadData(LStream& stream, UInt32, StreamReader& reader) {
  ObjectID id;
  id.Read(&stream);
  std::string name;
  ReadStdString(stream, name);
  const bool enabled = stream.ReadBoolean();
  Range<Time> span;
  reader.ReadObject(span);
  if (!span.IsEmpty() && span.GetEnd() < span.GetStart())
    ThrowLException(kGenericError, "node stream: {} enable span from {} to {}, start after end",
                    TagText(mTag), span.GetStart().GetValue(), span.GetEnd().GetValue());
  reader.ReadObject(mUITags);
  mID = id;
  mName = name;
  mEnabled = enabled;
  SetEnableSpan(span);
}

void CompNode::WriteInputsAndBounds(LStream& stream) const {
  stream.WriteUInt32(UInt32(mInputs.size()));
  stream.WriteInt32(mBounds.left);
  stream.WriteInt32(mBounds.top);
  stream.WriteInt32(mBounds.right);
  stream.WriteInt32(mBounds.bottom);
}

void CompNode::ReadInputsAndBounds(LStream& stream, const char* what) {
  const UInt32 count = stream.ReadUInt32();
  if (count != mInputs.size())
    ThrowLException(kGenericError, "{} stream: {} inputs, {} expected", what, count,
                    mInputs.size());
  SInt32 edges[4];
  for (SInt32& edge : edges) {
    edge = stream.ReadInt32();
    // The edges of a Rect have 16 bits: 40000 would wrap to -25536. mBounds is set only after all
    // four edges have passed.
    if (edge < -32768 || edge > 32767)
      ThrowLException(kGenericError, "{} stream: bounds edge {}, -32768 to 32767 allowed", what,
                      edge);
  }
  mBounds.left = SInt16(edges[0]);
  mBounds.top = SInt16(edges[1]);
  mBounds.right = SInt16(edges[2]);
  mBounds.bottom = SInt16(edges[3]);
}

InputPlug& CompNode::GetInput(SInt32 index) {
  if (index < 0 || index >= GetInputCount())
    ThrowLException(kNilPointerError, "node: input {}, {} inputs", index, GetInputCount());
  return mInputs[size_t(index)];
}

OutputPlug& CompNode::GetOutput(SInt32 index) {
  if (index < 0 || index >= GetOutputCount())
    ThrowLException(kNilPointerError, "node: output {}, {} outputs", index, GetOutputCount());
  return *mOutputs[size_t(index)];
}

OutputPlug* CompNode::FindOutputById(SInt32 id) {
  for (auto& output : mOutputs)
    if (output->GetID() == id) return output.get();
  return nullptr;
}

void CompNode::Connect(SInt32 index, OutputPlug* source) { GetInput(index).mSource = source; }

Parameter& CompNode::GetParameter(SInt32 index) const {
  if (index < 0 || index >= GetParameterCount())
    ThrowLException(kNilPointerError, "node: parameter {}, {} parameters", index,
                    GetParameterCount());
  return *mParameters[size_t(index)];
}

void CompNode::AddInputs(SInt32 count) { mInputs.resize(mInputs.size() + size_t(count)); }

void CompNode::AddOutput(SInt32 id) { mOutputs.push_back(std::make_unique<OutputPlug>(this, id)); }

Parameter& CompNode::AddParameter(std::unique_ptr<Parameter> parameter,
                                  std::unique_ptr<ParameterValue> initial) {
  parameter->SetOwner(this);
  mParameters.push_back(std::move(parameter));
  if (initial) mFirstValues.emplace_back(mParameters.back().get(), std::move(initial));
  // In a node already in a composition the first value would otherwise wait for the next attach;
  // SetNodeGraph sets it now.
  if (mGraph) SetNodeGraph(mGraph);
  return *mParameters.back();
}

void CompNode::IssueMissingIDs(ObjectIDSource& ids) {
  if (mTakesID) ids.IssueIfMissing(&mID);
  for (auto& parameter : mParameters) parameter->IssueMissingIDs(ids);
}

void CompNode::SetNodeGraph(NodeGraph* graph) {
  mGraph = graph;
  if (!graph) return;
  if (ObjectIDSource* ids = graph->GetIDSource()) IssueMissingIDs(*ids);
  // Values need a time to be set at, which the composition gives. They are cleared afterwards so
  // that attaching again doesn't overwrite later edits.
  for (auto& [parameter, value] : mFirstValues)
    parameter->SetValue(*value, graph->GetCurrentTime());
  mFirstValues.clear();
}

void CompNode::InvalidateAt(const Time& t) {
  if (t.IsUnset()) return;
  for (auto& output : mOutputs) output->InvalidateAt(t);
}

void CompNode::InvalidateRange(const Range<Time>& range) {
  // Without a range the node's enable span is meant; if that is empty too, the plugs mark all the
  // times they have records for.
  const Range<Time>& over = range.IsEmpty() || range.IsZeroLength() ? mEnableSpan : range;
  for (auto& output : mOutputs) output->InvalidateRange(over);
}

void CompNode::MarkAreaChangedAt(const Time& t, const ChangedArea& area) {
  if (t.IsUnset()) return;
  for (auto& output : mOutputs) output->MarkAreaChangedAt(t, area);
}

void CompNode::MarkDamaged(const Range<Time>& range, const ChangedArea& area) {
  const Range<Time>& over = range.IsEmpty() || range.IsZeroLength() ? mEnableSpan : range;
  for (auto& output : mOutputs) output->MarkDamaged(over, area);
}

void CompNode::ClearChangedAt(const Time& t) {
  if (t.IsUnset()) return;
  for (auto& output : mOutputs) output->ClearChangedAt(t);
}

FrameInfo CompNode::GetFrameInfo(OutputPlug& output, const Time& t) {
  FrameInfo info = output.GetInfoAt(t);
  const bool enabled = IsEnabledAt(t);
  for (SInt32 i = 0; i < GetInputCount(); ++i) {
    if (!enabled && i != GetFirstInput()) continue;
    OutputPlug* source = mInputs[size_t(i)].mSource;
    if (!source) continue;
    FrameInfo in = source->GetFrameInfo(t);
    // A disabled node passes its first input through unmoved.
    if (in.changed && in.areaKnown && enabled && !MapInputArea(i, in.area, t)) in.areaKnown = false;
    info.Merge(in);
    // The records there are brought up to date too, or their stored frames would be taken as
    // good however their inputs changed.
    Time further;
    if (enabled && GetFurtherInputTime(t, &further)) {
      FrameInfo other = source->GetFrameInfo(further);
      // The area belongs to the frame at the other time and says nothing about where the result at
      // t changes.
      other.areaKnown = false;
      info.Merge(other);
    }
  }
  return info;
}

SInt32 CompNode::GetPurgeLevel(bool timeChanged) const {
  SInt32 mode = mGraph ? mGraph->GetCacheMode() : 0;
  const SInt32 level = mPurgeLevels[mode][timeChanged ? 1 : 0];
  if (mode != 0 || timeChanged || !mEnabled || !mLayer) return level;
  const NodeGraph* graph = mLayer->GetGraph();
  if (!graph)
    ThrowLException(kNilPointerError, "node: purge level asked of layer \"{}\" in no composition",
                    mLayer->GetName());
  // Painting and effect tweaking re-render one layer again and again: what it stands on stays.
  if (graph->GetPaintLayer()) return 3;
  const CompNode* effect = mLayer->GetFirstSelectedEffect();
  if (!effect) return level;
  if (effect == this) return 3;
  const Time now = graph->GetCurrentTime();
  for (SInt32 i = 0; i < effect->GetInputCount(); ++i) {
    // With effects A, B and C, C selected and B disabled, the walk through B's first input reaches
    // A: the frames of A and C are kept at level 3.
    const OutputPlug* source = effect->GetEffectiveSource(i, &now);
    if (source && source->GetNode() == this) return 3;
  }
  return level;
}

// Drops the first value still waiting for the parameter; otherwise SetNodeGraph would write it
// over the value the parameter has by then.
void CompNode::KeepReadValue(const Parameter& parameter) {
  for (auto it = mFirstValues.begin(); it != mFirstValues.end();)
    it = it->first == &parameter ? mFirstValues.erase(it) : it + 1;
}

ParameterGraph* CompNode::GetGraph() const { return mGraph; }

bool CompNode::GetLayerID(ObjectID* id) const {
  if (!mLayer) return false;
  *id = mLayer->GetObjectID();
  return true;
}

bool CompNode::GetLayerFrameSize(SInt32* width, SInt32* height) const {
  if (!mLayer) return false;
  ClipFrameSource* clip = mLayer->GetInputNode().GetClip();
  if (!clip) return false;
  clip->GetFrameSize(width, height);
  return true;
}

OutputPlug* CompNode::GetEffectiveSource(SInt32 index, const Time* t) const {
  if (index < 0 || index >= GetInputCount()) return nullptr;
  OutputPlug* source = mInputs[size_t(index)].mSource;
  const auto on = [t](const CompNode* node) {
    return t ? node->IsEnabledAt(*t) : node->IsEnabled();
  };
  // A chain of disabled nodes passes their first inputs along; a cycle would never end, so the
  // walk stops after as many steps as the graph could hold.
  for (int guard = 0; source && !on(source->GetNode()) && guard < 1 << 20; ++guard) {
    CompNode* node = source->GetNode();
    SInt32 first = node->GetFirstInput();
    source = first >= 0 && first < node->GetInputCount() ? node->mInputs[size_t(first)].mSource
                                                         : nullptr;
  }
  return source && on(source->GetNode()) ? source : nullptr;
}

// The key names what the frame is made from: tag, output, the inputs' key numbers and the node's
// own values. Disabled nodes are skipped, so A feeding C directly or through a disabled B gives C
// the same key.
CacheIDPtr CompNode::GetCacheID(OutputPlug& output, const Time& t) {
  CacheIDPtr id;
  if (!IsEnabledAt(t)) return id;
  id->AppendLong(mTag);
  id->AppendByte(',');
  id->AppendLong(UInt32(output.GetID()));
  for (SInt32 i = 0; i < GetInputCount(); ++i) {
    // Written for an unconnected input too, so that a source on input 0 and the same source on
    // input 1 give different keys.
    id->AppendByte(',');
    if (OutputPlug* source = GetEffectiveSource(i, &t)) {
      CacheIDPtr upstream = source->GetNode()->GetCacheID(*source, t);
      // The number stands for the whole upstream key, so keys do not grow with the length of the
      // chain.
      id->AppendLong(UInt32(upstream->GetNumber()));
    }
  }
  AppendOwnKey(*id.Get(), t);
  id.Intern();
  output.RememberKey(t, id);
  return id;
}

void CompNode::AppendOwnKey(CacheID& id, const Time& t) {
  // Going from 1 to 2 changes a value's text and with it the key; back at 1, the key is the old
  // one and a frame still stored under it can be found.
  for (auto& parameter : mParameters) {
    const ParameterValue& value = parameter->GetValueAt(t);
    std::ostringstream text;
    value.WriteText(text);
    id.AppendByte(',');
    id.AppendString(text.str());
    // A layer's frame differs from time to time while the reference stays the same.
    if (value.GetKind() == kLayerValueKind) {
      id.AppendByte('@');
      id.AppendInt64(t.GetValue());
      id.AppendInt64(t.GetFrameDuration());
      id.AppendInt64(t.GetTimeScale());
    }
  }
}

CompFramePtr CompNode::PassThrough(const Time& t, EvalContext& context) {
  SInt32 first = GetFirstInput();
  return first >= 0 && first < GetInputCount() ? GetInputFrame(first, t, context) : nullptr;
}

CompFramePtr CompNode::GetInputCopy(SInt32 index, const Time& t, EvalContext& context) {
  CompFramePtr shared = GetInputFrame(index, t, context);
  if (!shared) return nullptr;
  auto copy = std::make_shared<CompFrame>(*shared);
  // Otherwise GetFrame could take the altered copy for a frame the source node made itself and
  // update it in part.
  copy->mMadeBy = nullptr;
  return copy;
}

CompFramePtr CompNode::Evaluate(OutputPlug& output, const Time& t, EvalContext& context) {
  if (!mGraph) ThrowLException(kNilPointerError, "node: evaluated outside a composition");
  mGraph->PushEval(this);
  // The memo must not outlive this evaluation, however it ends: an interrupted one would
  // otherwise hand a later one frames of the request that was given up.
  struct ClearMemo {
    std::map<std::pair<SInt32, std::pair<SInt64, SInt64>>, CompFramePtr>& memo;
    ~ClearMemo() { memo.clear(); }
  } clearMemo{mInputMemo};
  CompFramePtr frame;
  if (IsEnabledAt(t)) {
    frame = Render(output, t, context);
    // A null frame is not stored, so the next request renders again. A frame passed through by a
    // disabled node isn't stored here either, as that node has no key of its own.
    if (frame) {
      CacheIDPtr id = GetCacheID(output, t);
      mGraph->GetStore().Add(id, frame, GetPurgeLevel(false), mID);
      mGraph->NoteStored(id);
    }
  } else {
    frame = PassThrough(t, context);
  }
  mGraph->PopEval(this);
  return frame;
}

CompFramePtr CompNode::GetInputFrame(SInt32 index, const Time& t, EvalContext& context) {
  auto key = std::make_pair(index, std::make_pair(t.GetValue(), t.GetTimeScale()));
  auto found = mInputMemo.find(key);
  if (found != mInputMemo.end()) return found->second;
  InputPlug& input = GetInput(index);
  if (!input.mSource) return nullptr;
  CompFramePtr frame = input.mSource->GetFrame(t, context);
  // A Render asking twice for one input at one time pulls it once; null is not remembered. mBounds
  // follows the frame pulled last, whichever input it came from.
  if (frame) {
    mInputMemo[key] = frame;
    mBounds = frame->mBounds;
  }
  return frame;
}
