// The framework tests' own plug-in: an effect class that records which of its operations ran and
// runs what a test scripts into its parameter set-up and render.
#pragma once

#include "plugins/AELib/AEPlugin.h"
#include "plugins/AELib/ParamDefBuilder.h"
#include "tests/plugins/fx/FxTestSupport.h"

#include <cstring>

#include <functional>
#include <string>
#include <vector>

namespace pftest {

class Probe;

struct ProbeScript {
  std::function<void(Probe&)> params, render, sequenceSetup, flatten;
  std::vector<std::string> calls;
  bool buffersBoundAtRender = false;
  int32_t blendParam = 0;  // what BlendParam answers
};
ProbeScript& Script();

class Probe : public aelib::AEPlugin {
 public:
  using AEPlugin::AEPlugin;

  void ParamsSetup() override;
  void Render() override;
  void SequenceSetup() override;
  void SequenceFlatten() override;
  void OnClick() override { Script().calls.push_back("OnClick"); }
  void OnDrag() override { Script().calls.push_back("OnDrag"); }
  void OnDraw() override { Script().calls.push_back("OnDraw"); }

  int32_t BlendParam() const override { return Script().blendParam; }
  using AEPlugin::SkipBlend;

  aelib::FrameBuffer& Output() { return mOutputBuffer; }
  aelib::FrameBuffer& Input() { return mInputBuffer; }
  PF_ParamList Params() { return mParams; }
};

// A host with the probe set up as a node sets it up; RenderWith runs a test's code inside RENDER.
class ProbeTest : public ::testing::Test {
 protected:
  ProbeTest() : host(8, 6), input(8, 6), output(8, 6) {
    Script() = ProbeScript{};
    UseDeliverablePiPL("Widesoften");
    EXPECT_EQ(host.Send(EffectMain, PF_Cmd_GLOBAL_SETUP), PF_Err_NONE);
    EXPECT_EQ(host.Send(EffectMain, PF_Cmd_PARAMS_SETUP), PF_Err_NONE);
    host.BuildParams(input);
    Script().calls.clear();
  }

  PF_Err Command(PF_Cmd cmd, PF_EffectWorld* world = nullptr, void* extra = nullptr) {
    std::memset(host.OutData().return_msg, 0, sizeof host.OutData().return_msg);
    return host.Call(EffectMain, cmd, world, extra);
  }
  PF_Err RenderWith(std::function<void(Probe&)> fn) {
    Script().render = std::move(fn);
    host.BuildParams(input);
    return Command(PF_Cmd_RENDER, output.World());
  }
  std::string Message() {
    return std::string(host.OutData().return_msg, strnlen(host.OutData().return_msg, 256));
  }

  TestHost host;
  TestWorld input, output;
};

}  // namespace pftest
