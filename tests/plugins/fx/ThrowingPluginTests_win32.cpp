// A framework plug-in whose render throws, loaded as the program loads it: nothing thrown leaves
// its entry, the host gets the interface's code with the message in words, and the plug-in goes
// on answering (a thrown render leaves no command half entered).
#include <gtest/gtest.h>
#include <windows.h>

#include "tests/plugins/host/PluginDll_win32.h"
#include "tests/plugins/host/TestHost.h"
#include "tests/plugins/single/SingleTestSupport.h"

#include <cstring>
#include <string>

using namespace pftest;

namespace {

TEST(ThrowingPlugin, EachExceptionBecomesTheInterfacesErrorWithWords) {
  HMODULE module = LoadPluginDll(VISTREL_THROWING_EFFECT);
  ASSERT_NE(module, nullptr) << VISTREL_THROWING_EFFECT << " error " << GetLastError();
  auto entry =
      reinterpret_cast<PF_EffectEntry>(reinterpret_cast<void*>(GetProcAddress(module, "main")));
  ASSERT_NE(entry, nullptr);
  {
    TestHost host(8, 6);
    TestWorld input(8, 6), output(8, 6);
    input.Generate([](int x, int y) { return Px(255, uint8_t(x * 30), uint8_t(y * 40), 7); });
    ASSERT_EQ(host.Send(entry, PF_Cmd_GLOBAL_SETUP), PF_Err_NONE);
    ASSERT_EQ(host.Send(entry, PF_Cmd_PARAMS_SETUP), PF_Err_NONE);
    struct Case {
      int32_t thrown;  // the pop-up's choice
      PF_Err result;
      const char* text;
    };
    const Case cases[] = {
        {2, PF_Err_OUT_OF_MEMORY, "Out of memory"},
        {3, PF_Err_INTERNAL_STRUCT_DAMAGED,
         "Fatal Internal Error in Throws\rthe row buffer is gone"},
        {4, PF_Err_INTERNAL_STRUCT_DAMAGED,
         "Fatal Internal Error in Throws\ran exception of no known type"},
        {1, PF_Err_NONE, ""},
    };
    for (const Case& c : cases) {
      host.BuildParams(input);
      host.SetPopup(1, c.thrown);
      std::memset(host.OutData().return_msg, 0, sizeof host.OutData().return_msg);
      EXPECT_EQ(host.Call(entry, PF_Cmd_RENDER, output.World()), c.result) << c.text;
      EXPECT_EQ(std::string(host.OutData().return_msg), c.text);
      EXPECT_EQ(host.LiveWorlds(), 0) << c.text;
    }
    EXPECT_EQ(output.Bytes(), input.Bytes());
    EXPECT_EQ(host.Send(entry, PF_Cmd_GLOBAL_SETDOWN), PF_Err_NONE);
  }
  FreeLibrary(module);
}

}  // namespace
