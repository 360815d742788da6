/*
 * Drives NodeGraph's frame requests through small graphs of clip inputs and combine nodes, and
 * checks the cache keys, the pixels, the reported rectangles and how a request is stopped. The
 * fixture's graph works with scripted services and a memory store that the tests read back: a
 * clip's served count shows how often it was fetched, the store's count what was kept, and the
 * services' stops how often the player was halted. Frames are asked for through the graph, while
 * keys are taken straight from a node. The last test stands apart and checks the sine and cosine
 * of angles in degrees.
 */
#include <gtest/gtest.h>

#include <vector>

#include "tests/comp/CompTestSupport.h"

using namespace comptest;

namespace {

struct EngineTest : ::testing::Test {
  CountingIDs ids;
  ScriptedServices services;
  MemoryFrameStore store;
  IdGraph graph{ids, &services, &store};
  // The ids (1, 23) and (12, 3) give the same digits when written without a separator, which is
  // what the key tests rely on.
  PatternClip clipA{{1, 23}, 16, 12, Solid};
  PatternClip clipB{{12, 3}, 16, 12, Solid};

  FilmInputNode& Input(PatternClip& clip) {
    return graph.AddNode(std::make_unique<FilmInputNode>(&clip));
  }
  // Connects the layer to input 0 and what lies below it to input 1. A null argument leaves that
  // input without a source.
  CombineNode& Combine(FilmInputNode* layer, FilmInputNode* below) {
    auto& c = graph.AddNode(std::make_unique<CombineNode>());
    c.Connect(0, layer ? &layer->GetOutput(0) : nullptr);
    c.Connect(1, below ? &below->GetOutput(0) : nullptr);
    return c;
  }
  // Passes the same time for both of the request's time arguments. A caller that does not care
  // about the reported rectangle may leave out null.
  CompFramePtr Frame(CompNode& node, SInt32 output, const Time& t, CompRect* out = nullptr) {
    CompRect unused;
    return graph.GetCompFrame(&node, output, t, t, out ? out : &unused);
  }
  // Finds the output by its id, not its position. The result is dereferenced at once, so the node
  // must have an output with that id.
  static std::string KeyOf(CompNode& node, SInt32 output, const Time& t) {
    return node.GetCacheID(*node.FindOutputById(output), t)->GetBytes();
  }
};

TEST_F(EngineTest, CombineKeyHoldsTagOutputInputsOpacityAndMode) {
  FilmInputNode& a = Input(clipA);
  FilmInputNode& b = Input(clipB);
  CombineNode& c = Combine(&a, &b);
  c.SetTransferMode(kCompositeOpMultiply);

  // Builds the expected key by hand, field by field with commas between: node tag, output id, the
  // keys of the layer and of what lies below, opacity, transfer mode. Changing the order or the
  // width of a field changes the keys and fails here.
  CacheID expected;
  expected.AppendLong('coND');
  expected.AppendByte(',');
  expected.AppendLong(3);
  expected.AppendByte(',');
  // An input enters the key as its own key's number cut to 32 bits, not as its bytes, so the key
  // does not grow with the depth of the graph.
  expected.AppendLong(UInt32(a.GetCacheID(a.GetOutput(0), Frames(0))->GetNumber()));
  expected.AppendByte(',');
  expected.AppendLong(UInt32(b.GetCacheID(b.GetOutput(0), Frames(0))->GetNumber()));
  expected.AppendByte(',');
  // Opacity is written as decimal text of its fixed-point value, where 65536 is fully opaque.
  expected.AppendString("65536");
  expected.AppendByte(',');
  expected.AppendShort(kCompositeOpMultiply);
  EXPECT_EQ(KeyOf(c, 3, Frames(0)), expected.GetBytes());
  // Longs are stored low byte first, so the tag 'coND' appears reversed at the start of the key.
  EXPECT_EQ(expected.GetBytes().substr(0, 4), "DNoc");
}

TEST_F(EngineTest, KeysFollowWhatIsRendered) {
  FilmInputNode& a = Input(clipA);
  FilmInputNode& b = Input(clipB);
  CombineNode& c = Combine(&a, &b);
  const std::string both = KeyOf(c, 3, Frames(0));

  // Clips (1, 23) and (12, 3) must not share keys.
  EXPECT_NE(KeyOf(a, 0, Frames(0)), KeyOf(b, 0, Frames(0)));
  // Another frame of the clip is another key.
  EXPECT_NE(KeyOf(a, 0, Frames(0)), KeyOf(a, 0, Frames(1)));
  // An opacity or a mode change is a new key.
  c.GetOpacityParameter().SetValue(FixedParameterValue(32768), Frames(0));
  EXPECT_NE(KeyOf(c, 3, Frames(0)), both);
  c.GetOpacityParameter().SetValue(FixedParameterValue(65536), Frames(0));
  // Going back to the old value brings back the old key: it depends on the settings themselves,
  // not on how often they were edited.
  EXPECT_EQ(KeyOf(c, 3, Frames(0)), both);
  c.SetTransferMode(kCompositeOpScreen);
  EXPECT_NE(KeyOf(c, 3, Frames(0)), both);
  // The mode has to be normal again, or the last comparison with the first key would fail for a
  // reason other than the input.
  c.SetTransferMode(kCompositeOpNormal);
  // A disabled input leaves its slot empty; a disabled node has no key at all.
  a.SetEnabled(false);
  EXPECT_NE(KeyOf(c, 3, Frames(0)), both);
  EXPECT_EQ(KeyOf(a, 0, Frames(0)), "");
  a.SetEnabled(true);
  EXPECT_EQ(KeyOf(c, 3, Frames(0)), both);
}

TEST_F(EngineTest, DisabledNodesAreSkippedThroughTheirFirstInput) {
  FilmInputNode& a = Input(clipA);
  FilmInputNode& b = Input(clipB);
  // Only the layer input is connected. Once this node is disabled, that input is not the one
  // passed through, so the upper node finds no source.
  CombineNode& lower = Combine(&b, nullptr);
  CombineNode& upper = graph.AddNode(std::make_unique<CombineNode>());
  upper.Connect(0, &a.GetOutput(0));
  upper.Connect(1, &lower.GetOutput(0));
  lower.SetEnabled(false);
  // The combine node's first input is the layers below, which has no source here.
  EXPECT_EQ(upper.GetEffectiveSource(1), nullptr);
  lower.Connect(1, &b.GetOutput(0));
  EXPECT_EQ(upper.GetEffectiveSource(1), &b.GetOutput(0));
  // Asking the disabled node itself also passes through to the clip. It is served once, although b
  // now feeds both inputs.
  CompFramePtr passed = Frame(lower, 3, Frames(0));
  ASSERT_TRUE(passed);
  EXPECT_EQ(clipB.served, 1);
}

TEST_F(EngineTest, OpacityOverNothing) {
  FilmInputNode& a = Input(clipA);
  CombineNode& c = Combine(&a, nullptr);
  struct Case {
    SInt32 fixed;
    UInt8 alpha;
  } cases[] = {{65536, 255}, {32768, 127}, {0, 0}};
  // Alpha is scaled and rounded down: 255 * 32768 / 65536 is 127.5, which gives 127. The colour
  // bytes keep their values even at alpha 0, so they are not multiplied by alpha.
  for (const Case& k : cases) {
    c.GetOpacityParameter().SetValue(FixedParameterValue(k.fixed), Frames(0));
    CompFramePtr f = Frame(c, 3, Frames(0));
    ASSERT_TRUE(f) << k.fixed;
    const UInt8* p = f->Pixel(5, 5);
    EXPECT_EQ(p[3], k.alpha) << k.fixed;
    EXPECT_EQ(p[0], 40) << "colour kept at " << k.fixed;
    EXPECT_EQ(p[2], 200) << "colour kept at " << k.fixed;
  }
  // Fully opaque over nothing is the layer's own frame, shared.
  c.GetOpacityParameter().SetValue(FixedParameterValue(65536), Frames(0));
  // Compares pointers, not pixels: no copy is made for a layer that needs no blending.
  EXPECT_EQ(Frame(c, 3, Frames(0)), Frame(a, 0, Frames(0)));
}

TEST_F(EngineTest, LayerReachingOutsideBelowGrowsTheFrame) {
  // 20 wide and 4 high over a clip of 16 by 12, so the union is 20 by 12. Column 18 lies outside
  // the clip below, and row 8 lies outside both.
  PatternClip wide{{5, 5}, 20, 4, Solid};
  FilmInputNode& a = Input(wide);
  FilmInputNode& b = Input(clipB);
  CombineNode& c = Combine(&a, &b);
  CompFramePtr f = Frame(c, 3, Frames(0));
  ASSERT_TRUE(f);
  EXPECT_EQ(f->Width(), 20);
  EXPECT_EQ(f->Height(), 12);
  EXPECT_EQ(f->Pixel(18, 2)[3], 255);  // the layer
  EXPECT_EQ(f->Pixel(18, 8)[3], 0);    // new area: transparent black
  EXPECT_EQ(f->Pixel(18, 8)[2], 0);
}

TEST_F(EngineTest, EmptyCompositionShowsTheBackgroundAndReportsItsBounds) {
  // Rectangles are top, left, bottom, right, so this is 6 high and 10 wide, and Pixel(9, 5)
  // further down is its last corner.
  graph.SetCompRect({0, 0, 6, 10});
  graph.SetBackgroundColor({0x1200, 0x3400, 0x5600});
  RenderNode& render = graph.AddNode(std::make_unique<RenderNode>());
  CompRect out;
  CompFramePtr f = Frame(render, 2, Frames(0), &out);
  ASSERT_TRUE(f);
  EXPECT_EQ(out, (CompRect{0, 0, 6, 10}));
  // Pixels are stored blue, green, red, alpha, and each 16-bit colour component gives its high
  // byte: 0x1200 becomes 0x12.
  const UInt8* p = f->Pixel(9, 5);
  EXPECT_EQ((std::vector<int>{p[0], p[1], p[2], p[3]}), (std::vector<int>{0x56, 0x34, 0x12, 255}));
}

TEST_F(EngineTest, NoFrameReportsTheScaledFrameRectangleAtFullResolution) {
  // Odd sizes show the rounding: at exponent 1, 481 halves to 240 and is reported as 480, and 641
  // halves to 320 and is reported as 640. The rectangle is filled in although no frame comes back.
  graph.SetCompRect({0, 0, 481, 641});
  graph.SetResolution(1);
  CombineNode& c = Combine(nullptr, nullptr);
  CompRect out;
  EXPECT_FALSE(Frame(c, 3, Frames(0), &out));
  EXPECT_EQ(out, (CompRect{0, 0, 480, 640}));
}

TEST_F(EngineTest, BackgroundForScreenAndForOutput) {
  graph.SetCompRect({0, 0, 16, 16});
  graph.SetBackgroundColor({0xFF00, 0, 0});
  // An opaque background is the same for screen and output. A transparent one is drawn on screen
  // as a checkerboard of 8-pixel squares, so (0, 0) and (8, 8) are light and (8, 0) is dark, while
  // for output it is all zeros.
  struct Case {
    bool transparent, screen;
    int x, y;
    std::vector<int> bgra;
  } cases[] = {
      {false, true, 0, 0, {0, 0, 255, 255}},       {false, false, 0, 0, {0, 0, 255, 255}},
      {true, true, 0, 0, {0xCC, 0xCC, 0xCC, 255}}, {true, true, 8, 0, {0x99, 0x99, 0x99, 255}},
      {true, true, 8, 8, {0xCC, 0xCC, 0xCC, 255}}, {true, false, 8, 0, {0, 0, 0, 0}},
  };
  for (const Case& k : cases) {
    graph.SetBackgroundFlag(k.transparent);
    CompFramePtr f = graph.MakeBackground(k.screen);
    const UInt8* p = f->Pixel(k.x, k.y);
    EXPECT_EQ((std::vector<int>{p[0], p[1], p[2], p[3]}), k.bgra)
        << k.transparent << k.screen << " at " << k.x << "," << k.y;
  }
}

TEST_F(EngineTest, SecondRequestComesFromTheCacheAndInputsAreFetchedOnce) {
  FilmInputNode& a = Input(clipA);
  FilmInputNode& b = Input(clipB);
  CombineNode& c = Combine(&a, &b);
  CompFramePtr first = Frame(c, 3, Frames(0));
  EXPECT_EQ(clipA.served + clipB.served, 2);
  // The same frame object comes back, and the unchanged served counts below show that no clip was
  // asked again.
  EXPECT_EQ(Frame(c, 3, Frames(0)), first);
  EXPECT_EQ(clipA.served + clipB.served, 2);
  // Another time purges the store and renders anew.
  Frame(c, 3, Frames(1));
  EXPECT_EQ(clipA.served + clipB.served, 4);
  // Both inputs of one node from one clip output: one fetch.
  CombineNode& twice = Combine(&a, &a);
  Frame(twice, 3, Frames(5));
  // Clip A was served once each for frames 0 and 1; frame 5 adds a single fetch although it feeds
  // both inputs.
  EXPECT_EQ(clipA.served, 3);
}

// A node whose render asks the graph for a frame again, as a redraw during a progress dialog
// would.
struct ReentrantNode : CompNode {
  ReentrantNode() : CompNode('reND') { AddOutput(0); }
  CompFramePtr Render(OutputPlug&, const Time& t, EvalContext&) override {
    CompRect out;
    // The node asks for its own frame while it is being evaluated. The graph answers null instead
    // of rendering again, which would never end.
    inner = GetNodeGraph()->GetCompFrame(this, 0, t, t, &out);
    depth = SInt32(GetNodeGraph()->GetEvalDepth());
    return std::make_shared<CompFrame>(Rect{0, 0, 1, 1});
  }
  // Starts as a real frame, so that finding null afterwards proves the nested request was made and
  // answered with nothing.
  CompFramePtr inner{std::make_shared<CompFrame>(Rect{0, 0, 1, 1})};
  SInt32 depth = 0;
};

// A node keyed by a layer parameter: the layer's frame changes with time, the reference does not.
struct LayerKeyedNode : CompNode {
  explicit LayerKeyedNode(const LayerRef& layer) : CompNode('lkND') {
    AddOutput(0);
    auto parameter = std::make_unique<KeyframedParameter>();
    parameter->SetUIAttributes(new LayerUIAttributes("Layer", 0));
    AddParameter(std::move(parameter), std::make_unique<LayerParameterValue>(layer));
  }
  // The node is used only for its key, so it has nothing to render.
  CompFramePtr Render(OutputPlug&, const Time&, EvalContext&) override { return nullptr; }
};

TEST_F(EngineTest, ALayerParametersKeyHoldsTheTimeAndTheReferencesWordsApart) {
  // Adds a new node on each call, so the keys compared below come from different nodes and differ
  // only through the reference and the time.
  const auto keyOf = [&](const ObjectID& ref, const Time& t) {
    LayerRef layer;
    layer.SetObjectID(ref);
    layer.SetLayer(ObjectID{4, 4}, ObjectID{5, 5});
    auto& node = graph.AddNode(std::make_unique<LayerKeyedNode>(layer));
    return KeyOf(node, 0, t);
  };
  const std::string key = keyOf(ObjectID{1, 23}, Frames(2));
  CacheID expected;
  expected.AppendLong('lkND');
  expected.AppendByte(',');
  expected.AppendLong(0);
  expected.AppendByte(',');
  // The reference's own id goes in, with a dot between its two words: {1, 23} gives 1.23 and {12,
  // 3} gives 12.3. Without the dot the two would collide.
  expected.AppendString("1.23");
  expected.AppendByte('@');
  // Frame 2 enters as three 64-bit numbers, and frame 3 starts with 3000 instead of 2000, which
  // makes its key differ.
  expected.AppendInt64(2000);
  expected.AppendInt64(1000);
  expected.AppendInt64(30000);
  EXPECT_EQ(key, expected.GetBytes());
  EXPECT_NE(key, keyOf(ObjectID{12, 3}, Frames(2)));
  EXPECT_NE(key, keyOf(ObjectID{1, 23}, Frames(3)));
}

TEST_F(EngineTest, RequestDuringAnEvaluationAnswersNothing) {
  ReentrantNode& n = graph.AddNode(std::make_unique<ReentrantNode>());
  EXPECT_TRUE(Frame(n, 0, Frames(0)));
  EXPECT_FALSE(n.inner);
  // During the render only this node is on the evaluation stack, as the refused request adds no
  // entry; afterwards the stack is empty again.
  EXPECT_EQ(n.depth, 1);
  EXPECT_EQ(graph.GetEvalDepth(), 0u);
}

TEST_F(EngineTest, FrameRequestFaults) {
  CombineNode& c = Combine(nullptr, nullptr);
  CompRect out;
  struct Case {
    CompNode* node;
    SInt32 output;
    const char* words;
  } cases[] = {{nullptr, 3, "frame asked of no node"}, {&c, 7, "node has no output 7"}};
  // Both faults carry the same error code, so the wording is what tells a missing node from an
  // unknown output.
  for (const Case& k : cases) {
    try {
      graph.GetCompFrame(k.node, k.output, Frames(0), Frames(0), &out);
      ADD_FAILURE() << k.words;
    } catch (const LException& e) {
      EXPECT_EQ(e.GetErrorCode(), kNilPointerError);
      EXPECT_NE(std::string(e.what()).find(k.words), std::string::npos) << e.what();
    }
  }
  graph.PushEval(&c);
  // An entry can be popped only by naming the node on top. The failed pop leaves the entry in
  // place, so the matching one still succeeds.
  EXPECT_THROW(graph.PopEval(nullptr), LException);
  graph.PopEval(&c);
  EXPECT_EQ(graph.GetEvalDepth(), 0u);
}

TEST_F(EngineTest, InterruptForgetsWhatTheRequestStoredAndStopsThePlayer) {
  PatternClip big{{9, 9}, 64, 64, Solid};
  FilmInputNode& a = Input(big);
  FilmInputNode& b = Input(clipB);
  CombineNode& c = Combine(&a, &b);
  services.escape = true;
  EXPECT_FALSE(Frame(c, 3, Frames(0)));
  EXPECT_EQ(services.stops, 1);
  EXPECT_EQ(graph.GetEvalDepth(), 0u);
  // The input frames stored before the composite was stopped are gone with it.
  EXPECT_EQ(store.GetCount(), 0u);
  // The flag outlasts the stopped request, so a caller that got no frame can still ask whether it
  // was interrupted.
  EXPECT_TRUE(graph.IsInterrupted());

  // The next request starts with the flag cleared and renders the whole frame.
  services.escape = false;
  CompFramePtr f = Frame(c, 3, Frames(0));
  ASSERT_TRUE(f);
  EXPECT_FALSE(graph.IsInterrupted());
  EXPECT_EQ(f->Pixel(63, 63)[3], 255);
  // Two input frames and the composite are kept once the request runs to its end.
  EXPECT_EQ(store.GetCount(), 3u);
}

// The starter's Stop (a progress window's), given with the request: asked only within it, with
// the ticks it has run, it stops the request as Escape does; the starter is told of the request's
// end and of its stop, and a request started without it asks nobody.
TEST_F(EngineTest, AStopGivenWithARequestStopsItAsEscapeDoes) {
  // Writes down the ticks passed with each question and counts both notices, so the test can tell
  // who was asked, when, and how the request ended.
  struct Asked : RenderStop {
    bool IsStopAsked(UInt32 ran) override {
      runs.push_back(ran);
      return stop;
    }
    void RequestEnded() override { ++ended; }
    void Stopped() override { ++stopped; }
    std::vector<UInt32> runs;
    bool stop = false;
    int ended = 0, stopped = 0;
  } asked;
  IdGraph g{ids, &services, &store};
  EXPECT_FALSE(g.IsInterrupted());
  PatternClip big{{9, 9}, 64, 64, Solid};
  auto& a = g.AddNode(std::make_unique<FilmInputNode>(&big));
  auto& b = g.AddNode(std::make_unique<FilmInputNode>(&clipB));
  auto& c = g.AddNode(std::make_unique<CombineNode>());
  c.Connect(0, &a.GetOutput(0));
  c.Connect(1, &b.GetOutput(0));
  asked.stop = true;
  EXPECT_EQ(g.GetCompFrame(&c, 3, Frames(0), Frames(0), nullptr, &asked), nullptr);
  ASSERT_FALSE(asked.runs.empty()) << "never asked";
  EXPECT_GT(asked.runs.front(), 0u);  // the scripted clock moves 60 ticks a reading
  EXPECT_EQ(services.stops, 1);
  // A stopped request gives both notices, one for the stop and one for its end.
  EXPECT_EQ(asked.stopped, 1);
  EXPECT_EQ(asked.ended, 1);
  asked.runs.clear();
  EXPECT_NE(g.GetCompFrame(&c, 3, Frames(0), Frames(0), nullptr), nullptr);
  EXPECT_TRUE(asked.runs.empty()) << "asked by a request it was not given to";
  EXPECT_FALSE(g.IsInterrupted());
  EXPECT_TRUE(asked.runs.empty()) << "asked outside a request";
  EXPECT_EQ(asked.ended, 1);
  asked.stop = false;
  EXPECT_NE(g.GetCompFrame(&c, 3, Frames(0), Frames(0), nullptr, &asked), nullptr);
  // A request that runs through still reports its end, taking ended to 2, while stopped keeps its
  // 1.
  EXPECT_EQ(asked.ended, 2);
  EXPECT_EQ(asked.stopped, 1);
}

TEST_F(EngineTest, InterruptCheckReadsTheKeyAtMostEveryHalfSecond) {
  // This clock stands still between the values the test sets, so each check sees an exact tick.
  struct SlowClock : ScriptedServices {
    UInt32 GetTicks() override { return ticks; }
    bool IsEscapeDown() override {
      ++reads;
      return escape;
    }
    int reads = 0;
  } slow;
  IdGraph g{ids, &slow, &store};
  InterruptChecker* check = g.GetInterruptChecker();
  slow.escape = true;
  slow.ticks = 100;
  EXPECT_THROW(check->Check(0, 1), EvalInterrupted);  // 100 > 0: reads the key
  // Clears the flag left by the first interrupt, so that what follows depends on the clock and the
  // key alone.
  g.ClearInterrupt();
  slow.ticks = 130;
  EXPECT_NO_THROW(check->Check(10, 1));  // not above 100 + 30
  // Escape was held at tick 130 too, but the check came too early to read it.
  EXPECT_EQ(slow.reads, 1);
  slow.ticks = 131;
  EXPECT_THROW(check->Check(20, 1), EvalInterrupted);
  EXPECT_EQ(slow.reads, 2);
}

TEST_F(EngineTest, ChannelMatteSettingsAreChecked) {
  ChannelMatteNode m;
  // 0 and 6 lie just outside the allowed range of 1 to 5. A refused value leaves the node's
  // setting as it was, which the last line confirms.
  EXPECT_THROW(m.SetChannel(0), LException);
  EXPECT_THROW(m.SetCombineMode(106), LException);
  try {
    m.SetChannel(6);
  } catch (const LException& e) {
    EXPECT_NE(std::string(e.what()).find("channel 6, 1 to 5 allowed"), std::string::npos);
  }
  EXPECT_EQ(m.GetChannel(), ChannelMatteNode::kAlpha);
}

}  // namespace

