// The Drag-Manager-style model that the class library's drop areas and drag task speak, apart from
// OLE: the drag reference, the 'hfs ' file flavour record, the hooks through which the Windows
// drop target drives the drop areas, and the sender port. The OLE side is
// win32/OleDragDrop_win32.h.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/toolbox/MacTypes.h"
#include "platform/toolbox/QuickDraw.h"

// The drag in progress: on Windows its OLE data object. Never dereferenced outside the OLE layer.
using DragReference = void*;
using DragItemRef = UInt32;
using FlavorType = OSType;
using FlavorFlags = UInt32;
using DragAttributes = UInt32;

enum : OSErr {
  kDragParamErr = -50,       // bad item or index, buffer too small
  cantGetFlavorErr = -1852,  // the flavour's data cannot be given
  badDragFlavorErr = -1854,  // the item has no such flavour
};

constexpr FlavorType kFlavorTypeHFS = FourCC("hfs ");

// The data of the 'hfs ' flavour, in native byte order: type 0, creator 4, Finder flags 8,
// volume 10 (0), parent directory 12 (0), the full native path as a Pascal string at 16.
constexpr Size kFileFlavorRecordSize = 272;
struct FileFlavorFields {
  OSType fileType = 0;
  OSType fileCreator = 0;
  UInt16 finderFlags = 0;
  SInt16 vRefNum = 0;
  SInt32 parID = 0;
  Str255 name = {0};
};
// Fills the record for a dropped file's path: -50 (nothing written) when *size is below 272;
// -1852 when the path does not fit a Pascal string; else 0 and *size = 272. Type, creator and
// flags come from the file's FInfo (0 each when it cannot be had).
OSErr FillFileFlavorRecord(const char* path, void* buffer, Size* size);
// Reads a record back (tests and receivers); false when size is too small.
bool ReadFileFlavorRecord(const void* buffer, Size size, FileFlavorFields* out);

// The shell's file list of a drop (CF_HDROP's DROPFILES block), as it lies in memory: a 20-byte
// header whose first little-endian 32-bit word is the offset of the names and whose word at 16 is
// non-zero when they are UTF-16; then the names, each ended by a zero, and an empty one after the
// last. Nothing beyond `size` bytes is read: a list whose end is missing ends at the block's end,
// its unended last name dropped. False (no names) when the header is short or the offset outside
// the block. Each name comes as its code units (bytes, or UTF-16 units when *wide).
bool ReadDropFileList(const void* block, size_t size, bool* wide,
                      std::vector<std::vector<UInt16>>* names);

// Copies the start of a flavour's data: min(dataSize, *size) bytes; *size becomes that count.
void CopyFlavorBytes(const void* data, Size dataSize, void* buffer, Size* size);

// What the class library's drop areas do for a drag over one of its windows (LDragAndDrop's
// tracking over the areas registered for a port, from the last registered to the first).
class DragTrackingHooks {
 public:
  virtual ~DragTrackingHooks() = default;
  // Finds the area under the global point that accepts the drag, makes it current (the old one
  // leaves, the new one enters) and lets it track.
  virtual void TrackDrag(CGrafPtr port, DragReference drag, Point globalMouse) = 0;
  virtual bool HasCurrentDropArea() = 0;
  // The current area leaves; none is current afterwards.
  virtual void LeaveDrag(DragReference drag) = 0;
  // Hands the drop to the current area; 0 when it was received.
  virtual OSErr ReceiveDrag(CGrafPtr port, void* refCon, DragReference drag) = 0;
  virtual void ClearCurrentDropArea() = 0;
};
// null: no drop areas anywhere. Process-wide: the Windows layer's one OLE drop bridge.
void SetDragTrackingHooks(DragTrackingHooks* hooks);
DragTrackingHooks* GetDragTrackingHooks();

// The Toolbox port that was current when the program last started a drag; drop areas compare it
// with their own to tell a drop into the sending window.
CGrafPtr GetDragSenderPort();
void SetDragSenderPort(CGrafPtr port);
