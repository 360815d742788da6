#include "app/project/ProjectActions.h"

#include <memory>

#include "app/project/Project.h"
#include "app/project/ProjectBin.h"
#include "base/AppStrings.h"
#include "base/PStrings.h"
#include "base/streams/MemoryReader.h"
#include "base/streams/MemoryWriter.h"
#include "comp/CompActions.h"
#include "comp/CompGraph.h"
#include "platform/classlib/LException.h"
#include "platform/toolbox/MacMemory.h"

namespace {

// Snapshots never leave the running program: the processor's own byte order.
constexpr SInt32 kNativeOrder = 0;

Handle NewEmptyBlock() {
  Handle block = NewHandle(0);
  ThrowIfNil(block);
  return block;
}

// Writes one object frame into the block and hands back the block with it.
template <class T>
Handle WriteSnapshot(const T& object) {
  MemoryWriter writer(NewEmptyBlock(), kNativeOrder);
  writer.WriteObject(object);
  return writer.DetachDataHandle();
}

// Reads one object of class T from the snapshot into the project; the snapshot stays with its
// owner, also when reading fails.
template <class T>
std::unique_ptr<T> ReadSnapshot(OwnedHandle& snapshot, const Project& project) {
  ThrowIfNil(snapshot.get());
  MemoryReader reader(snapshot.get(),
                      kNativeOrder);  // on failure the block is still ours
  snapshot.release();
  reader.SetContext(&project.GetStreamContext());
  std::unique_ptr<StreamableObject> object;
  try {
    object = reader.ReadNewObject();
  } catch (...) {
    snapshot.reset(reader.DetachDataHandle());
    throw;
  }
  snapshot.reset(reader.DetachDataHandle());
  T* typed = dynamic_cast<T*>(object.get());
  ThrowIfNil(typed);
  object.release();
  return std::unique_ptr<T>(typed);
}

}  // namespace

Project* ProjectAction::GetProject() const {
  Project* project = CurrentProject();
  ThrowIfNil(project);
  return project;
}

void ProjectAction::DescribeWith(SInt32 messageNumber, std::string& out) {
  out = PStrToStdString(GetAppString(messageNumber));
}

Clip& ClipAction::FindClip() const {
  Clip* clip = GetProject()->FindClip(mClipID);
  ThrowIfNil(clip);
  return *clip;
}

ClipSaveRestoreAction::ClipSaveRestoreAction(const Clip& clip) : ClipAction(clip) {
  TakeSnapshot();
}

UInt32 ClipSaveRestoreAction::GetMemoryCost() const {
  return UInt32(mSnapshot ? GetHandleSize(mSnapshot.get()) : 0) + 4;
}

void ClipSaveRestoreAction::TakeSnapshot() {
  Clip& clip = FindClip();
  ClipBinItem* item = GetProject()->GetRootBin().FindClipItem(clip.GetObjectID());
  ThrowIfNil(item);
  mSnapshot.reset(WriteSnapshot(*item));
}

void ClipSaveRestoreAction::RestoreClipItem() {
  Project* project = GetProject();
  ThrowIfNil(project);
  std::unique_ptr<ClipBinItem> item = ReadSnapshot<ClipBinItem>(mSnapshot, *project);
  ThrowIfNil(item->GetClipRef().GetClipOrNull());
  ClipBinItem* added = item.get();
  if (mBinIndex >= 0)
    project->GetRootBin().InsertItem(item.release(), mBinIndex);
  else
    project->GetRootBin().AddItem(item.release());
  added->ResolveTree(nullptr, false);
  ClipRef ref(added->GetClipRef());
  project->BroadcastMessage(msg_ClipAdded, &ref);
}

void ClipSaveRestoreAction::RemoveClipItem() {
  Project* project = GetProject();
  ClipRef ref(&FindClip());
  mBinIndex = project->GetRootBin().IndexOfItem(
      project->GetRootBin().FindClipItem(ref.GetClip()->GetObjectID()));
  // The clip's window goes first, so that nothing keeps showing a clip that is
  // gone.
  project->GetRootBin().CloseClipWindow(ref);
  project->RemoveClip(ref);
}

void AddClipAction::Undo() {
  TakeSnapshot();
  RemoveClipItem();
}

void RemoveClipAction::Redo() {
  TakeSnapshot();
  RemoveClipItem();
}

CompSaveRestoreAction::CompSaveRestoreAction() : mSnapshot(NewEmptyBlock()) {}

UInt32 CompSaveRestoreAction::GetMemoryCost() const {
  return UInt32(mSnapshot ? GetHandleSize(mSnapshot.get()) : 0) + 4;
}

void CompSaveRestoreAction::TakeSnapshot(const CorvaxCompGraph& composition) {
  mSnapshot.reset(WriteSnapshot(composition));
  mCompositionID = composition.GetObjectID();
  mHasID = true;
}

CorvaxCompGraph& CompSaveRestoreAction::FindComposition() const {
  CorvaxCompGraph* composition = mHasID ? GetProject()->FindComposition(mCompositionID) : nullptr;
  ThrowIfNil(composition);
  return *composition;
}

