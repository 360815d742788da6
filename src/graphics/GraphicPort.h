// GraphicPort: the image object of the program. Every frame, matte, cache entry and undo snapshot
// is one, held through the counted handle GrPortPtr.
//
// A port is either an own offscreen port, whose pixels live in a budgeted offscreen world that may
// be paged out to a page file and back, or a wrapper around a Toolbox port made elsewhere (a
// window's port, a world of other code), which it never owns, pages or disposes.
//
// The port knows the address of every handle that holds it; its reference count is their number
// and it deletes itself when the count reaches 0, its world going to the reuse pool. Two lists
// order the ports by use (front = most recently used): one of own ports, one of wrappers. Paging
// takes its victims from the back of the own list.
//
// Pixel states of an own port (see GraphicPortPaging.cpp):
//   in memory       world record set, resident
//   being written   world record set, write pending (world locked for the transfer)
//   paged out       no world record, not resident; its tags lead the way back
//   being read      incoming world set, read pending
// Three counters decide whether a write is needed: the change count (up by one whenever a write
// lock takes the pixels; it is also the port's content version), the clean mark (the change count
// when the pixels last came from or went to footage) and the disk mark (the change count of the
// last copy written to disk, 0 for none). The disk copy is current while change count <= disk mark.
//
// Every drawing operation makes the port current for one Toolbox call and restores the previous
// port and device before it returns, so callers never manage the current port. The value -1 of
// the Toolbox API ("the current port") is kCurrentPortPtr, accepted by the handle constructor; an
// operation on the current port is GrPortPtr(kCurrentPortPtr)->Operation(...).
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <vector>

#include "graphics/PixelFormat.h"
#include "graphics/PortTags.h"
#include "platform/classlib/LException.h"
#include "platform/movie/ImageCompression.h"
#include "platform/toolbox/QuickDraw.h"

class GraphicPort;

// Stands for the current Toolbox port where a raw port pointer is taken by a handle constructor
// (the Toolbox API's -1). Compared only, never dereferenced.
inline GraphicPort* const kCurrentPortPtr = reinterpret_cast<GraphicPort*>(intptr_t(-1));

class GrPortPtr {
 public:
  GrPortPtr() noexcept : mPort(nullptr) {}
  // null: empty; kCurrentPortPtr: the wrapper of the current Toolbox port ('nilP' without one).
  GrPortPtr(GraphicPort* port);  // NOLINT: ports convert to handles everywhere
  GrPortPtr(const GrPortPtr& other);
  virtual ~GrPortPtr();
  GrPortPtr& operator=(const GrPortPtr& other);
  GrPortPtr& operator=(GraphicPort* port);

  // Handles are values: never allocated on the heap.
  static void* operator new(size_t) = delete;
  static void* operator new[](size_t) = delete;

  // Throws 'nilP' when empty.
  GraphicPort* operator->() const;
  GraphicPort& operator*() const { return *operator->(); }
  GraphicPort* Get() const noexcept { return mPort; }
  bool IsEmpty() const noexcept { return mPort == nullptr; }
  explicit operator bool() const noexcept { return mPort != nullptr; }
  bool operator!=(const GrPortPtr& other) const noexcept { return mPort != other.mPort; }
  bool operator==(const GrPortPtr& other) const noexcept { return mPort == other.mPort; }

  void Release() noexcept;
  // Forgets the port without releasing it; only for handles filled raw and never registered.
  void ForgetPort() noexcept { mPort = nullptr; }

 private:
  friend class GraphicPort;
  friend void ShutdownPortSystem();
  GraphicPort* mPort;
};

// The one empty handle passed where no port is meant.
const GrPortPtr& EmptyGrPortPtr();

// Which end of the use-ordered list a purge pages out first. A read-ahead's page-in purges from
// the most recently used end, so that the frames it reads ahead for are not the ones it drops.
enum class PurgeOrder { kLeastRecentFirst, kMostRecentFirst };

// The offscreen world of an own port, of the reuse pool, or of a transfer in progress.
struct WorldRecord {
  SInt32 mLockCount = 0;  // pixel locks and disk transfers using the world
  GWorldPtr mWorld = nullptr;

  // Gives the record a world: reused from the pool, new within the budget, taken from a port its
  // owner can rebuild, or new after paging others out. Throws.
  void MakeWorld(const Rect& bounds, PixelFormat format, SInt16 colorTableID,
                 PurgeOrder order = PurgeOrder::kLeastRecentFirst);
  void Lock();
  void Unlock();
  void Dispose();
};

std::vector<GraphicPort*> GetOffscreenPortList();
std::vector<GraphicPort*> GetWrappedPortList();
void ShutdownPortSystem();

