// An effect that reads its own layer at another time (echoes, trails, grain across frames): the
// composition hands it the layer's clip frame at that time, before any effect of the layer, and
// tells it how long the layer lasts; an echo of Echo Corridor in a composition is drawn as the
// test host draws it from the same frames. Effects count time in their composition's own base.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "anim/EffectParameterFactory.h"
#include "base/streams/StreamClassRegistry.h"
#include "comp/CompGraph.h"
#include "effects/CompEffectNode.h"
#include "effects/EffectWorlds.h"
#include "effects/LayerCheckout.h"
#include "graphics/ImageMemoryBudget.h"
#include "tests/comp/CompTestSupport.h"
#include "tests/plugins/fx/FxTestSupport.h"

using namespace comptest;
using pftest::TestHost;
using pftest::TestWorld;

extern "C" PF_Err PF_CALL EffectMain(PF_Cmd, PF_InData*, PF_OutData*, PF_ParamList, PF_EffectWorld*,
                                     void*);

namespace {

constexpr SInt32 kW = 12, kH = 8, kFrames = 6;
[[maybe_unused]] const bool kImageMemory = (SetGWorldBudgetForTesting(64u << 20), true);

// Every frame its own colours (BGRA), opaque.
void Frames(SInt32 frame, SInt32 x, SInt32 y, UInt8* p) {
  p[0] = UInt8(x * 20 + frame * 3);
  p[1] = UInt8(y * 30);
  p[2] = UInt8(40 * frame);
  p[3] = 255;
}

// Fills its output with opaque red: what an effect before the reader makes of the layer.
PF_Err PF_CALL Red(PF_Cmd cmd, PF_InData*, PF_OutData* out, PF_ParamList, PF_EffectWorld* output,
                   void*) {
  if (cmd == PF_Cmd_PARAMS_SETUP) out->num_params = 1;
  if (cmd != PF_Cmd_RENDER) return PF_Err_NONE;
  for (int32_t y = 0; y < output->height; ++y)
    for (int32_t x = 0; x < output->width; ++x)
      reinterpret_cast<PF_Pixel*>(static_cast<uint8_t*>(static_cast<void*>(output->data)) +
                                  y * output->rowbytes)[x] = PF_Pixel{255, 255, 0, 0};
  return PF_Err_NONE;
}

// Copies its own layer one frame earlier into its output; keeps the layer's length it was told.
int32_t gTotal = -1;
PF_Err PF_CALL Earlier(PF_Cmd cmd, PF_InData* in, PF_OutData* out, PF_ParamList,
                       PF_EffectWorld* output, void*) {
  if (cmd == PF_Cmd_PARAMS_SETUP) out->num_params = 1;
  if (cmd != PF_Cmd_RENDER) return PF_Err_NONE;
  gTotal = in->total_time;
  PF_ParamDef def;
  std::memset(&def, 0, sizeof def);
  if (PF_Err err = in->inter.checkout_param(in->effect_ref, 0, in->current_time - in->time_step,
                                            in->time_step, in->time_scale, &def))
    return err;
  const PF_EffectWorld& earlier = def.u.ld;
  for (int32_t y = 0; y < output->height && y < earlier.height; ++y)
    std::memcpy(
        static_cast<uint8_t*>(static_cast<void*>(output->data)) + y * output->rowbytes,
        static_cast<const uint8_t*>(static_cast<const void*>(earlier.data)) + y * earlier.rowbytes,
        size_t(std::min(output->width, earlier.width)) * 4);
  return in->inter.checkin_param(in->effect_ref, &def);
}

struct OwnLayer : ::testing::Test {
  void SetUp() override {
    RegisterKeyframedParameterClasses();
    RegisterEffectParameterClasses();
    graph.SetCompRect({0, 0, kH, kW});
    layer = &graph.AddLayer(std::make_unique<CompLayer>(&clip));
  }
  void TearDown() override { ClearStreamClassRegistry(); }
  CompEffectNode& Add(const char* kind, PF_EffectEntry entry) {
    auto node = std::make_unique<CompEffectNode>(kind);
    node->Bind(entry);
    layer->InsertEffect(std::move(node));
    return static_cast<CompEffectNode&>(layer->GetEffect(layer->GetEffectCount() - 1));
  }
  std::vector<UInt8> ClipFrame(SInt32 n) { return clip.GetClipFrame(n)->mPixels; }

