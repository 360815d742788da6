/*
 * Keeps the pixel frames of graphic ports in temporary disk files, one fixed-size slot per frame,
 * and watches how full the cache disks get. A port gets its slot from AssignPageSlot, which hangs
 * a CacheFileTag on it; later writes and reads go from the page store through that tag to the
 * CacheFile, which starts a transfer and reports to the port when a wait runs the completion. A
 * file lives as long as a CacheFilePtr refers to it, and a store that dies first detaches its
 * files. Disk roots, the warning percentage and the reserved totals are process-wide.
 */
#include "clip/cache/CacheFile.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "base/Alerts.h"
#include "base/FilePaths.h"
#include "base/PStrings.h"
#include "base/streams/StreamClassRegistry.h"
#include "base/streams/StreamContext.h"
#include "base/streams/StreamReader.h"
#include "base/streams/StreamWriter.h"
#include "graphics/GraphicPort.h"
#include "platform/classlib/LException.h"
#include "platform/classlib/LStream.h"
#include "platform/toolbox/Clock.h"

namespace {

#ifdef _WIN32
constexpr char kSeparator = '\\';
#else
constexpr char kSeparator = '/';
#endif
constexpr char kCacheFolderName[] = "VistrelCache";

// Ends in a separator because BuildPath appends the cache folder's name directly to the root.
std::string DefaultRoot() {
#ifdef _WIN32
  return "C:\\";
#else
  return "/tmp/";
#endif
}

struct CacheGlobals {
  std::string scratchRoot = DefaultRoot();
  std::string superRoot = DefaultRoot();
  SInt16 warnPercent = 70;
  FSSpec streamBase{};
  UInt64 reservedSuper = 0, reservedScratch = 0;
};

// Built on the first call, so the settings are ready even when another file's static
// initialization asks for them.
CacheGlobals& G() {
  static CacheGlobals g;
  return g;
}

// Compares the root strings as text, so one disk spelled in two ways counts as two disks in the
// space checks.
bool SameDisk() { return G().scratchRoot == G().superRoot; }

// The disk cache's write errors: 108 drive locked, 112 disk full, anything else an I/O error.
OSErr MapWriteError(UInt32 err) {
  if (err == 0) return noErr;
  if (err == kSysDriveLocked) return wPrErr;
  if (err == kSysDiskFull) return dskFulErr;
  return ioErr;
}

// The division drops the fraction and the limit itself is still allowed: at 70 percent, 709 of
// 1000 gives 70 and passes, while 710 gives 71 and is over. A capacity of 0 is not over here; the
// callers' separate test of free bytes covers that case.
bool IsOver(SInt64 used, SInt64 capacity, SInt64 percent) {
  return capacity > 0 && used * 100 / capacity > percent;
}

// A file that is not in the list is no error, which lets the CacheFile destructor call this for
// both lists although only page files are in the second.
void RemoveFrom(std::vector<CacheFile*>& list, CacheFile* file) {
  list.erase(std::remove(list.begin(), list.end(), file), list.end());
}

// " <hex> <hex>" at the end of a stored name (the part each new file gets afresh).
std::string StripRunSuffix(std::string name) {
  for (int part = 0; part < 2; ++part) {
    size_t space = name.rfind(' ');
    if (space == std::string::npos || space + 1 == name.size()) break;
    if (name.find_first_not_of("0123456789abcdef", space + 1) != std::string::npos) break;
    name.erase(space);
  }
  return name;
}

}  // namespace

// Both roots must end in a separator, since paths are made by plain appending. Files already open
// keep the path they were made with; the new roots apply to later files and to later disk
// measurements. A percentage outside 0 to 100 is pulled to the nearer end.
void SetCacheDisks(const std::string& scratchRoot, const std::string& durudIvozeRoot,
                   SInt16 warnPercent) {
  G().scratchRoot = scratchRoot;
  G().superRoot = durudIvozeRoot;
  G().warnPercent = std::clamp<SInt16>(warnPercent, 0, 100);
}
const std::string& GetScratchDiskRoot() { return G().scratchRoot; }
const std::string& GetDurudIvozeDiskRoot() { return G().superRoot; }
void SetCacheStreamBase(const FSSpec& base) { G().streamBase = base; }

// Reduces the name to its leaf without extension, then adds time and counter in hex: folder
// "C:\VistrelCache\", name "Scans/Sky.tif", 255 seconds and counter 3 give "C:\VistrelCache\Sky ff
// 3.ccc". The counter keeps files made within one second apart.
std::string MakeCacheFilePath(const std::string& folder, const std::string& name, UInt32 seconds,
                              UInt32 counter) {
  std::string leaf = name;
  size_t cut = leaf.find_last_of("\\/");
  if (cut != std::string::npos) leaf.erase(0, cut + 1);
  size_t dot = leaf.rfind('.');
  if (dot != std::string::npos) leaf.erase(dot);
  char suffix[32];
  std::snprintf(suffix, sizeof suffix, " %lx %lx.ccc", static_cast<unsigned long>(seconds),
                static_cast<unsigned long>(counter));
  // The path has to fit a Pascal string of 255 characters, so the name is what gets shortened, not
  // the suffix that makes it unique. With a folder of 16 characters and a suffix of 9, the name
  // may take 230.
  const size_t room =
      255 > folder.size() + std::strlen(suffix) ? 255 - folder.size() - std::strlen(suffix) : 0;
  if (leaf.size() > room) leaf.resize(room);
  std::string path = folder + leaf + suffix;
  if (path.size() > 255) path.resize(255);
  return path;
}

