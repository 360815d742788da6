// The text effects' sequence data as a project hands it back: any bytes, read as a stored state,
// or wrapped as the font file of a well-formed one so that the TrueType reader meets them. The
// render must stay inside the handle and the font image.
#include "plugins/frame/EffectFrame.h"
#include "plugins/single/textengine/FontFiles.h"
#include "plugins/single/textengine/TextEffect.h"
#include "plugins/single/textengine/TextState.h"
#include "tests/plugins/host/TestHost.h"

#include <cstring>
#include <memory>
#include <string>

namespace {
// The effect as the host calls it, its messages dropped.
extern "C" PF_Err PF_CALL QuietMain(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data,
                                    PF_ParamList params, PF_EffectWorld* output, void* extra) {
  return text::TextEffectMain(cmd, in_data, out_data, params, output, extra, nullptr);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 1 << 16) return 0;
  std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  // The same bytes as a font file of the Fonts folder, whose name the dialogs list.
  char name[255];
  text::ReadFontName(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), name,
                     sizeof name);
  if (data[0] & 1) {
    text::TextState s;
    std::strcpy(s.text, "Ag O\r\n%!");
    s.hasFont = true;
    s.font.assign(bytes.begin(), bytes.end());
    bytes = text::WriteState(s);
  }
  // One host with the effect set up serves every input; each input is one instance's state.
  struct Instance {
    pftest::TestHost host{24, 16};
    pftest::TestWorld input{24, 16}, output{24, 16};
    bool ready = false;
    Instance() {
      host.Call(QuietMain, PF_Cmd_GLOBAL_SETUP);
      host.InData().global_data = host.OutData().global_data;
      if (host.Call(QuietMain, PF_Cmd_PARAMS_SETUP) != PF_Err_NONE) return;
      host.BuildParams(input);
      host.Param(3).u.fd.value = 12 << 16;
      for (int i = 10; i <= 13; ++i) host.Param(i).u.td.x_value = (i - 10) * 20000;
      ready = true;
    }
  };
  // Made afresh now and then: the host keeps a record of every handle it gave out.
  static std::unique_ptr<Instance> instance;
  static int uses = 0;
  if (!instance || ++uses % 128 == 0) {
    instance.reset();
    instance = std::make_unique<Instance>();
  }
  if (!instance->ready) return 0;
  pftest::TestHost& host = instance->host;
  pftest::TestWorld& output = instance->output;

  PF_Handle seq = host.Utils().host_new_handle(PF_HandleSize(bytes.size()));
  if (!seq) return 0;
  if (!bytes.empty()) std::memcpy(*seq, bytes.data(), bytes.size());
  host.InData().sequence_data = seq;
  host.OutData().sequence_data = seq;
  host.Call(QuietMain, PF_Cmd_RENDER, output.World());
  host.Call(QuietMain, PF_Cmd_SEQUENCE_SETDOWN);
  return 0;
}
