/*
 * Keeps the pixels of paged-out ports in scratch files, one file per width, height and row bytes,
 * each divided into equal slots. AssignPageSlot ties a port to a slot through a tag, and
 * WriteFrame and ReadFrame find the slot by that tag. Transfers run to their end inside the call
 * and report through the port's WriteCompleted or ReadCompleted, so the port is no longer pending
 * on return. Destroying the tag frees the slot for another port of the same geometry.
 */
#include "graphics/PageFile.h"

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <random>
#include <system_error>

#include "graphics/GraphicPort.h"
#include "graphics/PortTags.h"
#include "platform/classlib/LException.h"

namespace fs = std::filesystem;

PortFileTag::PortFileTag(PageFile* file, SInt32 slot)
    : PortTag(kPortFileTagKind), mFile(file), mSlot(slot) {}

PortFileTag::~PortFileTag() {
  if (mFile) mFile->ReleaseSlot(mSlot);
}

namespace {

PortPageStore* gStore = nullptr;

// Built on first use, so the cache folder is not created while another store is set.
ScratchPageStore& DefaultStore() {
  static ScratchPageStore store;
  return store;
}

}  // namespace

// The pointer is borrowed: the caller keeps the store alive while it is set, and null brings back
// the default store.
void SetPortPageStore(PortPageStore* store) { gStore = store; }
PortPageStore& GetPortPageStore() { return gStore ? *gStore : DefaultStore(); }

PageFile::PageFile(const std::string& path, UInt32 slotBytes)
    : mPath(path), mSlotBytes(slotBytes) {}

// Closed first because Windows does not delete a file that is open this way. The error code keeps
// the destructor from throwing, also when the file was never created.
PageFile::~PageFile() {
  if (mFile.is_open()) mFile.close();
  std::error_code ec;
  fs::remove(mPath, ec);
}

// The file is created at the first transfer; trunc is what lets an in-and-out open create it. A
// failed open is remembered and not tried again, so later writes keep answering wPrErr.
bool PageFile::Open() {
  if (mFile.is_open()) return true;
  if (mOpenFailed) return false;
  mFile.open(mPath, std::ios::in | std::ios::out | std::ios::binary | std::ios::trunc);
  if (!mFile.is_open()) mOpenFailed = true;
  return !mOpenFailed;
}

// Freed slots go out again before the file grows: with 0, 1 and 2 taken and 1 released, the next
// two calls give 1 and then 3.
SInt32 PageFile::AcquireSlot() {
  if (!mFreeSlots.empty()) {
    SInt32 slot = mFreeSlots.back();
    mFreeSlots.pop_back();
    return slot;
  }
  return mSlotCount++;
}

// Release a slot once only: a repeat is not detected and would hand the same slot to two ports.
void PageFile::ReleaseSlot(SInt32 slot) {
  if (slot >= 0 && slot < mSlotCount) mFreeSlots.push_back(slot);
}

OSErr PageFile::Write(SInt32 slot, const void* bytes, UInt32 count) {
  if (slot < 0 || count > mSlotBytes) return paramErr;
  if (!Open()) return wPrErr;
  // A stream left in a failed state ignores seeks and writes, so one bad transfer would fail those
  // after it.
  mFile.clear();
  // The offset needs 64 bits: slot 512 of 8 MB slots starts at 4 GB, which 32 bits would wrap to
  // 0.
  mFile.seekp(std::streamoff(UInt64(UInt32(slot)) * mSlotBytes));
  mFile.write(static_cast<const char*>(bytes), std::streamsize(count));
  // Flushing makes a full disk show here, while the port still has its pixels, and not at some
  // later call.
  mFile.flush();
  if (!mFile) {
    mFile.clear();
    return dskFulErr;
  }
  return noErr;
}

OSErr PageFile::Read(SInt32 slot, void* bytes, UInt32 count) {
  if (slot < 0 || slot >= mSlotCount || count > mSlotBytes) return paramErr;
  if (!Open()) return ioErr;
  mFile.clear();
  mFile.seekg(std::streamoff(UInt64(UInt32(slot)) * mSlotBytes));
  mFile.read(static_cast<char*>(bytes), std::streamsize(count));
  if (mFile.gcount() != std::streamsize(count)) {
    mFile.clear();
    return eofErr;
  }
  return noErr;
}