  CountingIDs ids;
  IdGraph graph{ids};
  PatternClip clip{{1, 1}, kW, kH, Frames, kFrames};
  CompLayer* layer = nullptr;
};

TEST_F(OwnLayer, AnEarlierFrameIsTheClipsBeforeAnyEffectAndTheLengthIsTheLayers) {
  Add("Red", Red);
  Add("Earlier", Earlier);
  // Composition frame n shows the clip's frame n - 1.
  for (SInt32 n : {2, 4, 6}) {
    SCOPED_TRACE(n);
    gTotal = -1;
    const CompFramePtr frame = graph.GetFrame(graph.FrameToTime(n));
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->mPixels, ClipFrame(n - 2)) << "not the clip's frame before";
    const Time t = graph.FrameToTime(n);
    EXPECT_EQ(gTotal, kFrames * t.GetFrameDuration()) << "the layer's length";
  }
}

// Echo Corridor's echoes, 2 frames apart, drawn from the clip's earlier frames in the composition
// as the test host draws them when it hands the plug-in those frames.
TEST_F(OwnLayer, EchoCorridorsEchoesAreTheEarlierFramesAsOnTheTestHost) {
  pftest::UseDeliverablePiPL("Echocorridor");
  CompEffectNode& echo = Add("Echocorridor", EffectMain);
  const Time at = graph.FrameToTime(6);  // the clip's last frame, 5
  // Echo Time 2 frames (index 2, in seconds), Repetitions 2 (index 1).
  const double step = double(at.GetFrameDuration()) / double(at.GetTimeScale());
  echo.GetEffectParameter(2)->SetValue(FixedParameterValue(Fixed(2 * step * 65536 + 0.5)), at);
  echo.GetEffectParameter(1)->SetValue(LongParameterValue(2), at);
  const CompFramePtr frame = graph.GetFrame(at);
  ASSERT_NE(frame, nullptr);

  TestHost host(kW, kH);
  std::vector<TestWorld> worlds;
  worlds.reserve(kFrames);
  std::vector<uint8_t> argb;
  for (SInt32 n = 0; n < kFrames; ++n) {
    worlds.emplace_back(kW, kH);
    CompFrameToWorldPixels(*clip.GetClipFrame(n), argb);
    worlds.back().SetBytes(argb);
  }
  const int32_t d = int32_t(at.GetFrameDuration());
  // Every time inside a frame answers that frame, as the clip does.
  const int32_t start = int32_t(graph.FrameToTime(1).GetValue());
  for (int32_t time = start; time < start + kFrames * d; ++time)
    host.SetLayerFrame(0, time, &worlds[(time - start) / d]);
  ASSERT_EQ(host.SetUp(EffectMain), PF_Err_NONE);
  host.BuildParams(worlds[5]);
  host.InData().current_time = int32_t(at.GetValue());
  host.InData().time_step = host.InData().local_time_step = d;
  host.InData().time_scale = uint32_t(at.GetTimeScale());
  host.InData().total_time = kFrames * d;
  // Points at their defaults in pixels, as the composition converts them.
  for (int i = 1; i <= int(host.Definitions().size()); ++i) {
    PF_PointDef& p = host.Param(i).u.td;
    if (host.Param(i).param_type != PF_Param_POINT) continue;
    p.x_value = PF_Fixed(int64_t(p.x_dephault) * kW / 100);
    p.y_value = PF_Fixed(int64_t(p.y_dephault) * kH / 100);
  }
  host.SetSlider(1, 2);
  host.Param(2).u.fd.value = PF_Fixed(2 * step * 65536 + 0.5);
  TestWorld out(kW, kH);
  ASSERT_EQ(host.Call(EffectMain, PF_Cmd_RENDER, out.World()), PF_Err_NONE);
  CompFrame expected(frame->mBounds);
  WorldPixelsToCompFrame(*out.World(), expected);
  EXPECT_NE(expected.mPixels, ClipFrame(5)) << "the test host drew no echo";
  EXPECT_EQ(frame->mPixels, expected.mPixels);
}

// Records the times of each render and passes its input through.
PF_InData gClock{};
PF_Err PF_CALL Clock(PF_Cmd cmd, PF_InData* in, PF_OutData* out, PF_ParamList params,
                     PF_EffectWorld* output, void*) {
  if (cmd == PF_Cmd_PARAMS_SETUP) out->num_params = 1;
  if (cmd != PF_Cmd_RENDER) return PF_Err_NONE;
  gClock = *in;
  const PF_EffectWorld& input = params[0]->u.ld;
  for (int32_t y = 0; y < output->height && y < input.height; ++y)
    std::memcpy(
        static_cast<uint8_t*>(static_cast<void*>(output->data)) + y * output->rowbytes,
        static_cast<const uint8_t*>(static_cast<const void*>(input.data)) + y * input.rowbytes,
        size_t(std::min(output->width, input.width)) * 4);
  return PF_Err_NONE;
}

