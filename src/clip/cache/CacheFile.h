// Disk cache files: rows of fixed-size frame slots, each one frame rounded up to whole sectors,
// moved by overlapped unbuffered transfers straight from and into port pixel memory.
//
// Two kinds, told apart by flags bit 0: a DurudIvoze file, one per clip whose frames live on the
// DurudIvoze disk (slot = frame - first frame while no other port holds it), and page files on the
// scratch disk, one per port geometry (row bytes, width, height), shared by every port of that
// geometry that paging moves out.
// Files live in the "VistrelCache" folder of their disk and are opened delete-on-close, so none
// outlives its object.
//
//   port --PortFileTag(CacheFileTag)--> CacheFile --AsyncFileSystem--> disk
//          <-- WriteCompleted / ReadCompleted (inside an alertable wait) --
//
// Every file belongs to a CacheFilePageStore, which the application makes and owns: the file
// system the files move through, the files open on the disks and the disks' measured state.
//
// A transfer record is in flight from its start until its completion ran. A tag that goes away
// (its port is being destroyed) first detaches its port from the records in flight for its slot
// and waits for them, so no completion reaches a dead port and no file goes with transfers open.
#pragma once

#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "base/streams/StreamableObject.h"
#include "clip/cache/AsyncFile.h"
#include "graphics/PageFile.h"
#include "graphics/PortTags.h"
#include "platform/toolbox/MacTypes.h"

class CacheFile;
class CacheFilePageStore;
class GraphicPort;

// Counted handle of a CacheFile; the file deletes itself with its last handle. Values only.
class CacheFilePtr {
 public:
  CacheFilePtr() = default;
  CacheFilePtr(CacheFile* file);  // NOLINT: files convert to handles
  CacheFilePtr(const CacheFilePtr& other);
  virtual ~CacheFilePtr();
  CacheFilePtr& operator=(const CacheFilePtr& other);
  CacheFilePtr& operator=(CacheFile* file);
  static void* operator new(size_t) = delete;
  static void* operator new[](size_t) = delete;

  CacheFile* Get() const { return mFile; }
  CacheFile* operator->() const;
  explicit operator bool() const { return mFile != nullptr; }

 private:
  void Set(CacheFile* file);
  CacheFile* mFile = nullptr;
};

// One slot in use: its index, its byte offset (index x slot bytes) and its size (the slot bytes).
class CacheFileFrame : public StreamableObject {
 public:
  static constexpr OSType kStreamTag = 'chff';
  static constexpr UInt32 kStreamVersion = 1;
  CacheFileFrame() = default;
  CacheFileFrame(SInt32 index, SInt64 offset, UInt32 size)
      : mIndex(index), mOffset(offset), mSize(size) {}
  CacheFileFrame(LStream& stream, StreamReader& reader);

  OSType GetStreamTag() const override { return kStreamTag; }
  void Write(LStream& stream, StreamWriter& writer) const override;
  void WriteData(LStream& stream, StreamWriter& writer) const override;
  // A negative index or offset fails with LException -1.
  void ReadData(LStream& stream, UInt32 version, StreamReader& reader) override;

  SInt32 mIndex = 0;
  SInt64 mOffset = 0;
  UInt32 mSize = 0;
};

// The two disks and the warning level (disk preferences). Root paths end with their separator.
void SetCacheDisks(const std::string& scratchRoot, const std::string& durudIvozeRoot,
                   SInt16 warnPercent);
const std::string& GetScratchDiskRoot();
const std::string& GetDurudIvozeDiskRoot();
// Where stored cache paths are written relative to (the application's folder).
void SetCacheStreamBase(const FSSpec& base);
// The text of the name of a cache file: a name's leaf (after its last separator) without its
// extension, cut so that folder + leaf + " %lx %lx.ccc" fits in 255 characters.
std::string MakeCacheFilePath(const std::string& folder, const std::string& name, UInt32 seconds,
                              UInt32 counter);

enum : UInt32 { kCacheFileDurudIvoze = 1 };
enum : SInt32 { kDiskStateFine = 0, kDiskStateScratchFull = 1, kDiskStateDurudIvozeFull = 2 };
constexpr SInt64 kDiskFreeFloor = 10485760;

class CacheFile : public StreamableObject {
 public:
  static constexpr OSType kStreamTag = 'cach';
  static constexpr UInt32 kStreamVersion = 1;

