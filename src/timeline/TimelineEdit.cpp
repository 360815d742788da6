// The Edit menu of the timeline table: its private clipboard of layers, effects and keys.
//
// The clipboard's records never leave the program (the machine's byte order):
// - layers ('layR'): the copied layers as the layer list streams them (clips, switches, keys,
//   effects, rotosplines, mattes), then per layer its track mattes' count and each matte's source
//   layer id (stamp, serial; invalid for none), so that a paste gives the mattes their sources
//   again when those layers are still there or were copied with them;
// - track mattes ('matT'): the count, then per matte its source layer id (stamp, serial), its
//   channel and combine mode (32-bit each), invert and switch (8-bit each);
// - effects ('efcT'): the count, then per effect its kind name (32-bit length, characters), its
//   switch (8-bit), its parameters as objects, and its sequence data: a flag (8-bit) and when set
//   the data's size (32-bit) and bytes;
// - keys ('keyF'): the record of NodeKeyframes.h.
#include <algorithm>
#include <map>

#include "base/streams/MemoryReader.h"
#include "base/streams/MemoryWriter.h"
#include "comp/CompActions.h"
#include "comp/CompGraph.h"
#include "comp/EffectActions.h"
#include "comp/LayerStream.h"
#include "platform/classlib/LException.h"
#include "platform/toolbox/MacMemory.h"
#include "timeline/KeyframeTextExport.h"
#include "timeline/NodeKeyframes.h"
#include "timeline/TimelineTable.h"

namespace {

// The readers and writers of all the clipboard records here are given this same value, so a record
// is read back in the byte order it was written in.
constexpr SInt32 kByteOrder = 2;
// Checked when a record is read, before a string of the stated length is allocated, so a damaged
// length is refused with an error instead of driving a large allocation.
constexpr SInt32 kMaxKindName = 255;

// The clips of the copied layers, for reading them back into a composition of no project (the
// project's sources, when the composition has them, are asked instead: a clip the project no
// longer has is gone).
class CopiedClips : public ClipResolver {
 public:
  // The resolver is chosen once, here: with a composition that has a clip source, the list of
  // clips is never looked at. The clips are held as plain pointers and not owned.
  CopiedClips(std::vector<ClipFrameSource*> clips, const NodeGraph& into)
      : mClips(std::move(clips)),
        mProject(into.GetComposition() ? into.GetComposition()->GetClips() : nullptr) {}
  ClipFrameSource* FindClip(const ObjectID& id) override {
    // A miss in the project is final and does not fall through to the copied list, otherwise a
    // clip deleted from the project would come back with a paste.
    if (mProject) return mProject->FindClip(id);
    for (ClipFrameSource* clip : mClips)
      if (clip->GetClipID() == id) return clip;
    return nullptr;
  }

