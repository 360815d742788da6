// Windows answers for the file layer: attributes through GetFileAttributesA, size through the C
// runtime's descriptor call.

#include <io.h>
#include <windows.h>

#include "FilesHost.h"

HostPathKind HostGetPathKind(const char* path) {
  DWORD attributes = GetFileAttributesA(path);
  if (attributes == INVALID_FILE_ATTRIBUTES) return HostPathKind::missing;
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? HostPathKind::directory : HostPathKind::file;
}

bool HostIsHidden(const char* path) {
  DWORD attributes = GetFileAttributesA(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_HIDDEN) != 0;
}

bool HostSetFileSize(std::FILE* file, SInt32 size) {
  return _chsize_s(_fileno(file), size) == 0;
}
