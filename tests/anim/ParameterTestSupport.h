// A composition, node and project stand-in for parameter tests: 30 frames a second in a 30000
// time scale, a 320 x 240 frame, one layer of its own size, and a finder that knows the
// parameters it was given.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "anim/FrameTime.h"
#include "anim/KeyframedParameter.h"
#include "base/streams/MemoryReader.h"
#include "base/streams/MemoryWriter.h"
#include "base/streams/ObjectID.h"
#include "base/streams/StreamClassRegistry.h"
#include "platform/classlib/LBroadcaster.h"
#include "platform/toolbox/MacMemory.h"

namespace animtest {

inline Time Frames(SInt64 frames) { return Time(frames * 1000, 1000, 30000); }
inline Time Seconds(double s) { return Time(SInt64(s * 30000), 1000, 30000); }

struct CountingIDs : ObjectIDSource {
  void NewObjectID(ObjectID* id) override {
    id->stamp = 9;
    id->serial = next++;
  }
  UInt32 next = 1;
};

struct FakeGraph : ParameterGraph {
  ObjectID GetGraphID() const override { return {1, 1}; }
  ParameterFinder* GetParameterFinder() const override { return finder; }
  ObjectIDSource* GetIDSource() const override { return ids; }
  Time GetCurrentTime() const override { return now; }
  SInt32 TimeToFrame(const Time& t) const override { return ::TimeToFrame(t, now); }
  Time FrameToTime(SInt32 frame) const override { return ::FrameToTime(frame, now); }
  void GetFrameSize(SInt32* w, SInt32* h) const override {
    *w = width;
    *h = height;
  }
  SInt32 GetResolutionExponent() const override { return resolution; }
  const StreamContext* GetReadContext() const override { return context; }
  Time now = Frames(0);
  SInt32 width = 320, height = 240, resolution = 0;
  ParameterFinder* finder = nullptr;
  const StreamContext* context = nullptr;
  ObjectIDSource* ids = nullptr;
};

struct FakeOwner : ParameterOwner {
  ObjectID GetNodeID() const override { return {2, 2}; }
  bool GetLayerID(ObjectID* id) const override {
    *id = {3, 3};
    return inLayer;
  }
  bool GetLayerFrameSize(SInt32* w, SInt32* h) const override {
    *w = layerWidth;
    *h = layerHeight;
    return inLayer;
  }
  ParameterGraph* GetGraph() const override { return graph; }
  ParameterGraph* graph = nullptr;
  bool inLayer = true;
  SInt32 layerWidth = 320, layerHeight = 240;
};

struct FakeFinder : ParameterFinder {
  Parameter* FindParameter(const ParameterLocation& where) override {
    ++lookups;
    for (Parameter* p : known)
      if (p->GetObjectID() == where.parameter) return p;
    return nullptr;
  }
  void BeginBatchChanges() override { ++batches; }
  void EndBatchChanges() override { ++batchEnds; }
  std::vector<Parameter*> known;
  int lookups = 0, batches = 0, batchEnds = 0;
};

// Every message with its span (or an empty span for messages without one).
struct MessageLog : LListener {
  struct Entry {
    MessageT message;
    bool empty;
    SInt64 start, end;
  };
  void ListenToMessage(MessageT message, void* param) override {
    Entry e{message, true, 0, 0};
    if (message >= 30011 && message <= 30023 && param != nullptr) {
      const auto& span = static_cast<ParameterChangeMessage*>(param)->GetSpan();
      e.empty = span.IsEmpty();
      if (!e.empty) {
        e.start = span.GetStart().GetValue();
        e.end = span.GetEnd().GetValue();
      }
    }
    entries.push_back(e);
  }
  std::vector<MessageT> Messages() const {
    std::vector<MessageT> m;
    for (const Entry& e : entries) m.push_back(e.message);
    return m;
  }
  std::vector<Entry> entries;
};

// Registry, ids, a composition and a node; parameters made here have the node as owner.
class ParameterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterKeyframedParameterClasses();
    owner.graph = &graph;
    graph.finder = &finder;
    graph.ids = &ids;
  }
  void TearDown() override { ClearStreamClassRegistry(); }

  // A parameter owned by the node, with the attributes given (adopted) and a first value.
  std::unique_ptr<KeyframedParameter> MakeParameter(ParameterUIAttributes* attributes,
                                                    const ParameterValue& first) {
    auto p = std::make_unique<KeyframedParameter>();
    p->SetOwner(&owner);
    p->SetUIAttributes(attributes);
    p->SetValue(first, Frames(0));
    finder.known.push_back(p.get());
    return p;
  }

  CountingIDs ids;
  FakeGraph graph;
  FakeOwner owner;
  FakeFinder finder;
};

// An object through a memory block in the given byte order and back.
template <class T>
std::unique_ptr<T> RoundTrip(const StreamableObject& object, SInt32 byteOrder = 1) {
  MemoryWriter writer(NewHandle(0), byteOrder);
  writer.WriteObject(object);
  MemoryReader reader(writer.DetachDataHandle(), byteOrder);
  return reader.ReadNewObjectOf<T>();
}

}  // namespace animtest