 private:
  std::vector<ClipFrameSource*> mClips;
  ClipResolver* mProject;
};

// One entry per layer that has a clip, so two layers of the same clip give it twice. That does no
// harm to CopiedClips, which returns the first match.
std::vector<ClipFrameSource*> GraphClipList(const NodeGraph& graph) {
  std::vector<ClipFrameSource*> clips;
  for (SInt32 i = 0; i < graph.GetLayerCount(); ++i)
    if (ClipFrameSource* clip = graph.GetLayer(i).GetInputNode().GetClip()) clips.push_back(clip);
  return clips;
}

// Eight bytes, stamp then serial. ReadID takes them in the same order, and the size checks on the
// matte records count on this width.
void WriteID(LStream& stream, const ObjectID& id) {
  stream.WriteUInt32(id.stamp);
  stream.WriteUInt32(id.serial);
}

ObjectID ReadID(LStream& stream) {
  ObjectID id;
  id.stamp = stream.ReadUInt32();
  id.serial = stream.ReadUInt32();
  return id;
}

// Copies of the layers of a 'layR' record, each with a new id, in their composition order, their
// mattes' sources set: a copied source is its copy, another one the composition's layer with
// that id (none when it is gone).
std::vector<std::unique_ptr<CompLayer>> ReadLayerCopies(
    Handle data, NodeGraph& graph, const std::vector<ClipFrameSource*>& clips) {
  // The record is read into a graph of its own first, so a damaged record throws before the real
  // composition has gained a layer. The composition's rectangle, time and effect maker are set
  // before the layers are read into it.
  NodeGraph scratch;
  scratch.SetCopyOf(&graph);
  scratch.SetCompRect(graph.GetCompRect());
  scratch.SetCurrentTime(graph.GetCurrentTime());
  scratch.SetEffectMaker(graph.GetEffectMaker());
  CopiedClips resolver(clips, graph);
  MemoryReader reader(data, kByteOrder);
  // Declared after the reader and so destroyed before it: the block is detached before the
  // reader's destructor can dispose of it, also when a read below throws.
  struct Keep {  // the clipboard keeps its block
    MemoryReader& r;
    ~Keep() { r.DetachDataHandle(); }
  } keep{reader};
  LayerList list(scratch, &resolver);
  reader.ReadObject(list);
  // The layer list leaves the stream just behind itself, where the matte source ids begin. They
  // have to be read from this same stream and after the list.
  LStream& stream = *reader.GetStream();
  const SInt32 count = scratch.GetLayerCount();
  std::vector<std::unique_ptr<CompLayer>> copies;
  std::vector<std::vector<ObjectID>> sources;
  std::map<std::pair<UInt32, UInt32>, CompLayer*> copyOf;
  for (SInt32 i = 0; i < count; ++i) {
    const UInt32 mattes = stream.ReadUInt32();
    // Both limits are tested before any id is read. An id takes 8 bytes, so 3 mattes need 24 bytes
    // left; the product is taken in 64 bits so that a huge count cannot wrap round to a small one.
    if (mattes > LayerList::kMaxMattes || SInt64(mattes) * 8 > stream.GetBytesRemaining())
      ThrowLException(kGenericError, "layer clipboard: {} matte sources, 0 to {} allowed", mattes,
                      LayerList::kMaxMattes);
    std::vector<ObjectID> ids;
    for (UInt32 m = 0; m < mattes; ++m) ids.push_back(ReadID(stream));
    sources.push_back(std::move(ids));
  }
  // Bottom first, as the composition orders them.
  while (scratch.GetLayerCount() > 0) {
    // Layer 0 is removed each time and the rest move down, so the copies come out in index order
    // and copies[i] belongs to sources[i]. The old id is read before it is replaced, because the
    // matte sources are recorded by old id.
    const ObjectID old = scratch.GetLayer(0).GetObjectID();
    std::unique_ptr<CompLayer> copy = scratch.RemoveLayer(old);
    copy->SetObjectID(graph.NewObjectID());
    copy->SetPaintLayerFlag(false);
    copy->SetSelected(false);
    // Maps the id in the record to the new copy. It is filled for all layers before the loop below
    // sets any matte, since a matte's source may be a layer that comes later in the order.
    copyOf[{old.stamp, old.serial}] = copy.get();
    copies.push_back(std::move(copy));
  }
  for (size_t i = 0; i < copies.size(); ++i) {
    CompLayer& copy = *copies[i];
    for (SInt32 m = 0; m < copy.GetMatteCount() && size_t(m) < sources[i].size(); ++m) {
      const ObjectID& id = sources[i][size_t(m)];
      CompLayer* source = nullptr;
      // The copies are asked first. If layers A and B are copied together and A is the matte
      // source of B, the new B takes the new A, although the old A may still be in the
      // composition.
      if (auto it = copyOf.find({id.stamp, id.serial}); it != copyOf.end())
        source = it->second;
      else if (id.IsValid())
        source = graph.FindLayerByID(id);
      // A layer is never made the source of its own matte; such a link becomes a matte without a
      // source.
      copy.SetMatteLayer(m, source == &copy ? nullptr : source);
    }
  }
  return copies;
}

// Pasted layers put above `above` (an invalid id: on top), made the selection; undo takes them
// out and selects what was selected, redo puts the same copies back.
class PasteLayersAction : public CompGraphAction {
 public:
  PasteLayersAction(NodeGraph* graph, Handle data, std::vector<ClipFrameSource*> clips,
                    const ObjectID& above)
      : CompGraphAction(graph), mData(data), mClips(std::move(clips)), mAbove(above) {}
  // The first run reads the clipboard, makes the copies and fixes the place and the former
  // selection. Later runs only put the held copies back, so their ids stay the same for other undo
  // steps that refer to them.
  void Redo() override {
    NodeGraph& graph = FindGraph();
    if (!mMade) {
      mHeld = ReadLayerCopies(mData, graph, mClips);
      // The handle belongs to the table's clipboard, which may replace it at the next copy, so it
      // is dropped as soon as it has been read. The first redo has to come before that
      // replacement.
      mData = nullptr;
      for (const auto& copy : mHeld) mCopyIDs.push_back(copy->GetObjectID());
      // With the layer at index 2 as the anchor, mIndex is 3 and three copies go to 3, 4 and 5. An
      // anchor that is invalid or no longer in the composition puts them at the end of the order,
      // which is the top.
      mIndex = mAbove.IsValid() && graph.GetLayerIndex(mAbove) >= 0
                   ? graph.GetLayerIndex(mAbove) + 1
                   : graph.GetLayerCount();
      // Recorded before the selection is cleared below, and only in the first run, so undo has the
      // selection from before the paste.
      for (SInt32 i = 0; i < graph.GetLayerCount(); ++i)
        if (graph.GetLayer(i).IsSelected()) mWasSelected.push_back(graph.GetLayer(i).GetObjectID());
      mMade = true;
    }
    if (mHeld.empty()) return;
    graph.SelectOnlyLayer(nullptr);
    for (size_t i = 0; i < mHeld.size(); ++i) {
      CompLayer& placed = graph.AddLayer(std::move(mHeld[i]), mIndex + SInt32(i));
      placed.SetSelected(true);
    }
    // Moving the copies out leaves null entries behind. The vector must be emptied, because an
    // empty mHeld is how Redo and Undo tell that the copies are in the composition.
    mHeld.clear();
    graph.MarkDirty();
  }
  void Undo() override {
    NodeGraph& graph = FindGraph();
    if (!mHeld.empty()) return;
    // The copies are taken out in the order they were put in, so mHeld gets its first order back
    // and a redo gives each one its old index.
    for (const ObjectID& id : mCopyIDs) {
      std::unique_ptr<CompLayer> copy = graph.RemoveLayer(id);
      if (!copy) ThrowLException(kNilPointerError, "paste layers: pasted layer gone");
      copy->SetSelected(false);
      mHeld.push_back(std::move(copy));
    }
    for (const ObjectID& id : mWasSelected)
      if (CompLayer* layer = graph.FindLayerByID(id)) layer->SetSelected(true);
    graph.MarkDirty();
  }
  void GetDescription(std::string& out) const override { out = "Paste Layer"; }

