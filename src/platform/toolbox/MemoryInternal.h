// Hooks between the memory layer and the resource layer; not for use above the layer.
#pragma once

#include "platform/toolbox/MacTypes.h"

enum : SInt8 { kHandleLockedBit = SInt8(0x80), kHandleResourceBit = 0x20 };

// Called by DisposeHandle for a handle whose resource bit is set, before the block goes, so the
// resource map (Resources.cpp) forgets it.
void ForgetDisposedResource(Handle h);

// Sets or clears the resource bit without touching the other state bits.
void SetHandleResourceBit(Handle h, bool isResource);
