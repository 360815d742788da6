/*
 * Writes and reads resource forks in memory, and finds, extracts or replaces a fork appended to a
 * program file. A fork is a header, a block of length-prefixed data, and a map with a type list,
 * reference lists and names, all numbers big-endian. The writer sorts the resources and builds
 * data, references and names in one pass, so their offsets agree; the reader checks each offset
 * against the map or data bounds before following it. An appended fork is followed by a trailer
 * giving its start and length, and the trailer is looked for at the very end of the file.
 */
#include "tools/rescomp/ResourceFork.h"

#include <algorithm>
#include <cstring>

namespace rescomp {

namespace {

using Bytes = std::vector<uint8_t>;

constexpr char kTrailerMagic[8] = {'V', 'I', 'S', 'T', 'R', 'S', 'R', 'C'};
constexpr uint32_t kMapHeaderSize = 28;
constexpr uint32_t kTypeEntrySize = 8;
constexpr uint32_t kReferenceSize = 12;
// Marks a resource without a name, so a real name can never start at this offset.
constexpr uint32_t kNoName = 0xFFFF;

// Overwrites bytes that must already exist, most significant first; Append grows the buffer and
// then uses it.
void Put(Bytes& out, size_t at, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out[at + i] = uint8_t(value >> (8 * (bytes - 1 - i)));
}

void Append(Bytes& out, uint32_t value, int bytes) {
  out.resize(out.size() + bytes);
  Put(out, out.size() - bytes, value, bytes);
}

[[noreturn]] void Fail(const std::string& fileName, const std::string& message) {
  throw Error(fileName + ": " + message);
}

// Does no bounds check of its own, so callers must first make sure that `bytes` bytes exist at
// `at`.
uint32_t Get(const Bytes& in, size_t at, int bytes) {
  uint32_t value = 0;
  for (int i = 0; i < bytes; ++i) value = value << 8 | in[at + i];
  return value;
}

}  // namespace

Bytes WriteResourceFork(std::vector<Resource> resources) {
  // Sorting brings each type's resources together, which the type list needs, and puts duplicates
  // side by side for the check below. Ids compare as signed numbers, so negative ones come first.
  std::sort(resources.begin(), resources.end(), [](const Resource& a, const Resource& b) {
    return a.type != b.type ? a.type < b.type : a.id < b.id;
  });
  for (size_t i = 1; i < resources.size(); ++i) {
    if (resources[i].type == resources[i - 1].type && resources[i].id == resources[i - 1].id)
      throw Error("duplicate resource " + DescribeResource(resources[i].type, resources[i].id));
  }

  std::vector<size_t> firstOfType;
  for (size_t i = 0; i < resources.size(); ++i) {
    if (i == 0 || resources[i].type != resources[i - 1].type) firstOfType.push_back(i);
  }
  const size_t typeCount = firstOfType.size();
  // Offsets to reference lists count from the type list, which opens with a 2-byte type count.
  // With 2 types and 3 resources the references start at 2 + 16 = 18, and the names at 28 + 18 +
  // 36 = 82 from the start of the map.
  const size_t referencesAt = 2 + kTypeEntrySize * typeCount;  // from the type list
  const size_t nameListAt = kMapHeaderSize + referencesAt + kReferenceSize * resources.size();
  // The map stores this offset in 16 bits. The reference lists lie before the names, so their
  // offsets fit as well.
  if (nameListAt > 0xFFFF) throw Error("too many resources for one resource map");

  Bytes data;
  Bytes names;
  Bytes references;
  // References are appended in sorted order, so the reference of resource i sits at i *
  // kReferenceSize; the type list below depends on that.
  for (const Resource& resource : resources) {
    // Only the start of a resource must fit in 24 bits; the last one may run past 16 MB. The limit
    // also keeps the attribute byte zero when the offset is written as 4 bytes.
    if (data.size() > 0xFFFFFF)
      throw Error("resource data over 16 MB, beyond a resource map's 24-bit offsets");
    if (resource.data.size() > 0xFFFFFFFFu - 4)
      throw Error("resource " + DescribeResource(resource.type, resource.id) + " is too large");
    Append(references, uint16_t(resource.id), 2);
    if (resource.hasName) {
      if (resource.name.size() > 255)
        throw Error("name of resource " + DescribeResource(resource.type, resource.id) +
                    " is over 255 bytes");
      if (names.size() >= kNoName)
        throw Error("resource names over 64 KB, beyond a resource map's 16-bit offsets");
      Append(references, uint32_t(names.size()), 2);
      names.push_back(uint8_t(resource.name.size()));
      names.insert(names.end(), resource.name.begin(), resource.name.end());
    } else {
      Append(references, kNoName, 2);
    }
    Append(references, uint32_t(data.size()), 4);  // attributes 0, then the 24-bit offset
    Append(references, 0, 4);
    // The reference's offset points at this length, not at the first data byte.
    Append(data, uint32_t(resource.data.size()), 4);
    data.insert(data.end(), resource.data.begin(), resource.data.end());
  }

  // Summed in 64 bits so that the size check cannot be fooled by wrapping.
  const uint64_t mapOffset = uint64_t(kForkDataOffset) + data.size();
  const uint64_t mapLength = nameListAt + names.size();
  if (mapOffset + mapLength > 0xFFFFFFFFu) throw Error("resource file over 4 GB");

  Bytes fork(kForkDataOffset, 0);
  Put(fork, 0, kForkDataOffset, 4);
  Put(fork, 4, uint32_t(mapOffset), 4);
  Put(fork, 8, uint32_t(data.size()), 4);
  Put(fork, 12, uint32_t(mapLength), 4);
  fork.insert(fork.end(), data.begin(), data.end());

  fork.insert(fork.end(), fork.begin(), fork.begin() + 16);
  Append(fork, 0, 4);  // next map
  Append(fork, 0, 2);  // file reference
  Append(fork, 0, 2);  // attributes
  Append(fork, kMapHeaderSize, 2);
  Append(fork, uint32_t(nameListAt), 2);
  Append(fork, uint32_t(typeCount - 1), 2);  // 0xFFFF when there are none
  for (size_t t = 0; t < typeCount; ++t) {
    const size_t first = firstOfType[t];
    const size_t end = t + 1 < typeCount ? firstOfType[t + 1] : resources.size();
    Append(fork, resources[first].type, 4);
    // Counts are stored less one: a type with 3 resources stores 2.
    Append(fork, uint32_t(end - first - 1), 2);
    Append(fork, uint32_t(referencesAt + kReferenceSize * first), 2);
  }
  fork.insert(fork.end(), references.begin(), references.end());
  fork.insert(fork.end(), names.begin(), names.end());
  return fork;
}

// Reads the fork into resources in map order, with no `origin`, and throws at the first
// inconsistency.
std::vector<Resource> ReadResourceFork(const Bytes& fork, const std::string& fileName) {
  const auto fail = [&](const std::string& message) { Fail(fileName, message); };
  const uint64_t size = fork.size();
  if (size < 16) fail("too short for a resource file (" + std::to_string(size) + " bytes)");
  // The fields are 32 bits wide but held in 64, so the sums in the checks below cannot wrap.
  const uint64_t dataOffset = Get(fork, 0, 4);
  const uint64_t mapOffset = Get(fork, 4, 4);
  const uint64_t dataLength = Get(fork, 8, 4);
  const uint64_t mapLength = Get(fork, 12, 4);
  if (dataOffset < 16 || dataOffset + dataLength > size)
    fail("resource data at " + std::to_string(dataOffset) + ", " + std::to_string(dataLength) +
         " bytes, is outside the file of " + std::to_string(size) + " bytes");
  if (mapOffset < 16 || mapOffset + mapLength > size)
    fail("resource map at " + std::to_string(mapOffset) + ", " + std::to_string(mapLength) +
         " bytes, is outside the file of " + std::to_string(size) + " bytes");
  // Room for the map header and the type count, which the next reads take without further checks.
  if (mapLength < kMapHeaderSize + 2)
    fail("resource map of " + std::to_string(mapLength) + " bytes is too short");

  // The map's first 24 bytes, the header copy and three fields after it, are not looked at.
  const uint64_t typeListAt = Get(fork, mapOffset + 24, 2);
  const uint64_t nameListAt = Get(fork, mapOffset + 26, 2);
  if (typeListAt + 2 > mapLength)
    fail("type list offset " + std::to_string(typeListAt) + " is outside the resource map");
  if (nameListAt > mapLength)
    fail("name list offset " + std::to_string(nameListAt) + " is outside the resource map");
  const uint64_t typeList = mapOffset + typeListAt;
  // The count is stored less one, so 0xFFFF wraps to 0 types, as written for an empty fork.
  const uint64_t typeCount = (Get(fork, typeList, 2) + 1) & 0xFFFF;
  if (typeListAt + 2 + kTypeEntrySize * typeCount > mapLength)
    fail(std::to_string(typeCount) + " types do not fit in the resource map");

  // Our writer never shares references or data between resources; refusing overlap also keeps a
  // hostile map from multiplying a small file into a huge read.
  const uint64_t referenceRoom =
      (mapLength - typeListAt - 2 - kTypeEntrySize * typeCount) / kReferenceSize;
  uint64_t dataRead = 0;
  std::vector<Resource> resources;
  for (uint64_t t = 0; t < typeCount; ++t) {
    const uint64_t entry = typeList + 2 + kTypeEntrySize * t;
    const uint32_t type = Get(fork, entry, 4);
    // Not masked as the type count is: a listed type has at least one reference, and 0xFFFF means
    // 65536.
    const uint64_t count = Get(fork, entry + 4, 2) + 1;
    const uint64_t referencesAt = Get(fork, entry + 6, 2);
    if (typeListAt + referencesAt + kReferenceSize * count > mapLength)
      fail("the references of type " + QuoteType(type) + " do not fit in the resource map");
    // More references in total than whole entries fit after the type list means that some lists
    // share bytes.
    if (resources.size() + count > referenceRoom)
      fail("reference lists overlap in the resource map");
    for (uint64_t r = 0; r < count; ++r) {
      const uint64_t reference = typeList + referencesAt + kReferenceSize * r;
      Resource resource;
      resource.type = type;
      // The cast restores the sign: 0xFFFF is id -1.
      resource.id = int16_t(Get(fork, reference, 2));
      const std::string what = "resource " + DescribeResource(type, resource.id);
      const uint64_t nameAt = Get(fork, reference + 2, 2);
      if (nameAt != kNoName) {
        const uint64_t name = mapOffset + nameListAt + nameAt;
        // The first test proves that the length byte lies inside the map, so the second may read
        // it.
        if (nameListAt + nameAt + 1 > mapLength || nameListAt + nameAt + 1 + fork[name] > mapLength)
          fail("name of " + what + " is outside the resource map");
        resource.hasName = true;
        resource.name.assign(reinterpret_cast<const char*>(fork.data()) + name + 1, fork[name]);
      }
      // Skips the id, the name offset and the attribute byte, 2 + 2 + 1 bytes; the last 4 bytes of
      // the reference are not read.
      const uint64_t at = Get(fork, reference + 5, 3);
      if (at + 4 > dataLength)
        fail("data of " + what + " at " + std::to_string(at) + " is outside the resource data");
      const uint64_t length = Get(fork, dataOffset + at, 4);
      if (at + 4 + length > dataLength)
        fail(what + " of " + std::to_string(length) + " bytes at " + std::to_string(at) +
             " runs past the resource data");
      // The 4 length bytes count too, so even empty resources cannot share one place without end.
      dataRead += 4 + length;
      if (dataRead > dataLength) fail("resource data of " + what + " overlaps another resource's");
      const auto begin = fork.begin() + ptrdiff_t(dataOffset + at + 4);
      resource.data.assign(begin, begin + ptrdiff_t(length));
      // Compares with all resources read so far, because a type could appear in more than one
      // entry of the type list.
      for (const Resource& existing : resources) {
        if (existing.type == type && existing.id == resource.id) fail("duplicate " + what);
      }
      resources.push_back(std::move(resource));
    }
  }
  return resources;
}

// False means no trailer was found; a trailer whose numbers do not fit the file throws instead.
// `offset` and `length` are set only on true.
bool FindAppendedFork(const Bytes& file, const std::string& fileName, size_t& offset,
                      size_t& length) {
  if (file.size() < kTrailerSize) return false;
  const size_t trailer = file.size() - kTrailerSize;
  if (std::memcmp(file.data() + trailer, kTrailerMagic, sizeof kTrailerMagic) != 0) return false;
  const uint64_t at = Get(file, trailer + 8, 4);
  const uint64_t count = Get(file, trailer + 12, 4);
  // The fork must end exactly where the trailer starts, which also keeps both numbers inside the
  // file.
  if (at + count != trailer)
    throw Error(fileName + ": the resource trailer gives a fork at " + std::to_string(at) + " of " +
                std::to_string(count) + " bytes, but the trailer is at " + std::to_string(trailer));
  offset = size_t(at);
  length = size_t(count);
  return true;
}

// A file without a trailer is taken to be a fork itself and returned whole.
Bytes ForkOfFile(const Bytes& file, const std::string& fileName) {
  size_t offset, length;
  if (!FindAppendedFork(file, fileName, offset, length)) return file;
  return Bytes(file.begin() + ptrdiff_t(offset), file.begin() + ptrdiff_t(offset + length));
}

Bytes AppendFork(const Bytes& program, const std::string& programName, const Bytes& fork) {
  size_t oldOffset, oldLength;
  // Cuts the program where the earlier fork began, so appending again does not stack forks.
  const size_t keep =
      FindAppendedFork(program, programName, oldOffset, oldLength) ? oldOffset : program.size();
  if (uint64_t(keep) + fork.size() > 0xFFFFFFFFu)
    throw Error(programName + ": too large for a resource trailer's 32-bit offsets");
  Bytes out(program.begin(), program.begin() + ptrdiff_t(keep));
  out.insert(out.end(), fork.begin(), fork.end());
  out.insert(out.end(), kTrailerMagic, kTrailerMagic + sizeof kTrailerMagic);
  // For a program of 1000 bytes and a fork of 200, the trailer holds 1000 and 200 and starts at
  // 1200, the sum that FindAppendedFork checks.
  Append(out, uint32_t(keep), 4);
  Append(out, uint32_t(fork.size()), 4);
  return out;
}

}  // namespace rescomp