// Called before a port's pixels leave memory: true gives them up (they are dropped, not written).
using PortDiscardCallback = bool (*)(SInt32 value1, SInt32 value2);

// The transform-blit engine takes a copy's plain offscreen copies (operation 201, or 200 for
// transparent). It is built on this layer, so the copy's callers above it hand it to CopyTo
// (TransformBlitEngine, pixel/warp/TransformBlitPort.h). Without one the copy goes to CopyBits:
// srcCopy (transparent for 200) when both formats are 32, 'BGRA' or 40, else the copy mode's own
// transfer.
using PortCopyEngine = void (*)(const GrPortPtr& src, const GrPortPtr& dst, const Rect& srcRect,
                                const Rect& dstRect, CopyMode mode, SInt32 operation);

class GraphicPort {
 public:
  // --- Construction and lookup --------------------------------------------------------------
  // An own offscreen port; releases what out held first. 'nilP' when no world can be made.
  static void NewOffscreen(GrPortPtr& out, const Rect& bounds, PixelFormat format,
                           SInt16 colorTableID, SInt32 reusePriority);
  // The wrapper (or own port) of a Toolbox port; null means the current port. With newWrapper a
  // new wrapper is made even when one exists.
  static GrPortPtr FromToolboxPort(CGrafPtr port, bool newWrapper = false);

  virtual ~GraphicPort();
  GraphicPort(const GraphicPort&) = delete;
  GraphicPort& operator=(const GraphicPort&) = delete;

  void AddHolder(GrPortPtr* holder);
  void Release(GrPortPtr* holder);
  SInt32 GetRefCount() const { return mRefCount; }
  const std::set<GrPortPtr*>& GetHolders() const { return mHolders; }
  void Touch();

  // --- State ----------------------------------------------------------------------------------
  bool IsWrapper() const { return mWrapped != 0; }
  bool IsValid() const { return mValid != 0; }
  bool HoldsPixels() const { return mWorldRecord != nullptr; }
  bool IsResident() const { return mResident != 0; }
  bool IsWritePending() const { return mWritePending != 0; }
  bool IsReadPending() const { return mReadPending != 0; }
  OSErr GetWriteError() const { return mWriteError; }
  OSErr GetReadError() const { return mReadError; }
  SInt32 GetSerialNumber() const { return mSerialNumber; }
  UInt32 GetChangeCount() const { return mChangeCount; }
  UInt32 GetContentVersion() const { return mChangeCount; }
  UInt32 GetCleanMark() const { return mCleanMark; }
  void SetCleanMark(UInt32 mark) { mCleanMark = mark; }
  UInt32 GetDiskMark() const { return mDiskMark; }
  SInt16 GetColorTableID() const { return mColorTableID; }
  PixelFormat GetPixelFormat() const { return mFormat; }
  SInt32 GetLockCount() const { return mLockCount; }
  SInt32 GetRowBytes() const { return mRowBytes; }
  SInt32 GetPixelDepth() const { return mPixelDepth; }
  SInt32 GetPixelSize() const { return mPixelDepth; }
  // Whole bytes per pixel; -1 below 8 bits, where pixels cannot be addressed by the byte.
  SInt32 GetBytesPerPixel() const {
    if (mPixelDepth < 8)
      ThrowLException(kGenericError, "graphic port: {}-bit pixels have no whole bytes",
                      mPixelDepth);
    return mPixelDepth >> 3;
  }
  Fixed GetHRes() const { return mHRes; }
  Fixed GetVRes() const { return mVRes; }
  SInt32 GetXorFlag() const { return mXorFlag; }
  SInt32 GetPenWidth() const { return mPenWidth; }
  const ChannelOffsets* GetChannelOffsets() const { return mChannelOffsets; }
  bool IsRecordingPicture() const { return mRecordingPicture != 0; }
  SInt32 GetReusePriority() const { return mReusePriority; }
  WorldRecord* GetWorldRecord() const { return mWorldRecord; }
  CGrafPtr GetColorPort() const { return mColorPort; }
  GrafPtr GetOneBitPort() const { return mOneBitPort; }
  SInt32 GetWidth() const { return SInt32(mBounds.right) - mBounds.left; }
  SInt32 GetHeight() const { return SInt32(mBounds.bottom) - mBounds.top; }
  // A window port: its pixel map cannot be addressed (base address -1).
  bool IsWindowPort() const;

