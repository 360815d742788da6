/*
 * Checks which messages a NodeGraph broadcasts as its settings change, and how the two scope
 * objects StBatchCompChanges and StCompRenderState hold back or fold those messages. The fixture
 * attaches a recording listener to a graph with scripted services; a test changes the graph, then
 * compares what was heard, clearing the record where earlier messages would blur the count. The
 * scope objects act in their destructors, so the inner braces in the tests decide when a message
 * is due. The last test uses no graph: it installs Toolbox sources and reads them through a
 * default EvalServices.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <vector>

#include "platform/toolbox/Clock.h"
#include "tests/comp/CompTestSupport.h"

using namespace comptest;

namespace {

struct Heard : LListener {
  void ListenToMessage(MessageT message, void* ioParam) override {
    messages.push_back(message);
    // Only the resolution message has its parameter read as an SInt32; for other messages the
    // pointer is left alone.
    if (message == msg_CompResolutionChanged) exponent = *static_cast<SInt32*>(ioParam);
  }
  SInt32 Count(MessageT message) const {
    return SInt32(std::count(messages.begin(), messages.end(), message));
  }
  std::vector<MessageT> messages;
  // Stays -1 until a resolution message arrives, so that a reported exponent of 0 can be told from
  // silence.
  SInt32 exponent = -1;
};

struct AltServices : ScriptedServices {
  bool IsAltDown() override { return alt; }
  bool alt = false;
};

struct ChangeTest : ::testing::Test {
  ChangeTest() { graph.AddListener(&heard); }
  AltServices services;
  // Takes the address of services, which therefore has to be declared first and outlives the
  // graph.
  NodeGraph graph{&services};
  Heard heard;
};

TEST_F(ChangeTest, EachSettingAnnouncesItselfAndTheChange) {
  // The rows run in order on one graph, so each starts from the state the row before left.
  // Expected messages are compared in order: the setting's own message first, then
  // msg_CompChanged. The quiet resolution goes from 2 to 3, a real change, so its silence comes
  // from the omitted second argument and not from an equal value.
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
  // The quiet calls left the heard exponent at 2 from the table's announced change; hearing 1
  // shows that the message carries the new value.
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
    // The inner batch has ended, but the outer one still holds the change back. The aspect's own
    // message is not held and has already arrived.
    EXPECT_EQ(heard.Count(msg_CompChanged), 0);
    EXPECT_EQ(heard.Count(msg_CompPixelAspectChanged), 1);
  }
  // Switches 0 to 5 on, then 0 to 3 off again; the one already on at the start stays silent.
  EXPECT_EQ(SInt32(heard.messages.size()) - heard.Count(msg_CompChanged) -
                heard.Count(msg_CompPixelAspectChanged),
            9);
  EXPECT_EQ(heard.Count(msg_CompChanged), 1);
  EXPECT_EQ(heard.messages.back(), msg_CompChanged);
  // A batch in which nothing changed sends nothing at its end, and a batch may be given no graph.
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
  // The change already went out while Alt was down, so the end of the batch has nothing left to
  // send.
  EXPECT_EQ(heard.Count(msg_CompChanged), 1);
  {
    StBatchCompChanges batch(&graph, true);
    graph.NotifyChanged();
    EXPECT_EQ(heard.Count(msg_CompChanged), 1);
  }
  // The forced batch held its change in spite of Alt and sent it at its end, which takes the count
  // from 1 to 2.
  EXPECT_EQ(heard.Count(msg_CompChanged), 2);
  EXPECT_EQ(graph.GetBatchDepth(), 0);
}

// What a render changes comes back when it ends, announced as one change.
TEST_F(ChangeTest, TheRenderStatePutsBackWhatARenderChanged) {
  // A rectangle, a switch and a time are set before the snapshot, so the comparison covers values
  // the test chose itself.
  graph.SetCompRect({0, 0, 48, 64});
  graph.SetRenderSwitch(NodeGraph::kQualityOverride, true);
  graph.SetCurrentTime(Frames(4));
  // Puts the settings into one string, so that a single comparison covers them all and a mismatch
  // prints both states.
  const auto describe = [](const NodeGraph& g) {
    std::ostringstream s;
    const CompRect& r = g.GetCompRect();
    s << g.GetCacheMode() << g.GetResolutionExponent() << g.GetFieldMode() << ' ' << r.top << ','
      << r.left << ',' << r.bottom << ',' << r.right << ' ' << g.GetPixelAspect() << ' '
      << g.IsBackgroundTransparent() << g.GetBackgroundColor().green << ' '
      << g.GetCurrentTime().GetValue() << ' ' << g.IsMotionBlurSwitchOn() << ' '
      << g.GetMotionBlur().duration << g.GetMotionBlur().quality << ' ';
    for (int i = 0; i < NodeGraph::kRenderSwitchCount; ++i)
      s << g.GetRenderSwitch(NodeGraph::RenderSwitch(i));
    return s.str();
  };
  const std::string before = describe(graph);
  {
    StCompRenderState saved(graph);
    graph.SetCacheMode(2);
    graph.SetResolution(2);
    graph.SetFieldMode(3);
    graph.SetCompRect({0, 0, 10, 10});
    graph.SetPixelAspect(1.5);
    graph.SetBackgroundFlag(true);
    graph.SetBackgroundColor({9, 9, 9});
    graph.SetCurrentTime(Frames(8));
    graph.SetMotionBlurSwitch(false);
    NodeGraph::MotionBlur blur;
    blur.duration = 1;
    blur.quality = 1;
    graph.SetMotionBlur(blur);
    for (int i = 0; i < NodeGraph::kRenderSwitchCount; ++i)
      graph.SetRenderSwitch(NodeGraph::RenderSwitch(i), i % 2 == 0);
    // Shows that the changes took hold; without this the comparison after the scope could pass
    // with nothing to restore.
    EXPECT_NE(describe(graph), before);
    // The restoring happens at the closing brace, so after this only its messages are recorded.
    heard.messages.clear();
  }
  EXPECT_EQ(describe(graph), before);
  EXPECT_EQ(heard.Count(msg_CompChanged), 1);
  // The change to 2 was quiet, so this exponent comes from the restoring, which announces the
  // resolution it puts back.
  EXPECT_EQ(heard.exponent, 0);
  EXPECT_EQ(heard.messages.back(), msg_CompChanged);
}

// Holds down one key code at a time; the whole-keyboard map is reported empty.
struct Keys : ToolboxKeySource {
  void GetKeys(KeyMap keys) override { keys[0] = keys[1] = keys[2] = keys[3] = 0; }
  bool IsKeyDown(int key) override { return key == down; }
  int down = 0;
};

// Only Ticks returns something other than 0, so 4321 can have come from no other reading.
struct FixedClock : ToolboxClockSource {
  UInt32 Ticks() override { return 4321; }
  UInt32 Milliseconds() override { return 0; }
  UInt32 SecondsSince1904() override { return 0; }
  SInt64 UtcSecondsSince1970() override { return 0; }
};

// A graph made without services of its own reads the Toolbox layer's clock and keys; what stops a
// render comes with its request, so the defaults ask and stop nothing.
TEST(DefaultEvalServices, ReadTheToolboxAndStopNothing) {
  Keys keys;
  FixedClock ticks;
  SetToolboxKeySource(&keys);
  SetToolboxClockSource(&ticks);
  EvalServices services;
  EXPECT_EQ(services.GetTicks(), 4321u);
  EXPECT_FALSE(services.IsEscapeDown());
  keys.down = 0x1B;
  EXPECT_TRUE(services.IsEscapeDown());
  // Escape is asked for as code 0x1B, and since Keys holds a single code, Alt reads as up until
  // down becomes 0x12.
  EXPECT_FALSE(services.IsAltDown());
  keys.down = 0x12;
  EXPECT_TRUE(services.IsAltDown());
  EXPECT_FALSE(services.IsStopAsked(100000));
  // The sources are pointers to locals of this test, so they are withdrawn before those locals go
  // out of scope.
  SetToolboxKeySource(nullptr);
  SetToolboxClockSource(nullptr);
}

}  // namespace
