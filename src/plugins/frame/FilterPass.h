// What the classic filters' passes share beyond the frame: the module-wide in-data pointer, the
// error record of the passes, the channel sets as byte masks and the byte addressing of a world.
// The About text, global set-up, parameters and the blend with the original are the frame's own
// (EffectFrame.h), as for every effect.
#pragma once

#include "platform/pfsdk/PFInterface.h"
#include "plugins/frame/EffectFrame.h"

#include <cstdint>

namespace classic {

// The filters are written against the frame's names.
using namespace ::frame;

// The in-data block of the command being answered. Set at the start of every render and read by
// the routines below it whenever they call the host; the host calls from one thread only.
extern PF_InData* gInData;

// The record every pass receives: the abort result that stopped it (0 = none) and the in-data
// block through which it polls.
struct FilterStatus {
  PF_Err error;
  PF_InData* in_data;
};

// Polls the host's abort; stores the result in the record and answers whether it was nonzero.
inline bool CheckAbort(FilterStatus& status) {
  status.error = status.in_data->inter.abort(status.in_data->effect_ref);
  return status.error != PF_Err_NONE;
}

// Pixel bytes, as the interface orders them.
enum : int { kAlpha = 0, kRed = 1, kGreen = 2, kBlue = 3 };

// Channel sets as masks of pixel bytes (bit i = byte i computed).
enum : unsigned {
  kSetRGB = 0xE,
  kSetRGBA = 0xF,
  kSetRed = 1u << kRed,
  kSetGreen = 1u << kGreen,
  kSetBlue = 1u << kBlue,
  kSetAlpha = 1u << kAlpha
};

// The six-item channel popup (frame::kChannels6), values 1 to 6; any other value takes RGBA.
unsigned ChannelSetFromPopup(int32_t value);

// Rectangles are half-open, top and left included.
inline PF_Rect MakeRect(int top, int left, int bottom, int right) {
  return PF_Rect{int16_t(top), int16_t(left), int16_t(bottom), int16_t(right)};
}

// The pixel's bytes, indexed by kAlpha ... kBlue.
inline uint8_t* BytesAt(const PF_EffectWorld& world, int x, int y) {
  return reinterpret_cast<uint8_t*>(world.data) + intptr_t(y) * world.rowbytes + intptr_t(x) * 4;
}

}  // namespace classic
