// The Win32 backend of the overlapped file layer. Each transfer gets its own OVERLAPPED block in
// a record whose first member it is; the completion routine finds the record from the block.
#include <windows.h>

#include <map>
#include <string>

#include "clip/cache/AsyncFile.h"

namespace {

// Belongs to one transfer: NewTransfer allocates it, and it must stay in place until the system
// calls TransferDone, which frees it. When the start fails, the starting method frees it instead.
struct Win32Transfer {
  OVERLAPPED overlapped;  // first: the completion routine's block is the record
  AsyncCompletion done;
  void* context;
};

// Both fields are copied out and the record freed before the caller's routine runs, so that
// routine may start new transfers or throw without leaking this one.
VOID CALLBACK TransferDone(DWORD error, DWORD bytes, LPOVERLAPPED overlapped) {
  auto* t = reinterpret_cast<Win32Transfer*>(overlapped);
  AsyncCompletion done = t->done;
  void* context = t->context;
  delete t;
  if (done) done(UInt32(error), UInt32(bytes), context);
}

class Win32AsyncFileSystem : public AsyncFileSystem {
 public:
  // Closing a handle also deletes its file, since Open asks for delete-on-close.
  ~Win32AsyncFileSystem() override {
    for (auto& entry : mHandles) CloseHandle(entry.second);
  }

  AsyncFileHandle Open(const std::string& path, bool create, bool sequential) override {
    DWORD flags = FILE_FLAG_OVERLAPPED | FILE_FLAG_NO_BUFFERING | FILE_FLAG_DELETE_ON_CLOSE;
    if (sequential) flags |= FILE_FLAG_SEQUENTIAL_SCAN;
    HANDLE h = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                           create ? CREATE_ALWAYS : OPEN_EXISTING, flags, nullptr);
    // Without create, an existing file keeps its contents; only when that open fails does a second
    // attempt make the file.
    if (h == INVALID_HANDLE_VALUE && !create)
      h = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, flags,
                      nullptr);
    if (h == INVALID_HANDLE_VALUE) return kInvalidAsyncFile;
    // Ids count upward and are not handed out again after Close, so a stale id finds no handle.
    AsyncFileHandle id = mNext++;
    mHandles[id] = h;
    return id;
  }

  void Close(AsyncFileHandle file) override {
    auto it = mHandles.find(file);
    if (it == mHandles.end()) return;
    CloseHandle(it->second);
    mHandles.erase(it);
  }

  UInt32 StartWrite(AsyncFileHandle file, const void* buffer, UInt32 length, UInt64 offset,
                    AsyncCompletion done, void* context) override {
    HANDLE h = Find(file);
    if (h == INVALID_HANDLE_VALUE) return ERROR_INVALID_HANDLE;
    Win32Transfer* t = NewTransfer(offset, done, context);
    // A refused start queues no completion, so the record is freed here. The error is fetched
    // before the delete, which could change it, and a zero becomes a general failure because 0
    // would tell the caller that the transfer had started.
    if (!WriteFileEx(h, buffer, length, &t->overlapped, TransferDone)) {
      DWORD err = GetLastError();
      delete t;
      return UInt32(err ? err : ERROR_GEN_FAILURE);
    }
    return 0;
  }

  UInt32 StartRead(AsyncFileHandle file, void* buffer, UInt32 length, UInt64 offset,
                   AsyncCompletion done, void* context) override {
    HANDLE h = Find(file);
    if (h == INVALID_HANDLE_VALUE) return ERROR_INVALID_HANDLE;
    Win32Transfer* t = NewTransfer(offset, done, context);
    if (!ReadFileEx(h, buffer, length, &t->overlapped, TransferDone)) {
      DWORD err = GetLastError();
      delete t;
      return UInt32(err ? err : ERROR_GEN_FAILURE);
    }
    return 0;
  }

  bool GetFileSize(AsyncFileHandle file, UInt64* size) override {
    HANDLE h = Find(file);
    if (h == INVALID_HANDLE_VALUE) return false;
    DWORD high = 0;
    DWORD low = ::GetFileSize(h, &high);
    // The low half can be 0xFFFFFFFF for a real size, such as 0x1FFFFFFFF bytes, so the last error
    // decides whether the call failed.
    if (low == INVALID_FILE_SIZE && GetLastError() != NO_ERROR) return false;
    *size = (UInt64(high) << 32) | low;
    return true;
  }

  bool GetDiskFigures(const std::string& rootPath, DiskFigures* figures) override {
    DWORD spc = 0, bps = 0, freeClusters = 0, total = 0;
    if (!GetDiskFreeSpaceA(rootPath.c_str(), &spc, &bps, &freeClusters, &total)) return false;
    *figures = DiskFigures{UInt32(spc), UInt32(bps), UInt32(freeClusters), UInt32(total)};
    return true;
  }

  void CreateFolder(const std::string& path) override { CreateDirectoryA(path.c_str(), nullptr); }

  // TRUE makes the sleep alertable; without it TransferDone would not run here.
  void AlertableWait(UInt32 ms) override { SleepEx(DWORD(ms), TRUE); }

 private:
  HANDLE Find(AsyncFileHandle file) const {
    auto it = mHandles.find(file);
    return it == mHandles.end() ? INVALID_HANDLE_VALUE : it->second;
  }
  static Win32Transfer* NewTransfer(UInt64 offset, AsyncCompletion done, void* context) {
    auto* t = new Win32Transfer{};
    // The 64-bit offset is split in two: 0x100007600 gives Offset 0x7600 and OffsetHigh 1.
    t->overlapped.Offset = DWORD(offset & 0xFFFFFFFFu);
    t->overlapped.OffsetHigh = DWORD(offset >> 32);
    t->done = done;
    t->context = context;
    return t;
  }

  std::map<AsyncFileHandle, HANDLE> mHandles;
  AsyncFileHandle mNext = 1;
};

}  // namespace

std::unique_ptr<AsyncFileSystem> NewPlatformAsyncFileSystem() {
  return std::make_unique<Win32AsyncFileSystem>();
}
