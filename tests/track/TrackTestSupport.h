// A clip of the clip library alone (stub ids and viewer services, its own cache folders) whose
// frames the tracking tests paint, and a message box that records what it was asked to show.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "base/Alerts.h"
#include "base/streams/ObjectID.h"
#include "clip/Clip.h"
#include "clip/cache/CacheFile.h"
#include "graphics/GraphicPort.h"
#include "graphics/ImageMemoryBudget.h"
#include "graphics/PageFile.h"
#include "graphics/StLockPxls.h"
#include "tests/platform/toolbox/TempDir.h"
#include "track/CorrelationSearch.h"
#include "track/TrackerOptions.h"

// Gives each tracking test a clip and a disk cache of its own, with no window on screen. SetUp
// points the page cache at a temporary folder and resets the tracker options; MakeClip then builds
// the clip the fixture owns, PaintFrame fills its frames, and Ref hands it to a tracker set. A
// derived fixture calls this SetUp before its own work and this TearDown after it, so that its
// trackers go while the clip still exists.
struct TrackTestServices : ClipViewerServices {
  bool FrontmostViewShows(const Clip&) override { return false; }
  void StopPlayback() override {}
  bool HasOpenWindow(const Clip&) override { return false; }
  void* FindOpenDocument(const Clip&) override { return nullptr; }
  bool HasDocument(const Clip&) override { return false; }
  SInt16 AskSaveChanges(Clip&) override { return kAnswerDontSave; }
  bool SaveChanges(Clip&) override { return true; }
  void CloseWindow(Clip&) override {}
  void ReopenWindow(Clip&) override {}
};

// Answers 1 at once, so no test waits for a click. Texts pile up in shown until a test clears it;
// resource alerts are answered 0 and leave no record.
struct RecordingBoxes : MessageBoxService {
  SInt16 Show(const char* text, bool) override {
    shown.push_back(text);
    return 1;
  }
  void BeginModal() override {}
  void EndModal() override {}
  SInt16 ShowResourceAlert(ResID, ConstStr255Param, ConstStr255Param, ConstStr255Param,
                           ConstStr255Param) override {
    return 0;
  }
  std::vector<std::string> shown;
};

class TrackClipTest : public ::testing::Test {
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
    SetMessageBoxService(&mBoxes);
    ResetTrackerOptions();
    ClearCorrelationError();
  }
  void TearDown() override {
    // The clip goes first, and the ports are purged while their page store still exists. The store
    // holds a reference to the file system, so it goes before it.
    mClip.reset();
    SetMessageBoxService(nullptr);
    PurgePorts(kPurgeAllBytes);
    mCacheStore.reset();
    mCacheFiles.reset();
    CacheFile::ResetGlobalsForTesting();
    ResetTrackerOptions();
    ClearCorrelationError();
  }
  static std::string WithSeparator(const std::string& path) {
#ifdef _WIN32
    return path + "\\";
#else
    return path + "/";
#endif
  }
  Clip& MakeClip(SInt16 width, SInt16 height, SInt32 first, SInt32 last) {
    // Rect runs top, left, bottom, right, so a 120 by 100 clip is {0, 0, 100, 120}. A second call
    // destroys the earlier clip, so trackers made on that one must be gone by then.
    mClip = std::make_unique<Clip>("shot", Rect{0, 0, height, width},
                                   ClipFrameRange{false, first, last}, kPixelFormatBGRA, 1000,
                                   30000, 1, RGBColor{0, 0, 0}, 0xFFFF, false, false, 1.0, false);
    mClip->SetViewers(&mServices);
    return *mClip;
  }
  ClipRef Ref() { return ClipRef(mClip.get()); }
  // Calls paint(x, y) -> grey byte for every pixel of the frame.
  template <class F>
  void PaintFrame(SInt32 frame, F paint) {
    GrPortPtr port = mClip->GetFrame(frame);
    StLockPxls lock(port, kLockWrite, kLockWait);
    UInt8* base = reinterpret_cast<UInt8*>(lock.GetBaseAddr());
    const Rect& b = port->Bounds();
    for (int y = 0; y < b.bottom - b.top; ++y)
      for (int x = 0; x < b.right - b.left; ++x) {
        // Rows are GetRowBytes() apart, which need not be 4 * width: pixel (3, 2) starts at 2 *
        // GetRowBytes() + 12.
        UInt8* p = base + y * port->GetRowBytes() + 4 * x;
        p[0] = p[1] = p[2] = UInt8(paint(x, y));
        p[3] = 255;
      }
  }

  TempDir mDir;
  // The fixture's disk cache: the ports' page store while a test runs.
  std::unique_ptr<AsyncFileSystem> mCacheFiles;
  std::unique_ptr<CacheFilePageStore> mCacheStore;
  TrackTestServices mServices;
  RecordingBoxes mBoxes;
  std::unique_ptr<Clip> mClip;
};

// Returns 0 when nothing is thrown, leaving words untouched; exceptions other than LException pass
// through to the test.
template <typename F>
SInt32 ThrownCode(F f, std::string* words = nullptr) {
  try {
    f();
  } catch (const LException& e) {
    if (words != nullptr) *words = e.what();
    return e.GetErrorCode();
  }
  return 0;
}