  void SetReusePriority(SInt32 priority) { mReusePriority = priority; }
  void SetDiscardCallback(PortDiscardCallback callback, SInt32 value1, SInt32 value2);
  // Adds an owned tag, deleting an older tag of its kind; returns 0.
  SInt32 SetTag(PortTag* tag);
  PortTag* GetTag(OSType kind) const;
  const std::vector<std::unique_ptr<PortTag>>& GetTags() const { return mTags; }

  void AttachWorld(WorldRecord* record);
  // Converts an own port in place (by CopyBits); the old world goes to the reuse pool.
  void ChangePixelFormat(PixelFormat format);

  // --- Memory and paging (GraphicPortPaging.cpp)
  // --------------------------------------------------
  void LockWorld(SInt32 mode);
  WorldRecord* PageOut();
  void StartWrite();
  void WriteCompleted(OSErr error, SInt32 byteCount);
  void SaveToDiskAndWait();
  bool IsSavedToDisk() const { return mChangeCount <= mDiskMark; }
  // order: the end a purge starts from when memory for the pixels must be made.
  void StartPageIn(PurgeOrder order = PurgeOrder::kLeastRecentFirst);
  void ReadCompleted(OSErr error, SInt32 byteCount);
  void PageInAndWait(PurgeOrder order = PurgeOrder::kLeastRecentFirst);
  void MarkResident() { mResident = 1; }
  void RaiseChangeCount() { ++mChangeCount; }
  void SetChangeCount(UInt32 count) { mChangeCount = count; }

  // --- One-call operations
  // ------------------------------------------------------------------------ The raw pixel of a
  // 32-bit port (clamped into the bounds); other depths: GetCPixel's colour as the bytes blue,
  // green, red (high bytes), 0.
  void GetPixel32(SInt16 h, SInt16 v, UInt32* pixel);
  // The colour under a local point, as GetScreenPixel reads it with this port current.
  void GetScreenPixel(SInt16 h, SInt16 v, RGBColor* color);
  void DrawPicture(PicHandle picture, const Rect& rect);
  void GetMouse(Point* pt);
  // The Image Compression Manager on the port's pixel map (paged in and locked for reading); a
  // nonzero result is thrown as LException with that code.
  void GetMaxCompressionSize(const Rect* srcRect, SInt16 colorDepth, CodecQ quality,
                             CodecType cType, CompressorComponent codec, SInt32* size);
  void CompressImage(const Rect* srcRect, CodecQ quality, CodecType cType,
                     ImageDescriptionHandle desc, Ptr data);

  // --- Drawing operations (GraphicPortDraw.cpp) ------------------------------------------------
  void RGBForeColor(const RGBColor& color);
  void RGBBackColor(const RGBColor& color);
  void GetForeColor(RGBColor* color);
  void GetBackColor(RGBColor* color);
  void OpColor(const RGBColor& color);
  void PenSize(UInt32 size);
  void PenMode(SInt32 xorFlag);
  void PenPat(const Pattern& pattern);
  void SetPenState(SInt32 xorFlag, const Pattern& pattern, UInt32 size);
  void PenNormal();
  void SetOrigin(SInt16 h, SInt16 v);
  void GetPen(Point* pt);
  void MoveTo(SInt16 h, SInt16 v);
  void Move(SInt16 dh, SInt16 dv);
  void LineTo(SInt16 h, SInt16 v);
  void Line(SInt16 dh, SInt16 dv);
  void EraseRect(const Rect& r);
  void InvertRect(const Rect& r);
  void FillRect(const Rect& r, const Pattern& pattern);
  void StrokeRect(const Rect& r);
  void PaintRect(const Rect& r);
  void StrokeOval(const Rect& r);
  void PaintOval(const Rect& r);
  void InvertOval(const Rect& r);
  void StrokeRoundRect(const Rect& r, SInt16 diameter);
  void PaintRoundRect(const Rect& r, SInt16 diameter);
  void InvertRoundRect(const Rect& r, SInt16 diameter);
  void PaintRgn(RgnHandle rgn);
  void EraseRgn(RgnHandle rgn);
  void FillRgn(RgnHandle rgn, const Pattern& pattern);
  void OpenRgn();
  void CloseRgn(RgnHandle& rgn);
  void TextFont(SInt16 font);
  void TextFace(Style face);
  void TextSize(SInt16 size);
  void TextMode(CopyMode mode);
  void SetTextStyle(SInt16 size, Style face, SInt16 font);
  SInt32 StringWidth(ConstStr255Param text);
  void DrawString(ConstStr255Param text);
  enum : SInt32 { kAlignLeft = 0, kAlignRight = 1, kAlignCenter = 2 };
  void DrawTextInBox(ConstStr255Param text, const Rect& box, SInt32 alignment, bool singleLine);
  void BitMapToRegion(RgnHandle rgn);

