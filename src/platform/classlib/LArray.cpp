/*
 * Stores items back to back in one byte vector and turns 1-based indexes into byte offsets. Bad
 * indexes are clamped or refused quietly, while a zero item size or an oversized insertion throws.
 */
#include "platform/classlib/LArray.h"

#include <algorithm>
#include <cstring>

#include "platform/classlib/LException.h"

LArray::LArray(UInt32 itemSize) : mItemSize(itemSize) {
  if (itemSize == 0) ThrowLException(kGenericError, "array: item size 0, above 0 allowed");
}

ArrayIndexT LArray::InsertItemsAt(UInt32 count, ArrayIndexT atIndex, const void* item) {
  ArrayIndexT size = GetCount();
  if (atIndex < 1 || atIndex > size) atIndex = size + 1;
  if (count == 0) return atIndex;
  // The sum is taken in 64 bits so it cannot wrap. With 4-byte items the limit is 2147483646 / 4 =
  // 536870911 items, which keeps the byte size within the index type.
  if (UInt64(size) + count > UInt64(index_Last - 1) / mItemSize) ThrowLException(kNilPointerError);
  // The copies are built in a separate buffer, so item may point into this array even though the
  // insertion can move its storage.
  std::vector<unsigned char> items(size_t(count) * mItemSize, 0);
  if (item != nullptr) {
    for (UInt32 i = 0; i < count; ++i)
      std::memcpy(items.data() + size_t(i) * mItemSize, item, mItemSize);
  }
  mData.insert(mData.begin() + ptrdiff_t(size_t(atIndex - 1) * mItemSize), items.begin(),
               items.end());
  return atIndex;
}

void LArray::RemoveItemsAt(UInt32 count, ArrayIndexT atIndex) {
  if (!ValidIndex(atIndex)) return;
  // With 5 items and atIndex 4, 2 are available, so a count of 10 becomes 2.
  UInt32 available = UInt32(GetCount() - atIndex + 1);
  count = std::min(count, available);
  auto first = mData.begin() + ptrdiff_t(size_t(atIndex - 1) * mItemSize);
  mData.erase(first, first + ptrdiff_t(size_t(count) * mItemSize));
}

bool LArray::FetchItemAt(ArrayIndexT index, void* outItem) const {
  if (!ValidIndex(index) || outItem == nullptr) return false;
  std::memcpy(outItem, mData.data() + size_t(index - 1) * mItemSize, mItemSize);
  return true;
}

bool LArray::AssignItemsAt(UInt32 count, ArrayIndexT atIndex, const void* item) {
  if (!ValidIndex(atIndex) || item == nullptr) return false;
  UInt32 available = UInt32(GetCount() - atIndex + 1);
  count = std::min(count, available);
  for (UInt32 i = 0; i < count; ++i) {
    std::memcpy(mData.data() + (size_t(atIndex - 1) + i) * mItemSize, item, mItemSize);
  }
  return true;
}

ArrayIndexT LArray::FetchIndexOf(const void* item) const {
  if (item == nullptr) return index_Bad;
  for (ArrayIndexT i = 0; i < GetCount(); ++i) {
    // Compares raw bytes, so padding inside a struct counts too.
    if (std::memcmp(mData.data() + size_t(i) * mItemSize, item, mItemSize) == 0) return i + 1;
  }
  return index_Bad;
}