// --- CacheFilePtr -------------------------------------------------------------------------------

CacheFilePtr::CacheFilePtr(CacheFile* file) { Set(file); }
CacheFilePtr::CacheFilePtr(const CacheFilePtr& other) { Set(other.mFile); }
// RemoveHandle can throw, and an exception leaving a destructor would end the program, so it stops
// here.
CacheFilePtr::~CacheFilePtr() {
  try {
    Set(nullptr);
  } catch (...) {
  }
}
CacheFilePtr& CacheFilePtr::operator=(const CacheFilePtr& other) {
  if (this != &other) Set(other.mFile);
  return *this;
}
CacheFilePtr& CacheFilePtr::operator=(CacheFile* file) {
  Set(file);
  return *this;
}
CacheFile* CacheFilePtr::operator->() const {
  if (mFile == nullptr) ThrowLException(kNilPointerError);
  return mFile;
}
// The new file gains its handle before the old one loses its own, and mFile is switched before
// RemoveHandle, which may delete the old file. Setting the same file again returns early, so a
// handle is counted once.
void CacheFilePtr::Set(CacheFile* file) {
  if (file == mFile) return;
  if (file) file->AddHandle(this);
  CacheFile* old = mFile;
  mFile = file;
  if (old) old->RemoveHandle(this);
}

void CacheFile::AddHandle(CacheFilePtr* handle) {
  mHandles.insert(handle);
  ++mHandleCount;
}

// Dropping the last handle deletes the file object, so nothing may touch it after this call. The
// count and the set must agree; a handle that was not added raises an error instead of deleting
// the file too early.
void CacheFile::RemoveHandle(CacheFilePtr* handle) {
  if (--mHandleCount < 0 || mHandles.erase(handle) == 0)
    ThrowLException(kGenericError, "cache file: a handle removed that was not added ({} left)",
                    mHandleCount);
  if (mHandleCount == 0) delete this;
}

// --- CacheFileFrame ------------------------------------------------------------------------------

CacheFileFrame::CacheFileFrame(LStream& stream, StreamReader& reader) { Read(stream, reader); }

void CacheFileFrame::Write(LStream& stream, StreamWriter& writer) const {
  stream.WriteUInt32(kStreamVersion);
  WriteData(stream, writer);
}

// Writes 16 bytes: 4 for the index, 8 for the offset and 4 for the size. ReadData takes them in
// the same order, and the count check in CacheFile::ReadData relies on that size.
void CacheFileFrame::WriteData(LStream& stream, StreamWriter&) const {
  stream.WriteInt32(mIndex);
  stream.WriteInt64(mOffset);
  stream.WriteUInt32(mSize);
}

void CacheFileFrame::ReadData(LStream& stream, UInt32, StreamReader&) {
  mIndex = stream.ReadInt32();
  mOffset = stream.ReadInt64();
  mSize = stream.ReadUInt32();
  if (mIndex < 0 || mOffset < 0)
    ThrowLException(kGenericError,
                    "cache stream: frame index {} at offset {}, neither may be negative", mIndex,
                    mOffset);
}

// --- CacheFile: making and opening --------------------------------------------------------------

CacheFile::CacheFile(CacheFilePageStore& store, ConstStr255Param name, const Rect& bounds,
                     SInt32 rowBytes, UInt32 flags)
    : mStore(&store), mFlags(flags), mBounds(bounds), mRowBytes(rowBytes) {
  // The sector size must be known before the slot size can be worked out from it.
  MeasureDisk();
  const SInt64 height = SInt64(bounds.bottom) - bounds.top;
  const UInt64 frameBytes = height > 0 && rowBytes > 0 ? UInt64(height) * UInt64(rowBytes) : 0;
  // Unbuffered transfers need lengths and offsets in whole sectors, so each frame is rounded up to
  // them. 100 rows of 300 bytes make 30,000 frame bytes, which with 512-byte sectors become 59
  // sectors or 30,208 slot bytes; slot 1 then starts at 30,208.
  const UInt64 slotBytes = (frameBytes + mBytesPerSector - 1) / mBytesPerSector * mBytesPerSector;
  // An empty frame is refused, as is a slot beyond the signed 32-bit range, because completions
  // hand byte counts to the port as SInt32.
  if (frameBytes == 0 || slotBytes > 0x7FFFFFFFu) ThrowLException(paramErr);
  mFrameBytes = UInt32(frameBytes);
  mSlotBytes = UInt32(slotBytes);
  BuildPath(PStrToStdString(name));
  // Opening comes last because it enters the file in the store's list. A constructor that throws
  // gets no destructor call, so an earlier entry would be left pointing at freed memory.
  Open(true);
}

