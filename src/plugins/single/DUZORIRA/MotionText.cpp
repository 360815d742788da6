// "Motion Text": a multi-line text along a cubic Bezier path over the layer, in the font its state
// carries, with a soft drop shadow, an opacity and a transfer mode against the layer. The text, the
// font's name and the font file live in the sequence data; the text engine lays the glyphs out and
// rasterises them into a coverage mask that this driver colours and composites.
#include "plugins/frame/EffectFrame.h"
#include "plugins/single/DUZORIRA/PathControls.h"
#include "plugins/single/textengine/EngineErrors.h"
#include "plugins/single/textengine/Messages.h"
#include "plugins/single/textengine/TextComposite.h"
#include "plugins/single/textengine/TextDialog.h"
#include "plugins/single/textengine/TextEffect.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace {

using namespace frame;

constexpr const DeliverableInfo& kInfo = Deliverable("DUZORIRA");
constexpr PF_ParamFlags kTwirly = PF_ParamFlag_COLLAPSE_TWIRLY;
constexpr PF_HandleSize kGlobalBytes = 128;
constexpr int32_t kNumParams = 27;

enum Param {
  kScrubbers = 1,
  kJustification,
  kPointSize,
  kHorizontalScale,
  kVerticalScale,
  kTracking,
  kLeading,
  kLeftMargin,
  kTextColor,
  kPoint1,
  kHandle1,
  kPoint2,
  kHandle2,
  kComposite,
  kTransferMode,
  kOpacity,
  kMotionBlur,
  kMBPosition,
  kMBAmount,
  kMBSamples,
  kDropShadow,
  kDSHOffset,
  kDSVOffset,
  kDSColor,
  kDSOpacity,
  kDSSoftness,
};

static_assert(int(kScrubbers) == int(motiontext::kScrubbersParam) &&
                  int(kTextColor) == int(motiontext::kTextColorParam) &&
                  int(kPoint1) == int(motiontext::kPoint1Param) &&
                  int(kHandle1) == int(motiontext::kHandle1Param) &&
                  int(kPoint2) == int(motiontext::kPoint2Param) &&
                  int(kHandle2) == int(motiontext::kHandle2Param),
              "the on-screen controls' parameter indices");

PF_Err GlobalSetup(PF_InData* in_data, PF_OutData* out_data) {
  frame::GlobalSetup(out_data, kInfo);
  // Without the block parameter set-up fails later; global set-up itself still succeeds.
  if (PF_Handle h = in_data->utils->host_new_handle(kGlobalBytes)) {
    if (void* bytes = in_data->utils->host_lock_handle(h)) {
      std::memset(bytes, 0, kGlobalBytes);
      in_data->utils->host_unlock_handle(h);
    }
    out_data->global_data = h;
  }
  return PF_Err_NONE;
}

PF_Err GlobalSetdown(PF_InData* in_data, PF_OutData* out_data) {
  if (in_data->global_data) {
    in_data->utils->host_dispose_handle(in_data->global_data);
    in_data->global_data = nullptr;
    out_data->global_data = nullptr;
  }
  return PF_Err_NONE;
}

// A point whose default is fraction of the layer: the default in per cent (16.16, from the float
// fraction, truncated), the value in pixels of in_data's layer.
PF_Err AddPoint(ParamAdder& p, const char* name, float fx, float fy) {
  PF_InData* in = p.InData();
  PF_ParamDef& d = p.Begin(PF_Param_POINT, name);
  d.u.td.x_dephault = PF_Fixed(double(fx) * 100.0 * 65536.0);
  d.u.td.y_dephault = PF_Fixed(double(fy) * 100.0 * 65536.0);
  d.u.td.x_value = PF_Fixed(double(in->width) * double(fx) * 65536.0);
  d.u.td.y_value = PF_Fixed(double(in->height) * double(fy) * 65536.0);
  d.u.td.restrict_bounds = 0;
  return p.Add();
}

