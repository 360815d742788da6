/*
 * Locates a Mac resource fork in two independent steps. One builds the list of candidate companion
 * paths from the file's path and asks the host about each in turn, stopping at the first that is a
 * file. The other takes bytes already in memory, checks the header, then walks the entry
 * descriptors. It writes the fork's position only after the whole table has passed, so a failure
 * leaves the outputs untouched. No state is kept between calls.
 */
#include "platform/toolbox/AppleDouble.h"

#include "platform/toolbox/AppleDoubleFormat.h"
#include "platform/toolbox/Endian.h"
#include "platform/toolbox/FilesHost.h"

namespace {

// Fills in the message and returns the error code together, so a failed check can leave its caller
// in one statement.
template <class... Args>
OSErr Damaged(ErrorText* why, const char* format, const Args&... args) {
  *why = ErrorText(format, args...);
  return mapReadErr;
}

#ifdef _WIN32
constexpr char kNativeSeparator = '\\';
#else
constexpr char kNativeSeparator = '/';
#endif

constexpr char kArchiveFolder[] = "__MACOSX";

}  // namespace

OSErr FindAppleDoubleResourceFork(const UInt8* bytes, size_t size, UInt64* offset, UInt64* length,
                                  ErrorText* why) {
  using namespace appledouble;
  const UInt64 fileSize = size;
  if (fileSize < kHeaderSize)
    return Damaged(why, "AppleDouble file: {} bytes, the header alone needs {}", fileSize,
                   kHeaderSize);
  const UInt32 magic = ReadBE32(bytes + kHeaderMagic);
  if (magic != kMagic)
    return Damaged(why, "AppleDouble file: magic {}, {} expected", HexText(magic, 8),
                   HexText(kMagic, 8));
  const UInt32 version = ReadBE32(bytes + kHeaderVersion);
  if (version != kVersion1 && version != kVersion2)
    return Damaged(why, "AppleDouble file: version {}, {} or {} allowed", HexText(version, 8),
                   HexText(kVersion1, 8), HexText(kVersion2, 8));
  const UInt64 count = ReadBE16(bytes + kHeaderEntryCount);
  // With 2 entries this is 26 + 2 * 12 = 50, the lowest offset at which entry data may start.
  const UInt64 descriptorsEnd = kHeaderSize + count * kEntrySize;
  if (descriptorsEnd > fileSize)
    return Damaged(why,
                   "AppleDouble file: {} entries need {} bytes of descriptors, the file has {}",
                   count, count * kEntrySize, fileSize - kHeaderSize);
  UInt64 forkOffset = 0, forkLength = 0;
  bool seen = false;
  for (UInt64 n = 0; n < count; ++n) {
    const UInt8* entry = bytes + kHeaderSize + n * kEntrySize;
    const UInt32 id = ReadBE32(entry + kEntryID);
    const UInt64 at = ReadBE32(entry + kEntryOffset);
    const UInt64 bytesOf = ReadBE32(entry + kEntryLength);
    const UInt64 number = n + 1;
    if (id == 0)
      return Damaged(why, "AppleDouble file: entry {} has id 0, 1 or above allowed", number);
    // Both values come from 32-bit fields but are added in 64 bits, so the sum cannot wrap past
    // the check.
    if (at + bytesOf > fileSize)
      return Damaged(why,
                     "AppleDouble file: entry {} (id {}) of {} bytes at offset {} runs past the "
                     "file's {} bytes",
                     number, id, bytesOf, at, fileSize);
    // An empty entry has no bytes to overlap the descriptors, so its offset may be below their
    // end.
    if (bytesOf > 0 && at < descriptorsEnd)
      return Damaged(why,
                     "AppleDouble file: entry {} (id {}) at offset {} inside the {} bytes of the "
                     "header and descriptors",
                     number, id, at, descriptorsEnd);
    if (id != kResourceForkID) continue;
    // A flag is used because a first fork of length 0 must count too.
    if (seen) return Damaged(why, "AppleDouble file: entry {} is a second resource fork", number);
    seen = true;
    forkOffset = at;
    forkLength = bytesOf;
  }
  *offset = forkLength > 0 ? forkOffset : 0;
  *length = forkLength;
  return noErr;
}

std::vector<std::string> AppleDoubleCompanionPaths(const std::string& path) {
  std::vector<std::string> places;
  const size_t slash = path.find_last_of("\\/");
  const std::string fileName = slash == std::string::npos ? path : path.substr(slash + 1);
  // A path that is empty or ends in a separator names no file and has no companion.
  if (fileName.empty()) return places;
  const std::string name = "._" + fileName;
  const std::string sep(1, slash == std::string::npos ? kNativeSeparator : path[slash]);
  if (slash == std::string::npos) {
    places.push_back(name);
    places.push_back(kArchiveFolder + sep + name);
    return places;
  }
  const std::string folder = path.substr(0, slash);
  places.push_back(folder + sep + name);
  // The archive's own folder may be any of the folders above: below it, "__MACOSX" repeats the
  // folders between it and the file.
  for (size_t cut = folder.size();;) {
    // For "/a/f" this gives "/a/__MACOSX/._f", then with cut at 0 "/__MACOSX/a/._f". The text from
    // cut on keeps its leading separator.
    places.push_back(folder.substr(0, cut) + sep + kArchiveFolder + folder.substr(cut) + sep +
                     name);
    // Stops before cut - 1 would wrap and search the whole folder again without end.
    if (cut == 0) break;
    const size_t up = folder.find_last_of("\\/", cut - 1);
    if (up == std::string::npos) break;
    cut = up;
  }
  return places;
}

std::string FindAppleDoubleCompanion(const std::string& path) {
  for (const std::string& place : AppleDoubleCompanionPaths(path))
    if (HostGetPathKind(place.c_str()) == HostPathKind::file) return place;
  return std::string();
}
