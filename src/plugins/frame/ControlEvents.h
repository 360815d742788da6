// What the drawn controls (Corner Pin's and Motion Text's scrubbers) share in reading an event.
#pragma once

#include "platform/pfsdk/PFInterface.h"

#include <cstdint>
#include <cstdlib>

namespace frame {

// The event is for the effect's control area in the effect window.
inline bool InEffectControl(const PF_EventExtra* event) {
  if (!event->contextH || !*event->contextH) return false;
  return (*event->contextH)->w_type == PF_Window_EFFECT && event->effect_win.area == PF_EA_CONTROL;
}

// A move scrubber's offset for a drag of (dh, dv) screen pixels, in 1/256 pixel so that Ctrl's half
// speed stays exact; Shift keeps only the larger direction.
inline void ScrubMoveDelta(int32_t dh, int32_t dv, int32_t modifiers, int32_t* dx, int32_t* dy) {
  int32_t x = dh * 256, y = dv * 256;
  if (modifiers & PF_Mod_MAC_CONTROL_KEY) x = int32_t(x * 0.5), y = int32_t(y * 0.5);
  if (modifiers & PF_Mod_SHIFT_KEY) {
    if (std::abs(x) <= std::abs(y))
      x = 0;
    else
      y = 0;
  }
  *dx = x;
  *dy = y;
}

}  // namespace frame
