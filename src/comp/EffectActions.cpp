/*
 * Undoable edits of a layer's effect chain: adding, removing, moving, duplicating and enabling.
 * The actions keep object ids, not pointers to layers or effects, and look them up again on each
 * Redo and Undo. An effect that is out of the chain is owned by the action's mHeld, so for the
 * add, remove and duplicate actions that pointer also tells which state the edit is in. Redo has
 * to run before Undo, since it records the index, id or old value that Undo needs. Each change
 * ends by marking the graph dirty.
 */
#include "comp/EffectActions.h"

#include "base/streams/MemoryReader.h"
#include "base/streams/MemoryWriter.h"
#include "comp/LayerEffect.h"
#include "platform/classlib/LException.h"
#include "platform/toolbox/MacMemory.h"

// Linear search by id; gives -1 when the layer has no such effect, including when it has no
// effects.
SInt32 FindEffectIndex(const CompLayer& layer, const ObjectID& effect) {
  for (SInt32 i = 0; i < layer.GetEffectCount(); ++i)
    if (layer.GetEffect(i).GetObjectID() == effect) return i;
  return -1;
}

namespace {

// The layer's effect with the id becomes its only selected one (the others are deselected).
void SelectOnlyEffect(CompLayer& layer, const ObjectID& effect) {
  // Nodes of other kinds are passed over and keep their state. If no effect has the id, every
  // LayerEffectNode ends up deselected.
  for (SInt32 i = 0; i < layer.GetEffectCount(); ++i)
    if (auto* node = dynamic_cast<LayerEffectNode*>(&layer.GetEffect(i)))
      node->SetSelected(node->GetObjectID() == effect);
}

// Turns the -1 of FindEffectIndex into an exception, so callers can pass the result straight to
// GetEffect or RemoveEffect.
SInt32 RequireEffect(const CompLayer& layer, const ObjectID& effect) {
  const SInt32 index = FindEffectIndex(layer, effect);
  if (index < 0)
    ThrowLException(kNilPointerError, "effect action: effect ({}, {}) not in layer ({}, {})",
                    effect.stamp, effect.serial, layer.GetObjectID().stamp,
                    layer.GetObjectID().serial);
  return index;
}

}  // namespace

AddEffectAction::AddEffectAction(NodeGraph* graph, const ObjectID& layer,
                                 std::unique_ptr<CompNode> effect, SInt32 index)
    : CompGraphAction(graph), mLayerID(layer), mHeld(std::move(effect)), mIndex(index) {
  if (!mHeld) ThrowLException(kNilPointerError, "effect action: no effect to add");
  mEffectID = mHeld->GetObjectID();
  const auto* made = dynamic_cast<const LayerEffectNode*>(mHeld.get());
  // Taken while the effect is still held here, because after Redo the layer owns it.
  mDescription = made ? made->GetEffectName() : mHeld->GetName();
}

void AddEffectAction::Redo() {
  NodeGraph& graph = FindGraph();
  CompLayer& layer = FindLayer(mLayerID);
  // An empty mHeld means the effect is already in the layer, so a repeated Redo changes nothing.
  if (!mHeld) return;
  // A negative or too large index means the end of the chain: with 3 effects, -1 becomes 3. The
  // result is stored, so later redos use that position.
  if (mIndex < 0 || mIndex > layer.GetEffectCount()) mIndex = layer.GetEffectCount();
  // The reference is taken before ownership moves to the layer, since mHeld can no longer be used
  // to reach the node afterwards.
  CompNode& inserted = *mHeld;
  layer.InsertEffect(std::move(mHeld), mIndex);
  // A new effect takes its id as it joins the layer; undo and redo keep it.
  mEffectID = inserted.GetObjectID();
  // The new effect is the one the user works on next: the effect controls and the timeline show
  // it selected.
  SelectOnlyEffect(layer, mEffectID);
  graph.MarkDirty();
}

void AddEffectAction::Undo() {
  NodeGraph& graph = FindGraph();
  CompLayer& layer = FindLayer(mLayerID);
  if (mHeld) return;
  // The index is looked up by id and not taken from mIndex, so the right effect is removed even if
  // its position has changed.
  mHeld = layer.RemoveEffect(RequireEffect(layer, mEffectID));
  graph.MarkDirty();
}

RemoveEffectAction::RemoveEffectAction(NodeGraph* graph, const ObjectID& layer,
                                       const ObjectID& effect)
    : CompGraphAction(graph), mLayerID(layer), mEffectID(effect) {}

void RemoveEffectAction::Redo() {
  NodeGraph& graph = FindGraph();
  CompLayer& layer = FindLayer(mLayerID);
  if (mHeld) return;
  // The position is noted before the removal, as Undo puts the effect back at this index.
  mIndex = RequireEffect(layer, mEffectID);
  mHeld = layer.RemoveEffect(mIndex);
  graph.MarkDirty();
}

void RemoveEffectAction::Undo() {
  NodeGraph& graph = FindGraph();
  CompLayer& layer = FindLayer(mLayerID);
  if (!mHeld) return;
  layer.InsertEffect(std::move(mHeld), mIndex);
  graph.MarkDirty();
}

MoveEffectAction::MoveEffectAction(NodeGraph* graph, const ObjectID& from, const ObjectID& effect,
                                   const ObjectID& to, SInt32 index)
    : CompGraphAction(graph), mFromID(from), mEffectID(effect), mToID(to), mIndex(index) {}

