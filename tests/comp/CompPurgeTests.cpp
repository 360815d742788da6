/*
 * Checks how long cached frames are kept: which purge level a node reports and what the frame
 * store does with it. Two tests share a graph of two layers, the first layer holding two
 * pass-through effects in a row; one asks the nodes for their levels directly, the other renders
 * and reads the levels back from the store by cache ID. The last test drives a store alone, with
 * hand-made keys and a callback giving the level of each owner.
 */
#include <gtest/gtest.h>

#include "comp/LayerEffect.h"
#include "tests/comp/CompTestSupport.h"

using namespace comptest;

namespace {

struct PassEffect : LayerEffectNode {
  PassEffect() : LayerEffectNode('efND') {
    AddInputs(1);
    AddOutput(0);
  }
  const std::string& GetKindName() const override { return mKind; }
  CompFramePtr Render(OutputPlug&, const Time& t, EvalContext& c) override {
    return GetInputFrame(0, t, c);
  }
  std::string mKind = "Pass";
};

struct PurgeTest : ::testing::Test {
  CountingIDs ids;
  ScriptedServices services;
  // Takes ids and services on construction, so it must stay declared after both: members are
  // initialised in declaration order.
  IdGraph graph{ids, &services};
  PatternClip clip{{3, 1}, 8, 6, Solid};
  CompLayer* layer = nullptr;
  PassEffect* first = nullptr;
  PassEffect* second = nullptr;

  void SetUp() override {
    layer = &graph.AddLayer(std::make_unique<CompLayer>(&clip));
    auto a = std::make_unique<PassEffect>();
    auto b = std::make_unique<PassEffect>();
    // The plain pointers are taken before the moves below, which leave a and b empty.
    first = a.get();
    second = b.get();
    layer->InsertEffect(std::move(a));
    layer->InsertEffect(std::move(b));
    graph.AddLayer(std::make_unique<CompLayer>(&clip));
  }
};

TEST_F(PurgeTest, ThePaintLayerAndTheSelectedEffectsFeedersStayLongest) {
  CompLayer& other = graph.GetLayer(1);
  const struct {
    const char* what;
    std::function<void()> set;
    std::vector<std::pair<const CompNode*, SInt32>> levels;  // at an unchanged time, mode 0
  } cases[] = {
      {"nothing selected",
       [] {},
       {{&layer->GetInputNode(), 2},
        {first, 2},
        {second, 2},
        {&layer->GetGeometryNode(), 3},
        {&layer->GetCombineNode(), 2}}},
      {"the last effect selected",
       [&] { second->SetSelected(true); },
       {{&layer->GetInputNode(), 2},
        {first, 3},
        {second, 3},
        {&layer->GetCombineNode(), 2},
        {&other.GetCombineNode(), 2}}},
      // A disabled feeder is looked through: the node before it feeds the effect.
      {"its feeder switched off",
       [&] { first->SetEnabled(false); },
       {{&layer->GetRotoMatteNode(), 3}, {first, 2}, {second, 3}}},
      {"a paint layer",
       [&] { graph.SetPaintLayer(&other); },
       {{&layer->GetInputNode(), 3},
        {&layer->GetCombineNode(), 3},
        {&other.GetInputNode(), 3},
        {first, 2}}},
  };
  // The cases add up, as nothing is reset between them: in the last one the second effect is still
  // selected and the first still disabled, which is why the first stays at 2 there.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.set();
    for (const auto& [node, level] : c.levels) {
      EXPECT_EQ(node->GetPurgeLevel(false), level) << node->GetName();
      EXPECT_EQ(node->GetPurgeLevel(true), 1) << node->GetName();
    }
  }
  // Rendering to a file, and a node of no layer, take the table's entry whatever is selected.
  graph.SetCacheMode(2);
  // The paint layer is still set, and under mode 0 it gave this input node 3.
  EXPECT_EQ(layer->GetInputNode().GetPurgeLevel(false), 2);
  EXPECT_EQ(layer->GetGeometryNode().GetPurgeLevel(false), 2);
  graph.SetCacheMode(0);
  EXPECT_EQ(graph.GetRenderNode().GetPurgeLevel(false), 2);
  EXPECT_THROW(graph.SetCacheMode(3), LException);
}

TEST_F(PurgeTest, FramesAreStoredAtTheirNodesLevelAndReleveledAtTheNextRequest) {
  MemoryFrameStore& store = static_cast<MemoryFrameStore&>(graph.GetStore());
  ASSERT_TRUE(graph.GetFrame(Frames(0)));
  // Both IDs are taken at frame 0 and kept, so the last check still asks for the frame 0 entry
  // after the graph has moved to frame 1.
  const CacheIDPtr geometry =
      layer->GetGeometryNode().GetCacheID(layer->GetGeometryNode().GetOutput(0), Frames(0));
  const CacheIDPtr input =
      layer->GetInputNode().GetCacheID(layer->GetInputNode().GetOutput(0), Frames(0));
  EXPECT_EQ(store.GetLevel(geometry), 3);
  EXPECT_EQ(store.GetLevel(input), 2);
  graph.SetPaintLayer(layer);
  graph.MarkDirty();
  ASSERT_TRUE(graph.GetFrame(Frames(0)));
  EXPECT_EQ(store.GetLevel(input), 3);
  // Another time: every node's frames go.
  ASSERT_TRUE(graph.GetFrame(Frames(1)));
  // A level of -1 means the store no longer holds the frame.
  EXPECT_EQ(store.GetLevel(input), -1);
}

TEST(MemoryFrameStoreTest, OverItsBudgetTheLowestLevelsGoFirstOldestFirst) {
  const auto frame = [] { return std::make_shared<CompFrame>(Rect{0, 0, 10, 10}); };  // 400 B
  const auto key = [](int n) {
    CacheIDPtr id;
    id->AppendLong(UInt32(n));
    id.Intern();
    return id;
  };
  MemoryFrameStore store(1000);
  const ObjectID a{1, 1}, b{1, 2};
  store.Add(key(1), frame(), 3, a);
  store.Add(key(2), frame(), 2, b);
  store.Add(key(3), frame(), 2, b);
  store.Add(key(4), frame());  // of no node
  EXPECT_EQ(store.GetCount(), 4u);
  // Adding went over the budget without dropping anything; the trimming happens here. Dropping key
  // 2 leaves 1200 bytes, still too many, and dropping key 3 leaves 800, so it stops.
  store.PrepareForFrame(false, [&](const ObjectID& owner, bool) { return owner == a ? 3 : 2; });
  // 1600 bytes over 1000: the oldest two of level 2 go, the level-3 frame stays.
  EXPECT_EQ(store.GetCount(), 2u);
  EXPECT_TRUE(store.Find(key(1)));
  EXPECT_TRUE(store.Find(key(4)));
  // The 800 bytes left fit the budget, so key 1 goes for its level alone.
  store.PrepareForFrame(false, [&](const ObjectID&, bool) { return 1; });
  EXPECT_EQ(store.GetCount(), 1u);  // a node's level 1 goes at once; the node-less frame stays
  store.PrepareForFrame(true);
  EXPECT_EQ(store.GetCount(), 0u);
}

}  // namespace
