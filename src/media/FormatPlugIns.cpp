/*
 * Hosts image format plug-ins: loads a plug-in's library, fills one shared record, calls its entry
 * point with a fixed order of selectors and moves pixel blocks between the record and a port. The
 * record, the port, the running selector and the current resource set are program-wide, so one
 * sequence must end before the next begins. Reading, probing, options and writing each load the
 * plug-in, set up the record, run their selectors and release everything by destructors.
 * InputPlugin and PluginIO wrap this for single frames: they open the frame's file, run a sequence
 * and close the file again, also when something is thrown.
 */
#include "media/FormatPlugIns.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "base/Alerts.h"
#include "base/PStrings.h"
#include "graphics/ImageMemoryBudget.h"
#include "graphics/StLockPxls.h"
#include "media/SequenceName.h"
#include "media/StillSequenceImporter.h"
#include "platform/classlib/LException.h"
#include "platform/toolbox/MacMemory.h"
#include "platform/toolbox/Resources.h"

namespace {

// ---- Program-wide state of the one running sequence -----------------------------------------

FormatRecord gRecord{};
// The record's fileSpec points here, so the name outlives the call that set it.
FI_FileSpec gSpec{};
// The port that blocks are copied to or from. SetUpFormatRecord sets it and PortRelease empties
// it; it stays empty while an image is merely probed, so FormatAdvanceState then moves nothing.
GrPortPtr gPort;
// The selector last handed to the plug-in. FormatAdvanceState takes the direction of the copy from
// it, and ReportResult names it in the alert.
SInt16 gSelector = 0;
FI_PlatformData gPlatform{};
// The image size at the last stored block. It is not reset between sequences, and GetPluginInfo
// falls back on it last.
FI_Point gLastTransferSize{0, 0};
// The words of a refused block. Call empties it before entering the plug-in, so a report does not
// repeat those of an earlier call.
std::string gTransferError;

std::function<bool()>& WindowQuery() {
  static std::function<bool()> query;
  return query;
}

// ---- Host callbacks --------------------------------------------------------------------------

FI_Err FI_CALL BufferAllocate(int32_t size, FI_BufferID* buffer) {
  if (buffer == nullptr) return formatErrBadParameters;
  *buffer = 0;
  if (size < 0) return formatErrBadParameters;
  // The buffer's ID is the handle itself, so the other buffer callbacks just cast it back; 0
  // stands for no buffer and is what the plug-in finds after a failure.
  Handle h = NewHandle(size);
  if (h == nullptr) return memFullErr;
  *buffer = reinterpret_cast<FI_BufferID>(h);
  return 0;
}
void* FI_CALL BufferLock(FI_BufferID buffer, uint8_t) {
  if (buffer == 0) return nullptr;
  Handle h = reinterpret_cast<Handle>(buffer);
  // Locked before the handle is dereferenced, since the block of an unlocked handle may move and
  // leave the plug-in with a stale pointer.
  HLock(h);
  return *h;
}
void FI_CALL BufferUnlock(FI_BufferID buffer) {
  if (buffer != 0) HUnlock(reinterpret_cast<Handle>(buffer));
}
void FI_CALL BufferFree(FI_BufferID buffer) {
  if (buffer != 0) DisposeHandle(reinterpret_cast<Handle>(buffer));
}
int32_t FI_CALL BufferSpace() {
  // The budget is unsigned and the answer signed: 3,000,000,000 bytes left are given as
  // 2,147,483,647 and not as a negative number.
  return int32_t(std::min<UInt32>(GetGWorldBudgetRemaining(), INT32_MAX));
}

// The resources of the running sequence: the clip's (or the exporter's) set, where the sequence
// has one; else a set of its own that lasts the sequence.
FormatResources gSequenceResources;
// Must not be null, as the resource callbacks use it unchecked. PortRelease points it back here so
// that it does not outlast a clip's or an exporter's set.
FormatResources* gResources = &gSequenceResources;

int16_t FI_CALL ResourceCount(uint32_t type) { return gResources->Count(type); }
FI_Handle FI_CALL ResourceGet(uint32_t type, int16_t index) {
  return reinterpret_cast<FI_Handle>(gResources->Get(type, index));
}
void FI_CALL ResourceDelete(uint32_t type, int16_t index) { gResources->Delete(type, index); }
FI_Err FI_CALL ResourceAdd(uint32_t type, FI_Handle data) {
  if (data == nullptr) return formatErrBadParameters;
  // Counts and indexes cross this interface as 16-bit numbers, so a type takes no more than 32767
  // resources.
  if (gResources->Count(type) == INT16_MAX) return formatErrHostInsufficient;
  return gResources->Add(type, reinterpret_cast<Handle>(data));
}

FI_Handle FI_CALL HandleNew(int32_t size) {
  return size < 0 ? nullptr : reinterpret_cast<FI_Handle>(NewHandleClear(size));
}
void FI_CALL HandleDispose(FI_Handle h) {
  if (h != nullptr) DisposeHandle(reinterpret_cast<Handle>(h));
}
int32_t FI_CALL HandleGetSize(FI_Handle h) {
  return h == nullptr ? 0 : int32_t(GetHandleSize(reinterpret_cast<Handle>(h)));
}
FI_Err FI_CALL HandleSetSize(FI_Handle h, int32_t size) {
  if (h == nullptr || size < 0) return formatErrBadParameters;
  SetHandleSize(reinterpret_cast<Handle>(h), size);
  // SetHandleSize returns nothing. Its outcome has to be fetched at once, before another memory
  // call replaces it.
  return MemError();
}
void* FI_CALL HandleLock(FI_Handle h, uint8_t) {
  if (h == nullptr) return nullptr;
  HLock(reinterpret_cast<Handle>(h));
  return *h;
}
void FI_CALL HandleUnlock(FI_Handle h) {
  if (h != nullptr) HUnlock(reinterpret_cast<Handle>(h));
}
void FI_CALL HandleRecoverSpace(int32_t) {}

FI_Err FI_CALL PropertyGet(uint32_t, uint32_t, int32_t, intptr_t*, FI_Handle*) { return 0; }
FI_Err FI_CALL PropertySet(uint32_t, uint32_t, int32_t, intptr_t, FI_Handle) { return 0; }
FI_Err FI_CALL Interpolate(void*, void*, FI_Rect*, int32_t*, int16_t) { return 0; }

uint8_t FI_CALL NeverAbort() { return 0; }
void FI_CALL NoProgress(int32_t, int32_t) {}
void FI_CALL NoEvent(void*) {}
FI_Err FI_CALL NoDisplay(const void*, const FI_Rect*, int32_t, int32_t, void*) { return 0; }
FI_Err FI_CALL NoColorServices(void*) { return 0; }

FI_Err FI_CALL FormatAdvanceState() {
  // A block refused here ends the sequence through the plug-in's result; the words stay for the
  // report. Nothing may be thrown back through the plug-in's code.
  try {
    // The plug-in calls this from inside a selector to have its current block moved without
    // returning first. Read selectors store into the port, write selectors fetch from it; during
    // options and estimate selectors, or without a port, nothing moves and the answer is 0.
    if (gSelector >= formatSelectorReadPrepare && gSelector <= formatSelectorReadFinish && gPort)
      return StoreFormatData(gRecord, gPort);
    if (gSelector >= formatSelectorWritePrepare && gSelector <= formatSelectorWriteFinish && gPort)
      return FetchFormatData(gPort, gRecord);
  } catch (...) {
    return formatErrBadParameters;
  }
  return 0;
}

// In this table and the ones below, the second number is how many functions follow, so it has to
// change when an entry is added or removed.
FI_BufferProcs gBufferProcs{2,          5,          BufferAllocate, BufferLock, BufferUnlock,
                            BufferFree, BufferSpace};
FI_ResourceProcs gResourceProcs{3, 4, ResourceCount, ResourceGet, ResourceDelete, ResourceAdd};
FI_HandleProcs gHandleProcs{1,
                            7,
                            HandleNew,
                            HandleDispose,
                            HandleGetSize,
                            HandleSetSize,
                            HandleLock,
                            HandleUnlock,
                            HandleRecoverSpace};
FI_PropertyProcs gPropertyProcs{1, 2, PropertyGet, PropertySet};
FI_ImageServicesProcs gImageServicesProcs{1, 2, Interpolate, Interpolate};

// ---- Calls -------------------------------------------------------------------------------------

SInt16 Call(FormatPluginCall& call, SInt16 selector, intptr_t& data) {
  // Set before the entry is called, because FormatAdvanceState may run during that call and reads
  // it.
  gSelector = selector;
  int16_t result = 0;
  gTransferError.clear();
  // The data word belongs to the plug-in and carries its state from selector to selector, so a
  // sequence has to pass the same variable throughout, starting at 0.
  call.entry(selector, &gRecord, &data, &result);
  call.result = result;
  return result;
}

// Looks at the height alone. A rectangle with rows but no columns passes as not empty, and
// PlanTransfer then finds nothing to copy in it.
bool RectEmpty(const FI_Rect& r) { return r.top == r.bottom; }

// The byte of plane p in a pixel of the port.
SInt32 PlaneByte(const GrPortPtr& port, SInt32 plane) {
  // The single byte of an 8-bit pixel serves whatever plane is asked for. Otherwise planes 0 to 3
  // are red, green, blue and alpha, and without an offset table red is byte 2 of the pixel. The
  // plane must not be above 3 here, which Transfer ensures through lastPlane.
  if (port->GetPixelDepth() == 8) return 0;
  const ChannelOffsets* o = port->GetChannelOffsets();
  static constexpr SInt32 kBGRA[4] = {2, 1, 0, 3};
  if (o == nullptr) return kBGRA[plane];
  const SInt32 offsets[4] = {o->red, o->green, o->blue, o->alpha};
  return offsets[plane];
}

template <class... Args>
SInt16 Refuse(const char* format, const Args&... args) {
  // Keeps the words for ReportResult and returns the code that ends the sequence, so a check can
  // refuse a block in one statement.
  gTransferError = ErrorText(format, args...).c_str();
  return formatErrBadParameters;
}

// Checks the record's block before any byte moves: `area` is what of theRect lies in the port
// (the block itself starts at theRect's corner), `planes` how many planes the port has.
SInt16 CheckBlock(const FormatRecord& r, const Rect& rect, SInt32 portPlanes, SInt64& bytes) {
  if (r.data == nullptr)
    return Refuse("format plug-in block: no data for rectangle {}, {}, {}, {}", r.theRect.top,
                  r.theRect.left, r.theRect.bottom, r.theRect.right);
  if (r.loPlane < 0 || r.hiPlane < r.loPlane || r.hiPlane > 15)
    return Refuse("format plug-in block: planes {} to {}, 0 to 15 allowed", r.loPlane, r.hiPlane);
  if (r.colBytes < 0)
    return Refuse("format plug-in block: column bytes {}, 0 or more allowed", r.colBytes);
  if (r.rowBytes < 0)
    return Refuse("format plug-in block: row bytes {}, 0 or more allowed", r.rowBytes);
  if (r.planeBytes < 0)
    return Refuse("format plug-in block: plane bytes {}, 0 or more allowed", r.planeBytes);
  // Counted from the block's left edge, not from the visible part: with theRect.left at -10 and a
  // port 100 wide, the walk reaches 110 columns into the data. The 64-bit type keeps the products
  // below from overflowing.
  const SInt64 columns = SInt64(rect.right) - r.theRect.left;  // reached from the block's corner
  const SInt64 rows = SInt64(rect.bottom) - r.theRect.top;
  const SInt32 lastPlane = std::min<SInt32>(r.hiPlane, portPlanes - 1);
  // Interleaved planes sit inside one column's bytes; separate planes each hold a whole image.
  SInt64 pixelBytes = 1;
  // A planeBytes of 1 means interleaved planes, with planeMap giving the byte of each plane within
  // a column. A negative entry would reach in front of the data, and one of colBytes or more would
  // fall into the next column. With a single column there is no next one, so the upper test is
  // left out.
  if (r.planeBytes == 1) {
    for (SInt32 p = r.loPlane; p <= lastPlane; ++p) {
      if (r.planeMap[p] < 0 || (columns > 1 && r.planeMap[p] >= r.colBytes))
        return Refuse("format plug-in block: plane {} at byte {} of a {}-byte column", p,
                      r.planeMap[p], r.colBytes);
      pixelBytes = std::max<SInt64>(pixelBytes, SInt64(r.planeMap[p]) + 1);
    }
  }
  if (columns > 1 && r.colBytes < pixelBytes)
    return Refuse("format plug-in block: column bytes {}, at least {} for its planes", r.colBytes,
                  pixelBytes);
  // The last column counts with the bytes used in it, not with the full step. For 100 columns of 4
  // bytes and planes at bytes 0 to 2 this is 99 x 4 + 3 = 399, so rows of 399 bytes still pass.
  const SInt64 rowExtent = (columns - 1) * r.colBytes + pixelBytes;
  if (rows > 1 && r.rowBytes < rowExtent)
    return Refuse("format plug-in block: row bytes {} for {} columns of {} bytes, at least {}",
                  r.rowBytes, columns, r.colBytes, rowExtent);
  // The last row is treated the same way: 50 rows of 400 bytes with an extent of 399 need 49 x 400
  // + 399 = 19999 bytes.
  const SInt64 planeExtent = (rows - 1) * SInt64(r.rowBytes) + rowExtent;
  if (r.planeBytes != 1 && lastPlane > r.loPlane && r.planeBytes < planeExtent)
    return Refuse("format plug-in block: plane bytes {} for {} rows of {} bytes, at least {}",
                  r.planeBytes, rows, r.rowBytes, planeExtent);
  // Separate planes are found at planeBytes x plane, counted from plane 0 even when loPlane is
  // higher. With planeBytes 20000, last plane 2 and an extent of 19999, the block reaches 59999
  // bytes.
  const SInt64 total =
      r.planeBytes == 1 ? planeExtent : SInt64(r.planeBytes) * lastPlane + planeExtent;
  if (total > INT32_MAX)
    return Refuse("format plug-in block: {} bytes, at most {} allowed", total, INT32_MAX);
  bytes = total;
  return 0;
}

// The block copies work on ports of 8 bits a pixel or more.
void RefuseShallowPort(const char* what, const GrPortPtr& port) {
  // Throws where Refuse returns a code, so callers that run underneath the plug-in need the catch
  // in FormatAdvanceState.
  if (!port) ThrowLException(-1, "format plug-in {}: no port", what);
  if (port->GetPixelDepth() < 8)
    ThrowLException(-1, "format plug-in {}: port of {} bits a pixel, at least 8 needed", what,
                    port->GetPixelDepth());
}

// What of the record's block a transfer reaches: theRect as the walk reads it, the part of it in
// the port, the last plane copied and the bytes from the block's start that the walk may touch.
struct TransferPlan {
  FI_Rect block{0, 0, 0, 0};
  Rect area{0, 0, 0, 0};
  // With -1 here and 0 bytes, a plan left at its defaults means that nothing is to be copied,
  // which is no error.
  SInt32 lastPlane = -1;
  SInt64 bytes = 0;
};

SInt16 PlanTransfer(const FormatRecord& r, const GrPortPtr& port, TransferPlan& plan) {
  RefuseShallowPort("block transfer", port);
  const SInt32 depth = port->GetPixelDepth();
  // Depths such as 16 get past the check for shallow ports but have no whole byte for each plane,
  // so they are refused here.
  if (depth != 8 && depth != 24 && depth != 32)
    return Refuse("format plug-in block: a port of {} bits a pixel, 8 or 32 allowed", depth);
  plan.block = r.theRect;
  FI_Rect& block = plan.block;
  // Top and bottom both 0 stand for the full height: {0, 0, 0, 640} with an image 480 high becomes
  // rows 0 to 480. This is done before the sizes are checked, so that the check covers the rows
  // the walk will visit.
  if (block.top == 0 && block.bottom == 0) block.bottom = r.imageSize.v;
  if (block.bottom < block.top || block.right < block.left)
    return Refuse("format plug-in block: rectangle {}, {}, {}, {} is turned over", block.top,
                  block.left, block.bottom, block.right);
  const Rect& bounds = port->Bounds();
  plan.area = Rect{std::max(block.top, bounds.top), std::max(block.left, bounds.left),
                   std::min(block.bottom, bounds.bottom), std::min(block.right, bounds.right)};
  // A block wholly outside the port is accepted and ignored. The plan keeps its defaults, and the
  // record's data and strides are not looked at.
  if (plan.area.top >= plan.area.bottom || plan.area.left >= plan.area.right) return 0;
  // The record is const and may still hold the unfilled height, so CheckBlock gets a copy with the
  // rectangle that the walk uses.
  FormatRecord checked = r;
  checked.theRect = block;
  // Planes above 3 have no byte in a 32-bit port; an 8-bit port's one byte takes every plane.
  const SInt32 portPlanes = depth == 8 ? 16 : 4;
  if (const SInt16 err = CheckBlock(checked, plan.area, portPlanes, plan.bytes)) return err;
  plan.lastPlane = std::min<SInt32>(r.hiPlane, portPlanes - 1);
  return 0;
}

// Walks the part of theRect inside the port, plane by plane, handing each pair of bytes (block,
// port) to `move` with whether the port keeps grey levels complemented (its byte 255 - grey).
template <class Move>
SInt16 Transfer(const FormatRecord& r, const GrPortPtr& port, SInt32 lockMode, Move move) {
  TransferPlan plan;
  // The whole block is checked before the port is locked or a byte is written, so a refused block
  // leaves the port as it was.
  if (const SInt16 err = PlanTransfer(r, port, plan)) return err;
  // Planes 4 and up do not exist in a 32-bit port, so a block with loPlane 4 copies nothing and
  // still succeeds.
  if (plan.lastPlane < 0 || plan.lastPlane < r.loPlane) return 0;  // nothing in the port
  const FI_Rect& block = plan.block;
  const Rect& area = plan.area;
  const Rect& bounds = port->Bounds();
  // A port of depth 24 still takes 4 bytes a pixel; 24 / 8 would shear the picture.
  const SInt32 pixelBytes = port->GetPixelDepth() == 24 ? 4 : port->GetPixelDepth() / 8;
  StLockPxls lock(port, lockMode, kLockWait);
  UInt8* base = reinterpret_cast<UInt8*>(lock.GetBaseAddr());
  UInt8* data = static_cast<UInt8*>(r.data);
  const bool complemented = port->GetPixelFormat() == kPixelFormatGrey;
  for (SInt32 v = area.top; v < area.bottom; ++v) {
    UInt8* row = base + ptrdiff_t(v - bounds.top) * port->GetRowBytes();
    for (SInt32 p = r.loPlane; p <= plan.lastPlane; ++p) {
      const ptrdiff_t planeStart = r.planeBytes == 1 ? r.planeMap[p] : ptrdiff_t(r.planeBytes) * p;
      // The data begins at the block's corner, even where that lies outside the port, so hidden
      // rows are stepped over here and hidden columns in the move below. For h = 5 in a port and
      // block that both start at 0, with colBytes 4, the pair is byte 20 of the block's row plus
      // the plane's start, and byte 20 of the port's row plus the plane's byte.
      UInt8* from = data + planeStart + ptrdiff_t(v - block.top) * r.rowBytes;
      const SInt32 byte = PlaneByte(port, p);
      for (SInt32 h = area.left; h < area.right; ++h)
        move(from[ptrdiff_t(h - block.left) * r.colBytes],
             row[ptrdiff_t(h - bounds.left) * pixelBytes + byte], complemented);
    }
  }
  return 0;
}

// The message of a plug-in's result, or null for a code outside the table.
const char* ResultMessage(SInt16 result) {
  // Null is an answer of its own: ReportResult then gives the bare number, and WritePluginImage
  // hands the code to its caller without an alert.
  switch (result) {
    case formatErrBadParameters:
      return "File Format Plugin Error: Bad Parameters";
    case formatErrCannotRead:
      return "File Format Plugin Error: Can not read";
    case formatErrHostInsufficient:
      return "File Format Plugin Error: Host is Insufficient for PlugIn";
    case formatErrPropertyNotFound:
      return "File Format Plugin Error: a requested property could not be found.";
    case formatErrColBytesNeeded:
      return "File Format Plugin Error: ColBytes support needed of host";
    case formatErrPointNotInImage:
      return "File Format Plugin Error: Point not in image window";
    default:
      return nullptr;
  }
}

// Shows the result's message (with the words of a refused block) once.
void ReportResult(SInt16 result) {
  // Indexed by selector number, so the order must follow the selectors 1 to 16; the empty entry
  // fills place 0.
  static const char* const kSelectors[] = {"",
                                           "readPrepare",
                                           "readStart",
                                           "readContinue",
                                           "readFinish",
                                           "optionsPrepare",
                                           "optionsStart",
                                           "optionsContinue",
                                           "optionsFinish",
                                           "estimatePrepare",
                                           "estimateStart",
                                           "estimateContinue",
                                           "estimateFinish",
                                           "writePrepare",
                                           "writeStart",
                                           "writeContinue",
                                           "writeFinish"};
  const char* message = ResultMessage(result);
  std::string text = message != nullptr ? message : "";
  // A refused block adds its words after the general message, for example "File Format Plugin
  // Error: Bad Parameters: format plug-in block: row bytes ...".
  if (!gTransferError.empty()) text += (text.empty() ? "" : ": ") + gTransferError;
  // A code of the plug-in's own is said as it is, with the call that gave it.
  if (text.empty())
    text = ErrorText("File Format Plugin Error: error {} from {}", result,
                     gSelector >= 1 && gSelector <= 16 ? kSelectors[gSelector] : "the plug-in")
               .c_str();
  Str255 p;
  StdStringToPStr(text, p);
  ShowAlertOnce(p);
}

// Loads and frees the plug-in around one sequence, and gives back the resource file that was
// current before it.
class LoadedPlugIn {
 public:
  // The current resource file is noted before loading, and the destructor selects it again after
  // the library is gone. A failed load does not throw; users have to ask Error() before they use
  // Call().
  LoadedPlugIn(FormatPlugInSystem& system, OSType fileType) : mResFile(CurResFile()) {
    mCall.system = &system;
    mCall.fileType = fileType;
    mError = LoadFormatPlugin(mCall);
  }
  ~LoadedPlugIn() {
    FreeFormatPlugin(mCall);
    UseResFile(mResFile);
  }
  LoadedPlugIn(const LoadedPlugIn&) = delete;
  LoadedPlugIn& operator=(const LoadedPlugIn&) = delete;
  SInt16 Error() const { return mError; }
  FormatPluginCall& Call() { return mCall; }

