// What the text effects do with the engine's coverage mask: colour it into a world, and lay one
// world over another with the host's transfer_rect.
#pragma once

#include "platform/pfsdk/PFInterface.h"

#include <cstdint>

namespace text {

// Every pixel of the mask's size in dest (rowBytes per row, 4 bytes a pixel): alpha = coverage
// and the colour's red, green and blue where the coverage is not 0, all zero where it is. The
// colour's own alpha is not used.
void ColorizeCoverage(const uint8_t* coverage, int32_t width, int32_t height, PF_Pixel color,
                      void* dest, int32_t rowBytes);

// The popup's transfer modes: normal, darker, lighter, add, difference, multiply, screen.
PF_XferMode TransferMode(int32_t modeIndex);

// source over dest at (0, 0) with the host's transfer_rect in the mode of modeIndex (1-based) at
// opacity percent; straight alpha, no mask. Its result is not looked at.
void TransferWorld(PF_InData* in_data, int32_t modeIndex, float opacity, PF_EffectWorld* dest,
                   PF_EffectWorld* source);

}  // namespace text
