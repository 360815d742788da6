#include "base/AppStrings.h"

#include <cstring>

#include "platform/classlib/LException.h"
#include "platform/toolbox/MacMemory.h"
#include "platform/toolbox/Resources.h"

namespace {

constexpr ResType kStringListType = 'STR#';
constexpr ResID kFirstList = 128;
constexpr ResID kLastList = 132;

const unsigned char kBadStringId[] =
    "\x0d"
    "bad string id";

// The strings of all lists back to back, without the lists' counts, and an index into them.
struct StringTable {
  Ptr block = nullptr;
  SInt32 blockSize = 0;
  SInt32 count = 0;
  ConstStringPtr* index = nullptr;
};

StringTable gTable;
bool gLoaded = false;

// A fetched list, released (and unlocked) on every way out.
class StListResource {
 public:
  explicit StListResource(ResID id) : mHandle(GetResource(kStringListType, id)), mID(id) {
    if (mHandle == nullptr) ThrowLException(kNilPointerError);
  }
  ~StListResource() {
    if (mLocked) HUnlock(mHandle);
    ReleaseResource(mHandle);
  }
  StListResource(const StListResource&) = delete;
  StListResource& operator=(const StListResource&) = delete;

  // Bytes after the 16-bit count; a list too short to hold its count does not add up.
  SInt32 DataSize() const {
    Size size = GetHandleSize(mHandle);
    if (MemError() != noErr || size < 2)
      ThrowLException(kGenericError, "string list {}: {} bytes, its count needs 2", mID, size);
    return size - 2;
  }
  void Lock() {
    HLock(mHandle);
    mLocked = true;
    if (MemError() != noErr)
      ThrowLException(kGenericError, "string list {}: locking failed with {}", mID, MemError());
  }
  // The layer delivers the count in host byte order.
  SInt32 Count() const {
    SInt16 count;
    std::memcpy(&count, *mHandle, 2);
    return count;
  }
  const char* Data() const { return *mHandle + 2; }

 private:
  Handle mHandle;
  ResID mID;
  bool mLocked = false;
};

void DisposeTable(StringTable& table) {
  if (table.block != nullptr) DisposePtr(table.block);
  if (table.index != nullptr) DisposePtr(reinterpret_cast<Ptr>(table.index));
  table = StringTable();
}

void BuildTable(StringTable& table) {
  int64_t total = 0;
  for (ResID id = kFirstList; id <= kLastList; ++id) {
    StListResource list(id);
    total += list.DataSize();
  }
  // Five lists of at most 2 GB each could pass the 32-bit size; the memory manager takes Size.
  if (total > 0x7FFFFFFF)
    ThrowLException(kGenericError, "string lists: {} bytes together, at most {} allowed", total,
                    0x7FFFFFFF);
  table.blockSize = SInt32(total);
  // One byte at least, so that an empty table still has a block to point into.
  table.block = NewPtr(table.blockSize > 0 ? table.blockSize : 1);
  if (table.block == nullptr) ThrowLException(kNilPointerError);

  int64_t count = 0;
  SInt32 offset = 0;
  for (ResID id = kFirstList; id <= kLastList; ++id) {
    StListResource list(id);
    list.Lock();
    SInt32 length = list.DataSize();
    SInt32 listCount = list.Count();
    if (listCount < 0)
      ThrowLException(kGenericError, "string list {}: count {}, 0 or above allowed", id, listCount);
    count += listCount;
    // The list may have grown between the two passes; never copy past the block.
    if (int64_t(offset) + length > table.blockSize)
      ThrowLException(kGenericError, "string list {}: grew to {} bytes past the {}-byte table", id,
                      length, table.blockSize);
    std::memcpy(table.block + offset, list.Data(), size_t(length));
    offset += length;
  }

  // Each string takes at least its length byte, so a count above the block size cannot add up;
  // checking here also keeps the index's byte size within range.
  if (count > table.blockSize)
    ThrowLException(kGenericError, "string lists: {} strings in {} bytes", count, table.blockSize);
  table.count = SInt32(count);
  table.index = reinterpret_cast<ConstStringPtr*>(
      NewPtr(Size(table.count > 0 ? table.count : 1) * Size(sizeof(ConstStringPtr))));
  if (table.index == nullptr) ThrowLException(kNilPointerError);

  const unsigned char* block = reinterpret_cast<const unsigned char*>(table.block);
  int64_t walk = 0;
  for (SInt32 i = 0; i < table.count; ++i) {
    if (walk >= table.blockSize)
      ThrowLException(kGenericError, "string lists: string {} of {} starts past the {}-byte table",
                      i + 1, table.count, table.blockSize);
    table.index[i] = block + walk;
    walk += int64_t(block[walk]) + 1;
  }
  // Short of the end means more strings than the counts say; past it, a count too large.
  if (walk != table.blockSize)
    ThrowLException(kGenericError, "string lists: {} strings take {} bytes of a {}-byte table",
                    table.count, walk, table.blockSize);
}

}  // namespace

void LoadAppStrings() {
  if (gLoaded) return;
  StringTable table;
  try {
    BuildTable(table);
  } catch (...) {
    DisposeTable(table);
    throw;
  }
  gTable = table;
  gLoaded = true;
}

ConstStringPtr GetAppString(SInt32 number) {
  LoadAppStrings();
  if (number < 0 || number >= gTable.count) return kBadStringId;
  return gTable.index[number];
}

void GetAppStringCopy(SInt32 number, Str255 buffer) {
  ConstStringPtr s = GetAppString(number);
  std::memcpy(buffer, s, size_t(s[0]) + 1);
}

void FreeAppStrings() {
  DisposeTable(gTable);
  gLoaded = false;
}

SInt32 GetAppStringCount() { return gLoaded ? gTable.count : 0; }