 private:
  SInt16 mResFile;
  FormatPluginCall mCall;
  SInt16 mError = 0;
};

// Ends a sequence's hold on the port and on the resources it was given.
struct PortRelease {
  // Declared after LoadedPlugIn in the functions below, so it is destroyed first: port and
  // resources are let go before the library is freed, also when an exception passes through.
  ~PortRelease() {
    gPort = GrPortPtr();
    gResources = &gSequenceResources;
  }
};

// Takes the plug-in's options handle into the slot if the slot was empty before the sequence and
// the sequence succeeded. Options already kept are not replaced, as *slot may be the very handle
// that was given to the plug-in.
void KeepOptions(Handle* slot, bool wasEmpty, SInt16 result) {
  if (slot != nullptr && wasEmpty && result == 0)
    *slot = reinterpret_cast<Handle>(gRecord.revertInfo);
}

// Finds no library and opens no file, so a known file type ends with kFormatLibraryMissing, or
// earlier with a failed open where the file comes first.
class PlatformlessSystem : public FormatPlugInSystem {
 public:
  void* LoadPlugIn(const std::string&) override { return nullptr; }
  FormatEntryProc FindEntry(void*, const std::string&) override { return nullptr; }
  void FreePlugIn(void*) override {}
  bool OpenFrameFile(const FSSpec&, bool, intptr_t&) override { return false; }
  void CloseFrameFile(intptr_t) override {}
};

}  // namespace

