// ResampleBlit over graphic ports: the form the program calls. Refusals that need no pixels come
// first, from the ports' records alone, so that a call which draws nothing or throws leaves both
// ports unlocked (and a paged-out port on disk). Then it locks the source for reading and the
// destination for writing, describes the locked pixels as ResampleSurface values and runs the
// surface form. Kept in its own library so that the engine itself needs no port system.
#pragma once

#include <cstdint>

#include "graphics/GraphicPort.h"
#include "pixel/resample/ResampleBlit.h"

// Parameters and results as the surface form, and before anything is locked:
// - an empty handle: LException 'nilP' from the handle (source first);
// - 201, 204 and codes without a rule of their own: a port that is not 32 bits deep in format 32
//   or 'BGRA' ends the call silently (a grey source with an empty destination included); the
//   other operations end it silently for a port that is not 32 bits deep;
// - a window port, whose pixels cannot be addressed: LException -1;
// - clipRect null or empty, matrices null with matrixCount above 0, or a matrix the set-up
//   refuses: LException -2 ('nilP' for the null matrices), as the surface form;
// - clipRect missing the destination's bounds: nothing drawn, nothing thrown, even for a
//   singular matrix.
// A paged-out port is paged back in by its lock; the destination's change count rises by one.
void ResampleBlit(const GrPortPtr& srcPort, const GrPortPtr& dstPort, int32_t samplerKind,
                  const Matrix3x3d* matrices, uint32_t matrixCount, const Rect* clipRect,
                  uint32_t opacity, uint32_t reserved1, uint32_t outsidePixel, uint32_t reserved2,
                  ResampleInterrupt* interruptContext, int32_t blurMode, double blurQuality,
                  CompositeOp op);
