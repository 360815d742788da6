// File specifications hold the whole native path; the data fork is the file itself, read and
// written through C stdio without its buffer: each refnum keeps one block of its own, so that the
// many small reads and writes of a stream file (and the seeks back to patch a size) cost one
// system call per block. stdio's buffer cannot do this: the seek before every call empties it.
// Refnums index a table of open files.
//
// Type and creator come from the name, so nothing outside the file has to be kept:
//
//   name                         type        creator
//   ends with " Prefs"           0x00707266  'ZTRP'
//   .cpj                         'cpr '      'ZTRP'
//   .mov .mp4 .m4v .mxf          'MooV'      '????'   (the last three read through FFmpeg)
//   .avi                         'VfW '      '????'
//   .cin .dpx                    'SDPX'      '????'
//   .omf                         'OMFI'      '????'
//   .img                         'EIDI'      '????'
//   .pct .pict                   'PICT'      '????'
//   .jpg .jpeg                   'JPEG'      '????'
//   .tif .tiff                   'TIFF'      '????'
//   .bmp                         'BMPf'      '????'
//   .png                         'PNGf'      '????'
//   .tga                         'TPIC'      '????'
//   .psd                         '8BPS'      '????'
//   .txt .lut                    'TEXT'      '????'
//   .cnf                         'CniF'      '????'
//   .8bco                        '8BCO'      'ZTRP'
//   .8bck                        '8BCK'      'ZTRP'
//   .8blt                        '8BLT'      'ZTRP'
//   .8bsc                        '8BSC'      'ZTRP'
//   .diff                        'Diff'      'ZTRP'
//   .levl                        'Levl'      'ZTRP'
//   .mtd                         'mtd '      'ZTRP'
//   .spl                         'spl '      'ZTRP'
//   .mbs                         'MBST'      'ZTRP'
//   .bsh                         'bsh '      'ZTRP'
//   .brs                         'brs '      'ZTRP'
//   .sbw                         'sbw '      'ZTRP'
//   an extension registered      its type    '????'
//   anything else                '????'      '????'
//
// Extensions compare without regard to case; the " Prefs" ending is exact. FSpCreate records no
// type or creator: they follow from the name given.

#include "platform/toolbox/Files.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "platform/toolbox/FilesHost.h"

