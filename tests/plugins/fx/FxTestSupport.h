// What the tests of the framework's plug-ins share: the deliverable's PiPL handed to the framework
// in place of the resource a test program does not link, and a host with the plug-in set up as a
// node sets it up (global data kept), its parameters built over an input, a render into an output.
#pragma once

#include "plugins/AELib/AEPlugin.h"
#include "plugins/AELib/GlobalMgr.h"
#include "tests/plugins/host/PiplBytes.h"
#include "tests/plugins/single/SingleTestSupport.h"

#include <functional>
#include <vector>

namespace pftest {

inline void UseDeliverablePiPL(const char* deliverable) {
  static std::vector<uint8_t> bytes;
  bytes = ExpectedPipl(frame::Deliverable(deliverable));
  aelib::UsePiPLBytes(bytes.data(), bytes.size());
}

class FxHarness {
 public:
  FxHarness(const char* deliverable, int width, int height)
      : host(width, height), input(width, height), output(width, height) {
    UseDeliverablePiPL(deliverable);
    EXPECT_EQ(host.Send(EffectMain, PF_Cmd_GLOBAL_SETUP), PF_Err_NONE);
    EXPECT_EQ(host.Send(EffectMain, PF_Cmd_PARAMS_SETUP), PF_Err_NONE);
    EXPECT_EQ(host.Send(EffectMain, PF_Cmd_SEQUENCE_SETUP), PF_Err_NONE);
    keptHandles = host.LiveHandles();
    keptWorlds = host.LiveWorlds();
    host.BuildParams(input);
  }

  // Rebuilds the parameters, applies the settings, renders; nothing but the global and sequence
  // data may be left behind, and every layer checked out is checked in again.
  PF_Err Render() {
    host.BuildParams(input);
    for (auto& fn : settings) fn(host);
    const PF_Err err = host.Call(EffectMain, PF_Cmd_RENDER, output.World());
    EXPECT_EQ(host.LiveWorlds(), keptWorlds);
    EXPECT_EQ(host.LiveHandles(), keptHandles);
    EXPECT_EQ(host.OutstandingCheckouts(), 0);
    return err;
  }

  void Set(std::function<void(TestHost&)> fn) { settings.push_back(std::move(fn)); }

  PF_Pixel RenderPixel(PF_Pixel p) {
    input.Fill(p);
    EXPECT_EQ(Render(), PF_Err_NONE);
    return output.At(0, 0);
  }

  std::vector<std::function<void(TestHost&)>> settings;
  TestHost host;
  TestWorld input, output;
  int keptHandles = 0, keptWorlds = 0;  // what the set-up left: global and sequence data
};

// The framework's module state pointed at a test's host while it lives, so a test can call the
// framework's routines (a blur, a channel buffer) for the values an effect should reach.
class FrameworkScope {
 public:
  explicit FrameworkScope(TestHost& host, PF_EffectWorld* output)
      : mObject(&host.InData(), &host.OutData(), host.Params(), output, nullptr) {}

 private:
  aelib::AEPlugin mObject;
};

}  // namespace pftest