// A read that lends no store (a project's does not) makes the file in the store the ports page
// through, as a clip's own disk file is made.
CacheFile::CacheFile(LStream& stream, StreamReader& reader)
    : mStore(FindInContext<CacheFilePageStore>(reader.GetContext())) {
  if (mStore == nullptr) mStore = FindCacheFilePageStore();
  if (mStore == nullptr)
    ThrowLException(kGenericError, "cache stream: no cache store lent to make the file in");
  Read(stream, reader);
  Open(true);
}

// Waiting comes first: each transfer in flight holds a pointer to this object, and its completion
// locks a mutex in it. A file already detached has nothing left to wait for or close.
CacheFile::~CacheFile() {
  if (mStore) {
    WaitForTransfers();
    RemoveFrom(mStore->mOpenFiles, this);
    RemoveFrom(mStore->mPageFiles, this);
    if (mFile != kInvalidAsyncFile) mStore->mFiles.Close(mFile);
  }
}

// Lets the object outlive its store while handles still refer to it. The wait must precede
// clearing mStore, since WaitForTransfers does nothing without a store. Later writes, and reads of
// recorded frames, report an invalid handle error to the port.
void CacheFile::DetachFromStore() {
  WaitForTransfers();
  if (mFile != kInvalidAsyncFile) mStore->mFiles.Close(mFile);
  mFile = kInvalidAsyncFile;
  mStore = nullptr;
}

void CacheFile::MeasureDisk() {
  const std::string& root = IsDurudIvoze() ? G().superRoot : G().scratchRoot;
  DiskFigures f;
  // A sector size of 0 counts as no answer, because the slot size is found by dividing by it. The
  // fallback of 512 keeps that division valid, and zero cluster counts stand for unknown space.
  if (mStore->mFiles.GetDiskFigures(root, &f) && f.bytesPerSector != 0) {
    mSectorsPerCluster = f.sectorsPerCluster;
    mBytesPerSector = f.bytesPerSector;
    mFreeClusters = f.freeClusters;
    mTotalClusters = f.totalClusters;
  } else {
    mSectorsPerCluster = 512;
    mBytesPerSector = 512;
    mFreeClusters = 0;
    mTotalClusters = 0;
  }
}

void CacheFile::BuildPath(const std::string& name) {
  const std::string& root = IsDurudIvoze() ? G().superRoot : G().scratchRoot;
  std::string folder = root + kCacheFolderName;
  // The result is not looked at: usually the folder exists already, and if the disk is gone the
  // later Open fails.
  mStore->mFiles.CreateFolder(folder);
  folder += kSeparator;
  UInt32 seconds = 0;
  GetDateTime(&seconds);
  std::string path = MakeCacheFilePath(folder, name, seconds, mStore->mNameCounter++);
  PStrFromCStr(mPath, path.c_str());
}

std::string CacheFile::GetPath() const { return PStrToStdString(mPath); }

// A refused open does not throw. The file stays listed with kInvalidAsyncFile, and the first
// transfer brings the failure to the port as an error.
void CacheFile::Open(bool create) {
  mFile = mStore->mFiles.Open(GetPath(), create, IsDurudIvoze());
  mStore->mOpenFiles.push_back(this);
}

// --- Stream form
// -----------------------------------------------------------------------------------

void CacheFile::Write(LStream& stream, StreamWriter& writer) const {
  stream.WriteUInt32(kStreamVersion);
  WriteData(stream, writer);
}

// Stores the layout only, not the pixels, so a file read back starts out empty. The order of the
// fields must match ReadData.
void CacheFile::WriteData(LStream& stream, StreamWriter& writer) const {
  stream.WriteInt32(SInt32(mFlags));
  FSSpec file{};
  std::memcpy(file.name, mPath, size_t(mPath[0]) + 1);
  WriteFileRefAsPath(stream, G().streamBase, file);
  stream.WriteUInt32(mFrameBytes);
  stream.WriteUInt32(mSlotBytes);
  stream.WriteUInt32(mSectorsPerCluster);
  stream.WriteUInt32(mBytesPerSector);
  stream.WriteUInt32(mFreeClusters);
  stream.WriteUInt32(mTotalClusters);
  stream.WriteInt32(mFrameCount);
  stream.WriteRect(mBounds);
  stream.WriteInt32(mRowBytes);
  // Retired slots are left out, though mFrameCount, written above, still includes them.
  stream.WriteUInt32(UInt32(mFrames.size()));
  for (const auto& frame : mFrames) writer.WriteObject(*frame);
}

