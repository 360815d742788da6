// The drive list of the disk panel: the system's fixed and RAM drives.
#include <windows.h>

#include <cstring>

#include "app/prefs/PreferencesDialog.h"

namespace {
constexpr size_t kMaxDrives = 20;
}

std::vector<std::string> ListFixedDriveRootsFromSystem() {
  std::vector<std::string> roots;
  char buffer[1025] = {};
  const DWORD length = GetLogicalDriveStringsA(1024, buffer);
  if (length == 0 || length > 1024) return roots;
  for (const char* p = buffer; *p != 0 && roots.size() < kMaxDrives; p += std::strlen(p) + 1) {
    const UINT type = GetDriveTypeA(p);
    if (type == DRIVE_FIXED || type == DRIVE_RAMDISK) roots.emplace_back(p);
  }
  return roots;
}