void CompSaveRestoreAction::RestoreComposition() {
  Project* project = GetProject();
  ThrowIfNil(project);
  std::unique_ptr<CorvaxCompGraph> composition = ReadSnapshot<CorvaxCompGraph>(mSnapshot, *project);
  CorvaxCompGraph* added = composition.release();
  project->AddComposition(added);
  added->ResolveTree(project, false);
  // The composition comes back with its window and its timeline, as a new one opens with them.
  project->GetRootBin().OpenCompositionWindows(*added);
}

void CompSaveRestoreAction::RemoveComposition() {
  GetProject()->RemoveComposition(&FindComposition());
}

AddCompAction::AddCompAction(const CorvaxCompGraph& composition) { TakeSnapshot(composition); }

RemoveCompAction::RemoveCompAction(const CorvaxCompGraph& composition) {
  mCompositionID = composition.GetObjectID();
  mHasID = true;
}

void RemoveCompAction::Redo() {
  if (!mHasID) {
    CorvaxCompGraph* first = GetProject()->GetFirstComposition();
    ThrowIfNil(first);
    mCompositionID = first->GetObjectID();
    mHasID = true;
  }
  TakeSnapshot(FindComposition());
  RemoveComposition();
}

ReplaceFootageAction::ReplaceFootageAction(const Clip& clip, const FSSpec& newSpec, OSType newType)
    : ClipAction(clip),
      mNewSpec(newSpec),
      mNewType(newType),
      mOldSpec(clip.GetMainFootageSpec()),
      mOldType(clip.IsFileBacked() ? clip.GetMainFootageType() : 0) {}

namespace {

ReplaceFootageAction::Place PlaceOf(Clip& clip) {
  return {clip.GetLoadRange(), clip.GetInOutRange(), clip.GetCurrentFrame()};
}

void PutBack(Clip& clip, const ReplaceFootageAction::Place& place) {
  if (!place.load.empty) clip.SetLoadRange(place.load);
  if (!place.inOut.empty) clip.SetInOutRange(place.inOut);
  if (!clip.GetFrameRange().empty) clip.SetCurrentFrame(place.current);
}

}  // namespace

void ReplaceFootageAction::Switch(Clip& clip, const FSSpec& spec, OSType type,
                                  const FSSpec& backSpec, OSType backType) {
  ClipViewerServices& ui = clip.GetViewers();
  const Place before = PlaceOf(clip);
  const bool windowOpen = ui.HasOpenWindow(clip);
  const auto goBack = [&] {
    // The frames went with the save question answered, so the old footage opens without one;
    // its ranges and its window are put back as they were.
    try {
      if (backType != 0) clip.ReplaceFootage(backSpec, backType);
      PutBack(clip, before);
      if (windowOpen && !ui.HasOpenWindow(clip)) ui.ReopenWindow(clip);
    } catch (...) {
    }
  };
  SInt16 result = noErr;
  try {
    result = clip.ReplaceFootage(spec, type);
  } catch (...) {
    goBack();
    throw;
  }
  if (result == userCanceledErr) ThrowLException(kVistrelAlreadyReported);
  if (result != noErr)
    ThrowLException(result, "replace footage: no importer reads \"{}\"",
                    PStrToStdString(spec.name));
}

void ReplaceFootageAction::Redo() {
  Clip& clip = FindClip();
  const Place before = PlaceOf(clip);
  Switch(clip, mNewSpec, mNewType, mOldSpec, mOldType);
  mOldPlace = before;
}

void ReplaceFootageAction::Undo() {
  if (!CanUndo()) ThrowLException(kGenericError, "replace footage: the clip had no footage before");
  Clip& clip = FindClip();
  Switch(clip, mOldSpec, mOldType, mNewSpec, mNewType);
  PutBack(clip, mOldPlace);
}

ClipSettingsAction::ClipSettingsAction(const Clip& clip, const ClipParams& newSettings)
    : ClipAction(clip), mNewSettings(newSettings) {
  clip.GetSettings(mOldSettings);
}

std::vector<CompLayer*> CollectClipLayers(const Project& project, const Clip& clip) {
  std::vector<CompBinItem*> items;
  project.GetRootBin().CollectCompItems(items);
  std::vector<CompLayer*> layers;
  for (CompBinItem* item : items) {
    CorvaxCompGraph* composition = item->GetComposition();
    if (composition == nullptr) continue;
    NodeGraph& graph = composition->GetNodeGraph();
    for (SInt32 i = 0; i < graph.GetLayerCount(); ++i) {
      CompLayer& layer = graph.GetLayer(i);
      const ClipFrameSource* source = layer.GetInputNode().GetClip();
      if (source != nullptr && source->GetClipID() == clip.GetObjectID()) layers.push_back(&layer);
    }
  }
  return layers;
}

DeleteClipAndLayersAction::DeleteClipAndLayersAction(const Clip& clip,
                                                     const std::vector<CompLayer*>& layers) {
  for (CompLayer* layer : layers) {
    ThrowIfNil(layer);
    AddAction(new DeleteLayerAction(layer->GetInputNode().GetNodeGraph(), layer->GetObjectID()));
  }
  AddAction(new RemoveClipAction(clip));
}

void DeleteClipAndLayersAction::GetDescription(std::string& out) const {
  out = PStrToStdString(GetAppString(kMsgRemoveClipAndLayers));
}
