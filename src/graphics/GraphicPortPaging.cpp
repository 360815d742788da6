// Where a port's pixels come from and where they go when memory is short.
//
// A new world is taken, in order: from the reuse pool (same format and size), from the budget,
// from a port of the same size and format whose owner can rebuild it (reuse priority 0 with a
// discard callback), or from the budget again after PurgePorts has paged ports out, least recently
// used first. A port leaving memory is written to the page file of its geometry unless its disk
// copy is current, it is a footage frame unchanged since its load (read again from footage), or
// its owner's discard callback gives it up. Ports under 10 KB, locked ports and the current port
// never leave memory.
#include <algorithm>
#include <vector>

#include "graphics/GraphicPort.h"
#include "graphics/ImageMemoryBudget.h"
#include "graphics/PageFile.h"
#include "graphics/StPortChange.h"
#include "platform/classlib/LException.h"

WorldRecord* TakePooledWorld(PixelFormat format, const Rect& bounds);
WorldRecord* TakePoolFront();

namespace {

bool gPurgeRunning = false;

// Makes a pooled or taken world look new for the bounds: pixels kept, everything else reset.
void ResetWorldForBounds(GWorldPtr world, const Rect& bounds) {
  Rect b = bounds;
  UpdateGWorld(&world, 0, &b, nullptr, nullptr, 0);
  static const Rect kWideOpen = {-32768, -32768, 32767, 32767};
  RgnHandle clip = NewRgn();
  if (clip) {
    RectRgn(clip, &kWideOpen);
    CopyRgn(clip, world->clipRgn);
    DisposeRgn(clip);
  }
  MacSetRectRgn(world->visRgn, bounds.left, bounds.top, bounds.right, bounds.bottom);
  world->rgbFgColor = kBlackColor;
  world->rgbBkColor = kWhiteColor;
}

void WaitWhile(const UInt8& pending) {
  while (pending) GetPortPageStore().WaitStep();
}

}  // namespace

// --- WorldRecord ------------------------------------------------------------------------------

void WorldRecord::MakeWorld(const Rect& bounds, PixelFormat format, SInt16 colorTableID,
                            PurgeOrder order) {
  StPortChange keep(EmptyGrPortPtr(), kLockRead);
  CTabHandle table = nullptr;
  if (colorTableID > 0) {
    switch (format) {
      case kPixelFormat1:
      case kPixelFormat8:
      case kPixelFormatGrey4:
      case kPixelFormatGrey:
        table = GetCTable(colorTableID);
        break;
      case kPixelFormat16:
      case kPixelFormat24:
      case kPixelFormatARGB:
      case kPixelFormatBGRA:
      case kPixelFormat24BG:
      case kPixelFormatL555:
        break;
      default:
        ThrowLException(kGenericError, "graphic port: pixel format {} takes no colour table",
                        int(format));
    }
  } else if (format == kPixelFormatGrey) {
    table = GetCTable(40);
    if (table == nullptr) ThrowLException(kNilPointerError);
  }
  struct TableGuard {
    CTabHandle table;
    ~TableGuard() {
      if (table) DisposeCTable(table);
    }
  } guard{table};

  GWorldPtr world = nullptr;
  if (WorldRecord* pooled = TakePooledWorld(format, bounds)) {
    world = pooled->mWorld;
    delete pooled;
    ResetWorldForBounds(world, bounds);
  } else {
    OSErr err = NewBudgetedGWorld(&world, OSType(format), &bounds, table, nullptr, 0);
    if (err != noErr) {
      if (WorldRecord* taken = TakeWorldOfSize(format, bounds)) {
        world = taken->mWorld;
        delete taken;
        err = noErr;
      }
      while (err == memFullErr) {
        if (PurgePorts(0, order) == 0) break;
        err = NewBudgetedGWorld(&world, OSType(format), &bounds, table, nullptr, 0);
      }
      if (err == memFullErr) {
        const OSErr pending = GetPortPageStore().TakePendingDiskError();
        ThrowLException(pending != noErr ? pending : OSErr(memFullErr));
      }
      if (err != noErr) ThrowLException(err);
    }
  }
  if (world == nullptr)
    ThrowLException(kGenericError, "graphic port: no world made for pixel format {}", int(format));
  if (format == kPixelFormatBGRA || format == kPixelFormatARGB)
    (**GetGWorldPixMap(world)).cmpCount = 4;
  mWorld = world;
}

