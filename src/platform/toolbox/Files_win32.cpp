// Windows answers for the file layer: attributes through GetFileAttributesA, size through the C
// runtime's descriptor call.

#include <io.h>
#include <windows.h>

#include <cerrno>
#include <cstring>
#include <string>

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

std::string HostProgramPath() {
  std::wstring wide(260, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, &wide[0], DWORD(wide.size()));
    if (n == 0) return std::string();
    // A full buffer may hold a cut path: it is read again into a larger one.
    if (n < wide.size()) {
      wide.resize(n);
      break;
    }
    if (wide.size() >= 32768) return std::string();
    wide.resize(wide.size() * 2);
  }
  // Every path has a UTF-8 form; another code page may lack a character, which then counts.
  const bool utf8 = GetACP() == CP_UTF8;
  BOOL approximated = FALSE;
  BOOL* const lossy = utf8 ? nullptr : &approximated;
  const DWORD flags = utf8 ? 0 : WC_NO_BEST_FIT_CHARS;
  const int bytes =
      WideCharToMultiByte(CP_ACP, flags, wide.data(), int(wide.size()), nullptr, 0, nullptr, lossy);
  if (bytes <= 0 || approximated) return std::string();
  std::string path(size_t(bytes), '\0');
  WideCharToMultiByte(CP_ACP, flags, wide.data(), int(wide.size()), &path[0], bytes, nullptr,
                      lossy);
  return approximated ? std::string() : path;
}
