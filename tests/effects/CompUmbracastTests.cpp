// "Umbra Cast", an effect that enlarges its output, followed on the same layer by a filter: the
// enlarged frame sits where the layer was (its origin up and left of the layer), and the filter
// after it is handed a world of the enlarged size with in-data and points that agree with it, so
// it reads and writes only inside its own world.
#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

#include "anim/EffectParameterFactory.h"
#include "base/streams/StreamClassRegistry.h"
#include "comp/CompGraph.h"
#include "effects/CompCustomUI.h"
#include "effects/CompEffectNode.h"
#include "graphics/ImageMemoryBudget.h"
#include "tests/anim/ParameterTestSupport.h"
#include "tests/comp/CompTestSupport.h"
#include "tests/effects/KeptActions.h"
#include "tests/plugins/fx/ExpandedRender.h"

using namespace comptest;
using animtest::FakeFinder;
using effectstest::KeptActions;
using pftest::TestHost;
using pftest::TestWorld;

namespace {

enum { kOpacity = 2, kBaseStart = 5, kBaseEnd, kHeight, kAvoidClipping };
constexpr SInt32 kW = 40, kH = 32;
[[maybe_unused]] const bool kImageMemory = (SetGWorldBudgetForTesting(64u << 20), true);

// An opaque block in the middle, transparent round it (BGRA).
void Block(SInt32, SInt32 x, SInt32 y, UInt8* p) {
  const bool in = x >= 12 && x < 28 && y >= 8 && y < 24;
  p[0] = UInt8(in ? 90 : 0);
  p[1] = UInt8(in ? y * 7 : 0);
  p[2] = UInt8(in ? x * 6 : 0);
  p[3] = UInt8(in ? 255 : 0);
}

// The filter after it: one point parameter; the render inverts the colours of every pixel of its
// output (read from its input at the same place) and marks the point's pixel green, then fills
// the world's top-left pixel through the host and iterates over its top-right two pixels, with
// rectangles relative to its own world. What it was handed is kept.
struct Seen {
  int inputWidth = 0, inputHeight = 0, outputWidth = 0, outputHeight = 0;
  int inDataWidth = 0, inDataHeight = 0;
  PF_Rect extent{}, outputExtent{};
  PF_Fixed spotX = 0, spotY = 0;
  PF_Err fillErr = -1, iterateErr = -1;
  std::vector<std::pair<int32_t, int32_t>> iterated;
};
Seen gSeen;
constexpr PF_Pixel kFilled{255, 0, 0, 255}, kIterated{255, 255, 0, 255};

PF_Err PF_CALL MarkIterated(void* refcon, int32_t x, int32_t y, PF_Pixel*, PF_Pixel* out) {
  static_cast<Seen*>(refcon)->iterated.emplace_back(x, y);
  *out = kIterated;
  return PF_Err_NONE;
}

PF_Err PF_CALL Invert(PF_Cmd cmd, PF_InData* in, PF_OutData* out, PF_ParamList params,
                      PF_EffectWorld* output, void*) {
  if (cmd == PF_Cmd_PARAMS_SETUP) {
    PF_ParamDef def{};
    def.param_type = PF_Param_POINT;
    std::strcpy(def.name, "Spot");
    def.u.td.x_dephault = def.u.td.y_dephault = 50 << 16;
    if (PF_Err err = in->inter.add_param(in->effect_ref, -1, &def)) return err;
    out->num_params = 2;
  } else if (cmd == PF_Cmd_RENDER) {
    const PF_EffectWorld& input = params[0]->u.ld;
    gSeen = {input.width,
             input.height,
             output->width,
             output->height,
             in->width,
             in->height,
             in->extent_hint,
             output->extent_hint,
             params[1]->u.td.x_value,
             params[1]->u.td.y_value,
             -1,
             -1,
             {}};
    for (int32_t y = 0; y < output->height && y < input.height; ++y)
      for (int32_t x = 0; x < output->width && x < input.width; ++x) {
        const PF_Pixel& p = reinterpret_cast<const PF_Pixel*>(
            static_cast<const uint8_t*>(static_cast<const void*>(input.data)) +
            y * input.rowbytes)[x];
        reinterpret_cast<PF_Pixel*>(static_cast<uint8_t*>(static_cast<void*>(output->data)) +
                                    y * output->rowbytes)[x] =
            PF_Pixel{p.alpha, uint8_t(255 - p.red), uint8_t(255 - p.green), uint8_t(255 - p.blue)};
      }
    const int32_t sx = params[1]->u.td.x_value >> 16, sy = params[1]->u.td.y_value >> 16;
    if (sx >= 0 && sy >= 0 && sx < output->width && sy < output->height)
      reinterpret_cast<PF_Pixel*>(static_cast<uint8_t*>(static_cast<void*>(output->data)) +
                                  sy * output->rowbytes)[sx] = PF_Pixel{255, 0, 255, 0};
    const PF_Rect corner{0, 0, 1, 1};
    gSeen.fillErr = in->utils->fill(in->effect_ref, &kFilled, &corner, output);
    const PF_Rect topRight{0, int16_t(output->width - 2), 1, int16_t(output->width)};
    gSeen.iterateErr =
        in->utils->iterate(in, 0, 1, output, &topRight, &gSeen, MarkIterated, output);
  }
  return PF_Err_NONE;
}

struct ShadowThenFilter : ::testing::Test {
  void SetUp() override {
    pftest::UseDeliverablePiPL("Umbracast");
    RegisterKeyframedParameterClasses();
    RegisterEffectParameterClasses();
    graph.SetCompRect({0, 0, 100, 160});
    layer = &graph.AddLayer(std::make_unique<CompLayer>(&clip));
    auto shadow = std::make_unique<CompEffectNode>("Umbra Cast");
    shadow->Bind(EffectMain);
    umbra = shadow.get();
    layer->InsertEffect(std::move(shadow));
    auto filter = std::make_unique<CompEffectNode>("Invert Probe");
    filter->Bind(Invert);
    invert = filter.get();
    layer->InsertEffect(std::move(filter));
    ASSERT_EQ(&layer->GetEffect(1), invert);
  }
  void TearDown() override { ClearStreamClassRegistry(); }

