// TransferModeComposite over graphic ports: the form the program calls. It checks what it can
// from the ports alone, locks them (source for reading, destination for writing), describes the
// locked pixels as XferSurface values and runs TransferModeCompositeSurfaces. Kept in its own
// library so that the compositor itself needs no port system.
#pragma once

#include <cstdint>

#include "graphics/GraphicPort.h"
#include "pixel/xfer/TransferModeComposite.h"

// Four weight or colour bytes; byte i pairs with byte i of a source pixel as stored, so a caller
// lays them out in the source's byte order (32: A, R, G, B; 'BGRA': B, G, R, A).
struct CompositeWeights {
  uint8_t mBytes[4] = {0, 0, 0, 0};
};

// Composites source onto destination within area (clipped to both ports' bounds) under op.
// - op without an operation: returns at once, no port touched, empty handles included.
// - empty source or destination handle: LException 'nilP' (source first), nothing locked.
// - depths that differ, are below 8 bits or are not 32 bits (an 8-bit grey matte, say), or a
//   window port, whose pixels cannot be addressed: LException -1, nothing locked.
// - extraPort is not read. extraValue, weights, opacity, invertSourceAlpha and interrupt are those
//   of TransferModeCompositeSurfaces.
// A paged-out port is paged back in by its lock; the destination's change count rises by one.
void TransferModeComposite(const GrPortPtr& source, const GrPortPtr& extraPort,
                           const GrPortPtr& destination, float opacity, const Rect& area,
                           CompositeWeights weights, int32_t extraValue, uint8_t invertSourceAlpha,
                           EvalInterruptContext* interrupt, CompositeOp op);