 private:
  Handle mData;  // the clipboard's, read at the first redo only
  std::vector<ClipFrameSource*> mClips;
  ObjectID mAbove;
  bool mMade = false;
  SInt32 mIndex = 0;
  std::vector<ObjectID> mCopyIDs, mWasSelected;
  std::vector<std::unique_ptr<CompLayer>> mHeld;
};

// Copies of the effects of an 'efcT' record put into a layer at an index, made its selected
// effects; undo takes them out, redo puts the same ones back. 'nilP' naming the kind the program
// cannot make.
class PasteEffectsAction : public CompGraphAction {
 public:
  PasteEffectsAction(NodeGraph* graph, const ObjectID& layer, SInt32 index, Handle data)
      : CompGraphAction(graph), mLayerID(layer), mIndex(index), mData(data) {}
  // The copies are made once and then moved between mHeld and the layer. While mHeld is empty they
  // are in the layer, and a further redo does nothing.
  void Redo() override {
    NodeGraph& graph = FindGraph();
    CompLayer& layer = FindLayer(mLayerID);
    if (!mMade) {
      MakeCopies(graph);
      mMade = true;
    }
    if (mHeld.empty()) return;
    // An index of -1 means the end of the chain. The resolved value is stored, so with 3 effects
    // in the layer it becomes 3 and stays 3 for later redos.
    if (mIndex < 0 || mIndex > layer.GetEffectCount()) mIndex = layer.GetEffectCount();
    // The layer's chain can hold nodes that are no LayerEffectNode; the cast passes over them.
    for (SInt32 e = 0; e < layer.GetEffectCount(); ++e)
      if (auto* effect = dynamic_cast<LayerEffectNode*>(&layer.GetEffect(e)))
        effect->SetSelected(false);
    for (size_t i = 0; i < mHeld.size(); ++i) {
      // The cast holds because mHeld is filled with LayerEffectNode copies by MakeCopies, and
      // afterwards only with the same nodes as Undo takes them out.
      static_cast<LayerEffectNode&>(*mHeld[i]).SetSelected(true);
      layer.InsertEffect(std::move(mHeld[i]), mIndex + SInt32(i));
      // Its parameters take the copied values once in the chain, as a duplicate's do.
      CompNode& placed = layer.GetEffect(mIndex + SInt32(i));
      // Done at the first insertion only. After an undo the effect node itself is kept with its
      // values, so a second reading is neither needed nor possible: the block is gone.
      if (!mValuesRead[i]) {
        MemoryReader reader(mValues[i], kByteOrder);
        reader.SetContext(graph.GetReadContext());
        for (SInt32 p = 0; p < placed.GetParameterCount(); ++p)
          reader.ReadObject(placed.GetParameter(p));
        // Set to null so that the destructor does not dispose of the same block again.
        mValues[i] = nullptr;  // the reader disposes of the block
        mValuesRead[i] = true;
      }
    }
    mHeld.clear();
    graph.MarkDirty();
  }
  // Finds each effect by id and not by index, so it still takes out the right ones if the chain's
  // positions have shifted. Taking them in the order of mCopyIDs restores the order of mHeld for
  // the next redo.
  void Undo() override {
    NodeGraph& graph = FindGraph();
    CompLayer& layer = FindLayer(mLayerID);
    if (!mHeld.empty()) return;
    for (const ObjectID& id : mCopyIDs) {
      const SInt32 index = FindEffectIndex(layer, id);
      if (index < 0) ThrowLException(kNilPointerError, "paste effects: pasted effect gone");
      mHeld.push_back(layer.RemoveEffect(index));
    }
    graph.MarkDirty();
  }
  // Frees the value blocks of copies that were never placed. For placed ones the entry is already
  // null.
  ~PasteEffectsAction() override {
    for (Handle h : mValues)
      if (h) DisposeHandle(h);
  }
  void GetDescription(std::string& out) const override { out = "Paste Effect"; }

 private:
  // Reads the record in exactly the order CopyEffects writes it, and fills four parallel vectors:
  // entry i of mValues, mValuesRead, mCopyIDs and mHeld belongs to the same effect. A change to
  // the layout has to be made in both methods.
  void MakeCopies(NodeGraph& graph) {
    EffectNodeMaker* maker = graph.GetEffectMaker();
    MemoryReader reader(mData, kByteOrder);
    struct Keep {
      MemoryReader& r;
      ~Keep() { r.DetachDataHandle(); }
    } keep{reader};
    LStream& stream = *reader.GetStream();
    const SInt32 count = stream.ReadInt32();
    // Each effect takes at least 5 bytes, 4 for its name's length and 1 for its switch. A count of
    // 10 with fewer than 50 bytes left is therefore refused before the loop starts.
    if (count < 0 || SInt64(count) * 5 > stream.GetBytesRemaining())
      ThrowLException(kGenericError, "effect clipboard: {} effects, more than the record holds",
                      count);
    for (SInt32 e = 0; e < count; ++e) {
      const SInt32 length = stream.ReadInt32();
      if (length < 0 || length > kMaxKindName || length > stream.GetBytesRemaining())
        ThrowLException(kGenericError, "effect clipboard: kind name of {} bytes, 0 to {} allowed",
                        length, kMaxKindName);
      std::string kind(size_t(length), '\0');
      stream.ReadBlock(kind.data(), length);
      const bool enabled = stream.ReadUInt8() != 0;
      const ObjectID id = graph.NewObjectID();
      // Without an effect maker no kind can be made, and the paste fails with the same error as
      // for an unknown kind. This happens before anything is inserted into the layer.
      std::unique_ptr<LayerEffectNode> copy = maker ? maker->MakeEffectNode(kind, id) : nullptr;
      if (!copy)
        ThrowLException(kNilPointerError, "paste effects: kind \"{}\" cannot be made", kind);
      copy->SetEnabled(enabled);
      // The parameters' objects, kept to be read once the copy is in the chain.
      MemoryWriter values(NewHandle(0), kByteOrder);
      // The parameter objects carry no size in the record, so the copy itself is used to read
      // them, which moves the stream on to the sequence data flag. What was read is written to a
      // block of its own for Redo to read again.
      for (SInt32 p = 0; p < copy->GetParameterCount(); ++p) {
        reader.ReadObject(copy->GetParameter(p));
        values.WriteObject(copy->GetParameter(p));
      }
      if (stream.ReadUInt8() != 0) {
        const SInt32 size = stream.ReadInt32();
        if (size < 0 || size > stream.GetBytesRemaining())
          ThrowLException(kGenericError,
                          "effect clipboard: sequence data of {} bytes, 0 to {} allowed", size,
                          stream.GetBytesRemaining());
        // A size of 0 with the flag set still hands over an empty vector: the record distinguishes
        // empty sequence data from none.
        std::vector<UInt8> data(static_cast<size_t>(size));
        if (size > 0) stream.ReadBlock(data.data(), size);
        copy->TakeSequenceData(data);
      }
      // The block now belongs to this action, until Redo's reader takes it or the destructor
      // disposes of it.
      mValues.push_back(values.DetachDataHandle());
      mValuesRead.push_back(false);
      mCopyIDs.push_back(id);
      mHeld.push_back(std::move(copy));
    }
  }

