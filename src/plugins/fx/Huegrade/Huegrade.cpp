// "Hue Grade": one attribute of each pixel (a channel, luminance, hue, saturation or brightness)
// looked up in the mix of two gradients, keeping the source's opacity when asked.
//
// The two gradient controls belong to the plug-in file: every instance loads its own gradients
// into them from its sequence data before each render and event, and writes them back after.
#include "plugins/AELib/AEPlugin.h"
#include "plugins/AELib/ChannelBuffer.h"
#include "plugins/AELib/GlobalMgr.h"
#include "plugins/AELib/HandleReadStream.h"
#include "plugins/AELib/HandleWriteStream.h"
#include "plugins/AELib/ParamDefBuilder.h"
#include "plugins/HuegradeControl/HuegradeControl.h"

namespace {

using namespace aelib;

constexpr const char* kUnit = "Huegrade";
constexpr int32_t kVersion = 1;
constexpr PF_HandleSize kSequenceBytes = 8304;

enum { kAttribute = 1, kPreserveAlpha, kPremultiply, kGrade1, kMix, kGrade2, kBlend, kParamCount };

HuegradeControl gGrade1, gGrade2;
bool gLoaded = false;

void ReadGradients(PF_Handle h) {
  HandleReadStream r(h);
  FrameworkAssert(r.ReadLong() == kVersion, __LINE__, kUnit);
  gGrade1.ReadFromStream(r);
  gGrade2.ReadFromStream(r);
}

void WriteGradients() {
  PF_OutData* out = OutData();
  HandleWriteStream w(out->sequence_data ? out->sequence_data : InData()->sequence_data);
  w.WriteLong(kVersion);
  gGrade1.WriteToStream(w);
  gGrade2.WriteToStream(w);
  out->sequence_data = w.Detach();
}

bool HoldsVersion(PF_Handle h) {
  if (!h || Utils()->host_get_handle_size(h) < 4) return false;
  HandleReadStream r(h);
  return r.ReadLong() == kVersion;
}

class Huegrade : public AEPlugin {
 public:
  using AEPlugin::AEPlugin;
  int32_t BlendParam() const override { return kBlend; }

  void ParamsSetup() override {
    DeclareParams({
        Popup(kAttribute, "Attribute to Map", 8,
              "Red|Green|Blue|Alpha|Luminance|Hue|Saturation|Brightness")
            .Default(8),
        Checkbox(6, "Alpha", "Preserve Alpha").On(),
        Checkbox(7, "Colors", "Premultiply colors").On(),
        Custom(2, "Hue Grade 1", PF_Param_NO_DATA, 2, 64, 70),
        Percent(3, "Map 1 <-> Map 2 Blend"),
        Custom(4, "Hue Grade 2", PF_Param_NO_DATA, 2, 64, 70),
        BlendWithOriginal(5),
    });
  }

  void SequenceSetup() override {
    PF_InData* in = InData();
    PF_OutData* out = OutData();
    if (HoldsVersion(in->sequence_data)) {
      out->sequence_data = in->sequence_data;
      return;
    }
    if (in->sequence_data) Utils()->host_dispose_handle(in->sequence_data);
    in->sequence_data = out->sequence_data = nullptr;
    gGrade1.SetSpectrumGradient();
    gGrade2.SetSpectrumGradient();
    out->sequence_data = Utils()->host_new_handle(kSequenceBytes);
    if (!out->sequence_data) Throw(kErrOutOfMemory);
    WriteGradients();
  }

  void SequenceSetdown() override {
    if (InData()->sequence_data) Utils()->host_dispose_handle(InData()->sequence_data);
    OutData()->sequence_data = nullptr;
  }

  void HandleEvent() override {
    gLoaded = InData()->sequence_data != nullptr;
    if (gLoaded) ReadGradients(InData()->sequence_data);
    AEPlugin::HandleEvent();
  }

  void OnDraw() override { Handle(false, false); }
  void OnClick() override { Handle(true, false); }
  void OnDrag() override { Handle(true, true); }

  void Render() override {
    FrameworkAssert(InData()->sequence_data != nullptr, __LINE__, kUnit);
    ReadGradients(InData()->sequence_data);
    const int32_t attribute = mParams[kAttribute]->u.pd.value;
    const bool preserveAlpha = mParams[kPreserveAlpha]->u.bd.value != 0;
    const bool premultiply = mParams[kPremultiply]->u.bd.value != 0;
    const int64_t c = mParams[kMix]->u.fd.value;
    PF_EffectWorld* input = mInputBuffer.World();
    mOutputBuffer.CopyFrom(input);
    ChannelBuffer channel(input, attribute, premultiply);
    const PF_Pixel* g1 = gGrade1.GetLut();
    const PF_Pixel* g2 = gGrade2.GetLut();
    auto mix = [c](uint8_t a, uint8_t b) { return uint8_t((a * (65536 - c) + b * c) >> 16); };
    PF_Pixel table[256];
    for (int32_t i = 0; i < 256; ++i)
      table[i] = PF_Pixel{mix(g1[i].alpha, g2[i].alpha), mix(g1[i].red, g2[i].red),
                          mix(g1[i].green, g2[i].green), mix(g1[i].blue, g2[i].blue)};
    mOutputBuffer.MapChannel(channel, table, preserveAlpha);
  }

 private:
  void Handle(bool edit, bool drag) {
    FrameworkAssert(gLoaded, __LINE__, kUnit);
    auto* e = static_cast<PF_EventExtra*>(Module().extra);
    const int32_t index = e->effect_win.index;
    HuegradeControl* grade = index == kGrade1 ? &gGrade1 : index == kGrade2 ? &gGrade2 : nullptr;
    if ((*e->contextH)->w_type != PF_Window_EFFECT || e->effect_win.area != PF_EA_CONTROL || !grade)
      return;
    if (!edit) {
      grade->OnDraw(e);
    } else {
      const bool changed = drag ? grade->OnDrag(e) : grade->OnClick(e);
      // The host renders again when a value changed: the gradients have none, so the blend's
      // row is marked instead.
      mParams[index]->uu.change_flags = changed ? PF_ChangeFlag_CHANGED_VALUE : 0;
      if (mParams[index]->uu.change_flags) {
        mParams[index]->uu.change_flags = 0;
        mParams[kBlend]->uu.change_flags = PF_ChangeFlag_CHANGED_VALUE;
      }
    }
    WriteGradients();
  }
};

}  // namespace

extern "C" PF_Err PF_CALL EffectMain(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data,
                                     PF_ParamList params, PF_EffectWorld* output, void* extra) {
  return Main(RunEffectCommand<Huegrade>, cmd, in_data, out_data, params, output, extra);
}
