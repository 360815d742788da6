/*
 * Manages the life of graphics ports and the operations drawn through them. GrPortPtr handles
 * count references, and the release of the last one deletes the port. An own port draws into a
 * WorldRecord that goes to a reuse pool when the port dies, while a wrapped port stands for a
 * toolbox port it does not own. PortSystem keeps a list for each kind, with the port last created
 * or touched in front. InitPortSystem sets the budget; ShutdownPortSystem runs the hooks, empties
 * the pool, deletes the offscreen ports and then clears the alive flag, after which handles no
 * longer touch their ports.
 */
#include "graphics/GraphicPort.h"

#include <algorithm>
#include <cstring>
#include <deque>

#include "graphics/ImageMemoryBudget.h"
#include "graphics/StPortChange.h"
#include "platform/classlib/LException.h"
#include "platform/toolbox/MacMemory.h"
#include "platform/toolbox/Pictures.h"

// The process-wide state of the port system.
struct PortSystem {
  // Heads of two doubly linked lists chained through mPrev and mNext. The lists hold no
  // references, so a port must take itself off before it is freed.
  GraphicPort* offscreenFront = nullptr;
  GraphicPort* wrappedFront = nullptr;
  SInt32 serialCounter = 0;
  bool alive = true;
  // Worlds without a port, owned by the pool. They enter at the back and are purged from the
  // front, so the oldest goes first; a record in here has a non-null world.
  std::deque<WorldRecord*> reusePool;
  std::vector<void (*)()> shutdownHooks;
  SInt32 referenceBudget = 0;

  static PortSystem& Get() {
    static PortSystem* system = new PortSystem;  // outlives every static holding a handle
    return *system;
  }
  // The list is chosen by mWrapped, so that flag must not change while a port is listed.
  GraphicPort*& FrontOf(const GraphicPort& port) {
    return port.mWrapped ? wrappedFront : offscreenFront;
  }
};

namespace {

PortSystem& Sys() { return PortSystem::Get(); }

}  // namespace

// --- GrPortPtr ---------------------------------------------------------------------------------

GrPortPtr::GrPortPtr(GraphicPort* port) : mPort(nullptr) {
  if (port == nullptr) return;
  // kCurrentPortPtr is a marker that is compared and not dereferenced; it stands for the toolbox's
  // current port. The local handle keeps the port alive until this handle has taken its own
  // reference.
  if (port == kCurrentPortPtr) {
    GrPortPtr current = GraphicPort::FromToolboxPort(nullptr, false);
    if (current.IsEmpty()) ThrowLException(kNilPointerError);
    current.mPort->AddHolder(this);
    mPort = current.mPort;
    return;
  }
  port->AddHolder(this);
  mPort = port;
}

GrPortPtr::GrPortPtr(const GrPortPtr& other) : mPort(nullptr) {
  if (other.mPort) {
    other.mPort->AddHolder(this);
    mPort = other.mPort;
  }
}

GrPortPtr::~GrPortPtr() { Release(); }

GrPortPtr& GrPortPtr::operator=(const GrPortPtr& other) {
  if (this == &other || mPort == other.mPort) return *this;
  // Hold the new port before letting the old one go: releasing may delete an object that owns
  // the other handle.
  GraphicPort* port = other.mPort;
  // A null holder raises the count without registering a handle. This handle still belongs to the
  // old port's holders until Release has run.
  if (port) port->AddHolder(nullptr);
  Release();
  if (port) {
    port->mHolders.insert(this);  // the count was taken above
    mPort = port;
  }
  return *this;
}

// Follows the same order as the copy assignment. A port fresh from its constructor has a count of
// 0, and this assignment gives it its first reference.
GrPortPtr& GrPortPtr::operator=(GraphicPort* port) {
  if (port == mPort) return *this;
  if (port) port->AddHolder(nullptr);
  Release();
  if (port) {
    port->mHolders.insert(this);
    mPort = port;
  }
  return *this;
}