  Rect& Bounds() { return mBounds; }
  const Rect& Bounds() const { return mBounds; }
  void GetBounds(Rect* r) const { *r = mBounds; }
  // Moves the port's coordinates to r, the pixels staying where they are (as SetOrigin): the
  // engines take the bounds for the pixel map's rectangle, so r must be of the pixel map's size
  // (paramErr with a message otherwise, and the bounds unchanged); 'nilP' without pixels.
  void SetBounds(const Rect& r);

  // --- Copies (GraphicPortCopy.cpp) ------------------------------------------------------------
  // engine: what takes the plain offscreen copies (PortCopyEngine above); null: CopyBits.
  void CopyTo(const GrPortPtr& dest, const Rect& srcRect, const Rect& dstRect, CopyMode mode,
              RgnHandle maskRgn = nullptr, PortCopyEngine engine = nullptr);
  void CopyBitsTo(const GrPortPtr& dest, const Rect& dstRect, CopyMode mode,
                  RgnHandle maskRgn = nullptr);
  void CopyMaskTo(const GrPortPtr& mask, const GrPortPtr& dest, const Rect& srcRect,
                  const Rect& maskRect, const Rect& dstRect);
  void InvertRegionOnScreen(RgnHandle rgn);
  // rect null: the port's bounds. The caller owns the picture.
  PicHandle MakePicture(const Rect* rect = nullptr);

  // The Toolbox bitmap to hand to CopyBits (pixels must be locked).
  const BitMap* GetBitMapForCopyBits() const;

 private:
  friend class GrPortPtr;
  friend class StLockPxls;
  friend struct WorldRecord;
  friend struct PortSystem;
  friend WorldRecord* TakeWorldOfSize(PixelFormat format, const Rect& bounds);
  friend SInt32 PurgePorts(SInt32 bytesWanted, PurgeOrder order);
  friend void ShutdownPortSystem();
  // The error of a failed transfer; worded with the bytes moved when it ended early.
  [[noreturn]] void ThrowTransferError(OSErr error, SInt32 shortBytes, const char* what) const;
  friend std::vector<GraphicPort*> GetOffscreenPortList();
  friend std::vector<GraphicPort*> GetWrappedPortList();

  GraphicPort(const Rect& bounds, PixelFormat format, SInt16 colorTableID, SInt32 reusePriority);
  explicit GraphicPort(CGrafPtr toolboxPort);
  void RemoveFromList();
  void InsertAtFront();
  void FinishWrite(OSErr error);

  WorldRecord* mIncomingWorld = nullptr;
  UInt32 mCleanMark = 1;
  UInt32 mChangeCount = 1;
  UInt32 mDiskMark = 0;
  SInt32 mSerialNumber = 0;
  SInt16 mColorTableID = 0;
  UInt8 mWrapped = 0;
  UInt8 mValid = 0;
  Rect mBounds = {0, 0, 0, 0};
  PixelFormat mFormat = 0;
  SInt32 mLockCount = 0;
  WorldRecord* mWorldRecord = nullptr;
  CGrafPtr mColorPort = nullptr;
  GrafPtr mOneBitPort = nullptr;
  SInt32 mRowBytes = 0;
  SInt32 mPixelDepth = 0;
  Fixed mHRes = 0x00480000;
  Fixed mVRes = 0x00480000;
  SInt32 mXorFlag = 0;
  SInt32 mPenWidth = 1;
  OSErr mWriteError = noErr;
  OSErr mReadError = noErr;
  // The bytes of the last transfer that ended early yet said it succeeded; -1 for none.
  SInt32 mShortWriteBytes = -1;
  SInt32 mShortReadBytes = -1;
  UInt8 mWritePending = 0;
  UInt8 mReadPending = 0;
  UInt8 mResident = 1;
  const ChannelOffsets* mChannelOffsets = nullptr;
  UInt8 mRecordingPicture = 0;
  SInt32 mReusePriority = 1;
  PortDiscardCallback mDiscardCallback = nullptr;
  SInt32 mDiscardValue1 = 0;
  SInt32 mDiscardValue2 = 0;
  std::set<GrPortPtr*> mHolders;
  SInt32 mRefCount = 0;
  std::vector<std::unique_ptr<PortTag>> mTags;
  // Links of the use-ordered list the port is on.
  GraphicPort* mPrev = nullptr;
  GraphicPort* mNext = nullptr;
  bool mListed = false;
};

// --- The port system --------------------------------------------------------------------------

