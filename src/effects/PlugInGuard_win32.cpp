// The guard on Windows: a vectored exception handler that, for a fault on a thread inside a
// guarded call, changes the faulting context to resume in a landing function on the guard's own
// part of the stack, which jumps back to the guard's set-jump point. The handler itself does
// almost nothing, as after a stack overflow it runs on the last page of the stack.
// On 32-bit x86 the code inside the call may register frame-based handlers of its own (a plug-in's
// __try, the system's dialog code reading through a pointer it checks that way): a fault such a
// handler takes is not a crash. There the guard is also a frame-based handler, the oldest of the
// call's, and the vectored one lands only when no newer frame could take the fault.

#include <windows.h>

#include <csignal>
#include <cstdint>
#include <cstring>

#include "effects/PlugInGuard.h"

namespace {

#if defined(__i386__)
// The guard's entry in the thread's list of frame-based handlers (fs:0), on the stack below the
// guard's frame: the layout the system walks.
struct HandlerFrame {
  HandlerFrame* next;
  void* handler;
};

HandlerFrame* NewestHandlerFrame() {
  HandlerFrame* frame;
  __asm__ volatile("movl %%fs:0, %0" : "=r"(frame));
  return frame;
}
#endif

struct Guard {
  void* jump[5];  // __builtin_setjmp's buffer
  PlugInFault fault;
  char* landing;        // where the landing function's stack starts: below the guard's frame
  volatile LONG armed;  // inside the plug-in's call
  DWORD code;
  Guard* outer;
#if defined(__i386__)
  void* handlers;       // the thread's frame-based handler list at the call
  HandlerFrame* frame;  // the guard's own entry in it while the call runs
#endif
};

DWORD gSlot = TLS_OUT_OF_INDEXES;
constexpr DWORD kAborted = 0xE0000ABD;    // our own mark: abort() inside the call
constexpr DWORD kExited = 0xE0000E71;     // ExitProcess of a plug-in (EffectModule_win32.cpp)
constexpr DWORD kCrtExited = 0xE0000E72;  // its C runtime's exit, _exit or _Exit (the same)
// What other compilers' C++ runtimes raise for a throw: a fault only once no handler of the
// plug-in's took it, which only the frame-based guard can tell.
constexpr DWORD kCxxThrow = 0xE06D7363;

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
    case kExited:
    case kCrtExited:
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
    case kExited:
      return "ExitProcess";
    case kCrtExited:
      return "exit";
    case kCxxThrow:
      return "C++ exception";
    default:
      return "floating-point exception";
  }
}

[[noreturn]] void Resume() { __builtin_longjmp(Current()->jump, 1); }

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

// Turns a fault inside the guarded call into the landing; false for what is no fault of it.
bool Catch(Guard* guard, const EXCEPTION_RECORD& record, CONTEXT& context, bool unhandled) {
  const DWORD code = record.ExceptionCode;
  if (guard == nullptr || !guard->armed || !(IsFault(code) || (unhandled && code == kCxxThrow)))
    return false;
  guard->armed = 0;
  guard->code = code;
  guard->fault.instruction = uint64_t(reinterpret_cast<uintptr_t>(record.ExceptionAddress));
  if (code == EXCEPTION_ACCESS_VIOLATION && record.NumberParameters >= 2) {
    const ULONG_PTR operation = record.ExceptionInformation[0];
    guard->fault.access = operation == 0 ? "reading" : operation == 8 ? "executing" : "writing";
    guard->fault.address = uint64_t(record.ExceptionInformation[1]);
  }
  // Resume as if the landing function had been called, its stack 16-byte aligned.
  const uintptr_t top = reinterpret_cast<uintptr_t>(guard->landing) & ~uintptr_t(15);
#if defined(_WIN64)
  context.Rsp = DWORD64(top - 8);
  context.Rip = DWORD64(reinterpret_cast<uintptr_t>(&Resume));
#else
  context.Esp = DWORD(top - 4);
  context.Eip = DWORD(reinterpret_cast<uintptr_t>(&Resume));
#endif
  return true;
}

LONG CALLBACK OnException(EXCEPTION_POINTERS* info) {
  Guard* guard = gSlot != TLS_OUT_OF_INDEXES ? Current() : nullptr;
#if defined(__i386__)
  // A newer frame-based handler sees the fault first; the guard's own frame lands it after.
  if (guard != nullptr && guard->frame != nullptr && NewestHandlerFrame() != guard->frame)
    return EXCEPTION_CONTINUE_SEARCH;
#endif
  return Catch(guard, *info->ExceptionRecord, *info->ContextRecord, false)
             ? EXCEPTION_CONTINUE_EXECUTION
             : EXCEPTION_CONTINUE_SEARCH;
}

#if defined(__i386__)
EXCEPTION_DISPOSITION __cdecl OnFrameException(EXCEPTION_RECORD* record, void* frame,
                                               CONTEXT* context, void*) {
  if (record->ExceptionFlags & (EXCEPTION_UNWINDING | EXCEPTION_EXIT_UNWIND))
    return ExceptionContinueSearch;
  if (!Catch(gSlot != TLS_OUT_OF_INDEXES ? Current() : nullptr, *record, *context, true))
    return ExceptionContinueSearch;
  if (!(record->ExceptionFlags & EXCEPTION_NONCONTINUABLE)) return ExceptionContinueExecution;
  // A throw may not be resumed: the newer frames' handlers unwind (the plug-in's cleanups run),
  // then the guard takes the thread back as from the landing.
  RtlUnwind(frame, nullptr, record, nullptr);
  Resume();
}
#endif