GraphicPort* GrPortPtr::operator->() const {
  if (mPort == nullptr) ThrowLException(kNilPointerError);
  return mPort;
}

void GrPortPtr::Release() noexcept {
  GraphicPort* port = mPort;
  // Cleared before the port is released: deleting the port can run code that reaches this handle
  // again, which then finds it empty. Once the port system is shut down the port may be gone, so
  // it is not touched.
  mPort = nullptr;
  if (port == nullptr || !IsPortSystemAlive()) return;
  try {
    port->Release(this);
  } catch (...) {
    // An inconsistent count must not escape a destructor; the port stays as it was.
  }
}

const GrPortPtr& EmptyGrPortPtr() {
  static const GrPortPtr empty;
  return empty;
}

// --- Holders and lists ---------------------------------------------------------------------------

void GraphicPort::AddHolder(GrPortPtr* holder) {
  if (holder) mHolders.insert(holder);
  ++mRefCount;
}

// Both checks come before any change, so a throw leaves count and holders as they were. The port
// may be deleted on return, so the caller must not use it without another reference.
void GraphicPort::Release(GrPortPtr* holder) {
  if (mRefCount - 1 < 0)
    ThrowLException(kGenericError, "graphic port: released with {} references", mRefCount);
  if (holder) {
    auto it = mHolders.find(holder);
    if (it == mHolders.end())
      ThrowLException(kGenericError, "graphic port: released by a holder it does not have");
    mHolders.erase(it);
  }
  if (--mRefCount == 0) delete this;
}

void GraphicPort::RemoveFromList() {
  // Makes a second call harmless: the shutdown unlists a port and its destructor then calls this
  // again.
  if (!mListed) return;
  GraphicPort*& front = Sys().FrontOf(*this);
  if (mPrev)
    mPrev->mNext = mNext;
  else
    front = mNext;
  if (mNext) mNext->mPrev = mPrev;
  mPrev = mNext = nullptr;
  mListed = false;
}

// The port must not be listed already, or its old neighbours would keep pointing at it; Touch
// therefore removes it first.
void GraphicPort::InsertAtFront() {
  GraphicPort*& front = Sys().FrontOf(*this);
  mPrev = nullptr;
  mNext = front;
  if (front) front->mPrev = this;
  front = this;
  mListed = true;
}

void GraphicPort::Touch() {
  RemoveFromList();
  InsertAtFront();
}

// A snapshot of bare pointers, front first. It holds no references, so an entry is valid only
// while its port lives.
std::vector<GraphicPort*> GetOffscreenPortList() {
  std::vector<GraphicPort*> ports;
  for (GraphicPort* p = Sys().offscreenFront; p; p = p->mNext) ports.push_back(p);
  return ports;
}

std::vector<GraphicPort*> GetWrappedPortList() {
  std::vector<GraphicPort*> ports;
  for (GraphicPort* p = Sys().wrappedFront; p; p = p->mNext) ports.push_back(p);
  return ports;
}

size_t GetReusePoolSize() { return Sys().reusePool.size(); }
const WorldRecord* GetReusePoolBack() {
  return Sys().reusePool.empty() ? nullptr : Sys().reusePool.back();
}

// Hands a world record to the back of the reuse pool.
void ReturnWorldToPool(WorldRecord* record) {
  // Takes ownership of the record. One without a world is deleted, because the search and the
  // purge both use mWorld unchecked.
  if (record == nullptr) return;
  if (record->mWorld == nullptr) {
    delete record;
    return;
  }
  Sys().reusePool.push_back(record);
}

// Takes the first pooled record whose world has this format and size, or null.
WorldRecord* TakePooledWorld(PixelFormat format, const Rect& bounds) {
  auto& pool = Sys().reusePool;
  // Only the size is compared, not the origin: a world with bounds 10 to 20 serves a request for 0
  // to 10. The record leaves the pool and belongs to the caller.
  SInt32 w = SInt32(bounds.right) - bounds.left, h = SInt32(bounds.bottom) - bounds.top;
  for (auto it = pool.begin(); it != pool.end(); ++it) {
    PixMapPtr pm = *GetGWorldPixMap((*it)->mWorld);
    const Rect& b = pm->bounds;
    if (PixelFormat(GetPixMapPixelFormat(pm)) == format && SInt32(b.right) - b.left == w &&
        SInt32(b.bottom) - b.top == h) {
      WorldRecord* record = *it;
      pool.erase(it);
      return record;
    }
  }
  return nullptr;
}

