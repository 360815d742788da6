// Time in the engine: stretched layers, frame blending, the composition's motion-blur shutter,
// interlaced footage under field rendering, and footage pixel aspect.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "comp/CompGraph.h"
#include "comp/CompLayer.h"
#include "comp/NodeGraph.h"
#include "platform/classlib/LException.h"
#include "tests/comp/CompTestSupport.h"

using namespace comptest;

namespace {

// Frame f is a solid of blue 20 + 20 f, the rest black and opaque.
void Numbered(SInt32 frame, SInt32, SInt32, UInt8* p) {
  p[0] = UInt8(20 + 20 * frame);
  p[1] = p[2] = 0;
  p[3] = 255;
}

// Row y of frame f holds blue 10 y + f: every field row tells where it came from.
void Rows(SInt32 frame, SInt32, SInt32 y, UInt8* p) {
  p[0] = UInt8(10 * y + frame);
  p[1] = p[2] = 0;
  p[3] = 255;
}

struct FootageClip : PatternClip {
  using PatternClip::PatternClip;
  SInt32 GetFieldDominance() const override { return dominance; }
  double GetPixelAspect() const override { return aspect; }
  SInt32 dominance = 1;
  double aspect = 1.0;
};

struct TimeTest : ::testing::Test {
  CountingIDs ids;
  ScriptedServices services;
  MemoryFrameStore store;
  IdGraph graph{ids, &services, &store};
  FootageClip clip{{1, 1}, 4, 4, Numbered, 10};
  CompLayer* layer = nullptr;

