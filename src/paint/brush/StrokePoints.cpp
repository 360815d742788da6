/*
 * Stores elements of one fixed size by byte copy in a single vector. The base list is a ring that
 * drops its oldest element when full; the brush array reuses its push but grows first and
 * addresses elements by index from slot 0. Head, tail and count have to stay in step, since they
 * alone say which slots are in use.
 */
#include "paint/brush/StrokePoints.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

#include "platform/classlib/LException.h"

CircularList::CircularList(SInt32 elementSize, SInt32 capacity)
    : mCapacity(capacity), mElementSize(elementSize) {
  if (elementSize <= 0 || capacity <= 0)
    ThrowLException('nilP', "point list: {} slots of {} bytes, above 0 of each needed", capacity,
                    elementSize);
  Reallocate(capacity);
}

void CircularList::Reallocate(SInt32 capacity) {
  try {
    mData.resize(size_t(capacity) * size_t(mElementSize));
  } catch (const std::bad_alloc&) {
    ThrowLException('nilP', "point list: no memory for {} slots of {} bytes", capacity,
                    mElementSize);
  }
  mCapacity = capacity;
}

bool CircularList::Push(const void* element) {
  if (mTail >= mCapacity)
    ThrowLException(-1, "point list: tail {} beyond {} slots", mTail, mCapacity);
  std::memcpy(Slot(mTail), element, size_t(mElementSize));
  if (++mTail == mCapacity) mTail = 0;
  ++mCount;
  mHighWater = std::max(mHighWater, mCount);
  // Taken before the drop. With 4 slots, the third push already returns false, and the fourth
  // drops the oldest, so 3 elements remain while the high-water mark shows 4.
  const bool room = mCount < mCapacity - 1;
  if (mCount >= mCapacity) DropOldest();
  return room;
}

bool CircularList::Get(SInt32, void* out) const {
  if (mCount == 0) return false;
  std::memcpy(out, Slot(mHead), size_t(mElementSize));
  return true;
}

bool CircularList::Pop(void* out) {
  if (!CircularList::Get(0, out)) return false;
  return CircularList::DropOldest();
}

bool CircularList::DropOldest() {
  if (mCount == 0) return false;
  if (++mHead == mCapacity) mHead = 0;
  mCount = std::max(mCount - 1, 0);
  return true;
}

bool BrushPointArray::Push(const void* element) {
  // Grow before the push would fill the array, so no point is ever overwritten or dropped.
  if (mCount + 1 >= mCapacity) {
    if (mCapacity > std::numeric_limits<SInt32>::max() / 2)
      ThrowLException('nilP', "stroke points: {} points, no room for more", mCount);
    // The minimum of 2 matters after an empty list was shrunk to capacity 0, where doubling would
    // stay at 0.
    Reallocate(std::max<SInt32>(mCapacity * 2, 2));
  }
  // Shrinking leaves the tail at 0; without this reset the next push would overwrite the first
  // point.
  mTail = mCount;
  CircularList::Push(element);
  return true;
}

bool BrushPointArray::Get(SInt32 index, void* out) const {
  if (mCount == 0) return false;
  // An index outside the list takes the nearest end: of 3 points, -1 gives the first and 9 the
  // last.
  std::memcpy(out, Slot(std::clamp(index, 0, mCount - 1)), size_t(mElementSize));
  return true;
}

bool BrushPointArray::Set(SInt32 index, const void* element) {
  if (mCount == 0) return false;
  std::memcpy(Slot(std::clamp(index, 0, mCount - 1)), element, size_t(mElementSize));
  return true;
}

bool BrushPointArray::DropNewest() {
  if (mCount == 0) return false;
  mCount = std::max(mCount - 1, 0);
  mTail = mCount;
  return true;
}

void BrushPointArray::ShrinkToFit() {
  // Copies the used slots and swaps, so the old storage is freed on return. Capacity then equals
  // the count, and the next push has to grow again.
  std::vector<UInt8> fitted(Slot(0), Slot(0) + size_t(mCount) * size_t(mElementSize));
  mData.swap(fitted);
  mCapacity = mCount;
  mHead = 0;
  mTail = 0;
}
