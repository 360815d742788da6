// A host with the plug-in under test set up, its parameters built over an input frame, and a
// render into an output frame: the shape of nearly every single-file plug-in test.
#pragma once

#include "plugins/frame/EffectFrame.h"
#include "tests/plugins/host/TestHost.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <vector>

inline bool operator==(const PF_Pixel& p, const PF_Pixel& q) {
  return p.alpha == q.alpha && p.red == q.red && p.green == q.green && p.blue == q.blue;
}
inline bool operator!=(const PF_Pixel& p, const PF_Pixel& q) { return !(p == q); }
inline std::ostream& operator<<(std::ostream& os, const PF_Pixel& p) {
  return os << "(" << int(p.alpha) << "," << int(p.red) << "," << int(p.green) << "," << int(p.blue)
            << ")";
}

namespace pftest {

inline PF_Pixel Px(uint8_t a, uint8_t r, uint8_t g, uint8_t b) { return PF_Pixel{a, r, g, b}; }

class EffectHarness {
 public:
  EffectHarness(int width, int height)
      : host(width, height), input(width, height), output(width, height) {
    EXPECT_EQ(host.SetUp(EffectMain), PF_Err_NONE);
    host.BuildParams(input);
  }

  // Rebuilds the parameters over the input, applies the recorded settings, renders, and checks
  // that nothing the host lent was kept.
  PF_Err Render() {
    host.BuildParams(input);
    for (auto& fn : settings) fn(host);
    const PF_Err err = host.Call(EffectMain, PF_Cmd_RENDER, output.World());
    EXPECT_EQ(host.LiveHandles(), 0);
    EXPECT_EQ(host.LiveWorlds(), 0);
    return err;
  }

  // Settings are kept and applied after each rebuild of the parameter array.
  void Set(std::function<void(TestHost&)> fn) { settings.push_back(std::move(fn)); }

  // Renders one pixel value through a 1 x 1 frame of its own.
  PF_Pixel RenderPixel(PF_Pixel p) {
    input.Fill(p);
    EXPECT_EQ(Render(), PF_Err_NONE);
    return output.At(0, 0);
  }

  std::vector<std::function<void(TestHost&)>> settings;
  TestHost host;
  TestWorld input, output;
};

}  // namespace pftest