#ifndef _WIN32
// Libraries of another system's plug-ins are not loaded here.
FormatPlugInSystem& PlatformFormatPlugInSystem() {
  static PlatformlessSystem system;
  return system;
}
#endif

const FormatPlugInRow* FormatPlugInSystem::FindRow(OSType fileType) {
  return GetIOTypeList().FindFormatPlugIn(fileType);
}

bool FormatPlugInSystem::HasOpenWindow() {
  const std::function<bool()>& query = WindowQuery();
  // Without a query the answer is no, which makes RunWriteSelectors give up with
  // kFormatNothingWritten.
  return query ? query() : false;
}

void SetFormatPlugInWindowQuery(std::function<bool()> query) { WindowQuery() = std::move(query); }

// Row, library and entry point are tried in this order, each failure with its own code. A non-zero
// result leaves the call without a library, so there is nothing for the caller to free.
SInt16 LoadFormatPlugin(FormatPluginCall& call) {
  ThrowIfNil(call.system);
  FormatPlugInSystem& system = *call.system;
  const FormatPlugInRow* row = system.FindRow(call.fileType);
  if (row == nullptr) return kFormatNoPlugIn;
  call.library = system.LoadPlugIn(row->libraryPath);
  if (call.library == nullptr) return kFormatLibraryMissing;
  call.entry = system.FindEntry(call.library, row->entryPoint);
  if (call.entry == nullptr) {
    FreeFormatPlugin(call);
    return kFormatEntryMissing;
  }
  return 0;
}