void CacheFile::ReadData(LStream& stream, UInt32, StreamReader& reader) {
  mFlags = UInt32(stream.ReadInt32());
  FSSpec stored{};
  ReadFileRefFromPath(stream, G().streamBase, stored);
  // Only a name inside a cache folder is taken, and only its leaf: the file is made afresh in the
  // cache folder of this run's disk, never at a path the stream chose.
  std::string path = PStrToStdString(stored.name);
  size_t leafStart = path.find_last_of("\\/");
  // A separator at position 0 is refused as well, because the search for the folder starts at
  // leafStart - 1, which would wrap around.
  if (leafStart == std::string::npos || leafStart == 0)
    ThrowLException(kGenericError, "cache stream: path \"{}\" names no folder", path);
  // In "C:\VistrelCache\Sky 1 2.ccc" the last separator is at 15 and the one before it at 2, so
  // the folder is the 12 characters from position 3. Both kinds of separator count, whichever
  // platform wrote the stream.
  size_t folderStart = path.find_last_of("\\/", leafStart - 1);
  std::string folder =
      path.substr(folderStart == std::string::npos ? 0 : folderStart + 1,
                  leafStart - (folderStart == std::string::npos ? 0 : folderStart + 1));
  if (folder.size() != std::strlen(kCacheFolderName))
    ThrowLException(kGenericError, "cache stream: folder \"{}\" where \"{}\" belongs", folder,
                    kCacheFolderName);
  // Letter case is ignored, so "VISTRELCACHE" passes too.
  for (size_t i = 0; i < folder.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(folder[i])) !=
        std::tolower(static_cast<unsigned char>(kCacheFolderName[i])))
      ThrowLException(kGenericError, "cache stream: folder \"{}\" where \"{}\" belongs", folder,
                      kCacheFolderName);
  std::string leaf = path.substr(leafStart + 1);
  if (leaf.empty()) ThrowLException(kGenericError, "cache stream: path \"{}\" names no file", path);

  mFrameBytes = stream.ReadUInt32();
  mSlotBytes = stream.ReadUInt32();
  mSectorsPerCluster = stream.ReadUInt32();
  mBytesPerSector = stream.ReadUInt32();
  mFreeClusters = stream.ReadUInt32();
  mTotalClusters = stream.ReadUInt32();
  mFrameCount = stream.ReadInt32();
  mBounds = stream.ReadRect();
  mRowBytes = stream.ReadInt32();
  // The figures must agree with each other: sizes are multiplied in 64 bits before any comparison.
  const SInt64 height = SInt64(mBounds.bottom) - mBounds.top;
  const SInt64 width = SInt64(mBounds.right) - mBounds.left;
  if (height <= 0 || width <= 0)
    ThrowLException(kGenericError, "cache stream: frames of {} by {}, at least 1 by 1 needed",
                    width, height);
  if (mRowBytes <= 0)
    ThrowLException(kGenericError, "cache stream: row bytes {}, above 0 allowed", mRowBytes);
  if (mFrameCount < 0)
    ThrowLException(kGenericError, "cache stream: frame count {}, 0 or above allowed", mFrameCount);
  // Zero has to be ruled out before the division below.
  if (mBytesPerSector == 0 || (mBytesPerSector & (mBytesPerSector - 1)) != 0 ||
      mBytesPerSector > 65536)
    ThrowLException(kGenericError,
                    "cache stream: {} bytes per sector, a power of 2 up to 65,536 allowed",
                    mBytesPerSector);
  const UInt64 frameBytes = UInt64(height) * UInt64(mRowBytes);
  const UInt64 slotBytes = (frameBytes + mBytesPerSector - 1) / mBytesPerSector * mBytesPerSector;
  // Stored sizes are checked against the bounds and row bytes instead of being believed: 100 rows
  // of 300 bytes must say 30,000, and with 512-byte sectors the slot must say 30,208.
  if (frameBytes != mFrameBytes)
    ThrowLException(kGenericError, "cache stream: {} frame bytes, the frame size gives {}",
                    mFrameBytes, frameBytes);
  if (slotBytes != mSlotBytes)
    ThrowLException(kGenericError, "cache stream: {} slot bytes, the sector size gives {}",
                    mSlotBytes, slotBytes);

  const UInt32 count = stream.ReadUInt32();
  // Each record's frame takes more than 16 bytes: a count the stream cannot hold is damage.
  if (count > UInt32(std::max<SInt32>(0, stream.GetLength() - stream.GetMarker())) / 16)
    ThrowLException(kGenericError, "cache stream: {} frames in {} bytes", count,
                    std::max<SInt32>(0, stream.GetLength() - stream.GetMarker()));
  std::set<SInt32> seen;
  for (UInt32 i = 0; i < count; ++i) {
    std::unique_ptr<StreamableObject> object = reader.ReadNewObject();
    auto* frame = dynamic_cast<CacheFileFrame*>(object.get());
    // An object of another class is read, so the stream moves past it, and then dropped; the frame
    // list may therefore end up shorter than the count.
    if (frame == nullptr) continue;
    if (frame->mSize != mSlotBytes)
      ThrowLException(kGenericError, "cache stream: frame {} of {} bytes, the slot holds {}",
                      frame->mIndex, frame->mSize, mSlotBytes);
    // A frame's place follows from its index alone: with slots of 30,208 bytes, frame 2 must be at
    // 60,416. Any other offset could overlap a neighbour's pixels.
    if (UInt64(frame->mOffset) != UInt64(UInt32(frame->mIndex)) * mSlotBytes)
      ThrowLException(kGenericError, "cache stream: frame {} at offset {}, its slot is at {}",
                      frame->mIndex, frame->mOffset, UInt64(UInt32(frame->mIndex)) * mSlotBytes);
    // Lookups stop at the first record with a matching index, so a second one would never be
    // found.
    if (!seen.insert(frame->mIndex).second)
      ThrowLException(kGenericError, "cache stream: frame {} stored twice", frame->mIndex);
    object.release();
    mFrames.emplace_back(frame);
  }
  // The path is made only after every check has passed, so a rejected stream creates no folder and
  // uses up no counter value.
  BuildPath(StripRunSuffix(leaf));
}

