// "Mark", a test effect of our own with controls in the composition window: a point parameter
// "Mark" (at first the layer's centre) that the render shows as a white 6 x 6 square, and that a
// press within 6 layer pixels of it drags (the plug-in asks for drags and follows them through the
// event callbacks, the point marked changed at each). The host tests link it; under Wine it is a
// DLL of its own ("MarkEffect.aex") that the program test puts beside the program.
#pragma once

#include <vector>

#include "platform/pfsdk/PFInterface.h"

namespace markeffect {

enum : int { kMarkParam = 1 };
constexpr int32_t kSquare = 6, kGrab = 6;

// What the plug-in saw of each event.
struct Seen {
  PF_EventType type;
  int32_t windowType;
  PF_Point point;  // the click record's point
  uint8_t lastTime;
  PF_Rect update;       // drawing only
  PF_FixedPoint frame;  // drawing only: the mark through layer_to_comp, then source_to_frame
};
std::vector<Seen>& Events();

}  // namespace markeffect

extern "C" PF_Err PF_CALL EffectMain(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data,
                                     PF_ParamList params, PF_EffectWorld* output, void* extra);