void WorldRecord::Lock() {
  if (mLockCount <= 0 && mWorld == nullptr)
    ThrowLException(kGenericError, "graphic port: locking a paged-out world");
  ++mLockCount;
}

void WorldRecord::Unlock() { --mLockCount; }

void WorldRecord::Dispose() {
  DisposeBudgetedGWorld(mWorld);
  mWorld = nullptr;
}

// --- Taking memory back
// ---------------------------------------------------------------------------

WorldRecord* TakeWorldOfSize(PixelFormat format, const Rect& bounds) {
  SInt32 w = SInt32(bounds.right) - bounds.left, h = SInt32(bounds.bottom) - bounds.top;
  std::vector<GrPortPtr> held;  // kept until the walk ends
  std::vector<GraphicPort*> ports = GetOffscreenPortList();
  for (auto it = ports.rbegin(); it != ports.rend(); ++it) {
    GraphicPort* port = *it;
    if (!port->HoldsPixels() || port->GetLockCount() != 0 || port->mDiscardCallback == nullptr ||
        port->GetReusePriority() != 0 || port->GetWidth() != w || port->GetHeight() != h ||
        port->GetPixelFormat() != format)
      continue;
    held.emplace_back(port);
    if (WorldRecord* record = port->PageOut()) {
      ResetWorldForBounds(record->mWorld, bounds);
      return record;
    }
    held.pop_back();
  }
  return nullptr;
}

SInt32 PurgePorts(SInt32 bytesWanted, PurgeOrder order) {
  if (gPurgeRunning) return 0;
  gPurgeRunning = true;
  SInt64 target = bytesWanted < 2097152 ? SInt64(bytesWanted) + 2097152 : 2 * SInt64(bytesWanted);
  SInt64 freed = 0;
  std::vector<GrPortPtr> victims;
  try {
    while (freed <= target) {
      WorldRecord* record = TakePoolFront();
      if (record == nullptr) break;
      PixMapPtr pm = *GetGWorldPixMap(record->mWorld);
      freed += SInt64(QTGetPixMapPtrRowBytes(pm)) * (SInt32(pm->bounds.bottom) - pm->bounds.top);
      record->Dispose();
      delete record;
    }
    if (freed <= target) {
      std::vector<GraphicPort*> ports = GetOffscreenPortList();
      if (order == PurgeOrder::kLeastRecentFirst) std::reverse(ports.begin(), ports.end());
      for (GraphicPort* port : ports) {
        if (freed > target) break;
        if (!port->HoldsPixels() || port->GetLockCount() != 0) continue;
        SInt64 size = SInt64(port->GetHeight()) * port->GetRowBytes();
        victims.emplace_back(port);
        if (WorldRecord* record = port->PageOut()) {
          record->Dispose();
          delete record;
          freed += size;
        } else {
          victims.pop_back();
        }
      }
    }
  } catch (...) {
    gPurgeRunning = false;
    throw;
  }
  gPurgeRunning = false;
  victims.clear();
  return SInt32(std::min<SInt64>(freed, 0x7FFFFFFF));
}

// --- Paging out --------------------------------------------------------------------------------

void GraphicPort::LockWorld(SInt32 mode) {
  if (mode == kLockWrite) ++mChangeCount;
  if (mWorldRecord == nullptr) ThrowLException(kNilPointerError);
  mWorldRecord->Lock();
}

