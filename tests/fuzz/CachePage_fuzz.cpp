// Pages ports out to the disk cache and back in through a disk whose every answer comes from
// the input: a transfer refused at its start, failed with a system error, or ending early with
// success (a short transfer, as a full disk or a file cut short gives), in any order. A page-in
// that succeeds must bring back the very pixels paged out; any other ending leaves the port out
// of memory with an error.
//
// Input: the ports' width and height and their count, then one byte per disk answer.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "clip/cache/AsyncFile.h"
#include "clip/cache/CacheFile.h"
#include "graphics/GraphicPort.h"
#include "graphics/ImageMemoryBudget.h"
#include "graphics/StLockPxls.h"
#include "platform/classlib/LException.h"

namespace {

class ScriptedDisk : public AsyncFileSystem {
 public:
  void Use(const uint8_t* answers, size_t count) {
    mAnswers = answers;
    mLeft = count;
  }
  AsyncFileHandle Open(const std::string&, bool, bool) override {
    mFiles[mNext];
    return mNext++;
  }
  void Close(AsyncFileHandle file) override {
    for (Pending& p : mQueue)
      if (p.file == file) p.closed = true;
    mFiles.erase(file);
  }
  UInt32 StartWrite(AsyncFileHandle file, const void* buffer, UInt32 length, UInt64 offset,
                    AsyncCompletion done, void* context) override {
    return Start(Pending{file, true, buffer, nullptr, length, offset, done, context});
  }
  UInt32 StartRead(AsyncFileHandle file, void* buffer, UInt32 length, UInt64 offset,
                   AsyncCompletion done, void* context) override {
    return Start(Pending{file, false, nullptr, buffer, length, offset, done, context});
  }
  bool GetFileSize(AsyncFileHandle file, UInt64* size) override {
    auto it = mFiles.find(file);
    if (it == mFiles.end()) return false;
    *size = it->second.size();
    return true;
  }
  bool GetDiskFigures(const std::string&, DiskFigures* figures) override {
    *figures = DiskFigures{8, 512, 2097152, 4194304};
    return true;
  }
  void CreateFolder(const std::string&) override {}
  void AlertableWait(UInt32) override {
    while (!mQueue.empty()) {
      Pending p = mQueue.front();
      mQueue.pop_front();
      UInt32 bytes = 0;
      const UInt32 err = Perform(p, &bytes);
      if (p.done) p.done(err, bytes, p.context);
    }
  }

 private:
  struct Pending {
    AsyncFileHandle file;
    bool write;
    const void* source;
    void* target;
    UInt32 length;
    UInt64 offset;
    AsyncCompletion done;
    void* context;
    bool closed = false;
    UInt8 answer = 0;
  };

  UInt8 Next() {
    if (mLeft == 0) return 0;
    --mLeft;
    return *mAnswers++;
  }
  UInt32 Start(Pending p) {
    if (mFiles.find(p.file) == mFiles.end()) return kSysInvalidHandle;
    p.answer = Next();
    if ((p.answer & 7) == 7) return p.write ? kSysDiskFull : kSysReadFault;  // refused at once
    mQueue.push_back(p);
    return kSysNoError;
  }
  UInt32 Perform(const Pending& p, UInt32* bytes) {
    static const UInt32 kErrors[] = {kSysDiskFull, kSysReadFault, kSysAccessDenied, kSysHandleEof};
    auto it = mFiles.find(p.file);
    if (p.closed || it == mFiles.end()) return kSysInvalidHandle;
    std::vector<UInt8>& file = it->second;
    // Answers 0 to 3: the whole transfer; 4: an error; 5 and 6: a part, said to be all.
    const UInt8 kind = p.answer & 7;
    if (kind == 4) return kErrors[(p.answer >> 3) & 3];
    UInt32 length = p.length;
    if (kind >= 5) length = UInt32(UInt64(length) * (p.answer >> 3) / 32);
    if (p.write) {
      if (file.size() < p.offset + length) file.resize(size_t(p.offset + length));
      if (length) std::memcpy(file.data() + p.offset, p.source, length);
    } else {
      // A read running past the end of the file stops there, as the system's does.
      if (p.offset >= file.size()) return kSysHandleEof;
      length = UInt32(std::min<UInt64>(length, file.size() - p.offset));
      if (length) std::memcpy(p.target, file.data() + p.offset, length);
    }
    *bytes = length;
    return kSysNoError;
  }

  const uint8_t* mAnswers = nullptr;
  size_t mLeft = 0;
  std::map<AsyncFileHandle, std::vector<UInt8>> mFiles;
  std::deque<Pending> mQueue;
  AsyncFileHandle mNext = 1;
};

std::vector<UInt8> Pixels(const GrPortPtr& port) {
  StLockPxls lock(port, kLockRead, kLockWait);
  const auto* base = reinterpret_cast<const UInt8*>(lock.GetBaseAddr());
  std::vector<UInt8> bytes;
  for (SInt32 v = 0; v < port->GetHeight(); ++v) {
    const UInt8* row = base + ptrdiff_t(v) * port->GetRowBytes();
    bytes.insert(bytes.end(), row, row + size_t(port->GetWidth()) * 4);
  }
  return bytes;
}

void Paint(const GrPortPtr& port, UInt32 seed) {
  StLockPxls lock(port, kLockWrite, kLockWait);
  auto* base = reinterpret_cast<UInt8*>(lock.GetBaseAddr());
  for (SInt32 v = 0; v < port->GetHeight(); ++v)
    for (SInt32 h = 0; h < port->GetWidth() * 4; ++h)
      base[ptrdiff_t(v) * port->GetRowBytes() + h] = UInt8(v * 7 + h * 3 + seed * 31 + 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3 || size > 4096) return 0;
  static ScriptedDisk disk;
  static CacheFilePageStore store(disk);
  static const bool started = [] {
    SetCacheDisks("/scratch/", "/scratch/", 70);
    SetPortPageStore(&store);
    SetGWorldBudgetForTesting(16u << 20);
    return true;
  }();
  (void)started;
  // At least 10 KB of pixels each, so the ports page at all.
  const SInt16 width = SInt16(48 + data[0] % 32), height = SInt16(56 + data[1] % 16);
  const int count = 1 + data[2] % 3;
  disk.Use(data + 3, size - 3);
  {
    std::vector<GrPortPtr> ports;
    std::vector<std::vector<UInt8>> painted;
    for (int i = 0; i < count; ++i) {
      GrPortPtr port;
      try {
        GraphicPort::NewOffscreen(port, Rect{0, 0, height, width}, kPixelFormatBGRA, 0, 1);
      } catch (const LException&) {
      }
      if (port.IsEmpty()) break;
      Paint(port, UInt32(i));
      painted.push_back(Pixels(port));
      ports.push_back(port);
    }
    for (int round = 0; round < 2; ++round) {
      for (size_t i = 0; i < ports.size(); ++i) {
        GrPortPtr& port = ports[i];
        try {
          if (WorldRecord* world = port->PageOut()) {
            world->Dispose();
            delete world;
          }
        } catch (const LException&) {
        }
      }
      for (size_t i = 0; i < ports.size(); ++i) {
        GrPortPtr& port = ports[i];
        try {
          port->PageInAndWait();
        } catch (const LException&) {
          if (port->IsResident()) __builtin_trap();  // a failed page-in passed for pixels
          continue;
        }
        if (Pixels(port) != painted[i]) __builtin_trap();  // other pixels than those paged out
      }
    }
  }
  disk.AlertableWait(0);
  PurgePorts(kPurgeAllBytes);
  return 0;
}