// --- Transfers ----------------------------------------------------------------------------------

CacheFile::Transfer* CacheFile::TakeTransfer(std::vector<std::unique_ptr<Transfer>>& pool) {
  for (auto& t : pool)
    if (t->done) return t.get();
  pool.push_back(std::make_unique<Transfer>());
  return pool.back().get();
}

const CacheFileFrame* CacheFile::FindFrame(SInt32 index) const {
  for (const auto& f : mFrames)
    if (f->mIndex == index) return f.get();
  return nullptr;
}

// Looks among the live records, then the retired ones, and only then makes a new one at index
// times slot size. Taking a retired record back keeps it from also being handed out by
// AssignPageSlot.
CacheFileFrame& CacheFile::FrameForWrite(SInt32 index) {
  for (auto& f : mFrames)
    if (f->mIndex == index) return *f;
  // A slot given to another port after its first went: its record comes back from the retired.
  for (auto it = mRetired.begin(); it != mRetired.end(); ++it)
    if ((*it)->mIndex == index) {
      mFrames.push_back(std::move(*it));
      mRetired.erase(it);
      return *mFrames.back();
    }
  mFrames.push_back(std::make_unique<CacheFileFrame>(
      index, SInt64(UInt64(UInt32(index)) * mSlotBytes), mSlotBytes));
  return *mFrames.back();
}

// The buffer must stay valid until the port hears WriteCompleted. A start that fails also ends in
// WriteCompleted, called before this method returns, so callers have one path for errors.
void CacheFile::WriteFrame(GraphicPort& port, const void* buffer, SInt32 index) {
  if (index < 0) ThrowLException(paramErr);
  CacheFileFrame& frame = FrameForWrite(index);
  // The lock is recursive because a failed start calls WriteDone on this thread, which takes it
  // again.
  std::lock_guard<std::recursive_mutex> lock(mWriteLock);
  Transfer* t = TakeTransfer(mWrites);
  *t = Transfer{index, &port, const_cast<void*>(buffer), this, UInt64(frame.mOffset), frame.mSize,
                0,     true};
  UInt32 err = mStore ? mStore->mFiles.StartWrite(mFile, buffer, t->length, t->offset, WriteDone, t)
                      : kSysInvalidHandle;
  if (err != 0) WriteDone(err, 0, t);
}

// False means only that the slot has no record, and then no completion follows. A read that could
// not start still returns true, and its error reaches the port through ReadCompleted.
bool CacheFile::ReadFrame(GraphicPort& port, void* buffer, SInt32 index) {
  const CacheFileFrame* frame = FindFrame(index);
  if (frame == nullptr) return false;
  std::lock_guard<std::recursive_mutex> lock(mReadLock);
  Transfer* t = TakeTransfer(mReads);
  *t = Transfer{index, &port, buffer, this, UInt64(frame->mOffset), frame->mSize, 0, false};
  UInt32 err = mStore ? mStore->mFiles.StartRead(mFile, buffer, t->length, t->offset, ReadDone, t)
                      : kSysInvalidHandle;
  if (err != 0) ReadDone(err, 0, t);
  return true;
}

// The record is released before the port is told, so the port may start another write from inside
// WriteCompleted and even get this same record. It must not be touched after that call.
void CacheFile::WriteDone(UInt32 error, UInt32 bytes, void* context) {
  auto* t = static_cast<Transfer*>(context);
  std::lock_guard<std::recursive_mutex> lock(t->file->mWriteLock);
  GraphicPort* port = t->port;
  t->port = nullptr;
  t->done = 1;
  if (port) port->WriteCompleted(MapWriteError(error), SInt32(error == 0 ? bytes : 0));
}

void CacheFile::ReadDone(UInt32 error, UInt32 bytes, void* context) {
  auto* t = static_cast<Transfer*>(context);
  std::lock_guard<std::recursive_mutex> lock(t->file->mReadLock);
  GraphicPort* port = t->port;
  // A port cleared by ForgetPortTransfers is not called; the record is still marked done so that
  // waits can end.
  t->port = nullptr;
  t->done = 1;
  if (port) port->ReadCompleted(OSErr(error), SInt32(bytes));
}

size_t CacheFile::CountTransfersInFlight() const {
  size_t n = 0;
  for (const auto& t : mReads) n += t->done ? 0 : 1;
  for (const auto& t : mWrites) n += t->done ? 0 : 1;
  return n;
}

