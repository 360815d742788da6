// TransformBlit over graphic ports: the form the program calls. Ports in the engine's three
// formats are locked (source for reading, destination for writing), described as
// TransformSurface values and handed to the surface form. Any other format on either side, and a
// copy mode that the engine leaves to the Toolbox, is copied by CopyBits between the ports' own
// bit maps with the destination current and drawing black on white. Kept in its own library so
// that the engine itself needs no port system.
#pragma once

#include "graphics/GraphicPort.h"
#include "pixel/warp/TransformBlit.h"

// Parameters as the surface form; the rectangles are read, never changed.
// - an empty handle: LException 'nilP' from the handle, source first (also when both are empty);
//   a null rectangle: 'nilP'; nothing is locked.
// - an operation with no instance for the format pair (223 with a grey side): nothing drawn,
//   nothing locked.
// - the Toolbox copy (a format outside the engine's on either side, whatever the operation, or a
//   copy mode other than 0 and 9): a copy mode outside 0 to 10 throws -1 from CopyModeToQDMode
//   after the locks are taken; the colours, locks and current port are restored as it passes.
// - a window port on the engine's pixel paths, whose pixels cannot be addressed: LException -1,
//   nothing locked.
// Whatever the surface form throws passes through. A paged-out port is paged back in by its lock;
// the destination's change count rises by one.
void TransformBlit(const GrPortPtr& srcPort, const GrPortPtr& dstPort, const Rect* srcRect,
                   const Rect* dstRect, TransformCopyMode copyMode, CompositeOp op);

// This engine as the port copy takes it (PortCopyEngine, GraphicPort.h): the form above with the
// copy's rectangles, mode and operation. Callers above this layer hand it to GraphicPort::CopyTo.
void TransformBlitEngine(const GrPortPtr& src, const GrPortPtr& dst, const Rect& srcRect,
                         const Rect& dstRect, CopyMode mode, SInt32 operation);

// Takes a colour that a 32-bit port's pixels were matted with back out, by each pixel's alpha
// (operation 223). Empty port: 'nilP'; another depth: -1.
void CompositeWithColor(const GrPortPtr& port, const RGBColor& color);
