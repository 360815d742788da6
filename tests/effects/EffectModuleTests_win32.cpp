// Binding plug-in libraries under Wine: a built plug-in answers through the host's command call,
// and the libraries that cannot serve are reported with their code and name.
#include "effects/EffectModule.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "effects/EffectHost.h"
#include "effects/EffectInstance.h"

namespace {

const std::string kPlugIns = VISTREL_PLUGIN_DIR;

class MessageNode : public EffectNode {
 public:
  void ShowMessage(const std::string& text) override { messages.push_back(text); }
  std::vector<std::string> messages;
};

TEST(EffectModule, BuiltPlugInBindsAndAnswersAbout) {
  PF_EffectEntry entry = nullptr;
  std::string why;
  ASSERT_EQ(LoadEffectModule(kPlugIns + "/blur.aex", "main", entry, why), 0) << why;
  ASSERT_NE(entry, nullptr);
  EffectHost host;
  MessageNode node;
  host.SetNode(&node);
  EXPECT_EQ(host.Send(entry, PF_Cmd_ABOUT), PF_Err_NONE);
  ASSERT_EQ(node.messages.size(), 1u);
  EXPECT_FALSE(node.messages[0].empty());
  EXPECT_EQ(host.OutData().return_msg[0], 0);
}

TEST(EffectModule, LibrariesThatCannotServeAreReportedByName) {
  const std::string garbage = std::string(VISTREL_TEST_DLL_DIR) + "/garbage.aex";
  if (FILE* f = std::fopen(garbage.c_str(), "wb")) {
    std::fputs("MZ but nothing after it", f);
    std::fclose(f);
  }
  const struct {
    std::string path, entryName;
    int code;
    const char* says;
  } cases[] = {
      {VISTREL_CRASH_ON_LOAD, "main", kEffectModuleNotLoaded, "does not load"},
      {garbage, "main", kEffectModuleNotLoaded, "does not load"},
      {kPlugIns + "/nosuch.aex", "main", kEffectModuleNotLoaded, "does not load"},
      {VISTREL_NO_ENTRY, "main", kEffectModuleNoEntry, "no entry point \"main\""},
      {kPlugIns + "/levels.aex", "nosuch", kEffectModuleNoEntry, "no entry point \"nosuch\""},
  };
  for (const auto& c : cases) {
    PF_EffectEntry entry = reinterpret_cast<PF_EffectEntry>(1);
    std::string why;
    EXPECT_EQ(LoadEffectModule(c.path, c.entryName, entry, why), c.code) << c.path;
    EXPECT_EQ(entry, nullptr) << c.path;
    EXPECT_NE(why.find(c.path), std::string::npos) << why;
    EXPECT_NE(why.find(c.says), std::string::npos) << why;
  }
}

class Reports : public EffectReporter {
 public:
  void ReportEffectError(const std::string& text) override { texts.push_back(text); }
  std::vector<std::string> texts;
};

// A built plug-in that crashes (a wild write at set-up, render or in an event, a stack overflow
// twice over, an abort, a C++ exception, ExitProcess, exit, _exit) is turned off with one report
// naming it, the command and the fault; the process goes on, and a plug-in bound after it works.
TEST(EffectModule, ACrashInsideAPlugInTurnsItOffAndIsReported) {
  PF_EffectEntry entry = nullptr;
  std::string why;
  ASSERT_EQ(LoadEffectModule(VISTREL_CRASH_EFFECT, "main", entry, why), 0) << why;
  const struct {
    const char* mode;
    PF_Cmd command;  // what is sent after the set-up
    const char* words;
  } cases[] = {
    {"params", PF_Cmd_ABOUT,
     "\"Crashes\" crashed at parameter set-up (access violation writing "
     "0x00000010 at 0x"},
    {"render", PF_Cmd_RENDER,
     "\"Crashes\" crashed at render (access violation writing "
     "0x00000010 at 0x"},
    {"event", PF_Cmd_EVENT, "\"Crashes\" crashed at event (access violation writing 0x00000010"},
    {"overflow", PF_Cmd_RENDER, "\"Crashes\" crashed at render (stack overflow at 0x"},
    {"overflow", PF_Cmd_RENDER, "\"Crashes\" crashed at render (stack overflow at 0x"},
    {"abort", PF_Cmd_RENDER, "\"Crashes\" crashed at render (abort)"},
#if defined(__i386__)
    // A 32-bit library with a runtime of its own unwinds by its own frame tables, which end
    // at its edge: the throw ends in its terminate, which aborts.
    {"throw", PF_Cmd_RENDER, "\"Crashes\" crashed at render (abort)"},
    // Raised through the system's handlers, it reaches the guard once none of the library's
    // takes it.
    {"raise-cxx", PF_Cmd_RENDER, "\"Crashes\" crashed at render (C++ exception at 0x"},
#else
    // Thrown in the library, caught by the host's guard across the library's edge.
    {"throw", PF_Cmd_RENDER, "\"Crashes\" crashed at render (C++ exception \"no particles left\")"},
#endif
    {"render", PF_Cmd_RENDER, "\"Crashes\" crashed at render (access violation"},
    // Its ExitProcess ends the call, not the program.
    {"exit", PF_Cmd_RENDER, "\"Crashes\" crashed at render (ExitProcess at 0x"},
    // So do its C runtime's exit and _exit, which end in the runtime's own ExitProcess.
    {"cexit", PF_Cmd_RENDER, "\"Crashes\" crashed at render (exit at 0x"},
    {"_exit", PF_Cmd_RENDER, "\"Crashes\" crashed at render (exit at 0x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    SetEnvironmentVariableA("VISTREL_CRASH_AT", c.mode);
    EffectHost host;
    Reports reports;
    {
      EffectInstance instance(host, reports);
      instance.Bind("Crashes", entry);
      if (c.command != PF_Cmd_ABOUT) {
        EXPECT_TRUE(instance.IsCallable());
        EXPECT_EQ(instance.Send(c.command), kEffectCrashed);
      }
      EXPECT_FALSE(instance.IsCallable());
      EXPECT_EQ(instance.Send(PF_Cmd_RENDER), PF_Err_NONE) << "called again";
    }
    ASSERT_EQ(reports.texts.size(), 1u);
    EXPECT_EQ(reports.texts[0].rfind(c.words, 0), 0u) << reports.texts[0];
  }
  SetEnvironmentVariableA("VISTREL_CRASH_AT", nullptr);
  EffectHost host;
  Reports reports;
  EffectInstance instance(host, reports);
  instance.Bind("Crashes", entry);
  EXPECT_EQ(instance.Send(PF_Cmd_EVENT), PF_Err_NONE);
  EXPECT_TRUE(instance.IsCallable());
  EXPECT_TRUE(reports.texts.empty());
}

}  // namespace