WorldRecord* GraphicPort::PageOut() {
  if (!mValid || mWorldRecord == nullptr)
    ThrowLException(kGenericError, "graphic port: paging out a port {}",
                    mValid ? "without pixels" : "not valid");
  if (mLockCount != 0) return nullptr;
  CGrafPtr current = nullptr;
  GetPort(&current);
  if (current == mColorPort) return nullptr;
  // Ports under 10 KB of pixels stay: paging them would cost more than it frees.
  if (SInt64(GetHeight()) * mRowBytes / 1024 < 10) return nullptr;
  try {
    StartWrite();
    WaitWhile(mWritePending);
    if (mWriteError != noErr) ThrowLException(mWriteError);
  } catch (const LException& e) {
    PortPageStore& store = GetPortPageStore();
    store.SetPendingDiskError(OSErr(e.GetErrorCode()));
    if (e.GetErrorCode() == dskFulErr) store.SetDiskState(1);
    return nullptr;
  }
  WorldRecord* record = mWorldRecord;
  mWorldRecord = nullptr;
  mColorPort = nullptr;
  mResident = 0;
  return record;
}

void GraphicPort::StartWrite() {
  if (mChangeCount <= mDiskMark) {
    mWriteError = noErr;
    mWritePending = 0;
    return;
  }
  if (mWritePending) return;
  mWritePending = 1;
  mWriteError = noErr;
  // A footage frame unchanged since its load is read again from footage instead.
  if (auto* clipTag = static_cast<PortClipTag*>(GetTag(kPortClipTagKind))) {
    FootageSource* clip = clipTag->GetSource();
    const PortPageStore& disks = GetPortPageStore();
    const SInt32 diskState = disks.GetDiskState();
    if (mChangeCount == mCleanMark && mDiskMark == 0 &&
        (diskState != 0 || !disks.GetCacheUnmodifiedFrames()) && clip != nullptr) {
      if (!(diskState == 0 && clip->IsDurudIvozeEnabled()) && clip->HasFootage()) {
        mWritePending = 0;
        return;
      }
    }
  }
  if (mDiscardCallback && mDiscardCallback(mDiscardValue1, mDiscardValue2)) {
    mWritePending = 0;
    return;
  }
  // A write that cannot start leaves the port in memory, not pending, its world lock as before.
  mWorldRecord->Lock();
  try {
    PortPageStore& store = GetPortPageStore();
    if (GetTag(kPortFileTagKind) == nullptr) store.AssignPageSlot(*this);
    auto* fileTag = static_cast<PortFileTag*>(GetTag(kPortFileTagKind));
    if (fileTag == nullptr)
      ThrowLException(kGenericError, "graphic port: the page store assigned no slot");
    store.WriteFrame(*this, GetPixBaseAddr(GetGWorldPixMap(mWorldRecord->mWorld)), *fileTag);
  } catch (const LException& e) {
    if (mWritePending) FinishWrite(OSErr(e.GetErrorCode()));
    throw;
  } catch (...) {
    if (mWritePending) FinishWrite(ioErr);
    throw;
  }
}

void GraphicPort::FinishWrite(OSErr error) {
  mWorldRecord->Unlock();
  mWriteError = error;
  mWritePending = 0;
}

void GraphicPort::WriteCompleted(OSErr error, SInt32 byteCount) {
  // A write cut short (a disk that filled up under it) leaves the frame unsaved.
  mShortWriteBytes = -1;
  if (error == noErr && SInt64(byteCount) < SInt64(mRowBytes) * GetHeight()) {
    error = dskFulErr;
    mShortWriteBytes = byteCount < 0 ? 0 : byteCount;
  }
  if (error == noErr) mDiskMark = mChangeCount;
  if (mWorldRecord) mWorldRecord->Unlock();
  mWriteError = error;
  mWritePending = 0;
}