// Front record of the pool for purging, or null.
WorldRecord* TakePoolFront() {
  auto& pool = Sys().reusePool;
  if (pool.empty()) return nullptr;
  WorldRecord* record = pool.front();
  pool.pop_front();
  return record;
}

// --- Construction --------------------------------------------------------------------------------

GraphicPort::GraphicPort(const Rect& bounds, PixelFormat format, SInt16 colorTableID,
                         SInt32 reusePriority)
    : mSerialNumber(++Sys().serialCounter),
      mColorTableID(colorTableID),
      mBounds(bounds),
      mFormat(format),
      mReusePriority(reusePriority) {
  InsertAtFront();  // every own port is on the list from construction to deletion
  WorldRecord* record = nullptr;
  try {
    record = new WorldRecord;
    record->MakeWorld(bounds, format, colorTableID);
    AttachWorld(record);
    mValid = 1;
  } catch (...) {
    // The constructor does not throw here but leaves the port unmarked as valid, which
    // NewOffscreen tests. A world made before the failure is disposed of, and both pointers are
    // cleared so that the destructor does not use them.
    if (record) {
      if (record->mWorld) DisposeBudgetedGWorld(record->mWorld);
      delete record;
    }
    mWorldRecord = nullptr;
    mColorPort = nullptr;
    return;
  }
  // Without this the end of self would bring the count to 0 and delete the port inside its own
  // constructor. The count goes to 1, to 2 with self, and back to 1 after the block.
  ++mRefCount;  // held for the set-up, without a handle that could delete it
  {
    GrPortPtr self(this);
    StPortChange change(self, kLockRead);
    ::PenSize(1, 1);
    mPenWidth = 1;
    mXorFlag = 0;
    ::PenMode(PenModeForXorFlag(0));
    Pattern black;
    ::PenPat(GetQDGlobalsBlack(&black));
  }
  Touch();
  // Lowered directly, since Release would delete the port at 0. The caller's handle then takes the
  // first lasting reference.
  --mRefCount;
}

GraphicPort::GraphicPort(CGrafPtr toolboxPort)
    : mCleanMark(0),
      mSerialNumber(++Sys().serialCounter),
      mWrapped(1),
      mValid(1),
      mReusePriority(1) {
  CGrafPtr port = toolboxPort;
  if (port == nullptr) GetPort(&port);
  if (port == nullptr) ThrowLException(kNilPointerError);
  if (IsPortColor(port)) {
    mColorPort = port;
    PixMapHandle pm = GetPortPixMap(port);
    mRowBytes = SInt32(QTGetPixMapHandleRowBytes(pm));
    mPixelDepth = (**pm).pixelSize;
    mBounds = (**pm).bounds;
    mHRes = (**pm).hRes;
    mVRes = (**pm).vRes;
    mFormat = PixelFormatForDepth(mPixelDepth, true);
  } else {
    mOneBitPort = port;
    const BitMap* bits = GetPortBitMapForCopyBits(port);
    // The top two bits of a QuickDraw rowBytes field are flags, not length.
    mRowBytes = bits->rowBytes & 0x3FFF;
    mPixelDepth = 1;
    mBounds = port->portRect;
    mFormat = kPixelFormat1;
  }
  PenState pen;
  {
    // GetPenState reads the current port, so the wrapped port is made current for this block.
    StPortChange change(port);
    GetPenState(&pen);
  }
  mPenWidth = pen.pnSize.h;
  mXorFlag = PenModeIsXor(pen.pnMode);
  mChannelOffsets = ChannelOffsetsForFormat(mFormat);
  // Listed last: if something above throws, no destructor runs, and an earlier entry would leave
  // the list pointing at freed memory.
  InsertAtFront();
}

