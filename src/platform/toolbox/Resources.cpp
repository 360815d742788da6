// Resource files, read whole at open: the fork is copied into memory and its map checked and
// turned into a table, so later calls never look at unchecked bytes. Loading a resource copies its
// bytes into a handle and runs the type's byte-order filter.

#include "platform/toolbox/Resources.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/toolbox/Endian.h"
#include "platform/toolbox/ErrorText.h"
#include "platform/toolbox/Files.h"
#include "platform/toolbox/MacMemory.h"
#include "platform/toolbox/MemoryInternal.h"
#include "platform/toolbox/ResourceFormat.h"

namespace {

// Keeps a chain of open resource forks and hands out their resources as handles. Both open calls
// find the fork with LocateFork and pass its bytes to AddFile, which has ParseFork check them and
// build the entry table before the file joins the chain and becomes current. Lookups go through
// Find, which walks the chain from the current file, and Load, which copies the bytes on first
// use. A loaded handle is linked both ways, by its entry's loaded field and by gLoaded, and the
// two must change together. Outcomes are reported through gResError.
constexpr ResType kStringListType = 0x53545223;  // 'STR#'

// One resource of a file. gLoaded keeps pointers to these entries, so a file's entries vector must
// not grow or be reordered once its resources can be loaded.
struct ResEntry {
  ResType type = 0;
  ResID id = 0;
  UInt8 attributes = 0;
  std::string name;      // empty when unnamed
  UInt32 dataStart = 0;  // offset of the bytes (after their length) in the fork
  UInt32 size = 0;
  Handle loaded = nullptr;
};

// Held by unique_ptr in the chain, so its address stays the same when other files are opened or
// closed.
struct ResFile {
  SInt16 refNum = kResFileNotOpened;
  std::string path;  // empty for a file opened from memory
  std::vector<UInt8> fork;
  std::vector<ResEntry> entries;  // in map order
  std::vector<ResType> types;     // distinct, in map order
};

// The way back from a handle to its resource. It is valid only while the file is in the chain,
// which is why CloseResFile unbinds every loaded handle before it erases the file.
struct LoadedRef {
  ResFile* file;
  ResEntry* entry;
};

// Never destroyed: files still open at exit keep their loaded handles reachable, so a leak check
// that runs after static destructors does not count them.
std::vector<std::unique_ptr<ResFile>>& gChain =
    *new std::vector<std::unique_ptr<ResFile>>;  // newest first
std::unordered_map<Handle, LoadedRef>& gLoaded = *new std::unordered_map<Handle, LoadedRef>;
// The reference number where searches start. With no file open it is kResFileNotOpened, which
// matches no file in the chain, so searches find nothing.
SInt16 gCurrent = kResFileNotOpened;

// The last error and its words. Assigning a code alone clears the words, so ResErrorText never
// explains an error other than the one ResError reports.
struct ResErrorState {
  OSErr code = noErr;
  ErrorText why;
  ResErrorState& operator=(OSErr error) {
    code = error;
    why = ErrorText();
    return *this;
  }
  void Set(OSErr error, const ErrorText& words) {
    code = error;
    // Success drops any words passed in, so text and code stay in step.
    why = error != noErr ? words : ErrorText();
  }
  operator OSErr() const { return code; }
};
ResErrorState gResError;

// A damaged fork: the words go to *why, the code is the one the Toolbox gives for a bad map.
template <class... Args>
OSErr Damaged(ErrorText* why, const char* format, const Args&... args) {
  *why = ErrorText(format, args...);
  return mapReadErr;
}

OSErr SwapStringListCount(Handle h) {
  // Only the leading count is wider than a byte; the strings after it need no swap. Bytes 00 03
  // would read as 768 on a little-endian host without this. A handle too short to hold a count is
  // left alone.
  if (kHostIsLittleEndian && GetHandleSize(h) >= 2) Swap16At(*h);
  return noErr;
}

std::map<ResType, ResourceSwapper>& Swappers() {
  static std::map<ResType, ResourceSwapper> swappers = {{kStringListType, SwapStringListCount}};
  return swappers;
}

// The count fields hold "number minus one" as a signed value: -1 is none, below that is damage.
bool CountFromField(const UInt8* p, UInt32* count, SInt16* raw) {
  *raw = SInt16(ReadBE16(p));
  // 0xFFFF reads as -1 and gives 0, 2 gives 3, and 0x8000 reads as -32768 and is refused. The raw
  // value is already stored by then, for the caller's message.
  if (*raw < -1) return false;
  *count = UInt32(*raw + 1);
  return true;
}

// Checks the whole fork and builds its table. Every offset and count is checked against the
// bytes present before it is followed; a failure puts its words in *why.
OSErr ParseFork(const std::vector<UInt8>& fork, std::vector<ResEntry>* entries,
                std::vector<ResType>* types, ErrorText* why) {
  using namespace rsrc;
  // Offsets and lengths are widened to 64 bits so that the sum of two 32-bit fields cannot wrap
  // round and pass a range check.
  const UInt64 forkLength = fork.size();
  if (forkLength < kHeaderSize)
    return Damaged(why, "resource fork: {} bytes, the header alone needs {}", forkLength,
                   kHeaderSize);
  const UInt8* base = fork.data();
  const UInt64 dataOffset = ReadBE32(base + kHeaderDataOffset);
  const UInt64 mapOffset = ReadBE32(base + kHeaderMapOffset);
  const UInt64 dataLength = ReadBE32(base + kHeaderDataLength);
  const UInt64 mapLength = ReadBE32(base + kHeaderMapLength);

  if (dataOffset + dataLength > forkLength)
    return Damaged(
        why, "resource fork: data area of {} bytes at offset {} runs past the fork's {} bytes",
        dataLength, dataOffset, forkLength);
  if (mapOffset + mapLength > forkLength)
    return Damaged(why, "resource fork: map of {} bytes at offset {} runs past the fork's {} bytes",
                   mapLength, mapOffset, forkLength);
  if (mapLength < kMapFixedSize)
    return Damaged(why, "resource fork: map of {} bytes, at least {} needed", mapLength,
                   kMapFixedSize);
  if (mapOffset < kHeaderSize)
    return Damaged(why, "resource fork: map offset {} inside the {}-byte header", mapOffset,
                   kHeaderSize);
  // An empty data area has no bytes to protect, so its offset may be anything within the fork.
  if (dataLength > 0 && dataOffset < kHeaderSize)
    return Damaged(why, "resource fork: data offset {} inside the {}-byte header", dataOffset,
                   kHeaderSize);
  // Both ranges exclude their end, so areas that merely touch are accepted: data from 16 to 100
  // and a map from 100 to 200 do not overlap.
  if (dataLength > 0 && dataOffset < mapOffset + mapLength && mapOffset < dataOffset + dataLength)
    return Damaged(why, "resource fork: data area at {} to {} overlaps the map at {} to {}",
                   dataOffset, dataOffset + dataLength, mapOffset, mapOffset + mapLength);

  const UInt8* map = base + mapOffset;
  const UInt8* data = base + dataOffset;
  const UInt64 typeList = ReadBE16(map + kMapTypeListOffset);
  const UInt64 nameList = ReadBE16(map + kMapNameListOffset);
  // The two count bytes must be present before CountFromField reads them.
  if (typeList + kTypeListEntries > mapLength)
    return Damaged(why, "resource fork: type list offset {} past the map's {} bytes", typeList,
                   mapLength);
  if (nameList > mapLength)
    return Damaged(why, "resource fork: name list offset {} past the map's {} bytes", nameList,
                   mapLength);

  UInt32 typeCount;
  SInt16 rawCount;
  if (!CountFromField(map + typeList + kTypeListCount, &typeCount, &rawCount))
    return Damaged(why, "resource fork: type count field {}, -1 or above allowed", rawCount);
  // With the type list at 28 and 3 types, the entries end at 28 + 2 + 24 = 54, which must lie
  // within the map.
  if (typeList + kTypeListEntries + UInt64(typeCount) * kTypeEntrySize > mapLength)
    return Damaged(why, "resource fork: {} types at map offset {} run past the map's {} bytes",
                   typeCount, typeList, mapLength);

  // Reference lists of a well-formed map do not share entries, so together they fit in the map;
  // this also bounds the table a damaged map could make us build.
  UInt64 totalRefs = 0;
  // This first pass only adds up the counts, so that the size of the table is known to be
  // reasonable before memory is reserved for it.
  for (UInt32 t = 0; t < typeCount; ++t) {
    const UInt8* typeEntry = map + typeList + kTypeListEntries + t * kTypeEntrySize;
    UInt32 refCount;
    if (!CountFromField(typeEntry + kTypeEntryCount, &refCount, &rawCount))
      return Damaged(why, "resource fork: reference count field {} of type {}, -1 or above allowed",
                     rawCount, TagText(ReadBE32(typeEntry + kTypeEntryType)));
    totalRefs += refCount;
  }
  if (totalRefs * kRefEntrySize > mapLength)
    return Damaged(why, "resource fork: {} references need {} bytes, the map has {}", totalRefs,
                   totalRefs * kRefEntrySize, mapLength);

  // Items of a well-formed fork do not share bytes either, so together they fit in the data area:
  // without this, many references to one large item would hand out far more than the file holds.
  UInt64 totalItemBytes = 0;
  std::vector<ResEntry> table;
  table.reserve(size_t(totalRefs));
  std::vector<ResType> distinct;
  std::unordered_set<ResType> seen;
  for (UInt32 t = 0; t < typeCount; ++t) {
    const UInt8* typeEntry = map + typeList + kTypeListEntries + t * kTypeEntrySize;
    const ResType type = ReadBE32(typeEntry + kTypeEntryType);
    // A type listed twice in the map still appears once in types, while the entries of both
    // listings are kept.
    if (seen.insert(type).second) distinct.push_back(type);
    UInt32 refCount = 0;
    CountFromField(typeEntry + kTypeEntryCount, &refCount, &rawCount);  // checked above
    // The field counts from the type list, not from the map: a type list at 28 and a field of 26
    // put the references at map offset 54.
    const UInt64 refList = typeList + ReadBE16(typeEntry + kTypeEntryRefList);
    if (refList + UInt64(refCount) * kRefEntrySize > mapLength)
      return Damaged(
          why,
          "resource fork: reference list of {} entries of type {} at map offset {} runs past "
          "the map's {} bytes",
          refCount, TagText(type), refList, mapLength);

    for (UInt32 r = 0; r < refCount; ++r) {
      const UInt8* ref = map + refList + r * kRefEntrySize;
      ResEntry entry;
      entry.type = type;
      entry.id = ResID(ReadBE16(ref + kRefEntryID));
      entry.attributes = ref[kRefEntryAttributes];

      const UInt16 nameOffset = ReadBE16(ref + kRefEntryName);
      if (nameOffset != kNoName) {
        const UInt64 name = nameList + nameOffset;
        // Checked in two steps, because the length byte must itself be inside the map before it
        // can say how far the name reaches.
        if (name + 1 > mapLength)
          return Damaged(why,
                         "resource fork: name of {} {} at map offset {} past the map's {} bytes",
                         TagText(type), entry.id, name, mapLength);
        const UInt64 nameLength = map[name];
        if (name + 1 + nameLength > mapLength)
          return Damaged(
              why,
              "resource fork: name of {} {} of {} bytes at map offset {} runs past the map's {} "
              "bytes",
              TagText(type), entry.id, nameLength, name, mapLength);
        entry.name.assign(reinterpret_cast<const char*>(map + name + 1), size_t(nameLength));
      }

      const UInt64 item = ReadBE24(ref + kRefEntryData);
      if (item + kDataLengthSize > dataLength)
        return Damaged(why,
                       "resource fork: data of {} {} at offset {} past the data area's {} bytes",
                       TagText(type), entry.id, item, dataLength);
      const UInt64 itemLength = ReadBE32(data + item);
      // Sizes are passed on as a signed Size, so a length with the top bit set would turn
      // negative.
      if (itemLength > 0x7FFFFFFF)
        return Damaged(why, "resource fork: {} {} of {} bytes, at most {} allowed", TagText(type),
                       entry.id, itemLength, 0x7FFFFFFF);
      if (item + kDataLengthSize + itemLength > dataLength)
        return Damaged(
            why, "resource fork: {} bytes of {} {} at offset {} run past the data area's {} bytes",
            itemLength, TagText(type), entry.id, item, dataLength);
      // The length field counts too, so even empty resources use up 4 bytes each of the data area.
      totalItemBytes += kDataLengthSize + itemLength;
      if (totalItemBytes > dataLength)
        return Damaged(why, "resource fork: items of {} bytes in all, the data area holds {}",
                       totalItemBytes, dataLength);
      // From here on the position is relative to the fork: a data area at 16 and an item at 8 give
      // 28. Load can then copy without looking at the map again.
      entry.dataStart = UInt32(dataOffset + item + kDataLengthSize);
      entry.size = UInt32(itemLength);
      table.push_back(std::move(entry));
    }
  }
  *entries = std::move(table);
  *types = std::move(distinct);
  return noErr;
}

// Where the fork lies in a file of `fileSize` bytes whose last bytes are `tail` (the last
// min(16, fileSize) bytes): after a trailer, the range it names; otherwise the whole file.
OSErr LocateFork(UInt64 fileSize, const UInt8* tail, UInt64 tailSize, UInt64* offset,
                 UInt64* length, ErrorText* why) {
  using namespace rsrc;
  if (tailSize >= kTrailerSize && fileSize >= kTrailerSize) {
    // The tail may be longer than a trailer, as when OpenResFileFromMemory passes its whole
    // buffer, so the trailer is counted back from the end.
    const UInt8* trailer = tail + tailSize - kTrailerSize;
    if (std::memcmp(trailer + kTrailerMagic, kTrailerMagicText, kTrailerMagicSize) == 0) {
      *offset = ReadBE32(trailer + kTrailerForkOffset);
      *length = ReadBE32(trailer + kTrailerForkLength);
      // The fork must end before the trailer starts. In a file of 1000 bytes that leaves 984, so
      // offset 600 with length 384 just fits.
      if (*offset + *length > fileSize - kTrailerSize)
        return Damaged(
            why,
            "resource trailer: fork of {} bytes at offset {} runs past the {} bytes before the "
            "trailer",
            *length, *offset, fileSize - kTrailerSize);
      return noErr;
    }
  }
  *offset = 0;
  *length = fileSize;
  return noErr;
}

SInt16 UnusedRefNum() {
  // Takes the lowest free number, so the number of a closed file can come back for a later one.
  // Callers must not keep a number after closing its file.
  for (SInt16 candidate = 1; candidate < 0x7FFF; ++candidate) {
    bool used = false;
    for (const auto& file : gChain) used = used || file->refNum == candidate;
    if (!used) return candidate;
  }
  return kResFileNotOpened;
}

// Takes over the fork's bytes. The file enters the chain only after it has parsed and got a
// number, so a failure leaves the chain and the current file as they were.
SInt16 AddFile(std::vector<UInt8>&& fork, const std::string& path) {
  std::unique_ptr<ResFile> file;
  try {
    file.reset(new ResFile);
    file->fork = std::move(fork);
    ErrorText why;
    OSErr error = ParseFork(file->fork, &file->entries, &file->types, &why);
    // This also clears an error left by an earlier call, without which the test below could refuse
    // a good fork.
    gResError.Set(error, why);
  } catch (const std::bad_alloc&) {
    gResError = memFullErr;
  }
  if (gResError != noErr) return kResFileNotOpened;
  file->refNum = UnusedRefNum();
  if (file->refNum == kResFileNotOpened) {
    gResError = tmfoErr;
    return kResFileNotOpened;
  }
  file->path = path;
  // The front of the chain is the newest file. Only the unique_ptrs move, so the pointers in
  // gLoaded stay valid.
  gChain.insert(gChain.begin(), std::move(file));
  gCurrent = gChain.front()->refNum;
  return gCurrent;
}

size_t ChainIndex(SInt16 refNum) {
  for (size_t i = 0; i < gChain.size(); ++i)
    if (gChain[i]->refNum == refNum) return i;
  // The chain's size stands for "not found"; callers compare against it before indexing.
  return gChain.size();
}

Handle Load(ResFile& file, ResEntry& entry) {
  // Repeated requests share one handle, so changes made through it are seen by everyone who asks
  // for the resource.
  if (entry.loaded) {
    gResError = noErr;
    return entry.loaded;
  }
  Handle h = NewHandle(Size(entry.size));
  if (!h) {
    gResError = memFullErr;
    return nullptr;
  }
  // An empty resource still gets a handle, but there is nothing to copy.
  if (entry.size) std::memcpy(*h, file.fork.data() + entry.dataStart, entry.size);
  auto swapper = Swappers().find(entry.type);
  if (swapper != Swappers().end()) {
    // The filter runs before the handle is linked to anything, so on failure disposing it is all
    // the cleanup needed.
    OSErr error = swapper->second(h);
    if (error != noErr) {
      DisposeHandle(h);
      gResError = error;
      return nullptr;
    }
  }
  try {
    // This is the step that can throw, so it comes before the resource bit and the entry are set
    // and nothing has to be undone but the handle.
    gLoaded.emplace(h, LoadedRef{&file, &entry});
  } catch (const std::bad_alloc&) {
    DisposeHandle(h);
    gResError = memFullErr;
    return nullptr;
  }
  SetHandleResourceBit(h, true);
  entry.loaded = h;
  gResError = noErr;
  return h;
}

// Starts at the current file and goes on to those opened before it; newer files are skipped. With
// a chain of 3, 2, 1 and file 2 current, it searches 2 and then 1. Within a file the first match
// in map order wins. Load sets the error code for a match.
template <typename Match>
Handle Find(bool currentOnly, Match match) {
  size_t start = ChainIndex(gCurrent);
  // With no current file, start is already the chain's size, and the min keeps end from going past
  // it.
  size_t end = currentOnly ? std::min(start + 1, gChain.size()) : gChain.size();
  for (size_t i = start; i < end; ++i) {
    ResFile& file = *gChain[i];
    for (ResEntry& entry : file.entries)
      if (match(entry)) return Load(file, entry);
  }
  gResError = resNotFound;
  return nullptr;
}

bool SameNameNoCase(const std::string& a, ConstStr255Param b) {
  // b is a Pascal string: its length is in byte 0 and its characters start at 1, hence the b[i +
  // 1] below.
  if (a.size() != b[0]) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    UInt8 ca = UInt8(a[i]), cb = b[i + 1];
    // Only ASCII letters are folded; accented characters must match exactly.
    if (ca >= 'a' && ca <= 'z') ca = UInt8(ca - 'a' + 'A');
    if (cb >= 'a' && cb <= 'z') cb = UInt8(cb - 'a' + 'A');
    if (ca != cb) return false;
  }
  return true;
}