  void SetUp() override {
    // The background's blue (0x11) is no frame's.
    graph.SetCompRect({0, 0, 4, 4});
    graph.SetBackgroundColor({0, 0, 0x1100});
    layer = &graph.AddLayer(std::make_unique<CompLayer>(&clip));
  }
  FilmInputNode& Input() { return layer->GetInputNode(); }
  // The composite's blue at the top left.
  int BlueAt(const Time& t) {
    CompFramePtr frame = graph.GetFrame(t);
    return frame ? frame->Pixel(0, 0)[0] : -1;
  }
  std::string InputKey(const Time& t) {
    return Input().GetCacheID(Input().GetOutput(0), t)->GetBytes();
  }
};

Time At(SInt64 value) { return Time(value, 1000, 30000); }

// A span of `length` units from `start`: 9999 is the ten frames' own length.
Range<Time> Span(SInt64 start, SInt64 length) { return Range<Time>(At(start), At(start + length)); }

TEST_F(TimeTest, StretchedLayersShowTheirSourceAtTheStretchedRate) {
  struct Case {
    SInt64 start, length;  // the span; length 0: unstretched
    SInt64 t;
    double position;
    int blue, blended;  // without and with frame blending
  };
  const int kNothing = 0x11;
  const Case cases[] = {
      // Unstretched: a frame each composition frame, half way between two frames mixed half.
      {0, 0, 3000, 3.0, 80, 80},
      {0, 0, 3500, 3.5, 80, 90},
      {0, 0, 9000, 9.0, 200, 200},
      {0, 0, 10000, 10.0, kNothing, kNothing},
      // Twice as long: each frame shows for two composition frames.
      {0, 19999, 1000, 0.5, 20, 30},
      {0, 19999, 2000, 1.0, 40, 40},
      {0, 19999, 19000, 9.5, 200, 200},              // the last frame has none after it to mix with
      {0, 19999, 20000, 9.999, kNothing, kNothing},  // past the last frame's end
      // Half as long: every other frame; the rounding of the ratio keeps the position a hair on.
      {0, 4999, 1000, 2.0, 60, 60},
      {0, 4999, 4000, 8.001, 180, 180},
      {0, 4999, 5000, 10.001, kNothing, kNothing},
      // One and a half times as long: two thirds and one third of the way on.
      {0, 14999, 1000, 0.667, 20, 34},
      {0, 14999, 2000, 1.333, 40, 47},
      // A stretched layer that starts later: nothing before its start.
      {5000, 19999, 4000, -0.499, kNothing, kNothing},
      {5000, 19999, 6000, 0.5, 20, 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "span from " << c.start << " for " << c.length << " at " << c.t);
    Input().SetSourceOffset(At(c.start));
    Input().SetSpan(c.length ? Span(c.start, c.length) : Range<Time>());
    EXPECT_EQ(Input().IsStretched(), c.length != 0);
    EXPECT_NEAR(Input().TimeToSourcePosition(At(c.t)), c.position, 1e-9);
    layer->SetFrameBlend(false);
    graph.MarkDirty();
    EXPECT_EQ(BlueAt(At(c.t)), c.blue);
    layer->SetFrameBlend(true);
    graph.MarkDirty();
    EXPECT_EQ(BlueAt(At(c.t)), c.blended);
  }
}

TEST_F(TimeTest, SpanOffsetAndFramesOfAStretchedLayer) {
  Input().SetSpan(Span(5 * 1000, 19999));
  EXPECT_EQ(Input().GetSourceOffset(), At(5000));
  const Range<Time> span = Input().GetSpan();
  EXPECT_EQ(span.GetStart(), At(5000));
  EXPECT_EQ(span.GetEnd(), At(5000 + 19999));
  EXPECT_EQ(Input().GetSpanFrameCount(), 20);
  // The clip's frame 3 starts six composition frames in: composition frame 12 (1 at time 0).
  EXPECT_EQ(Input().SourceFrameToTime(3), At(11000));
  EXPECT_EQ(Input().SourceFrameToCompFrame(3), 12);
  EXPECT_EQ(Input().TimeToSourceFrame(At(11000)), 3);
  EXPECT_EQ(Input().TimeToSourceFrame(At(12000)), 3);
  EXPECT_EQ(Input().TimeToSourceFrame(At(4000)), -1);
  // The layer's trim counts its own frames: the last of its twenty.
  Input().SetTrim(0, 40);
  EXPECT_EQ(Input().GetTrimOut(), -1);
  EXPECT_EQ(layer->GetSourceRange().GetEnd(), At(24000));
  // Sliding keeps the stretch.
  Input().SetSourceOffset(At(0));
  EXPECT_EQ(Input().GetSpan().GetEnd(), At(19999));
  // The clip's own length takes the stretch away.
  Input().SetSpan(Span(0, 9999));
  EXPECT_FALSE(Input().IsStretched());
  EXPECT_EQ(Input().GetSpanFrameCount(), 10);
  // A span of no length shows the first frame throughout.
  Input().SetSpan(Span(0, 0));
  EXPECT_EQ(Input().GetSpanFrameCount(), 1);
  EXPECT_EQ(Input().TimeToSourcePosition(At(0)), 0.0);
  EXPECT_EQ(BlueAt(At(0)), 20);
  FilmInputNode none;
  EXPECT_THROW(none.SetSpan(Span(0, 100)), LException);
}

// Frame f in blue (low byte) and green (high byte), red 0; the background is red.
void Counted(SInt32 frame, SInt32, SInt32, UInt8* p) {
  p[0] = UInt8(frame & 0xFF);
  p[1] = UInt8(frame >> 8);
  p[2] = 0;
  p[3] = 255;
}

// A clip with a rate of its own, numbered from 1 as a numbered file run is, whose frames can be
// painted in place and are announced as the clip announces them. No change counts: only the
// announcement tells the composition.
struct RatedClip : PatternClip {
  RatedClip(ObjectID id, SInt32 count, SInt64 duration, SInt64 scale)
      : PatternClip(id, 4, 4, Counted, count), frameDuration(duration), timeScale(scale) {
    keep = true;
  }
  SInt64 GetFrameDuration() const override { return frameDuration; }
  SInt64 GetTimeScale() const override { return timeScale; }
  SInt32 GetFirstFrameNumber() const override { return 1; }
  LBroadcaster* GetFrameBroadcaster() override { return &broadcaster; }
  // Frame `frame` (0 first) painted white all over.
  void Paint(SInt32 frame) {
    CompFramePtr f = GetClipFrame(frame);
    std::fill(f->mPixels.begin(), f->mPixels.end(), UInt8(255));
    SourceFramesChanged change{0, 0, 4, 4, frame + 1, frame + 1};
    broadcaster.BroadcastMessage(msg_SourceFramesChanged, &change);
  }
  SInt64 frameDuration, timeScale;
  LBroadcaster broadcaster;
};

struct RateTest : ::testing::Test {
  CountingIDs ids;
  ScriptedServices services;
  MemoryFrameStore store;
  IdGraph graph{ids, &services, &store};
  void SetUp() override {
    graph.SetCompRect({0, 0, 4, 4});
    graph.SetBackgroundColor({0xFF00, 0, 0});
  }
  // The clip frame (0 first) the composite shows at composition frame n, -1 for the background,
  // -2 for white.
  int ShownAt(SInt32 n) {
    CompFramePtr frame = graph.GetFrame(graph.FrameToTime(n));
    if (!frame) return -3;
    const UInt8* p = frame->Pixel(0, 0);
    if (p[0] == 255 && p[1] == 255 && p[2] == 255) return -2;
    return p[2] != 0 ? -1 : p[0] + 256 * p[1];
  }
};

// A clip plays at its own rate: each composition frame shows the clip's frame of that moment,
// the clip's time truncated to its frames. Back from a clip frame, the first composition frame
// that shows it (or the one after it, for a frame the composition steps over).
TEST_F(RateTest, AClipPlaysAtItsOwnRateInACompositionOfAnother) {
  struct Shown {
    SInt32 compFrame;  // 1 at time 0
    int clipFrame;     // 0 first
  };
  struct Back {
    SInt32 clipFrame;  // 0 first
    SInt32 compFrame;
  };
  struct Case {
    const char* what;
    SInt64 clipScale, compScale;  // both at 1000 units a frame
    SInt32 count;
    SInt64 stretched;  // the span's length in composition units; 0 unstretched
    SInt32 spanFrames;
    std::vector<Shown> shown;
    std::vector<Back> back;
  };
  const Case cases[] = {
      // Four clip frames to five composition frames: frame 30 shows clip frame 24 (23, 0 first)
      // and the next second starts on clip frame 24 (0 first).
      {"24 in 30",
       24000,
       30000,
       48,
       0,
       60,
       {{1, 0}, {2, 0}, {3, 1}, {5, 3}, {6, 4}, {30, 23}, {31, 24}, {60, 47}, {61, -1}},
       {{0, 1}, {1, 3}, {4, 6}, {23, 30}, {24, 31}}},
      {"25 in 30",
       25000,
       30000,
       50,
       0,
       60,
       {{2, 0}, {3, 1}, {7, 5}, {30, 24}, {31, 25}, {60, 49}},
       {{1, 3}, {5, 7}, {25, 31}}},
      // A clip a thousandth slower: its frame 1 starts just after composition frame 2, so frame 0
      // shows twice, and frame 999 shows at frames 1001 and 1002.
      {"29.97 in 30",
       29970,
       30000,
       2000,
       0,
       2003,
       {{1, 0}, {2, 0}, {3, 1}, {1001, 999}, {1002, 999}, {1003, 1000}},
       {{1, 3}, {999, 1001}, {1000, 1003}}},
      // Faster than the composition: five clip frames to four, clip frame 4 never shows.
      {"30 in 24",
       30000,
       24000,
       60,
       0,
       48,
       {{2, 1}, {3, 2}, {4, 3}, {5, 5}, {25, 30}, {48, 58}},
       {{3, 4}, {4, 5}, {5, 5}, {30, 25}}},
      {"60 in 30",
       60000,
       30000,
       120,
       0,
       60,
       {{1, 0}, {2, 2}, {31, 60}, {60, 118}},
       {{2, 2}, {3, 3}, {4, 3}}},
      // Stretched to twice its two seconds: two and a half composition frames a clip frame.
      {"24 in 30 stretched twice",
       24000,
       30000,
       48,
       119999,
       120,
       {{2, 0}, {4, 1}, {9, 3}, {62, 24}, {120, 47}},
       {{1, 4}, {3, 9}}},
  };
  UInt32 serial = 10;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RatedClip clip({1, ++serial}, c.count, 1000, c.clipScale);
    graph.SetCurrentTime(Time(0, 1000, c.compScale));
    CompLayer& layer = graph.AddLayer(std::make_unique<CompLayer>(&clip));
    FilmInputNode& input = layer.GetInputNode();
    if (c.stretched)
      input.SetSpan(Range<Time>(Time(0, 1000, c.compScale), Time(c.stretched, 1000, c.compScale)));
    EXPECT_EQ(input.IsStretched(), c.stretched != 0);
    EXPECT_EQ(input.GetSpanFrameCount(), c.spanFrames);
    for (const Shown& s : c.shown) {
      SCOPED_TRACE(testing::Message() << "composition frame " << s.compFrame);
      const Time t = graph.FrameToTime(s.compFrame);
      if (s.clipFrame >= 0) {
        EXPECT_EQ(input.TimeToSourceFrame(t), s.clipFrame);
        EXPECT_EQ(std::floor(input.TimeToSourcePosition(t)), s.clipFrame);
      }
      EXPECT_EQ(ShownAt(s.compFrame), s.clipFrame);
    }
    for (const Back& b : c.back) {
      SCOPED_TRACE(testing::Message() << "clip frame " << b.clipFrame);
      // In the clip's numbers, which start at 1.
      EXPECT_EQ(input.SourceFrameToCompFrame(b.clipFrame + 1), b.compFrame);
    }
    // The layer's span ends where its frames do, and taking it back unstretches nothing.
    const Range<Time> span = input.GetSpan();
    EXPECT_EQ(graph.TimeToFrame(span.GetEnd()), c.spanFrames);
    input.SetSpan(span);
    EXPECT_EQ(input.IsStretched(), c.stretched != 0);
    EXPECT_EQ(input.GetSpanFrameCount(), c.spanFrames);
    std::unique_ptr<CompLayer> removed = graph.RemoveLayer(layer.GetObjectID());
  }
}