void GraphicPort::NewOffscreen(GrPortPtr& out, const Rect& bounds, PixelFormat format,
                               SInt16 colorTableID, SInt32 reusePriority) {
  // The old port is let go first, so its world can reach the pool before the new one is built. If
  // creation fails, out stays empty.
  out.Release();
  GraphicPort* port = nullptr;
  try {
    port = new GraphicPort(bounds, format, colorTableID, reusePriority);
  } catch (...) {
    ThrowLException(kNilPointerError);
  }
  // A port whose world could not be made arrives here without an exception. Its count is still 0,
  // so it is deleted directly, which also unlists it.
  if (!port->IsValid()) {
    delete port;
    ThrowLException(kNilPointerError);
  }
  out = port;
}

// Unless a new wrapper is asked for, an existing port with this colour port is returned and moved
// to the front. The offscreen list is searched too, so the world of an own port leads back to that
// port instead of gaining a wrapper.
GrPortPtr GraphicPort::FromToolboxPort(CGrafPtr port, bool newWrapper) {
  if (port == nullptr) GetPort(&port);
  if (!newWrapper && port != nullptr) {
    for (GraphicPort* p = Sys().wrappedFront; p; p = p->mNext) {
      if (p->mColorPort == port) {
        p->Touch();
        return GrPortPtr(p);
      }
    }
    for (GraphicPort* p = Sys().offscreenFront; p; p = p->mNext) {
      if (p->mColorPort == port) {
        p->Touch();
        return GrPortPtr(p);
      }
    }
  }
  GraphicPort* wrapper = new GraphicPort(port);
  return GrPortPtr(wrapper);
}

GraphicPort::~GraphicPort() {
  if (IsPortSystemAlive()) {
    RemoveFromList();
    // Holders remain only when the shutdown deletes ports still held; they become empty.
    for (GrPortPtr* holder : mHolders) {
      if (holder->mPort == this) {
        holder->mPort = nullptr;
        --mRefCount;
      }
    }
    mHolders.clear();
  }
  // If this port's world is current, the toolbox is moved to the window manager's port; otherwise
  // later drawing would go into a world that is pooled or disposed of.
  if (!mWrapped && mColorPort != nullptr) {
    CGrafPtr current = nullptr;
    GetPort(&current);
    if (current == mColorPort) {
      CGrafPtr wmgr = nullptr;
      GetCWMgrPort(&wmgr);
      SetGWorld(wmgr, nullptr);
    }
  }
  // Tags go first: a disk-cache tag waits for its slot's transfers, which still use the worlds.
  mTags.clear();
  if (!mWrapped) {
    // The pool takes over the record, so the world outlives the port and can serve another of the
    // same format and size.
    ReturnWorldToPool(mWorldRecord);
    mWorldRecord = nullptr;
    if (mIncomingWorld) {
      // A transfer must not outlive its port; a synchronous store never leaves one behind.
      ReturnWorldToPool(mIncomingWorld);
      mIncomingWorld = nullptr;
    }
  }
  mTags.clear();
}

bool GraphicPort::IsWindowPort() const {
  if (mColorPort == nullptr) return false;
  return ::IsWindowPort(mColorPort);
}

void GraphicPort::SetDiscardCallback(PortDiscardCallback callback, SInt32 value1, SInt32 value2) {
  mDiscardCallback = callback;
  mDiscardValue1 = value1;
  mDiscardValue2 = value2;
}

// Takes ownership of the tag and keeps one per kind: an older tag of the same kind is destroyed,
// which ends pointers that GetTag gave out for it. Null changes nothing.
SInt32 GraphicPort::SetTag(PortTag* tag) {
  std::unique_ptr<PortTag> owned(tag);
  if (!owned) return 0;
  auto it = std::find_if(mTags.begin(), mTags.end(), [&](const std::unique_ptr<PortTag>& t) {
    return t->GetKind() == owned->GetKind();
  });
  if (it != mTags.end()) mTags.erase(it);
  mTags.push_back(std::move(owned));
  return 0;
}