LoadedRef* RefFor(Handle h) {
  auto found = gLoaded.find(h);
  if (found == gLoaded.end()) {
    gResError = resNotFound;
    return nullptr;
  }
  gResError = noErr;
  return &found->second;
}

// Takes a loaded handle out of its file's keeping; the caller owns it afterwards.
void Unbind(Handle h) {
  // The handle must be in gLoaded, since the result is used without a check. Callers establish
  // this with RefFor or take the handle from an entry's loaded field.
  auto found = gLoaded.find(h);
  found->second.entry->loaded = nullptr;
  gLoaded.erase(found);
  SetHandleResourceBit(h, false);
}

}  // namespace

void ForgetDisposedResource(Handle h) {
  // Drops both links but neither disposes the handle nor changes gResError, and ignores handles
  // that are not resources. The entry can then be loaded afresh instead of returning a dead
  // handle.
  auto found = gLoaded.find(h);
  if (found == gLoaded.end()) return;
  found->second.entry->loaded = nullptr;
  gLoaded.erase(found);
}

void RegisterResourceSwapper(ResType type, ResourceSwapper swapper) {
  // A null swapper removes the type's filter, the built-in one for string lists included. Handles
  // already loaded are not filtered again.
  if (swapper)
    Swappers()[type] = swapper;
  else
    Swappers().erase(type);
}

