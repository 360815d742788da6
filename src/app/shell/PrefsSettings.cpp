#include "app/shell/PrefsSettings.h"

#include <cstring>
#include <filesystem>
#include <string>

#include "anim/curveeditor/CurveEditorColorMgr.h"
#include "app/shell/StoredBrushList.h"
#include "app/shell/VistrelPrefs.h"
#include "app/tools/ToolRegistry.h"
#include "clip/cache/CacheFile.h"
#include "graphics/GraphicPort.h"
#include "paint/tools/WireRemoval.h"

// The single options of the tool-options block in stored order. Rows of one pane group (the
// wand's and the bucket's tolerances, the Dodge range, the four rows of view 315) are one slot
// each; the bucket's third tolerance word is shown by no pane.
const ToolOptionSlot kToolOptionSlots[] = {
    {"Fd01", true, 0, 1},  {"FS01", false, 0, 1}, {"MI01", false, 1, 1},  {"SS01", true, 0, 1},
    {"SO01", true, 0, 1},  {"B102", true, 0, 1},  {"Ft02", false, 0, 1},  {"AA02", true, 0, 1},
    {"St02", false, 0, 1}, {"Wd02", false, 1, 1}, {"Ht02", false, 1, 1},  {"Ft03", false, 0, 1},
    {"AA03", true, 0, 1},  {"B103", true, 1, 1},  {"B104", true, 1, 1},   {"AA04", true, 0, 1},
    {"R_04", false, 0, 1}, {"G_04", false, 0, 1}, {"B_04", false, 0, 1},  {"V_04", false, 0, 1},
    {"Fd05", true, 0, 1},  {"FS05", false, 0, 1}, {"MI05", false, 1, 1},  {"SS05", true, 0, 1},
    {"SO05", true, 0, 1},  {"B105", true, 1, 1},  {"PA05", true, 0, 1},   {"MLt1", false, 1, 1},
    {"MLt2", false, 1, 1}, {"SS06", false, 0, 1}, {"SM06", false, 1, 1},  {"Wd07", false, 1, 1},
    {"AA07", true, 1, 1},  {"Fd08", true, 0, 1},  {"FS08", false, 0, 1},  {"MI08", false, 1, 1},
    {"SS08", true, 0, 1},  {"SO08", true, 0, 1},  {"B108", true, 1, 1},   {"B209", true, 1, 1},
    {"Fr09", false, 1, 1}, {"Wd09", false, 1, 1}, {"WRAn", false, 90, 1}, {"WRno", false, 10, 1},
    {"SRel", false, 1, 1}, {"Samp", false, 1, 1}, {"NsOn", true, 0, 1},   {"B110", true, 1, 1},
    {"Tr10", true, 0, 1},  {"Md10", false, 0, 1}, {"B111", true, 1, 1},   {"SS11", true, 0, 1},
    {"SO11", true, 0, 1},  {"PA11", true, 0, 1},  {"B112", true, 0, 1},   {"SS12", true, 0, 1},
    {"SO12", true, 0, 1},  {"PA12", true, 0, 1},  {"SS13", true, 0, 1},   {"SO13", true, 0, 1},
    {"B113", true, 1, 1},  {"PA13", true, 0, 1},  {"M115", false, 1, 1},  {"G115", true, 0, 1},
    {"T115", true, 0, 1},  {"M215", false, 1, 1}, {"G215", true, 0, 1},   {"T215", true, 0, 1},
    {"M315", false, 1, 1}, {"G315", true, 0, 1},  {"T315", true, 0, 1},   {"M415", false, 1, 1},
    {"G415", true, 0, 1},  {"T415", true, 0, 1},  {"B116", true, 1, 1},   {"AA16", true, 0, 1},
    {"R_16", false, 0, 1}, {"B_16", false, 0, 1}, {"", false, 0, 1},      {"G_16", false, 0, 1},
    {"Toon", true, 0, 1},  {"CRad", false, 1, 1}, {"Fd17", true, 0, 1},   {"FS17", false, 0, 1},
    {"MI17", false, 1, 1}, {"SS17", true, 0, 1},  {"SO17", true, 0, 1},   {"Fd18", true, 0, 1},
    {"FS18", false, 0, 1}, {"MI18", false, 1, 1}, {"SS18", true, 0, 1},   {"SO18", true, 0, 1},
    {"SS19", true, 0, 1},  {"SO19", true, 0, 1},  {"PA19", true, 0, 1},   {"", false, 25, 1},
    {"SCoa", true, 1, 2},  {"SCar", true, 0, 2},
};
const size_t kToolOptionSlotCount = sizeof(kToolOptionSlots) / sizeof(kToolOptionSlots[0]);
static_assert(sizeof(kToolOptionSlots) / sizeof(kToolOptionSlots[0]) <= 120,
              "ToolOptionFields::slots holds every slot");

size_t FindToolOptionSlot(const char* pane) {
  for (size_t i = 0; i < kToolOptionSlotCount; ++i)
    if (pane[0] != 0 && std::strcmp(kToolOptionSlots[i].pane, pane) == 0) return i;
  return kToolOptionSlotCount;
}