// A painted clip frame draws again every composition frame that shows it, and only those; new
// clip settings tell the composition.
TEST_F(RateTest, PaintingAClipFrameRedrawsTheCompositionFramesThatShowIt) {
  struct Case {
    bool blend;
    SInt32 compFrame, painted;  // painted: the clip's frame, 0 first
    bool changes;
  };
  // A 24 fps clip in 30 fps: composition frame n shows clip frame (n - 1) x 0.8.
  const Case cases[] = {
      {false, 6, 4, true},
      {false, 7, 4, true},  // 4.0 and 4.8
      {false, 5, 4, false},
      {false, 8, 4, false},
      {false, 3, 1, true},
      {false, 2, 1, false},
      // Blended, a frame mixes into the time before it too: 6.4 mixes frame 7 into frame 6.
      {true, 9, 7, true},
      {true, 10, 7, true},
      {true, 8, 7, false},
      {true, 11, 7, false},
  };
  UInt32 serial = 10;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "frame " << c.compFrame << " painted " << c.painted
                                    << (c.blend ? " blended" : ""));
    RatedClip clip({1, ++serial}, 48, 1000, 24000);
    CompLayer& layer = graph.AddLayer(std::make_unique<CompLayer>(&clip));
    layer.SetFrameBlend(c.blend);
    const Time t = graph.FrameToTime(c.compFrame);
    const std::vector<UInt8> before = graph.GetFrame(t)->mPixels;
    clip.Paint(c.painted);
    const std::vector<UInt8> drawn = graph.GetFrame(t)->mPixels;
    EXPECT_EQ(drawn != before, c.changes);
    layer.GetInputNode().InvalidateRange(Range<Time>());
    EXPECT_EQ(graph.GetFrame(t)->mPixels, drawn);
    std::unique_ptr<CompLayer> removed = graph.RemoveLayer(layer.GetObjectID());
  }

  RatedClip clip({1, 5}, 48, 1000, 24000);
  graph.AddLayer(std::make_unique<CompLayer>(&clip));
  EXPECT_EQ(ShownAt(31), 24);
  struct Counter : LListener {
    int count = 0;
    void ListenToMessage(MessageT message, void*) override {
      if (message == msg_CompChanged) ++count;
    }
  } counter;
  graph.AddListener(&counter);
  clip.timeScale = 25000;
  clip.broadcaster.BroadcastMessage(msg_SourceSettingsApplied, nullptr);
  EXPECT_EQ(counter.count, 1);
  EXPECT_EQ(ShownAt(31), 25);
  graph.RemoveListener(&counter);
}

