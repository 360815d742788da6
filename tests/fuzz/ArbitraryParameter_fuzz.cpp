// Reads arbitrary bytes as a layer list holding an effect whose parameter is data only its
// plug-in understands, in both byte orders, then hands the stored data back to the plug-in as
// the host does: unflattened for the frames it renders, compared and blended between times and
// with the default. The harness's plug-in takes its own five-byte form only and checks the size
// it is given, so what reaches it from the file is what the host passed on.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "anim/EffectParameterFactory.h"
#include "base/streams/MemoryReader.h"
#include "base/streams/StreamClassRegistry.h"
#include "comp/LayerStream.h"
#include "effects/CompEffectNode.h"
#include "graphics/ImageMemoryBudget.h"
#include "platform/classlib/LException.h"
#include "platform/toolbox/MacMemory.h"

namespace {

constexpr SInt32 kW = 6, kH = 4;
constexpr int16_t kSwatchID = 77;
constexpr uintptr_t kSwatchRefcon = 0x5157;

// "Swatch": fills the layer with the colour (red, green, blue, alpha) its data holds; flattened,
// a version byte 1 and the four.
PF_Err SwatchArbitrary(PF_InData* in, PF_ArbParamsExtra* x) {
  const PF_UtilCallbacks& u = *in->utils;
  auto bytes = [](PF_Handle h) { return static_cast<uint8_t*>(*h); };
  auto make = [&](PF_Handle* out, const uint8_t* from) {
    *out = u.host_new_handle(4);
    if (!*out) return PF_Err_OUT_OF_MEMORY;
    std::memcpy(bytes(*out), from, 4);
    return PF_Err_NONE;
  };
  auto held = [](void* h) { return h != nullptr && *static_cast<PF_Handle>(h) != nullptr; };
  switch (x->which_function) {
    case PF_Arbitrary_DISPOSE_FUNC:
      u.host_dispose_handle(static_cast<PF_Handle>(x->args[0]));
      return PF_Err_NONE;
    case PF_Arbitrary_COPY_FUNC: {
      static const uint8_t kDefault[4] = {10, 20, 30, 255};
      auto* from = static_cast<PF_Handle>(x->args[0]);
      return make(static_cast<PF_Handle*>(x->args[1]), from ? bytes(from) : kDefault);
    }
    case PF_Arbitrary_FLAT_SIZE_FUNC:
      *static_cast<uint32_t*>(x->args[1]) = 5;
      return PF_Err_NONE;
    case PF_Arbitrary_FLATTEN_FUNC: {
      if (uintptr_t(x->args[1]) != 5 || !held(x->args[0])) return PF_Err_INTERNAL_STRUCT_DAMAGED;
      auto* out = static_cast<uint8_t*>(x->args[2]);
      out[0] = 1;
      std::memcpy(out + 1, bytes(static_cast<PF_Handle>(x->args[0])), 4);
      return PF_Err_NONE;
    }
    case PF_Arbitrary_UNFLATTEN_FUNC: {
      const auto* flat = static_cast<const uint8_t*>(x->args[1]);
      if (uintptr_t(x->args[0]) != 5 || flat == nullptr || flat[0] != 1)
        return PF_Err_INTERNAL_STRUCT_DAMAGED;
      return make(static_cast<PF_Handle*>(x->args[2]), flat + 1);
    }
    case PF_Arbitrary_INTERP_FUNC: {
      if (!held(x->args[0]) || !held(x->args[1])) return PF_Err_INTERNAL_STRUCT_DAMAGED;
      const uint8_t* l = bytes(static_cast<PF_Handle>(x->args[0]));
      const uint8_t* r = bytes(static_cast<PF_Handle>(x->args[1]));
      const double t = PF_ArbInterpTime(*x);
      if (!(t >= 0.0 && t <= 1.0)) return PF_Err_INTERNAL_STRUCT_DAMAGED;
      uint8_t mixed[4];
      for (int i = 0; i < 4; ++i) mixed[i] = uint8_t(l[i] + (r[i] - l[i]) * t + 0.5);
      return make(static_cast<PF_Handle*>(x->args[PF_ArbInterpResultSlot]), mixed);
    }
    case PF_Arbitrary_COMPARE_FUNC:
      if (!held(x->args[0]) || !held(x->args[1])) return PF_Err_INTERNAL_STRUCT_DAMAGED;
      *static_cast<int32_t*>(x->args[2]) =
          std::memcmp(bytes(static_cast<PF_Handle>(x->args[0])),
                      bytes(static_cast<PF_Handle>(x->args[1])), 4) == 0
              ? PF_ArbCompare_EQUAL
              : 1;
      return PF_Err_NONE;
    default:
      return PF_Err_INVALID_CALLBACK;
  }
}

extern "C" PF_Err PF_CALL FuzzSwatchMain(PF_Cmd cmd, PF_InData* in, PF_OutData*,
                                         PF_ParamList params, PF_EffectWorld* output, void* extra) {
  switch (cmd) {
    case PF_Cmd_PARAMS_SETUP: {
      PF_ParamDef def{};
      def.param_type = PF_Param_ARBITRARY_DATA;
      std::strcpy(def.name, "Swatch");
      def.u.arb_d.id = kSwatchID;
      def.u.arb_d.refconPV = reinterpret_cast<void*>(kSwatchRefcon);
      if (PF_Err err = in->inter.add_param(in->effect_ref, -1, &def)) return err;
      PF_ParamDef gain{};
      gain.param_type = PF_Param_SLIDER;
      std::strcpy(gain.name, "Gain");
      gain.u.sd.valid_max = gain.u.sd.slider_max = 10;
      return in->inter.add_param(in->effect_ref, -1, &gain);
    }
    case PF_Cmd_RENDER: {
      PF_Handle h = params[1]->u.arb_d.value;
      if (h == nullptr || *h == nullptr) return PF_Err_INTERNAL_STRUCT_DAMAGED;
      const uint8_t* c = static_cast<uint8_t*>(*h);
      for (int y = 0; y < output->height; ++y)
        for (int x = 0; x < output->width; ++x)
          reinterpret_cast<PF_Pixel*>(reinterpret_cast<uint8_t*>(output->data) +
                                      y * output->rowbytes)[x] = PF_Pixel{c[3], c[0], c[1], c[2]};
      return PF_Err_NONE;
    }
    case PF_Cmd_ARBITRARY_CALLBACK:
      return SwatchArbitrary(in, static_cast<PF_ArbParamsExtra*>(extra));
    default:
      return PF_Err_NONE;
  }
}

struct SwatchMaker : EffectNodeMaker {
  std::unique_ptr<LayerEffectNode> MakeEffectNode(const std::string& kind,
                                                  const ObjectID& id) override {
    if (kind != "Swatch") return nullptr;
    auto node = std::make_unique<CompEffectNode>(kind, &id);
    node->Bind(FuzzSwatchMain);
    return node;
  }
};

// Every clip id the list names is this solid clip.
struct AnyClip : ClipFrameSource, ClipResolver {
  SInt32 GetFrameCount() const override { return 100; }
  void GetFrameSize(SInt32* w, SInt32* h) const override {
    *w = kW;
    *h = kH;
  }
  CompFramePtr GetClipFrame(SInt32) override {
    auto f = std::make_shared<CompFrame>(Rect{0, 0, SInt16(kH), SInt16(kW)});
    for (SInt32 y = 0; y < kH; ++y)
      for (SInt32 x = 0; x < kW; ++x) {
        UInt8* p = f->Pixel(x, y);
        p[0] = 40, p[1] = 80, p[2] = 200, p[3] = 255;
      }
    return f;
  }
  ObjectID GetClipID() const override { return {1, 1}; }
  ClipFrameSource* FindClip(const ObjectID&) override { return this; }
};

Time Frames(SInt64 n) { return Time(n * 1000, 1000, 30000); }

// The stored values handed back to the plug-in: compared and blended between the times and
// with no data (the default).
void UseValues(CompEffectNode& node) {
  KeyframedParameter* p = node.GetEffectParameter(1);
  if (p == nullptr) return;
  const AEArbitraryParameterValue none;
  for (SInt64 frame : {0, 15, 45}) {
    const auto* v = dynamic_cast<const AEArbitraryParameterValue*>(&p->GetValueAt(Frames(frame)));
    if (v == nullptr) continue;
    std::unique_ptr<ParameterValue> first = v->Clone();
    AEArbitraryParameterValue empty;
    empty.SetData(v->GetOwnerIDs(), v->GetID(), v->GetRefcon(), {});
    first->IsEqual(empty);
    AEArbitraryParameterValue mixed;
    v->Interpolate(empty, 0.5, mixed);
    empty.Interpolate(*v, 0.25, mixed);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1 << 20)) return 0;
  static AnyClip clip;
  static SwatchMaker maker;
  static const bool registered = [] {
    RegisterKeyframedParameterClasses();
    RegisterEffectParameterClasses();
    SetGWorldBudgetForTesting(64u << 20);  // effect worlds lie over ports
    return true;
  }();
  (void)registered;
  for (SInt32 order : {1, 0}) {
    Handle h = NewHandle(Size(size));
    if (!h) return 0;
    if (size) std::memcpy(*h, data, size);
    std::unique_ptr<MemoryReader> reader;
    try {
      reader = std::make_unique<MemoryReader>(h, order);
    } catch (const LException&) {
      DisposeHandle(h);  // a damaged table leaves the block with its caller
      continue;
    }
    try {
      NodeGraph graph;
      graph.SetEffectMaker(&maker);
      graph.SetObjectID({5, 5});
      graph.SetCompRect({0, 0, kH, kW});
      LayerList list(graph, &clip);
      reader->ReadObject(list);
      for (SInt32 i = 0; i < graph.GetLayerCount() && i < 4; ++i) {
        CompLayer& layer = graph.GetLayer(i);
        for (SInt32 e = 0; e < layer.GetEffectCount() && e < 4; ++e)
          if (auto* node = dynamic_cast<CompEffectNode*>(&layer.GetEffect(e))) UseValues(*node);
      }
      for (SInt64 frame : {0, 30}) graph.GetFrame(Frames(frame));
    } catch (const LException&) {
    } catch (const std::exception&) {
    }
  }
  return 0;
}
