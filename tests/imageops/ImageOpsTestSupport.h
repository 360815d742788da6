// The fixture of the image-operation tests: a pixel budget, the cache disks in a fresh folder, a
// stub id source, recorded message boxes, and a canvas and progress dialog that record what the
// driver asks of them.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "base/Alerts.h"
#include "base/AppStrings.h"
#include "base/streams/ObjectID.h"
#include "base/undo/UndoCommander.h"
#include "clip/Clip.h"
#include "clip/cache/CacheFile.h"
#include "graphics/GraphicPort.h"
#include "graphics/ImageMemoryBudget.h"
#include "graphics/PageFile.h"
#include "graphics/PortUtilities.h"
#include "graphics/StLockPxls.h"
#include "imageops/driver/ApplyChangeIter.h"
#include "platform/classlib/LException.h"
#include "platform/toolbox/Files.h"
#include "platform/toolbox/Resources.h"
#include "tests/base/ExecutablePath.h"
#include "tests/platform/toolbox/TempDir.h"

template <typename F>
SInt32 ThrownCode(F f) {
  try {
    f();
  } catch (const LException& e) {
    return e.GetErrorCode();
  }
  return 0;
}

struct RecordedBoxes : MessageBoxService {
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

// A canvas over one clip: its current frame and every display call, in order. With Auto Load
// Selection on, moving to a frame loads the frame's alpha into the selection, as the clip window
// does.
struct RecordingCanvas : FilmCanvas {
  // progress: where the runs over the canvas show their progress (null: nowhere).
  explicit RecordingCanvas(Clip* c, FrameRangeProgress* p = nullptr) : clip(c), progress(p) {}
  Clip* GetClip() override { return clip; }
  SInt32 GetCurrentFrame() override { return current; }
  void ShowFrame(SInt32 frame) override {
    MoveTo(frame);
    log.push_back("show " + std::to_string(frame));
  }
  void GoToFrame(SInt32 frame, bool, bool drawNow, bool) override {
    MoveTo(frame);
    log.push_back(std::string(drawNow ? "draw " : "go ") + std::to_string(frame));
  }
  void MoveTo(SInt32 frame) {
    current = frame;
    if (autoLoad && selection && clip) CopyChannelFrom(clip->GetFrame(frame), selection, 0);
  }
  void DrawNow() override { log.push_back("now"); }
  void InvalidateAll() override { log.push_back("invalidate"); }
  GrPortPtr GetSelectionPort() override { return selection; }
  bool HasSelectionOutline() override { return bool(selection); }
  bool IsAutoLoadSelection() override { return autoLoad; }
  SInt16 GetPaintChannel() override { return paintChannel; }
  FrameRangeProgress& GetProgress() override {
    return progress != nullptr ? *progress : FilmCanvas::GetProgress();
  }

  Clip* clip;
  FrameRangeProgress* progress;
  SInt32 current = 1;
  GrPortPtr selection;
  bool autoLoad = false;
  SInt16 paintChannel = 0;
  std::vector<std::string> log;
};

// A document with an undo stack, for the commands that post their step.
struct RecordingUndoDocument : LCommander, CUndoCommander {
  RecordingUndoDocument() : CUndoCommander(this) {
    attachment = new CUndoStackAttachment();
    AddAttachment(attachment);
  }
  CUndoStackAttachment* attachment;
};

// A progress dialog that stops after a given number of updates (0: never).
struct RecordingProgress : FrameRangeProgress {
  void Begin(bool show, const std::string& t, SInt32 f, SInt32 l) override {
    shown = show, title = t, first = f, last = l, ++begun;
  }
  bool Update() override { return ++updates == stopAfter; }
  void End() override { ++ended; }
  bool CheckInterrupt() override { return ++polls == interruptAt; }

