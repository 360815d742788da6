// The optional accelerator library's binding: where it is looked for, once, and what each entry
// becomes with the library, with part of it and without it.
#include "effects/GlueLibrary.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

int gInits = 0, gShutdowns = 0;
void Init() { ++gInits; }
void Shutdown() { ++gShutdowns; }

class FakeLoader : public GlueLoader {
 public:
  void* Load(const std::string& path) override {
    loads.push_back(path);
    return path == present ? this : nullptr;
  }
  void* Find(void* library, const char* name) override {
    EXPECT_EQ(library, this);
    finds.push_back(name);
    auto it = exports.find(name);
    return it == exports.end() ? nullptr : it->second;
  }
  std::string ProgramPath() override { return program; }

  std::string present, program = "C:\\Apps\\Vistrel 2\\Vistrel.exe";
  std::map<std::string, void*> exports;
  std::vector<std::string> loads, finds;
};

class GlueBinding : public ::testing::Test {
 protected:
  void SetUp() override {
    SetGlueLoaderForTesting(&loader);
    gInits = gShutdowns = 0;
  }
  void TearDown() override { SetGlueLoaderForTesting(nullptr); }
  FakeLoader loader;
};

TEST_F(GlueBinding, WithoutTheLibraryEveryEntryIsNullAndItIsLookedForOnce) {
  for (int n = -1; n <= kGlueEntryCount; ++n) EXPECT_EQ(LoadGlueEntry(n), nullptr) << n;
  EXPECT_EQ(loader.loads,
            (std::vector<std::string>{"AEGlue.dll", "C:\\Apps\\Vistrel 2\\Plug-ins\\AEGlue.dll"}));
  EXPECT_TRUE(loader.finds.empty());
  StartGlueLibrary();
  StopGlueLibrary();
  EXPECT_EQ(loader.loads.size(), 2u);
}

TEST_F(GlueBinding, LibraryIsFoundBySearchOrBesideTheProgram) {
  struct Case {
    std::string program, present;
    size_t loads;
  };
  const std::string longFolder = "C:\\" + std::string(194, 'f') + "\\";
  for (const Case& c : std::vector<Case>{
           {"C:\\Apps\\Vistrel.exe", "AEGlue.dll", 1},
           {"C:\\Apps\\Vistrel.exe", "C:\\Apps\\Plug-ins\\AEGlue.dll", 2},
           // Only the path's first 200 characters are used: cut there, the last backslash
           // within them decides the folder.
           {longFolder + "sub\\Vistrel.exe", longFolder + "Plug-ins\\AEGlue.dll", 2},
           {"Vistrel.exe", "Plug-ins\\AEGlue.dll", 2},
       }) {
    FakeLoader fresh;
    fresh.program = c.program;
    fresh.present = c.present;
    fresh.exports["IceTrackerInit"] = reinterpret_cast<void*>(&Init);
    SetGlueLoaderForTesting(&fresh);
    EXPECT_EQ(LoadGlueEntry(kGlueTrackerInit), reinterpret_cast<void*>(&Init)) << c.present;
    EXPECT_EQ(fresh.loads.size(), c.loads) << c.present;
    EXPECT_EQ(fresh.loads.back(), c.present);
  }
}

TEST_F(GlueBinding, AllSevenNamesAreLookedUpOnceAndMissingOnesStayNull) {
  loader.present = "AEGlue.dll";
  loader.exports["IceTrackerInit"] = reinterpret_cast<void*>(&Init);
  loader.exports["IceTrackerShutdown"] = reinterpret_cast<void*>(&Shutdown);
  EXPECT_EQ(LoadGlueEntry(kGlueDoCorrelate), nullptr);
  EXPECT_EQ(loader.finds,
            (std::vector<std::string>{"Ice_PF_CONVOLVE", "Ice_PF_GAUSSIAN_KERNEL", "IceTrackerInit",
                                      "IceTrackerShutdown", "NewTrackerObject", "DoCorrelate",
                                      "DisposeTrackerObject"}));
  for (int n = 0; n < kGlueEntryCount; ++n) EXPECT_EQ(GlueEntryName(n), loader.finds[size_t(n)]);
  EXPECT_EQ(GlueEntryName(kGlueEntryCount), nullptr);
  EXPECT_EQ(LoadGlueEntry(kGlueTrackerShutdown), reinterpret_cast<void*>(&Shutdown));
  EXPECT_EQ(loader.finds.size(), 7u);
  EXPECT_EQ(loader.loads.size(), 1u);

  StartGlueLibrary();
  StopGlueLibrary();
  EXPECT_EQ(gInits, 1);
  EXPECT_EQ(gShutdowns, 1);
}

}  // namespace
