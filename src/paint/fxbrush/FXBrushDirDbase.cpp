/*
 * Keeps presets in a map from folder key to a list of records, and draws each record's thumbnail
 * by loading its preset into the shared brush engine. A folder's number is its position in the
 * map's sort order, and lookups of a preset by number go through the current folder. Because
 * drawing a thumbnail replaces the engine's brush, the selected preset is remembered as a spec and
 * loaded again before a stroke. Clear drops the folders, their records and the selection but keeps
 * the two configured folder paths.
 */
#include "paint/fxbrush/FXBrushDirDbase.h"

#include <cstring>
#include <iterator>

#include "base/FilePaths.h"
#include "base/PStrings.h"
#include "graphics/StLockPxls.h"
#include "paint/fxbrush/FXBrushEngine.h"
#include "paint/fxbrush/FXBrushState.h"
#include "paint/fxbrush/FXPatternPorts.h"
#include "paint/fxbrush/FXPreset.h"
#include "platform/classlib/LException.h"
#include "platform/classlib/LMenuBar.h"
#include "platform/toolbox/Files.h"

namespace {

constexpr SInt16 kThumbnailSide = 35;
constexpr uint32_t kThumbnailBackground = 0xFFFFFFFF;
constexpr int32_t kFeatherEdge = 1;

unsigned char Folded(unsigned char c) { return (c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c; }

// Compares in three passes: the common length with ASCII case folded, then the lengths, then the
// raw bytes. "C:\a\" and "C:\A\" tie in the first two, and the bytes put "C:\A\" first because 'A'
// (65) is below 'a' (97). Without the last pass the map would merge the two spellings into one
// folder.
int CompareFolderPaths(ConstStr255Param a, ConstStr255Param b) {
  const unsigned n = a[0] < b[0] ? a[0] : b[0];
  for (unsigned i = 1; i <= n; ++i)
    if (Folded(a[i]) != Folded(b[i])) return Folded(a[i]) < Folded(b[i]) ? -1 : 1;
  if (a[0] != b[0]) return a[0] < b[0] ? -1 : 1;
  const int bytes = std::memcmp(a + 1, b + 1, n);
  // memcmp promises only a sign, so it is reduced to -1, 0 or 1; FXBrushFolderKeyLess tests for
  // exactly -1.
  return bytes < 0 ? -1 : bytes > 0 ? 1 : 0;
}

bool EqualNamesNoCase(ConstStr255Param a, ConstStr255Param b) {
  if (a[0] != b[0]) return false;
  for (unsigned i = 1; i <= a[0]; ++i)
    if (Folded(a[i]) != Folded(b[i])) return false;
  return true;
}

bool SameSpec(const FSSpec& a, const FSSpec& b) {
  return a.vRefNum == b.vRefNum && a.parID == b.parID && EqualNamesNoCase(a.name, b.name);
}

FXBrushFolderKey KeyOf(const FSSpec& spec) {
  FXBrushFolderKey key{};
  key.volume = spec.vRefNum;
  key.directory = spec.parID;
  SpecGetFolderPath(spec, key.folderPath);
  return key;
}

// The spec's name field carries the whole path, not just the file name, so it can go straight to
// the engine and into messages.
std::string PathOf(const FSSpec& spec) { return PStrToStdString(spec.name); }

// Loads a preset into the engine as the palette uses it: "edge" feathering when it has none.
void LoadForPalette(const FSSpec& spec) {
  if (FXEngineLoadPreset(PathOf(spec).c_str()) != 0)
    ThrowLException(-1, "FX brush preset \"{}\": the brush engine cannot load it", PathOf(spec));
  if (FXEngineGetFeatherType() == 0) FXEngineSetFeatherType(kFeatherEdge);
}

void MakeFolder(const std::string& path) {
  FSSpec spec;
  // Only a path reported as not found is created; the spec filled in by the same call tells
  // FSpDirCreate where. An existing folder is left as it is.
  if (FSMakeFSSpecFromPath(path.c_str(), &spec) == fnfErr) {
    SInt32 id = 0;
    FSpDirCreate(&spec, 0, &id);  // a folder that cannot be made shows when the save fails
  }
}

}  // namespace

bool FXBrushFolderKeyLess::operator()(const FXBrushFolderKey& a, const FXBrushFolderKey& b) const {
  if (a.volume != b.volume) return a.volume < b.volume;
  if (a.directory != b.directory) return a.directory < b.directory;
  return CompareFolderPaths(a.folderPath, b.folderPath) == -1;
}

// ---- records

FXBrushRecord::FXBrushRecord(const FSSpec& preset) : spec(preset) {}

// Takes over the port rather than drawing a new one: both records then hold the same handle, but
// only the copy releases it. The source must therefore be a record that does not own its
// thumbnail, as the temporary in AddBrushFile is.
FXBrushRecord::FXBrushRecord(const FXBrushRecord& other) : spec(other.spec) {
  if (other.ownsThumbnail)
    ThrowLException(-1, "FX brush preset \"{}\": a record with its own thumbnail is not copied",
                    PathOf(other.spec));
  thumbnail = other.thumbnail;
  ownsThumbnail = true;
}

FXBrushRecord::~FXBrushRecord() {
  if (ownsThumbnail) thumbnail.Release();
}

void FXBrushRecord::LoadThumbnail() {
  // The old port goes before the new one is made, so when the allocation fails the record has no
  // thumbnail and GetThumbnail throws 'nilP' for it.
  if (ownsThumbnail) thumbnail.Release();
  thumbnail = nullptr;
  GraphicPort::NewOffscreen(thumbnail, Rect{0, 0, kThumbnailSide, kThumbnailSide}, kPixelFormatBGRA,
                            0, 0);
  if (thumbnail.IsEmpty()) ThrowLException('nilP');
  // This replaces the brush in the one shared engine and does not put the former one back;
  // ApplySelectedFXBrush does that before a stroke.
  LoadForPalette(spec);
  StLockPxls lock(thumbnail, kLockWrite, kLockWait);
  FXPixelMap map = FXPixelMapOfPort(lock, thumbnail, 1);
  const FXRect area{0, 0, kThumbnailSide, kThumbnailSide};
  FXEngineDrawBrushSample(&map, &area, kThumbnailBackground);
}

// ---- the catalogue

void FXBrushDirDbase::AddBrushFile(const FSSpec* preset) {
  if (!preset) ThrowLException('nilP');
  // A path from the folder walk stays inside the folder it walked; anything else is refused
  // before it can be opened, listed or offered as a save folder.
  if (!mPlugInsFolder.empty()) {
    Str255 root;
    StdStringToPStr(mPlugInsFolder, root);
    // The name is a Pascal string: byte 0 is the length and the text starts at byte 1, hence the
    // separate pointer and count.
    if (!IsSafeStoredPath(reinterpret_cast<const char*>(preset->name + 1), preset->name[0]) ||
        !PathIsInsideFolder(preset->name, root))
      ThrowLException(-1, "FX brush preset \"{}\": outside the plug-ins folder \"{}\"",
                      PathOf(*preset), mPlugInsFolder);
  }
  const FXBrushFolderKey key = KeyOf(*preset);
  if (mFolders.find(key) == mFolders.end()) {
    // The limit counts folders, not presets: with 3333 folders listed, a preset in a known folder
    // is still accepted, while one in a new folder is refused.
    if (int32_t(mFolders.size()) >= kMaxFolders)
      ThrowLException(-1, "FX brush preset \"{}\": {} folders already, at most {}", PathOf(*preset),
                      mFolders.size(), kMaxFolders);
    mFolders.emplace(key, FolderList());
  }
  const auto folder = mFolders.find(key);
  if (folder == mFolders.end())
    ThrowLException(-1, "FX brush preset \"{}\": its folder was not listed", PathOf(*preset));
  FXBrushRecord temporary(*preset);
  StartFXBrushEngine();
  temporary.LoadThumbnail();
  // The list stores a copy, which becomes the owner of the port. The temporary never owned it, so
  // its destructor leaves the port alone.
  folder->second.push_back(temporary);
}

void FXBrushDirDbase::RemoveBrushFile(const FSSpec* preset) {
  if (!preset) ThrowLException('nilP');
  const auto folder = mFolders.find(KeyOf(*preset));
  if (folder == mFolders.end())
    ThrowLException(-1, "FX brush preset \"{}\": no listed folder holds it", PathOf(*preset));
  FolderList& list = folder->second;
  for (auto it = list.begin(); it != list.end(); ++it)
    if (SameSpec(it->spec, *preset)) {
      // Erasing the record also releases its thumbnail. The folder stays in the map even when its
      // list is now empty, so the numbers of the other folders do not shift.
      list.erase(it);
      return;
    }
  ThrowLException(-1, "FX brush preset \"{}\": not listed in its folder", PathOf(*preset));
}

void FXBrushDirDbase::FillFolderMenu(LMenu* menu) const {
  if (!menu) ThrowLException('nilP');
  while (menu->CountItems() > 0) menu->RemoveItem(1);
  // Items are added in map order, so folder i becomes item i + 1; FolderIndexFromMenuItem undoes
  // that step.
  for (int32_t i = 0; i < int32_t(mFolders.size()); ++i) {
    const Str255 blank = {1, ' '};
    menu->InsertItem(blank, menu->CountItems(), 0);
    Str255 name;
    GetFolderName(i, name);
    menu->SetItemText(menu->CountItems(), name);
  }
}

void FXBrushDirDbase::GetFolderName(int32_t index, Str255 out) const {
  if (index < 0 || index >= int32_t(mFolders.size()))
    ThrowLException(-1, "FX brush folders: folder {} of {}", index, mFolders.size());
  PStrCopy(out, std::next(mFolders.begin(), index)->first.folderPath);
  PStrFolderName(out);
}

// The number is a position in sort order, not a lasting identity: with folders B and C listed, C
// is 1, but once A is added C is 2.
void FXBrushDirDbase::SetCurrentFolder(int32_t index) {
  if (index < 0 || index >= int32_t(mFolders.size()))
    ThrowLException(-1, "FX brush folders: folder {} chosen, {} listed", index, mFolders.size());
  mCurrentFolder = index;
}

FXBrushDirDbase::Folders::const_iterator FXBrushDirDbase::CurrentFolder() const {
  if (mCurrentFolder < 0 || mCurrentFolder >= int32_t(mFolders.size()))
    ThrowLException(-1, "FX brush folders: current folder {}, {} listed", mCurrentFolder,
                    mFolders.size());
  return std::next(mFolders.begin(), mCurrentFolder);
}

FXBrushDirDbase::Folders::iterator FXBrushDirDbase::CurrentFolder() {
  if (mCurrentFolder < 0 || mCurrentFolder >= int32_t(mFolders.size()))
    ThrowLException(-1, "FX brush folders: current folder {}, {} listed", mCurrentFolder,
                    mFolders.size());
  return std::next(mFolders.begin(), mCurrentFolder);
}

FXBrushRecord& FXBrushDirDbase::Record(int32_t n) {
  FolderList& list = CurrentFolder()->second;
  if (n < 0 || n >= int32_t(list.size()))
    ThrowLException(-1, "FX brush folder: preset {} of {}", n, list.size());
  return *std::next(list.begin(), n);
}

// An empty catalogue counts as 0 here, whereas CurrentFolder would throw, since even the default
// index 0 is out of range then.
int32_t FXBrushDirDbase::GetCurrentFolderCount() const {
  if (mFolders.empty()) return 0;
  return int32_t(CurrentFolder()->second.size());
}

void FXBrushDirDbase::GetBrushSpec(int32_t n, FSSpec* out) const {
  const FolderList& list = CurrentFolder()->second;
  if (n < 0 || n >= int32_t(list.size()))
    ThrowLException(-1, "FX brush folder: preset {} of {}", n, list.size());
  *out = std::next(list.begin(), n)->spec;
}

void FXBrushDirDbase::GetThumbnail(GrPortPtr* out, int32_t n) const {
  if (mFolders.empty())
    ThrowLException(-1, "FX brush folders: thumbnail {} asked for, no folder listed", n);
  const FolderList& list = CurrentFolder()->second;
  if (n < 0 || n >= int32_t(list.size()))
    ThrowLException(-1, "FX brush folder: preset {} of {}", n, list.size());
  const FXBrushRecord& record = *std::next(list.begin(), n);
  // A record whose reload failed can still be listed without a port, so the handle is tested
  // before it is given out.
  if (record.thumbnail.IsEmpty()) ThrowLException('nilP');
  *out = record.thumbnail;
}

void FXBrushDirDbase::SelectBrush(int32_t n) {
  const FSSpec spec = Record(n).spec;
  LoadForPalette(spec);
  // Stored only after the load succeeded; when LoadForPalette throws, the previous selection
  // stands.
  mSelectedSpec = spec;
}

void FXBrushDirDbase::ReloadThumbnail(int32_t n) { Record(n).LoadThumbnail(); }

void FXBrushDirDbase::GetSaveFolder(SInt16* volume, SInt32* directory, StringPtr folderPath) const {
  if (!mFolders.empty()) {
    const FolderList& list = CurrentFolder()->second;
    // A folder emptied by RemoveBrushFile has no first record to take a location from, so it falls
    // through to the default folder.
    if (!list.empty()) {
      const FSSpec& first = list.front().spec;
      *volume = first.vRefNum;
      *directory = first.parID;
      if (folderPath) SpecGetFolderPath(first, folderPath);
      return;
    }
  }
  const std::string plugIns = mProgramFolder + "Plug-ins";
  const std::string brushes = plugIns + "\\FX Brushes";
  // The parent comes first, because the second folder can only be made inside an existing one.
  // Volume and directory are then 0 and the path alone names the place.
  MakeFolder(plugIns);
  MakeFolder(brushes);
  *volume = 0;
  *directory = 0;
  if (folderPath) StdStringToPStr(brushes + "\\", folderPath);
}

void FXBrushDirDbase::Clear() {
  mFolders.clear();
  mCurrentFolder = 0;  // an index kept from before would name a folder the next scan may not have
  // A zeroed spec has name length 0, which ApplySelectedFXBrush reads as no selection.
  mSelectedSpec = FSSpec{};
}

// ---- program-wide

FXBrushDirDbase& GetFXBrushCatalogue() {
  static FXBrushDirDbase catalogue;
  return catalogue;
}

int32_t FolderIndexFromMenuItem(int32_t item) { return item - 1; }

// Asks the engine first whether the file is a preset, so other files never reach the catalogue and
// cannot add a folder to it.
bool RegisterFXBrushFile(const FSSpec* preset) {
  if (!preset || !FXEngineIsPresetFile(PathOf(*preset).c_str())) return false;
  try {
    GetFXBrushCatalogue().AddBrushFile(preset);
  } catch (const LException&) {
    return false;  // one unreadable preset does not stop the scan
  }
  return true;
}

void ApplySelectedFXBrush() {
  FSSpec selected;
  GetFXBrushCatalogue().GetSelectedSpec(&selected);
  if (selected.name[0] == 0) return;
  LoadForPalette(selected);
}
