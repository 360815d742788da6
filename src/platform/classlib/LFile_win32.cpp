// Windows' rename refuses to replace an existing file; MoveFileEx does it in one step.

#include <windows.h>

#include "platform/classlib/LFile.h"

OSErr ReplaceFileWith(const FSSpec& target, const FSSpec& source) {
  char from[256], to[256];
  FSSpecToPath(&source, from, sizeof from);
  FSSpecToPath(&target, to, sizeof to);
  if (from[0] == 0 || to[0] == 0) return bdNamErr;
  if (OSErr injected = TakeFileReplaceFailureForTesting()) return injected;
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