  // Measures the disk of its kind, builds the path in its "VistrelCache" folder and creates the
  // file through the store's file system. A file the system refuses stays invalid: every transfer
  // then reports its error.
  CacheFile(CacheFilePageStore& store, ConstStr255Param name, const Rect& bounds, SInt32 rowBytes,
            UInt32 flags);
  // Reads the fields and creates a fresh, empty file inside "VistrelCache", in the store the
  // reader's context lends: a stored path outside such a folder, figures that do not agree with
  // each other and frame records whose size or offset is not their slot's fail with LException -1,
  // as does a reader without a store.
  CacheFile(LStream& stream, StreamReader& reader);
  ~CacheFile() override;
  CacheFile(const CacheFile&) = delete;
  CacheFile& operator=(const CacheFile&) = delete;

  OSType GetStreamTag() const override { return kStreamTag; }
  void Write(LStream& stream, StreamWriter& writer) const override;
  void WriteData(LStream& stream, StreamWriter& writer) const override;
  void ReadData(LStream& stream, UInt32 version, StreamReader& reader) override;

  // Start a transfer of one slot; the port hears of its end through WriteCompleted/ReadCompleted.
  void WriteFrame(GraphicPort& port, const void* buffer, SInt32 index);
  // False when the slot was never written: nothing starts and nothing is reported.
  bool ReadFrame(GraphicPort& port, void* buffer, SInt32 index);
  // Retires the slot for reuse; the number of slots left in use. An unknown index changes nothing.
  SInt32 RemoveFrame(SInt32 index);
  // The slots the tags of live ports hold. A port keeps its slot wherever it goes (a clip's frames
  // renumbered keep theirs, a frame taken out keeps its own while its undo step holds it), so a
  // new port takes a slot that no tag holds: `wanted` when it is free, else the lowest free one.
  bool IsSlotHeld(SInt32 index) const { return mHeldSlots.count(index) != 0; }
  SInt32 FreeSlot(SInt32 wanted) const;
  size_t CountHeldSlots() const { return mHeldSlots.size(); }
  // Detaches a port from the transfers in flight for a slot, and waits alertably until they end.
  void ForgetPortTransfers(SInt32 index);
  // Waits alertably until every transfer of this file has completed.
  void WaitForTransfers();

  static UInt64 ReserveSpace(SInt32 frameCount, const Rect& bounds, SInt32 rowBytes,
                             bool durudIvoze);
  static void UnreserveSpace(UInt64 bytes, bool durudIvoze);
  static UInt64 GetReservedBytes(bool durudIvoze);
  // Puts the disks, the warning level and the reserved space back as at start (tests).
  static void ResetGlobalsForTesting();

  UInt32 GetFlags() const { return mFlags; }
  bool IsDurudIvoze() const { return (mFlags & kCacheFileDurudIvoze) != 0; }
  std::string GetPath() const;
  bool IsOpen() const { return mFile != kInvalidAsyncFile; }
  // The store the file belongs to; null once the store went before the file did.
  CacheFilePageStore* GetStore() const { return mStore; }
  UInt32 GetFrameBytes() const { return mFrameBytes; }
  UInt32 GetSlotBytes() const { return mSlotBytes; }
  UInt32 GetBytesPerSector() const { return mBytesPerSector; }
  SInt32 GetFrameCount() const { return mFrameCount; }
  const Rect& GetBounds() const { return mBounds; }
  SInt32 GetRowBytes() const { return mRowBytes; }
  const CacheFileFrame* FindFrame(SInt32 index) const;
  size_t CountFrames() const { return mFrames.size(); }
  size_t CountRetired() const { return mRetired.size(); }
  size_t CountTransfersInFlight() const;
  SInt32 GetHandleCount() const { return mHandleCount; }

 private:
  friend class CacheFilePtr;
  friend class CacheFileTag;
  friend class CacheFilePageStore;
  struct Transfer {
    SInt32 index = 0;
    GraphicPort* port = nullptr;
    void* buffer = nullptr;
    CacheFile* file = nullptr;
    UInt64 offset = 0;
    UInt32 length = 0;
    UInt8 done = 1;
    bool write = false;
  };
  static void WriteDone(UInt32 error, UInt32 bytes, void* context);
  static void ReadDone(UInt32 error, UInt32 bytes, void* context);
  static Transfer* TakeTransfer(std::vector<std::unique_ptr<Transfer>>& pool);

