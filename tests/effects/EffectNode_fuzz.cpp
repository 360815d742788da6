// One effect plug-in, linked in, driven as a composition drives it: a layer of a size the input
// chooses, each parameter set from the input (inside the range its attributes give, or well
// outside it), sequence data from the input's rest, then frames rendered at two times. The host
// hands the plug-in only what it declared; nothing the plug-in is given may crash the host.
// Built with VISTREL_FUZZ_FAMILY, the file listing a family's plug-ins, the input's first byte
// chooses one of them, each linked in whole as its DLL holds it (effect_plugin_part).
#include <chrono>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "anim/EffectParameterFactory.h"
#include "anim/KeyframedParameter.h"
#include "anim/ParameterUIAttributes.h"
#include "base/streams/StreamClassRegistry.h"
#include "comp/NodeGraph.h"
#include "effects/CompEffectNode.h"
#include "graphics/ImageMemoryBudget.h"
#include "platform/classlib/LException.h"
#include "plugins/frame/EffectFrame.h"
#include "tests/comp/CompTestSupport.h"
#if defined(VISTREL_FUZZ_PIPL)
#include "plugins/AELib/GlobalMgr.h"
#endif
#if defined(VISTREL_FUZZ_PIPL) || defined(VISTREL_FUZZ_FAMILY)
#include "tests/plugins/host/PiplBytes.h"
#endif

#if defined(VISTREL_FUZZ_FAMILY)
// Each plug-in's entry and, for a framework plug-in, its own copy of the PiPL hand-over.
#define VISTREL_FAMILY_EFFECT(name)                                                          \
  extern "C" PF_Err PF_CALL name##_EffectMain(PF_Cmd, PF_InData*, PF_OutData*, PF_ParamList, \
                                              PF_EffectWorld*, void*);                       \
  extern "C" __attribute__((weak)) void name##_UsePiPLBytes(const uint8_t*, size_t);
#include VISTREL_FUZZ_FAMILY
#undef VISTREL_FAMILY_EFFECT
#endif

namespace {

#if defined(VISTREL_FUZZ_FAMILY)
struct FamilyEffect {
  const char* deliverable;
  PF_EffectEntry entry;
  void (*usePiPL)(const uint8_t*, size_t);  // null: not a framework plug-in
};
const FamilyEffect kFamily[] = {
#define VISTREL_FAMILY_EFFECT(name) {#name, name##_EffectMain, name##_UsePiPLBytes},
#include VISTREL_FUZZ_FAMILY
#undef VISTREL_FAMILY_EFFECT
};
constexpr size_t kFamilySize = sizeof kFamily / sizeof kFamily[0];
#endif

using namespace comptest;

struct Bytes {
  const uint8_t* at;
  size_t left;
  uint8_t Next() {
    if (left == 0) return 0;
    --left;
    return *at++;
  }
  double Fraction() { return (Next() << 8 | Next()) / 65535.0; }
};

// The user who stops a render that runs long: an effect asks the host's abort in its long loops,
// so each frame is stopped a tenth of a second in, and a loop that never asks shows as a
// timeout.
struct StoppingServices : ScriptedServices {
  bool IsStopAsked(UInt32) override {
    return std::chrono::steady_clock::now() - started > std::chrono::milliseconds(100);
  }
  std::chrono::steady_clock::time_point started;
};

void Stripes(SInt32 frame, SInt32 x, SInt32 y, UInt8* bgra) {
  bgra[0] = UInt8(x * 7 + frame), bgra[1] = UInt8(y * 5), bgra[2] = UInt8(x ^ y), bgra[3] = 255;
}

}  // namespace

using comptest::Frames;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool once = [] {
    RegisterKeyframedParameterClasses();
    RegisterEffectParameterClasses();
    SetGWorldBudgetForTesting(16u << 20);  // an enlarged output past it is refused
#if defined(VISTREL_FUZZ_PIPL)
    // A framework plug-in reads its PiPL, which a program without the resource is handed.
    static const std::vector<uint8_t> pipl =
        pftest::ExpectedPipl(frame::Deliverable(VISTREL_FUZZ_PIPL));
    aelib::UsePiPLBytes(pipl.data(), pipl.size());
#endif
#if defined(VISTREL_FUZZ_FAMILY)
    static std::vector<uint8_t> pipls[kFamilySize];
    for (size_t i = 0; i < kFamilySize; ++i) {
      if (!kFamily[i].usePiPL) continue;
      pipls[i] = pftest::ExpectedPipl(frame::Deliverable(kFamily[i].deliverable));
      kFamily[i].usePiPL(pipls[i].data(), pipls[i].size());
    }
#endif
    return true;
  }();
  (void)once;
  if (size > 4096) return 0;
  Bytes in{data, size};
#if defined(VISTREL_FUZZ_FAMILY)
  const PF_EffectEntry entry = kFamily[in.Next() % kFamilySize].entry;
#else
  const PF_EffectEntry entry = EffectMain;
#endif
  const SInt32 width = 1 + in.Next() % 48, height = 1 + in.Next() % 40;
  CountingIDs ids;  // the graph's and nodes' ids
  StoppingServices services;
  IdGraph graph{ids, &services};
  graph.SetCompRect({0, 0, 48, 64});
  PatternClip clip({1, 1}, width, height, Stripes);
  CompLayer* layer = &graph.AddLayer(std::make_unique<CompLayer>(&clip));
  try {
    auto made = std::make_unique<CompEffectNode>("Fuzzed");
    made->Bind(entry);
    layer->InsertEffect(std::move(made));
    auto& node = static_cast<CompEffectNode&>(layer->GetEffect(0));
    for (SInt32 i = 1; i <= node.GetParameterCount(); ++i) {
      KeyframedParameter* p = node.GetEffectParameter(i);
      if (p == nullptr) continue;
      const uint8_t how = in.Next();
      if (how & 1) p->SetKeyframingEnabled(true);
      std::unique_ptr<ParameterValue> value = p->GetValueAt(Frames(0)).Clone();
      const ParameterUIAttributes* ui = p->GetUIAttributes();
      for (SInt32 d = 0; d < value->GetDimensionCount(); ++d) {
        const double lo = ui && ui->HasLimits() ? ui->GetMinimum(d) : -1000.0;
        const double hi = ui && ui->HasLimits() ? ui->GetMaximum(d) : 1000.0;
        const double within = lo + in.Fraction() * (hi - lo);
        // Well outside, yet a number every value kind holds.
        const double outside = (how & 2) ? 1e6 * (in.Fraction() - 0.5) : within;
        const double v = (how & 2) ? outside : within;
        if (v == v && v > -2e9 && v < 2e9) value->SetDimension(d, v);
      }
      p->SetValue(*value, Frames(how & 4 ? 3 : 0));
    }
    if (in.Next() & 1) {
      std::vector<uint8_t> sequence(in.at, in.at + in.left);
      node.GetInstance().TakeSequenceData(sequence);
    }
    for (SInt32 frame : {0, 2}) {
      services.started = std::chrono::steady_clock::now();
      graph.GetCompFrame(&node, 0, Frames(frame), Frames(frame), nullptr);
    }
  } catch (const LException&) {
    // Refused with words: what the host does with what it cannot take.
  } catch (const std::bad_alloc&) {
  }
  if (layer->GetEffectCount() > 0) layer->RemoveEffect(0);
  return 0;
}