SInt16 OpenResFileFromMemory(const void* bytes, size_t size) {
  if (!bytes && size) {
    gResError = paramErr;
    return kResFileNotOpened;
  }
  const UInt8* file = static_cast<const UInt8*>(bytes);
  UInt64 offset = 0, length = 0;
  ErrorText why;
  gResError.Set(LocateFork(size, file, size, &offset, &length, &why), why);
  if (gResError != noErr) return kResFileNotOpened;
  // ResEntry keeps fork offsets in 32 bits, so a longer fork could not be addressed.
  if (length > 0xFFFFFFFFu) {
    Damaged(&why, "resource file: fork of {} bytes, at most {} allowed", length, 0xFFFFFFFFu);
    gResError.Set(mapReadErr, why);
    return kResFileNotOpened;
  }
  std::vector<UInt8> fork;
  try {
    fork.assign(file + offset, file + offset + length);
  } catch (const std::bad_alloc&) {
    gResError = memFullErr;
    return kResFileNotOpened;
  }
  // The empty path keeps this file out of the sharing test in FSpOpenResFile, so each call opens a
  // file of its own.
  return AddFile(std::move(fork), std::string());
}

SInt16 FSpOpenResFile(const FSSpec* spec, SInt8 permission) {
  char path[256];
  FSSpecToPath(spec, path, sizeof(path));
  // Paths are compared byte for byte. A shared open returns the same number, so one CloseResFile
  // closes it for everyone who opened it.
  for (const auto& open : gChain) {
    if (!open->path.empty() && open->path == path) {  // a second open shares the first
      gCurrent = open->refNum;
      gResError = noErr;
      return gCurrent;
    }
  }

  // Only reading is supported, whatever the permission asks.
  SInt16 refNum = 0;
  OSErr error = FSpOpenDF(spec, fsRdPerm, &refNum);
  if (error != noErr) {
    // A missing file and a bad name are both reported as a missing resource file; other errors
    // pass through unchanged.
    gResError = (error == fnfErr || error == bdNamErr) ? OSErr(resFNotFound) : error;
    return kResFileNotOpened;
  }
  std::vector<UInt8> fork;
  ErrorText why;
  // The reading is a lambda so that each early return still reaches the FSClose below it.
  error = [&]() -> OSErr {
    SInt32 fileSize = 0;
    if (OSErr e = GetEOF(refNum, &fileSize)) return e;
    UInt8 tail[rsrc::kTrailerSize];
    // A file shorter than a trailer is read whole here: 10 bytes give a tail of 10, which
    // LocateFork then treats as having no trailer.
    SInt32 tailSize = fileSize < SInt32(sizeof(tail)) ? fileSize : SInt32(sizeof(tail));
    if (OSErr e = SetFPos(refNum, fsFromStart, fileSize - tailSize)) return e;
    SInt32 count = tailSize;
    if (OSErr e = FSRead(refNum, &count, tail))
      return e == eofErr
                 ? Damaged(&why, "resource file: last {} bytes cut short at {}", tailSize, count)
                 : e;
    UInt64 offset = 0, length = 0;
    if (OSErr e = LocateFork(UInt64(fileSize), tail, UInt64(tailSize), &offset, &length, &why))
      return e;
    try {
      fork.resize(size_t(length));
    } catch (const std::bad_alloc&) {
      return memFullErr;
    }
    // The casts to SInt32 cannot overflow, because LocateFork has kept offset plus length within
    // fileSize, itself an SInt32.
    if (OSErr e = SetFPos(refNum, fsFromStart, SInt32(offset))) return e;
    count = SInt32(length);
    if (OSErr e = FSRead(refNum, &count, fork.data()))
      return e == eofErr
                 ? Damaged(&why, "resource file: fork of {} bytes cut short at {}", length, count)
                 : e;
    return noErr;
  }();
  FSClose(refNum);
  if (error != noErr) {
    gResError.Set(error, why);
    return kResFileNotOpened;
  }
  return AddFile(std::move(fork), path);
}

