// The guard on Windows: a vectored exception handler that, for a fault on a thread inside a
// guarded call, changes the faulting context to resume in a landing function on the guard's own
// part of the stack, which jumps back to the guard's set-jump point. The handler itself does
// almost nothing, as after a stack overflow it runs on the last page of the stack.

#include <windows.h>

#include <csignal>
#include <cstdint>
#include <cstring>

#include "effects/PlugInGuard.h"

namespace {

struct Guard {
  void* jump[5];  // __builtin_setjmp's buffer
  PlugInFault fault;
  char* landing;        // where the landing function's stack starts: below the guard's frame
  volatile LONG armed;  // inside the plug-in's call
  DWORD code;
  Guard* outer;
#if defined(__i386__)
  void* handlers;  // the thread's frame-based handler list at the call
#endif
};

DWORD gSlot = TLS_OUT_OF_INDEXES;
constexpr DWORD kAborted = 0xE0000ABD;  // our own mark: abort() inside the call

Guard* Current() { return static_cast<Guard*>(TlsGetValue(gSlot)); }

bool IsFault(DWORD code) {
  switch (code) {
    case EXCEPTION_ACCESS_VIOLATION:
    case EXCEPTION_STACK_OVERFLOW:
    case EXCEPTION_ILLEGAL_INSTRUCTION:
    case EXCEPTION_PRIV_INSTRUCTION:
    case EXCEPTION_INT_DIVIDE_BY_ZERO:
    case EXCEPTION_INT_OVERFLOW:
    case EXCEPTION_ARRAY_BOUNDS_EXCEEDED:
    case EXCEPTION_DATATYPE_MISALIGNMENT:
    case EXCEPTION_IN_PAGE_ERROR:
    case EXCEPTION_BREAKPOINT:
    case EXCEPTION_FLT_DIVIDE_BY_ZERO:
    case EXCEPTION_FLT_INVALID_OPERATION:
    case EXCEPTION_FLT_OVERFLOW:
    case EXCEPTION_FLT_UNDERFLOW:
    case EXCEPTION_FLT_INEXACT_RESULT:
    case EXCEPTION_FLT_DENORMAL_OPERAND:
    case EXCEPTION_FLT_STACK_CHECK:
      return true;
    default:
      return false;
  }
}

const char* KindOf(DWORD code) {
  switch (code) {
    case EXCEPTION_ACCESS_VIOLATION:
      return "access violation";
    case EXCEPTION_STACK_OVERFLOW:
      return "stack overflow";
    case EXCEPTION_ILLEGAL_INSTRUCTION:
    case EXCEPTION_PRIV_INSTRUCTION:
      return "illegal instruction";
    case EXCEPTION_INT_DIVIDE_BY_ZERO:
    case EXCEPTION_FLT_DIVIDE_BY_ZERO:
      return "division by zero";
    case EXCEPTION_INT_OVERFLOW:
      return "integer overflow";
    case EXCEPTION_ARRAY_BOUNDS_EXCEEDED:
      return "array bounds exceeded";
    case EXCEPTION_DATATYPE_MISALIGNMENT:
      return "misaligned data";
    case EXCEPTION_IN_PAGE_ERROR:
      return "page not readable";
    case EXCEPTION_BREAKPOINT:
      return "breakpoint";
    case kAborted:
      return "abort";
    default:
      return "floating-point exception";
  }
}

[[noreturn]] void Land() { __builtin_longjmp(Current()->jump, 1); }

// abort() in a plug-in that shares the C runtime raises SIGABRT on the calling thread.
void OnAbort(int) {
  Guard* guard = Current();
  if (guard == nullptr || !guard->armed) {
    std::signal(SIGABRT, SIG_DFL);
    return;  // abort goes on as it would have
  }
  guard->armed = 0;
  guard->code = kAborted;
  __builtin_longjmp(guard->jump, 1);
}

LONG CALLBACK OnException(EXCEPTION_POINTERS* info) {
  Guard* guard = gSlot != TLS_OUT_OF_INDEXES ? Current() : nullptr;
  const DWORD code = info->ExceptionRecord->ExceptionCode;
  if (guard == nullptr || !guard->armed || !IsFault(code)) return EXCEPTION_CONTINUE_SEARCH;
  guard->armed = 0;
  guard->code = code;
  const EXCEPTION_RECORD& record = *info->ExceptionRecord;
  guard->fault.instruction = uint64_t(reinterpret_cast<uintptr_t>(record.ExceptionAddress));
  if (code == EXCEPTION_ACCESS_VIOLATION && record.NumberParameters >= 2) {
    const ULONG_PTR operation = record.ExceptionInformation[0];
    guard->fault.access = operation == 0 ? "reading" : operation == 8 ? "executing" : "writing";
    guard->fault.address = uint64_t(record.ExceptionInformation[1]);
  }
  // Resume as if the landing function had been called, its stack 16-byte aligned.
  const uintptr_t top = reinterpret_cast<uintptr_t>(guard->landing) & ~uintptr_t(15);
#if defined(_WIN64)
  info->ContextRecord->Rsp = DWORD64(top - 8);
  info->ContextRecord->Rip = DWORD64(reinterpret_cast<uintptr_t>(&Land));
#else
  info->ContextRecord->Esp = DWORD(top - 4);
  info->ContextRecord->Eip = DWORD(reinterpret_cast<uintptr_t>(&Land));
#endif
  return EXCEPTION_CONTINUE_EXECUTION;
}

void Install() {
  static const bool installed = [] {
    gSlot = TlsAlloc();
    AddVectoredExceptionHandler(1, OnException);
    return true;
  }();
  (void)installed;
}

// Puts the guard page back on the stack after an overflow used it up, as the system had it: on
// the lowest committed page, so the next overflow is caught again instead of ending the process.
void ResetStackGuard() {
  MEMORY_BASIC_INFORMATION region;
  if (VirtualQuery(&region, &region, sizeof region) == 0) return;
  char* const base = static_cast<char*>(region.AllocationBase);
  SYSTEM_INFO system;
  GetSystemInfo(&system);
  for (char* at = base; VirtualQuery(at, &region, sizeof region) != 0;
       at = static_cast<char*>(region.BaseAddress) + region.RegionSize) {
    if (region.AllocationBase != base) return;
    if (region.State != MEM_COMMIT) continue;
    if (region.Protect & PAGE_GUARD) return;  // still there
    // Never the page in use now.
    char* page = static_cast<char*>(region.BaseAddress);
    if (reinterpret_cast<char*>(&region) - page < ptrdiff_t(2 * system.dwPageSize)) return;
    DWORD previous = 0;
    VirtualProtect(page, system.dwPageSize, PAGE_READWRITE | PAGE_GUARD, &previous);
    return;
  }
}

// Arms the guard for the call alone; its local marks where the landing function's stack may
// start, below the guard's frame.
__attribute__((noinline)) void Enter(Guard* guard, void (*call)(void*), void* context) {
  volatile char mark[64];
  mark[0] = 0;
  guard->landing = const_cast<char*>(&mark[0]);
  guard->armed = 1;
  call(context);
  guard->armed = 0;
}

}  // namespace