  ObjectID mLayerID;
  SInt32 mIndex;
  Handle mData;  // the clipboard's, read at the first redo only
  bool mMade = false;
  std::vector<ObjectID> mCopyIDs;
  std::vector<std::unique_ptr<CompNode>> mHeld;
  std::vector<Handle> mValues;
  std::vector<bool> mValuesRead;
};

// Track mattes taken out of their layers (in the order given); undo puts each back at its place
// with its source.
class CutMattesAction : public CompGraphAction {
 public:
  CutMattesAction(NodeGraph* graph, std::vector<std::pair<ObjectID, ObjectID>> mattes,
                  const char* name)
      : CompGraphAction(graph), mMattes(std::move(mattes)), mName(name) {}
  // Takes the mattes out one by one, so each recorded index is the one at that moment. Cutting the
  // mattes at 0 and 1 of a layer records 0 and 0, because the second has moved down when its turn
  // comes.
  void Redo() override {
    NodeGraph& graph = FindGraph();
    mHeld.clear();
    for (const auto& [layerID, matteID] : mMattes) {
      CompLayer& layer = FindLayer(layerID);
      const SInt32 index = layer.FindMatte(matteID);
      if (index < 0) ThrowLException(kNilPointerError, "cut track mattes: matte gone");
      // Asked for before the matte is taken out, since the source is looked up by the matte's
      // index in the layer. It is kept as an id because the layer pointer may not outlast later
      // edits.
      CompLayer* source = layer.GetMatteSource(index);
      mHeld.push_back(
          Held{layer.TakeMatte(index), source ? source->GetObjectID() : ObjectID(), index});
    }
    graph.MarkDirty();
  }
  void Undo() override {
    NodeGraph& graph = FindGraph();
    // Backwards, because the indices only hold in reverse. With two mattes cut as 0 and 0, the
    // second goes back to 0, then the first to 0, which pushes the second to 1 where it was.
    for (size_t i = mHeld.size(); i-- > 0;) {
      CompLayer& layer = FindLayer(mMattes[i].first);
      layer.InsertMatte(std::move(mHeld[i].matte), graph.FindLayerByID(mHeld[i].source),
                        mHeld[i].index);
    }
    mHeld.clear();
    graph.MarkDirty();
  }
  void GetDescription(std::string& out) const override { out = mName; }

 private:
  struct Held {
    std::unique_ptr<ChannelMatteNode> matte;
    ObjectID source;
    SInt32 index;
  };
  std::vector<std::pair<ObjectID, ObjectID>> mMattes;  // layer, matte
  std::string mName;
  std::vector<Held> mHeld;
};

// Copies of the track mattes of a 'matT' record put into a layer at an index; a source that is
// gone or is the layer itself gives a matte without a source. Undo takes them out.
class PasteMattesAction : public CompGraphAction {
 public:
  // Unlike the layer and effect pastes, this one reads the whole record here and keeps no handle,
  // so the clipboard may change before the first redo. A damaged record throws from the
  // constructor and no action comes into being.
  PasteMattesAction(NodeGraph* graph, const ObjectID& layer, SInt32 index, Handle data)
      : CompGraphAction(graph), mLayerID(layer), mIndex(index) {
    MemoryReader reader(data, kByteOrder);
    struct Keep {
      MemoryReader& r;
      ~Keep() { r.DetachDataHandle(); }
    } keep{reader};
    LStream& stream = *reader.GetStream();
    const SInt32 count = stream.ReadInt32();
    // A matte is 18 bytes: 8 for the source id, 4 each for channel and combine mode, 1 each for
    // invert and switch. Two mattes need 36 bytes left in the stream.
    if (count < 0 || SInt64(count) * 18 > stream.GetBytesRemaining())
      ThrowLException(kGenericError, "matte clipboard: {} mattes, more than the record holds",
                      count);
    for (SInt32 m = 0; m < count; ++m) {
      Copy copy;
      copy.source = ReadID(stream);
      copy.matte = std::make_unique<ChannelMatteNode>();
      copy.matte->SetChannel(stream.ReadInt32());
      copy.matte->SetCombineMode(stream.ReadInt32());
      copy.matte->SetInvert(stream.ReadUInt8() != 0);
      copy.matte->SetEnabled(stream.ReadUInt8() != 0);
      mCopies.push_back(std::move(copy));
    }
  }
  void Redo() override {
    NodeGraph& graph = FindGraph();
    CompLayer& layer = FindLayer(mLayerID);
    // An index of -1, or one beyond the layer's mattes, becomes the end of the list and is kept
    // for later redos.
    if (mIndex < 0 || mIndex > layer.GetMatteCount()) mIndex = layer.GetMatteCount();
    mPlaced.clear();
    for (size_t i = 0; i < mCopies.size(); ++i) {
      // Looked up at each redo and not in the constructor, as the source layer may have come or
      // gone in between.
      CompLayer* source = graph.FindLayerByID(mCopies[i].source);
      if (source == &layer) source = nullptr;
      // The id is taken from the placed matte, after the insertion, and is what Undo searches for.
      // The list is built anew at each redo.
      mPlaced.push_back(
          layer.InsertMatte(std::move(mCopies[i].matte), source, mIndex + SInt32(i)).GetObjectID());
    }
    graph.MarkDirty();
  }
  void Undo() override {
    NodeGraph& graph = FindGraph();
    CompLayer& layer = FindLayer(mLayerID);
    // Each matte goes back into the entry it came from, so mCopies keeps its order and its source
    // ids, and a redo can insert the same mattes again.
    for (size_t i = 0; i < mPlaced.size(); ++i) {
      const SInt32 index = layer.FindMatte(mPlaced[i]);
      if (index < 0) ThrowLException(kNilPointerError, "paste track mattes: pasted matte gone");
      mCopies[i].matte = layer.TakeMatte(index);
    }
    graph.MarkDirty();
  }
  void GetDescription(std::string& out) const override { out = "Paste Matte"; }