void CloseResFile(SInt16 refNum) {
  size_t index = ChainIndex(refNum);
  if (index == gChain.size()) {
    gResError = resFNotFound;
    return;
  }
  ResFile& file = *gChain[index];
  for (ResEntry& entry : file.entries) {
    if (Handle h = entry.loaded) {
      // Unbinding first clears the resource bit and both links, so DisposeHandle gets an ordinary
      // handle. Every handle loaded from this file is dead afterwards unless it was detached
      // earlier.
      Unbind(h);
      DisposeHandle(h);
    }
  }
  gChain.erase(gChain.begin() + std::ptrdiff_t(index));
  if (gCurrent == refNum) {
    // The file opened before the closed one takes over, else the newest left.
    if (index < gChain.size())
      gCurrent = gChain[index]->refNum;
    else
      gCurrent = gChain.empty() ? SInt16(kResFileNotOpened) : gChain.front()->refNum;
  }
  gResError = noErr;
}

SInt16 CurResFile() { return gCurrent; }

void UseResFile(SInt16 refNum) {
  // An unknown number leaves the current file unchanged.
  if (ChainIndex(refNum) == gChain.size()) {
    gResError = resFNotFound;
    return;
  }
  gCurrent = refNum;
  gResError = noErr;
}

OSErr ResError() { return gResError; }

