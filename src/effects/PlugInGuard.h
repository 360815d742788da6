// A call into a plug-in's code that survives the plug-in's crash: an access violation, a stack
// overflow, an illegal instruction, a division by zero, an abort or a C++ exception out of the
// call ends the call instead of the program, and says what happened. The thread's stack is usable
// again afterwards (after an overflow its guard page is set back), and the floating-point state is
// as it was.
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
  std::string what;          // for a C++ exception: its own words, when it has any
};

// Runs call(context) under the guard. True when it returned; false when a fault ended it, with
// `fault` filled. Guards nest; each thread has its own, and every way out of a guard, an
// exception's too, disarms it and makes the one around it the thread's again.
bool RunGuarded(void (*call)(void*), void* context, PlugInFault& fault);

// "access violation writing 0x00000010 at 0x6c1c10f3", "stack overflow", "abort",
// "C++ exception \"bad allocation\"".
std::string DescribePlugInFault(const PlugInFault& fault);

// The guards' own: call(context) with any C++ exception out of it caught, its words (for a
// standard one) in fault.what; thrown says whether one came.
void CatchingPlugInExceptions(void (*call)(void*), void* context, PlugInFault& fault, bool& thrown);