TEST_F(TimeTest, FrameBlendingFollowsTheLayerTheOverrideAndNeverThePaintLayer) {
  struct Case {
    bool layerSwitch, override, compSwitch, paint;
    int blue;
  };
  const Case cases[] = {
      {false, false, true, false, 80}, {true, false, false, false, 90},
      {false, true, true, false, 90},  {true, true, false, false, 80},
      {true, false, false, true, 80},  {false, true, true, true, 80},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.layerSwitch << c.override << c.compSwitch << c.paint);
    layer->SetFrameBlend(c.layerSwitch);
    graph.SetRenderSwitch(NodeGraph::kFrameBlendOverride, c.override);
    graph.SetRenderSwitch(NodeGraph::kCompFrameBlend, c.compSwitch);
    graph.SetPaintLayer(c.paint ? layer : nullptr);
    graph.MarkDirty();
    EXPECT_EQ(BlueAt(At(3500)), c.blue);
  }
}

TEST_F(TimeTest, BlendedKeysNameBothFramesAndTheWeight) {
  layer->SetFrameBlend(false);
  const std::string plain = InputKey(At(3500));
  EXPECT_EQ(plain, InputKey(At(3000)));  // one frame shows, whatever the fraction
  layer->SetFrameBlend(true);
  const std::string half = InputKey(At(3500));
  EXPECT_NE(half, plain);
  EXPECT_NE(half, InputKey(At(3250)));
  // On a frame there is nothing to mix: the key is the unblended one.
  EXPECT_EQ(InputKey(At(3000)), plain);
  // Both frames are fetched once per blended frame, and the second request is a stored frame.
  clip.served = 0;
  EXPECT_EQ(BlueAt(At(3500)), 90);
  EXPECT_EQ(clip.served, 2);
  EXPECT_EQ(BlueAt(At(3500)), 90);
  EXPECT_EQ(clip.served, 2);
}

