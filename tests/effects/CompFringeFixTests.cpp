// "Fringe Fix", a framework plug-in, as an effect of a composition's layer: the node's frame
// against the same plug-in called through the test host, and a popup value beyond the plug-in's
// items clamped to the last before the plug-in sees it.
#include <gtest/gtest.h>

#include "anim/EffectParameterFactory.h"
#include "base/streams/StreamClassRegistry.h"
#include "comp/CompGraph.h"
#include "effects/CompEffectNode.h"
#include "tests/comp/CompTestSupport.h"
#include "tests/plugins/fx/FxTestSupport.h"

using namespace comptest;
using pftest::TestHost;
using pftest::TestWorld;

namespace {

// Renders one effect in two ways over the same generated picture and requires identical bytes. One
// way goes through an effect node on a composition's layer, the other calls the plug-in's entry
// point directly through the test host. Both run the same EffectMain, so a mismatch points at how
// pixels or parameters are handed over. The enum's numbers start at 1 and address the same
// parameter on both sides.
enum { kScreen = 1, kLower, kUpper, kTarget, kSuppression, kBlend };
constexpr SInt32 kW = 16, kH = 12;

// Spill in every channel by turns, opaque.
void Spill(SInt32, SInt32 x, SInt32 y, UInt8* bgra) {
  // Over the 16 by 12 picture blue runs from 60 to 195, green from 200 down to 123 and red from 90
  // to 165, so no channel wraps round.
  bgra[0] = UInt8(60 + x * 9);   // blue
  bgra[1] = UInt8(200 - y * 7);  // green
  bgra[2] = UInt8(90 + (x ^ y) * 5);
  bgra[3] = 255;
}

// The input is converted to the world's ARGB order and the output back again. The popup is set
// after BuildParams, on the parameters that call has built, and before the render that reads it.
CompFramePtr ThroughTestHost(const CompFrame& input, int32_t screen) {
  TestHost host(input.Width(), input.Height());
  TestWorld in(input.Width(), input.Height()), out(input.Width(), input.Height());
  std::vector<uint8_t> argb;
  CompFrameToWorldPixels(input, argb);
  in.SetBytes(argb);
  EXPECT_EQ(host.SetUp(EffectMain), PF_Err_NONE);
  host.BuildParams(in);
  host.SetPopup(kScreen, screen);
  EXPECT_EQ(host.Call(EffectMain, PF_Cmd_RENDER, out.World()), PF_Err_NONE);
  auto result = std::make_shared<CompFrame>(input.mBounds);
  WorldPixelsToCompFrame(*out.World(), *result);
  return result;
}

struct FringeFixComp : ::testing::Test {
  void SetUp() override {
    pftest::UseDeliverablePiPL("Fringefix");
    RegisterKeyframedParameterClasses();
    RegisterEffectParameterClasses();
    // The rectangle is top, left, bottom, right, so height comes before width; it matches the
    // clip's size.
    graph.SetCompRect({0, 0, kH, kW});
    layer = &graph.AddLayer(std::make_unique<CompLayer>(&clip));
    auto node = std::make_unique<CompEffectNode>("Fringe Fix");
    node->Bind(EffectMain);
    layer->InsertEffect(std::move(node));
    fix = static_cast<CompEffectNode*>(&layer->GetEffect(0));
  }
  void TearDown() override { ClearStreamClassRegistry(); }
  // A missing frame gives an empty vector, which fails the comparison instead of crashing the
  // test.
  std::vector<UInt8> Frame() {
    CompFramePtr f = graph.GetCompFrame(fix, 0, Frames(0), Frames(0), nullptr);
    return f ? f->mPixels : std::vector<UInt8>{};
  }

  CountingIDs ids;
  ScriptedServices services;
  IdGraph graph{ids, &services};
  PatternClip clip{{1, 1}, kW, kH, Spill};
  CompLayer* layer = nullptr;
  CompEffectNode* fix = nullptr;
};

TEST_F(FringeFixComp, RendersAsTheTestHostDoesForEachScreen) {
  const CompFramePtr input = clip.GetClipFrame(0);
  for (int32_t screen : {1, 2, 3}) {
    SCOPED_TRACE(screen);
    fix->GetEffectParameter(kScreen)->SetValue(EnumeratedParameterValue(screen), Frames(0));
    const CompFramePtr reference = ThroughTestHost(*input, screen);
    // Without this check the test would also pass if the plug-in left the picture untouched on
    // both sides.
    EXPECT_NE(reference->mPixels, input->mPixels);
    EXPECT_EQ(Frame(), reference->mPixels);
  }
}

TEST_F(FringeFixComp, APopupValueBeyondTheItemsReachesThePlugInAsTheLast) {
  const CompFramePtr input = clip.GetClipFrame(0);
  fix->GetEffectParameter(kScreen)->SetValue(EnumeratedParameterValue(7), Frames(0));
  EXPECT_EQ(Frame(), ThroughTestHost(*input, 3)->mPixels);
  // The low end is clamped too: -2 must render as item 1, just as 7 rendered as item 3.
  fix->GetEffectParameter(kScreen)->SetValue(EnumeratedParameterValue(-2), Frames(0));
  EXPECT_EQ(Frame(), ThroughTestHost(*input, 1)->mPixels);
}

}  // namespace
