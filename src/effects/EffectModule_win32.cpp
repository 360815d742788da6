#include "effects/EffectModule.h"

#include <windows.h>

namespace {

// A plug-in that calls ExitProcess would end the program with the user's work: its own imports of
// it are bent to raise this exception instead, which the plug-in guard takes as a crash of the
// call it is in, and the program's last-resort handler (a thread of the plug-in's own) as a fault.
constexpr DWORD kPlugInExited = 0xE0000E71;

void WINAPI PlugInExitProcess(UINT code) {
  const ULONG_PTR argument = code;
  for (;;) RaiseException(kPlugInExited, 0, 1, &argument);  // no handler may go on past it
}

// The module's import thunks of kernel32's ExitProcess, pointed at PlugInExitProcess.
void BendExitProcess(HMODULE module) {
  auto* base = reinterpret_cast<BYTE*>(module);
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  if (dos->e_magic != IMAGE_DOS_SIGNATURE) return;
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  if (nt->Signature != IMAGE_NT_SIGNATURE) return;
  const IMAGE_DATA_DIRECTORY& imports =
      nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  if (imports.VirtualAddress == 0 || imports.Size == 0) return;
  const FARPROC real = GetProcAddress(GetModuleHandleA("kernel32.dll"), "ExitProcess");
  for (auto* d = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
       d->Name != 0; ++d) {
    if (lstrcmpiA(reinterpret_cast<const char*>(base + d->Name), "kernel32.dll") != 0) continue;
    for (auto* thunk = reinterpret_cast<IMAGE_THUNK_DATA*>(base + d->FirstThunk);
         thunk->u1.Function != 0; ++thunk) {
      if (reinterpret_cast<FARPROC>(thunk->u1.Function) != real) continue;
      DWORD previous = 0;
      if (!VirtualProtect(&thunk->u1.Function, sizeof thunk->u1.Function, PAGE_READWRITE,
                          &previous))
        continue;
      thunk->u1.Function = reinterpret_cast<ULONG_PTR>(&PlugInExitProcess);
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
