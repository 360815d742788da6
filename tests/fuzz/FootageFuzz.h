// What the footage importers' fuzz targets share: a clip on a file of arbitrary bytes, made as the
// program makes one (the importer describes the footage to the clip), and its frames read at both
// ends and past them, straight and through a half-size and a cropped proxy.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include <unistd.h>

#include "base/Alerts.h"
#include "clip/Clip.h"
#include "clip/cache/CacheFile.h"
#include "graphics/GraphicPort.h"
#include "graphics/ImageMemoryBudget.h"
#include "platform/classlib/LException.h"
#include "platform/toolbox/Files.h"

namespace footagefuzz {

// A folder of this run's own (parallel jobs would otherwise share files), removed at exit; its
// name is never freed, so the exit handler can still read it.
inline const std::string& Folder() {
  static const std::string* folder = [] {
    std::error_code ec;
    auto* path = new std::string((std::filesystem::temp_directory_path(ec) /
                                  ("vistrel-footage-fuzz-" + std::to_string(getpid())))
                                     .string());
    std::filesystem::create_directories(*path + "/cache", ec);
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(Folder(), ignored);
    });
    return path;
  }();
  return *folder;
}

#ifdef _WIN32
// The boxes an importer raises (a movie cut short, memory short) answered at once, as no one
// clicks them: on Windows they would wait on the screen.
struct UnseenBoxes : MessageBoxService {
  SInt16 Show(const char*, bool) override { return 2; }
  void BeginModal() override {}
  void EndModal() override {}
  SInt16 ShowResourceAlert(ResID, ConstStr255Param, ConstStr255Param, ConstStr255Param,
                           ConstStr255Param) override {
    return 0;
  }
};
#endif

// The pixel budgets of a small machine, so a hostile frame size fails its allocation with words.
inline void SetUp() {
  static const bool done = [] {
#ifdef _WIN32
    static UnseenBoxes boxes;
    SetMessageBoxService(&boxes);
#endif
    SetGWorldBudgetForTesting(64u << 20);
    SetReferenceBudgetForTesting(64 << 20);
    const std::string cache = Folder() + "/cache/";
    SetCacheDisks(cache, cache, 70);
    static const std::unique_ptr<AsyncFileSystem> files = NewPlatformAsyncFileSystem();
    static CacheFilePageStore store(*files);
    SetPortPageStore(&store);
    return true;
  }();
  (void)done;
}

inline bool WriteFile(const std::string& name, const uint8_t* data, size_t size) {
  const std::string path = Folder() + "/" + name;
  // A new file each time: truncating one just written makes the file system flush it first.
  std::remove(path.c_str());
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  const bool written = size == 0 || std::fwrite(data, 1, size, f) == size;
  return std::fclose(f) == 0 && written;
}

inline bool SpecOf(const std::string& name, FSSpec& spec) {
  return FSMakeFSSpecFromPath((Folder() + "/" + name).c_str(), &spec) == noErr;
}

inline void ReadSome(Clip& clip, bool raw) {
  const ClipFrameRange range = clip.GetFrameRange();
  for (SInt32 frame : {range.first, range.first + 1, range.last, range.last + 1}) {
    try {
      GrPortPtr port = clip.NewFramePort();
      clip.ReadFootageFrame(frame, port, raw);
    } catch (const LException&) {
    }
  }
}

// Opens the file as footage of the type and reads its frames; every failure is an LException.
inline void ReadFootage(const std::string& name, OSType type) {
  FSSpec spec;
  if (!SpecOf(name, spec)) return;
  std::unique_ptr<Clip> clip;
  try {
    clip = std::make_unique<Clip>(spec, type);
  } catch (const LException&) {
    return;
  } catch (SInt32) {  // no importer for the type: a build without it
    return;
  }
  ReadSome(*clip, true);
  const Rect full = clip->GetFullFrameRect();
  clip->SetProxy(true, kProxyScale, Rect{}, 0.5f);
  ReadSome(*clip, false);
  clip->SetProxy(true, kProxyCrop,
                 Rect{SInt16(full.bottom / 4), SInt16(full.right / 4), SInt16(full.bottom / 2),
                      SInt16(full.right / 2 + 1)},
                 1.0f);
  ReadSome(*clip, false);
}

}  // namespace footagefuzz