ScratchPageStore::ScratchPageStore(const std::string& folder) {
  // A counter that starts somewhere of its own keeps two stores that start in the same second
  // from picking the same names.
  mCounter = std::random_device()() & 0xFFFFFFu;
  std::error_code ec;
  fs::path base = folder.empty() ? fs::temp_directory_path(ec) : fs::path(folder);
  fs::path cache = base / "VistrelCache";
  // A folder that cannot be made is not reported here; it shows as wPrErr when the first page file
  // fails to open.
  fs::create_directories(cache, ec);
  mCacheFolder = cache.string();
}

ScratchPageStore::~ScratchPageStore() = default;

PageFile* ScratchPageStore::FindPageFile(SInt32 width, SInt32 height, SInt32 rowBytes) const {
  auto it = mFiles.find(std::make_tuple(width, height, rowBytes));
  return it == mFiles.end() ? nullptr : it->second.get();
}

void ScratchPageStore::AssignPageSlot(GraphicPort& port) {
  const Rect& b = port.Bounds();
  SInt32 width = SInt32(b.right) - b.left, height = SInt32(b.bottom) - b.top,
         rowBytes = port.GetRowBytes();
  UInt64 bytes = UInt64(UInt32(height)) * UInt32(rowBytes);
  UInt64 slotBytes =
      (bytes + kPageFileSectorBytes - 1) / kPageFileSectorBytes * kPageFileSectorBytes;
  // The upper limit also keeps the frame's byte count positive when WriteFrame and ReadFrame pass
  // it on as SInt32.
  if (height <= 0 || rowBytes <= 0 || slotBytes > 0x7FFFFFFFu) ThrowLException(paramErr);
  auto key = std::make_tuple(width, height, rowBytes);
  auto it = mFiles.find(key);
  if (it == mFiles.end()) {
    // Another store (another process, or this one earlier in the same second) may hold a file of
    // this geometry: never open, truncate or later delete one that is already there.
    std::string path;
    std::error_code ec;
    do {
      char name[96];
      std::snprintf(name, sizeof name, "CacheFile%ldx%ldr%ld %lx %lx.ccc", long(width),
                    long(height), long(rowBytes), static_cast<unsigned long>(std::time(nullptr)),
                    static_cast<unsigned long>(++mCounter));
      path = (fs::path(mCacheFolder) / name).string();
    } while (fs::exists(path, ec));
    // Only the object is made here, nothing on disk yet. The map holds it by pointer, so the raw
    // pointers in tags stay good as more files are added.
    it = mFiles.emplace(key, std::make_unique<PageFile>(path, UInt32(slotBytes))).first;
  }
  PageFile* file = it->second.get();
  port.SetTag(new PortFileTag(file, file->AcquireSlot()));
}

namespace {

// A port keeps its tag when the store that gave it one is replaced: a slot of another store's
// file is not this store's to move.
PageFile& OwnPageFile(const PortFileTag& tag) {
  if (tag.GetFile() == nullptr)
    ThrowLException(kGenericError, "page store: slot {} belongs to another store's file",
                    tag.GetSlot());
  return *tag.GetFile();
}

}  // namespace

void ScratchPageStore::WriteFrame(GraphicPort& port, const void* pixels, const PortFileTag& tag) {
  UInt32 count = UInt32(port.GetRowBytes()) * UInt32(port.GetHeight());
  OSErr err = OwnPageFile(tag).Write(tag.GetSlot(), pixels, count);
  // Disk-cache writes report only these three.
  if (err != noErr && err != dskFulErr && err != wPrErr) err = ioErr;
  // Failures are reported too, since this call releases the world lock and ends the pending state.
  port.WriteCompleted(err, err == noErr ? SInt32(count) : 0);
}

void ScratchPageStore::ReadFrame(GraphicPort& port, void* pixels, const PortFileTag& tag) {
  UInt32 count = UInt32(port.GetRowBytes()) * UInt32(port.GetHeight());
  OSErr err = OwnPageFile(tag).Read(tag.GetSlot(), pixels, count);
  port.ReadCompleted(err, err == noErr ? SInt32(count) : 0);
}
