// The clip on its own, without the project above it: ids from a stub id source, the save question,
// the save and the window through stub viewer services. This program links the clip library only,
// so a reach back into the project fails to link.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "clip/Clip.h"
#include "clip/cache/CacheFile.h"
#include "graphics/GraphicPort.h"
#include "graphics/ImageMemoryBudget.h"
#include "graphics/PageFile.h"
#include "graphics/StLockPxls.h"
#include "platform/classlib/LException.h"
#include "tests/platform/toolbox/TempDir.h"

namespace {

// A clip with a document in a bin above it, answered by the test.
struct StubServices : ClipViewerServices {
  bool FrontmostViewShows(const Clip& c) override { return &c == frontmost; }
  void StopPlayback() override { calls.push_back("stop"); }
  bool HasOpenWindow(const Clip&) override { return windowOpen; }
  void* FindOpenDocument(const Clip&) override { return windowOpen ? this : nullptr; }
  bool HasDocument(const Clip&) override { return hasDocument; }
  SInt16 AskSaveChanges(Clip&) override {
    calls.push_back("ask");
    return answer;
  }
  bool SaveChanges(Clip& clip) override {
    calls.push_back("save");
    if (saves) clip.MarkAllFramesClean();
    return saves;
  }
  void CloseWindow(Clip&) override {
    calls.push_back("close");
    windowOpen = false;
  }
  void ReopenWindow(Clip&) override {
    calls.push_back("reopen");
    windowOpen = true;
  }

  bool hasDocument = true;
  bool windowOpen = true;
  bool saves = true;
  SInt16 answer = kAnswerDontSave;
  const Clip* frontmost = nullptr;
  std::vector<std::string> calls;
};

void Paint(const GrPortPtr& port) {
  StLockPxls lock(port, kLockWrite, kLockWait);
  reinterpret_cast<UInt8*>(lock.GetBaseAddr())[0] = 0x5A;
}

// The pixel budget and cache disks of the clip tests' fixture (ClipTestSupport.h, which brings the
// project along), so that a clip reserves its cache space in a folder of its own.
class ClipAlone : public ::testing::Test {
 protected:
  void SetUp() override {
    PurgePorts(kPurgeAllBytes);
    SetGWorldBudgetForTesting(256u << 20);
    SetReferenceBudgetForTesting(256 << 20);
    CacheFile::ResetGlobalsForTesting();
    std::filesystem::create_directories(mDir.Path("scratch"));
    std::filesystem::create_directories(mDir.Path("super"));
    SetCacheDisks(WithSeparator(mDir.Path("scratch")), WithSeparator(mDir.Path("super")), 70);
    mCacheFiles = NewPlatformAsyncFileSystem();
    mCacheStore = std::make_unique<CacheFilePageStore>(*mCacheFiles);
    SetPortPageStore(mCacheStore.get());
  }
  void TearDown() override {
    PurgePorts(kPurgeAllBytes);
    mCacheStore.reset();
    mCacheFiles.reset();
    CacheFile::ResetGlobalsForTesting();
  }
  static std::string WithSeparator(const std::string& path) {
#ifdef _WIN32
    return path + "\\";
#else
    return path + "/";
#endif
  }
  // A clip whose document the test answers.
  std::unique_ptr<Clip> NewClip() {
    auto clip = std::make_unique<Clip>("alone", Rect{0, 0, 4, 8}, ClipFrameRange{false, 1, 4},
                                       kPixelFormatBGRA, 1000, 30000, 1, RGBColor{0, 0, 0}, 0xFFFF,
                                       false, false, 1.0, false);
    clip->SetViewers(&mServices);
    return clip;
  }
  TempDir mDir;
  // The fixture's disk cache: the ports' page store while a test runs.
  std::unique_ptr<AsyncFileSystem> mCacheFiles;
  std::unique_ptr<CacheFilePageStore> mCacheStore;
  StubServices mServices;
};

// One unsaved clip with an open window, discarded under each answer of the services.
TEST_F(ClipAlone, DiscardAsksSavesAndClosesThroughTheServices) {
  struct Case {
    const char* name;
    bool hasDocument;
    SInt16 answer;
    bool saves;
    SInt16 result;
    bool closed;
    std::vector<std::string> calls;
    size_t framesLeft;
  };
  const Case cases[] = {
      {"no document: nothing asked or closed", false, kAnswerCancel, true, noErr, false, {}, 0},
      {"don't save", true, kAnswerDontSave, true, noErr, true, {"ask", "close"}, 0},
      {"save", true, kAnswerSave, true, noErr, true, {"ask", "save", "close"}, 0},
      {"a failed save counts as cancel",
       true,
       kAnswerSave,
       false,
       userCanceledErr,
       false,
       {"ask", "save"},
       1},
      {"cancel", true, kAnswerCancel, true, userCanceledErr, false, {"ask"}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<Clip> clip = NewClip();
    Paint(clip->GetFrame(2));
    ASSERT_TRUE(clip->HasUnsavedFrames());
    mServices = StubServices{};
    mServices.hasDocument = c.hasDocument;
    mServices.answer = c.answer;
    mServices.saves = c.saves;
    bool closed = !c.closed;
    EXPECT_EQ(clip->DiscardFrames(&closed), c.result);
    EXPECT_EQ(closed, c.closed);
    EXPECT_EQ(mServices.calls, c.calls);
    EXPECT_EQ(clip->CountStoredFrames(), c.framesLeft);
    EXPECT_EQ(clip->FindView(), c.hasDocument && !c.closed ? &mServices : nullptr);
  }
}

TEST_F(ClipAlone, DiscardStopsThePlayerShowingTheClipAndAsksNothingWhenSaved) {
  std::unique_ptr<Clip> clip = NewClip();
  clip->GetFrame(1);
  mServices.frontmost = clip.get();
  mServices.windowOpen = false;
  bool closed = true;
  EXPECT_EQ(clip->DiscardFrames(&closed), noErr);
  EXPECT_FALSE(closed);
  EXPECT_EQ(mServices.calls, (std::vector<std::string>{"stop"}));
}

TEST_F(ClipAlone, SettingsThatDropTheFramesCloseAndReopenTheWindow) {
  std::unique_ptr<Clip> clip = NewClip();
  Paint(clip->GetFrame(1));
  ClipParams p;
  clip->GetSettings(p);
  p.invertAlpha = true;
  EXPECT_EQ(clip->ApplySettings(p), noErr);
  EXPECT_EQ(mServices.calls, (std::vector<std::string>{"ask", "close", "reopen"}));
  EXPECT_TRUE(mServices.windowOpen);
  EXPECT_EQ(clip->CountStoredFrames(), 0u);
}

}  // namespace