 private:
  struct Copy {
    ObjectID source;
    std::unique_ptr<ChannelMatteNode> matte;
  };
  ObjectID mLayerID;
  SInt32 mIndex;
  std::vector<Copy> mCopies;
  std::vector<ObjectID> mPlaced;
};

// Several steps as one, named.
std::unique_ptr<UndoAction> Together(std::vector<std::unique_ptr<UndoAction>> steps,
                                     const char* name) {
  // No steps give a null action, which callers pass on as nothing to do, so no empty entry reaches
  // the undo list from here.
  if (steps.empty()) return nullptr;
  auto group = std::make_unique<CompositeUndoAction>();
  group->SetDescription(name);
  // release() hands each step over to the group, which holds the steps in the order given.
  for (auto& step : steps) group->AddAction(step.release());
  return group;
}

}  // namespace

// Opens the groups of one kind and closes the other open groups beside them. With selectedOnly,
// unselected layers are closed as a whole and their groups are left untouched.
void CLayerTimelineTable::ShowGroupOfKind(OSType kind, bool selectedOnly) {
  for (CRowItem* row : GetTopLevelItems()) {
    auto* layer = static_cast<CLayerItem*>(row);
    if (selectedOnly && !layer->IsSelected()) {
      if (layer->IsExpanded()) layer->CollapseByUser();
      continue;
    }
    if (!layer->IsExpanded()) layer->Expand();
    // Goes through a copy of the child list, so that opening or closing a row cannot disturb the
    // loop.
    for (CRowItem* child : std::vector<CRowItem*>(layer->GetChildren())) {
      auto* group = static_cast<CLayerTimelineItem*>(child);
      if (group->GetKind() == kind)
        group->ExpandAll();
      else if (group->IsExpanded())
        group->CollapseByUser();
    }
  }
}

// Takes ownership of data and disposes of the block held before. Setting the handle already held
// keeps it, where disposing would leave the clipboard pointing at freed memory.
void CLayerTimelineTable::SetClipboardData(OSType kind, Handle data) {
  if (mClipboard && mClipboard != data) DisposeHandle(mClipboard);
  mClipboardKind = kind;
  mClipboard = data;
}

bool CLayerTimelineTable::HasSelectedKeyframes() const {
  std::vector<CompNode*> nodes;
  for (SInt32 i = 0; i < mGraph->GetLayerCount(); ++i)
    CollectKeyedLayerNodes(mGraph->GetLayer(i), nodes);
  return !nodes.empty();
}

// Returns whether there was any parameter to deselect keys in. The parameters are all gathered
// before the first one is changed, so the deselecting cannot affect the search.
bool CLayerTimelineTable::DeselectAllKeyframes() {
  std::vector<CompNode*> nodes;
  for (SInt32 i = 0; i < mGraph->GetLayerCount(); ++i)
    CollectKeyedLayerNodes(mGraph->GetLayer(i), nodes);
  std::vector<KeyframedParameter*> keyed;
  CollectKeyedParameters(nodes, keyed);
  for (KeyframedParameter* p : keyed) p->DeselectAllKeyframes();
  return !keyed.empty();
}

// The pointers refer to effects owned by their layers and are good only until one of these is
// removed. Actions that outlive the call store ids instead.
std::vector<LayerEffectNode*> CLayerTimelineTable::GetSelectedEffects() const {
  std::vector<CRowItem*> rows;
  GetSelectedItems(rows, CEffectItem::kKind);
  std::vector<LayerEffectNode*> out;
  for (CRowItem* row : rows) out.push_back(&static_cast<CEffectItem*>(row)->GetEffect());
  return out;
}

// Each matte is paired with the layer whose row it stands under, because a matte's index and
// source can only be asked of that layer.
std::vector<std::pair<CompLayer*, ChannelMatteNode*>> CLayerTimelineTable::GetSelectedMattes()
    const {
  std::vector<CRowItem*> rows;
  GetSelectedItems(rows, CChannelMatteItem::kKind);
  std::vector<std::pair<CompLayer*, ChannelMatteNode*>> out;
  for (CRowItem* row : rows) {
    auto* matte = static_cast<CChannelMatteItem*>(row);
    out.emplace_back(&matte->GetLayerRow().GetLayer(), &matte->GetMatte());
  }
  return out;
}

