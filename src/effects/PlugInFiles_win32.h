// The scan's folder listing and library reading on Windows; the splash window, the Shift key and
// the brush presets are the application's.
#pragma once

#include "effects/PlugInScan.h"

class Win32PlugInFiles : public PlugInScanSystem {
 public:
  bool ListFolder(const std::string& path, std::vector<Entry>& entries) override;
  bool ReadLibraryPiPLs(const std::string& path,
                        const std::function<void(const UInt8*, size_t)>& pipl) override;
};
