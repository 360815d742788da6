#include "effects/PlugInGuard.h"

#include <cinttypes>
#include <cstdio>
#include <exception>
#if defined(__GLIBCXX__) && !defined(_WIN32)
#include <cxxabi.h>
#endif

std::string DescribePlugInFault(const PlugInFault& fault) {
  // Addresses in the width of a 32-bit program unless they need more.
  auto hex = [](uint64_t value) {
    char text[24];
    std::snprintf(text, sizeof text, value > 0xFFFFFFFFu ? "0x%016" PRIX64 : "0x%08" PRIX64, value);
    return std::string(text);
  };
  std::string text = fault.kind;
  if (fault.access[0] != 0) text += std::string(" ") + fault.access + " " + hex(fault.address);
  if (fault.instruction != 0) text += " at " + hex(fault.instruction);
  if (!fault.what.empty()) text += " \"" + fault.what.substr(0, 100) + "\"";
  return text;
}

void CatchingPlugInExceptions(void (*call)(void*), void* context, PlugInFault& fault,
                              bool& thrown) {
  thrown = false;
  try {
    call(context);
  } catch (const std::exception& e) {
    thrown = true;
    fault.what = e.what() != nullptr ? e.what() : "";
#if defined(__GLIBCXX__) && !defined(_WIN32)
  } catch (abi::__forced_unwind&) {
    throw;  // a thread's cancellation goes on; the guard's scope still ends
#endif
  } catch (...) {
    thrown = true;
  }
}

#ifndef _WIN32
// The guard on host: handlers of the fault signals, on a stack of their own so that an overflow
// is caught too, jump back to the guard of the thread that faulted; a signal outside any guard
// goes to the handler that was there before.

#include <pthread.h>
#include <setjmp.h>
#include <signal.h>

#include <cstring>
#include <memory>
#include <mutex>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

namespace {

struct Guard {
  sigjmp_buf jump;
  PlugInFault fault;
  volatile sig_atomic_t armed = 0;
  Guard* outer = nullptr;
};

thread_local Guard* tGuard = nullptr;
thread_local std::unique_ptr<char[]> tSignalStack;
thread_local char* tStackLow = nullptr;  // the thread's stack: its lowest address

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
struct sigaction gPrevious[NSIG];

const char* KindOf(int signal, const siginfo_t* info) {
  switch (signal) {
    case SIGSEGV:
    case SIGBUS: {
      // A fault within a little of the stack's end is its overflow.
      const char* at = static_cast<const char*>(info->si_addr);
      if (tStackLow != nullptr && at < tStackLow + 65536 && at >= tStackLow - (1 << 20))
        return "stack overflow";
      return "access violation";
    }
    case SIGILL:
      return "illegal instruction";
    case SIGFPE:
      return info->si_code == FPE_INTDIV || info->si_code == FPE_FLTDIV
                 ? "division by zero"
                 : "floating-point exception";
    default:
      return "abort";
  }
}

void OnSignal(int signal, siginfo_t* info, void* context) {
  Guard* guard = tGuard;
  if (guard != nullptr && guard->armed) {
    guard->armed = 0;
    guard->fault.kind = KindOf(signal, info);
    if (signal == SIGSEGV || signal == SIGBUS) {
      if (guard->fault.kind[0] == 'a') {
        guard->fault.access = "accessing";
        guard->fault.address = uint64_t(reinterpret_cast<uintptr_t>(info->si_addr));
      }
    }
    siglongjmp(guard->jump, 1);
  }
  const struct sigaction& previous = gPrevious[signal];
  if ((previous.sa_flags & SA_SIGINFO) && previous.sa_sigaction != nullptr) {
    previous.sa_sigaction(signal, info, context);
  } else if (previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN) {
    previous.sa_handler(signal);
  } else {
    // As before: the fault happens again when this returns, or abort goes on, with the
    // system's own action.
    sigaction(signal, &previous, nullptr);
  }
}

void Install() {
  static std::once_flag once;
  std::call_once(once, [] {
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_sigaction = OnSignal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_NODEFER;
    sigemptyset(&action.sa_mask);
    for (int signal : kSignals) sigaction(signal, &action, &gPrevious[signal]);
  });
  if (!tSignalStack) {
    stack_t existing;
    if (sigaltstack(nullptr, &existing) == 0 && (existing.ss_flags & SS_DISABLE)) {
      constexpr size_t kSize = 1 << 16;
      tSignalStack.reset(new char[kSize]);
      stack_t stack{};
      stack.ss_sp = tSignalStack.get();
      stack.ss_size = kSize;
      sigaltstack(&stack, nullptr);
    } else {
      tSignalStack.reset(new char[1]);  // the thread has one already
    }
    pthread_attr_t attributes;
    if (pthread_getattr_np(pthread_self(), &attributes) == 0) {
      void* low = nullptr;
      size_t size = 0;
      if (pthread_attr_getstack(&attributes, &low, &size) == 0) tStackLow = static_cast<char*>(low);
      pthread_attr_destroy(&attributes);
    }
  }
}

// Ends the guard on every way out of its call: disarmed, the one around it the thread's again.
struct Scope {
  explicit Scope(Guard& g) : guard(g) {
    guard.outer = tGuard;
    tGuard = &guard;
  }
  ~Scope() {
    guard.armed = 0;
    tGuard = guard.outer;
  }
  Guard& guard;
};

__attribute__((noinline)) bool Enter(Guard* guard, void (*call)(void*), void* context) {
  bool thrown = false;
  guard->armed = 1;
  CatchingPlugInExceptions(call, context, guard->fault, thrown);
  guard->armed = 0;
  return !thrown;
}

}  // namespace

bool RunGuarded(void (*call)(void*), void* context, PlugInFault& fault) {
  Install();
  Guard guard;
  {
    Scope scope(guard);
    if (sigsetjmp(guard.jump, 1) == 0) {
      if (Enter(&guard, call, context)) return true;
      fault = guard.fault;
      fault.kind = "C++ exception";
      return false;
    }
  }
#if defined(__SANITIZE_ADDRESS__)
  // The jump left the plug-in's frames poisoned below this one.
  char here = 0;
  if (tStackLow != nullptr && &here > tStackLow + 4096)
    __asan_unpoison_memory_region(tStackLow + 4096, size_t(&here - (tStackLow + 4096)));
#endif
  fault = guard.fault;
  return false;
}
#endif
