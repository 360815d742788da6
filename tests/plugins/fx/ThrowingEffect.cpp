// "Throws": a framework effect whose render throws what its one pop-up names, built as a DLL so
// the tests see what leaves the entry of a plug-in the program loads. VISTREL_THROWS_FIRST sets
// the pop-up's first choice: the program's tests apply one that throws as soon as it renders.
#include "plugins/AELib/AEPlugin.h"
#include "plugins/AELib/ParamDefBuilder.h"

#include <new>
#include <stdexcept>

namespace {

using namespace aelib;

enum { kThrow = 1, kParamCount };
enum { kNothing = 1, kOutOfMemory, kRuntimeError, kNoKnownType };

#if defined(VISTREL_THROWS_FIRST)
constexpr int kFirstChoice = VISTREL_THROWS_FIRST;
#else
constexpr int kFirstChoice = kNothing;
#endif

class Throws : public AEPlugin {
 public:
  using AEPlugin::AEPlugin;

  void ParamsSetup() override {
    ParamDefBuilder b(kParamCount);
    b.AddPopup(kThrow, "Throw", 4, kFirstChoice,
               "Nothing|Out of Memory|Runtime Error|No Known Type");
    b.Commit();
    b.Finish();
  }

  void Render() override {
    switch (mParams[kThrow]->u.pd.value) {
      case kOutOfMemory:
        throw std::bad_alloc();
      case kRuntimeError:
        throw std::runtime_error("the row buffer is gone");
      case kNoKnownType:
        throw 2.5;
      default:
        mOutputBuffer.CopyFrom(mInputBuffer.World());
    }
  }
};

}  // namespace

extern "C" PF_Err PF_CALL EffectMain(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data,
                                     PF_ParamList params, PF_EffectWorld* output, void* extra) {
  return Main(RunEffectCommandNoExtra<Throws>, cmd, in_data, out_data, params, output, extra);
}
