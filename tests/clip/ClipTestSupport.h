// The fixture of the clip tests: a known pixel budget, the disk-cache page store, both cache disks
// in a fresh folder of their own, and (for the tests that inject disk behaviour) the queue backend
// of the overlapped file layer.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/project/Project.h"
#include "base/Alerts.h"
#include "clip/Clip.h"
#include "clip/cache/AsyncFile.h"
#include "clip/cache/CacheFile.h"
#include "graphics/GraphicPort.h"
#include "graphics/ImageMemoryBudget.h"
#include "graphics/StLockPxls.h"
#include "platform/classlib/LException.h"
#include "tests/platform/toolbox/TempDir.h"

inline std::string WithSeparator(const std::string& path) {
#ifdef _WIN32
  return path + "\\";
#else
  return path + "/";
#endif
}

// The LException code of a call, or 0 when it returns.
template <typename F>
SInt32 ThrownCode(F f) {
  try {
    f();
  } catch (const LException& e) {
    return e.GetErrorCode();
  }
  return 0;
}

// The code and the words of the LException a call throws; {0, ""} when it returns.
struct Thrown {
  SInt32 code = 0;
  std::string why;
};
template <typename F>
Thrown ThrownError(F f) {
  try {
    f();
  } catch (const LException& e) {
    return Thrown{e.GetErrorCode(), e.what()};
  }
  return Thrown{};
}

// Message boxes that are recorded instead of shown, each answered OK.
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

class ClipTest : public ::testing::Test {
 protected:
  void SetUp() override {
    PurgePorts(kPurgeAllBytes);
    SetGWorldBudgetForTesting(256u << 20);
    SetReferenceBudgetForTesting(256 << 20);
    CacheFile::ResetGlobalsForTesting();
    std::filesystem::create_directories(mDir.Path("scratch"));
    std::filesystem::create_directories(mDir.Path("super"));
    mScratch = WithSeparator(mDir.Path("scratch"));
    mSuper = WithSeparator(mDir.Path("super"));
    SetCacheDisks(mScratch, mSuper, 70);
    UseFiles(NewPlatformAsyncFileSystem());
    mProject = std::make_unique<Project>();
  }
  void TearDown() override {
    PurgePorts(kPurgeAllBytes);
    mProject.reset();
    mStore.reset();
    mFiles.reset();
    CacheFile::ResetGlobalsForTesting();
  }
  // Injected disk behaviour for this test: a fresh store over the queue backend.
  QueuedAsyncFileSystem& UseQueuedFiles() {
    auto queued = std::make_unique<QueuedAsyncFileSystem>();
    QueuedAsyncFileSystem& files = *queued;
    UseFiles(std::move(queued));
    return files;
  }
  // A fresh cache store over these files, the ports' page store.
  void UseFiles(std::unique_ptr<AsyncFileSystem> files) {
    mStore.reset();
    mFiles = std::move(files);
    mStore = std::make_unique<CacheFilePageStore>(*mFiles);
    SetPortPageStore(mStore.get());
  }
  CacheFilePageStore& Store() { return *mStore; }
  void AlertableWait(UInt32 ms) { mFiles->AlertableWait(ms); }
  static GrPortPtr NewPort(SInt16 w, SInt16 h) {
    GrPortPtr p;
    GraphicPort::NewOffscreen(p, Rect{0, 0, h, w}, kPixelFormatBGRA, 0, 1);
    return p;
  }
  static std::string Leaf(const std::string& path) {
    return path.substr(path.find_last_of("\\/") + 1);
  }

  TempDir mDir;
  std::string mScratch, mSuper;
  std::unique_ptr<AsyncFileSystem> mFiles;
  std::unique_ptr<CacheFilePageStore> mStore;
  std::unique_ptr<Project> mProject;
};

// Writes a distinct byte pattern into a port (row and column and a seed), and checks it back.
inline void PaintPattern(const GrPortPtr& port, UInt32 seed) {
  StLockPxls lock(port, kLockWrite, kLockWait);
  UInt8* base = reinterpret_cast<UInt8*>(lock.GetBaseAddr());
  for (SInt32 v = 0; v < port->GetHeight(); ++v)
    for (SInt32 b = 0; b < port->GetWidth() * 4; ++b)
      base[ptrdiff_t(v) * port->GetRowBytes() + b] = UInt8(seed * 31 + v * 7 + b * 3);
}

inline std::vector<UInt8> PortBytes(const GrPortPtr& port) {
  StLockPxls lock(port, kLockRead, kLockWait);
  const UInt8* base = reinterpret_cast<const UInt8*>(lock.GetBaseAddr());
  std::vector<UInt8> out;
  for (SInt32 v = 0; v < port->GetHeight(); ++v) {
    const UInt8* row = base + ptrdiff_t(v) * port->GetRowBytes();
    out.insert(out.end(), row, row + port->GetWidth() * 4);
  }
  return out;
}