// Sets the image-memory budget and records what remains as the reference budget of
// FramesThatFitInBudget. Call once at start.
void InitPortSystem();
// Runs the shutdown hooks (newest first), disposes the reuse pool, deletes every own port still on
// the list (its handles become empty), and from then on handles release nothing.
void ShutdownPortSystem();
bool IsPortSystemAlive();
// Subsystems that keep ports for the program's life (button pictures, the frame cache ...) register
// their release here; hooks run at the start of ShutdownPortSystem.
void AddPortSystemShutdownHook(void (*hook)());

// Ports from the front (most recently used) to the back.
std::vector<GraphicPort*> GetOffscreenPortList();
std::vector<GraphicPort*> GetWrappedPortList();
size_t GetReusePoolSize();
// The record at the pool's back (the world freed last), or null.
const WorldRecord* GetReusePoolBack();

WorldRecord* TakeWorldOfSize(PixelFormat format, const Rect& bounds);
// Pages ports out (after emptying the reuse pool) until somewhat more than bytesWanted is freed;
// returns the bytes freed, 0 when called from inside a purge.
SInt32 PurgePorts(SInt32 bytesWanted, PurgeOrder order = PurgeOrder::kLeastRecentFirst);
constexpr SInt32 kPurgeAllBytes = 1073741823;

// Frames of rectangle B (at depth) that fit in the reference budget with five frames of A in
// reserve; at least 1.
SInt32 FramesThatFitInBudget(const Rect& a, const Rect& b, SInt32 depth);
SInt32 GetReferenceBudget();
void SetReferenceBudgetForTesting(SInt32 budget);

// --- Seams to other layers ---------------------------------------------------------------------

// CopyBits from src to dst with dst current and black on white, both locked (CopyTo's fallback).
void ToolboxCopy(const GrPortPtr& src, const GrPortPtr& dst, const Rect& srcRect,
                 const Rect& dstRect, SInt16 qdMode, RgnHandle maskRgn);

// The display preference "Use native drawing methods (more compatible)": CopyBits does a copy
// whose destination is the screen's pixels. Process-wide as the screen and the port copy are:
// every layer copies, with nothing of its caller's at hand; the preferences tell it when set.
void SetUseNativeDrawingMethods(bool on);
bool UseNativeDrawingMethods();

// What the port layer asks of the Windows layer: its current drawing DC, the GDI forms of two
// drawing operations, the window copy and the on-screen outline inversion. Without a bridge
// (host), there is no DC and no window path: the operations fall back as when GDI is unavailable.
class NativePortBridge {
 public:
  virtual ~NativePortBridge() = default;
  // The device context the Windows layer draws into now, or null.
  virtual void* GetDrawingDC() { return nullptr; }
  virtual void DrawFocusRect(void* dc, SInt32 left, SInt32 top, SInt32 right, SInt32 bottom) {}
  // GDI's Rectangle in a solid brush of the colour: the inside in the colour, the border in the
  // device context's current pen.
  virtual void PaintSolidRect(void* dc, const RGBColor& color, SInt32 left, SInt32 top,
                              SInt32 right, SInt32 bottom) {}
  // The GDI window copy (BitBlt / MaskBlt with their caches); false: copy with CopyBits instead.
  virtual bool CopyToWindow(GraphicPort& src, GraphicPort& dest, const Rect& srcRect,
                            const Rect& dstRect, CopyMode mode, RgnHandle maskRgn) {
    return false;
  }
  // Inverts the region's one-pixel outline on the window; false: frame it with the pen instead.
  virtual bool InvertOutlineOnWindow(void* nativeWindow, GraphicPort& port, RgnHandle rgn) {
    return false;
  }
  // The window's pixel at (x, y) of its client area, as GetScreenPixel's first step reads it: true
  // when the window was asked (color is set only when it answered with a colour); false: read the
  // window port's own pixels instead.
  virtual bool ReadWindowPixel(void* nativeWindow, SInt32 x, SInt32 y, RGBColor* color) {
    return false;
  }
};
// Stays process-wide: the platform's own seam, the Windows layer's side of every port, set by it.
void SetNativePortBridge(NativePortBridge* bridge);
NativePortBridge& GetNativePortBridge();

// The colour at local point (h, v) of the current Toolbox port: a window port is read through the
// Windows layer's bridge, a 24-bit world straight from its pixels, any other port by GetCPixel
// (white outside its pixels).
void GetScreenPixel(SInt16 h, SInt16 v, RGBColor* color);

// The mouse in global coordinates (the event layer installs its source; host answers (0, 0)).
void SetMouseLocationSource(Point (*source)());
Point GetToolboxMouseGlobal();