bool RunGuarded(void (*call)(void*), void* context, PlugInFault& fault) {
  Install();
  Guard guard{};
  guard.outer = Current();
#if defined(__i386__)
  guard.handlers = reinterpret_cast<NT_TIB*>(NtCurrentTeb())->ExceptionList;
#endif
  unsigned int mxcsr = 0;
  unsigned short fpu = 0;
  __asm__ volatile("stmxcsr %0" : "=m"(mxcsr));
  __asm__ volatile("fnstcw %0" : "=m"(fpu));
  TlsSetValue(gSlot, &guard);
  void (*const abortAction)(int) = std::signal(SIGABRT, OnAbort);
  if (__builtin_setjmp(guard.jump) == 0) {
    Enter(&guard, call, context);
    std::signal(SIGABRT, abortAction);
    TlsSetValue(gSlot, guard.outer);
    return true;
  }
  std::signal(SIGABRT, abortAction);
  // Back from a fault: the plug-in's frames are gone, and so are the handlers they registered.
#if defined(__i386__)
  reinterpret_cast<NT_TIB*>(NtCurrentTeb())->ExceptionList =
      static_cast<EXCEPTION_REGISTRATION_RECORD*>(guard.handlers);
#endif
  __asm__ volatile("fnclex\n\tfninit\n\tfldcw %0" : : "m"(fpu));
  __asm__ volatile("ldmxcsr %0" : : "m"(mxcsr));
  TlsSetValue(gSlot, guard.outer);
  if (guard.code == EXCEPTION_STACK_OVERFLOW) ResetStackGuard();
  fault = guard.fault;
  fault.kind = KindOf(guard.code);
  return false;
}