PortTag* GraphicPort::GetTag(OSType kind) const {
  for (const auto& t : mTags)
    if (t->GetKind() == kind) return t.get();
  return nullptr;
}

// Copies the world's geometry into the port's fields. mFormat must be set beforehand, because the
// channel offsets come from it and not from the pixel map. With no world the port pointers become
// null and the geometry keeps its former values.
void GraphicPort::AttachWorld(WorldRecord* record) {
  mWorldRecord = record;
  mColorPort = record ? record->mWorld : nullptr;
  mOneBitPort = nullptr;
  if (mColorPort == nullptr) return;
  PixMapPtr pm = *GetGWorldPixMap(mColorPort);
  // Rows longer than 0x3FFE bytes keep their true row bytes in the pixel map's extension.
  UInt16 field = UInt16(pm->rowBytes);
  if (field == kLongRowBytesSentinel) {
    mRowBytes = pm->pmExt ? SInt32((**pm->pmExt).longRowBytes) : kLongRowBytesSentinel;
  } else {
    mRowBytes = field & 0x3FFF;
  }
  mPixelDepth = pm->pixelSize;
  mHRes = pm->hRes;
  mVRes = pm->vRes;
  mBounds = pm->bounds;
  mChannelOffsets = ChannelOffsetsForFormat(mFormat);
}

// Converts by copying into a temporary port of the new format and exchanging worlds with it. The
// port object stays the same, so its handles and tags remain valid, while the old world goes to
// the pool with the temporary port.
void GraphicPort::ChangePixelFormat(PixelFormat format) {
  if (format == mFormat) return;
  if (mWrapped)
    ThrowLException(kGenericError, "graphic port: a wrapped port keeps its pixel format {}",
                    int(mFormat));
  GrPortPtr self(this);
  StLockPxls lock(self, kLockRead, kLockWait);
  if (mWorldRecord == nullptr || mColorPort == nullptr) ThrowLException(kNilPointerError);
  // The lock taken above accounts for one. Another holder could still have pixel addresses in the
  // old world, which is about to leave this port.
  if (mLockCount > 1)
    ThrowLException(kGenericError,
                    "graphic port: pixel format changed under {} locks, at most 1 allowed",
                    mLockCount);
  GrPortPtr temp;
  NewOffscreen(temp, mBounds, format, 0, 1);
  {
    StLockPxls tempLock(temp, kLockRead, 0);
    CopyTo(temp, mBounds, mBounds, kCopyModeCopy, nullptr);
    GraphicPort& t = *temp;
    WorldRecord* mine = mWorldRecord;
    SInt16 myTable = mColorTableID;
    PixelFormat myFormat = mFormat;
    // Format and colour table move before AttachWorld, which derives the channel offsets from
    // mFormat. The temporary port gets the old values in the same order, so its fields match the
    // world it now holds.
    mFormat = t.mFormat;
    mColorTableID = t.mColorTableID;
    AttachWorld(t.mWorldRecord);
    t.mFormat = myFormat;
    t.mColorTableID = myTable;
    t.AttachWorld(mine);
  }
}

// --- One-call operations -------------------------------------------------------------------------

void GraphicPort::GetPixel32(SInt16 h, SInt16 v, UInt32* pixel) {
  GrPortPtr self(this);
  if (mPixelDepth == 32) {
    StPxlReaderClamped<UInt32> reader(self);
    *pixel = reader.Pixel(h, v);
    return;
  }
  StPortChange change(self, kLockRead);
  RGBColor c;
  GetCPixel(h, v, &c);
  // Keeps the high byte of each 16-bit component and stores blue, green, red, 0 in memory order: a
  // red of 0xFFFF puts 0xFF in the third byte.
  UInt8 bytes[4] = {UInt8(c.blue >> 8), UInt8(c.green >> 8), UInt8(c.red >> 8), 0};
  std::memcpy(pixel, bytes, 4);
}