  bool shown = false;
  std::string title;
  SInt32 first = 0, last = 0, begun = 0, ended = 0, updates = 0, stopAfter = 0;
  SInt32 polls = 0, interruptAt = 0;
};

// Records the frames-changed broadcasts of a clip.
struct ChangedFrames : LListener {
  void ListenToMessage(MessageT message, void* param) override {
    if (message != msg_ClipFramesChanged) return;
    const auto* r = static_cast<const FramesChangedRecord*>(param);
    frames.push_back(r->firstFrame);
    ASSERT_EQ(r->firstFrame, r->lastFrame);
    area = Rect{SInt16(r->top), SInt16(r->left), SInt16(r->bottom), SInt16(r->right)};
  }
  std::vector<SInt32> frames;
  Rect area{};
};

class ImageOpsTest : public ::testing::Test {
 protected:
  // The program's strings (error texts) from the resource file appended to the test program.
  static void SetUpTestSuite() {
    FSSpec spec;
    const std::string path = GetExecutablePath();
    ASSERT_EQ(FSMakeFSSpecFromPath(path.c_str(), &spec), noErr) << path;
    sResources = FSpOpenResFile(&spec, fsRdPerm);
    ASSERT_NE(sResources, kResFileNotOpened) << path;
  }
  static void TearDownTestSuite() {
    FreeAppStrings();
    if (sResources != kResFileNotOpened) CloseResFile(sResources);
    sResources = kResFileNotOpened;
  }
  void SetUp() override {
    PurgePorts(kPurgeAllBytes);
    SetGWorldBudgetForTesting(256u << 20);
    SetReferenceBudgetForTesting(256 << 20);
    CacheFile::ResetGlobalsForTesting();
    std::filesystem::create_directories(mDir.Path("scratch"));
    std::filesystem::create_directories(mDir.Path("super"));
    SetCacheDisks(Folder("scratch"), Folder("super"), 70);
    mCacheFiles = NewPlatformAsyncFileSystem();
    mCacheStore = std::make_unique<CacheFilePageStore>(*mCacheFiles);
    SetPortPageStore(mCacheStore.get());
    SetMessageBoxService(&mBoxes);
  }
  void TearDown() override {
    SetMessageBoxService(nullptr);
    PurgePorts(kPurgeAllBytes);
    mCacheStore.reset();
    mCacheFiles.reset();
    CacheFile::ResetGlobalsForTesting();
  }
  std::string Folder(const char* name) {
#ifdef _WIN32
    return mDir.Path(name) + "\\";
#else
    return mDir.Path(name) + "/";
#endif
  }
  // A clip of frames 1 to last, all of them in the in/out and load ranges.
  std::unique_ptr<Clip> NewClip(SInt32 last, SInt16 width = 6, SInt16 height = 4,
                                PixelFormat format = kPixelFormatBGRA) {
    auto clip = std::make_unique<Clip>("ops", Rect{0, 0, height, width},
                                       ClipFrameRange{false, 1, last}, format, 1000, 30000, 1,
                                       RGBColor{0, 0, 0}, 0xFFFF, false, false, 1.0, false);
    clip->SetInOutRange(ClipFrameRange{false, 1, last});
    clip->SetLoadRange(ClipFrameRange{false, 1, last});
    return clip;
  }

  TempDir mDir;
  // The fixture's disk cache: the ports' page store while a test runs.
  std::unique_ptr<AsyncFileSystem> mCacheFiles;
  std::unique_ptr<CacheFilePageStore> mCacheStore;
  RecordedBoxes mBoxes;
  RecordingProgress mProgress;
  static inline SInt16 sResources = kResFileNotOpened;
};

// Pixel bytes of a port, row after row (width x bytes per pixel a row, no padding).
inline std::vector<UInt8> Bytes(const GrPortPtr& port) {
  StLockPxls lock(port, kLockRead, kLockWait);
  const UInt8* base = reinterpret_cast<const UInt8*>(lock.GetBaseAddr());
  const SInt32 rowLen = port->GetWidth() * (port->GetPixelDepth() / 8);
  std::vector<UInt8> out;
  for (SInt32 v = 0; v < port->GetHeight(); ++v) {
    const UInt8* row = base + ptrdiff_t(v) * port->GetRowBytes();
    out.insert(out.end(), row, row + rowLen);
  }
  return out;
}

inline void SetBytes(const GrPortPtr& port, const std::vector<UInt8>& bytes) {
  StLockPxls lock(port, kLockWrite, kLockWait);
  UInt8* base = reinterpret_cast<UInt8*>(lock.GetBaseAddr());
  const SInt32 rowLen = port->GetWidth() * (port->GetPixelDepth() / 8);
  for (SInt32 v = 0; v < port->GetHeight(); ++v)
    std::copy(bytes.begin() + ptrdiff_t(v) * rowLen, bytes.begin() + ptrdiff_t(v + 1) * rowLen,
              base + ptrdiff_t(v) * port->GetRowBytes());
}

// A distinct byte for every position and seed.
inline void Pattern(const GrPortPtr& port, UInt32 seed) {
  std::vector<UInt8> b(size_t(port->GetWidth()) * port->GetHeight() * (port->GetPixelDepth() / 8));
  for (size_t i = 0; i < b.size(); ++i) b[i] = UInt8(seed * 53 + i * 7 + (i >> 3));
  SetBytes(port, b);
}

// Rectangles compared and printed as top, left, bottom, right.
inline bool SameRect(const Rect& a, const Rect& b) {
  return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}
inline std::string RectText(const Rect& r) {
  return std::to_string(r.top) + " " + std::to_string(r.left) + " " + std::to_string(r.bottom) +
         " " + std::to_string(r.right);
}

inline GrPortPtr NewPort(SInt16 width, SInt16 height, PixelFormat format) {
  GrPortPtr p;
  GraphicPort::NewOffscreen(p, Rect{0, 0, height, width}, format, 0, 1);
  return p;
}