struct CompRate : ::testing::Test {
  void SetUp() override {
    RegisterKeyframedParameterClasses();
    RegisterEffectParameterClasses();
    pftest::UseDeliverablePiPL("Echocorridor");
  }
  void TearDown() override { ClearStreamClassRegistry(); }
  CountingIDs ids;
};

// A composition's frames last a frame of its own rate for its effects: the in-data counts in
// the composition's base, and Echo Corridor's seconds land that many of its frames back (in the
// old thirtieths 0.25 seconds at 24 frames a second came out 8 frames back, not 6).
TEST_F(CompRate, EffectsCountInTheCompositionsOwnBase) {
  struct Case {
    const char* what;
    SInt64 frameDuration, timeScale;
    double echoSeconds;
    SInt32 frame, echoFrame;  // composition frames, 1 first
  };
  const Case cases[] = {
      {"24", 1000, 24000, 0.25, 10, 4},        {"25", 1000, 25000, 0.2, 10, 5},
      {"29.97", 1001, 30000, 0.2, 10, 4},      {"30", 1000, 30000, 0.2, 10, 4},
      {"60", 1000, 60000, 0.125, 10, 2},       {"24, later", 1000, 24000, -0.1, 2, 4},
      {"8, a second", 1000, 8000, 1.0, 12, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CorvaxCompGraph composition;
    composition.TakeIDSource(&ids);
    composition.SetBounds(Rect{0, 0, kH, kW});
    composition.SetTimeBase(c.frameDuration, c.timeScale);
    composition.SetDuration(20);
    NodeGraph& graph = composition.GetNodeGraph();
    PatternClip clip{{1, 2}, kW, kH, Frames, 20};
    CompLayer& layer = graph.AddLayer(std::make_unique<CompLayer>(&clip));
    auto echoNode = std::make_unique<CompEffectNode>("Echocorridor");
    echoNode->Bind(EffectMain);
    layer.InsertEffect(std::move(echoNode));
    auto clockNode = std::make_unique<CompEffectNode>("Clock");
    clockNode->Bind(Clock);
    layer.InsertEffect(std::move(clockNode));
    auto& echo = static_cast<CompEffectNode&>(layer.GetEffect(0));
    const Time at = graph.FrameToTime(c.frame);
    EXPECT_EQ(at.GetFrameDuration(), c.frameDuration);
    EXPECT_EQ(at.GetTimeScale(), c.timeScale);
    EXPECT_DOUBLE_EQ(at.GetSeconds(), double((c.frame - 1) * c.frameDuration) / c.timeScale);
    // One echo, at full size and opacity in front: the frame shows the echo alone.
    echo.GetEffectParameter(1)->SetValue(LongParameterValue(1), at);
    echo.GetEffectParameter(2)->SetValue(
        FixedParameterValue(Fixed(std::lround(c.echoSeconds * 65536))), at);
    gClock = PF_InData{};
    const CompFramePtr frame = graph.GetFrame(at);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(gClock.time_step, c.frameDuration);
    EXPECT_EQ(gClock.local_time_step, c.frameDuration);
    EXPECT_EQ(gClock.time_scale, uint32_t(c.timeScale));
    EXPECT_EQ(gClock.current_time, (c.frame - 1) * c.frameDuration);
    EXPECT_EQ(frame->mPixels, clip.GetClipFrame(c.echoFrame - 1)->mPixels)
        << "not composition frame " << c.echoFrame;
  }
}

// Checks its slider out at the times it is told, each in the base it names, and keeps the values.
struct Checkout {
  int32_t time, step;
  uint32_t scale;
};
std::vector<Checkout> gCheckouts;
std::vector<int32_t> gCheckedOut;
PF_Err PF_CALL SliderReader(PF_Cmd cmd, PF_InData* in, PF_OutData* out, PF_ParamList,
                            PF_EffectWorld*, void*) {
  if (cmd == PF_Cmd_PARAMS_SETUP) {
    PF_ParamDef def{};
    def.param_type = PF_Param_SLIDER;
    std::strcpy(def.name, "Count");
    def.u.sd.valid_min = def.u.sd.slider_min = 0;
    def.u.sd.valid_max = def.u.sd.slider_max = 1000;
    if (PF_Err err = in->inter.add_param(in->effect_ref, -1, &def)) return err;
    out->num_params = 2;
    return PF_Err_NONE;
  }
  if (cmd != PF_Cmd_RENDER) return PF_Err_NONE;
  for (const Checkout& c : gCheckouts) {
    PF_ParamDef def;
    std::memset(&def, 0, sizeof def);
    if (PF_Err err = in->inter.checkout_param(in->effect_ref, 1, c.time, c.step, c.scale, &def))
      return err;
    gCheckedOut.push_back(def.u.sd.value);
    in->inter.checkin_param(in->effect_ref, &def);
  }
  return PF_Err_NONE;
}

// A checkout names its time in a base of its own: a plug-in counting 600 a second in a 24 fps
// composition reads the value at that many seconds, and one that leaves step and scale at 0 counts
// in the composition's base it was handed.
TEST_F(CompRate, ACheckoutTakesItsTimeInTheBaseItNames) {
  CorvaxCompGraph composition;
  composition.TakeIDSource(&ids);
  composition.SetBounds(Rect{0, 0, kH, kW});
  composition.SetTimeBase(1000, 24000);
  composition.SetDuration(96);
  NodeGraph& graph = composition.GetNodeGraph();
  PatternClip clip{{1, 2}, kW, kH, Frames, 96};
  CompLayer& layer = graph.AddLayer(std::make_unique<CompLayer>(&clip));
  auto made = std::make_unique<CompEffectNode>("Slider reader");
  made->Bind(SliderReader);
  layer.InsertEffect(std::move(made));
  auto& node = static_cast<CompEffectNode&>(layer.GetEffect(0));
  // 0 at 0 seconds rising to 400 at 4 seconds: the value says the second read.
  KeyframedParameter& slider = *node.GetEffectParameter(1);
  slider.SetKeyframingEnabled(true);
  slider.SetValue(LongParameterValue(0), Time(0, 1000, 24000));
  slider.SetValue(LongParameterValue(400), Time(96000, 1000, 24000));
  gCheckouts = {
      {600, 20, 600},        // 1 s at a movie's 600
      {1800, 20, 600},       // 3 s
      {48000, 0, 0},         // 2 s in the composition's base
      {2000, 1000, 0},       // the composition's scale: 1/12 s
      {90, 3, 90},           // 1 s at 30 frames of 3 units
      {24000, 1000, 24000},  // 1 s named in the composition's base
  };
  gCheckedOut.clear();
  ASSERT_NE(graph.GetFrame(graph.FrameToTime(1)), nullptr);
  EXPECT_EQ(gCheckedOut, (std::vector<int32_t>{100, 300, 200, 8, 100, 100}));
}

// Checks out its slider (1), a layer parameter (2) or its own layer (0) at the times it is told,
// with the caller's header named "asked", and keeps each answer.
struct SpanCheckout {
  PF_ParamIndex index;
  int32_t time, step;
  uint32_t scale;
};
std::vector<SpanCheckout> gSpanCheckouts;
std::vector<std::pair<PF_Err, PF_ParamDef>> gSpanAnswers;
PF_Err PF_CALL SpanReader(PF_Cmd cmd, PF_InData* in, PF_OutData* out, PF_ParamList, PF_EffectWorld*,
                          void*) {
  if (cmd == PF_Cmd_PARAMS_SETUP) {
    PF_ParamDef count{};
    count.param_type = PF_Param_SLIDER;
    std::strcpy(count.name, "Count");
    count.u.sd.valid_min = count.u.sd.slider_min = 0;
    count.u.sd.valid_max = count.u.sd.slider_max = 1000;
    if (PF_Err err = in->inter.add_param(in->effect_ref, -1, &count)) return err;
    PF_ParamDef other{};
    other.param_type = PF_Param_LAYER;
    std::strcpy(other.name, "Other");
    if (PF_Err err = in->inter.add_param(in->effect_ref, -1, &other)) return err;
    out->num_params = 3;
    return PF_Err_NONE;
  }
  if (cmd != PF_Cmd_RENDER) return PF_Err_NONE;
  for (const SpanCheckout& c : gSpanCheckouts) {
    PF_ParamDef def;
    std::memset(&def, 0xA5, sizeof def);
    std::strcpy(def.name, "asked");
    const PF_Err err =
        in->inter.checkout_param(in->effect_ref, c.index, c.time, c.step, c.scale, &def);
    gSpanAnswers.emplace_back(err, def);
    if (!err) in->inter.checkin_param(in->effect_ref, &def);
  }
  return PF_Err_NONE;
}

// A checkout at a time before the layer's first frame or after the end of its last reads a value
// at the nearer end of the layer, and no layer at all: not the chosen layer, which has frames
// there, nor the effect's own. The caller's header of such a layer stays as it passed it.
TEST_F(CompRate, ACheckoutOutsideTheLayerReadsItsNearerEndAndNoLayer) {
  CorvaxCompGraph composition;
  composition.TakeIDSource(&ids);
  composition.SetBounds(Rect{0, 0, kH, kW});
  composition.SetTimeBase(1000, 24000);
  composition.SetDuration(96);
  NodeGraph& graph = composition.GetNodeGraph();
  PatternClip clip{{1, 2}, kW, kH, Frames, 96}, otherClip{{1, 3}, kW, kH, Frames, 96};
  CompLayer& layer = graph.AddLayer(std::make_unique<CompLayer>(&clip));
  graph.AddLayer(std::make_unique<CompLayer>(&otherClip));
  // From 1 s to the end of its frame 71: the last unit is 71999 of 24000 a second.
  layer.GetInputNode().SetTrim(24, 71);
  auto made = std::make_unique<CompEffectNode>("Span reader");
  made->Bind(SpanReader);
  layer.InsertEffect(std::move(made));
  auto& node = static_cast<CompEffectNode&>(layer.GetEffect(0));
  // 0 at 0 seconds rising to 400 at 4 seconds: the value says the second read (299 at the
  // layer's last unit).
  KeyframedParameter& slider = *node.GetEffectParameter(1);
  slider.SetKeyframingEnabled(true);
  slider.SetValue(LongParameterValue(0), Time(0, 1000, 24000));
  slider.SetValue(LongParameterValue(400), Time(96000, 1000, 24000));
  node.GetEffectParameter(2)->SetValue(LayerParameterValue(LayerRefForNumber(graph, 2)),
                                       Time(0, 1000, 24000));

  enum Answer { kValue, kLayer, kNoLayer, kRefused };
  struct Case {
    const char* what;
    SpanCheckout checkout;
    Answer answer;
    int32_t value;  // the slider's
  };
  const Case cases[] = {
      {"slider inside", {1, 48000, 0, 0}, kValue, 200},
      {"slider at the first unit", {1, 24000, 0, 0}, kValue, 100},
      {"slider before", {1, 12000, 0, 0}, kValue, 100},
      {"slider far before", {1, -2400000, 0, 0}, kValue, 100},
      {"slider before, at 600 a second", {1, 300, 20, 600}, kValue, 100},
      {"slider after", {1, 84000, 0, 0}, kValue, 299},
      {"slider after, at 600 a second", {1, 2100, 20, 600}, kValue, 299},
      {"slider after, at the composition's scale", {1, 90000, 1000, 0}, kValue, 299},
      {"layer inside", {2, 48000, 0, 0}, kLayer, 0},
      {"layer at the last unit", {2, 71999, 0, 0}, kLayer, 0},
      {"layer one unit after", {2, 72000, 0, 0}, kNoLayer, 0},
      {"layer before", {2, 12000, 0, 0}, kNoLayer, 0},
      {"layer before, at 600 a second", {2, 300, 20, 600}, kNoLayer, 0},
      {"own layer inside", {0, 30000, 0, 0}, kLayer, 0},
      {"own layer after", {0, 90000, 0, 0}, kNoLayer, 0},
      {"own layer before", {0, 0, 0, 0}, kNoLayer, 0},
      {"past the definitions, before", {3, 0, 0, 0}, kRefused, 0},
      {"past the definitions, inside", {3, 48000, 0, 0}, kRefused, 0},
  };
  gSpanCheckouts.clear();
  for (const Case& c : cases) gSpanCheckouts.push_back(c.checkout);
  gSpanAnswers.clear();
  ASSERT_NE(graph.GetFrame(graph.FrameToTime(31)), nullptr);
  ASSERT_EQ(gSpanAnswers.size(), std::size(cases));
  PF_ParamDefUnion zero;
  std::memset(&zero, 0, sizeof zero);
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.what);
    const auto& [err, def] = gSpanAnswers[i];
    switch (c.answer) {
      case kValue:
        ASSERT_EQ(err, PF_Err_NONE);
        EXPECT_EQ(def.u.sd.value, c.value);
        EXPECT_STREQ(def.name, "Count");
        break;
      case kLayer:
        ASSERT_EQ(err, PF_Err_NONE);
        EXPECT_NE(def.u.ld.data, nullptr);
        EXPECT_EQ(def.u.ld.width, kW);
        break;
      case kNoLayer:
        ASSERT_EQ(err, PF_Err_NONE);
        EXPECT_EQ(std::memcmp(&def.u, &zero, sizeof zero), 0) << "the value part is not cleared";
        EXPECT_STREQ(def.name, "asked");
        break;
      case kRefused:
        EXPECT_EQ(err, PF_Err_INVALID_CALLBACK);
        break;
    }
  }
}

}  // namespace
