#include "WindowUtilities_win32.h"

#include <cstring>
#include <string>

#include "LException.h"
#include "MacMemory.h"

void ReadResourceRect(Handle h, Rect* out) {
  if (h == nullptr || *h == nullptr || out == nullptr || GetHandleSize(h) < 10) return;
  const auto* b = reinterpret_cast<const UInt8*>(*h) + 2;
  auto at = [&](int i) { return SInt16(UInt16((b[i * 2] << 8) | b[i * 2 + 1])); };
  *out = Rect{at(0), at(1), at(2), at(3)};
}

OSErr GetCacheFolder(const FSSpec* scratch, ConstStr255Param fileName, OSType kind, FSSpec* out) {
  std::string path(reinterpret_cast<const char*>(scratch->name + 1), scratch->name[0]);
  size_t slash = path.find_last_of('\\');
  path = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  std::string name(reinterpret_cast<const char*>(fileName + 1), fileName[0]);
  if (kind == FourCC("cche")) {
    path += "VistrelCache";
    CreateDirectoryA(path.c_str(), nullptr);  // an existing folder is fine; other failures show below
    path += "\\" + name;
  } else if (kind == FourCC("temp")) {
    path += name;
  } else {
    ThrowLException(kGenericError);
  }
  return FSMakeFSSpecFromPath(path.c_str(), out);
}

// The destination is replaced by the move itself, never deleted beforehand: a move that fails
// (missing source, full disk) leaves the file that was there.
OSErr RenameFileSpec(const FSSpec* source, const FSSpec* destination) {
  char from[256], to[256];
  FSSpecToPath(source, from, sizeof(from));
  FSSpecToPath(destination, to, sizeof(to));
  if (!MoveFileExA(from, to, MOVEFILE_COPY_ALLOWED | MOVEFILE_WRITE_THROUGH | MOVEFILE_REPLACE_EXISTING))
    return ioErr;
  return noErr;
}

UInt32 GetFileSpecSize(const FSSpec* file) {
  char path[256];
  FSSpecToPath(file, path, sizeof(path));
  HANDLE handle = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return 0;
  DWORD size = GetFileSize(handle, nullptr);
  CloseHandle(handle);
  return size == INVALID_FILE_SIZE ? 0 : UInt32(size);
}

bool FileSpecNameEquals(const FSSpec* a, const FSSpec* b) {
  return a->name[0] == b->name[0] && std::memcmp(a->name + 1, b->name + 1, a->name[0]) == 0;
}

void ToolboxSleep(UInt32 milliseconds, bool alertable) { SleepEx(milliseconds, alertable ? TRUE : FALSE); }