namespace {

constexpr OSType kUnknownType = 0x3F3F3F3F;       // '????'
constexpr OSType kProgramCreator = 0x5A545250;    // 'ZTRP'
constexpr OSType kPrefsType = 0x00707266;         // a zero byte, then "prf"
constexpr OSType kProjectType = 0x63707220;       // 'cpr '
constexpr OSType kSwatchType = 0x3842434F;        // '8BCO', the colour palette's swatch files
constexpr OSType kKernelType = 0x3842434B;        // '8BCK', the custom kernel's files
constexpr OSType kArbitraryMapType = 0x38424C54;  // '8BLT', the lookup table's arbitrary maps
constexpr OSType kCurveType = 0x38425343;         // '8BSC', the lookup table's curves
constexpr OSType kDifferenceType = 0x44696666;    // 'Diff', the difference matte's settings
constexpr OSType kLevelsType = 0x4C65766C;        // 'Levl', the levels dialog's settings
constexpr OSType kTrackerType = 0x6D746420;       // 'mtd ', the motion tracker palette's files
constexpr OSType kSplineType = 0x73706C20;        // 'spl ', the rotospline palette's files
constexpr OSType kMotionBlurType = 0x4D425354;    // 'MBST', a layer's motion-blur settings
constexpr OSType kBrushSetType = 0x62736820;      // 'bsh ', the brushes palette's brush sets
constexpr OSType kBrushStrokesType = 0x62727320;  // 'brs ', recorded brush strokes
constexpr OSType kSubWindowType = 0x73627720;     // 'sbw ', the crop window's rectangles
constexpr int kMaxOpenFiles = 512;
constexpr SInt32 kBlockSize = 64 * 1024;  // reads and writes at least this long bypass the block

struct ExtensionType {
  const char* extension;  // lower case, with the dot
  OSType type;
};

const ExtensionType kExtensionTypes[] = {
    {".cpj", kProjectType},   {".mov", 0x4D6F6F56},         {".avi", 0x56665720},
    {".cin", 0x53445058},     {".dpx", 0x53445058},         {".omf", 0x4F4D4649},
    {".img", 0x45494449},     {".pct", 0x50494354},         {".pict", 0x50494354},
    {".jpg", 0x4A504547},     {".jpeg", 0x4A504547},        {".tif", 0x54494646},
    {".tiff", 0x54494646},    {".bmp", 0x424D5066},         {".png", 0x504E4766},
    {".tga", 0x54504943},     {".psd", 0x38425053},         {".txt", 0x54455854},
    {".8bco", 0x3842434F},    {".lut", 0x54455854},         {".cnf", 0x436E6946},
    {".8bck", kKernelType},   {".8blt", kArbitraryMapType}, {".diff", kDifferenceType},
    {".8bsc", kCurveType},    {".mtd", kTrackerType},       {".spl", kSplineType},
    {".bsh", kBrushSetType},  {".levl", kLevelsType},       {".brs", kBrushStrokesType},
    {".sbw", kSubWindowType}, {".mbs", kMotionBlurType},    {".mp4", 0x4D6F6F56},
    {".m4v", 0x4D6F6F56},     {".mxf", 0x4D6F6F56},
};

// The block holds the file's bytes [blockStart, blockStart + blockLength), newer than the file's
// own where dirty. The end is asked of the file again where it counts (GetEOF, SetFPos, a read
// past the end known), so that another refnum's or program's writes show.
struct OpenFile {
  std::FILE* file = nullptr;
  bool writable = false;
  SInt32 mark = 0;
  SInt32 eof = 0;
  std::vector<UInt8> block;  // kBlockSize once used
  SInt32 blockStart = 0;
  SInt32 blockLength = 0;
  SInt32 dirtyFrom = 0, dirtyTo = 0;  // within the block; equal when clean
  std::string path;
  // Open under another refnum too: then every call goes to the file as it is (no block kept
  // between calls, the end asked again), so that each refnum sees the other's bytes.
  bool shared = false;
};

std::mutex gFilesMutex;
SInt32 gWritesBeforeFailure = -1;  // -1: no failure set
OSErr gWriteFailure = noErr;
SInt32 gWriteCount = 0;            // FSWrite calls that had bytes to write
SInt32 gHostWriteCount = 0;        // writes handed to the system
std::vector<OpenFile> gOpenFiles;  // refnum n is slot n - 1

OpenFile* FileFor(SInt16 refNum) {
  if (refNum < 1 || refNum > SInt16(gOpenFiles.size())) return nullptr;
  OpenFile& entry = gOpenFiles[size_t(refNum - 1)];
  return entry.file ? &entry : nullptr;
}

// The C string of a specification; false when the name cannot be a path (empty, or a zero byte
// inside it, which C calls would silently cut).
bool SpecPath(const FSSpec* spec, std::string* path) {
  if (!spec) return false;
  unsigned length = spec->name[0];
  if (length == 0) return false;
  const char* chars = reinterpret_cast<const char*>(spec->name + 1);
  if (std::memchr(chars, 0, length)) return false;
  path->assign(chars, length);
  return true;
}

const char* LeafName(const char* path) {
  const char* leaf = path;
  for (const char* p = path; *p; ++p)
    if (*p == '/' || *p == '\\') leaf = p + 1;
  return leaf;
}

bool EqualNoCase(const char* a, const char* b) {
  for (; *a && *b; ++a, ++b) {
    char ca = (*a >= 'A' && *a <= 'Z') ? char(*a - 'A' + 'a') : *a;
    if (ca != *b) return false;
  }
  return *a == *b;
}

OSErr ErrorFromErrno(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
      return fnfErr;
    case EACCES:
    case EPERM:
    case EROFS:
      return permErr;
    case EMFILE:
    case ENFILE:
      return tmfoErr;
    case ENOSPC:
    case EFBIG:  // beyond the largest file the system (or the process's limit) allows
      return dskFulErr;
    case ENAMETOOLONG:
      return bdNamErr;
    default:
      return ioErr;
  }
}

// The cause of a failed stdio call made with errno cleared first; ioErr when it left none.
OSErr LastCause() { return errno != 0 ? ErrorFromErrno(errno) : OSErr(ioErr); }