// Selected keys come first, as in Copy. With keys selected and several layers selected the answer
// is no, even if an effect is selected too.
bool CLayerTimelineTable::CanCopy() const {
  if (HasSelectedKeyframes()) return !HasSeveralSelectedLayers();
  return !GetSelectedEffects().empty() || !GetSelectedMattes().empty() ||
         !GetSelectedLayers().empty();
}

// Keys need exactly one target, so a single selected layer is required. Effects and mattes only
// need a layer to exist, as Paste falls back to the top one, and layers can go into an empty
// composition.
bool CLayerTimelineTable::CanPaste() const {
  switch (GetClipboardKind()) {
    case kClipKeyframes:
      return !HasSeveralSelectedLayers() && GetTopmostSelectedLayer() != nullptr;
    case kClipEffects:
    case kClipMattes:
      return mGraph->GetLayerCount() > 0;
    case kClipLayers:
      return true;
    default:
      return false;
  }
}

// The same selections as for copying, but without the limit to one layer: keys in several layers
// can be deleted at once.
bool CLayerTimelineTable::CanClear() const {
  return HasSelectedKeyframes() || !GetSelectedEffects().empty() || !GetSelectedMattes().empty() ||
         !GetSelectedLayers().empty();
}

// False for an empty composition and once every layer is selected.
bool CLayerTimelineTable::CanSelectAll() const {
  return mGraph->GetLayerCount() > 0 &&
         GetSelectedLayers().size() < size_t(mGraph->GetLayerCount());
}

void CLayerTimelineTable::SelectAll() {
  for (CRowItem* row : GetTopLevelItems())
    if (!row->IsSelected()) row->Select();
}

// Streams the whole composition into a scratch graph, removes what is not selected there and
// streams the rest. The real composition is not changed.
void CLayerTimelineTable::CopyLayers() {
  const std::vector<CompLayer*> selected = GetSelectedLayers();
  if (selected.empty()) return;
  // The layers' own stream form: whatever a saved project keeps of a layer, its copy has.
  NodeGraph scratch;
  scratch.SetCompRect(mGraph->GetCompRect());
  scratch.SetCurrentTime(mGraph->GetCurrentTime());
  scratch.SetEffectMaker(mGraph->GetEffectMaker());
  CopiedClips clips(GraphClipList(*mGraph), *mGraph);
  {
    // The written block passes from the writer to the reader. This reader is not told to detach
    // it, so the block is disposed of at the end of this scope.
    MemoryWriter writer(NewHandle(0), kByteOrder);
    writer.WriteObject(LayerList(*mGraph));
    MemoryReader reader(writer.DetachDataHandle(), kByteOrder);
    LayerList read(scratch, &clips);
    reader.ReadObject(read);
  }
  // Only the selected ones stay; the mattes' sources are kept by id beside them.
  for (SInt32 i = 0; i < scratch.GetLayerCount(); ++i)
    for (SInt32 m = 0; m < scratch.GetLayer(i).GetMatteCount(); ++m)
      scratch.GetLayer(i).SetMatteLayer(m, nullptr);
  // The scratch layers are found by the ids of the originals. Of layers A, B and C with B
  // selected, C and A are removed and B is what the record holds.
  for (SInt32 i = mGraph->GetLayerCount() - 1; i >= 0; --i) {
    const CompLayer& layer = mGraph->GetLayer(i);
    if (std::find(selected.begin(), selected.end(), &layer) == selected.end())
      scratch.RemoveLayer(layer.GetObjectID());
  }
  MemoryWriter writer(NewHandle(0), kByteOrder);
  LStream& stream = *writer.GetStream();
  writer.WriteObject(LayerList(scratch));
  // Sources are read from the real layers, since the scratch ones have just had theirs cleared.
  // ReadLayerCopies matches these lists to the record's layers by position.
  for (const CompLayer* layer : selected) {
    stream.WriteUInt32(UInt32(layer->GetMatteCount()));
    for (SInt32 m = 0; m < layer->GetMatteCount(); ++m) {
      const CompLayer* source = layer->GetMatteSource(m);
      WriteID(stream, source ? source->GetObjectID() : ObjectID());
    }
  }
  SetClipboardData(kClipLayers, writer.DetachDataHandle());
  // Goes with the 'layR' record: Paste hands this list to the action so that the clips can be
  // found when the composition has no project.
  mClipboardClips = GraphClipList(*mGraph);
  // Other programs take the first layer's animation as text.
  ExportKeyframeText(*mGraph, selected.front(), {});
}

// The layout written here is read by PasteEffectsAction::MakeCopies. Order and widths must agree,
// as the record has no field marks and one differing byte would shift all that follows.
void CLayerTimelineTable::CopyEffects() {
  const std::vector<LayerEffectNode*> effects = GetSelectedEffects();
  if (effects.empty()) return;
  MemoryWriter writer(NewHandle(0), kByteOrder);
  LStream& stream = *writer.GetStream();
  stream.WriteInt32(SInt32(effects.size()));
  for (LayerEffectNode* effect : effects) {
    const std::string& kind = effect->GetKindName();
    stream.WriteInt32(SInt32(kind.size()));
    stream.WriteBlock(kind.data(), SInt32(kind.size()));
    stream.WriteUInt8(effect->IsEnabled() ? 1 : 0);
    for (SInt32 p = 0; p < effect->GetParameterCount(); ++p)
      writer.WriteObject(effect->GetParameter(p));
    std::vector<UInt8> data;
    const bool has = effect->CopySequenceData(data);
    stream.WriteUInt8(has ? 1 : 0);
    // With the flag at 0 neither size nor bytes follow, and the next effect begins at once.
    if (!has) continue;
    stream.WriteInt32(SInt32(data.size()));
    if (!data.empty()) stream.WriteBlock(data.data(), SInt32(data.size()));
  }
  SetClipboardData(kClipEffects, writer.DetachDataHandle());
  ExportKeyframeText(*mGraph, nullptr, std::vector<CompNode*>(effects.begin(), effects.end()));
}

