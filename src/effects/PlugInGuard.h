// A call into a plug-in's code that survives the plug-in's crash: an access violation, a stack
// overflow, an illegal instruction, a division by zero or an abort inside the call ends the call
// instead of the program, and says what happened. The thread's stack is usable again afterwards
// (after an overflow its guard page is set back), and the floating-point state is as it was.
//
// Nothing the plug-in's frames held is undone: its memory and any lock taken in a host callback
// it was inside are left, so the plug-in must never be called again after a fault.
#pragma once

#include <cstdint>
#include <string>

struct PlugInFault {
  const char* kind = "";     // "access violation", "stack overflow", ...
  const char* access = "";   // for an access violation: "reading", "writing" or "executing"
  uint64_t address = 0;      // the address accessed, for an access violation
  uint64_t instruction = 0;  // where the fault happened, 0 when unknown
};

// Runs call(context) under the guard. True when it returned; false when a fault ended it, with
// `fault` filled. Guards nest; each thread has its own.
bool RunGuarded(void (*call)(void*), void* context, PlugInFault& fault);

// "access violation writing 0x00000010 at 0x6c1c10f3", "stack overflow", "abort".
std::string DescribePlugInFault(const PlugInFault& fault);
