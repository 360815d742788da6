#include "app/project/Project.h"

#include <algorithm>

#include "base/PStrings.h"
#include "base/streams/StreamContext.h"
#include "base/streams/StreamReader.h"
#include "base/streams/StreamWriter.h"
#include "comp/ClipLayerSource.h"
#include "comp/CompActions.h"
#include "comp/CompGraph.h"
#include "platform/classlib/LCommander.h"
#include "platform/classlib/LException.h"
#include "platform/classlib/LStream.h"
#include "platform/toolbox/Clock.h"

namespace {
Project* gCurrentProject = nullptr;

// Each open gets 2^20 serials of its own. The first open of a program run
// starts at the second of the UTC hour, so a later run within the same hour
// starts above an earlier one's (the program runs one instance at a time);
// later opens of the run follow on.
constexpr UInt32 kOpenRangeShift = 20;
UInt32 gNextOpenRange = 0;
}  // namespace

// The project's compositions by id, for the actions made on them and the windows that show them.
class ProjectGraphs : public NodeGraphFinder {
 public:
  explicit ProjectGraphs(const Project& project) : mProject(project) {}
  NodeGraph* FindGraph(const ObjectID& id) override {
    CorvaxCompGraph* composition = mProject.FindComposition(id);
    return composition != nullptr ? &composition->GetNodeGraph() : nullptr;
  }

 private:
  const Project& mProject;
};

Project::Project(const ProjectWindows& windows, ClipSaveServices* clipSaves,
                 ClipViewerServices* clipViewers)
    : mClipSources(
          std::make_unique<ClipLayerSources>([this](const ObjectID& id) { return FindClip(id); })),
      mGraphs(std::make_unique<ProjectGraphs>(*this)),
      mParameters(std::make_unique<CompParameterFinder>(*mGraphs)),
      mRootBin(windows, clipSaves, clipViewers) {
  mGenerator.Reset();
  mStreamContext.Lend<ClipResolver>(mClipSources.get());
  mStreamContext.Lend(clipViewers);
  gCurrentProject = this;
}

ClipResolver& Project::GetClipSources() const { return *mClipSources; }

NodeGraphFinder& Project::GetGraphFinder() const { return *mGraphs; }

void Project::SetEffectMaker(EffectNodeMaker* maker) {
  mEffectMaker = maker;
  mStreamContext.Lend(maker);
  std::vector<CompBinItem*> items;
  mRootBin.CollectCompItems(items);
  for (CompBinItem* item : items)
    if (CorvaxCompGraph* composition = item->GetComposition())
      composition->GetNodeGraph().SetEffectMaker(maker);
}

Project::~Project() {
  if (gCurrentProject == this) gCurrentProject = nullptr;
}

void Project::SetSaveCount(SInt32 count) {
  mSaveCount = count;
  mGenerator.SetSeed(UInt32(count));
}

void Project::StartFreshIDRange() {
  SInt64 utc = GetUtcSeconds();
  UInt32 secondOfHour = UInt32(((utc % 3600) + 3600) % 3600);
  UInt32 range = std::max(gNextOpenRange, secondOfHour + 1);
  gNextOpenRange = range + 1;
  mGenerator.SetCounterForTesting(range << kOpenRangeShift);
}

bool Project::AddClip(const ClipRef& clip) {
  Clip* c = clip.GetClip();
  FSSpec footage = c->GetFootageSpec();
  if (c->IsFileBacked() && mRootBin.ContainsFile(footage)) return false;
  ObjectID id = c->GetObjectID();
  IssueIfMissing(&id);
  c->SetObjectID(id);
  mRootBin.AddClip(clip);
  ClipRef added(clip);
  BroadcastMessage(msg_ClipAdded, &added);
  return true;
}

void Project::RemoveClip(const ClipRef& clip) {
  Clip* c = clip.GetClip();
  BroadcastMessage(msg_ClipRemoved, c);
  mRootBin.RemoveClip(clip);
  LCommander::SetUpdateCommandStatus(true);
}

Clip* Project::FindClip(const ObjectID& id) const {
  ClipBinItem* item = mRootBin.FindClipItem(id);
  if (item == nullptr) return nullptr;
  return item->GetClipRef().GetClip();
}

CorvaxCompGraph* Project::GetFirstComposition() const {
  std::vector<CompBinItem*> items;
  mRootBin.CollectCompItems(items);
  return items.empty() ? nullptr : items.front()->GetComposition();
}

void Project::AddComposition(CorvaxCompGraph* composition) {
  ThrowIfNil(composition);
  composition->SetProject(this);
  composition->SetClips(mClipSources.get());
  composition->GetNodeGraph().SetParameterFinder(mParameters.get());
  composition->GetNodeGraph().SetGraphFinder(mGraphs.get());
  composition->GetNodeGraph().SetEffectMaker(mEffectMaker);
  composition->TakeIDSource(this);
  mRootBin.AddComposition(composition);
  BroadcastMessage(msg_CompositionAdded, composition);
}

void Project::RemoveComposition(CorvaxCompGraph* composition) {
  if (composition == nullptr) return;
  BroadcastMessage(msg_CompositionRemoved, composition);
  mRootBin.CloseCompositionWindows(*composition);
  mRootBin.RemoveComposition(composition);
  LCommander::SetUpdateCommandStatus(true);
}

CorvaxCompGraph* Project::FindComposition(const ObjectID& id) const {
  CompBinItem* item = mRootBin.FindCompItem(id);
  return item == nullptr ? nullptr : item->GetComposition();
}

void Project::ResolveTree(StreamableObject* parent, bool renewIDs) {
  StreamableObject::ResolveTree(parent, renewIDs);
  mRootBin.ResolveTree(this, renewIDs);
}

void Project::Resolve(StreamableObject*, bool) {
  SyncIDSeed();
  std::vector<CompBinItem*> items;
  mRootBin.CollectCompItems(items);
  for (CompBinItem* item : items) {
    if (CorvaxCompGraph* composition = item->GetComposition()) {
      composition->SetProject(this);
      composition->SetClips(mClipSources.get());
      composition->GetNodeGraph().SetParameterFinder(mParameters.get());
      composition->GetNodeGraph().SetGraphFinder(mGraphs.get());
      composition->GetNodeGraph().SetEffectMaker(mEffectMaker);
      composition->TakeIDSource(this);
    }
  }
}

void Project::Write(LStream& stream, StreamWriter& writer) const {
  stream.WriteUInt32(kStreamVersion);
  WriteData(stream, writer);
}

void Project::WriteData(LStream& stream, StreamWriter& writer) const {
  stream.WriteInt32(mSaveCount);
  WriteStdString(stream, mName);
  writer.WriteObject(mRootBin);
}

void Project::ReadData(LStream& stream, UInt32, StreamReader& reader) {
  StreamContextScope<StreamReader> into(reader, &mStreamContext);
  mSaveCount = stream.ReadInt32();
  SyncIDSeed();
  ReadStdString(stream, mName);
  reader.ReadObject(mRootBin);
}

Project* CurrentProject() { return gCurrentProject; }
