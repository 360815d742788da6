// The matte primitives the masked operations share: the bounds of a selection matte, the
// write-back of processed pixels through it, its one-channel sibling, the weighted mix of two
// ports, and the merge of two selection mattes.
//
// Selection mattes are 8-bit grey ports: 0 fully selected, 255 not selected. Where an 8-bit value
// meets a 32-bit pixel it stands for the intensity 255 - value.
//
// Area rule of the write-backs: every rectangle is trimmed against its own port; the largest trim
// on each side applies to all of them, the size comes from the source rectangle, and nothing is
// done when a rectangle lies wholly outside its port or the area is empty.
#pragma once

#include "graphics/GraphicPort.h"

// The smallest rectangle of the matte's pixels at or below the threshold, in the port's
// coordinates, right and bottom exclusive. None: top = left = 32767, bottom = right = -32766
// (offset by the bounds' origin), which the write-backs treat as empty.
Rect GetMaskBounds(const GrPortPtr& matte, SInt32 threshold);

// The source written into the destination through the matte (8 or 32 bits each): bytes 0 to 2
// of a 32-bit destination (byte 3 kept), or the 8-bit value. Without a matte the weight is byte 3
// of a 32-bit source and 0 (source taken) for an 8-bit one. Null rectangles mean whole bounds.
// LException -1 for a port under 8 bits once the area is not empty.
void ApplyFilterThroughMask(const GrPortPtr& source, const GrPortPtr& matte,
                            const GrPortPtr& destination, const Rect* sourceRect,
                            const Rect* matteRect, const Rect* destinationRect);

// One byte (0 to 3) of a 32-bit source into that byte of a 32-bit destination, or into an 8-bit
// one, through an 8-bit matte. 'nilP' without a matte; LException -1 for other depths.
void BlendThroughMask(const GrPortPtr& source, const GrPortPtr& matte, const GrPortPtr& destination,
                      const Rect* sourceRect, const Rect* matteRect, const Rect* destinationRect,
                      SInt32 byteOffset);

// The over port laid onto the under port by p = weight >> 8 (0 to 255): 32-bit bytes (u p + o
// (255 - p)) >> 8 (o itself when p is 0), the destination's bits under the protect mask kept;
// 8-bit values mixed as intensities (255 - value), rounded up by 255 / 256. The three ports are of
// one depth, 8 or 32, else nothing is done; the destination may be the over port. The under
// rectangle gives the size.
void MixPortsByWeight(const GrPortPtr& under, const GrPortPtr& over, const GrPortPtr& destination,
                      const Rect* underRect, const Rect* overRect, const Rect* destinationRect,
                      UInt32 protectMask, SInt32 weight);

// Merges the new matte with the previous one by strength (255 - value): mode 4 adds, 5
// subtracts. 'nilP' for an empty handle; LException -1 for mattes of another size or row bytes,
// or another mode, before any pixel changes.
void CombineMasks(const GrPortPtr& previous, const GrPortPtr& fresh, SInt16 mode);