// Clears both fields, so a second call does nothing. That happens after a missing entry point:
// LoadFormatPlugin frees the library itself, and the destructor of LoadedPlugIn comes here again.
void FreeFormatPlugin(FormatPluginCall& call) {
  if (call.library != nullptr) call.system->FreePlugIn(call.library);
  call.library = nullptr;
  call.entry = nullptr;
}

FormatRecord& GetFormatRecord() { return gRecord; }
const std::string& FormatTransferError() { return gTransferError; }

// Fills the shared record afresh for a sequence, as the plug-in of the last one may have changed
// its fields. Call it after the plug-in is loaded and before the first selector. It throws for a
// port below 8 bits a pixel.
void SetUpFormatRecord(const FSSpec* spec, intptr_t file, const GrPortPtr& port, Handle options,
                       FormatResources* resources) {
  FormatRecord& r = gRecord;
  gSequenceResources.Clear();
  // A null set means the sequence's own, which was emptied just above, so nothing is carried over
  // from an earlier sequence.
  gResources = resources != nullptr ? resources : &gSequenceResources;
  r.bufferProcs = &gBufferProcs;
  r.resourceProcs = &gResourceProcs;
  r.handleProcs = &gHandleProcs;
  r.propertyProcs = &gPropertyProcs;
  r.imageServicesProcs = &gImageServicesProcs;
  r.serialNumber = 1234;
  r.abortProc = NeverAbort;
  r.progressProc = NoProgress;
  r.maxData = SInt32(std::min<UInt32>(GetGWorldBudgetRemaining(), INT32_MAX));
  r.minDataBytes = r.maxDataBytes = r.minRsrcBytes = r.maxRsrcBytes = 0;
  r.rsrcFork = 0;
  r.dataFork = file;
  gSpec = FI_FileSpec{};
  if (spec != nullptr) {
    gSpec.vRefNum = spec->vRefNum;
    gSpec.parID = spec->parID;
    // Copies a Pascal string: the length byte and as many characters as it says. Without a spec
    // the name stays empty.
    std::memcpy(gSpec.name, spec->name, size_t(spec->name[0]) + 1);
  }
  r.fileSpec = &gSpec;
  r.imageMode = formatImageModeRGB;
  if (port) {
    RefuseShallowPort("format record", port);
    r.imageSize = FI_Point{SInt16(port->GetHeight()), SInt16(port->GetWidth())};
    // One plane for each byte of a pixel: 4 at 32 bits, 1 at 8 bits.
    r.planes = SInt16(port->GetPixelDepth() / 8);
  } else {
    // Without a port the record starts with no size, and the plug-in is expected to fill it in, as
    // in GetPluginInfo.
    r.imageSize = FI_Point{0, 0};
    r.planes = 1;
  }
  r.depth = 8;
  r.imageHRes = r.imageVRes = 0x480000;
  // No block yet. The loops take null data as nothing to move, so a pointer left from an earlier
  // sequence would be read as a block.
  r.data = nullptr;
  r.theRect = FI_Rect{0, 0, 0, 0};
  r.loPlane = r.hiPlane = r.colBytes = 0;
  r.rowBytes = r.planeBytes = 0;
  // Plane p starts out at byte p of a column; a plug-in with another order changes the entries.
  for (int i = 0; i < 16; ++i) r.planeMap[i] = int16_t(i);
  r.canTranspose = r.needTranspose = 1;
  r.hostSig = 'ZTRP';
  r.hostProc = nullptr;
  r.hostModes = int16_t(0xFFFF);
  // Options kept from earlier are offered to the plug-in here, and KeepOptions reads new ones back
  // from the same field.
  r.revertInfo = reinterpret_cast<FI_Handle>(options);
  r.hostNewHdl = HandleNew;
  r.hostDisposeHdl = HandleDispose;
  r.imageRsrcData = nullptr;
  r.imageRsrcSize = 0;
  gPlatform.hwnd = reinterpret_cast<intptr_t>(GetAlertOwnerWindow());
  r.platformData = &gPlatform;
  r.processEvent = NoEvent;
  r.displayPixels = NoDisplay;
  r.colorServices = NoColorServices;
  r.fileType = 0x38423146;
  r.advanceState = FormatAdvanceState;
  r.tileWidth = r.tileHeight = 0;
  r.tileOrigin = FI_Point{0, 0};
  gPort = port;
}