  CountingIDs ids;
  ScriptedServices services;
  IdGraph graph{ids, &services};
  PatternClip clip{{1, 1}, kW, kH, Block};
  CompLayer* layer = nullptr;
  CompEffectNode* umbra = nullptr;
  CompEffectNode* invert = nullptr;
};

// The shadow slanted left along the layer's bottom edge grows the output 64 pixels to the left:
// the frame after both effects starts 64 pixels left of the layer, the filter is handed the
// 105 x 33 world with in-data of that size and its point (the layer's middle) 64 pixels further
// right, and the pixels are the shadow's, as the test host renders it, inverted.
TEST_F(ShadowThenFilter, TheFilterWorksInTheEnlargedWorldWhereTheLayerIs) {
  const Time t = Frames(0);
  umbra->GetEffectParameter(kOpacity)->SetValue(FixedParameterValue(Fixed(65536)), t);
  umbra->GetEffectParameter(kBaseStart)->SetValue(Point2DFloatParameterValue(25, 100), t);
  umbra->GetEffectParameter(kBaseEnd)->SetValue(Point2DFloatParameterValue(75, 100), t);
  umbra->GetEffectParameter(kHeight)->SetValue(Point2DFloatParameterValue(-30, 50), t);
  umbra->GetEffectParameter(kAvoidClipping)->SetValue(BoolParameterValue(true), t);
  gSeen = {};
  CompFramePtr frame = graph.GetCompFrame(invert, 0, t, t, nullptr);
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->mBounds.left, -64);
  EXPECT_EQ(frame->mBounds.top, 0);
  EXPECT_EQ(frame->mBounds.right, kW + 1);
  EXPECT_EQ(frame->mBounds.bottom, kH + 1);
  EXPECT_EQ(gSeen.inputWidth, 105);
  EXPECT_EQ(gSeen.inputHeight, 33);
  EXPECT_EQ(gSeen.outputWidth, 105);
  EXPECT_EQ(gSeen.outputHeight, 33);
  EXPECT_EQ(gSeen.inDataWidth, 105);
  EXPECT_EQ(gSeen.inDataHeight, 33);
  // Hints and rectangles are the world's own, 0-based, though the frame starts left of the layer.
  for (const PF_Rect& extent : {gSeen.extent, gSeen.outputExtent}) {
    EXPECT_EQ(extent.left, 0);
    EXPECT_EQ(extent.top, 0);
    EXPECT_EQ(extent.right, 105);
    EXPECT_EQ(extent.bottom, 33);
  }
  EXPECT_EQ(gSeen.fillErr, PF_Err_NONE);
  EXPECT_EQ(gSeen.iterateErr, PF_Err_NONE);
  // x counted from the area's left, as everywhere; the pixels written are the world's 103 and 104.
  EXPECT_EQ(gSeen.iterated, (std::vector<std::pair<int32_t, int32_t>>{{0, 0}, {1, 0}}));
  EXPECT_EQ(gSeen.spotX, (64 + 20) << 16);
  EXPECT_EQ(gSeen.spotY, 16 << 16);