PF_Err DeclareParams(PF_InData* in_data, PF_OutData* out_data, text::AlertFn alert) {
  if (!in_data->global_data) {
    text::ShowMessage(alert, 15, "No global data");
    return PF_Err_INTERNAL_STRUCT_DAMAGED;
  }
  ParamAdder p(in_data);
  int32_t index = 0;
  // Every parameter's identifier is its index; the scrubbers' is -1.
  auto next = [&](int32_t id) {
    ++index;
    p.SetNextId(id ? id : index);
  };
  next(-1);
  if (PF_Err err = p.NoData("Scrubbers", PF_PUI_CONTROL, 219, 42)) return err;
  next(0);
  if (PF_Err err = p.Popup("Justification", "left|center|right", 3, 1)) return err;
  next(0);
  if (PF_Err err = p.FixedSlider("Point Size", 10, 200, 10, 200, 50, 1, 0, kTwirly)) return err;
  next(0);
  if (PF_Err err = p.FixedSlider("Horizontal Scale", 0.1, 10, 0.1, 10, 1, 1, 0, kTwirly))
    return err;
  next(0);
  if (PF_Err err = p.FixedSlider("Vertical Scale", 0.1, 10, 0.1, 10, 1, 1, 0, kTwirly)) return err;
  next(0);
  if (PF_Err err = p.FixedSlider("Tracking", -10, 50, -10, 50, 0, 1, 0, kTwirly)) return err;
  next(0);
  if (PF_Err err = p.FixedSlider("Leading", -10, 50, -10, 50, 0, 1, 0, kTwirly)) return err;
  next(0);
  if (PF_Err err = p.FixedSlider("Left Margin", -1000, 1000, -1000, 1000, 0, 1, 0, kTwirly))
    return err;
  next(0);
  if (PF_Err err = p.Color("Text Color", PF_Pixel{255, 255, 255, 255})) return err;
  next(0);
  if (PF_Err err = AddPoint(p, "Point 1", 0.1f, 0.5f)) return err;
  next(0);
  if (PF_Err err = AddPoint(p, "Handle 1", 0.3667f, 0.5f)) return err;
  next(0);
  if (PF_Err err = AddPoint(p, "Point 2", 0.9f, 0.5f)) return err;
  next(0);
  if (PF_Err err = AddPoint(p, "Handle 2", 0.6333f, 0.5f)) return err;
  next(0);
  if (PF_Err err = p.Checkbox("Composite With Original", false, "Yes")) return err;
  next(0);
  if (PF_Err err =
          p.Popup("Transfer Mode", "normal|darker|lighter|add|difference|multiply|screen", 7, 1))
    return err;
  next(0);
  if (PF_Err err = p.FixedSlider("Opacity", 0, 100, 0, 100, 100, 1, 0, kTwirly)) return err;
  next(0);
  if (PF_Err err = p.Checkbox("Motion Blur", false, "Yes")) return err;
  next(0);
  if (PF_Err err = p.Slider("MB Position", 0, 360, 0, 360, 270, kTwirly)) return err;
  next(0);
  if (PF_Err err = p.Slider("MB Amount", 0, 360, 0, 360, 180, kTwirly)) return err;
  next(0);
  if (PF_Err err = p.Slider("MB Samples", 0, 100, 0, 100, 0, kTwirly)) return err;
  next(0);
  if (PF_Err err = p.Checkbox("Drop Shadow", false, "Yes")) return err;
  next(0);
  if (PF_Err err = p.FixedSlider("DS H Offset", -100, 100, -100, 100, 10, 1, 0, kTwirly))
    return err;
  next(0);
  if (PF_Err err = p.FixedSlider("DS V Offset", -100, 100, -100, 100, 10, 1, 0, kTwirly))
    return err;
  next(0);
  if (PF_Err err = p.Color("DS Color", PF_Pixel{255, 0, 0, 0})) return err;
  next(0);
  if (PF_Err err = p.FixedSlider("DS Opacity", 0, 100, 0, 100, 100, 1, 0, kTwirly)) return err;
  next(0);
  if (PF_Err err = p.FixedSlider("DS Softness", 0, 50, 0, 50, 0, 1, 0, kTwirly)) return err;

  // The global block maps identifiers to indices.
  PF_Handle g = in_data->global_data;
  if (uint8_t* map = static_cast<uint8_t*>(in_data->utils->host_lock_handle(g))) {
    for (int32_t i = 1; i <= index; ++i)
      if (i != kScrubbers && i < int32_t(kGlobalBytes)) map[i] = uint8_t(i);
    in_data->utils->host_unlock_handle(g);
  }

  PF_CustomUIInfo ui{};
  ui.events = PF_CustomEFlag_COMP | PF_CustomEFlag_LAYER | PF_CustomEFlag_EFFECT;
  in_data->inter.register_ui(in_data->effect_ref, &ui);
  out_data->num_params = kNumParams;
  return PF_Err_NONE;
}