void MoveEffectAction::Redo() {
  NodeGraph& graph = FindGraph();
  CompLayer& from = FindLayer(mFromID);
  CompLayer& to = FindLayer(mToID);
  // Both layers and the effect are looked up before anything is taken out, so a failed lookup
  // leaves the chain as it was.
  mOldIndex = RequireEffect(from, mEffectID);
  std::unique_ptr<CompNode> effect = from.RemoveEffect(mOldIndex);
  // The index counts positions after the removal. Within one layer holding A, B, C, moving A to 2
  // leaves B, C and then gives B, C, A.
  to.InsertEffect(std::move(effect), mIndex);
  graph.MarkDirty();
}

void MoveEffectAction::Undo() {
  NodeGraph& graph = FindGraph();
  CompLayer& from = FindLayer(mFromID);
  CompLayer& to = FindLayer(mToID);
  from.InsertEffect(to.RemoveEffect(RequireEffect(to, mEffectID)), mOldIndex);
  graph.MarkDirty();
}

DuplicateEffectAction::DuplicateEffectAction(NodeGraph* graph, const ObjectID& from,
                                             const ObjectID& effect, const ObjectID& to,
                                             SInt32 index)
    : CompGraphAction(graph), mFromID(from), mEffectID(effect), mToID(to), mIndex(index) {}

void DuplicateEffectAction::Redo() {
  NodeGraph& graph = FindGraph();
  CompLayer& to = FindLayer(mToID);
  if (mIndex < 0 || mIndex > to.GetEffectCount()) mIndex = to.GetEffectCount();
  // Only the first Redo builds a copy. Later ones put back the node that Undo kept, so its id and
  // parameter values survive and the source effect is not needed again.
  if (mMade) {
    if (mHeld) to.InsertEffect(std::move(mHeld), mIndex);
    graph.MarkDirty();
    return;
  }
  CompLayer& from = FindLayer(mFromID);
  auto* source = dynamic_cast<LayerEffectNode*>(&from.GetEffect(RequireEffect(from, mEffectID)));
  EffectNodeMaker* maker = graph.GetEffectMaker();
  const ObjectID id = graph.NewObjectID();
  std::unique_ptr<LayerEffectNode> copy =
      source && maker ? maker->MakeEffectNode(source->GetKindName(), id) : nullptr;
  // A null source or maker leaves copy null, so this test covers them as well and source is valid
  // from here on. Equal parameter counts are needed because the values are later paired purely by
  // position.
  if (!copy || copy->GetParameterCount() != source->GetParameterCount())
    ThrowLException(kNilPointerError, "duplicate effect: kind \"{}\" cannot be made",
                    source ? source->GetKindName() : std::string());
  copy->SetEnabled(source->IsEnabled());
  // The copy works on with data of its own.
  std::vector<UInt8> data;
  if (source->CopySequenceData(data)) copy->TakeSequenceData(data);
  // In the chain first, so that the parameters take their first values before the copied ones.
  to.InsertEffect(std::move(copy), mIndex);
  // The copy's pointer was given to the layer, so the node is reached again through its index. The
  // source pointer is unaffected by the insertion, even when both are in the same layer.
  CompNode& made = to.GetEffect(mIndex);
  // Parameter values are copied by streaming: all of the source's parameters go into one memory
  // block and are read back in the same order into the new node's.
  MemoryWriter writer(NewHandle(0), 0);
  for (SInt32 p = 0; p < source->GetParameterCount(); ++p)
    writer.WriteObject(source->GetParameter(p));
  MemoryReader reader(writer.DetachDataHandle(), 0);
  reader.SetContext(graph.GetReadContext());
  for (SInt32 p = 0; p < made.GetParameterCount(); ++p) reader.ReadObject(made.GetParameter(p));
  mCopyID = id;
  mMade = true;
  graph.MarkDirty();
}

void DuplicateEffectAction::Undo() {
  NodeGraph& graph = FindGraph();
  CompLayer& to = FindLayer(mToID);
  // Nothing to take out if the copy is already held or was never completed.
  if (mHeld || !mMade) return;
  mHeld = to.RemoveEffect(RequireEffect(to, mCopyID));
  graph.MarkDirty();
}

namespace {

// By ids, so it finds the effect again after its layer was deleted and put back.
class EffectEnabledAction : public CompGraphAction {
 public:
  EffectEnabledAction(NodeGraph* graph, const ObjectID& layer, const ObjectID& effect, bool enabled)
      : CompGraphAction(graph), mLayerID(layer), mEffectID(effect), mNew(enabled) {}
  OSType GetTypeCode() const override { return 'mcAC'; }
  void Redo() override {
    CompNode& effect = Find();
    // The old state is read on each Redo, so Undo restores what was really there: enabling an
    // effect that was already enabled leaves it enabled after Undo.
    mOld = effect.IsEnabled();
    effect.SetEnabled(mNew);
    FindGraph().MarkDirty();
  }
  void Undo() override {
    Find().SetEnabled(mOld);
    FindGraph().MarkDirty();
  }
  void GetDescription(std::string& out) const override { out = "Enable Change"; }

 private:
  // Looks up the layer and the effect on every call, and throws through RequireEffect if the
  // effect is no longer in the layer.
  CompNode& Find() const {
    CompLayer& layer = FindLayer(mLayerID);
    return layer.GetEffect(RequireEffect(layer, mEffectID));
  }

  ObjectID mLayerID, mEffectID;
  bool mNew, mOld = true;
};

}  // namespace

// The class is local to this source file, so other code gets the action through this function. The
// effect's state stays as it is until Redo runs.
std::unique_ptr<UndoAction> MakeEffectEnabledAction(NodeGraph* graph, const ObjectID& layer,
                                                    const ObjectID& effect, bool enabled) {
  return std::make_unique<EffectEnabledAction>(graph, layer, effect, enabled);
}