  TestWorld input(kW, kH);
  input.Generate([](int x, int y) {
    UInt8 p[4];
    Block(0, x, y, p);
    return PF_Pixel{p[3], p[2], p[1], p[0]};
  });
  const pftest::Expanded shadow = pftest::RenderExpanded("Umbracast", input, [](TestHost& host) {
    host.SetFixed(kOpacity, 1.0);
    for (int i : {kBaseStart, kBaseEnd, kHeight}) {
      const double px[] = {10, 30, -12}, py[] = {32, 32, 16};
      host.Param(i).u.td.x_value = PF_Fixed(px[i - kBaseStart] * 65536);
      host.Param(i).u.td.y_value = PF_Fixed(py[i - kBaseStart] * 65536);
    }
    host.SetCheckbox(kAvoidClipping, true);
  });
  ASSERT_EQ(shadow.err, PF_Err_NONE);
  ASSERT_EQ(shadow.output->Width(), 105);
  size_t shadowed = 0;
  for (SInt32 y = 0; y < 33; ++y)
    for (SInt32 x = 0; x < 105; ++x) {
      const PF_Pixel s = shadow.output->At(x, y);
      const UInt8* p = frame->Pixel(x, y);
      if (x == 84 && y == 16) {
        EXPECT_EQ(p[1], 255) << "the spot";
        continue;
      }
      if (y == 0 && (x == 0 || x >= 103)) {
        const PF_Pixel& mark = x == 0 ? kFilled : kIterated;
        EXPECT_EQ(p[3], mark.alpha) << x;
        EXPECT_EQ(p[2], mark.red) << x;
        EXPECT_EQ(p[1], mark.green) << x;
        EXPECT_EQ(p[0], mark.blue) << x;
        continue;
      }
      if (s.alpha == 0) continue;
      shadowed += x < 64;
      ASSERT_EQ(p[3], s.alpha) << x << "," << y;
      ASSERT_EQ(p[2], 255 - s.red) << x << "," << y;
      ASSERT_EQ(p[0], 255 - s.blue) << x << "," << y;
    }
  EXPECT_GT(shadowed, 200u) << "the shadow lies left of the layer";
}

// Pressed on the baseline in the composition window and dragged in two steps without Alt, the
// three points follow the whole movement: the plug-in moves them by each step from the values the
// step before left, which the node hands back until the release takes them over.
TEST_F(ShadowThenFilter, ADragInStepsMovesTheLinesByTheWholeMovement) {
  KeptActions undo;
  FakeFinder finder;
  for (KeyframedParameter* p : umbra->GetKeyframedParameters()) finder.known.push_back(p);
  graph.SetParameterFinder(&finder);
  std::unique_ptr<CompEffectOverlay> overlay = MakeCustomUIOverlay(*layer, *umbra);
  ASSERT_TRUE(overlay) << "Umbra Cast asked for no composition-window events";
  EffectOverlayPlace place;  // layer pixels are view pixels
  const Time t = graph.GetCurrentTime();
  // The baseline at 75 % of 32 down: y 24, from x 10 to 30.
  ASSERT_TRUE(overlay->Press(place, Point{24, 4}, 0)) << "the baseline's extension missed";
  EXPECT_FALSE(overlay->Drag(place, 3, -2, false));
  EXPECT_FALSE(overlay->Drag(place, 2, 4, false));
  EXPECT_TRUE(overlay->Release(place, Point{26, 9}));
  const ParameterValue& start = umbra->GetEffectParameter(kBaseStart)->GetValueAt(t);
  const ParameterValue& height = umbra->GetEffectParameter(kHeight)->GetValueAt(t);
  EXPECT_NEAR(start.GetDimension(0), 100.0 * (10 + 5) / kW, 1e-3);
  EXPECT_NEAR(start.GetDimension(1), 100.0 * (24 + 2) / kH, 1e-3);
  EXPECT_NEAR(height.GetDimension(0), 100.0 * (20 + 5) / kW, 1e-3);
  EXPECT_NEAR(height.GetDimension(1), 100.0 * (8 + 2) / kH, 1e-3);
  overlay.reset();
}

}  // namespace
