// Windows answers for the file layer: attributes through GetFileAttributesA, size through the C
// runtime's descriptor call.

#include <io.h>
#include <windows.h>

#include <cerrno>
#include <cstring>

#include "platform/toolbox/FilesHost.h"

HostPathKind HostGetPathKind(const char* path) {
  DWORD attributes = GetFileAttributesA(path);
  if (attributes == INVALID_FILE_ATTRIBUTES) return HostPathKind::missing;
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? HostPathKind::directory : HostPathKind::file;
}

bool HostIsHidden(const char* path) {
  DWORD attributes = GetFileAttributesA(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_HIDDEN) != 0;
}

std::string HostFindFolderEntry(const std::string& folder, const char* name, bool* isFolder) {
  std::string pattern = folder;
  if (!pattern.empty() && pattern.back() != '\\' && pattern.back() != '/') pattern += '\\';
  pattern += name;
  // A wildcard in the name would match some other entry.
  if (std::strpbrk(name, "*?")) return std::string();
  WIN32_FIND_DATAA data;
  HANDLE find = FindFirstFileA(pattern.c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return std::string();
  FindClose(find);
  *isFolder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  return data.cFileName;
}

bool HostSetFileSize(std::FILE* file, SInt32 size) { return _chsize_s(_fileno(file), size) == 0; }

bool HostCreateFolder(const char* path) { return CreateDirectoryA(path, nullptr) != 0; }

bool HostSyncFile(std::FILE* file) {
  const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
  if (handle != INVALID_HANDLE_VALUE && FlushFileBuffers(handle)) return true;
  const DWORD error = GetLastError();
  errno = error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL ? ENOSPC
          : error == ERROR_ACCESS_DENIED                              ? EACCES
                                                                      : EIO;
  return false;
}
