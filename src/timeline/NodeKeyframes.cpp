/*
 * Copies the selected keyframes of layers into a memory block and pastes such a block onto one
 * layer, shifted in time. Copying gathers the nodes with selected keys, finds the earliest key,
 * then writes a start time, a count and one size-prefixed record per node. Pasting reads in the
 * same order, matches each record to a node by its tag, and hands the node's block to
 * PasteNodeKeyframes. The write and read functions mirror each other field by field, so a change
 * to the layout has to be made on both sides. Key changes and added effects are gathered in a
 * single undo action.
 */
#include "timeline/NodeKeyframes.h"

#include "anim/FrameTime.h"
#include "base/streams/StreamContext.h"
#include "base/streams/StreamReader.h"
#include "comp/EffectActions.h"
#include "comp/LayerEffect.h"
#include "platform/classlib/LException.h"
#include "platform/toolbox/ErrorText.h"
#include "platform/toolbox/MacMemory.h"

namespace {

constexpr SInt32 kByteOrder = 2;  // the machine's own: the record never leaves the program
// An effect's record in the clipboard: its kind name follows the tag.
constexpr OSType kEffectRecordTag = 'aeND';
// Kind names longer than this are no effect's.
constexpr SInt32 kMaxKindName = 255;

// For indices that must name a keyframed parameter: it throws where KeyedOrNull answers null.
// Copying passes indices it has already filtered, while pasting passes indices read from the
// stream.
KeyframedParameter& Keyframed(const CompNode& node, SInt32 index) {
  auto* p = dynamic_cast<KeyframedParameter*>(&node.GetParameter(index));
  if (!p)
    ThrowLException(kNilPointerError, "node keyframes: parameter {} of node '{}' is not keyframed",
                    index, TagText(node.GetStreamTag()));
  return *p;
}

// This order becomes the order of the records. Since effects are listed as they stand in the
// layer, copied effects of one kind are matched in that order on paste.
void LayerNodes(const CompLayer& layer, std::vector<CompNode*>& out) {
  out.push_back(&layer.GetGeometryNode());
  out.push_back(&layer.GetCombineNode());
  for (SInt32 e = 0; e < layer.GetEffectCount(); ++e) out.push_back(&layer.GetEffect(e));
}

// Effects carry parameters without keys (custom data): they hold no selected keys.
KeyframedParameter* KeyedOrNull(const CompNode& node, SInt32 index) {
  return dynamic_cast<KeyframedParameter*>(&node.GetParameter(index));
}

// Reads an effect record's kind name (within the record ending at `end`) and answers the effect
// that takes the record: a candidate of that kind, taken out of the candidates, else a new one
// added at the end of the layer's effects as a step of `paste`.
CompNode* TakeEffectFor(LStream& stream, SInt32 end, NodeGraph* graph, CompLayer& layer,
                        std::vector<LayerEffectNode*>& candidates, PasteKeyframeAction& paste) {
  // Expects the marker just after the record's tag and leaves it at the start of the node's block.
  // The length is checked before the string is allocated: with 8 bytes left in the record, a
  // length of 9 is refused.
  const SInt32 length = stream.ReadInt32();
  if (length < 0 || length > kMaxKindName || length > end - stream.GetMarker())
    ThrowLException(kGenericError, "keyframe paste: effect kind name of {} bytes, 0 to {} allowed",
                    length, std::min<SInt32>(kMaxKindName, end - stream.GetMarker()));
  std::string kind(size_t(length), '\0');
  stream.ReadBlock(kind.data(), length);
  for (auto it = candidates.begin(); it != candidates.end(); ++it)
    if ((*it)->GetKindName() == kind) {
      // The pointer is saved before erase invalidates the iterator. Removing the candidate makes
      // the next record of the same kind go to another effect: with two selected effects of a
      // kind, a third record has a new one made.
      CompNode* node = *it;
      candidates.erase(it);
      return node;
    }
  EffectNodeMaker* maker = graph != nullptr ? graph->GetEffectMaker() : nullptr;
  // The id is drawn up front because ownership of the node moves into the add action; afterwards
  // the id is the means of finding the effect in the layer again.
  const ObjectID id = graph != nullptr ? graph->NewObjectID() : ObjectID();
  std::unique_ptr<LayerEffectNode> made = maker ? maker->MakeEffectNode(kind, id) : nullptr;
  if (!made)
    ThrowLException(kNilPointerError, "keyframe paste: effect kind \"{}\" cannot be made", kind);
  auto add = std::make_unique<AddEffectAction>(graph, layer.GetObjectID(), std::move(made));
  // Redo performs the insertion now, since the keys of this record need the effect in place. The
  // action is then handed to `paste`, so one undo step covers both.
  add->Redo();
  paste.AddAction(add.release());
  const SInt32 index = FindEffectIndex(layer, id);
  if (index < 0) ThrowLException(kNilPointerError, "keyframe paste: added effect not found");
  return &layer.GetEffect(index);
}

}  // namespace