PF_Pixel Opaque(PF_Pixel c) {
  c.alpha = 0;
  return c;
}

// The shadow alone in output: colour the mask, blur it when soft, and lay it down at its opacity.
void ShadowPass(PF_InData* in_data, PF_ParamList params, PF_EffectWorld* output, PF_EffectWorld* w,
                text::TextRenderer& r, float ds, text::AlertFn alert) {
  const PF_Pixel color = Opaque(ColorValue(params, kDSColor));
  const float opacity = float(FixedValue(params, kDSOpacity)) / 65536.0f;
  const float softness = float(FixedValue(params, kDSSoftness)) / 65536.0f * ds;
  r.Render(in_data, params, true);
  text::ColorizeCoverage(r.Coverage(), r.Width(), r.Height(), color, output->data,
                         output->rowbytes);
  if (softness != 0.0f) {
    const int32_t n = int32_t(std::ceil(softness));
    int32_t size = 2 * n + 1;
    std::vector<uint8_t> kernel;
    bool made = true;
    try {
      kernel.assign(size_t(size) * size_t(size) * 4, 0);
    } catch (const std::bad_alloc&) {
      made = false;
    }
    if (!made) {
      char message[256];
      std::snprintf(message, sizeof message, "Can't blur the drop shadow (%s).",
                    text::ErrorText(text::kErrMemory));
      text::ShowMessage(alert, 3, message);
    } else {
      PF_UtilCallbacks* u = in_data->utils;
      void* k = kernel.data();
      u->gaussian_kernel(in_data->effect_ref, double(softness), 3, 1.0, &size, k);
      u->premultiply(in_data->effect_ref, 1, output);
      u->convolve(in_data->effect_ref, output, nullptr, 1, size, k, k, k, k, w);
      u->convolve(in_data->effect_ref, w, nullptr, 0x21, size, k, k, k, k, output);
      // The interface's forward argument is a flag: any non-zero value premultiplies again.
      u->premultiply(in_data->effect_ref, 1111, output);
    }
  }
  if (opacity != 100.0f) {
    in_data->utils->fill(in_data->effect_ref, nullptr, nullptr, w);
    text::TransferWorld(in_data, 1, opacity, w, output);
    PF_Rect all{0, 0, int16_t(output->height), int16_t(output->width)};
    in_data->utils->copy(in_data->effect_ref, w, output, &all, &all);
  }
}

