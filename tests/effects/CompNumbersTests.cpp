// Numbers as an effect of a composition's layer: applied with its defaults it writes its number
// centred on the layer's middle. Its Position is stored in percent of the layer; the plug-in
// takes pixels.
#include <gtest/gtest.h>

#include <algorithm>

#include "anim/EffectParameterFactory.h"
#include "base/streams/StreamClassRegistry.h"
#include "comp/CompGraph.h"
#include "effects/CompEffectNode.h"
#include "graphics/ImageMemoryBudget.h"
#include "plugins/frame/EffectFrame.h"
#include "tests/comp/CompTestSupport.h"

using namespace comptest;

namespace {

// Effect worlds lie over ports: image memory for them, as the program's start-up gives.
[[maybe_unused]] const bool kImageMemory = (SetGWorldBudgetForTesting(64u << 20), true);

constexpr SInt32 kW = 160, kH = 80;

void Grey(SInt32, SInt32, SInt32, UInt8* p) {
  p[0] = p[1] = p[2] = 90;
  p[3] = 255;
}

TEST(NumbersComp, DefaultsWriteTheNumberOnTheLayersMiddle) {
  RegisterKeyframedParameterClasses();
  RegisterEffectParameterClasses();
  CountingIDs ids;
  ScriptedServices services;
  IdGraph graph{ids, &services};
  PatternClip clip{{1, 1}, kW, kH, Grey};
  graph.SetCompRect({0, 0, kH, kW});
  CompLayer& layer = graph.AddLayer(std::make_unique<CompLayer>(&clip));
  const std::vector<UInt8> plain = graph.GetFrame(Frames(0))->mPixels;
  auto made = std::make_unique<CompEffectNode>("Numbers");
  CompEffectNode& numbers = *made;
  numbers.Bind(EffectMain);
  layer.InsertEffect(std::move(made));
  CompFramePtr shown = graph.GetFrame(Frames(0));
  ASSERT_NE(shown, nullptr) << numbers.GetLastReport();
  EXPECT_TRUE(numbers.GetLastReport().empty()) << numbers.GetLastReport();
  ASSERT_EQ(shown->Width(), kW);
  ASSERT_EQ(shown->Height(), kH);
  EXPECT_NE(shown->mPixels, plain);
  // "0.0" in the built-in face at 32: red ink standing on the baseline through the middle.
  int red = 0, left = kW, right = -1, bottom = -1;
  for (SInt32 y = 0; y < kH; ++y)
    for (SInt32 x = 0; x < kW; ++x) {
      const UInt8* p = &shown->mPixels[(size_t(y) * kW + size_t(x)) * 4];
      if (p[2] < 200 || p[1] > 60 || p[0] > 60) continue;
      ++red;
      left = std::min(left, x);
      right = std::max(right, x);
      bottom = std::max(bottom, y);
    }
  ASSERT_GT(red, 20) << "no red digits";
  EXPECT_NEAR((left + right) / 2.0, kW / 2.0, 4.0);
  EXPECT_EQ(bottom, kH / 2 - 1);
  ClearStreamClassRegistry();
}

}  // namespace