// Tells how far from record.data a transfer would reach, without moving anything: -1 for a refused
// block, 0 when no part of it falls into the port. It uses the plan that Transfer uses, so the two
// agree.
SInt64 FormatBlockBytes(const FormatRecord& record, const GrPortPtr& port) {
  TransferPlan plan;
  if (PlanTransfer(record, port, plan) != 0) return -1;
  return plan.lastPlane < 0 || plan.lastPlane < record.loPlane ? 0 : plan.bytes;
}

SInt16 StoreFormatData(const FormatRecord& record, const GrPortPtr& port) {
  RefuseShallowPort("stored data", port);
  gLastTransferSize = record.imageSize;
  // A port that keeps grey complemented gets 255 - value, so a block byte of 0 is stored as 255.
  // FetchFormatData turns it back the same way.
  return Transfer(record, port, kLockWrite, [](UInt8& block, UInt8& pixel, bool complemented) {
    pixel = complemented ? UInt8(255 - block) : block;
  });
}

SInt16 FetchFormatData(const GrPortPtr& port, FormatRecord& record) {
  return Transfer(record, port, kLockRead, [](UInt8& block, UInt8& pixel, bool complemented) {
    block = complemented ? UInt8(255 - pixel) : pixel;
  });
}

// Blocks arrive one for each readContinue, and null data after such a call says that the image is
// complete. A block is stored before the next call, since the plug-in may use the same buffer
// again.
SInt16 RunReadSelectors(FormatPluginCall& call) {
  intptr_t data = 0;
  if (const SInt16 err = Call(call, formatSelectorReadPrepare, data)) return err;
  if (const SInt16 err = Call(call, formatSelectorReadStart, data)) return err;
  for (;;) {
    if (const SInt16 err = Call(call, formatSelectorReadContinue, data)) return err;
    if (gRecord.data == nullptr) break;
    if (const SInt16 err = StoreFormatData(gRecord, gPort)) return err;
  }
  // The pixels are in the port by now, so the result of this call is not looked at.
  Call(call, formatSelectorReadFinish, data);
  return 0;
}