// Writes 18 bytes per matte in the order the constructor of PasteMattesAction reads them. A matte
// without a source gets a default ObjectID.
void CLayerTimelineTable::CopyMattes() {
  const auto mattes = GetSelectedMattes();
  if (mattes.empty()) return;
  MemoryWriter writer(NewHandle(0), kByteOrder);
  LStream& stream = *writer.GetStream();
  stream.WriteInt32(SInt32(mattes.size()));
  for (const auto& [layer, matte] : mattes) {
    const CompLayer* source = layer->GetMatteSource(layer->FindMatte(matte->GetObjectID()));
    WriteID(stream, source ? source->GetObjectID() : ObjectID());
    stream.WriteInt32(matte->GetChannel());
    stream.WriteInt32(matte->GetCombineMode());
    stream.WriteUInt8(matte->GetInvert() ? 1 : 0);
    stream.WriteUInt8(matte->IsEnabled() ? 1 : 0);
  }
  SetClipboardData(kClipMattes, writer.DetachDataHandle());
}

// Only one kind is copied at a time, the most specific first: keys, then effects, then mattes,
// then layers. A selected effect in a selected layer copies the effect alone.
void CLayerTimelineTable::Copy() {
  if (HasSelectedKeyframes()) {
    CopyKeyframes();
  } else if (!GetSelectedEffects().empty()) {
    CopyEffects();
  } else if (!GetSelectedMattes().empty()) {
    CopyMattes();
  } else {
    CopyLayers();
  }
}

// Uses the same precedence as Copy, so that a cut removes the kind it has just copied. It only
// builds the action; nothing leaves the composition until that is performed. The flag chooses the
// name and nothing else.
std::unique_ptr<UndoAction> CLayerTimelineTable::CutLayersOrEffects(bool cut) {
  std::vector<std::unique_ptr<UndoAction>> steps;
  const std::vector<LayerEffectNode*> effects = GetSelectedEffects();
  if (!effects.empty()) {
    // The selection gives effects without their layers, so each is searched for by id through the
    // composition to name the layer in its step.
    for (LayerEffectNode* effect : effects)
      for (SInt32 i = 0; i < mGraph->GetLayerCount(); ++i) {
        CompLayer& layer = mGraph->GetLayer(i);
        if (FindEffectIndex(layer, effect->GetObjectID()) >= 0)
          steps.push_back(std::make_unique<RemoveEffectAction>(mGraph, layer.GetObjectID(),
                                                               effect->GetObjectID()));
      }
    return Together(std::move(steps), cut ? "Cut Effect" : "Delete Effect");
  }
  if (const auto mattes = GetSelectedMattes(); !mattes.empty()) {
    std::vector<std::pair<ObjectID, ObjectID>> ids;
    for (const auto& [layer, matte] : mattes)
      ids.emplace_back(layer->GetObjectID(), matte->GetObjectID());
    return std::make_unique<CutMattesAction>(mGraph, std::move(ids),
                                             cut ? "Cut Matte" : "Delete Matte");
  }
  for (CompLayer* layer : GetSelectedLayers())
    steps.push_back(std::make_unique<DeleteLayerAction>(mGraph, layer->GetObjectID()));
  return Together(std::move(steps), cut ? "Cut Layer" : "Delete Layer");
}

// The copy comes before the removal in both branches. For keys this is essential, as
// DeleteKeyframes removes them at once and not when its action is performed.
std::unique_ptr<UndoAction> CLayerTimelineTable::Cut() {
  if (!CanCut()) return nullptr;
  if (HasSelectedKeyframes()) {
    CopyKeyframes();
    return DeleteKeyframes("Cut Keyframe");
  }
  Copy();
  return CutLayersOrEffects(true);
}

std::unique_ptr<UndoAction> CLayerTimelineTable::Clear() {
  if (HasSelectedKeyframes()) return DeleteKeyframes("Delete Keyframe");
  return CutLayersOrEffects(false);
}

// Returns an action that has not been performed yet. The effect and layer actions borrow
// mClipboard until their first redo, so the clipboard must not be replaced before then.
std::unique_ptr<UndoAction> CLayerTimelineTable::Paste() {
  if (!CanPaste()) return nullptr;
  switch (GetClipboardKind()) {
    case kClipKeyframes:
      return PasteKeyframes();
    case kClipEffects: {
      CompLayer* layer = GetTopmostSelectedLayer();
      // Layers are ordered bottom first, so the last index is the top layer. CanPaste has made
      // sure that there is at least one, or the index would be -1.
      if (layer == nullptr) layer = &mGraph->GetLayer(mGraph->GetLayerCount() - 1);
      // The place is just behind the first selected effect: with the one at index 1 selected it is
      // 2. Left at -1 when none is selected, which the action takes as the end.
      SInt32 index = -1;
      for (SInt32 e = 0; e < layer->GetEffectCount() && index < 0; ++e)
        if (auto* effect = dynamic_cast<LayerEffectNode*>(&layer->GetEffect(e)))
          if (effect->IsSelected()) index = e + 1;
      return std::make_unique<PasteEffectsAction>(mGraph, layer->GetObjectID(), index, mClipboard);
    }
    case kClipMattes: {
      CompLayer* layer = GetTopmostSelectedLayer();
      if (layer == nullptr) layer = &mGraph->GetLayer(mGraph->GetLayerCount() - 1);
      // Only a selected matte of the target layer counts; one selected in another layer says
      // nothing about a place here. Without one, -1 again means the end.
      SInt32 index = -1;
      for (const auto& [owner, matte] : GetSelectedMattes())
        if (owner == layer && index < 0) index = layer->FindMatte(matte->GetObjectID()) + 1;
      return std::make_unique<PasteMattesAction>(mGraph, layer->GetObjectID(), index, mClipboard);
    }
    case kClipLayers: {
      // The rows' selection is the one an undo gives back.
      for (SInt32 i = 0; i < mGraph->GetLayerCount(); ++i) {
        // Writes the rows' selection into the layers before the action looks at it, because the
        // action records the former selection from the layers' own flags. A layer without a row
        // counts as not selected.
        CompLayer& layer = mGraph->GetLayer(i);
        const CLayerItem* row = FindLayerRow(layer.GetObjectID());
        layer.SetSelected(row != nullptr && row->IsSelected());
      }
      CompLayer* above = GetTopmostSelectedLayer();
      return std::make_unique<PasteLayersAction>(mGraph, mClipboard, mClipboardClips,
                                                 above ? above->GetObjectID() : ObjectID());
    }
    default:
      return nullptr;
  }
}