// Writes `count` bytes at `offset` straight to the file. The seek writes out stdio's buffer, so an
// earlier write's failure (a full disk) shows there, with its cause.
OSErr PutAt(std::FILE* file, SInt32 offset, const void* bytes, SInt32 count) {
  ++gHostWriteCount;
  errno = 0;
  if (std::fseek(file, offset, SEEK_SET) != 0) return LastCause();
  if (std::fwrite(bytes, 1, size_t(count), file) == size_t(count)) return noErr;
  return LastCause();
}

// Reads up to `count` bytes at `offset` straight from the file; -1 on failure.
SInt32 GetAt(std::FILE* file, SInt32 offset, void* bytes, SInt32 count) {
  if (std::fseek(file, offset, SEEK_SET) != 0) return -1;
  size_t got = std::fread(bytes, 1, size_t(count), file);
  if (got < size_t(count) && std::ferror(file)) {
    std::clearerr(file);
    return -1;
  }
  std::clearerr(file);
  return SInt32(got);
}

// Puts the block's newer bytes into the file; the block stays valid.
OSErr FlushBlock(OpenFile* entry) {
  if (entry->dirtyFrom == entry->dirtyTo) return noErr;
  OSErr err = PutAt(entry->file, entry->blockStart + entry->dirtyFrom,
                    entry->block.data() + entry->dirtyFrom, entry->dirtyTo - entry->dirtyFrom);
  entry->dirtyFrom = entry->dirtyTo = 0;
  return err;
}

// Flushes the block and empties it.
OSErr DropBlock(OpenFile* entry) {
  OSErr err = FlushBlock(entry);
  entry->blockStart = entry->blockLength = 0;
  return err;
}

// The end as the file has it now (another refnum or program may have moved it), or further where
// this refnum's block holds bytes not written yet.
void RefreshEOFNow(OpenFile* entry) {
  if (std::fseek(entry->file, 0, SEEK_END) != 0) return;
  const long end = std::ftell(entry->file);
  if (end < 0 || end > 0x7FFFFFFFL) return;
  SInt32 eof = SInt32(end);
  if (entry->dirtyFrom != entry->dirtyTo) eof = std::max(eof, entry->blockStart + entry->dirtyTo);
  entry->eof = eof;
}

void RefreshEOF(OpenFile* entry) {
  if (entry->shared) RefreshEOFNow(entry);
}

bool InBlock(const OpenFile* entry, SInt32 offset) {
  return entry->blockLength > 0 && offset >= entry->blockStart &&
         offset < entry->blockStart + entry->blockLength;
}

}  // namespace

bool FindFolderEntry(const char* folder, const char* name, char* longName, size_t capacity,
                     bool* isFolder) {
  if (!folder || !name || !longName || capacity == 0 || !name[0]) return false;
  bool dir = false;
  std::string found = HostFindFolderEntry(folder, name, &dir);
  if (found.empty() || found.size() + 1 > capacity) return false;
  std::memcpy(longName, found.c_str(), found.size() + 1);
  if (isFolder) *isFolder = dir;
  return true;
}

#ifndef _WIN32
#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

// An exact match first; otherwise the first entry equal without regard to ASCII case, as Windows
// would match it.
std::string HostFindFolderEntry(const std::string& folder, const char* name, bool* isFolder) {
  std::string base = folder.empty() ? std::string(".") : folder;
  if (base.back() != '/') base += '/';
  std::string found;
  if (HostGetPathKind((base + name).c_str()) != HostPathKind::missing) {
    found = name;
  } else if (DIR* dir = opendir(base.c_str())) {
    while (dirent* entry = readdir(dir)) {
      if (strcasecmp(entry->d_name, name) == 0) {
        found = entry->d_name;
        break;
      }
    }
    closedir(dir);
  }
  if (!found.empty())
    *isFolder = HostGetPathKind((base + found).c_str()) == HostPathKind::directory;
  return found;
}

HostPathKind HostGetPathKind(const char* path) {
  struct stat info;
  if (stat(path, &info) != 0) return HostPathKind::missing;
  return S_ISDIR(info.st_mode) ? HostPathKind::directory : HostPathKind::file;
}

bool HostIsHidden(const char* path) { return LeafName(path)[0] == '.'; }