PF_Err RenderMotionText(PF_InData* in_data, PF_OutData* out_data, PF_ParamList params,
                        PF_EffectWorld* output, text::AlertFn alert) {
  if (PF_Err err = text::CheckStateAndClear(in_data, out_data, output)) return err;
  const bool shadow = CheckboxValue(params, kDropShadow);
  const bool composite = CheckboxValue(params, kComposite);
  PF_EffectWorld w{};
  const bool made = shadow || composite;
  if (made) {
    if (PF_Err err =
            in_data->utils->new_world(in_data->effect_ref, output->width, output->height, 0, &w))
      return err;
  }
  const float ds = float(Ratio(in_data->downsample_x));
  PF_Err result = PF_Err_NONE;
  try {
    std::unique_ptr<text::TextRenderer> r = text::MakeRenderer(in_data, output, alert);
    if (shadow) ShadowPass(in_data, params, output, &w, *r, ds, alert);
    r->Render(in_data, params, false);
    if (r->Error() == 0) {
      const PF_Pixel color = Opaque(ColorValue(params, kTextColor));
      const int32_t mode = PopupValue(params, kTransferMode);
      const float opacity = float(FixedValue(params, kOpacity)) / 65536.0f;
      PF_Rect all{0, 0, int16_t(output->height), int16_t(output->width)};
      PF_EffectWorld* input = InputWorld(params);
      PF_UtilCallbacks* u = in_data->utils;
      if (shadow) {
        text::ColorizeCoverage(r->Coverage(), r->Width(), r->Height(), color, w.data, w.rowbytes);
        text::TransferWorld(in_data, 1, opacity, output, &w);
        if (composite) {
          u->copy(in_data->effect_ref, input, &w, &all, &all);
          text::TransferWorld(in_data, mode, 100.0f, &w, output);
          u->copy(in_data->effect_ref, &w, output, &all, &all);
        }
      } else if (composite) {
        text::ColorizeCoverage(r->Coverage(), r->Width(), r->Height(), color, w.data, w.rowbytes);
        u->copy(in_data->effect_ref, input, output, &all, &all);
        text::TransferWorld(in_data, mode, opacity, output, &w);
      } else {
        text::ColorizeCoverage(r->Coverage(), r->Width(), r->Height(), color, output->data,
                               output->rowbytes);
      }
    }
  } catch (const text::INErr& e) {
    result = text::ReportRenderingError(e.code, alert);
  }
  if (made) in_data->utils->dispose_world(in_data->effect_ref, &w);
  return result;
}

}  // namespace

PF_Err text::TextEffectMain(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data,
                            PF_ParamList params, PF_EffectWorld* output, void* extra,
                            AlertFn alert) {
  switch (cmd) {
    case PF_Cmd_ABOUT:
      return WriteAbout(in_data, out_data, kInfo, VISTREL_MAKER_NOTICE);
    case PF_Cmd_GLOBAL_SETUP:
      return GlobalSetup(in_data, out_data);
    case PF_Cmd_GLOBAL_SETDOWN:
      return GlobalSetdown(in_data, out_data);
    case PF_Cmd_PARAMS_SETUP:
      return DeclareParams(in_data, out_data, alert);
    case PF_Cmd_SEQUENCE_SETUP:
      return text::SequenceSetup(in_data, out_data);
    case PF_Cmd_SEQUENCE_RESETUP:
      return text::SequenceResetup(in_data, out_data);
    case PF_Cmd_SEQUENCE_SETDOWN:
      return frame::SequenceSetdown(in_data, out_data);
    case PF_Cmd_RENDER:
      return RenderMotionText(in_data, out_data, params, output, alert);
    case PF_Cmd_DO_DIALOG:
      return text::DoTextDialog(in_data, out_data, text::DialogKind::kMotionText,
                                text::SystemTextDialogPlatform(), alert);
    case PF_Cmd_EVENT:
      return motiontext::HandleMotionTextEvent(in_data, out_data, params, output,
                                               static_cast<PF_EventExtra*>(extra),
                                               motiontext::SystemPathControlPlatform());
    case PF_Cmd_USER_CHANGED_PARAM:
    default:
      return PF_Err_NONE;
  }
}

extern "C" PF_Err PF_CALL EffectMain(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data,
                                     PF_ParamList params, PF_EffectWorld* output, void* extra) {
  return text::TextEffectMain(cmd, in_data, out_data, params, output, extra, text::SystemAlert);
}