// Runs a read without readContinue, so no pixels are asked for. readFinish is called even when an
// earlier selector failed, and its error takes precedence over theirs. The size is noted after
// readPrepare because later selectors may change it.
SInt16 ProbePluginImage(FormatPluginCall& call, FI_Point& sizeAfterPrepare) {
  intptr_t data = 0;
  SInt16 result = Call(call, formatSelectorReadPrepare, data);
  sizeAfterPrepare = gRecord.imageSize;
  if (result == 0) result = Call(call, formatSelectorReadStart, data);
  const SInt16 finish = Call(call, formatSelectorReadFinish, data);
  return finish != 0 ? finish : result;
}

// Begins at optionsContinue because optionsPrepare and optionsStart belong to RunPluginOptions,
// which an exporter runs in Begin before the first frame.
SInt16 RunWriteSelectors(FormatPluginCall& call) {
  // Without a window the plug-in is not asked; the caller says that nothing was written.
  if (call.system == nullptr || !call.system->HasOpenWindow()) return kFormatNothingWritten;
  intptr_t data = 0;
  if (const SInt16 err = Call(call, formatSelectorOptionsContinue, data)) return err;
  if (const SInt16 err = Call(call, formatSelectorOptionsFinish, data)) return err;
  if (const SInt16 err = Call(call, formatSelectorEstimatePrepare, data)) return err;
  if (const SInt16 err = Call(call, formatSelectorEstimateStart, data)) return err;
  // While estimating, the plug-in may ask for pixels as well: a block it describes is filled
  // before the next call, and the loop ends when it describes none.
  for (;;) {
    if (gRecord.data != nullptr && !RectEmpty(gRecord.theRect))
      if (const SInt16 err = FetchFormatData(gPort, gRecord)) return err;
    if (const SInt16 err = Call(call, formatSelectorEstimateContinue, data)) return err;
    if (gRecord.data == nullptr || RectEmpty(gRecord.theRect)) break;
  }
  Call(call, formatSelectorEstimateFinish, data);
  if (const SInt16 err = Call(call, formatSelectorWritePrepare, data)) return err;
  if (const SInt16 err = Call(call, formatSelectorWriteStart, data)) return err;
  // A block already requested by writeStart must hold its pixels before the first writeContinue
  // consumes them.
  if (gRecord.data != nullptr && !RectEmpty(gRecord.theRect))
    if (const SInt16 err = FetchFormatData(gPort, gRecord)) return err;
  for (;;) {
    if (const SInt16 err = Call(call, formatSelectorWriteContinue, data)) return err;
    // Only null data ends the writing. An empty rectangle with data present skips the copy, and
    // the plug-in is called again, unlike in the estimate loop.
    if (gRecord.data == nullptr) break;
    if (!RectEmpty(gRecord.theRect))
      if (const SInt16 err = FetchFormatData(gPort, gRecord)) return err;
  }
  Call(call, formatSelectorWriteFinish, data);
  return 0;
}

SInt16 ReadPluginImage(FormatPlugInSystem& system, const FSSpec& spec, intptr_t file,
                       OSType fileType, const GrPortPtr& port, Handle* slot,
                       FormatResources* resources) {
  LoadedPlugIn plugIn(system, fileType);
  if (plugIn.Error() != 0) return plugIn.Error();
  // Has to exist before the record is set up, because SetUpFormatRecord can throw after it has
  // switched the resource set.
  PortRelease release;
  SetUpFormatRecord(&spec, file, port, nullptr, resources);
  // Noted before the plug-in runs. Reading passes no options in, and the ones it leaves behind are
  // kept if the slot is still empty, which is the case for a clip's first frame read.
  const bool wasEmpty = slot != nullptr && *slot == nullptr;
  const SInt16 result = RunReadSelectors(plugIn.Call());
  KeepOptions(slot, wasEmpty, result);
  if (result == 0) return 0;
  ReportResult(result);
  // The alert has been shown by now, and this code tells the caller not to show another. Errors
  // from loading were returned above without an alert.
  return kVistrelAlreadyReported;
}