void GraphicPort::GetScreenPixel(SInt16 h, SInt16 v, RGBColor* color) {
  GrPortPtr self(this);
  StPortChange change(self, kLockRead);
  ::GetScreenPixel(h, v, color);
}

// Tries three sources in turn: the native window's own pixels, the memory of a 24-bit offscreen
// map, and finally GetCPixel for whatever the first two did not answer.
void GetScreenPixel(SInt16 h, SInt16 v, RGBColor* color) {
  CGrafPtr port = nullptr;
  GDHandle device = nullptr;
  GetGWorld(&port, &device);
  if (port == nullptr) ThrowLException(kNilPointerError);
  Rect portRect;
  GetPortBounds(port, &portRect);
  void* window = GetPortNativeWindow(port);
  if (window != nullptr && IsWindowPort(port) &&
      GetNativePortBridge().ReadWindowPixel(window, SInt32(h) - portRect.left,
                                            SInt32(v) - portRect.top, color))
    return;
  PixMapHandle pm = GetPortPixMap(port);
  if (pm != nullptr && (**pm).baseAddr != nullptr && !IsWindowPort(port)) {
    const PixMap& map = **pm;
    OSType format = map.pixelFormat;
    // A 24-bit map without a stated format is read in red, green, blue order.
    if (format == 0 && map.pixelSize == 24) format = k24RGBPixelFormat;
    SInt32 x = SInt32(h) - map.bounds.left, y = SInt32(v) - map.bounds.top;
    if ((format == k24RGBPixelFormat || format == k24BGRPixelFormat) && x >= 0 && y >= 0 &&
        x < map.bounds.right - map.bounds.left && y < map.bounds.bottom - map.bounds.top) {
      const UInt8* px = reinterpret_cast<const UInt8*>(map.baseAddr) +
                        size_t(y) * QTGetPixMapHandleRowBytes(pm) + size_t(x) * 3;
      bool bgr = format == k24BGRPixelFormat;
      // Multiplying by 257 spreads a byte over the full 16-bit range: 255 becomes 65535 and 128
      // becomes 0x8080.
      color->red = UInt16(px[bgr ? 2 : 0] * 257);
      color->green = UInt16(px[1] * 257);
      color->blue = UInt16(px[bgr ? 0 : 2] * 257);
      return;
    }
  }
  GetCPixel(h, v, color);
}

void GraphicPort::DrawPicture(PicHandle picture, const Rect& rect) {
  GrPortPtr self(this);
  StPortChange change(self, kLockWrite);
  // The picture's handle is locked so that its data cannot move while it is drawn. Restoring the
  // saved state, instead of unlocking, keeps a handle locked that the caller had already locked.
  SInt8 state = HGetState(reinterpret_cast<Handle>(picture));
  HLock(reinterpret_cast<Handle>(picture));
  ::DrawPicture(picture, &rect);
  HSetState(reinterpret_cast<Handle>(picture), state);
}

void GraphicPort::GetMaxCompressionSize(const Rect* srcRect, SInt16 colorDepth, CodecQ quality,
                                        CodecType cType, CompressorComponent codec, SInt32* size) {
  GrPortPtr self(this);
  StLockPxls lock(self, kLockRead, kLockWait);
  OSErr err =
      ::GetMaxCompressionSize(lock.GetPixMap(), srcRect, colorDepth, quality, cType, codec, size);
  if (err != noErr) ThrowLException(err);
}

// The caller supplies the buffer, which must hold the largest possible result;
// GetMaxCompressionSize gives that size for the same settings. A toolbox error leaves as an
// LException.
void GraphicPort::CompressImage(const Rect* srcRect, CodecQ quality, CodecType cType,
                                ImageDescriptionHandle desc, Ptr data) {
  GrPortPtr self(this);
  StPortChange change(self, kLockRead);
  OSErr err = ::CompressImage(change.GetPixMap(), srcRect, quality, cType, desc, data);
  if (err != noErr) ThrowLException(err);
}