bool HostSetFileSize(std::FILE* file, SInt32 size) { return ftruncate(fileno(file), size) == 0; }

bool HostCreateFolder(const char* path) { return mkdir(path, 0777) == 0; }

bool HostSyncFile(std::FILE* file) { return fsync(fileno(file)) == 0; }

std::string HostProgramPath() {
  std::vector<char> path(256);
  for (;;) {
    const ssize_t n = readlink("/proc/self/exe", path.data(), path.size());
    if (n < 0) return std::string();
    if (size_t(n) < path.size()) return std::string(path.data(), size_t(n));
    path.resize(path.size() * 2);
  }
}
#endif

OSErr FSMakeFSSpec(SInt16 vRefNum, SInt32 dirID, ConstStr255Param fileName, FSSpec* spec) {
  if (!spec || !fileName) return paramErr;
  std::memset(spec, 0, sizeof(*spec));
  std::memcpy(spec->name, fileName, size_t(fileName[0]) + 1);
  std::string path;
  if (!SpecPath(spec, &path)) return bdNamErr;
  return HostGetPathKind(path.c_str()) == HostPathKind::missing ? fnfErr : noErr;
}

OSErr FSMakeFSSpecFromPath(const char* path, FSSpec* spec) {
  if (!spec || !path) return paramErr;
  size_t length = std::strlen(path);
  if (length == 0 || length > 255) {
    std::memset(spec, 0, sizeof(*spec));
    return bdNamErr;
  }
  Str255 name;
  name[0] = UInt8(length);
  std::memcpy(name + 1, path, length);
  return FSMakeFSSpec(0, 0, name, spec);
}

void FSSpecToPath(const FSSpec* spec, char* path, size_t capacity) {
  if (!path || capacity == 0) return;
  size_t length = spec ? spec->name[0] : 0;
  if (length > capacity - 1) length = capacity - 1;
  if (length) std::memcpy(path, spec->name + 1, length);
  path[length] = 0;
}

namespace {
// Extensions that the program learns at run time (format plug-ins), after the fixed table.
struct RegisteredType {
  std::string extension;
  OSType type;
};
std::vector<RegisteredType>& RegisteredTypes() {
  static std::vector<RegisteredType> types;
  return types;
}
}  // namespace

void RegisterExtensionType(const char* extension, OSType type) {
  if (extension == nullptr || extension[0] != '.' || extension[1] == 0) return;
  for (RegisteredType& entry : RegisteredTypes())
    if (EqualNoCase(extension, entry.extension.c_str())) return;  // the first one stands
  RegisteredTypes().push_back({extension, type});
}

OSType FileTypeForExtension(const char* path) {
  if (!path) return kUnknownType;
  const char* leaf = LeafName(path);
  static const char kPrefsEnding[] = " Prefs";
  size_t leafLength = std::strlen(leaf), endingLength = sizeof(kPrefsEnding) - 1;
  if (leafLength >= endingLength &&
      std::strcmp(leaf + leafLength - endingLength, kPrefsEnding) == 0)
    return kPrefsType;
  const char* dot = std::strrchr(leaf, '.');
  if (!dot) return kUnknownType;
  for (const ExtensionType& entry : kExtensionTypes)
    if (EqualNoCase(dot, entry.extension)) return entry.type;
  for (const RegisteredType& entry : RegisteredTypes())
    if (EqualNoCase(dot, entry.extension.c_str())) return entry.type;
  return kUnknownType;
}

OSErr FSpGetFInfo(const FSSpec* spec, FInfo* info) {
  if (!info) return paramErr;
  std::string path;
  if (!SpecPath(spec, &path)) return bdNamErr;
  if (HostGetPathKind(path.c_str()) != HostPathKind::file) return fnfErr;
  std::memset(info, 0, sizeof(*info));
  info->fdType = FileTypeForExtension(path.c_str());
  info->fdCreator =
      (info->fdType == kProjectType || info->fdType == kPrefsType || info->fdType == kSwatchType ||
       info->fdType == kKernelType || info->fdType == kDifferenceType ||
       info->fdType == kLevelsType || info->fdType == kCurveType || info->fdType == kTrackerType ||
       info->fdType == kSplineType || info->fdType == kBrushSetType ||
       info->fdType == kBrushStrokesType || info->fdType == kSubWindowType ||
       info->fdType == kMotionBlurType)
          ? kProgramCreator
          : kUnknownType;
  if (HostIsHidden(path.c_str())) info->fdFlags = kIsInvisible;
  return noErr;
}