SInt16 GetPluginInfo(FormatPlugInSystem& system, const FSSpec& spec, OSType fileType,
                     FormatImageInfo& info, FormatResources* resources) {
  LoadedPlugIn plugIn(system, fileType);
  intptr_t file = 0;
  if (!system.OpenFrameFile(spec, false, file)) return kFormatReadOpenFailed;
  // Closes the file on each of the returns below, and when something throws.
  struct Closer {
    FormatPlugInSystem& system;
    intptr_t file;
    ~Closer() { system.CloseFrameFile(file); }
  } closer{system, file};
  if (plugIn.Error() != 0) return plugIn.Error();
  PortRelease release;
  SetUpFormatRecord(&spec, file, GrPortPtr(), nullptr, resources);
  FI_Point afterPrepare{0, 0};
  const SInt16 result = ProbePluginImage(plugIn.Call(), afterPrepare);
  if (result != 0) {
    ReportResult(result);
    return kVistrelAlreadyReported;
  }
  // The size after the whole probe counts first, then the one after readPrepare, then that of the
  // last stored block. A candidate needs both sides above 0.
  FI_Point size = gRecord.imageSize;
  if (size.v <= 0 || size.h <= 0) size = afterPrepare;
  if (size.v <= 0 || size.h <= 0) size = gLastTransferSize;
  if (size.v <= 0 || size.h <= 0) return kFormatNoImageSize;
  info.bounds = Rect{0, 0, size.v, size.h};
  // Three planes of 8 bits make 24, which becomes 32 because images are kept at 4 bytes a pixel;
  // one plane gives 8 and counts as grey. Alpha is judged by the planes, so a 24-bit image does
  // not gain one by the rounding.
  SInt16 depth = SInt16(gRecord.planes * gRecord.depth);
  if (depth == 24) depth = 32;
  info.depth = depth;
  info.hasAlpha = gRecord.planes > 3;
  info.grey = depth == 8;
  return 0;
}

SInt16 RunPluginOptions(FormatPlugInSystem& system, OSType fileType, const GrPortPtr& port,
                        Handle* slot, FormatResources* resources) {
  LoadedPlugIn plugIn(system, fileType);
  if (plugIn.Error() != 0) return plugIn.Error();
  PortRelease release;
  SetUpFormatRecord(nullptr, 0, port, slot != nullptr ? *slot : nullptr, resources);
  // Options already in the slot are used as they are and no dialog opens. The plug-in was still
  // loaded before this, so a missing library shows up at the start of an export.
  if (slot != nullptr && *slot != nullptr) return 0;
  intptr_t data = 0;
  SInt16 result = Call(plugIn.Call(), formatSelectorOptionsPrepare, data);
  if (result == 0) {
    // The plug-in's dialog is modal: the program's other windows wait for it.
    MessageBoxService& modal = GetMessageBoxService();
    modal.BeginModal();
    result = Call(plugIn.Call(), formatSelectorOptionsStart, data);
    modal.EndModal();
  }
  // The slot was empty if this point is reached, hence the fixed true. A non-zero result goes back
  // without an alert.
  KeepOptions(slot, true, result);
  return result;
}

SInt16 WritePluginImage(FormatPlugInSystem& system, const FSSpec& spec, intptr_t file,
                        OSType fileType, const GrPortPtr& port, Handle* slot,
                        FormatResources* resources) {
  LoadedPlugIn plugIn(system, fileType);
  if (plugIn.Error() != 0) return plugIn.Error();
  PortRelease release;
  SetUpFormatRecord(&spec, file, port, slot != nullptr ? *slot : nullptr, resources);
  const bool wasEmpty = slot != nullptr && *slot == nullptr;
  const SInt16 result = RunWriteSelectors(plugIn.Call());
  KeepOptions(slot, wasEmpty, result);
  if (result == 0 || result == kFormatNothingWritten) return result;
  // A code without a message goes to the caller as it is; the ones in the table are shown here and
  // replaced by kVistrelAlreadyReported.
  if (ResultMessage(result) == nullptr) return result;
  ReportResult(result);
  return kVistrelAlreadyReported;
}

// ---- Importer and exporter ---------------------------------------------------------------------