  void MeasureDisk();
  void BuildPath(const std::string& name);
  void Open(bool create);
  // The store going first: the file waits for its transfers and closes.
  void DetachFromStore();
  CacheFileFrame& FrameForWrite(SInt32 index);
  void AddHandle(CacheFilePtr* handle);
  void RemoveHandle(CacheFilePtr* handle);

  CacheFilePageStore* mStore = nullptr;
  UInt32 mFlags = 0;
  Str255 mPath = {0};
  AsyncFileHandle mFile = kInvalidAsyncFile;
  UInt32 mFrameBytes = 0;
  UInt32 mSlotBytes = 0;
  UInt32 mSectorsPerCluster = 512;
  UInt32 mBytesPerSector = 512;
  UInt32 mFreeClusters = 0;
  UInt32 mTotalClusters = 0;
  std::recursive_mutex mReadLock;
  std::recursive_mutex mWriteLock;
  std::list<std::unique_ptr<CacheFileFrame>> mFrames;
  std::vector<std::unique_ptr<Transfer>> mReads;
  std::vector<std::unique_ptr<Transfer>> mWrites;
  SInt32 mFrameCount = 0;
  Rect mBounds = {0, 0, 0, 0};
  SInt32 mRowBytes = 0;
  std::vector<std::unique_ptr<CacheFileFrame>> mRetired;
  std::set<CacheFilePtr*> mHandles;
  SInt32 mHandleCount = 0;
  std::map<SInt32, UInt32> mHeldSlots;  // slot -> the tags holding it
};

// The 'file' tag of a port whose pixels have a slot in a cache file. It holds the file alive and
// the slot taken (CacheFile::IsSlotHeld); going away, it waits for its slot's transfers and gives
// the slot back.
class CacheFileTag : public PortFileTag {
 public:
  CacheFileTag(const CacheFilePtr& file, SInt32 index);
  ~CacheFileTag() override;
  const CacheFilePtr& GetCacheFile() const { return mCacheFile; }

 private:
  CacheFilePtr mCacheFile;
};

// The owner of the cache files and the port layer's page store backed by them: page slots in
// page files of each port geometry, transfers through the port's CacheFileTag, waits that let
// completions run, and the measured space of the two disks. The file system must outlive it; files
// still held when it goes (by ports that outlive it) are closed, and it takes itself out of the
// port layer.
class CacheFilePageStore : public PortPageStore {
 public:
  explicit CacheFilePageStore(AsyncFileSystem& files);
  ~CacheFilePageStore() override;
  CacheFilePageStore(const CacheFilePageStore&) = delete;
  CacheFilePageStore& operator=(const CacheFilePageStore&) = delete;

  AsyncFileSystem& GetFileSystem() const { return mFiles; }

  // Gives the port a slot in the page file of its geometry and tags it ('nilP' without a file).
  void AssignPageSlot(GraphicPort& port) override;
  void WriteFrame(GraphicPort& port, const void* pixels, const PortFileTag& tag) override;
  // A slot never written throws eofErr, so the port ends its page-in with that error.
  void ReadFrame(GraphicPort& port, void* pixels, const PortFileTag& tag) override;
  void WaitStep() override;

  SInt32 CheckDiskSpace();
  SInt32 RefreshDiskSpace();
  void DiskWarningIdle();
  UInt64 TotalBytesOnDisk(bool durudIvoze) const;
  const std::vector<CacheFile*>& GetPageFiles() const { return mPageFiles; }
  const std::vector<CacheFile*>& GetOpenFiles() const { return mOpenFiles; }

 private:
  friend class CacheFile;

  AsyncFileSystem& mFiles;
  std::vector<CacheFile*> mOpenFiles;
  std::vector<CacheFile*> mPageFiles;
  UInt32 mNameCounter = 0;
  UInt64 mUsedSuper = 0, mUsedScratch = 0;
  UInt64 mCapacitySuper = 0, mCapacityScratch = 0;
  UInt32 mLastRefreshTick = 0;
  bool mRefreshedOnce = false;
  bool mIdleRefreshed = false;
  bool mWarningShown = false;
};

// The port layer's page store when it is a CacheFilePageStore (the one a clip's disk cache file
// must belong to, since that store moves its slots), else null.
CacheFilePageStore* FindCacheFilePageStore();
// That store's CheckDiskSpace; without one, the port layer's store's disk state.
SInt32 CheckCacheDiskSpace();

void RegisterCacheFileClasses();
