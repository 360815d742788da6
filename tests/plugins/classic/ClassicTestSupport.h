// A host with the plug-in under test set up, its parameters built over an input frame, and a
// render into an output frame: the shape of nearly every classic filter test.
#pragma once

#include "plugins/frame/FilterPass.h"
#include "tests/plugins/host/TestHost.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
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
class FilterHarness {
 public:
  FilterHarness(int width, int height)
      : host(width, height), input(width, height), output(width, height) {
    EXPECT_EQ(host.SetUp(EffectMain), PF_Err_NONE);
    host.BuildParams(input);
  }

  // Renders and checks that nothing the host lent was kept.
  PF_Err Render() {
    host.BuildParams(input);
    ApplySettings();
    const PF_Err err = host.Call(EffectMain, PF_Cmd_RENDER, output.World());
    EXPECT_EQ(host.LiveHandles(), 0);
    EXPECT_EQ(host.LiveWorlds(), 0);
    return err;
  }

  // Settings are recorded and applied after each rebuild of the parameter array.
  std::vector<std::function<void(TestHost&)>> settings;
  void Set(std::function<void(TestHost&)> fn) { settings.push_back(std::move(fn)); }
  void ApplySettings() {
    for (auto& fn : settings) fn(host);
  }

  TestHost host;
  TestWorld input, output;
};

}  // namespace pftest
