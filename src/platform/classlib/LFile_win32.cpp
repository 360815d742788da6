// Windows' rename refuses to replace an existing file; MoveFileEx does it in one step.

#include <windows.h>

#include <vector>

#include "platform/classlib/LFile.h"

namespace {

// The access list of `from` onto `to` (its owner is the one who saves, as for any new file). A
// file system without security descriptors has none to carry.
void CarrySecurity(const char* from, const char* to) {
  const SECURITY_INFORMATION kinds = DACL_SECURITY_INFORMATION;
  DWORD needed = 0;
  GetFileSecurityA(from, kinds, nullptr, 0, &needed);
  if (needed == 0) return;
  std::vector<BYTE> descriptor(needed);
  if (!GetFileSecurityA(from, kinds, descriptor.data(), needed, &needed)) return;
  SetFileSecurityA(to, kinds, descriptor.data());
}

}  // namespace

OSErr ReplaceFileWith(const FSSpec& target, const FSSpec& source) {
  char from[256], to[256];
  FSSpecToPath(&source, from, sizeof from);
  FSSpecToPath(&target, to, sizeof to);
  if (from[0] == 0 || to[0] == 0) return bdNamErr;
  if (OSErr injected = TakeFileReplaceFailureForTesting()) return injected;
  // A read-only file is refused (the move would replace it); a file replaced keeps its access
  // list: the new file takes the old one's first.
  const DWORD attributes = GetFileAttributesA(to);
  if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    if (attributes & FILE_ATTRIBUTE_READONLY) return permErr;
    CarrySecurity(to, from);
  }
  if (MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return noErr;
  switch (GetLastError()) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      return fnfErr;
    case ERROR_ACCESS_DENIED:
      return permErr;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return fBsyErr;
    default:
      return ioErr;
  }
}