ToolOptionFields::ToolOptionFields() {
  opacity.fill(100);
  brushMode.fill(1);
  brushNumber.fill(1);
  brushNumber[0] = 10;  // AirBrush
  for (size_t view : {4, 8, 10, 11, 12, 16, 18}) brushNumber[view] = 9;
  brushNumber[7] = 15;  // Eraser
  brushNumber[kFxBrushView] = 0;
  for (size_t i = 0; i < kToolOptionSlotCount; ++i) slots[i] = kToolOptionSlots[i].defaultValue;
}

bool ToolOptionFields::operator==(const ToolOptionFields& o) const {
  return opacity == o.opacity && brushMode == o.brushMode && brushNumber == o.brushNumber &&
         sectionsOpen == o.sectionsOpen && slots == o.slots;
}

namespace {

struct Live {
  GeneralSettings general;
  DiskSettings disk;
  DisplaySettings display;
  SaveSettings save;
  RenderSettings render;
  ToolSettings tool;
  ToolOptionBlock toolOptions;
  WindowStateTable windows = DefaultWindowStates(CurrentScreenMetrics());
};

Live& TheLive() {
  static Live live;
  return live;
}

}  // namespace

GeneralSettings& LiveGeneralSettings() { return TheLive().general; }
DiskSettings& LiveDiskSettings() { return TheLive().disk; }
namespace {

// A disk's root as the cache takes it, ending with its separator; a root that is no folder here
// (a Windows drive on the host) leaves the cache's own.
std::string CacheRootOf(const std::string& disk, const std::string& current) {
  std::error_code error;
  if (disk.empty() || !std::filesystem::is_directory(disk, error)) return current;
  const char last = disk.back();
  return last == '\\' || last == '/' ? disk
                                     : disk + (disk.find('\\') != std::string::npos ? "\\" : "/");
}

}  // namespace

void PublishDiskSettings() {
  const DiskSettings& disk = TheLive().disk;
  SetCacheDisks(CacheRootOf(disk.scratchDisk, GetScratchDiskRoot()),
                CacheRootOf(disk.durudIvozeDisk, GetDurudIvozeDiskRoot()), disk.diskWarningPercent);
}
DisplaySettings& LiveDisplaySettings() { return TheLive().display; }
SaveSettings& LiveSaveSettings() { return TheLive().save; }
RenderSettings& LiveRenderSettings() { return TheLive().render; }

ToolSettings& LiveToolSettings() { return TheLive().tool; }
ToolOptionBlock& LiveToolOptionBlock() { return TheLive().toolOptions; }
WindowStateTable& LiveWindowStates() { return TheLive().windows; }
WindowStateRecord& LiveWindowState(WindowSlot slot) { return TheLive().windows[size_t(slot)]; }

void ResetLiveSettings() {
  TheLive() = Live();
  // And what the tools own of them (the brush's and the eraser's settings are the application's
  // tool options', made with these defaults).
  wire::ApplyWireRemovalPrefs(TheLive().tool.wireRemoval);
  ToolRegistry::Get().SetCurrentTool(kToolArrow);
  SetUseNativeDrawing(TheLive().display.nativeDrawing);  // and the port copy's switch
  // The brush palette's list is kept with them: none stored gives the built-in brushes.
  SetStoredBrushList({}, nullptr);
}

CompSettings& GetDefaultCompSettings() { return TheLive().general.defaultComp; }
void SetDefaultCompSettings(const CompSettings& settings) {
  TheLive().general.defaultComp = settings;
}
ClipSettings& GetDefaultClipSettings() { return TheLive().general.defaultClip; }
void SetDefaultClipSettings(const ClipSettings& settings) {
  TheLive().general.defaultClip = settings;
}
bool GetCurveEditorUsesOpenGL() { return TheLive().display.curveEditorUsesOpenGL; }
// Open curve editors switch their drawing when told through the colour manager.
void SetCurveEditorUsesOpenGL(bool on) {
  bool& stored = TheLive().display.curveEditorUsesOpenGL;
  if (stored == on) return;
  stored = on;
  CurveEditorColorMgr::GetInstance().BroadcastMessage(msg_CurveDrawingChanged, &stored);
}
bool GetUseNativeDrawing() { return TheLive().display.nativeDrawing; }
// The port copy reads the switch where it copies, with no preferences at hand: it is told here.
void SetUseNativeDrawing(bool on) {
  TheLive().display.nativeDrawing = on;
  SetUseNativeDrawingMethods(on);
}
const bool* GetSaveNewClipsWithDefaults() { return &TheLive().save.saveNewClipsWithDefaults; }
void SetSaveNewClipsWithDefaults(bool on) { TheLive().save.saveNewClipsWithDefaults = on; }
const QTSettings* PreferredClipCompression::Settings() const {
  const bool* on = GetSaveNewClipsWithDefaults();
  return on != nullptr && *on ? &LiveGeneralSettings().compression : nullptr;
}
void SetAppendFileExtensions(bool) { TheLive().save.appendFileExtensions = true; }
bool GetSaveModifiedFramesSwitch() { return true; }
