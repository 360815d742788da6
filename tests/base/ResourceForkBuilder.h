// Builds small resource forks in memory for tests, in the classic layout that the Toolbox layer
// reads, and opens them as resource files for the length of a scope.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/toolbox/Endian.h"
#include "platform/toolbox/ResourceFormat.h"
#include "platform/toolbox/Resources.h"

// Resources are collected by Add in any order and laid out by Build, which changes nothing in the
// builder and can be called again after more additions.
class ResourceForkBuilder {
 public:
  // Adding the same type and id again replaces the earlier bytes.
  void Add(ResType type, ResID id, std::vector<uint8_t> bytes) { mResources[type][id] = bytes; }

  // Lays out a 256-byte header area, the data and then the map. Each resource's data is a
  // four-byte length and its bytes. The map holds a fixed part, the type list and the reference
  // lists, with offsets counted from different starts, as noted below.
  std::vector<uint8_t> Build() const {
    using namespace rsrc;
    constexpr uint32_t kDataOffset = 256;
    std::vector<uint8_t> data;
    // Given its final size at once, because the reference list offsets computed in the loop
    // include it.
    std::vector<uint8_t> typeList(kTypeListEntries + mResources.size() * kTypeEntrySize);
    std::vector<uint8_t> refLists;
    // Counts are stored less one, so a single type is written as 0 and an empty builder as 0xFFFF.
    WriteBE16(typeList.data(), uint16_t(int(mResources.size()) - 1));
    size_t t = 0;
    for (const auto& [type, byId] : mResources) {
      uint8_t* entry = typeList.data() + kTypeListEntries + t++ * kTypeEntrySize;
      WriteBE32(entry + kTypeEntryType, type);
      WriteBE16(entry + kTypeEntryCount, uint16_t(byId.size() - 1));
      // Counted from the start of the type list: the whole list plus the reference entries already
      // written for earlier types.
      WriteBE16(entry + kTypeEntryRefList, uint16_t(typeList.size() + refLists.size()));
      for (const auto& [id, bytes] : byId) {
        uint8_t ref[kRefEntrySize] = {};
        WriteBE16(ref + kRefEntryID, uint16_t(id));
        WriteBE16(ref + kRefEntryName, kNoName);
        // Taken before this resource is appended, so it points at the length word and is relative
        // to the data area. After a first resource of 3 bytes the second starts at 4 + 3 = 7.
        WriteBE24(ref + kRefEntryData, uint32_t(data.size()));
        refLists.insert(refLists.end(), ref, ref + kRefEntrySize);
        uint8_t length[4];
        WriteBE32(length, uint32_t(bytes.size()));
        data.insert(data.end(), length, length + 4);
        data.insert(data.end(), bytes.begin(), bytes.end());
      }
    }
    std::vector<uint8_t> map(kMapFixedSize);
    WriteBE16(map.data() + kMapTypeListOffset, uint16_t(kMapFixedSize));
    // Points just past the reference lists, at the end of the map, since no resource has a name.
    WriteBE16(map.data() + kMapNameListOffset,
              uint16_t(kMapFixedSize + typeList.size() + refLists.size()));
    map.insert(map.end(), typeList.begin(), typeList.end());
    map.insert(map.end(), refLists.begin(), refLists.end());

    std::vector<uint8_t> fork(kDataOffset);
    fork.insert(fork.end(), data.begin(), data.end());
    // Must be read before the map is appended, while the size still marks where the map begins.
    uint32_t mapOffset = uint32_t(fork.size());
    fork.insert(fork.end(), map.begin(), map.end());
    WriteBE32(fork.data() + kHeaderDataOffset, kDataOffset);
    WriteBE32(fork.data() + kHeaderMapOffset, mapOffset);
    WriteBE32(fork.data() + kHeaderDataLength, uint32_t(data.size()));
    WriteBE32(fork.data() + kHeaderMapLength, uint32_t(map.size()));
    // The map begins with a copy of the header, so this has to follow the four header writes
    // above.
    std::copy(fork.begin(), fork.begin() + kHeaderSize, fork.begin() + mapOffset);
    return fork;
  }

 private:
  // Sorted maps make the layout depend only on the contents, not on the order of the Add calls.
  std::map<ResType, std::map<ResID, std::vector<uint8_t>>> mResources;
};

// A 'STR#' as stored: a big-endian count (the number of items unless told otherwise), then the
// items as length-prefixed strings.
inline std::vector<uint8_t> StringListBytes(const std::vector<std::string>& items,
                                            int declaredCount = -1) {
  std::vector<uint8_t> bytes(2);
  // A declared count of 0 or more is used as given, so a test can build a list whose count
  // disagrees with its items.
  WriteBE16(bytes.data(), uint16_t(declaredCount >= 0 ? declaredCount : int(items.size())));
  for (const std::string& item : items) {
    // The prefix is one byte, so items must be at most 255 bytes long.
    bytes.push_back(uint8_t(item.size()));
    bytes.insert(bytes.end(), item.begin(), item.end());
  }
  return bytes;
}

// Opens a built fork as the current resource file; closes it at the end of the scope.
class StOpenFork {
 public:
  explicit StOpenFork(const std::vector<uint8_t>& fork)
      : mBytes(fork), mRefNum(OpenResFileFromMemory(mBytes.data(), mBytes.size())) {}
  ~StOpenFork() {
    // Nothing is closed when opening failed.
    if (mRefNum != kResFileNotOpened) CloseResFile(mRefNum);
  }
  // A copy would close the same file a second time.
  StOpenFork(const StOpenFork&) = delete;
  StOpenFork& operator=(const StOpenFork&) = delete;
  SInt16 RefNum() const { return mRefNum; }

 private:
  // Declared before mRefNum because members are initialized in this order and opening needs the
  // bytes. The copy stays in place for as long as the file is open, whatever happens to the
  // caller's vector.
  std::vector<uint8_t> mBytes;
  SInt16 mRefNum;
};