void CollectCompositionNodes(const NodeGraph& graph, std::vector<CompNode*>& out) {
  for (SInt32 i = 0; i < graph.GetLayerCount(); ++i) LayerNodes(graph.GetLayer(i), out);
}

void CollectKeyedLayerNodes(const CompLayer& layer, std::vector<CompNode*>& out) {
  std::vector<CompNode*> nodes;
  LayerNodes(layer, nodes);
  for (CompNode* node : nodes) {
    for (SInt32 i = 0; i < node->GetParameterCount(); ++i) {
      auto* p = dynamic_cast<KeyframedParameter*>(&node->GetParameter(i));
      if (p && p->HasSelectedKeyframes()) {
        out.push_back(node);
        // One parameter with selected keys is enough; going on would append the node again and
        // give it a second record.
        break;
      }
    }
  }
}

bool CollectKeyedParameters(const std::vector<CompNode*>& nodes,
                            std::vector<KeyframedParameter*>& out) {
  // Tells whether this call appended something; `out` may already have held entries from before.
  bool any = false;
  for (CompNode* node : nodes)
    for (SInt32 i = 0; i < node->GetParameterCount(); ++i) {
      KeyframedParameter* p = KeyedOrNull(*node, i);
      if (p && p->HasSelectedKeyframes()) {
        out.push_back(p);
        any = true;
      }
    }
  return any;
}

Time LatestTime(const NodeGraph& graph) { return PlusInfinity(graph.GetCurrentTime()); }

void CopyNodeKeyframes(const CompNode& node, MemoryWriter& writer, Time& earliest) {
  // The indices are gathered first because their count is written ahead of the entries.
  std::vector<SInt32> indices;
  for (SInt32 i = 0; i < node.GetParameterCount(); ++i)
    if (KeyframedParameter* p = KeyedOrNull(node, i); p && p->HasSelectedKeyframes())
      indices.push_back(i);
  if (indices.empty()) return;
  LStream& stream = *writer.GetStream();
  stream.WriteInt32(SInt32(indices.size()));
  for (SInt32 i : indices) {
    stream.WriteUInt32(UInt32(i));
    Time first;
    Keyframed(node, i).WriteSelectedKeyframes(writer, stream, first);
    // Only ever lowers the caller's value, so the caller has to start it at a late time such as
    // LatestTime gives.
    if (first < earliest) earliest = first;
  }
}

void PasteNodeKeyframes(CompNode* node, MemoryReader& reader, const Time& offset,
                        MultiParameterKeyframeAction* undo, SInt32 onlyIndex) {
  if (!node) ThrowLException(kNilPointerError, "node keyframes: pasting onto no node");
  // The keys are read in the context of the composition they go into.
  const NodeGraph* into = node->GetNodeGraph();
  // The scope object lends the reader this context for the length of the function; a node outside
  // a composition keeps the reader's own.
  StreamContextScope<StreamReader> lent(reader,
                                        into ? into->GetReadContext() : reader.GetContext());
  LStream& stream = *reader.GetStream();
  // An entry takes at least 8 bytes, so 40 remaining bytes allow at most 5. The product is formed
  // in 64 bits because a count of 536870912 times 8 would not fit in 32.
  const SInt32 count = stream.ReadInt32();
  // Each entry holds at least its index and key count.
  if (count < 0 || SInt64(count) * 8 > stream.GetLength() - stream.GetMarker())
    ThrowLException(kGenericError, "node keyframes: {} parameters, more than the block holds",
                    count);
  for (SInt32 e = 0; e < count; ++e) {
    const UInt32 index = stream.ReadUInt32();
    // Compared as unsigned, so an index with its top bit set is refused here instead of turning
    // negative in the cast below.
    if (index >= UInt32(node->GetParameterCount()))
      ThrowLException(kNilPointerError, "node keyframes: parameter {} of {} on node '{}'", index,
                      node->GetParameterCount(), TagText(node->GetStreamTag()));
    KeyframedParameter& p = Keyframed(*node, SInt32(index));
    std::vector<std::unique_ptr<Keyframe>> keys;
    // The keys are read even for a parameter that onlyIndex passes over, as reading them is what
    // moves the stream on to the next entry.
    KeyframedParameter::ReadKeyframes(reader, stream, keys);
    if (onlyIndex != -1 && onlyIndex != SInt32(index)) continue;
    // Has to precede PasteKeyframes, so that the undo action takes the parameter's keys before new
    // ones join them.
    if (undo) undo->AddParameter(p);
    p.PasteKeyframes(keys, offset);
  }
}