OSErr FSpCreate(const FSSpec* spec, OSType creator, OSType fileType, SInt16 scriptTag) {
  std::string path;
  if (!SpecPath(spec, &path)) return bdNamErr;
  if (HostGetPathKind(path.c_str()) != HostPathKind::missing) return dupFNErr;
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return ErrorFromErrno(errno);
  return std::fclose(file) == 0 ? noErr : ioErr;
}

OSErr FSpDirCreate(const FSSpec* spec, SInt16 scriptTag, SInt32* createdDirID) {
  (void)scriptTag;
  if (createdDirID) *createdDirID = 0;
  std::string path;
  if (!SpecPath(spec, &path)) return bdNamErr;
  if (HostGetPathKind(path.c_str()) != HostPathKind::missing) return dupFNErr;
  return HostCreateFolder(path.c_str()) ? OSErr(noErr) : ErrorFromErrno(errno);
}

OSErr FSpDelete(const FSSpec* spec) {
  std::string path;
  if (!SpecPath(spec, &path)) return bdNamErr;
  HostPathKind kind = HostGetPathKind(path.c_str());
  if (kind == HostPathKind::missing) return fnfErr;
  if (std::remove(path.c_str()) != 0)
    return kind == HostPathKind::directory ? OSErr(fBsyErr) : ErrorFromErrno(errno);
  return noErr;
}

OSErr FSpOpenDF(const FSSpec* spec, SInt8 permission, SInt16* refNum) {
  if (!refNum) return paramErr;
  *refNum = 0;
  std::string path;
  if (!SpecPath(spec, &path)) return bdNamErr;
  HostPathKind kind = HostGetPathKind(path.c_str());
  if (kind == HostPathKind::missing) return fnfErr;
  if (kind == HostPathKind::directory) return paramErr;  // folders have no data fork
  if (permission < fsCurPerm || permission > fsRdWrPerm) return paramErr;

  bool writable = permission != fsRdPerm;
  std::FILE* file = std::fopen(path.c_str(), writable ? "r+b" : "rb");
  if (!file && permission == fsCurPerm) {  // the most the file allows
    writable = false;
    file = std::fopen(path.c_str(), "rb");
  }
  if (!file) return ErrorFromErrno(errno);
  std::setvbuf(file, nullptr, _IONBF, 0);  // the refnum's block buffers instead
  long end = std::fseek(file, 0, SEEK_END) == 0 ? std::ftell(file) : -1;
  if (end < 0 || end > 0x7FFFFFFFL) {
    std::fclose(file);
    return ioErr;
  }

  std::lock_guard<std::mutex> lock(gFilesMutex);
  size_t slot = 0;
  while (slot < gOpenFiles.size() && gOpenFiles[slot].file) ++slot;
  if (slot >= size_t(kMaxOpenFiles)) {
    std::fclose(file);
    return tmfoErr;
  }
  if (slot == gOpenFiles.size()) gOpenFiles.emplace_back();
  gOpenFiles[slot] = OpenFile{};
  gOpenFiles[slot].file = file;
  gOpenFiles[slot].writable = writable;
  gOpenFiles[slot].eof = SInt32(end);
  gOpenFiles[slot].path = path;
  for (size_t i = 0; i < gOpenFiles.size(); ++i) {
    if (i == slot || !gOpenFiles[i].file || gOpenFiles[i].path != path) continue;
    if (DropBlock(&gOpenFiles[i]) != noErr) continue;  // reported by that refnum's close
    gOpenFiles[i].shared = gOpenFiles[slot].shared = true;
  }
  *refNum = SInt16(slot + 1);
  return noErr;
}

