// A framework effect that may enlarge its output, driven as a composition's node drives it: frame
// set-up asks for the output's size and origin, the output world is made that size, the render
// and the frame set-down follow.
#pragma once

#include "effects/EffectInstance.h"
#include "tests/plugins/fx/FxTestSupport.h"

#include <functional>
#include <memory>

namespace pftest {

struct Expanded {
  PF_Rect rect{};  // the output the plug-in asked for, from the input's top left
  int32_t originX = 0, originY = 0;
  std::unique_ptr<TestWorld> output;
  PF_Err err = PF_Err_NONE;
};

inline Expanded RenderExpanded(const char* deliverable, TestWorld& input,
                               const std::function<void(TestHost&)>& settings,
                               int resolutionExponent = 0) {
  struct Reports : EffectReporter {
    void ReportEffectError(const std::string& text) override { ADD_FAILURE() << text; }
  } reports;
  UseDeliverablePiPL(deliverable);
  const int w = input.Width(), h = input.Height();
  TestHost host(w, h);
  Expanded result;
  {
    EffectInstance effect(host, reports);
    effect.Bind(deliverable, EffectMain);
    host.BuildParams(input);
    settings(host);
    EXPECT_TRUE(effect.SetupSequence());
    result.err = effect.FrameSetup(PF_Rect{0, 0, int16_t(h), int16_t(w)}, {0, 128, 3072, 3840},
                                   resolutionExponent, true, result.rect);
    if (result.err) return result;
    result.originX = host.InData().output_origin_x;
    result.originY = host.InData().output_origin_y;
    result.output = std::make_unique<TestWorld>(result.rect.right - result.rect.left,
                                                result.rect.bottom - result.rect.top);
    result.err = effect.Render(*input.World(), *result.output->World());
    EXPECT_EQ(effect.FrameSetdown(), PF_Err_NONE);
  }
  EXPECT_EQ(host.LiveWorlds(), 0);
  return result;
}

}  // namespace pftest