namespace {
// While no source is set, the mouse reads as (0, 0).
Point (*gMouseSource)() = nullptr;
}

void SetMouseLocationSource(Point (*source)()) { gMouseSource = source; }

Point GetToolboxMouseGlobal() { return gMouseSource ? gMouseSource() : Point{0, 0}; }

void GraphicPort::GetMouse(Point* pt) {
  GrPortPtr self(this);
  StPortChange change(self, kLockRead);
  *pt = GetToolboxMouseGlobal();
  // GlobalToLocal converts by the current port, so it has to run while change keeps this port
  // current.
  GlobalToLocal(pt);
}

// --- The port system -----------------------------------------------------------------------------

bool IsPortSystemAlive() { return Sys().alive; }

void AddPortSystemShutdownHook(void (*hook)()) { Sys().shutdownHooks.push_back(hook); }

void InitPortSystem() {
  PortSystem& sys = Sys();
  sys.alive = true;
  ProbeGWorldBudget(PlatformWorkingSetService());
  UInt32 remaining = GetGWorldBudgetRemaining();
  // The budget is kept signed, so larger amounts are capped: 3 GB remaining is stored as
  // 0x7FFFFFFF.
  sys.referenceBudget = remaining > 0x7FFFFFFFu ? 0x7FFFFFFF : SInt32(remaining);
}

void ShutdownPortSystem() {
  PortSystem& sys = Sys();
  std::vector<void (*)()> hooks;
  // Swapping empties the registered list, so a hook runs once, and one that registers another does
  // not disturb this loop. The hooks run in reverse order of registration, while ports and pool
  // still exist.
  hooks.swap(sys.shutdownHooks);
  for (auto it = hooks.rbegin(); it != hooks.rend(); ++it) (*it)();
  while (WorldRecord* record = TakePoolFront()) {
    DisposeBudgetedGWorld(record->mWorld);
    delete record;
  }
  while (GraphicPort* port = sys.offscreenFront) {
    // Handles may still point at this port. They are emptied here, so their later destruction
    // finds nothing to release.
    port->mRefCount = 0;  // the holders are emptied by the destructor
    for (GrPortPtr* holder : port->mHolders)
      if (holder->mPort == port) holder->mPort = nullptr;
    port->mHolders.clear();
    port->RemoveFromList();
    WorldRecord* record = port->mWorldRecord;
    // Detached so that the destructor does not put the world into the pool, which was emptied
    // above. The world is disposed of only after the delete, since the destructor may still have
    // to switch the toolbox away from it and finish the tags.
    port->mWorldRecord = nullptr;
    delete port;
    if (record) {
      DisposeBudgetedGWorld(record->mWorld);
      delete record;
    }
  }
  // Cleared last, because the port destructors above unlist themselves only while the system is
  // alive.
  sys.alive = false;
}

SInt32 GetReferenceBudget() { return Sys().referenceBudget; }
void SetReferenceBudgetForTesting(SInt32 budget) { Sys().referenceBudget = budget; }

// Sets aside five times the bytes of a and divides the rest by the bytes of b. With a budget of
// 100,000,000 and both rectangles 1000 by 1000 at depth 32, that is (100,000,000 - 20,000,000) /
// 4,000,000 = 20. The result is at least 1, also for empty rectangles or depths below 8.
SInt32 FramesThatFitInBudget(const Rect& a, const Rect& b, SInt32 depth) {
  auto bytes = [depth](const Rect& r) {
    return SInt64(SInt32(r.right) - r.left) * (SInt32(r.bottom) - r.top) * (depth >> 3);
  };
  SInt64 aBytes = bytes(a), bBytes = bytes(b);
  if (aBytes < 1 || bBytes <= 0) return 1;
  SInt64 n = (SInt64(Sys().referenceBudget) - 5 * aBytes) / bBytes;
  return n < 1 ? 1 : SInt32(std::min<SInt64>(n, 0x7FFFFFFF));
}