OSErr FSRead(SInt16 refNum, SInt32* count, void* buffer) {
  if (!count) return paramErr;
  std::lock_guard<std::mutex> lock(gFilesMutex);
  OpenFile* entry = FileFor(refNum);
  if (!entry) {
    *count = 0;
    return rfNumErr;
  }
  SInt32 wanted = *count;
  *count = 0;
  if (wanted < 0 || (wanted > 0 && !buffer)) return paramErr;
  if (wanted == 0) return noErr;
  if (entry->shared) {  // the other refnum may have written since
    if (OSErr err = DropBlock(entry)) return err;
    RefreshEOF(entry);
  }
  SInt32 left = entry->mark < entry->eof ? std::min(wanted, entry->eof - entry->mark) : 0;
  auto* out = static_cast<UInt8*>(buffer);
  OSErr err = noErr;
  while (left > 0) {
    if (InBlock(entry, entry->mark)) {
      SInt32 at = entry->mark - entry->blockStart;
      SInt32 n = std::min(left, entry->blockLength - at);
      std::memcpy(out, entry->block.data() + at, size_t(n));
      out += n;
      left -= n;
      entry->mark += n;
      *count += n;
      continue;
    }
    if ((err = DropBlock(entry)) != noErr) break;
    if (left >= kBlockSize) {  // long reads go straight into the caller's buffer
      SInt32 got = GetAt(entry->file, entry->mark, out, left);
      if (got < 0) err = ioErr;
      if (got > 0) {
        entry->mark += got;
        *count += got;
      }
      break;
    }
    entry->block.resize(size_t(kBlockSize));
    SInt32 got = GetAt(entry->file, entry->mark, entry->block.data(), kBlockSize);
    if (got <= 0) {
      if (got < 0) err = ioErr;
      break;
    }
    entry->blockStart = entry->mark;
    entry->blockLength = got;
  }
  if (err != noErr) return err;
  return *count == wanted ? OSErr(noErr) : OSErr(eofErr);
}

void SetFileWriteFailureForTesting(SInt32 writesBefore, OSErr error) {
  std::lock_guard<std::mutex> lock(gFilesMutex);
  gWritesBeforeFailure = error == noErr ? -1 : writesBefore;
  gWriteFailure = error;
}

SInt32 CountFileWritesForTesting() {
  std::lock_guard<std::mutex> lock(gFilesMutex);
  return gWriteCount;
}

SInt32 CountHostFileWritesForTesting() {
  std::lock_guard<std::mutex> lock(gFilesMutex);
  return gHostWriteCount;
}

OSErr FSWrite(SInt16 refNum, SInt32* count, const void* buffer) {
  if (!count) return paramErr;
  std::lock_guard<std::mutex> lock(gFilesMutex);
  OpenFile* entry = FileFor(refNum);
  if (!entry) {
    *count = 0;
    return rfNumErr;
  }
  SInt32 wanted = *count;
  *count = 0;
  if (!entry->writable) return wrPermErr;
  if (wanted < 0 || (wanted > 0 && !buffer)) return paramErr;
  if (wanted == 0) return noErr;
  ++gWriteCount;
  if (gWritesBeforeFailure >= 0 && gWritesBeforeFailure-- == 0) return gWriteFailure;
  if (SInt64(entry->mark) + wanted > 0x7FFFFFFF) return dskFulErr;
  const SInt32 at = entry->mark, end = at + wanted;
  const SInt32 blockEnd = entry->blockStart + entry->blockLength;
  const bool fits = entry->blockLength > 0 && at >= entry->blockStart && at <= blockEnd &&
                    end <= entry->blockStart + kBlockSize;
  if (!fits) {
    const bool overlaps = entry->blockLength > 0 && at < blockEnd && end > entry->blockStart;
    const bool behind = entry->blockLength > 0 && end <= entry->blockStart;
    if (wanted >= kBlockSize || behind) {
      // Long, or behind the block (a size patched at its object's start): straight to the file,
      // and the block stays unless the bytes land on it.
      OSErr err = overlaps ? DropBlock(entry) : OSErr(noErr);
      if (err == noErr) err = PutAt(entry->file, at, buffer, wanted);
      if (err != noErr) return err;
      entry->mark = end;
      if (end > entry->eof) entry->eof = end;
      *count = wanted;
      return noErr;
    }
    if (OSErr err = DropBlock(entry)) return err;
    entry->block.resize(size_t(kBlockSize));
    entry->blockStart = at;
  }
  const SInt32 from = at - entry->blockStart, to = end - entry->blockStart;
  std::memcpy(entry->block.data() + from, buffer, size_t(wanted));
  if (to > entry->blockLength) entry->blockLength = to;
  if (entry->dirtyFrom == entry->dirtyTo) {
    entry->dirtyFrom = from;
    entry->dirtyTo = to;
  } else {
    entry->dirtyFrom = std::min(entry->dirtyFrom, from);
    entry->dirtyTo = std::max(entry->dirtyTo, to);
  }
  entry->mark = end;
  if (end > entry->eof) entry->eof = end;
  *count = wanted;
  return entry->shared ? DropBlock(entry) : OSErr(noErr);  // the other refnum reads the file
}

