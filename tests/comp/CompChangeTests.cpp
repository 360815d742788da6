#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/toolbox/Clock.h"
#include "tests/comp/CompTestSupport.h"

using namespace comptest;

namespace {

struct Heard : LListener {
  void ListenToMessage(MessageT message, void* ioParam) override {
    messages.push_back(message);
    if (message == msg_CompResolutionChanged) exponent = *static_cast<SInt32*>(ioParam);
  }
  SInt32 Count(MessageT message) const {
    return SInt32(std::count(messages.begin(), messages.end(), message));
  }
  std::vector<MessageT> messages;
  SInt32 exponent = -1;
};

struct AltServices : ScriptedServices {
  bool IsAltDown() override { return alt; }
  bool alt = false;
};

struct ChangeTest : ::testing::Test {
  ChangeTest() { graph.AddListener(&heard); }
  AltServices services;
  NodeGraph graph{&services};
  Heard heard;
};

TEST_F(ChangeTest, EachSettingAnnouncesItselfAndTheChange) {
  const struct {
    const char* what;
    void (*change)(NodeGraph&);
    std::vector<MessageT> expected;
  } cases[] = {
      {"rectangle",
       [](NodeGraph& g) {
         g.SetCompRect({0, 0, 100, 200});
       },
       {msg_CompRectChanged, msg_CompChanged}},
      {"same rectangle", [](NodeGraph& g) { g.SetCompRect(g.GetCompRect()); }, {}},
      {"aspect",
       [](NodeGraph& g) { g.SetPixelAspect(0.9); },
       {msg_CompPixelAspectChanged, msg_CompChanged}},
      {"same aspect", [](NodeGraph& g) { g.SetPixelAspect(g.GetPixelAspect()); }, {}},
      {"resolution",
       [](NodeGraph& g) { g.SetResolution(2, true); },
       {msg_CompResolutionChanged, msg_CompChanged}},
      {"quiet resolution", [](NodeGraph& g) { g.SetResolution(3); }, {}},
      {"switch",
       [](NodeGraph& g) { g.SetRenderSwitch(NodeGraph::kFrameBlendOverride, true); },
       {msg_CompRenderSwitchChanged + 4, msg_CompChanged}},
      {"same switch",
       [](NodeGraph& g) {
         g.SetRenderSwitch(NodeGraph::kCompQuality, g.GetRenderSwitch(NodeGraph::kCompQuality));
       },
       {}},
      // The background announces itself even when it stays the same.
      {"background",
       [](NodeGraph& g) { g.SetBackgroundFlag(g.IsBackgroundTransparent()); },
       {msg_CompChanged}},
      {"colour",
       [](NodeGraph& g) {
         g.SetBackgroundColor({1, 2, 3});
       },
       {msg_CompChanged}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    heard.messages.clear();
    c.change(graph);
    EXPECT_EQ(heard.messages, c.expected);
  }
  graph.SetResolution(0);
  graph.SetResolution(1, true);
  EXPECT_EQ(heard.exponent, 1);
}

TEST_F(ChangeTest, ABatchSendsItsSwitchesAtOnceAndOneChangeAtItsEnd) {
  {
    StBatchCompChanges outer(&graph);
    for (int i = 0; i < 10; ++i)
      graph.SetRenderSwitch(NodeGraph::RenderSwitch(i % NodeGraph::kRenderSwitchCount), i < 6);
    {
      StBatchCompChanges inner(&graph);
      graph.SetPixelAspect(2.0);
    }
    EXPECT_EQ(heard.Count(msg_CompChanged), 0);
    EXPECT_EQ(heard.Count(msg_CompPixelAspectChanged), 1);
  }
  // Switches 0 to 5 on, then 0 to 3 off again; the one already on at the start stays silent.
  EXPECT_EQ(SInt32(heard.messages.size()) - heard.Count(msg_CompChanged) -
                heard.Count(msg_CompPixelAspectChanged),
            9);
  EXPECT_EQ(heard.Count(msg_CompChanged), 1);
  EXPECT_EQ(heard.messages.back(), msg_CompChanged);
  heard.messages.clear();
  { StBatchCompChanges nothing(&graph); }
  { StBatchCompChanges none(nullptr); }
  EXPECT_TRUE(heard.messages.empty());
}

TEST_F(ChangeTest, AltLetsABatchedChangeThroughUnlessTheBatchIsForced) {
  services.alt = true;
  {
    StBatchCompChanges batch(&graph);
    graph.NotifyChanged();
    EXPECT_EQ(heard.Count(msg_CompChanged), 1);
  }
  EXPECT_EQ(heard.Count(msg_CompChanged), 1);
  {
    StBatchCompChanges batch(&graph, true);
    graph.NotifyChanged();
    EXPECT_EQ(heard.Count(msg_CompChanged), 1);
  }
  EXPECT_EQ(heard.Count(msg_CompChanged), 2);
  EXPECT_EQ(graph.GetBatchDepth(), 0);
}

struct Keys : ToolboxKeySource {
  void GetKeys(KeyMap keys) override { keys[0] = keys[1] = keys[2] = keys[3] = 0; }
  bool IsKeyDown(int key) override { return key == down; }
  int down = 0;
};

struct FixedClock : ToolboxClockSource {
  UInt32 Ticks() override { return 4321; }
  UInt32 Milliseconds() override { return 0; }
  UInt32 SecondsSince1904() override { return 0; }
  SInt64 UtcSecondsSince1970() override { return 0; }
};

int gStops = 0;

// A graph made without services of its own reads the Toolbox layer's clock and keys and stops
// the player the program installed.
TEST(DefaultEvalServices, ReadTheToolboxAndStopTheInstalledPlayer) {
  Keys keys;
  FixedClock ticks;
  SetToolboxKeySource(&keys);
  SetToolboxClockSource(&ticks);
  EvalServices services;
  EXPECT_EQ(services.GetTicks(), 4321u);
  EXPECT_FALSE(services.IsEscapeDown());
  keys.down = 0x1B;
  EXPECT_TRUE(services.IsEscapeDown());
  EXPECT_FALSE(services.IsAltDown());
  keys.down = 0x12;
  EXPECT_TRUE(services.IsAltDown());
  services.StopPlayer();
  SetEvalPlayerStopper([] { ++gStops; });
  services.StopPlayer();
  SetEvalPlayerStopper(nullptr);
  services.StopPlayer();
  EXPECT_EQ(gStops, 1);
  SetToolboxKeySource(nullptr);
  SetToolboxClockSource(nullptr);
}

}  // namespace
