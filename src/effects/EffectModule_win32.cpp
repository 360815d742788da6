#include "effects/EffectModule.h"

#include <windows.h>

#include <algorithm>
#include <vector>

namespace {

// A plug-in that calls ExitProcess, or its C runtime's exit, _exit or _Exit (which end in the
// runtime's own ExitProcess, out of reach of the plug-in's imports), would end the program with the
// user's work: its own imports of them are bent to raise these exceptions instead, which the
// plug-in guard takes as a crash of the call it is in, and the program's last-resort handler (a
// thread of the plug-in's own) as a fault.
constexpr DWORD kPlugInExited = 0xE0000E71;
constexpr DWORD kPlugInCrtExited = 0xE0000E72;

void WINAPI PlugInExitProcess(UINT code) {
  const ULONG_PTR argument = code;
  for (;;) RaiseException(kPlugInExited, 0, 1, &argument);  // no handler may go on past it
}

void __cdecl PlugInCrtExit(int code) {
  const ULONG_PTR argument = ULONG_PTR(code);
  for (;;) RaiseException(kPlugInCrtExited, 0, 1, &argument);
}

struct Bent {
  FARPROC real;
  ULONG_PTR instead;
};

// What a plug-in's imports may end the process through, as loaded in this one.
std::vector<Bent> EndsOfTheProcess() {
  std::vector<Bent> bent;
  if (HMODULE kernel = GetModuleHandleA("kernel32.dll"))
    if (FARPROC real = GetProcAddress(kernel, "ExitProcess"))
      bent.push_back({real, reinterpret_cast<ULONG_PTR>(&PlugInExitProcess)});
  // The runtimes a plug-in's C library imports (the universal one through its api-ms-win-crt
  // forwarders, whose thunks hold the forwarded address).
  for (const char* runtime : {"msvcrt.dll", "ucrtbase.dll"}) {
    HMODULE crt = GetModuleHandleA(runtime);
    if (crt == nullptr) continue;
    for (const char* name : {"exit", "_exit", "_Exit", "quick_exit"})
      if (FARPROC real = GetProcAddress(crt, name))
        bent.push_back({real, reinterpret_cast<ULONG_PTR>(&PlugInCrtExit)});
  }
  return bent;
}

// The module's import thunks of those, pointed at ours.
void BendExitProcess(HMODULE module) {
  auto* base = reinterpret_cast<BYTE*>(module);
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  if (dos->e_magic != IMAGE_DOS_SIGNATURE) return;
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  if (nt->Signature != IMAGE_NT_SIGNATURE) return;
  const IMAGE_DATA_DIRECTORY& imports =
      nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  if (imports.VirtualAddress == 0 || imports.Size == 0) return;
  const std::vector<Bent> ends = EndsOfTheProcess();
  for (auto* d = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
       d->Name != 0; ++d) {
    for (auto* thunk = reinterpret_cast<IMAGE_THUNK_DATA*>(base + d->FirstThunk);
         thunk->u1.Function != 0; ++thunk) {
      const FARPROC at = reinterpret_cast<FARPROC>(thunk->u1.Function);
      const auto end =
          std::find_if(ends.begin(), ends.end(), [&](const Bent& b) { return b.real == at; });
      if (end == ends.end()) continue;
      DWORD previous = 0;
      if (!VirtualProtect(&thunk->u1.Function, sizeof thunk->u1.Function, PAGE_READWRITE,
                          &previous))
        continue;
      thunk->u1.Function = end->instead;
      VirtualProtect(&thunk->u1.Function, sizeof thunk->u1.Function, previous, &previous);
    }
  }
}

}  // namespace

int LoadEffectModule(const std::string& path, const std::string& entryName, PF_EffectEntry& entry,
                     std::string& why) {
  entry = nullptr;
  const UINT previous = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  HMODULE module = LoadLibraryA(path.c_str());
  const DWORD error = module == nullptr ? GetLastError() : 0;
  SetErrorMode(previous);
  if (module == nullptr) {
    why = "effect plug-in " + path + ": the library does not load (system error " +
          std::to_string(error) + ")";
    return kEffectModuleNotLoaded;
  }
  BendExitProcess(module);
  // Never freed: a node's plug-in may be called again at any time.
  FARPROC found = GetProcAddress(module, entryName.c_str());
  if (found == nullptr) {
    why = "effect plug-in " + path + ": no entry point \"" + entryName + "\"";
    return kEffectModuleNoEntry;
  }
  entry = reinterpret_cast<PF_EffectEntry>(reinterpret_cast<void*>(found));
  return 0;
}
