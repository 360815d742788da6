// Overlapped, unbuffered file transfers for the disk caches. A transfer starts from or into the
// caller's memory and returns at once; its completion routine runs later on the same thread, only
// inside an alertable wait (AlertableWait), so nothing else ever interrupts the program's one
// thread.
//
// Two backends behind one interface: the Win32 one (CreateFileA without buffering, ReadFileEx /
// WriteFileEx, SleepEx) and a queue backend that performs each transfer when a wait drains it, with
// injectable system errors, held completions and disk figures, so that the states between start and
// completion can be tested on every build.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/toolbox/MacTypes.h"

// System error numbers the disk caches tell apart (Win32 numbering on every build).
enum : UInt32 {
  kSysNoError = 0,
  kSysFileNotFound = 2,
  kSysAccessDenied = 5,
  kSysInvalidHandle = 6,
  kSysDriveLocked = 108,
  kSysDiskFull = 112,
  kSysInvalidParameter = 87,
  kSysReadFault = 30,
  kSysHandleEof = 38,
};

// sectors per cluster, bytes per sector, free clusters, total clusters of a disk.
struct DiskFigures {
  UInt32 sectorsPerCluster = 0;
  UInt32 bytesPerSector = 0;
  UInt32 freeClusters = 0;
  UInt32 totalClusters = 0;
};

using AsyncFileHandle = SInt32;
constexpr AsyncFileHandle kInvalidAsyncFile = -1;

// Runs inside AlertableWait once the transfer has ended: the system error (0 for success) and the
// bytes moved.
using AsyncCompletion = void (*)(UInt32 systemError, UInt32 bytes, void* context);

class AsyncFileSystem {
 public:
  virtual ~AsyncFileSystem() = default;
  // Read and write, no sharing, delete-on-close, no buffering; sequential adds the scan hint.
  // create: make the file, replacing one of that path; else open an existing one, making it when
  // absent. kInvalidAsyncFile when the system refuses.
  virtual AsyncFileHandle Open(const std::string& path, bool create, bool sequential) = 0;
  virtual void Close(AsyncFileHandle file) = 0;
  // 0: started, the completion runs in a later wait. Otherwise the system error: nothing started
  // and the completion never runs. The buffer must stay valid until the completion.
  virtual UInt32 StartWrite(AsyncFileHandle file, const void* buffer, UInt32 length, UInt64 offset,
                            AsyncCompletion done, void* context) = 0;
  virtual UInt32 StartRead(AsyncFileHandle file, void* buffer, UInt32 length, UInt64 offset,
                           AsyncCompletion done, void* context) = 0;
  // False when the size cannot be read.
  virtual bool GetFileSize(AsyncFileHandle file, UInt64* size) = 0;
  // False when the disk of that root path cannot report them.
  virtual bool GetDiskFigures(const std::string& rootPath, DiskFigures* figures) = 0;
  // Makes a folder; a failure (it exists, the disk is gone) is the caller's to ignore.
  virtual void CreateFolder(const std::string& path) = 0;
  // Waits up to ms milliseconds alertably: completions of finished transfers run inside.
  virtual void AlertableWait(UInt32 ms) = 0;
};

// The platform's backend: Win32 on Windows, the queue backend elsewhere. Whoever owns the cache
// files makes one and hands it to them.
std::unique_ptr<AsyncFileSystem> NewPlatformAsyncFileSystem();

// The queue backend: real files through the C++ library, each transfer performed when a wait
// drains it.
class QueuedAsyncFileSystem : public AsyncFileSystem {
 public:
  QueuedAsyncFileSystem();
  ~QueuedAsyncFileSystem() override;

  AsyncFileHandle Open(const std::string& path, bool create, bool sequential) override;
  void Close(AsyncFileHandle file) override;
  UInt32 StartWrite(AsyncFileHandle file, const void* buffer, UInt32 length, UInt64 offset,
                    AsyncCompletion done, void* context) override;
  UInt32 StartRead(AsyncFileHandle file, void* buffer, UInt32 length, UInt64 offset,
                   AsyncCompletion done, void* context) override;
  bool GetFileSize(AsyncFileHandle file, UInt64* size) override;
  bool GetDiskFigures(const std::string& rootPath, DiskFigures* figures) override;
  void CreateFolder(const std::string& path) override;
  void AlertableWait(UInt32 ms) override;

  // --- Injection ---------------------------------------------------------------------------------
  // The next writes (reads) complete with this system error and 0 bytes; refuseToStart makes the
  // start itself fail instead.
  void FailWrites(UInt32 systemError, int count, bool refuseToStart = false);
  void FailReads(UInt32 systemError, int count, bool refuseToStart = false);
  // While held, waits run no completion (a transfer in flight can be observed).
  void HoldCompletions(bool hold) { mHold = hold; }
  // Figures answered for a root path; without an entry the disk reports 512-byte sectors and
  // plenty of space. missing: the disk cannot be reached (figures fail, files do not open).
  void SetDiskFigures(const std::string& rootPath, const DiskFigures& figures);
  void SetDiskMissing(const std::string& rootPath);
  // Unbuffered transfers need sector-aligned buffers, offsets and lengths: the queue backend
  // refuses misaligned ones (error 87) as the system does, so hosts catch what Windows would.
  void SetRequiredAlignment(UInt32 bytes) { mAlignment = bytes; }

  size_t PendingCount() const { return mQueue.size(); }
  UInt32 WritesStarted() const { return mWritesStarted; }
  UInt32 ReadsStarted() const { return mReadsStarted; }
  // Open files and the path of each.
  std::vector<std::string> OpenPaths() const;

 private:
  struct OpenFile;
  struct Transfer {
    AsyncFileHandle file;
    bool write;
    const void* source;
    void* target;
    UInt32 length;
    UInt64 offset;
    AsyncCompletion done;
    void* context;
    UInt32 forcedError;
  };
  struct Failure {
    UInt32 error = 0;
    int count = 0;
    bool atStart = false;
  };
  UInt32 Start(Transfer t, Failure& failure);
  UInt32 Perform(const Transfer& t, UInt32* bytes);
  bool RootIsMissing(const std::string& path) const;

  std::map<AsyncFileHandle, std::unique_ptr<OpenFile>> mFiles;
  AsyncFileHandle mNextHandle = 1;
  std::deque<Transfer> mQueue;
  Failure mWriteFailure, mReadFailure;
  bool mHold = false;
  UInt32 mAlignment = 512;
  std::map<std::string, DiskFigures> mFigures;
  std::vector<std::string> mMissing;
  UInt32 mWritesStarted = 0;
  UInt32 mReadsStarted = 0;
};