void GraphicPort::SaveToDiskAndWait() {
  StartWrite();
  WaitWhile(mWritePending);
  if (mWriteError != noErr) ThrowTransferError(mWriteError, mShortWriteBytes, "page-out wrote");
}

// --- Paging in ---------------------------------------------------------------------------------

void GraphicPort::StartPageIn(PurgeOrder order) {
  if (mResident) {
    mReadPending = 0;
    mReadError = noErr;
    return;
  }
  if (mReadPending) return;
  // Pixels already attached from footage wait only to be confirmed resident: reading the frame
  // again at every call would repeat the footage read for each lock and access.
  if (mWorldRecord) {
    mReadError = noErr;
    return;
  }
  mReadPending = 1;
  mReadError = noErr;
  WorldRecord* incoming = nullptr;
  {
    try {
      incoming = new WorldRecord;
    } catch (...) {
      mReadPending = 0;
      ThrowLException(kNilPointerError);
    }
    try {
      incoming->MakeWorld(mBounds, mFormat, mColorTableID, order);
    } catch (...) {
      delete incoming;
      mReadPending = 0;
      throw;
    }
  }
  mIncomingWorld = incoming;
  incoming->Lock();
  if (auto* fileTag = static_cast<PortFileTag*>(GetTag(kPortFileTagKind))) {
    try {
      GetPortPageStore().ReadFrame(*this, GetPixBaseAddr(GetGWorldPixMap(incoming->mWorld)),
                                   *fileTag);
    } catch (const LException& e) {
      // No transfer started: end the read here so that no waiter waits forever.
      if (mReadPending) ReadCompleted(OSErr(e.GetErrorCode()), 0);
    }
    return;
  }
  OSErr footageError = noErr;
  {
    GrPortPtr wrapper = FromToolboxPort(incoming->mWorld, true);
    auto* clipTag = static_cast<PortClipTag*>(GetTag(kPortClipTagKind));
    if (clipTag && clipTag->GetSource()) {
      try {
        clipTag->GetSource()->ReadFootageFrame(clipTag->GetFrame(), wrapper, false);
      } catch (const LException& e) {
        footageError = OSErr(e.GetErrorCode());
      }
    }
  }
  AttachWorld(incoming);
  mIncomingWorld = nullptr;
  incoming->Unlock();
  mReadPending = 0;
  if (footageError != noErr) ThrowLException(footageError);
}

void GraphicPort::ReadCompleted(OSErr error, SInt32 byteCount) {
  WorldRecord* incoming = mIncomingWorld;
  mIncomingWorld = nullptr;
  // A read that ends early (a page file cut short) must not pass for the frame.
  mShortReadBytes = -1;
  if (error == noErr && SInt64(byteCount) < SInt64(mRowBytes) * GetHeight()) {
    error = eofErr;
    mShortReadBytes = byteCount < 0 ? 0 : byteCount;
  }
  mReadError = error;
  mReadPending = 0;
  if (error != noErr) {
    // A failed read leaves the port paged out: what the buffer holds must never pass for its
    // pixels.
    if (incoming) {
      incoming->Unlock();
      incoming->Dispose();
      delete incoming;
    }
    return;
  }
  mChangeCount = mDiskMark;
  AttachWorld(incoming);
  if (incoming) incoming->Unlock();
  mResident = 1;
}

void GraphicPort::PageInAndWait(PurgeOrder order) {
  StartPageIn(order);
  WaitWhile(mReadPending);
  if (mReadError != noErr) ThrowTransferError(mReadError, mShortReadBytes, "page-in read");
  mResident = 1;
}

void GraphicPort::ThrowTransferError(OSErr error, SInt32 shortBytes, const char* what) const {
  if (shortBytes < 0) ThrowLException(error);
  ThrowLException(error, "graphic port: {} {} of the frame's {} bytes", what, shortBytes,
                  SInt64(mRowBytes) * GetHeight());
}