OSErr SetFPos(SInt16 refNum, UInt16 posMode, SInt32 posOffset) {
  std::lock_guard<std::mutex> lock(gFilesMutex);
  OpenFile* entry = FileFor(refNum);
  if (!entry) return rfNumErr;
  RefreshEOF(entry);
  const SInt32 eof = entry->eof;
  SInt64 base;
  switch (posMode) {
    case 0:  // at the mark: no move
      return noErr;
    case fsFromStart:
      base = 0;
      break;
    case fsFromLEOF:
      base = eof;
      break;
    case fsFromMark:
      base = entry->mark;
      break;
    default:
      return paramErr;
  }
  SInt64 target = base + posOffset;
  if (target < 0) return posErr;  // the mark stays where it was
  if (target > eof) {
    entry->mark = eof;
    return eofErr;
  }
  entry->mark = SInt32(target);
  return noErr;
}

OSErr GetFPos(SInt16 refNum, SInt32* filePos) {
  if (!filePos) return paramErr;
  std::lock_guard<std::mutex> lock(gFilesMutex);
  OpenFile* entry = FileFor(refNum);
  if (!entry) return rfNumErr;
  *filePos = entry->mark;
  return noErr;
}

OSErr GetEOF(SInt16 refNum, SInt32* logEOF) {
  if (!logEOF) return paramErr;
  std::lock_guard<std::mutex> lock(gFilesMutex);
  OpenFile* entry = FileFor(refNum);
  if (!entry) return rfNumErr;
  RefreshEOF(entry);
  *logEOF = entry->eof;
  return noErr;
}

OSErr SetEOF(SInt16 refNum, SInt32 logEOF) {
  std::lock_guard<std::mutex> lock(gFilesMutex);
  OpenFile* entry = FileFor(refNum);
  if (!entry) return rfNumErr;
  if (!entry->writable) return wrPermErr;
  if (logEOF < 0) return paramErr;
  if (OSErr err = DropBlock(entry)) return err;
  errno = 0;
  if (std::fflush(entry->file) != 0) return LastCause();
  if (!HostSetFileSize(entry->file, logEOF)) return ErrorFromErrno(errno);
  entry->eof = logEOF;
  if (entry->mark > logEOF) entry->mark = logEOF;
  return noErr;
}

OSErr FSClose(SInt16 refNum) {
  std::lock_guard<std::mutex> lock(gFilesMutex);
  OpenFile* entry = FileFor(refNum);
  if (!entry) return rfNumErr;
  OSErr err = FlushBlock(entry);
  errno = 0;
  int result = std::fclose(entry->file);
  const std::string path = entry->path;
  *entry = OpenFile{};
  OpenFile* last = nullptr;
  int others = 0;
  for (OpenFile& other : gOpenFiles)
    if (other.file && other.path == path) {
      last = &other;
      ++others;
    }
  if (others == 1) {
    last->shared = false;
    RefreshEOFNow(last);
  }
  if (err != noErr) return err;
  // The close writes out stdio's buffer: a full disk shows here with its own cause.
  return result == 0 ? OSErr(noErr) : LastCause();
}

OSErr FSFlushFile(SInt16 refNum) {
  std::lock_guard<std::mutex> lock(gFilesMutex);
  OpenFile* entry = FileFor(refNum);
  if (!entry) return rfNumErr;
  if (!entry->writable) return wrPermErr;
  if (OSErr err = FlushBlock(entry)) return err;
  errno = 0;
  if (std::fflush(entry->file) != 0 || !HostSyncFile(entry->file)) return LastCause();
  return noErr;
}
