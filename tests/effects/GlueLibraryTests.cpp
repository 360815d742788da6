// The optional accelerator library's binding: where it is looked for (only beside the program, by
// full path), once, and what each entry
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
  EXPECT_EQ(loader.loads, (std::vector<std::string>{"C:\\Apps\\Vistrel 2\\Plug-ins\\AEGlue.dll"}));
  EXPECT_TRUE(loader.finds.empty());
  StartGlueLibrary();
  StopGlueLibrary();
  EXPECT_EQ(loader.loads.size(), 1u);
}

TEST_F(GlueBinding, LibraryIsLoadedOnlyByFullPathBesideTheProgram) {
  struct Case {
    std::string program, present;
    bool found;
  };
  const std::string longFolder = "C:\\" + std::string(226, 'f') + "\\";
  for (const Case& c : std::vector<Case>{
           // A library the system's search would find (start folder, PATH) is never asked for.
           {"C:\\Apps\\Vistrel.exe", "AEGlue.dll", false},
           {"C:\\Apps\\Vistrel.exe", "C:\\Apps\\Plug-ins\\AEGlue.dll", true},
           // The program's path whole, however long: its own folder's library, never one of
           // the folder above it.
           {longFolder + "sub\\Vistrel.exe", longFolder + "sub\\Plug-ins\\AEGlue.dll", true},
           {longFolder + "sub\\Vistrel.exe", longFolder + "Plug-ins\\AEGlue.dll", false},
           // No program path (the system could not give it whole): nothing is loaded.
           {"", "Plug-ins\\AEGlue.dll", false},
           // A program path without a folder would make a path relative to the start folder.
           {"Vistrel.exe", "Plug-ins\\AEGlue.dll", false},
       }) {
    FakeLoader fresh;
    fresh.program = c.program;
    fresh.present = c.present;
    fresh.exports["IceTrackerInit"] = reinterpret_cast<void*>(&Init);
    SetGlueLoaderForTesting(&fresh);
    EXPECT_EQ(LoadGlueEntry(kGlueTrackerInit) != nullptr, c.found) << c.program;
    for (const std::string& load : fresh.loads) {
      EXPECT_NE(load, "AEGlue.dll") << c.program;
      EXPECT_NE(load, "Plug-ins\\AEGlue.dll") << c.program;
    }
  }
}

TEST_F(GlueBinding, AllSevenNamesAreLookedUpOnceAndMissingOnesStayNull) {
  loader.present = "C:\\Apps\\Vistrel 2\\Plug-ins\\AEGlue.dll";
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
