// Lists of fixed-size opaque elements: a ring of recent samples that forgets its oldest, and the
// point array of a stroke, which grows so that a stroke of any length keeps all its points.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/toolbox/MacTypes.h"

class CircularList {
 public:
  // 'nilP' when the block cannot be had.
  CircularList(SInt32 elementSize, SInt32 capacity);
  CircularList(const CircularList& other) = default;
  CircularList& operator=(const CircularList& other) = default;
  virtual ~CircularList() = default;

  // Copies one element in; false once at most one further element has room.
  virtual bool Push(const void* element);
  // The oldest element (the index is not used); false when empty.
  virtual bool Get(SInt32 index, void* out) const;
  bool Pop(void* out);
  virtual bool DropOldest();

  SInt32 Count() const { return mCount; }
  SInt32 Capacity() const { return mCapacity; }
  SInt32 ElementSize() const { return mElementSize; }
  SInt32 HighWater() const { return mHighWater; }

 protected:
  UInt8* Slot(SInt32 index) { return mData.data() + size_t(index) * size_t(mElementSize); }
  const UInt8* Slot(SInt32 index) const {
    return mData.data() + size_t(index) * size_t(mElementSize);
  }
  void Reallocate(SInt32 capacity);

  SInt32 mHead = 0;
  SInt32 mTail = 0;
  SInt32 mCount = 0;
  SInt32 mCapacity = 0;
  SInt32 mElementSize = 0;
  SInt32 mHighWater = 0;
  std::vector<UInt8> mData;
};

// A linear array in slots 0..count - 1. Unlike the ring it never forgets: a full array doubles.
class BrushPointArray : public CircularList {
 public:
  using CircularList::CircularList;

  bool Push(const void* element) override;
  // The element at the index clamped into 0..count - 1; false when empty.
  bool Get(SInt32 index, void* out) const override;
  bool Set(SInt32 index, const void* element);
  bool DropOldest() override { return DropNewest(); }
  bool DropNewest();
  void ShrinkToFit();
};
