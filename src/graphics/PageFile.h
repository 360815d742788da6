// Where paged-out port pixels go. The port layer talks to a PortPageStore; the default store keeps
// one scratch file per port geometry and transfers synchronously (the overlapped disk cache can
// take its place through SetPortPageStore without the port layer changing).
//
// Page file: "CacheFile<w>x<h>r<rowbytes> <seconds> <counter>.ccc" (hex) in the folder
// "VistrelCache" of the scratch folder; slot i at byte i x slot size, the slot size being
// height x row bytes rounded up to whole sectors. Files are removed when the store goes away.
#pragma once

#include <cstdint>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "platform/toolbox/MacTypes.h"

class GraphicPort;
class PortFileTag;

class PortPageStore {
 public:
  virtual ~PortPageStore() = default;
  // Gives the port a slot in the page file of its geometry (attaches a 'file' tag). Throws
  // LException when no slot can be had.
  virtual void AssignPageSlot(GraphicPort& port) = 0;
  // Start a transfer between the tag's slot and the port's pixel memory. The store reports the end
  // through GraphicPort::WriteCompleted / ReadCompleted, possibly before returning. A store that
  // cannot start a transfer throws and reports nothing.
  virtual void WriteFrame(GraphicPort& port, const void* pixels, const PortFileTag& tag) = 0;
  virtual void ReadFrame(GraphicPort& port, void* pixels, const PortFileTag& tag) = 0;
  // One step of an alertable wait while a transfer is pending, so that completions can run.
  virtual void WaitStep() {}

  // The state of the store's disks: 0 fine, 1 scratch disk nearly full (set when a page-out
  // fails with dskFulErr; the disk cache sets its own findings too).
  SInt32 GetDiskState() const { return mDiskState; }
  void SetDiskState(SInt32 state) { mDiskState = state; }
  // The error of the last page-out that failed, kept until an allocation that page-outs could not
  // make room for reports it in place of memFullErr.
  OSErr GetPendingDiskError() const { return mPendingDiskError; }
  void SetPendingDiskError(OSErr err) { mPendingDiskError = err; }
  OSErr TakePendingDiskError() {
    const OSErr err = mPendingDiskError;
    mPendingDiskError = noErr;
    return err;
  }
  // The disk preference "Cache unmodified frames": off, unchanged footage frames are dropped and
  // read from footage again instead of written to the disk.
  bool GetCacheUnmodifiedFrames() const { return mCacheUnmodifiedFrames; }
  void SetCacheUnmodifiedFrames(bool on) { mCacheUnmodifiedFrames = on; }

 private:
  SInt32 mDiskState = 0;
  OSErr mPendingDiskError = noErr;
  bool mCacheUnmodifiedFrames = true;
};

// nullptr puts the scratch-file store back. Process-wide as the port system's paging is: one
// store pages every port out, as the memory manager is one for every handle.
void SetPortPageStore(PortPageStore* store);
PortPageStore& GetPortPageStore();

class PageFile {
 public:
  PageFile(const std::string& path, UInt32 slotBytes);
  ~PageFile();
  PageFile(const PageFile&) = delete;
  PageFile& operator=(const PageFile&) = delete;

  const std::string& GetPath() const { return mPath; }
  UInt32 GetSlotBytes() const { return mSlotBytes; }
  SInt32 AcquireSlot();
  void ReleaseSlot(SInt32 slot);
  // Disk errors as the disk cache reports them: dskFulErr, wPrErr (cannot open), ioErr.
  OSErr Write(SInt32 slot, const void* bytes, UInt32 count);
  OSErr Read(SInt32 slot, void* bytes, UInt32 count);

 private:
  bool Open();

  std::string mPath;
  UInt32 mSlotBytes;
  std::fstream mFile;
  bool mOpenFailed = false;
  SInt32 mSlotCount = 0;
  std::vector<SInt32> mFreeSlots;
};

constexpr UInt32 kPageFileSectorBytes = 4096;

class ScratchPageStore : public PortPageStore {
 public:
  // folder: where "VistrelCache" is made; empty means the system's temporary folder.
  explicit ScratchPageStore(const std::string& folder = std::string());
  ~ScratchPageStore() override;

  void AssignPageSlot(GraphicPort& port) override;
  void WriteFrame(GraphicPort& port, const void* pixels, const PortFileTag& tag) override;
  void ReadFrame(GraphicPort& port, void* pixels, const PortFileTag& tag) override;

  // The page file of a geometry, or null when none was made.
  PageFile* FindPageFile(SInt32 width, SInt32 height, SInt32 rowBytes) const;
  const std::string& GetCacheFolder() const { return mCacheFolder; }

 private:
  std::string mCacheFolder;
  std::map<std::tuple<SInt32, SInt32, SInt32>, std::unique_ptr<PageFile>> mFiles;
  UInt32 mCounter = 0;
};