// The pointer belongs to gResError, so read or copy the words before calling anything that sets a
// new error.
const char* ResErrorText() { return gResError.why.c_str(); }

Handle GetResource(ResType type, ResID id) {
  return Find(false, [&](const ResEntry& e) { return e.type == type && e.id == id; });
}

Handle Get1Resource(ResType type, ResID id) {
  return Find(true, [&](const ResEntry& e) { return e.type == type && e.id == id; });
}

Handle GetNamedResource(ResType type, ConstStr255Param name) {
  if (!name) {
    gResError = paramErr;
    return nullptr;
  }
  return Find(false,
              [&](const ResEntry& e) { return e.type == type && SameNameNoCase(e.name, name); });
}

void ReleaseResource(Handle resource) {
  // A handle that was detached or did not come from here gets resNotFound and is not disposed.
  if (!resource || !RefFor(resource)) {
    gResError = resNotFound;
    return;
  }
  Unbind(resource);
  DisposeHandle(resource);
  gResError = noErr;
}

void DetachResource(Handle resource) {
  if (!resource || !RefFor(resource)) {
    gResError = resNotFound;
    return;
  }
  // The handle survives and now belongs to the caller, even after the file is closed. The next
  // request for the same resource makes a new copy from the fork.
  Unbind(resource);
  gResError = noErr;
}