#include "comp/Angles.h"

namespace {

TEST(Angles, SineAndCosineOfDegrees) {
  struct Case {
    // Quarter turns must be exact, also for negative angles and for more than a full turn: 450 is
    // 360 + 90 and gives 1 and 0. A plain conversion to radians would leave a tiny remainder in
    // place of 0.
    double degrees, sine, cosine;
  } exact[] = {{0, 0, 1}, {90, 1, 0}, {180, 0, -1}, {270, -1, 0}, {-90, -1, 0}, {450, 1, 0}};
  for (const Case& k : exact) {
    double s, c;
    SinCosDegrees(k.degrees, &s, &c);
    EXPECT_EQ(s, k.sine) << k.degrees;
    EXPECT_EQ(c, k.cosine) << k.degrees;
  }
  // Values close to 45 and 90 degrees probe where a reduction to a smaller range might switch
  // branch, and 7200.7 is twenty turns plus 0.7. The reference value is itself rounded, hence a
  // tolerance.
  for (double d : {1.0, 30.0, 44.999, 45.0, 45.001, 89.9, 123.4, 200.0, 359.5, -33.3, 7200.7}) {
    double s, c;
    SinCosDegrees(d, &s, &c);
    const double r = d * 3.14159265358979323846 / 180;
    EXPECT_NEAR(s, std::sin(r), 4e-15) << d;
    EXPECT_NEAR(c, std::cos(r), 4e-15) << d;
  }
}

}  // namespace
