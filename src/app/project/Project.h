// The model behind the one open project document: the root bin with every clip
// and composition, the project's name, how often it has been saved, and the
// issuing of object ids. Exactly one Project exists while a project document is
// open, reachable through CurrentProject.
//
// It broadcasts around the bin's changes: msg_ClipAdded (the ClipRef) after a
// clip's item is appended, msg_ClipRemoved (the Clip) before one is removed,
// msg_CompositionAdded and msg_CompositionRemoved (the composition) likewise.
#pragma once

#include <memory>
#include <string>

#include "app/project/ProjectBin.h"
#include "base/streams/ObjectID.h"
#include "base/streams/StreamContext.h"
#include "base/streams/StreamableObject.h"
#include "clip/Clip.h"
#include "platform/classlib/LBroadcaster.h"

class ClipLayerSources;
class ClipResolver;
class CorvaxCompGraph;
class EffectNodeMaker;
class NodeGraphFinder;
class ParameterFinder;
class ProjectGraphs;

enum : MessageT {
  msg_ClipRemoved = 9903,
  msg_ClipAdded = 9904,
  msg_CompositionAdded = 9920,
  msg_CompositionRemoved = 9921,
  msg_MakeCompositionFromClip = 17202,
};

class Project : public LBroadcaster,
                public StreamableObject,
                public LListener,
                public ObjectIDSource {
 public:
  static constexpr OSType kStreamTag = 'proj';
  static constexpr UInt32 kStreamVersion = 1;

  // Makes itself the current project; it is the id source of what joins it, the
  // generator starting reset (seed all ones) until the document syncs it. Its clips and
  // compositions open in the windows given (none: nothing opens), its clips save through the
  // services given (none: ClipBinItem's default) and ask the viewers given (not owned; none: the
  // clips' default), which it lends the clips read into it too.
  explicit Project(const ProjectWindows& windows = ProjectWindows{},
                   ClipSaveServices* clipSaves = nullptr,
                   ClipViewerServices* clipViewers = nullptr);
  Project(const Project&) = delete;
  Project& operator=(const Project&) = delete;
  // Clears the current project, then deletes the bin with every clip and composition.
  ~Project() override;

  ProjectBin& GetRootBin() { return mRootBin; }
  // The frame source of each of the project's clips, the one its compositions take; a clip taken
  // out of the project gives no frames through its source.
  ClipResolver& GetClipSources() const;
  const ProjectBin& GetRootBin() const { return mRootBin; }
  // What the project lends the objects read into it (its clip sources): it reads its own members
  // with it, and a snapshot read back into it is handed it.
  const StreamContext& GetStreamContext() const { return mStreamContext; }
  // The project's compositions by id: what the actions on them find them again with (each
  // composition's graph is handed it), and what the project document lends its windows.
  NodeGraphFinder& GetGraphFinder() const;
  // What makes the effects of its compositions by kind (not owned; null: none, effects read as
  // missing): lent to what is read into the project and handed to each composition's graph.
  void SetEffectMaker(EffectNodeMaker* maker);
  // What its maker lends the objects read into it besides (not owned; null takes it back).
  template <class Service>
  void LendToReaders(Service* service) {
    mStreamContext.Lend(service);
  }

  void SyncIDSeed() { mGenerator.SetSeed(UInt32(mSaveCount)); }
  SInt32 GetSaveCount() const { return mSaveCount; }
  // The save count and the seed together, so ids issued after a save differ
  // from every stored one.
  void SetSaveCount(SInt32 count);
  void NewObjectID(ObjectID* id) override { mGenerator.NewID(id); }
  // After a file was read into the project: moves the counter into a range of
  // its own for this open, so that ids issued now differ from those stored in
  // the file even when the file's save count did not move (a copy saved with
  // Save A Copy As and reopened within the hour).
  void StartFreshIDRange();

  // False, changing nothing, when the bin already holds a clip of the same
  // footage file; 'nilP' for an empty reference. A clip without an id takes one.
  bool AddClip(const ClipRef& clip);
  void RemoveClip(const ClipRef& clip);
  // The clip with the id, or null; 'nilP' for an item without a clip.
  Clip* FindClip(const ObjectID& id) const;
  CorvaxCompGraph* GetFirstComposition() const;
  // Hands the composition the project's finders, sources and ids (what in it has no id yet takes
  // one), then takes it into the bin.
  void AddComposition(CorvaxCompGraph* composition);
  // Nothing for null.
  void RemoveComposition(CorvaxCompGraph* composition);
  CorvaxCompGraph* FindComposition(const ObjectID& id) const;

  const std::string& GetName() const { return mName; }
  void SetName(const std::string& name) { mName = name; }

  void ListenToMessage(MessageT, void*) override {}

  void ResolveTree(StreamableObject* parent, bool renewIDs) override;
  void Resolve(StreamableObject* parent, bool renewIDs) override;
  OSType GetStreamTag() const override { return kStreamTag; }
  void Write(LStream& stream, StreamWriter& writer) const override;
  void WriteData(LStream& stream, StreamWriter& writer) const override;
  // Any version reads the same three fields: save count, name, the root bin's
  // frame.
  void ReadData(LStream& stream, UInt32 version, StreamReader& reader) override;

  ObjectIDGenerator& GetGeneratorForTesting() { return mGenerator; }

 private:
  // Before the bin, so that the sources outlive the layers that point to them.
  std::unique_ptr<ClipLayerSources> mClipSources;
  // What the project's compositions are found again with by id, and their parameters for undo.
  std::unique_ptr<ProjectGraphs> mGraphs;
  std::unique_ptr<ParameterFinder> mParameters;
  EffectNodeMaker* mEffectMaker = nullptr;
  ProjectBin mRootBin;
  SInt32 mSaveCount = 0;
  ObjectIDGenerator mGenerator;
  std::string mName;
  StreamContext mStreamContext;
};

// The live project, or null while no project document exists.
Project* CurrentProject();
