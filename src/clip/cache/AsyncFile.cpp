#include "clip/cache/AsyncFile.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace fs = std::filesystem;

#ifndef _WIN32
std::unique_ptr<AsyncFileSystem> NewPlatformAsyncFileSystem() {
  return std::make_unique<QueuedAsyncFileSystem>();
}
#endif

struct QueuedAsyncFileSystem::OpenFile {
  std::string path;
  std::fstream stream;
};

QueuedAsyncFileSystem::QueuedAsyncFileSystem() = default;

QueuedAsyncFileSystem::~QueuedAsyncFileSystem() {
  std::vector<AsyncFileHandle> handles;
  for (auto& entry : mFiles) handles.push_back(entry.first);
  for (AsyncFileHandle h : handles) Close(h);
}

bool QueuedAsyncFileSystem::RootIsMissing(const std::string& path) const {
  for (const std::string& root : mMissing)
    if (path.compare(0, root.size(), root) == 0) return true;
  return false;
}

AsyncFileHandle QueuedAsyncFileSystem::Open(const std::string& path, bool create, bool) {
  if (RootIsMissing(path)) return kInvalidAsyncFile;
  auto file = std::make_unique<OpenFile>();
  file->path = path;
  const auto rw = std::ios::in | std::ios::out | std::ios::binary;
  if (!create) file->stream.open(path, rw);
  if (!file->stream.is_open()) file->stream.open(path, rw | std::ios::trunc);
  if (!file->stream.is_open()) return kInvalidAsyncFile;
  AsyncFileHandle handle = mNextHandle++;
  mFiles[handle] = std::move(file);
  return handle;
}

void QueuedAsyncFileSystem::Close(AsyncFileHandle handle) {
  auto it = mFiles.find(handle);
  if (it == mFiles.end()) return;
  // Transfers still queued for the file end as the system ends them on a closed handle.
  for (Transfer& t : mQueue)
    if (t.file == handle) t.forcedError = kSysInvalidHandle;
  it->second->stream.close();
  std::error_code ec;
  fs::remove(it->second->path, ec);  // delete-on-close
  mFiles.erase(it);
}

UInt32 QueuedAsyncFileSystem::Start(Transfer t, Failure& failure) {
  if (mFiles.find(t.file) == mFiles.end()) return kSysInvalidHandle;
  const uintptr_t address = t.write ? uintptr_t(t.source) : uintptr_t(t.target);
  if (mAlignment > 1 &&
      (address % mAlignment != 0 || t.length % mAlignment != 0 || t.offset % mAlignment != 0))
    return kSysInvalidParameter;
  if (failure.count > 0) {
    --failure.count;
    if (failure.atStart) return failure.error;
    t.forcedError = failure.error;
  }
  mQueue.push_back(t);
  return kSysNoError;
}

UInt32 QueuedAsyncFileSystem::StartWrite(AsyncFileHandle file, const void* buffer, UInt32 length,
                                         UInt64 offset, AsyncCompletion done, void* context) {
  UInt32 err =
      Start(Transfer{file, true, buffer, nullptr, length, offset, done, context, 0}, mWriteFailure);
  if (err == kSysNoError) ++mWritesStarted;
  return err;
}

UInt32 QueuedAsyncFileSystem::StartRead(AsyncFileHandle file, void* buffer, UInt32 length,
                                        UInt64 offset, AsyncCompletion done, void* context) {
  UInt32 err =
      Start(Transfer{file, false, nullptr, buffer, length, offset, done, context, 0}, mReadFailure);
  if (err == kSysNoError) ++mReadsStarted;
  return err;
}

UInt32 QueuedAsyncFileSystem::Perform(const Transfer& t, UInt32* bytes) {
  *bytes = 0;
  if (t.forcedError != 0) return t.forcedError;
  auto it = mFiles.find(t.file);
  if (it == mFiles.end()) return kSysInvalidHandle;
  std::fstream& s = it->second->stream;
  s.clear();
  if (t.write) {
    s.seekp(std::streamoff(t.offset));
    s.write(static_cast<const char*>(t.source), std::streamsize(t.length));
    s.flush();
    if (!s) {
      s.clear();
      return kSysDiskFull;
    }
    *bytes = t.length;
    return kSysNoError;
  }
  s.seekg(std::streamoff(t.offset));
  s.read(static_cast<char*>(t.target), std::streamsize(t.length));
  std::streamsize got = s.gcount();
  s.clear();
  *bytes = UInt32(got < 0 ? 0 : got);
  // Reading past the end of a file the system reports as "handle end of file".
  return got == std::streamsize(t.length) ? kSysNoError : kSysHandleEof;
}

void QueuedAsyncFileSystem::AlertableWait(UInt32) {
  if (mHold) return;
  while (!mQueue.empty()) {
    Transfer t = mQueue.front();
    mQueue.pop_front();
    UInt32 bytes = 0;
    UInt32 err = Perform(t, &bytes);
    if (t.done) t.done(err, bytes, t.context);
  }
}

bool QueuedAsyncFileSystem::GetFileSize(AsyncFileHandle handle, UInt64* size) {
  auto it = mFiles.find(handle);
  if (it == mFiles.end()) return false;
  std::error_code ec;
  std::uintmax_t n = fs::file_size(it->second->path, ec);
  if (ec) return false;
  *size = UInt64(n);
  return true;
}

bool QueuedAsyncFileSystem::GetDiskFigures(const std::string& rootPath, DiskFigures* figures) {
  if (RootIsMissing(rootPath)) return false;
  auto it = mFigures.find(rootPath);
  if (it != mFigures.end()) {
    *figures = it->second;
    return true;
  }
  // 8 GB free of 16 GB in 4 KB clusters of 512-byte sectors.
  *figures = DiskFigures{8, 512, 2097152, 4194304};
  return true;
}

void QueuedAsyncFileSystem::CreateFolder(const std::string& path) {
  if (RootIsMissing(path)) return;
  std::error_code ec;
  fs::create_directory(path, ec);
}

void QueuedAsyncFileSystem::FailWrites(UInt32 systemError, int count, bool refuseToStart) {
  mWriteFailure = Failure{systemError, count, refuseToStart};
}

void QueuedAsyncFileSystem::FailReads(UInt32 systemError, int count, bool refuseToStart) {
  mReadFailure = Failure{systemError, count, refuseToStart};
}

void QueuedAsyncFileSystem::SetDiskFigures(const std::string& rootPath,
                                           const DiskFigures& figures) {
  mFigures[rootPath] = figures;
}

void QueuedAsyncFileSystem::SetDiskMissing(const std::string& rootPath) {
  mMissing.push_back(rootPath);
}

std::vector<std::string> QueuedAsyncFileSystem::OpenPaths() const {
  std::vector<std::string> paths;
  for (const auto& entry : mFiles) paths.push_back(entry.second->path);
  return paths;
}
