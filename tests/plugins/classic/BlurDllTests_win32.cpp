// The Blur DLL's own workers, loaded from bin/Plug-ins/ under Wine, beside the same plug-in linked
// into this program. A program of its own: no other plug-in DLL in the process starts workers of
// its own, so the process's threads count the DLL's.
#include <gtest/gtest.h>
#include <windows.h>

#include <tlhelp32.h>  // after windows.h, whose types it uses

#include "pixel/common/RowBands.h"
#include "tests/plugins/host/PluginDll_win32.h"
#include "tests/plugins/host/TestHost.h"

#include <random>
#include <string>
#include <vector>

extern "C" PF_Err PF_CALL EffectMain(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data,
                                     PF_ParamList params, PF_EffectWorld* output, void* extra);

using namespace pftest;

namespace {

int ProcessThreads() {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return -1;
  THREADENTRY32 entry;
  entry.dwSize = sizeof(entry);
  int count = 0;
  for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry))
    if (entry.th32OwnerProcessID == GetCurrentProcessId()) ++count;
  CloseHandle(snapshot);
  return count;
}

// Loaded as a DLL, Blur sizes workers of its own as the program sizes its row workers, one a
// core, and its Gaussian passes split across them give the bytes of the same plug-in linked into
// this program, whose workers stay at one thread. Once its workers wait in its code the DLL stays
// loaded, whatever FreeLibrary says.
TEST(BlurDll, RendersOnWorkersOfItsOwnTheBytesOfOneThread) {
  constexpr int kWidth = 700, kHeight = 400;
  TestWorld input(kWidth, kHeight);
  std::mt19937 rng(77);
  input.Generate([&](int, int) {
    return PF_Pixel{uint8_t(rng()), uint8_t(rng()), uint8_t(rng()), uint8_t(rng())};
  });
  int elsewhere = 0;
  auto render = [&](PF_EffectEntry entry) {
    TestHost host(kWidth, kHeight);
    TestWorld output(kWidth, kHeight);
    EXPECT_EQ(host.SetUp(entry), PF_Err_NONE);
    host.BuildParams(input);
    host.SetPopup(2, 2);     // RGBA
    host.SetFixed(4, 10.0);  // Horizontal, the vertical linked
    EXPECT_EQ(host.Call(entry, PF_Cmd_RENDER, output.World()), PF_Err_NONE);
    elsewhere += host.AbortCallsFromOtherThreads();
    return output.Bytes();
  };
  const std::vector<uint8_t> linked = render(&EffectMain);
  ASSERT_EQ(pixel::RowThreads(), 1);

  const std::string path = std::string(VISTREL_PLUGIN_DIR) + "/blur.aex";
  // Pinned, the DLL outlives its FreeLibrary below, its workers with it: in a repeated run they
  // wait from the start, and the renders start none.
  const bool resident = GetModuleHandleA("blur.aex") != nullptr;
  HMODULE module = LoadPluginDll(path);
  ASSERT_NE(module, nullptr) << path << " error " << GetLastError();
  auto entry =
      reinterpret_cast<PF_EffectEntry>(reinterpret_cast<void*>(GetProcAddress(module, "main")));
  ASSERT_NE(entry, nullptr);
  const int before = ProcessThreads();
  const int workers = resident ? 0 : pixel::ProcessorRowThreads() - 1;
  EXPECT_TRUE(render(entry) == linked);
  EXPECT_EQ(ProcessThreads() - before, workers);
  EXPECT_TRUE(render(entry) == linked);
  EXPECT_EQ(ProcessThreads() - before, workers) << "a second render reuses the workers";
  EXPECT_EQ(elsewhere, 0) << "abort called from a worker";
  FreeLibrary(module);
  HMODULE still = nullptr;
  EXPECT_TRUE(GetModuleHandleExA(
      GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
      reinterpret_cast<LPCSTR>(entry), &still))
      << "the DLL was unloaded under its workers";
}

}  // namespace
