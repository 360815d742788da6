/*
 * Creates and checks the host handle that holds an effect instance's text state, and builds
 * renderers from it. The setup commands put a handle in place; a render runs CheckStateAndClear,
 * has its renderer built from the handle's bytes, and turns an engine error into a message and a
 * cancelled render.
 */
#include "plugins/single/textengine/TextEffect.h"

#include "plugins/single/textengine/EngineErrors.h"
#include "plugins/single/textengine/Messages.h"

#include <cstdio>

namespace text {

namespace {

constexpr PF_Err kMemFullErr = -108;

}  // namespace

// A handle of zero bytes is already a valid state: RendererOfHandle takes it as no bytes at all,
// which leaves the renderer with an empty text.
PF_Err SequenceSetup(PF_InData* in_data, PF_OutData* out_data) {
  PF_Handle h = in_data->utils->host_new_handle(0);
  if (!h) return kMemFullErr;
  out_data->sequence_data = h;
  out_data->flat_sdata_size = int32_t(in_data->utils->host_get_handle_size(h));
  out_data->out_flags |= PF_OutFlag_SEND_DO_DIALOG;
  return PF_Err_NONE;
}

PF_Err SequenceResetup(PF_InData* in_data, PF_OutData* out_data) {
  if (in_data->sequence_data) return PF_Err_NONE;
  return SequenceSetup(in_data, out_data);
}

std::unique_ptr<TextRenderer> RendererOfHandle(PF_InData* in_data, PF_Handle h, int32_t width,
                                               int32_t height, AlertFn alert) {
  const size_t size = h ? size_t(in_data->utils->host_get_handle_size(h)) : 0;
  const uint8_t* bytes =
      h && size ? static_cast<const uint8_t*>(in_data->utils->host_lock_handle(h)) : nullptr;
  // The TextRenderer constructor can throw INErr, so the unlock sits in a destructor that runs on
  // both ways out. The bytes may be released then, because the constructor has copied what it
  // keeps of them.
  struct Unlock {
    PF_InData* in;
    PF_Handle h;
    bool locked;
    ~Unlock() {
      if (locked) in->utils->host_unlock_handle(h);
    }
  } unlock{in_data, h, bytes != nullptr};
  return std::make_unique<TextRenderer>(
      bytes, bytes ? size : 0, width, height,
      [alert](int32_t code, const char* message) { ShowMessage(alert, code, message); });
}

std::unique_ptr<TextRenderer> MakeRenderer(PF_InData* in_data, PF_EffectWorld* output,
                                           AlertFn alert) {
  return RendererOfHandle(in_data, in_data->sequence_data, output->width, output->height, alert);
}

PF_Err ReportRenderingError(int32_t code, AlertFn alert) {
  char message[256];
  std::snprintf(message, sizeof message, "Rendering error: %s.", ErrorText(code));
  try {
    ShowMessage(alert, code, message);
  } catch (const INErr&) {
    // A fatal code is not shown; the render ends all the same.
  }
  return PF_Interrupt_CANCEL;
}

PF_Err CheckStateAndClear(PF_InData* in_data, PF_OutData* out_data, PF_EffectWorld* output) {
  if (!in_data->sequence_data) {
    in_data->utils->ansi.sprintf(out_data->return_msg, "Missing sequence data");
    out_data->out_flags |= PF_OutFlag_DISPLAY_ERROR_MESSAGE;
    return PF_Err_INTERNAL_STRUCT_DAMAGED;
  }
  const PF_Rect& a = in_data->extent_hint;
  const PF_Rect& b = output->extent_hint;
  if (a.top != b.top || a.left != b.left || a.bottom != b.bottom || a.right != b.right) {
    // A failing fill ends the render with the host's own error code.
    if (PF_Err err = in_data->utils->fill(in_data->effect_ref, nullptr, &b, output)) return err;
  }
  return PF_Err_NONE;
}

}  // namespace text