// Unlike CutLayersOrEffects, this changes the composition itself and returns the action
// afterwards. Null means that there was nothing to delete and nothing was changed.
std::unique_ptr<UndoAction> CLayerTimelineTable::DeleteKeyframes(const char* name) {
  std::vector<CompNode*> nodes;
  CollectCompositionNodes(*mGraph, nodes);
  std::vector<KeyframedParameter*> keyed;
  if (!CollectKeyedParameters(nodes, keyed)) return nullptr;
  // Adds only a name to the keyframe action. It is copied into a string, so the action does not
  // depend on the caller's pointer.
  struct Named : MultiParameterKeyframeAction {
    Named(const std::vector<KeyframedParameter*>& p, const char* n)
        : MultiParameterKeyframeAction(p), name(n) {}
    void GetDescription(std::string& out) const override { out = name; }
    std::string name;
  };
  // Made while the selected keys still exist; the deletion must stay below this line for the
  // action to be built on the state before it.
  auto action = std::make_unique<Named>(keyed, name);
  for (KeyframedParameter* p : keyed) p->DeleteSelectedKeyframes();
  return action;
}

// Lists only parameters that have selected keys. The pointers stay owned by the parameters, so the
// result is meant for a short time, such as the `before` of SelectKeyframesInRect.
CLayerTimelineTable::KeySelection CLayerTimelineTable::GetKeySelection() const {
  KeySelection out;
  std::vector<CompNode*> nodes;
  CollectCompositionNodes(*mGraph, nodes);
  for (CompNode* node : nodes)
    for (SInt32 i = 0; i < node->GetParameterCount(); ++i)
      if (auto* p = dynamic_cast<KeyframedParameter*>(&node->GetParameter(i))) {
        KeyframeList keys;
        p->GetSelectedKeyframes(keys);
        if (!keys.empty()) out.emplace_back(p, std::vector<Keyframe*>(keys.begin(), keys.end()));
      }
  return out;
}

// Sets the selection afresh from the rectangle and `before`, not from the current state. While a
// rectangle is dragged with extend, a key it leaves again thus falls back to what it was in
// `before`. Returns whether any key changed.
bool CLayerTimelineTable::SelectKeyframesInRect(const Rect& rect, bool extend,
                                                const KeySelection& before) {
  bool changed = false;
  // The keys each shown parameter row has inside the rectangle.
  std::map<KeyframedParameter*, std::vector<Keyframe*>> inside;
  for (SInt32 row = 1; row <= CountRows(); ++row) {
    auto* item = static_cast<CLayerTimelineItem*>(GetItemAt(row));
    if (item->GetKind() != CParameterItem::kKind) continue;
    const SInt32 top = GetRowTop(row), bottom = top + GetRowHeight(row);
    // Edges that merely touch do not count: a row from 20 to 36 is passed over by a rectangle that
    // ends at 20 or begins at 36.
    if (bottom <= rect.top || top >= rect.bottom) continue;
    auto* parameterRow = static_cast<CParameterItem*>(item);
    std::vector<std::pair<SInt16, Keyframe*>> marks;
    parameterRow->GetKeyframePixels(marks);
    // The left edge is inside and the right edge outside, so with 10 to 30 a key at pixel 10 is
    // taken and one at 30 is not.
    for (const auto& mark : marks)
      if (mark.first >= rect.left && mark.first < rect.right)
        inside[&parameterRow->GetParameter()].push_back(mark.second);
  }
  std::vector<CompNode*> nodes;
  CollectCompositionNodes(*mGraph, nodes);
  // Goes through all nodes and not just the shown rows, so without extend the selected keys in
  // closed rows are deselected too.
  for (CompNode* node : nodes)
    for (SInt32 i = 0; i < node->GetParameterCount(); ++i) {
      auto* p = dynamic_cast<KeyframedParameter*>(&node->GetParameter(i));
      if (p == nullptr) continue;
      std::vector<Keyframe*> keep;
      if (auto it = inside.find(p); it != inside.end()) keep = it->second;
      // Adds to the rectangle's keys and does not toggle: a key both in `before` and in the
      // rectangle stays selected. A key listed twice makes no difference to the search below.
      if (extend)
        for (const auto& entry : before)
          if (entry.first == p) keep.insert(keep.end(), entry.second.begin(), entry.second.end());
      for (Keyframe* key : p->GetKeyframes()) {
        const bool wanted = std::find(keep.begin(), keep.end(), key) != keep.end();
        // Keys already in the wanted state are left alone, so `changed` turns true only for a real
        // difference.
        if (wanted == key->IsSelected()) continue;
        if (wanted)
          p->SelectKeyframe(key);
        else
          p->DeselectKeyframe(key);
        changed = true;
      }
    }
  return changed;
}