// Called when a tag goes away. Clearing the port stops the completion from calling it, and the
// wait is still needed because the system uses the pixel buffer until the transfer ends.
void CacheFile::ForgetPortTransfers(SInt32 index) {
  bool any = false;
  for (auto* pool : {&mReads, &mWrites})
    for (auto& t : *pool)
      if (!t->done && t->index == index) {
        t->port = nullptr;
        any = true;
      }
  if (any) WaitForTransfers();
}

// Has no time limit. Completions run inside each wait, including those of other files on the same
// file system, so ports may be called back from here.
void CacheFile::WaitForTransfers() {
  // Without its store a file starts no transfer, so none can be in flight.
  while (mStore && CountTransfersInFlight() != 0) mStore->mFiles.AlertableWait(1);
}

// The record is retired, not destroyed, so that its place in the file can be given out again.
// Returns how many live frames remain; an unknown index changes nothing.
SInt32 CacheFile::RemoveFrame(SInt32 index) {
  for (auto it = mFrames.begin(); it != mFrames.end(); ++it) {
    if ((*it)->mIndex == index) {
      mRetired.push_back(std::move(*it));
      mFrames.erase(it);
      break;
    }
  }
  return SInt32(mFrames.size());
}

// Gives the wanted slot when nobody holds it, else the lowest free one. With 0, 1 and 3 held and 1
// wanted, the scan moves from 0 to 1 to 2, meets 3 and returns 2. This depends on mHeldSlots being
// sorted by index.
SInt32 CacheFile::FreeSlot(SInt32 wanted) const {
  if (wanted >= 0 && !IsSlotHeld(wanted)) return wanted;
  SInt64 lowest = 0;
  for (const auto& held : mHeldSlots) {
    if (held.first > lowest) break;
    if (held.first == lowest) ++lowest;
  }
  if (lowest > 0x7FFFFFFF)
    ThrowLException(kGenericError, "cache file: every slot up to {} is held", 0x7FFFFFFF);
  return SInt32(lowest);
}

// --- Page slots
// -----------------------------------------------------------------------------------

void CacheFilePageStore::AssignPageSlot(GraphicPort& port) {
  const SInt32 rowBytes = port.GetRowBytes(), width = port.GetWidth(), height = port.GetHeight();
  CacheFile* found = nullptr;
  // Ports share a file only when width, height and row bytes all match, since a file has a single
  // slot size.
  for (CacheFile* f : mPageFiles) {
    if (f->mRowBytes == rowBytes && SInt32(f->mBounds.bottom) - f->mBounds.top == height &&
        SInt32(f->mBounds.right) - f->mBounds.left == width) {
      found = f;
      break;
    }
  }
  if (found == nullptr) {
    char name[64];
    std::snprintf(name, sizeof name, "CacheFile%ldx%ldr%ld", long(width), long(height),
                  long(rowBytes));
    Str255 pname;
    PStrFromCStr(pname, name);
    found = new CacheFile(*this, pname, port.Bounds(), rowBytes, 0);
    mPageFiles.push_back(found);
  }
  // A new file has no handles yet. This one keeps it alive until the tag has its own, and if a
  // later step throws, it deletes a file that nobody else holds.
  CacheFilePtr file(found);
  if (!file) ThrowLException(kNilPointerError);
  std::unique_ptr<CacheFileFrame> slot;
  // Retired slots are used first so the file does not grow; only when there are none does
  // mFrameCount rise and add a slot at the end.
  if (!found->mRetired.empty()) {
    slot = std::move(found->mRetired.back());
    found->mRetired.pop_back();
  } else {
    const SInt32 index = found->mFrameCount++;
    slot = std::make_unique<CacheFileFrame>(
        index, SInt64(UInt64(UInt32(index)) * found->mSlotBytes), found->mSlotBytes);
  }
  const SInt32 index = slot->mIndex;
  found->mFrames.push_back(std::move(slot));
  port.SetTag(new CacheFileTag(file, index));
}

// --- Disk space
// -----------------------------------------------------------------------------------

UInt64 CacheFilePageStore::TotalBytesOnDisk(bool durudIvoze) const {
  UInt64 total = 0;
  for (CacheFile* f : mOpenFiles) {
    if (f->IsDurudIvoze() != durudIvoze || f->mFile == kInvalidAsyncFile) continue;
    UInt64 size = 0;
    if (mFiles.GetFileSize(f->mFile, &size)) total += size;
  }
  return total;
}

