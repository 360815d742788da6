// The FX-brush catalogue: the presets found under the "Plug-ins" folder, filed by the folder
// that holds them, each with a 35 x 35 thumbnail. The brushes palette shows one folder at a time
// (the current folder, chosen in the folder pop-up that lists the names GetFolderName gives, as
// FillFolderMenu does for a menu) and loads a preset into the engine when its thumbnail is
// clicked. Failures are LException: -1 for a bad index,
// a missing folder or record, the folder limit or a preset that does not load; 'nilP' for a
// missing menu or thumbnail.
#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <string>

#include "graphics/GraphicPort.h"
#include "platform/toolbox/MacTypes.h"

class LMenu;

// One preset. A copy owns the thumbnail; copying an owner is refused (-1), so each port has
// one owner, the catalogue's record.
class FXBrushRecord {
 public:
  explicit FXBrushRecord(const FSSpec& spec);
  FXBrushRecord(const FXBrushRecord& other);
  FXBrushRecord& operator=(const FXBrushRecord&) = delete;
  ~FXBrushRecord();

  // Loads the preset into the engine and draws its sample over white; a preset without a
  // feather type gets "edge" (1), as the palette shows and selects it.
  void LoadThumbnail();

  FSSpec spec;
  GrPortPtr thumbnail;
  bool ownsThumbnail = false;
};

struct FXBrushFolderKey {
  SInt16 volume;
  SInt32 directory;
  Str255 folderPath;  // the preset's path up to and including its last backslash
};
// Volume, then directory id, then the folder paths alphabetically (ASCII letters without regard
// to case; byte order breaks ties so that distinct paths stay distinct).
struct FXBrushFolderKeyLess {
  bool operator()(const FXBrushFolderKey& a, const FXBrushFolderKey& b) const;
};

class FXBrushDirDbase {
 public:
  static constexpr int32_t kMaxFolders = 3333;

  FXBrushDirDbase() = default;
  FXBrushDirDbase(const FXBrushDirDbase&) = delete;
  FXBrushDirDbase& operator=(const FXBrushDirDbase&) = delete;

  // The folder a preset must lie in (the "Plug-ins" folder, ending with its backslash), and the
  // program folder GetSaveFolder falls back to. Empty (the default) admits any preset path.
  void SetPlugInsFolder(const std::string& plugInsFolder) { mPlugInsFolder = plugInsFolder; }
  void SetProgramFolder(const std::string& programFolder) { mProgramFolder = programFolder; }

  // Files the preset under its folder; the folder stays even when its thumbnail fails.
  void AddBrushFile(const FSSpec* preset);
  void RemoveBrushFile(const FSSpec* preset);
  void FillFolderMenu(LMenu* menu) const;
  // The name FillFolderMenu gives folder index (its last path component); -1 out of range.
  void GetFolderName(int32_t index, Str255 out) const;
  void SetCurrentFolder(int32_t index);
  int32_t GetCurrentFolder() const { return mCurrentFolder; }
  int32_t GetFolderCount() const { return int32_t(mFolders.size()); }
  int32_t GetCurrentFolderCount() const;
  void GetBrushSpec(int32_t n, FSSpec* out) const;
  void GetThumbnail(GrPortPtr* out, int32_t n) const;
  void SelectBrush(int32_t n);
  void ReloadThumbnail(int32_t n);
  void GetSelectedSpec(FSSpec* out) const { *out = mSelectedSpec; }
  // Where a new preset goes: the current folder when it holds a preset, else "FX Brushes" in
  // "Plug-ins" beside the program (both made when missing). folderPath may be null.
  void GetSaveFolder(SInt16* volume, SInt32* directory, StringPtr folderPath) const;
  void Clear();

 private:
  using FolderList = std::list<FXBrushRecord>;
  using Folders = std::map<FXBrushFolderKey, FolderList, FXBrushFolderKeyLess>;
  Folders::iterator CurrentFolder();
  Folders::const_iterator CurrentFolder() const;
  FXBrushRecord& Record(int32_t n);

  Folders mFolders;
  int32_t mCurrentFolder = 0;
  FSSpec mSelectedSpec{};
  std::string mPlugInsFolder;
  std::string mProgramFolder;
};

// The program's one catalogue.
FXBrushDirDbase& GetFXBrushCatalogue();
int32_t FolderIndexFromMenuItem(int32_t item);  // 1-based item to folder index
// For the plug-in scan: a file without a PiPL resource that reads as a preset is catalogued.
// False when it is no preset or could not be filed.
bool RegisterFXBrushFile(const FSSpec* preset);
// Loads the catalogue's selected preset into the engine before a stroke; nothing without one.
void ApplySelectedFXBrush();