void Install() {
  static const bool installed = [] {
    gSlot = TlsAlloc();
    AddVectoredExceptionHandler(1, OnException);
    return true;
  }();
  (void)installed;
}

// Room on the stack for the handler after an overflow (the system's guarantee): without it the
// system may find no room to report the overflow and end the thread. Absent before Windows
// Vista's, where the handler has the page the overflow freed.
constexpr ULONG kStackRoom = 64 * 1024;
using StackGuaranteeFn = BOOL(WINAPI*)(PULONG);

StackGuaranteeFn StackGuarantee() {
  static const StackGuaranteeFn fn = reinterpret_cast<StackGuaranteeFn>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleA("kernel32.dll"), "SetThreadStackGuarantee")));
  return fn;
}

void EnsureStackRoom() {
  if (StackGuaranteeFn fn = StackGuarantee()) {
    ULONG current = 0;
    if (fn(&current) && current < kStackRoom) {
      ULONG wanted = kStackRoom;
      fn(&wanted);
    }
  }
}

// After an overflow the stack has no guard page left: the next overflow would end the process.
// One goes back a few pages below the current frame, as the C runtime's reset does; from there
// the system moves it down as the stack grows, to the guaranteed room again.
void ResetStackGuard() {
  SYSTEM_INFO system;
  GetSystemInfo(&system);
  const uintptr_t pageSize = system.dwPageSize;
  MEMORY_BASIC_INFORMATION region;
  if (VirtualQuery(&region, &region, sizeof region) == 0) return;
  const uintptr_t base = reinterpret_cast<uintptr_t>(region.AllocationBase);
  const uintptr_t page = (reinterpret_cast<uintptr_t>(&region) & ~(pageSize - 1)) - 4 * pageSize;
  if (page < base + kStackRoom + 2 * pageSize) return;  // no room for a guard above the rest
  DWORD previous = 0;
  VirtualProtect(reinterpret_cast<void*>(page), pageSize, PAGE_READWRITE | PAGE_GUARD, &previous);
}

// Arms the guard for the call alone; its local marks where the landing function's stack may
// start, below the guard's frame. False when a C++ exception ended the call.
__attribute__((noinline)) bool Enter(Guard* guard, void (*call)(void*), void* context) {
  volatile char mark[64];
  mark[0] = 0;
  guard->landing = const_cast<char*>(&mark[0]);
  bool thrown = false;
#if defined(__i386__)
  HandlerFrame frame{NewestHandlerFrame(), reinterpret_cast<void*>(&OnFrameException)};
  __asm__ volatile("movl %0, %%fs:0" : : "r"(&frame) : "memory");
  guard->frame = &frame;
#endif
  guard->armed = 1;
  CatchingPlugInExceptions(call, context, guard->fault, thrown);
  guard->armed = 0;
#if defined(__i386__)
  __asm__ volatile("movl %0, %%fs:0" : : "r"(frame.next) : "memory");
  guard->frame = nullptr;
#endif
  return !thrown;
}

// Ends the guard on every way out of its call: disarmed, the one around it the thread's again,
// abort's action as it was.
struct Scope {
  explicit Scope(Guard& g) : guard(g), abortAction(std::signal(SIGABRT, OnAbort)) {
    guard.outer = Current();
    TlsSetValue(gSlot, &guard);
  }
  ~Scope() {
    guard.armed = 0;
    std::signal(SIGABRT, abortAction);
    TlsSetValue(gSlot, guard.outer);
  }
  Guard& guard;
  void (*const abortAction)(int);
};

}  // namespace

bool RunGuarded(void (*call)(void*), void* context, PlugInFault& fault) {
  Install();
  EnsureStackRoom();
  Guard guard{};
#if defined(__i386__)
  __asm__ volatile("movl %%fs:0, %0" : "=r"(guard.handlers));
#endif
  unsigned int mxcsr = 0;
  unsigned short fpu = 0;
  __asm__ volatile("stmxcsr %0" : "=m"(mxcsr));
  __asm__ volatile("fnstcw %0" : "=m"(fpu));
  {
    Scope scope(guard);
    if (__builtin_setjmp(guard.jump) == 0) {
      if (Enter(&guard, call, context)) return true;
      fault = guard.fault;
      fault.kind = "C++ exception";
      return false;
    }
    // Back from a fault: the plug-in's frames are gone, and so are the handlers they registered.
#if defined(__i386__)
    __asm__ volatile("movl %0, %%fs:0" : : "r"(guard.handlers) : "memory");
#endif
    __asm__ volatile("fnclex\n\tfninit\n\tfldcw %0" : : "m"(fpu));
    __asm__ volatile("ldmxcsr %0" : : "m"(mxcsr));
  }
  if (guard.code == EXCEPTION_STACK_OVERFLOW) ResetStackGuard();
  fault = guard.fault;
  fault.kind = KindOf(guard.code);
  return false;
}
