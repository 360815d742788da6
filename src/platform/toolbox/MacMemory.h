// Handles and pointers. A handle is the address of a master pointer, so a block can be resized
// without invalidating the handle (only the master pointer moves).
#pragma once

#include "platform/toolbox/MacTypes.h"

Handle NewHandle(Size byteCount);
Handle NewHandleClear(Size byteCount);
void DisposeHandle(Handle h);
Size GetHandleSize(Handle h);  // 0 with MemError nilHandleErr for a null handle
void SetHandleSize(Handle h,
                   Size newSize);  // keeps the leading bytes; MemError memFullErr on failure
void HLock(Handle h);
void HUnlock(Handle h);
SInt8 HGetState(Handle h);  // bit 7 locked, bit 5 resource
void HSetState(Handle h, SInt8 flags);
OSErr MemError();  // result of the last memory call
OSErr PtrToHand(const void* src, Handle* dst, Size size);
OSErr HandToHand(Handle* h);  // replaces *h with a copy of itself

Ptr NewPtr(Size byteCount);
Ptr NewPtrClear(Size byteCount);
void DisposePtr(Ptr p);
Size GetPtrSize(Ptr p);

void BlockMove(const void* src, void* dst, Size byteCount);  // overlap allowed
void BlockMoveData(const void* src, void* dst, Size byteCount);

// Test hook: makes every allocation of more than limit bytes fail (negative: no limit).
void SetMemoryFailureLimitForTesting(Size limit);
