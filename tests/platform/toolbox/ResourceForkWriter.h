// A minimal writer of the classic resource-fork layout, for tests of the reader. It records where
// it put each part so that tests can damage exactly one field.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/toolbox/Endian.h"
#include "platform/toolbox/MacTypes.h"
#include "platform/toolbox/ResourceFormat.h"

struct TestResource {
  ResType type;
  ResID id;
  std::vector<uint8_t> bytes;
  std::string name;  // empty: unnamed
};

struct ForkLayout {
  uint32_t dataOffset = 0;  // from the fork start
  uint32_t mapOffset = 0;
  uint32_t typeList = 0;  // absolute offsets of the map's parts
  uint32_t nameList = 0;
  std::vector<uint32_t> typeEntries;  // absolute offset of each type entry
  std::vector<uint32_t> refEntries;   // absolute offset of each reference entry, in map order
};

inline std::vector<uint8_t> BuildFork(const std::vector<TestResource>& resources,
                                      ForkLayout* layout = nullptr) {
  using namespace rsrc;
  // Types in order of first appearance, each with its resources in the given order.
  std::vector<ResType> types;
  std::vector<std::vector<const TestResource*>> byType;
  for (const TestResource& r : resources) {
    size_t t = 0;
    while (t < types.size() && types[t] != r.type) ++t;
    if (t == types.size()) {
      types.push_back(r.type);
      byType.emplace_back();
    }
    byType[t].push_back(&r);
  }

  ForkLayout out;
  out.dataOffset = 256;  // header plus the classic reserved space
  std::vector<uint8_t> data;
  std::vector<uint32_t> dataOffsets;
  std::vector<uint8_t> names;
  std::vector<uint16_t> nameOffsets;
  std::vector<const TestResource*> ordered;
  for (auto& list : byType)
    for (const TestResource* r : list) {
      ordered.push_back(r);
      dataOffsets.push_back(uint32_t(data.size()));
      uint8_t length[4];
      WriteBE32(length, uint32_t(r->bytes.size()));
      data.insert(data.end(), length, length + 4);
      data.insert(data.end(), r->bytes.begin(), r->bytes.end());
      if (r->name.empty()) {
        nameOffsets.push_back(kNoName);
      } else {
        nameOffsets.push_back(uint16_t(names.size()));
        names.push_back(uint8_t(r->name.size()));
        names.insert(names.end(), r->name.begin(), r->name.end());
      }
    }

  out.mapOffset = out.dataOffset + uint32_t(data.size());
  const uint32_t typeListRel = kMapFixedSize;
  const uint32_t refListsRel =
      typeListRel + kTypeListEntries + uint32_t(types.size()) * kTypeEntrySize;
  const uint32_t nameListRel = refListsRel + uint32_t(ordered.size()) * kRefEntrySize;
  std::vector<uint8_t> map(nameListRel + names.size(), 0);
  WriteBE16(&map[kMapTypeListOffset], uint16_t(typeListRel));
  WriteBE16(&map[kMapNameListOffset], uint16_t(nameListRel));
  WriteBE16(&map[typeListRel], uint16_t(types.size() - 1));
  out.typeList = out.mapOffset + typeListRel;
  out.nameList = out.mapOffset + nameListRel;
  size_t refIndex = 0;
  for (size_t t = 0; t < types.size(); ++t) {
    uint32_t entry = typeListRel + kTypeListEntries + uint32_t(t) * kTypeEntrySize;
    out.typeEntries.push_back(out.mapOffset + entry);
    WriteBE32(&map[entry + kTypeEntryType], types[t]);
    WriteBE16(&map[entry + kTypeEntryCount], uint16_t(byType[t].size() - 1));
    WriteBE16(&map[entry + kTypeEntryRefList],
              uint16_t(refListsRel + refIndex * kRefEntrySize - typeListRel));
    for (size_t r = 0; r < byType[t].size(); ++r, ++refIndex) {
      uint32_t ref = refListsRel + uint32_t(refIndex) * kRefEntrySize;
      out.refEntries.push_back(out.mapOffset + ref);
      WriteBE16(&map[ref + kRefEntryID], uint16_t(ordered[refIndex]->id));
      WriteBE16(&map[ref + kRefEntryName], nameOffsets[refIndex]);
      WriteBE24(&map[ref + kRefEntryData], dataOffsets[refIndex]);
    }
  }
  std::copy(names.begin(), names.end(), map.begin() + nameListRel);

  std::vector<uint8_t> fork(out.dataOffset, 0);
  WriteBE32(&fork[kHeaderDataOffset], out.dataOffset);
  WriteBE32(&fork[kHeaderMapOffset], out.mapOffset);
  WriteBE32(&fork[kHeaderDataLength], uint32_t(data.size()));
  WriteBE32(&fork[kHeaderMapLength], uint32_t(map.size()));
  std::copy(fork.begin(), fork.begin() + kHeaderSize, map.begin());  // the header copy
  fork.insert(fork.end(), data.begin(), data.end());
  fork.insert(fork.end(), map.begin(), map.end());
  if (layout) *layout = out;
  return fork;
}

// `program` followed by the fork and the trailer that locates it.
inline std::vector<uint8_t> AppendFork(std::vector<uint8_t> program,
                                       const std::vector<uint8_t>& fork) {
  using namespace rsrc;
  uint32_t offset = uint32_t(program.size());
  program.insert(program.end(), fork.begin(), fork.end());
  uint8_t trailer[kTrailerSize];
  std::memcpy(trailer + kTrailerMagic, kTrailerMagicText, kTrailerMagicSize);
  WriteBE32(trailer + kTrailerForkOffset, offset);
  WriteBE32(trailer + kTrailerForkLength, uint32_t(fork.size()));
  program.insert(program.end(), trailer, trailer + kTrailerSize);
  return program;
}

// A 'STR#' body: big-endian count, then length-prefixed items.
inline std::vector<uint8_t> StringList(const std::vector<std::string>& items) {
  std::vector<uint8_t> bytes(2);
  WriteBE16(bytes.data(), uint16_t(items.size()));
  for (const std::string& s : items) {
    bytes.push_back(uint8_t(s.size()));
    bytes.insert(bytes.end(), s.begin(), s.end());
  }
  return bytes;
}
