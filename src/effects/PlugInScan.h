// The plug-in scan: at start-up every library in the "Plug-ins" folder beside the program, with
// its subfolders, is loaded for the moment its PiPL resources are read. Effect plug-ins ('eFKT')
// are grouped by menu category and handed to an adder that builds the Effects menu; file-format
// plug-ins ('8BIF', 'FXIF') go into the format plug-in table the importers read. Nothing of a
// plug-in runs at scan time: its library is loaded without calling into it.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/toolbox/Files.h"
#include "platform/toolbox/MacTypes.h"

// One PiPL resource as the scan reads it.
struct PiPLRecord {
  bool named = false;
  bool hasEntry = false;
  bool foreign = false;  // a match name of another host ("ADBE...")
  OSType kind = 0;
  OSType fileType = 0;
  FSSpec spec{};
  std::string extension;
  std::array<UInt8, 256> mode{};
  std::array<UInt8, 256> formatFlags{};
  std::string category;
  std::string name;
  std::string matchName;
  std::string entryPoint;  // at most 255 characters
};

struct EffectPlugInRecord {
  std::string name;
  std::string matchName;
  FSSpec spec{};
  std::string entryPoint;
};

// Effects by menu category; categories in byte order.
using EffectCategoryMap = std::map<std::string, std::vector<EffectPlugInRecord>>;

struct FormatPlugInRecord {
  UInt8 canWrite = 0;
  UInt8 canWriteIfRead = 0;
  UInt8 transparency = 0;
  UInt8 canRead = 0;
  OSType kind = 0;
  OSType fileType = 0;
  std::string name;
  std::string matchName;
  FSSpec spec{};
  std::string entryPoint;
  std::string extension;
  SInt32 family = 0;  // 3 for '8BIF', 4 for 'FXIF'
};

enum : SInt32 { kMaxFormatPlugIns = 100 };

// The format plug-ins found, in scan order; rows are never removed.
struct FormatPlugInTable {
  std::vector<FormatPlugInRecord> records;
  const FormatPlugInRecord* FindByFileType(OSType fileType) const;
};
FormatPlugInTable& GetFormatPlugInTable();

// Reads one PiPL resource's properties into `record` (which carries the library's
// specification). Properties whose head or data would pass the resource's end are not read.
void ReadPiPL(const UInt8* data, size_t size, PiPLRecord& record);
// Files the record as an effect of its category or a row of the format table, or ignores it.
void RegisterPiPL(const PiPLRecord& record, EffectCategoryMap& effects, FormatPlugInTable& formats);

// Builds the effect kinds and the Effects menu from the scan's categories.
class PlugInAdder {
 public:
  virtual ~PlugInAdder() = default;
  virtual void BeginCategory(std::string category) = 0;
  virtual void AddEffect(const EffectPlugInRecord& effect) = 0;
};

// What the scan needs of the system: the folder tree, the libraries and their resources, the
// splash window's caption and the Shift key.
class PlugInScanSystem {
 public:
  virtual ~PlugInScanSystem() = default;
  struct Entry {
    std::string name;
    bool folder;
  };
  // The entries of a folder by its full path; false when it cannot be listed.
  virtual bool ListFolder(const std::string& path, std::vector<Entry>& entries) = 0;
  // Loads the library with the system's error boxes suppressed and hands each of its PiPL
  // resources to `pipl`; false when it does not load. The library is freed before it returns.
  virtual bool ReadLibraryPiPLs(const std::string& path,
                                const std::function<void(const UInt8*, size_t)>& pipl) = 0;
  // False once the splash window or its caption is gone.
  virtual bool HasSplashCaption() = 0;
  virtual void SetSplashCaption(const std::string& text) = 0;
  virtual void ForgetSplash() = 0;
  virtual bool IsShiftKeyDown() = 0;
  // A file that is no plug-in may be a brush preset.
  virtual void OfferToBrushPresets(const std::string& path) = 0;
};

// Walks the folder and its subfolders, reads every file in path order (case-insensitively) and
// hands the effects to the adder by category.
void ScanPlugInFolder(const std::string& folder, PlugInAdder& adder, PlugInScanSystem& system,
                      FormatPlugInTable& formats);

// The order of the files of a scan: full paths, compared without regard to case.
bool PlugInPathLess(const std::string& a, const std::string& b);
