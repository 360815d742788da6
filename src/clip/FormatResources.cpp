#include "clip/FormatResources.h"

#include <algorithm>
#include <cstdint>

#include "platform/toolbox/MacMemory.h"

FormatResources::~FormatResources() { Clear(); }

std::vector<FormatResources::Item>::const_iterator FormatResources::Find(OSType type,
                                                                         SInt16 index) const {
  SInt16 seen = 0;
  for (auto item = mItems.begin(); item != mItems.end(); ++item)
    if (item->type == type && ++seen == index) return item;
  return mItems.end();
}

SInt16 FormatResources::Count(OSType type) const {
  const std::ptrdiff_t count = std::count_if(
      mItems.begin(), mItems.end(), [type](const Item& item) { return item.type == type; });
  return SInt16(std::min<std::ptrdiff_t>(count, INT16_MAX));
}

Handle FormatResources::Get(OSType type, SInt16 index) const {
  const auto item = Find(type, index);
  return item == mItems.end() ? nullptr : item->data;
}

void FormatResources::Delete(OSType type, SInt16 index) {
  const auto item = Find(type, index);
  if (item == mItems.end()) return;
  DisposeHandle(item->data);
  mItems.erase(item);
}

OSErr FormatResources::Add(OSType type, Handle data) {
  Handle copy = data;
  if (const OSErr err = HandToHand(&copy); err != noErr) return err;
  mItems.push_back(Item{type, copy});
  return noErr;
}

void FormatResources::Clear() {
  for (const Item& item : mItems) DisposeHandle(item.data);
  mItems.clear();
}
