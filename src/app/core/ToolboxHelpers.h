// Small shared helpers: a byte fill and a comparison of two memory blocks.
#pragma once

#include "MacTypes.h"

// Sets count bytes at dst to value. A negative count throws LException -1; 0 writes nothing.
void FillBytes(void* dst, SInt32 count, UInt8 value);
void ZeroBytes(void* dst, SInt32 count);

// True when both handles and their blocks exist, the blocks have the same size and the same bytes.
bool HandlesEqual(Handle a, Handle b);
