/*
 * Packs a dropped file's path into the fixed 272-byte record and unpacks it again, splits a shell
 * file list into names, and holds the process-wide tracking hooks and sender port. The record's
 * writer and reader share one set of byte offsets, so a change to either must be made in both. The
 * hooks and the port are plain borrowed pointers: nothing here deletes them or guards them with a
 * lock.
 */
#include "platform/toolbox/DragManager.h"

#include <cstring>

#include "platform/toolbox/Files.h"

namespace {

DragTrackingHooks* gHooks = nullptr;
CGrafPtr gSenderPort = nullptr;

template <typename T>
void Put(UInt8* at, T value) {
  // memcpy lets a field lie at any address, since the caller's buffer need not be aligned.
  std::memcpy(at, &value, sizeof(T));
}

template <typename T>
T Take(const UInt8* at) {
  T value;
  std::memcpy(&value, at, sizeof(T));
  return value;
}

}  // namespace

OSErr FillFileFlavorRecord(const char* path, void* buffer, Size* size) {
  if (size == nullptr || *size < kFileFlavorRecordSize || buffer == nullptr) return kDragParamErr;
  size_t length = std::strlen(path);
  // The length must fit the Pascal string's single length byte. This returns before the buffer or
  // *size is touched.
  if (length > 255) return cantGetFlavorErr;
  FInfo info = {};
  FSSpec file = {};
  // A failed lookup does not fail the record: the path is still delivered, with type, creator and
  // flags zero.
  if (FSMakeFSSpecFromPath(path, &file) != noErr || FSpGetFInfo(&file, &info) != noErr)
    info = FInfo{};
  auto* out = static_cast<UInt8*>(buffer);
  Put<OSType>(out + 0, info.fdType);
  Put<OSType>(out + 4, info.fdCreator);
  Put<UInt16>(out + 8, info.fdFlags);
  Put<SInt16>(out + 10, 0);
  Put<SInt32>(out + 12, 0);
  // Clearing the whole 256-byte name field first leaves no stale bytes of the caller's buffer
  // behind a short path.
  std::memset(out + 16, 0, 256);
  out[16] = UInt8(length);
  std::memcpy(out + 17, path, length);
  *size = kFileFlavorRecordSize;
  return noErr;
}

bool ReadFileFlavorRecord(const void* buffer, Size size, FileFlavorFields* out) {
  if (buffer == nullptr || size < kFileFlavorRecordSize) return false;
  const auto* in = static_cast<const UInt8*>(buffer);
  out->fileType = Take<OSType>(in + 0);
  out->fileCreator = Take<OSType>(in + 4);
  out->finderFlags = Take<UInt16>(in + 8);
  out->vRefNum = Take<SInt16>(in + 10);
  out->parID = Take<SInt32>(in + 12);
  std::memcpy(out->name, in + 16, 256);
  return true;
}

bool ReadDropFileList(const void* block, size_t size, bool* wide,
                      std::vector<std::vector<UInt16>>* names) {
  constexpr size_t kHeaderBytes = 20, kWideField = 16;
  names->clear();
  *wide = false;
  if (block == nullptr || size < kHeaderBytes) return false;
  const auto* bytes = static_cast<const UInt8*>(block);
  // Widening each byte before its shift keeps the top byte out of a signed int's sign bit.
  auto le32 = [bytes](size_t at) {
    return UInt32(bytes[at]) | UInt32(bytes[at + 1]) << 8 | UInt32(bytes[at + 2]) << 16 |
           UInt32(bytes[at + 3]) << 24;
  };
  const size_t first = le32(0);
  if (first < kHeaderBytes || first > size) return false;
  *wide = le32(kWideField) != 0;
  const size_t unit = *wide ? 2 : 1;
  std::vector<UInt16> name;
  // A whole unit must remain, so an odd last byte of a UTF-16 list is ignored. A name reaches the
  // list only at its zero.
  for (size_t at = first; at + unit <= size; at += unit) {
    const UInt16 c = *wide ? UInt16(bytes[at] | bytes[at + 1] << 8) : bytes[at];
    if (c != 0) {
      name.push_back(c);
      continue;
    }
    if (name.empty()) break;  // the empty name after the last
    names->push_back(std::move(name));
    // A moved-from vector has unspecified contents, so it is emptied before the next name is
    // collected.
    name.clear();
  }
  return true;
}

void CopyFlavorBytes(const void* data, Size dataSize, void* buffer, Size* size) {
  Size n = dataSize < *size ? dataSize : *size;
  // A negative count would turn into a huge size_t in the memcpy.
  if (n < 0) n = 0;
  if (n > 0 && data != nullptr && buffer != nullptr) std::memcpy(buffer, data, size_t(n));
  *size = n;
}

void SetDragTrackingHooks(DragTrackingHooks* hooks) { gHooks = hooks; }
DragTrackingHooks* GetDragTrackingHooks() { return gHooks; }
CGrafPtr GetDragSenderPort() { return gSenderPort; }
void SetDragSenderPort(CGrafPtr port) { gSenderPort = port; }