namespace {

std::string FileName(const FSSpec& spec) {
  const std::string path = PStrToStdString(spec.name);
  const size_t slash = path.find_last_of("\\/");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Reads footage frames through a plug-in. The clip is held by reference, and its option slot and
// resources are used for each frame, so what the plug-in leaves there at one frame is found at the
// next.
class InputPlugin : public InputClass {
 public:
  InputPlugin(FormatPlugInSystem& system, Clip& clip, OSType fileType, const FSSpec& spec,
              const NameBreakdownRecord& name, bool numbered)
      : mSystem(system),
        mClip(clip),
        mFileType(fileType),
        mSpec(spec),
        mName(name),
        mNumbered(numbered) {}

  SInt16 ReadFrame(SInt32 frame, const GrPortPtr& port) override {
    FSSpec spec = mSpec;
    // Puts the frame's number into a copy of the name, so mSpec stays unchanged. A file without a
    // number gives the same picture for any frame.
    if (mNumbered) NameBreakdownRecord::MakeFrameSpec(spec.name, mName, frame);
    FormatPlugInSystem& system = mSystem;
    intptr_t file = 0;
    if (!system.OpenFrameFile(spec, false, file)) return kFormatReadOpenFailed;
    // The plug-in's blocks may cover part of the port, and without this the rest would show what
    // the port held before.
    port->EraseRect(port->Bounds());
    SInt16 err = 0;
    try {
      err = ReadPluginImage(system, spec, file, mFileType, port, mClip.GetFormatOptionsSlot(),
                            &mClip.GetFormatResources());
    } catch (...) {
      system.CloseFrameFile(file);
      throw;
    }
    system.CloseFrameFile(file);
    return err;
  }

 private:
  FormatPlugInSystem& mSystem;
  Clip& mClip;  // owns the importer
  OSType mFileType;
  FSSpec mSpec;
  NameBreakdownRecord mName;
  bool mNumbered;
};

// Writes frames through a plug-in. Begin picks where options and resources live, the clip or this
// object, and has the plug-in ask for its options once; WriteFrame then hands the same slot to
// each frame, so the dialog does not come back.
class PluginIO : public IOClass {
 public:
  PluginIO(FormatPlugInSystem& system, const IOType& row, SInt32 saveKind, const FSSpec& target,
           SInt32 channelMode, const ClipRef& clip, const Rect& outputRect)
      : IOClass(row, saveKind, target, channelMode, clip, outputRect), mSystem(system) {}

  SInt16 Begin(const GrPortPtr& first) override {
    Clip* clip = mClip.GetClipOrNull();
    const bool clipsOwn =
        clip != nullptr && (mSaveKind == kSaveKindInPlace || mSaveKind == kSaveKindNewFootage ||
                            mSaveKind == kSaveKindCopy);
    if (clipsOwn && mSaveKind != kSaveKindInPlace) {
      // A new file asks afresh.
      Handle* slot = clip->GetFormatOptionsSlot();
      if (*slot != nullptr) {
        // Emptying the slot makes RunPluginOptions open the dialog. An in-place save skips this
        // and goes on with the options the clip already has.
        HUnlock(*slot);
        DisposeHandle(*slot);
        *slot = nullptr;
      }
    }
    // The resources go with the options: the clip's for its own saves, else the export's own,
    // kept from frame to frame of the export.
    if (clipsOwn) {
      mSlot = clip->GetFormatOptionsSlot();
      mResources = &clip->GetFormatResources();
    } else {
      // Without a clip, or for another save kind, a repeated Begin drops the options and resources
      // of the run before.
      if (mOwnOptions != nullptr) DisposeHandle(mOwnOptions);
      mOwnOptions = nullptr;
      mSlot = &mOwnOptions;
      mOwnResources.Clear();
      mResources = &mOwnResources;
    }
    return RunPluginOptions(mSystem, mIOType.type, first, mSlot, mResources);
  }

  SInt16 WriteFrame(const GrPortPtr& port, SInt32 frame, const FSSpec* frameSpec) override {
    GrPortPtr prepared = PrepareFrame(port);
    if (!prepared)
      ThrowLException(kNilPointerError, "format plug-in export: frame {} has no port", frame);
    // A sequence hands in the frame's own file; any other format writes to the target itself.
    const FSSpec& spec = frameSpec != nullptr ? *frameSpec : mTarget;
    FormatPlugInSystem& system = mSystem;
    // Checked before the file is made: the plug-in is not asked without a window, and an empty
    // file must not stand as the frame.
    if (!system.HasOpenWindow())
      ThrowLException(kFormatNothingWritten,
                      "{} export, frame {}: no clip or composition window is open, \"{}\" was not "
                      "written",
                      mIOType.description, frame, FileName(spec));
    intptr_t file = 0;
    if (!system.OpenFrameFile(spec, true, file)) return kFormatWriteOpenFailed;
    SInt16 err = 0;
    try {
      err = WritePluginImage(system, spec, file, mIOType.type, prepared,
                             mSlot != nullptr ? mSlot : &mOwnOptions,
                             mResources != nullptr ? mResources : &mOwnResources);
    } catch (...) {
      system.CloseFrameFile(file);
      throw;
    }
    system.CloseFrameFile(file);
    return err;
  }

  ~PluginIO() override {
    // Just the export's own options are disposed of; those in a clip's slot stay with the clip.
    if (mOwnOptions != nullptr) DisposeHandle(mOwnOptions);
  }

 private:
  FormatPlugInSystem& mSystem;
  Handle mOwnOptions = nullptr;
  // Points at the clip's slot or at mOwnOptions and owns nothing itself.
  Handle* mSlot = nullptr;
  FormatResources mOwnResources;
  FormatResources* mResources = nullptr;
};

}  // namespace

// Probes the file before it touches the clip's setup, so a file that cannot be read throws and
// leaves SetupFromImporter uncalled.
std::unique_ptr<InputClass> MakePlugInImporter(Clip& clip, const FSSpec& fileSpec) {
  const OSType fileType = clip.GetFootageType();
  NameBreakdownRecord name;
  const bool numbered = NameBreakdownRecord::Parse(fileSpec.name, name, 0);
  FormatImageInfo image;
  FormatPlugInSystem& system = PlatformFormatPlugInSystem();
  const SInt16 err = GetPluginInfo(system, fileSpec, fileType, image, &clip.GetFormatResources());
  // Thrown without words, since the plug-in's message has been shown already.
  if (err == kVistrelAlreadyReported) ThrowLException(err);
  if (err == kFormatNoImageSize)
    ThrowLException(err, "format plug-in footage \"{}\": the plug-in gave no image size",
                    FileName(fileSpec));
  if (err != 0)
    ThrowLException(err, "format plug-in footage \"{}\": {}", FileName(fileSpec),
                    err == kFormatReadOpenFailed   ? "the file does not open"
                    : err == kFormatNoPlugIn       ? "no format plug-in reads its type"
                    : err == kFormatLibraryMissing ? "the plug-in's library does not load"
                    : err == kFormatEntryMissing   ? "the plug-in's library lacks its entry point"
                                                   : "the plug-in cannot read it");
  // The chosen file may be any one of a numbered run; the clip gets the first and last frame of
  // the run, and at first loads that full range.
  const SequenceRun run = FindSequenceFiles(name, numbered);
  ClipImportInfo info;
  info.firstFrame = info.loadFirst = run.first;
  info.lastFrame = info.loadLast = run.last;
  info.frameRect = image.bounds;
  info.footageDepth = image.depth;
  info.footageIsGrey = image.grey;
  info.hasAlpha = image.hasAlpha;
  // 32 bits give 4 channels and 8 bits give 1; a depth below 8 would give 0, so 1 is the least.
  info.channelCount = UInt32(std::max<SInt32>(image.depth / 8, 1));
  clip.SetupFromImporter(info);
  return std::make_unique<InputPlugin>(system, clip, fileType, fileSpec, name, numbered);
}

// The exporter keeps a reference to the system, which therefore has to outlive it.
std::unique_ptr<IOClass> MakePlugInExporter(FormatPlugInSystem& system, const IOType& row,
                                            SInt32 saveKind, const FSSpec& target,
                                            SInt32 channelMode, const ClipRef& clip,
                                            const Rect& outputRect) {
  return std::make_unique<PluginIO>(system, row, saveKind, target, channelMode, clip, outputRect);
}