void GetResInfo(Handle resource, ResID* id, ResType* type, Str255 name) {
  LoadedRef* ref = resource ? RefFor(resource) : nullptr;
  if (!ref) {
    gResError = resNotFound;
    return;
  }
  if (id) *id = ref->entry->id;
  if (type) *type = ref->entry->type;
  if (name) {
    // The length fits, because ParseFork took the name from a string with a one-byte length.
    name[0] = UInt8(ref->entry->name.size());
    std::memcpy(name + 1, ref->entry->name.data(), ref->entry->name.size());
  }
}

Size GetResourceSizeOnDisk(Handle resource) {
  LoadedRef* ref = resource ? RefFor(resource) : nullptr;
  if (!ref) {
    gResError = resNotFound;
    return -1;
  }
  // This is the length recorded in the fork, which does not follow later resizing of the handle.
  return Size(ref->entry->size);
}

SInt16 Count1Types() {
  size_t index = ChainIndex(gCurrent);
  gResError = noErr;
  // Having no current file counts as zero types, not as an error.
  if (index == gChain.size()) return 0;
  size_t count = gChain[index]->types.size();
  // Capped so that a large count does not turn negative in the signed result.
  return SInt16(count > 0x7FFF ? 0x7FFF : count);
}

void Get1IndType(ResType* type, SInt16 index) {
  if (!type) return;
  *type = 0;
  size_t file = ChainIndex(gCurrent);
  // Indexes start at 1, and the type has already been set to 0 for the case of a bad one.
  if (file == gChain.size() || index < 1 || size_t(index) > gChain[file]->types.size()) {
    gResError = resNotFound;
    return;
  }
  *type = gChain[file]->types[size_t(index - 1)];
  gResError = noErr;
}