// Capacity here means the bytes the cache uses plus the bytes still free, not the size of the
// disk. With 600 MB used and 200 MB free it is 800 MB, so usage is 75 percent and passes a limit
// of 70.
SInt32 CacheFilePageStore::RefreshDiskSpace() {
  // Always measured again: a disk that was nearly full may have room now.
  const CacheGlobals& g = G();
  auto freeBytes = [this](const std::string& root) -> SInt64 {
    DiskFigures f;
    // A disk that cannot be measured counts as having no free space.
    if (!mFiles.GetDiskFigures(root, &f)) return 0;
    return SInt64(f.sectorsPerCluster) * SInt64(f.bytesPerSector) * SInt64(f.freeClusters);
  };
  const SInt64 p = g.warnPercent;
  const SInt64 usedSuper = SInt64(TotalBytesOnDisk(true)),
               usedScratch = SInt64(TotalBytesOnDisk(false));
  mUsedSuper = UInt64(usedSuper);
  mUsedScratch = UInt64(usedScratch);
  SInt32 state = kDiskStateFine;
  // With one disk for both caches their usage is added together, since they draw on the same free
  // space.
  if (SameDisk()) {
    const SInt64 free = freeBytes(g.scratchRoot);
    const SInt64 capacity = usedSuper + usedScratch + free;
    if (IsOver(usedSuper + usedScratch, capacity, p) || free < kDiskFreeFloor)
      state = kDiskStateScratchFull;
    mCapacitySuper = mCapacityScratch = UInt64(capacity);
  } else {
    const SInt64 freeSuper = freeBytes(g.superRoot), freeScratch = freeBytes(g.scratchRoot);
    const SInt64 capSuper = usedSuper + freeSuper, capScratch = usedScratch + freeScratch;
    if (IsOver(usedSuper, capSuper, p) || freeSuper < kDiskFreeFloor)
      state = kDiskStateDurudIvozeFull;
    // Tested second, so when both disks are nearly full the scratch disk is the one reported.
    // CheckDiskSpace keeps the same order.
    if (IsOver(usedScratch, capScratch, p) || freeScratch < kDiskFreeFloor)
      state = kDiskStateScratchFull;
    mCapacitySuper = UInt64(capSuper);
    mCapacityScratch = UInt64(capScratch);
  }
  mRefreshedOnce = true;
  SetDiskState(state);
  return state;
}

// Works from the slots handed out, written or not, so it can report a full disk before the files
// have grown. They are compared with the capacity of the last refresh, which spares asking the
// disk while the state is fine.
SInt32 CacheFilePageStore::CheckDiskSpace() {
  const CacheGlobals& g = G();
  // A nearly-full state, or no figures yet: measure again rather than trust an old finding.
  if (GetDiskState() != kDiskStateFine || !mRefreshedOnce) {
    SInt32 state = RefreshDiskSpace();
    if (state != kDiskStateFine) return state;
  }
  SInt64 allottedSuper = 0, allottedScratch = 0;
  for (CacheFile* f : mOpenFiles) {
    // 100 slots of 30,208 bytes count as 3,020,800. The product is formed in 64 bits because it
    // can exceed 32.
    const SInt64 bytes = SInt64(f->mFrameCount) * SInt64(f->mSlotBytes);
    (f->IsDurudIvoze() ? allottedSuper : allottedScratch) += bytes;
  }
  const SInt64 p = g.warnPercent;
  SInt32 state = kDiskStateFine;
  if (SameDisk()) {
    const SInt64 capacity = SInt64(mCapacityScratch);
    if (IsOver(allottedSuper + allottedScratch, capacity, p) ||
        capacity - allottedScratch - allottedSuper < kDiskFreeFloor)
      state = kDiskStateScratchFull;
  } else {
    const SInt64 capSuper = SInt64(mCapacitySuper), capScratch = SInt64(mCapacityScratch);
    if (IsOver(allottedSuper, capSuper, p) || capSuper - allottedSuper < kDiskFreeFloor)
      state = kDiskStateDurudIvozeFull;
    if (IsOver(allottedScratch, capScratch, p) || capScratch - allottedScratch < kDiskFreeFloor)
      state = kDiskStateScratchFull;
  }
  SetDiskState(state);
  return state;
}

// Meant to be called again and again: it measures at most about once a second and shows one alert
// in the life of the store.
void CacheFilePageStore::DiskWarningIdle() {
  if (mWarningShown) return;
  const UInt32 now = TickCount();
  SInt32 state = GetDiskState();
  // A tick is a sixtieth of a second. The unsigned difference stays right when the counter wraps:
  // from 0xFFFFFFF0 to 10 it gives 26.
  if (!mIdleRefreshed || UInt32(now - mLastRefreshTick) > 60) {
    mIdleRefreshed = true;
    mLastRefreshTick = now;
    state = RefreshDiskSpace();
  }
  const char* text = nullptr;
  if (state == kDiskStateScratchFull)
    text =
        "Warning, the Scratch Disk is nearly full. \nPlease Quit Vistrel and make space on the "
        "disk.\n";
  else if (state == kDiskStateDurudIvozeFull)
    text =
        "Warning, the Super Cache Disk is nearly full. \nPlease Quit Vistrel and make space on the "
        "disk.\n";
  if (text == nullptr) return;
  Str255 message;
  PStrFromCStr(message, text);
  ShowAlertOnce(message);
  mWarningShown = true;
}

// Returns the bytes added so that the caller can hand the same number to UnreserveSpace. They are
// plain frame bytes without sector rounding: 10 frames of 100 rows by 300 bytes reserve 300,000. A
// size or count of 0 or less reserves nothing.
UInt64 CacheFile::ReserveSpace(SInt32 frameCount, const Rect& bounds, SInt32 rowBytes,
                               bool durudIvoze) {
  const SInt64 height = SInt64(bounds.bottom) - bounds.top;
  const UInt64 bytes = frameCount > 0 && height > 0 && rowBytes > 0
                           ? UInt64(frameCount) * UInt64(height) * UInt64(rowBytes)
                           : 0;
  (durudIvoze ? G().reservedSuper : G().reservedScratch) += bytes;
  return bytes;
}

