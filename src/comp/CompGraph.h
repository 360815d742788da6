// The composition as the project holds it: identity, the owning project, name, frame bounds and
// rate, and its node graph (layers and evaluation, comp/NodeGraph.h), which shares its id and
// frame rectangle.
#pragma once

#include <memory>
#include <string>

#include "app/streams/ObjectID.h"
#include "app/streams/StreamableObject.h"
#include "platform/classlib/LBroadcaster.h"
#include "platform/toolbox/MacTypes.h"

class NodeGraph;
class Project;

class CompGraph : public LBroadcaster, public StreamableObject {
 public:
  ~CompGraph() override;

  const ObjectID& GetObjectID() const { return mID; }
  NodeGraph& GetNodeGraph() const { return *mNodeGraph; }
  void SetProject(Project* project) { mProject = project; }
  Project* GetProject() const { return mProject; }
  const std::string& GetName() const { return mName; }
  void SetName(const std::string& name) { mName = name; }
  const Rect& GetBounds() const { return mBounds; }
  void SetBounds(const Rect& bounds);
  double GetFrameRate() const { return mFrameRate; }
  void SetFrameRate(double rate) { mFrameRate = rate; }
  SInt32 GetLayerCount() const;

  // With renewIDs the composition takes a fresh id.
  void Resolve(StreamableObject* parent, bool renewIDs) override;

 protected:
  CompGraph();
  CompGraph(LStream& stream, StreamReader& reader,
            int);  // reads nothing; the subclass does

  void WriteGraphData(LStream& stream) const;
  void ReadGraphData(LStream& stream);

 private:
  void SyncNodeGraph();

  std::unique_ptr<NodeGraph> mNodeGraph;
  ObjectID mID;
  Project* mProject = nullptr;
  std::string mName;
  Rect mBounds{0, 0, 240, 320};
  double mFrameRate = 30.0;
};

class CorvaxCompGraph : public CompGraph {
 public:
  static constexpr OSType kStreamTag = 'CxCG';
  // Version 2 adds the layer list after the composition's own fields; a composition without
  // layers is written as version 1, as before layers existed.
  static constexpr UInt32 kStreamVersion = 2;

  // A new composition takes a fresh id from the id source (NewUniqueObjectID:
  // 'nilP' without one).
  CorvaxCompGraph();
  CorvaxCompGraph(LStream& stream, StreamReader& reader);

  OSType GetStreamTag() const override { return kStreamTag; }
  void Write(LStream& stream, StreamWriter& writer) const override;
  void WriteData(LStream& stream, StreamWriter& writer) const override;
  // A non-positive or non-finite frame rate fails with LException -1; layers find their clips
  // through the installed clip resolver (comp/LayerStream.h).
  void ReadData(LStream& stream, UInt32 version, StreamReader& reader) override;
};
