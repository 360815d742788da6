// What Motion Text and Numbers share around the engine: the sequence-data commands (the state is
// always kept in its stored form, so nothing is flattened) and the renderer built from the state.
#pragma once

#include "platform/pfsdk/PFInterface.h"
#include "plugins/single/textengine/Messages.h"
#include "plugins/single/textengine/TextRenderer.h"

#include <memory>

namespace text {

// A new empty state, and a request for the dialog right after the effect is applied; -108 when no
// handle can be had.
PF_Err SequenceSetup(PF_InData* in_data, PF_OutData* out_data);
// A state read back from a project or a copy is kept; without one, as SequenceSetup.
PF_Err SequenceResetup(PF_InData* in_data, PF_OutData* out_data);

// A renderer over a state handle's bytes (none: an empty state) and a mask of that size, the
// handle locked only while the state is read; its messages shown through alert. Throws INErr.
std::unique_ptr<TextRenderer> RendererOfHandle(PF_InData* in_data, PF_Handle h, int32_t width,
                                               int32_t height, AlertFn alert);
// The same over the sequence data, with a mask of the output's size.
std::unique_ptr<TextRenderer> MakeRenderer(PF_InData* in_data, PF_EffectWorld* output,
                                           AlertFn alert);

// "Rendering error: %s." through ShowMessage; the render then ends with PF_Interrupt_CANCEL.
PF_Err ReportRenderingError(int32_t code, AlertFn alert);

// Render step 1 and 2 of both effects: no state fails with 512 and "Missing sequence data"; an
// extent hint of the output other than in_data's is cleared to transparent black first.
PF_Err CheckStateAndClear(PF_InData* in_data, PF_OutData* out_data, PF_EffectWorld* output);

// The module's text effect (Motion Text and Numbers each define it), its messages shown through
// alert: the module's EffectMain passes SystemAlert.
PF_Err TextEffectMain(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data, PF_ParamList params,
                      PF_EffectWorld* output, void* extra, AlertFn alert);

}  // namespace text
