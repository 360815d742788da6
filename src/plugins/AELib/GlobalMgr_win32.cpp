// The plug-in module's own resources, windows and ticks.
#include "plugins/AELib/GlobalMgr.h"

#include "plugins/AELib/AEPlugin.h"

#include <windows.h>

extern "C" PF_Err PF_CALL EffectMain(PF_Cmd, PF_InData*, PF_OutData*, PF_ParamList, PF_EffectWorld*,
                                     void*);

namespace aelib::platform {

namespace {
constexpr const char* kUnit = "AELib/GlobalMgr";
HMODULE gModule = nullptr;
}  // namespace

void* ModuleHandle() {
  if (gModule) return gModule;
  MEMORY_BASIC_INFORMATION info{};
  const SIZE_T got = VirtualQuery(reinterpret_cast<const void*>(&EffectMain), &info, sizeof info);
  FrameworkAssert(got != 0, __LINE__, kUnit);
  char path[257] = "";
  const DWORD n = GetModuleFileNameA(static_cast<HMODULE>(info.AllocationBase), path, 256);
  FrameworkAssert(n != 0, __LINE__, kUnit);
  gModule = GetModuleHandleA(path);
  FrameworkAssert(gModule != nullptr, __LINE__, kUnit);
  return gModule;
}

bool OwnPiPL(const uint8_t*& bytes, size_t& size) {
  HMODULE module = static_cast<HMODULE>(ModuleHandle());
  HRSRC res = FindResourceA(module, "#16000", "PIPL");
  if (!res) return false;
  HGLOBAL loaded = LoadResource(module, res);
  FrameworkAssert(loaded != nullptr, __LINE__, kUnit);
  bytes = static_cast<const uint8_t*>(LockResource(loaded));
  size = SizeofResource(module, res);
  FrameworkAssert(bytes != nullptr, __LINE__, kUnit);
  return true;
}

void* WindowOfDC(void* dc) { return dc ? WindowFromDC(static_cast<HDC>(dc)) : nullptr; }
void Beep() { MessageBeep(MB_ICONEXCLAMATION); }
uint32_t Ticks() { return GetTickCount(); }

}  // namespace aelib::platform
