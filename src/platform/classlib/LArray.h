// An ordered list of fixed-size items kept by value, numbered from 1 as the
// class library does. Items are plain bytes (copied with memcpy), so only
// trivially copyable types belong here.
#pragma once

#include <vector>

#include "platform/toolbox/MacTypes.h"

using ArrayIndexT = SInt32;

enum : ArrayIndexT {
  index_Bad = 0,           // no such item
  index_Last = 0x7FFFFFFF  // "after the last item" for insertions
};

class LArray {
 public:
  explicit LArray(UInt32 itemSize);

  UInt32 GetItemSize() const { return mItemSize; }
  ArrayIndexT GetCount() const { return ArrayIndexT(mData.size() / mItemSize); }
  bool ValidIndex(ArrayIndexT index) const { return index >= 1 && index <= GetCount(); }

  // count copies of *item (zeros when item is null) before index; an index past
  // the end, or index_Last, appends. Answers the index of the first item
  // inserted.
  ArrayIndexT InsertItemsAt(UInt32 count, ArrayIndexT atIndex, const void* item);
  ArrayIndexT AddItem(const void* item) { return InsertItemsAt(1, index_Last, item); }
  // Removes up to count items from index on; an invalid index removes nothing.
  void RemoveItemsAt(UInt32 count, ArrayIndexT atIndex);
  void RemoveAllItems() { mData.clear(); }
  // Copies item index out; false (and nothing copied) for an invalid index.
  bool FetchItemAt(ArrayIndexT index, void* outItem) const;
  // Overwrites count items from index on with *item; false for an invalid
  // index.
  bool AssignItemsAt(UInt32 count, ArrayIndexT atIndex, const void* item);
  // The first item whose bytes equal *item, or index_Bad.
  ArrayIndexT FetchIndexOf(const void* item) const;
  // The items' bytes, in order; valid until the next change.
  const void* GetItemsData() const { return mData.data(); }

 private:
  UInt32 mItemSize;
  std::vector<unsigned char> mData;
};

// Typed front for an LArray of one trivially copyable type.
template <class T>
class TArray : public LArray {
 public:
  TArray() : LArray(sizeof(T)) {}
  ArrayIndexT AddItem(const T& item) { return LArray::AddItem(&item); }
  ArrayIndexT InsertItemAt(ArrayIndexT atIndex, const T& item) {
    return InsertItemsAt(1, atIndex, &item);
  }
  bool FetchItemAt(ArrayIndexT index, T& outItem) const {
    return LArray::FetchItemAt(index, &outItem);
  }
  T operator[](ArrayIndexT index) const {
    T item{};
    LArray::FetchItemAt(index, &item);
    return item;
  }
};
