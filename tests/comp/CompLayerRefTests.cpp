/*
 * Follows LayerRef objects as they register with the composition whose layer they point at,
 * through copying, deletion of the layer, undo, reading from a stream and the end of the
 * composition itself. A graph keeps a registry of such references; DeleteLayerAction uses it to
 * null those that point at a removed layer and to point them back on undo, with one message for
 * each step. The fixture serves as graph finder for its own graph, which holds two layers, and
 * listens for those two messages.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "base/streams/MemoryReader.h"
#include "base/streams/MemoryWriter.h"
#include "base/streams/StreamContext.h"
#include "comp/CompActions.h"
#include "platform/classlib/LBroadcaster.h"
#include "platform/toolbox/MacMemory.h"
#include "tests/comp/CompTestSupport.h"

using namespace comptest;

namespace {

struct Heard : LListener {
  void ListenToMessage(MessageT message, void* parameter) override {
    if (message == msg_LayerRefsReleased || message == msg_LayerRefsRestored)
      messages.emplace_back(message, parameter);
  }
  // Each message is kept with the pointer it carried, so a test can check which layer was named.
  std::vector<std::pair<MessageT, void*>> messages;
};

struct LayerRefTest : ::testing::Test, NodeGraphFinder {
  LayerRefTest() {
    graph.SetObjectID({9, 1});
    graph.SetCompRect({0, 0, 8, 8});
    a = graph.AddLayer(std::make_unique<CompLayer>(&clip)).GetObjectID();
    b = graph.AddLayer(std::make_unique<CompLayer>(&clip)).GetObjectID();
    graph.AddListener(&heard);
    graph.SetGraphFinder(this);
  }
  // Knows only the fixture's graph; for other ids the answer is null, so references by id to
  // another composition find no registry.
  NodeGraph* FindGraph(const ObjectID& id) override {
    return id == graph.GetGraphID() ? &graph : nullptr;
  }
  // The reference comes back by value, yet the registry must hold the address of the caller's
  // object and not of a temporary; the lookup by id in the first test checks that.
  LayerRef To(const ObjectID& layer, ObjectID id = {4, 4}) {
    LayerRef ref;
    ref.SetObjectID(id);
    ref.SetLayer(graph, layer);
    return ref;
  }

  CountingIDs ids;
  ScriptedServices services;
  IdGraph graph{ids, &services};
  PatternClip clip{{6, 1}, 8, 8, Solid};
  ObjectID a, b;
  Heard heard;
};

TEST_F(LayerRefTest, BoundReferencesAndTheirCopiesRegisterAndLeaveWhenTheyGo) {
  LayerRef loose;
  EXPECT_FALSE(loose.IsRegistered());
  LayerRef ref = To(a);
  EXPECT_TRUE(ref.IsRegistered());
  EXPECT_EQ(graph.FindLayerRefByID({4, 4}), &ref);
  EXPECT_EQ(graph.FindLayerRefByID({4, 5}), nullptr);
  {
    // A layer value's copies are the same reference.
    LayerParameterValue value(ref);
    std::unique_ptr<ParameterValue> clone = value.Clone();
    LayerRef other = To(b, {4, 6});
    std::vector<LayerRef*> toA;
    graph.GetLayerRefsTo(a, toA);
    // The three are ref, the copy held by value and the one in its clone. They come in the order
    // they registered, so ref is first.
    EXPECT_EQ(toA.size(), 3u);
    EXPECT_EQ(toA[0], &ref);
    // Appended to what the caller has.
    graph.GetLayerRefsTo(b, toA);
    ASSERT_EQ(toA.size(), 4u);
    EXPECT_EQ(toA[3], &other);
    // Counts the references to both layers: three to a and one to b. When the scope ends, all but
    // ref leave the registry.
    EXPECT_EQ(graph.GetLayerRefCount(), 4u);
  }
  EXPECT_EQ(graph.GetLayerRefCount(), 1u);
  // A null reference stays registered; a reference to another composition's layer is not this
  // graph's.
  ref.Clear();
  EXPECT_TRUE(ref.IsRegistered());
  std::vector<LayerRef*> none;
  graph.GetLayerRefsTo(a, none);
  EXPECT_TRUE(none.empty());
  LayerRef elsewhere;
  elsewhere.SetLayer({9, 2}, a);
  EXPECT_FALSE(elsewhere.IsRegistered());
}

TEST_F(LayerRefTest, ADeletedLayerIsLetGoOfAndUndoPointsEveryReferenceAtItAgain) {
  LayerRef ref = To(a);
  // A reference held inside a parameter value must be reached as well, so the registry has to see
  // more than free-standing ones.
  LayerParameterValue value(To(a, {4, 7}));
  LayerRef toB = To(b, {4, 8});
  LayerRef moved = To(a, {4, 9});
  DeleteLayerAction remove(&graph, a);
  // Redo carries out the deletion; constructing the action removes nothing.
  remove.Redo();
  EXPECT_TRUE(ref.IsNull());
  EXPECT_TRUE(value.GetLayerRef().IsNull());
  EXPECT_TRUE(moved.IsNull());
  EXPECT_EQ(toB.GetLayerID(), b);
  // Letting go clears the layer but keeps the tie to the composition.
  EXPECT_TRUE(ref.IsBound());
  // Three references were cleared, but they are announced together in one message.
  ASSERT_EQ(heard.messages.size(), 1u);
  EXPECT_EQ(heard.messages[0].first, msg_LayerRefsReleased);
  // Given another layer while the first was gone, a reference keeps it.
  moved.SetLayer(graph, b);
  remove.Undo();
  EXPECT_EQ(ref.GetLayerID(), a);
  EXPECT_EQ(value.GetLayerRef().GetLayerID(), a);
  // Undo touches only references still without a layer, so one given a new target in the meantime
  // is not overwritten.
  EXPECT_EQ(moved.GetLayerID(), b);
  ASSERT_EQ(heard.messages.size(), 2u);
  EXPECT_EQ(heard.messages[1].first, msg_LayerRefsRestored);
  EXPECT_EQ(heard.messages[1].second, graph.FindLayerByID(a));
  // Again, and redone: the same.
  remove.Redo();
  EXPECT_TRUE(ref.IsNull());
  remove.Undo();
  EXPECT_EQ(ref.GetLayerID(), a);
  // A deletion no reference points at tells nothing.
  heard.messages.clear();
  const ObjectID c = graph.AddLayer(std::make_unique<CompLayer>(&clip)).GetObjectID();
  DeleteLayerAction plain(&graph, c);
  plain.Redo();
  plain.Undo();
  EXPECT_TRUE(heard.messages.empty());
}

TEST_F(LayerRefTest, AReferenceGoneWhileItsLayerWasOutIsNotPointedAtIt) {
  auto ref = std::make_unique<LayerRef>(To(a));
  DeleteLayerAction remove(&graph, a);
  remove.Redo();
  // The action saw this reference when it deleted the layer. Undo must find it gone from the
  // registry and not write to freed memory.
  ref.reset();
  remove.Undo();
  EXPECT_EQ(graph.GetLayerRefCount(), 0u);
  // Only the release was heard, since undo had no reference left to point back.
  EXPECT_TRUE(heard.messages.size() == 1u);
}

// A read reference joins the registry the reader's context lends, when that keeps the references
// of its composition; an outer context answers for an inner one that lends none.
TEST_F(LayerRefTest, AReadReferenceRegistersWithTheCompositionItsReaderLends) {
  // This reference stays registered throughout, so a search for layer b finds one when the read
  // copy did not register and two when it did.
  const LayerRef ref = To(b);
  NodeGraph other;
  other.SetObjectID({9, 2});
  NodeGraph scratch;
  // A scratch copy lends the registry of the graph it copies, so what is read through it registers
  // with the original and not with the scratch graph.
  scratch.SetCopyOf(&graph);
  NodeGraph unscratched;
  unscratched.SetCopyOf(&graph);
  unscratched.SetCopyOf(nullptr);
  // Wraps the graph's context without lending a registry of its own, so the search has to go on to
  // the outer one.
  const StreamContext within(graph.GetReadContext());
  const struct {
    const char* what;
    const StreamContext* context;
    bool registered;
  } rows[] = {
      {"no context", nullptr, false},
      {"its composition's", graph.GetReadContext(), true},
      {"within its composition's", &within, true},
      {"a scratch copy's of it", scratch.GetReadContext(), true},
      {"another composition's", other.GetReadContext(), false},
      {"a scratch copy's given back its own", unscratched.GetReadContext(), false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    MemoryWriter writer(NewHandle(0), 1);
    writer.WriteObject(ref);
    MemoryReader reader(writer.DetachDataHandle(), 1);
    // The context has to be set before the object is read, because the reference registers during
    // the read.
    reader.SetContext(row.context);
    // Declared inside the loop, so it leaves the registry at the end of each row and the counts do
    // not add up across rows.
    LayerRef read;
    reader.ReadObject(read);
    EXPECT_EQ(read.GetLayerID(), b);
    EXPECT_EQ(read.IsRegistered(), row.registered);
    EXPECT_EQ(read.GetRegistry() == &graph, row.registered);
    std::vector<LayerRef*> toB;
    graph.GetLayerRefsTo(b, toB);
    EXPECT_EQ(toB.size(), row.registered ? 2u : 1u);
  }
  EXPECT_EQ(other.GetLayerRefCount(), 0u);
}

TEST(LayerRefRegistryTest, AReferenceOutlivingItsCompositionForgetsIt) {
  CountingIDs ids;
  auto graph = std::make_unique<NodeGraph>();
  graph->SetIDSource(&ids);
  graph->SetObjectID({9, 3});
  PatternClip clip{{6, 2}, 4, 4, Solid};
  const ObjectID layer = graph->AddLayer(std::make_unique<CompLayer>(&clip)).GetObjectID();
  LayerRef ref;
  ref.SetLayer(*graph, layer);
  ASSERT_TRUE(ref.IsRegistered());
  // The composition goes first. The reference must drop its pointer to the registry now, or its
  // own destructor would reach into a dead graph.
  graph.reset();
  EXPECT_FALSE(ref.IsRegistered());
  // Nothing answers for the id any more.
  LayerRef later;
  later.SetLayer({9, 3}, layer);
  EXPECT_FALSE(later.IsRegistered());
}

}  // namespace
