// Binding plug-in libraries under Wine: a built plug-in answers through the host's command call,
// and the libraries that cannot serve are reported with their code and name.
#include "effects/EffectModule.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "effects/EffectHost.h"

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

}  // namespace
