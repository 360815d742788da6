// The text effects in the test host: the global block handed back as the real host does, the
// sequence data holding a state written by the engine's own writer, and the messages recorded.
#pragma once

#include "plugins/frame/EffectFrame.h"
#include "plugins/single/textengine/Messages.h"
#include "plugins/single/textengine/TextEffect.h"
#include "plugins/single/textengine/TextState.h"
#include "tests/plugins/host/TestHost.h"

#include <cstring>
#include <string>
#include <vector>

namespace pftest {

inline std::vector<std::string>& Alerts() {
  static std::vector<std::string> alerts;
  return alerts;
}
inline void RecordAlert(const char* message) { Alerts().push_back(message); }

// The effect under test as the host calls it, its messages recorded.
extern "C" inline PF_Err PF_CALL RecordingMain(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data,
                                               PF_ParamList params, PF_EffectWorld* output,
                                               void* extra) {
  return text::TextEffectMain(cmd, in_data, out_data, params, output, extra, RecordAlert);
}

struct TextHarness {
  TestHost host;
  TestWorld input, output;
  TextHarness(int w, int h) : host(w, h), input(w, h), output(w, h) {
    Alerts().clear();
    EXPECT_EQ(host.Call(RecordingMain, PF_Cmd_GLOBAL_SETUP), PF_Err_NONE);
    host.InData().global_data = host.OutData().global_data;
    EXPECT_EQ(host.Call(RecordingMain, PF_Cmd_PARAMS_SETUP), PF_Err_NONE);
    host.BuildParams(input);
  }
  ~TextHarness() {
    if (host.InData().sequence_data) host.Call(RecordingMain, PF_Cmd_SEQUENCE_SETDOWN);
    host.Call(RecordingMain, PF_Cmd_GLOBAL_SETDOWN);
    EXPECT_EQ(host.LiveHandles(), 0);
    EXPECT_EQ(host.LiveWorlds(), 0);
  }
  void SetState(const std::string& bytes) {
    PF_Handle h = host.Utils().host_new_handle(PF_HandleSize(bytes.size()));
    ASSERT_NE(h, nullptr);
    if (!bytes.empty()) std::memcpy(*h, bytes.data(), bytes.size());
    host.InData().sequence_data = h;
    host.OutData().sequence_data = h;
  }
  void SetState(const text::TextState& s) { SetState(text::WriteState(s)); }
  PF_Err Render() { return host.Call(RecordingMain, PF_Cmd_RENDER, output.World()); }
};

}  // namespace pftest