SInt16 Count1Resources(ResType type) {
  size_t index = ChainIndex(gCurrent);
  gResError = noErr;
  if (index == gChain.size()) return 0;
  SInt32 count = 0;
  // Counts table entries, so nothing is loaded.
  for (const ResEntry& entry : gChain[index]->entries) count += entry.type == type;
  return SInt16(count > 0x7FFF ? 0x7FFF : count);
}

Handle Get1IndResource(ResType type, SInt16 index) {
  SInt16 seen = 0;
  // The counter moves only on entries of the right type, because && stops before it on others.
  // Index 2 therefore picks the second such entry in map order.
  return Find(true, [&](const ResEntry& e) { return e.type == type && ++seen == index; });
}

void GetIndString(Str255 theString, SInt16 strListID, SInt16 index) {
  if (!theString) return;
  // Set first, so that each early return below leaves an empty string.
  theString[0] = 0;
  Handle list = GetResource(kStringListType, strListID);
  if (!list) return;
  const UInt8* bytes = reinterpret_cast<const UInt8*>(*list);
  const SInt32 size = GetHandleSize(list);
  if (size < 2 || index < 1) return;
  UInt16 count;
  std::memcpy(&count, bytes, 2);  // host order once loaded
  if (index > count) return;
  SInt32 at = 2;
  for (SInt16 i = 1; i < index; ++i) {
    // Each step reads a length byte, which must lie inside the handle. With "ab" and "cde" stored,
    // the first string is at 2 and the second at 2 + 1 + 2 = 5.
    if (at >= size) return;
    at += 1 + bytes[at];
  }
  // The string's last byte must be inside the handle too, so a damaged length gives an empty
  // string instead of a partial one.
  if (at >= size || at + 1 + bytes[at] > size) return;
  // The length byte is copied along with the characters, at most 256 bytes in all, which a Str255
  // holds.
  std::memcpy(theString, bytes + at, size_t(bytes[at]) + 1);
}