TEST_F(TimeTest, ShutterSamplesComeFromTheCompositionsSettings) {
  GeometryNode& geometry = layer->GetGeometryNode();
  struct Case {
    SInt64 offset, duration, frameDuration;
    double quality;
    SInt32 mode;
    bool turning;
    std::vector<SInt64> times;  // around t = 3000
  };
  const Case cases[] = {
      // The engine's own: half a frame from a quarter before, quality 0.5, ten samples.
      {-250,
       500,
       1000,
       0.5,
       0,
       false,
       {2750, 2805, 2861, 2916, 2972, 3027, 3083, 3138, 3194, 3250}},
      // A new composition's: the whole frame from the frame's time, quality 0, two samples.
      {0, 1000, 1000, 0.0, 0, false, {3000, 4000}},
      {0, 1000, 1000, 0.05, 0, false, {3000, 4000}},
      {-500, 1000, 1000, 0.25, 0, false, {2500, 2750, 3000, 3250, 3500}},
      // A shutter counted in another frame duration keeps its share of a frame.
      {-1000, 2000, 4000, 0.25, 0, false, {2750, 2875, 3000, 3125, 3250}},
      // Flow blur: a sample for each frame the shutter reaches into, and two more, or four when
      // the layer turns.
      {0, 1000, 1000, 0.5, 1, false, {3000, 3333, 3666, 4000}},
      {0, 1000, 1000, 0.5, 1, true, {3000, 3200, 3400, 3600, 3800, 4000}},
  };
  geometry.SetMotionBlur(true);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.offset << " for " << c.duration << " quality " << c.quality
                                    << " mode " << c.mode);
    NodeGraph::MotionBlur blur;
    blur.offset = c.offset;
    blur.duration = c.duration;
    blur.frameDuration = c.frameDuration;
    blur.quality = c.quality;
    blur.mode = c.mode;
    graph.SetMotionBlur(blur);
    geometry.GetRotationParameter().SetValue(FixedParameterValue(c.turning ? 30 << 16 : 0), At(0));
    std::vector<SInt64> times;
    for (const Time& s : geometry.GetSampleTimes(At(3000))) times.push_back(s.GetValue());
    EXPECT_EQ(times, c.times);
  }
  geometry.SetMotionBlur(false);
  EXPECT_EQ(geometry.GetSampleTimes(At(3000)).size(), 1u);
}