Handle CopyKeyframes(const NodeGraph& graph, const std::vector<CompLayer*>& layers) {
  std::vector<CompNode*> nodes;
  for (CompLayer* layer : layers)
    if (layer) CollectKeyedLayerNodes(*layer, nodes);
  // The start time first: the earliest selected key over every record.
  Time earliest = LatestTime(graph);
  std::vector<KeyframedParameter*> keyed;
  CollectKeyedParameters(nodes, keyed);
  for (KeyframedParameter* p : keyed) {
    // Only the front key is compared, which relies on the selected list being in time order.
    KeyframeList selected;
    p->GetSelectedKeyframes(selected);
    if (!selected.empty() && selected.front()->GetTime() < earliest)
      earliest = selected.front()->GetTime();
  }
  Handle block = NewHandle(0);
  if (!block) ThrowLException(kNilPointerError, "keyframe copy: no memory for the record");
  MemoryWriter writer(block, kByteOrder);
  LStream& stream = *writer.GetStream();
  writer.WriteObject(earliest);
  stream.WriteInt32(SInt32(nodes.size()));
  for (CompNode* node : nodes) {
    // The record's size is known only after its block is written, so a zero holds its place. A
    // record from marker 20 to 84 gets the size 64, its own four bytes included.
    const SInt32 start = stream.GetMarker();
    stream.WriteInt32(0);
    if (const auto* effect = dynamic_cast<const LayerEffectNode*>(node)) {
      stream.WriteUInt32(kEffectRecordTag);
      const std::string& kind = effect->GetKindName();
      stream.WriteInt32(SInt32(kind.size()));
      stream.WriteBlock(kind.data(), SInt32(kind.size()));
    } else {
      stream.WriteUInt32(node->GetStreamTag());
    }
    // The start time already stands at the head of the block, so the minimum found here is
    // dropped; the argument is needed only for the call.
    Time ignored = LatestTime(graph);
    CopyNodeKeyframes(*node, writer, ignored);
    const SInt32 end = stream.GetMarker();
    stream.SetMarker(start);
    stream.WriteInt32(end - start);
    // Back to the end, or the next record would overwrite this one.
    stream.SetMarker(end);
  }
  return writer.DetachDataHandle();
}

std::unique_ptr<PasteKeyframeAction> PasteKeyframes(Handle record, NodeGraph* graph,
                                                    CompLayer* layer, const Time& at) {
  if (!layer) ThrowLException(kNilPointerError, "keyframe paste: no layer selected");
  if (!record) ThrowLException(kNilPointerError, "keyframe paste: nothing copied");
  auto action = std::make_unique<PasteKeyframeAction>();
  MemoryReader reader(record, kByteOrder);
  // Declared after the reader and so destroyed before it, on a throw as well as on return: the
  // handle is detached before the reader's own destructor runs.
  struct Keep {  // the clipboard keeps its block
    MemoryReader& r;
    ~Keep() { r.DetachDataHandle(); }
  } keep{reader};
  LStream& stream = *reader.GetStream();
  Time start;
  reader.ReadObject(start);
  // With the earliest copied key at 2 seconds and `at` at 5, the offset is 3, and a key copied
  // from 4 lands on 7.
  const Time offset = at - start;
  const SInt32 count = stream.ReadInt32();
  if (count < 0 || SInt64(count) * 8 > stream.GetLength() - stream.GetMarker())
    ThrowLException(kGenericError, "keyframe paste: {} records, more than the block holds", count);
  // The selected effects that may still take a record, in the layer's order.
  std::vector<LayerEffectNode*> candidates;
  // Collected once, before any record is applied, so effects added during this paste are not among
  // the candidates.
  for (SInt32 e = 0; e < layer->GetEffectCount(); ++e)
    if (auto* effect = dynamic_cast<LayerEffectNode*>(&layer->GetEffect(e)))
      if (effect->IsSelected()) candidates.push_back(effect);
  SInt32 next = stream.GetMarker();
  for (SInt32 r = 0; r < count; ++r) {
    // Each record starts from its stored position, not from where the last read stopped, so a
    // skipped record does not throw off the ones after it.
    stream.SetMarker(next);
    const SInt32 size = stream.ReadInt32();
    // The minimum of 8 covers the size and the tag, and also keeps `next` moving forward. The
    // upper bound counts from the record's start because the size includes itself.
    if (size < 8 || size > stream.GetLength() - next)
      ThrowLException(kGenericError, "keyframe paste: record {} of {} bytes, 8 to {} allowed", r,
                      size, stream.GetLength() - next);
    // From here `next` is the end of the current record, which TakeEffectFor uses as its limit for
    // the kind name.
    next += size;
    const OSType tag = stream.ReadUInt32();
    CompNode* node = nullptr;
    if (tag == GeometryNode::kStreamTag) node = &layer->GetGeometryNode();
    if (tag == CombineNode::kStreamTag) node = &layer->GetCombineNode();
    if (tag == kEffectRecordTag)
      node = TakeEffectFor(stream, next, graph, *layer, candidates, *action);
    // Reached with null only for a tag that matches none of the three; a failed effect lookup
    // throws instead.
    if (!node) continue;
    PasteNodeKeyframes(node, reader, offset, action.get());
  }
  return action;
}
