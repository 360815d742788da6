// "Numbers": a number the user animates, or the current time as a timecode, written centred on a
// point in the font the state carries. The same engine as Motion Text in its straight-line
// variant; the text is built anew at every render and replaces the state's sample text.
#include "plugins/frame/EffectFrame.h"
#include "plugins/single/numbers/NumbersFormat.h"
#include "plugins/single/textengine/EngineErrors.h"
#include "plugins/single/textengine/TextComposite.h"
#include "plugins/single/textengine/TextDialog.h"
#include "plugins/single/textengine/TextEffect.h"

#include <cstring>
#include <memory>

namespace {

using namespace frame;

constexpr const DeliverableInfo& kInfo = Deliverable("numbers");
constexpr PF_ParamFlags kTwirly = PF_ParamFlag_COLLAPSE_TWIRLY;

// These index params, so their order must match the calls in DeclareParams. They start at 1
// because entry 0 is the input layer, which is also why num_params is one more than the count of
// added parameters.
enum Param { kFormat = 1, kSize, kFixedWidth, kNumber, kDecimals, kPosition, kColor, kComposite };

PF_Err DeclareParams(PF_InData* in_data, PF_OutData* out_data) {
  ParamAdder p(in_data);
  if (PF_Err err = p.Popup(
          "Format", "number|number+zeros|timecode 30fps|timecode 25fps|timecode 24fps", 5, 1))
    return err;
  if (PF_Err err = p.FixedSlider("Size", 6, 500, 6, 500, 32, 1, 0, kTwirly)) return err;
  // The two boxes carry their text as the label and no name.
  if (PF_Err err = p.Checkbox("", false, "Fixed-width spacing")) return err;
  if (PF_Err err = p.FixedSlider("Number", -10000, 10000, -500, 500, 0, 2, 0, kTwirly)) return err;
  if (PF_Err err = p.Slider("Decimals", 0, 10, 0, 10, 1, kTwirly)) return err;
  // 50.0 in 16.16 fixed point (3276800): point defaults are percentages of the layer, so the text
  // starts out centred.
  const PF_Fixed half = PF_Fixed(0.5 * 100.0 * 65536.0);
  if (PF_Err err = p.Point("Position", half, half)) return err;
  // The components run alpha, red, green, blue, so the default is opaque red.
  if (PF_Err err = p.Color("Color", PF_Pixel{255, 255, 0, 0})) return err;
  if (PF_Err err = p.Checkbox("", false, "Composite with original")) return err;
  out_data->num_params = p.Count() + 1;
  return PF_Err_NONE;
}

// Formats the text into the renderer's state, has the renderer produce a coverage map from it,
// then colours that map either straight into output or into a scratch world that is laid over the
// source.
PF_Err RenderNumbers(PF_InData* in_data, PF_OutData* out_data, PF_ParamList params,
                     PF_EffectWorld* output, text::AlertFn alert) {
  if (PF_Err err = text::CheckStateAndClear(in_data, out_data, output)) return err;
  const bool composite = CheckboxValue(params, kComposite);
  PF_EffectWorld w{};
  if (composite) {
    // If this allocation fails there is nothing to release, so returning at once is fine. After it
    // succeeds, a return ahead of the dispose_world call at the end would leak the world.
    if (PF_Err err =
            in_data->utils->new_world(in_data->effect_ref, output->width, output->height, 0, &w))
      return err;
  }
  PF_Err result = PF_Err_NONE;
  // The engine reports failures by throwing INErr. Catching it here turns it into a return code
  // and still lets control reach dispose_world. The renderer is destroyed on leaving this block,
  // before the scratch world is released.
  try {
    std::unique_ptr<text::TextRenderer> r = text::MakeRenderer(in_data, output, alert);
    // 16.16 fixed point to double: a stored 98304 becomes 1.5.
    const double x = double(FixedValue(params, kNumber)) / 65536.0;
    // Must run before r->RenderNumbers, since it overwrites the text held in the state. A text
    // longer than the buffer is cut and still zero-terminated.
    numbers::FormatNumbers(in_data, PopupValue(params, kFormat), x, SliderValue(params, kDecimals),
                           r->State().text, sizeof r->State().text);
    r->RenderNumbers(in_data, params);
    if (r->Error() == 0) {
      PF_Pixel color = ColorValue(params, kColor);
      color.alpha = 0;
      if (composite) {
        // Height goes before width: a 640 by 480 output gives {0, 0, 480, 640}.
        PF_Rect all{0, 0, int16_t(output->height), int16_t(output->width)};
        text::ColorizeCoverage(r->Coverage(), r->Width(), r->Height(), color, w.data, w.rowbytes);
        // The source has to reach output before the transfer, because copying it afterwards would
        // wipe out the text.
        in_data->utils->copy(in_data->effect_ref, InputWorld(params), output, &all, &all);
        text::TransferWorld(in_data, 1, 100.0f, output, &w);
      } else {
        text::ColorizeCoverage(r->Coverage(), r->Width(), r->Height(), color, output->data,
                               output->rowbytes);
      }
    }
  } catch (const text::INErr& e) {
    result = text::ReportRenderingError(e.code, alert);
  }
  if (composite) in_data->utils->dispose_world(in_data->effect_ref, &w);
  return result;
}

}  // namespace

// Takes the alert function as an argument so that the caller decides how errors are shown;
// EffectMain passes the system one.
PF_Err text::TextEffectMain(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data,
                            PF_ParamList params, PF_EffectWorld* output, void*, AlertFn alert) {
  switch (cmd) {
    case PF_Cmd_ABOUT:
      return WriteAbout(in_data, out_data, kInfo, VISTREL_MAKER_NOTICE, kAboutFormatNumbers);
    case PF_Cmd_GLOBAL_SETUP:
      return GlobalSetup(out_data, kInfo);
    case PF_Cmd_GLOBAL_SETDOWN:
      return PF_Err_NONE;
    case PF_Cmd_PARAMS_SETUP:
      return DeclareParams(in_data, out_data);
    case PF_Cmd_SEQUENCE_SETUP:
      return text::SequenceSetup(in_data, out_data);
    case PF_Cmd_SEQUENCE_RESETUP:
      return text::SequenceResetup(in_data, out_data);
    case PF_Cmd_SEQUENCE_SETDOWN:
      return frame::SequenceSetdown(in_data, out_data);
    case PF_Cmd_RENDER:
      return RenderNumbers(in_data, out_data, params, output, alert);
    case PF_Cmd_DO_DIALOG:
      return text::DoTextDialog(in_data, out_data, text::DialogKind::kNumbers,
                                text::SystemTextDialogPlatform(), alert);
    // Commands not handled here succeed without doing anything.
    default:
      return PF_Err_NONE;
  }
}

extern "C" PF_Err PF_CALL EffectMain(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data,
                                     PF_ParamList params, PF_EffectWorld* output, void* extra) {
  return text::TextEffectMain(cmd, in_data, out_data, params, output, extra, text::SystemAlert);
}