// The graph counts a composition's frames in its own base whatever the composition's rate: a
// clip plays against the composition's rate, one frame a composition frame at the same rate.
TEST_F(RateTest, AClipPlaysAgainstTheCompositionsOwnRate) {
  struct Case {
    const char* what;
    SInt64 clipDuration, clipScale;
    std::vector<std::pair<SInt32, SInt32>> shown;  // composition frame (1 first), clip frame (0)
  };
  const Case cases[] = {
      {"29.97 in 29.97", 1001, 30000, {{1, 0}, {2, 1}, {3, 2}, {1000, 999}, {1001, 1000}}},
      {"23.976 in 29.97", 1001, 24000, {{1, 0}, {2, 0}, {3, 1}, {30, 23}, {31, 24}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CorvaxCompGraph composition;
    composition.TakeIDSource(&ids);
    composition.SetTimeBase(1001, 30000);
    RatedClip clip({1, 9}, 2000, c.clipDuration, c.clipScale);
    NodeGraph& graph = composition.GetNodeGraph();
    CompLayer& layer = graph.AddLayer(std::make_unique<CompLayer>(&clip));
    for (const auto& [compFrame, clipFrame] : c.shown)
      EXPECT_EQ(layer.GetInputNode().TimeToSourceFrame(graph.FrameToTime(compFrame)), clipFrame)
          << "composition frame " << compFrame;
  }
}

TEST_F(TimeTest, ACompositionsShutterReachesItsRenderAndItsKeys) {
  CorvaxCompGraph composition;
  EXPECT_EQ(composition.GetNodeGraph().GetMotionBlur().offset, 0);
  EXPECT_EQ(composition.GetNodeGraph().GetMotionBlur().duration, 1000);
  EXPECT_EQ(composition.GetNodeGraph().GetMotionBlur().quality, 0.0);
  composition.SetShutter(-500, 500);
  composition.SetMotionBlurQuality(1.0);
  composition.SetMotionBlurMode(1);
  composition.SetPixelAspect(0.9);
  const NodeGraph::MotionBlur& blur = composition.GetNodeGraph().GetMotionBlur();
  EXPECT_EQ(blur.offset, -500);
  EXPECT_EQ(blur.duration, 500);
  EXPECT_EQ(blur.quality, 1.0);
  EXPECT_EQ(blur.mode, 1);
  EXPECT_EQ(composition.GetNodeGraph().GetPixelAspect(), 0.9);
  // A new time base rescales the shutter, and the graph follows.
  composition.SetTimeBase(2000, 30000);
  EXPECT_EQ(composition.GetNodeGraph().GetMotionBlur().offset, -1000);
  EXPECT_EQ(composition.GetNodeGraph().GetMotionBlur().frameDuration, 2000);

  // A moving blurred layer: another shutter gives another key and another frame.
  GeometryNode& geometry = layer->GetGeometryNode();
  geometry.SetMotionBlur(true);
  KeyframedParameter& position = geometry.GetPositionParameter();
  position.SetKeyframingEnabled(true);
  position.AddKeyframe(Point2DFloatParameterValue(0, 50), At(0));
  position.AddKeyframe(Point2DFloatParameterValue(100, 50), At(9000));
  const std::string before = geometry.GetCacheID(geometry.GetOutput(0), At(3000))->GetBytes();
  CompFramePtr first = graph.GetFrame(At(3000));
  NodeGraph::MotionBlur longer;
  longer.duration = 1000;
  graph.SetMotionBlur(longer);
  EXPECT_NE(geometry.GetCacheID(geometry.GetOutput(0), At(3000))->GetBytes(), before);
  CompFramePtr second = graph.GetFrame(At(3000));
  ASSERT_TRUE(first && second);
  EXPECT_NE(first->mPixels, second->mPixels);
}

struct FieldTest : TimeTest {
  FootageClip rows{{1, 3}, 4, 4, Rows, 10};
  void SetUp() override {
    TimeTest::SetUp();
    layer->GetInputNode().SetClip(&rows);
  }
  // Blue of each row at x = 0.
  static std::vector<int> Column(const CompFramePtr& frame) {
    std::vector<int> blues;
    if (frame)
      for (SInt32 y = 0; y < frame->Height(); ++y) blues.push_back(frame->Pixel(0, y)[0]);
    return blues;
  }
  CompFramePtr InputFrame(const Time& t) {
    CompRect out;
    return graph.GetCompFrame(&Input(), 0, t, t, &out);
  }
};

TEST_F(FieldTest, InterlacedFootageShowsOneFieldAtATimeUnderFieldRendering) {
  struct Case {
    SInt32 dominance, fieldMode;
    SInt64 t;
    std::vector<int> input;      // the input node's frame
    std::vector<int> composite;  // the composition's
  };
  const Case cases[] = {
      // Whole-frame rendering never touches field rows.
      {2, 1, 2000, {2, 12, 22, 32}, {2, 12, 22, 32}},
      {3, 1, 2000, {2, 12, 22, 32}, {2, 12, 22, 32}},
      // Whole-frame footage under field rendering: both fields from the one frame.
      {1, 2, 2000, {2, 12, 22, 32}, {2, 12, 22, 32}},
      // Matching dominance: the upper field first, the lower half a frame later, and the
      // composite is the footage frame again.
      {2, 2, 2000, {2, 2, 22, 22}, {2, 12, 22, 32}},
      {2, 2, 2500, {12, 12, 32, 32}, {}},
      {3, 3, 2000, {12, 12, 32, 32}, {2, 12, 22, 32}},
      // Lower-first footage in an upper-first composition: its lower field goes up a row.
      {3, 2, 2000, {12, 12, 32, 32}, {12, 2, 32, 22}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "dominance " << c.dominance << " fields " << c.fieldMode << " at " << c.t);
    rows.dominance = c.dominance;
    graph.SetFieldMode(c.fieldMode);
    graph.MarkDirty();
    EXPECT_EQ(Column(InputFrame(At(c.t))), c.input);
    if (!c.composite.empty()) {
      EXPECT_EQ(Column(graph.GetFrame(At(c.t))), c.composite);
    }
  }
}

// Whole-frame footage has nothing for the second field's time but a blend of its neighbours.
TEST_F(FieldTest, TheSecondFieldOfWholeFrameFootageIsBlended) {
  graph.SetFieldMode(2);
  layer->SetFrameBlend(true);
  EXPECT_EQ(Column(InputFrame(At(2500))), (std::vector<int>{3, 13, 23, 33}));
  EXPECT_EQ(Column(graph.GetFrame(At(2000))), (std::vector<int>{2, 13, 22, 33}));
}

TEST_F(FieldTest, FieldsOfAStretchedLayerFollowItsSourceTime) {
  rows.dominance = 2;
  graph.SetFieldMode(2);
  Input().SetSpan(Span(0, 19999));
  // Twice as long: frame 1's upper field from time 2000, its lower from 3000.
  EXPECT_EQ(Column(InputFrame(At(2000))), (std::vector<int>{1, 1, 21, 21}));
  EXPECT_EQ(Column(InputFrame(At(3000))), (std::vector<int>{11, 11, 31, 31}));
  EXPECT_NE(InputKey(At(2000)), InputKey(At(3000)));
}

TEST_F(TimeTest, FootagePixelAspectIsConformedToTheCompositions) {
  GeometryNode& geometry = layer->GetGeometryNode();
  struct Case {
    double footage, composition;
    double m00, m02;  // the first row of composition -> layer pixels
  };
  const Case cases[] = {
      {1.0, 1.0, 1.0, 0.0},
      // 0.9-wide pixels cover less: a composition pixel reaches 1 / 0.9 layer pixels.
      {0.9, 1.0, 1 / 0.9, 2 - 2 / 0.9},
      {1.0, 0.9, 0.9, 2 - 1.8},
      {0.9, 0.9, 1.0, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.footage << " in " << c.composition);
    clip.aspect = c.footage;
    graph.SetPixelAspect(c.composition);
    std::vector<Matrix3x3d> m = geometry.GetSampleMatrices(At(0), {0, 0, 4, 4});
    ASSERT_EQ(m.size(), 1u);
    EXPECT_NEAR(m[0][0].x, c.m00, 1e-12);
    EXPECT_NEAR(m[0][0].y, 0.0, 1e-12);
    EXPECT_NEAR(m[0][0].z, c.m02, 1e-12);
    EXPECT_NEAR(m[0][1].y, 1.0, 1e-12);
    EXPECT_NEAR(m[0][1].z, 0.0, 1e-12);
  }
  // Another aspect is another frame.
  clip.aspect = 1.0;
  graph.SetPixelAspect(1.0);
  const std::string square = geometry.GetCacheID(geometry.GetOutput(0), At(0))->GetBytes();
  clip.aspect = 0.9;
  EXPECT_NE(geometry.GetCacheID(geometry.GetOutput(0), At(0))->GetBytes(), square);
}

}  // namespace
