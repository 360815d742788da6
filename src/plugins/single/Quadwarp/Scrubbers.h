// The "Scrubbers" control of Corner Pin: three buttons drawn from the plug-in's bitmaps. Dragging
// from Move moves the four corners together, from Scale scales them about their centre, and a
// click on the middle button switches Perspective between 0 and 100 percent. A drag follows the
// mouse itself inside its first drag event and shows the change in a small read-out.
#pragma once

#include "platform/pfsdk/PFInterface.h"
#include "plugins/single/Quadwarp/ScrubberPlatform.h"

namespace quadwarp {

enum : int {
  kScrubbers = 1,
  kTopLeft,
  kTopRight,
  kBottomLeft,
  kBottomRight,
  kPerspective,
  kInverse
};

enum : int32_t { kHitNone = 0, kHitMove = 1, kHitScale = 2, kHitPerspective = 3 };
// Control coordinates (x right, y down from the control's top-left).
int32_t HitTestScrubbers(int32_t x, int32_t y);

// PF_Cmd_EVENT: click, drag and draw; other kinds return 0. Bitmaps, keys and read-out text come
// from source (the platform's when null).
PF_Err HandleScrubbersEvent(PF_InData* in_data, PF_OutData* out_data, PF_ParamList params,
                            PF_EffectWorld* output, PF_EventExtra* event,
                            ScrubberPlatformSource* source);

}  // namespace quadwarp