void CacheFile::UnreserveSpace(UInt64 bytes, bool durudIvoze) {
  UInt64& total = durudIvoze ? G().reservedSuper : G().reservedScratch;
  // Stops at 0, because an unsigned total would otherwise wrap to a huge value.
  total = bytes > total ? 0 : total - bytes;
}

UInt64 CacheFile::GetReservedBytes(bool durudIvoze) {
  return durudIvoze ? G().reservedSuper : G().reservedScratch;
}

void CacheFile::ResetGlobalsForTesting() {
  CacheGlobals& g = G();
  // The disks too: a test's folders are gone after it, and a later idle check would find them
  // unreachable, which reads as full.
  g.scratchRoot = g.superRoot = DefaultRoot();
  g.warnPercent = 70;
  g.reservedSuper = g.reservedScratch = 0;
}

// --- The port side
// --------------------------------------------------------------------------------

CacheFileTag::CacheFileTag(const CacheFilePtr& file, SInt32 index)
    : PortFileTag(nullptr, index), mCacheFile(file) {
  if (CacheFile* f = mCacheFile.Get()) ++f->mHeldSlots[index];
}

// Transfers are finished before the slot is given up, so a new owner cannot meet an old one still
// running. The tag's file handle is released after this body, and that may delete the file.
CacheFileTag::~CacheFileTag() {
  if (CacheFile* file = mCacheFile.Get()) {
    file->ForgetPortTransfers(GetSlot());
    // The slot's pixels go only with the last tag that holds it.
    auto it = file->mHeldSlots.find(GetSlot());
    if (it != file->mHeldSlots.end() && --it->second != 0) return;
    if (it != file->mHeldSlots.end()) file->mHeldSlots.erase(it);
    file->RemoveFrame(GetSlot());
  }
}

namespace {

// The store can only serve tags it understands, so another kind of tag or one with no file is
// refused here, before a transfer starts.
const CacheFileTag& AsCacheTag(const PortFileTag& tag) {
  auto* cacheTag = dynamic_cast<const CacheFileTag*>(&tag);
  if (cacheTag == nullptr || !cacheTag->GetCacheFile())
    ThrowLException(kGenericError, "cache file: {}",
                    cacheTag == nullptr ? "a port tag of another kind" : "a tag without its file");
  return *cacheTag;
}

}  // namespace

// The file system is kept by reference and must outlive the store, whose destructor still waits
// and closes files through it.
CacheFilePageStore::CacheFilePageStore(AsyncFileSystem& files) : mFiles(files) {}

CacheFilePageStore::~CacheFilePageStore() {
  // Unhooked first, so that ports no longer find this store while it is being taken down.
  if (&GetPortPageStore() == this) SetPortPageStore(nullptr);
  const std::vector<CacheFile*> files = mOpenFiles;
  // The files belong to their handles, so they are detached here and not deleted.
  for (CacheFile* f : files) f->DetachFromStore();
  mOpenFiles.clear();
  mPageFiles.clear();
}

void CacheFilePageStore::WriteFrame(GraphicPort& port, const void* pixels, const PortFileTag& tag) {
  const CacheFileTag& t = AsCacheTag(tag);
  t.GetCacheFile()->WriteFrame(port, pixels, t.GetSlot());
}

// A slot without a record has nothing to read, which the caller sees as an end-of-file exception;
// other read errors arrive through ReadCompleted.
void CacheFilePageStore::ReadFrame(GraphicPort& port, void* pixels, const PortFileTag& tag) {
  const CacheFileTag& t = AsCacheTag(tag);
  if (!t.GetCacheFile()->ReadFrame(port, pixels, t.GetSlot())) ThrowLException(eofErr);
}

// A wait of 0 runs the completions that are ready and returns without blocking, so callers can
// poll with it.
void CacheFilePageStore::WaitStep() { mFiles.AlertableWait(0); }

// Null when the ports currently page through another kind of store.
CacheFilePageStore* FindCacheFilePageStore() {
  return dynamic_cast<CacheFilePageStore*>(&GetPortPageStore());
}

// Only a cache file store can measure; with any other, the state it last recorded is returned.
SInt32 CheckCacheDiskSpace() {
  if (CacheFilePageStore* store = FindCacheFilePageStore()) return store->CheckDiskSpace();
  return GetPortPageStore().GetDiskState();
}

// Must run before a stream with cache files is read, since the reader makes objects from their
// tags. Frames need their own entry because ReadData fetches each one as a separate object.
void RegisterCacheFileClasses() {
  RegisterStreamClass(CacheFileFrame::kStreamTag, CreateStreamable<CacheFileFrame>);
  RegisterStreamClass(CacheFile::kStreamTag, CreateStreamable<CacheFile>);
}
