// The program's live settings that the preferences file keeps. They are process-wide and live for
// the whole run; the preferences record only carries them to and from the file, and the
// Preferences dialog changes them here directly. Settings that belong to an object of their own
// (the tool-tip switch, the overlay opacity, the paint colours, the checkerboard) stay there and
// are read and set through it.
#pragma once

#include <array>
#include <string>

#include "app/shell/PrefsRecords.h"
#include "app/tools/ToolOptions.h"
#include "clip/Clip.h"
#include "media/AviCompressor.h"
#include "media/Exporters.h"
#include "platform/toolbox/MacTypes.h"

struct GeneralSettings {
  bool undoableFilm = false;
  bool reservedA = false;
  bool reservedB = true;
  Point defaultNewSize{480, 640};  // v, h
  SInt16 colorDepthIndex = 7;
  Rect subWindowRect{50, 50, 150, 150};
  bool openAs = false;
  bool reservedC = false;
  bool rewriteWholeMovies = false;
  PrefsIOType openAsType = DefaultIOType();
  QTSettings compression;
  AviCompressorChoice avi;  // the AVI exporter reads and writes it here
  // Word 4 (index 3) is run-time state of the output device and never stored.
  std::array<UInt32, 5> videoOutput{};
  SInt32 playerLoopMode = 1;
  SInt32 playerRateItem = 2;
  SInt32 playerCustomRate = 30;
  CompSettings defaultComp;
  ClipSettings defaultClip;
  std::string lastEffectName = "Repeat Filter";
};

struct DiskSettings {
  std::string scratchDisk = "C:\\";
  std::string durudIvozeDisk = "C:\\";
  bool deferDurudIvoze = false;
  bool durudIvozePreviews = false;
  bool cacheUnmodified = false;
  SInt16 diskWarningPercent = 70;
  SInt32 undoSteps = 10;
  bool reserved = true;
};

struct DisplaySettings {
  bool cursorMatchesBrush = false;
  SInt32 canvasSize = 100;
  SInt32 rotosplineHandleSize = 7;
  RGBColor matteOverlay{63704, 7528, 7528};
  SInt32 onionSkinWeight = 60;
  SInt32 onionSkinBefore = 1;
  SInt32 onionSkinAfter = 0;
  bool showMascot = true;
  bool reserved = true;
  bool curveEditorUsesOpenGL = false;
  bool nativeDrawing = false;
  // The curve editor's velocity colour is its colour manager's, the composition views' overlay
  // colours their own manager's.
};

struct SaveSettings {
  bool saveNewClipsWithDefaults = true;
  bool appendFileExtensions = true;
  SInt32 defaultRateScale = 1000;
  SInt32 defaultRateValue = 29970;
};

// What the web and DV composite previews are written with (the render settings panel edits it).
// The web preview takes its codec, depth, qualities and key frames from webCompression and its
// rate from webRateValue / webRateScale; the panel keeps the compression's rate equal to it.
struct RenderSettings {
  SInt32 webSettingsKind = 1;
  Rect webMovieBounds{0, 0, 240, 320};
  SInt32 webRateScale = 1;
  SInt32 webRateValue = 15;
  bool videoMirrorLivePaint = false;
  // Run-length coded at low quality: a preview small enough to stream.
  QTSettings webCompression{'rle ', 0, 32, 0x100, 0, 15 << 16, 0};
  QTSettings dvCompression;
};

struct ToolSettings {
  // Mode, Frame, FrameMode, Opacity, Brush Mode, Width, Noise.
  std::array<SInt32, 7> wireRemoval{0, -1, 0, 100, 0, 1, 0};
  // The brush's and the eraser's settings and the current tool as the preferences carry them;
  // live, the tools own them (the application's ToolOptions, the tool registry).
  BrushToolSettings brush;
  BrushToolSettings eraser{1, 0, 19};
  SInt32 toolNumber = 44;
  std::array<bool, 5> colorBarSections{false, true, false, true, false};
  float appliedTrackerDefault = 24.0f;
};

// The option block of the tool-options window, one entry per tool view (index 0 to 19, views 301
// to 320), then the single options each view shows, in stored order (ToolOptionSlots).
constexpr size_t kToolViewCount = 20;
constexpr size_t kFxBrushView = 19;

struct ToolOptionSlot {
  const char* pane;  // the pane that shows it; "" for one no pane shows
  bool isBoolean;
  SInt32 defaultValue;
  UInt32 sinceVersion;
};
extern const ToolOptionSlot kToolOptionSlots[];
extern const size_t kToolOptionSlotCount;
// The slot that `pane` shows; kToolOptionSlotCount when none does.
size_t FindToolOptionSlot(const char* pane);

struct ToolOptionFields {
  ToolOptionFields();
  std::array<SInt32, kToolViewCount> opacity;
  std::array<SInt32, kToolViewCount> brushMode;
  std::array<SInt32, kToolViewCount> brushNumber;
  std::array<bool, 3> sectionsOpen{};
  std::array<SInt32, 120> slots{};  // the first kToolOptionSlotCount are used
  bool operator==(const ToolOptionFields& o) const;
};

struct ToolOptionBlock {
  UInt32 firstWord = 0;  // the window's own; the preferences never carry it
  ToolOptionFields fields;
};

// The saved place of a window: its top-left corner, shown and zoomed, and (the main window's
// only) its size.
struct WindowStateRecord {
  SInt16 top = 0;
  SInt16 left = 0;
  bool visible = false;
  bool zoomed = false;
  SInt32 width = 0;
  SInt32 height = 0;
  bool operator==(const WindowStateRecord& o) const {
    return top == o.top && left == o.left && visible == o.visible && zoomed == o.zoomed &&
           width == o.width && height == o.height;
  }
};

enum class WindowSlot {
  Tools,
  Player,
  Rotospline,
  ProgressCorner,
  Info,
  MotionTracker,
  ToolOptions,
  Color,
  SuperClone,
  Main
};
constexpr size_t kWindowSlotCount = 10;
using WindowStateTable = std::array<WindowStateRecord, kWindowSlotCount>;

GeneralSettings& LiveGeneralSettings();
DiskSettings& LiveDiskSettings();
// The live disk settings handed to the disk cache, which puts its files on those disks.
void PublishDiskSettings();
DisplaySettings& LiveDisplaySettings();
SaveSettings& LiveSaveSettings();
RenderSettings& LiveRenderSettings();
ToolSettings& LiveToolSettings();
ToolOptionBlock& LiveToolOptionBlock();
WindowStateTable& LiveWindowStates();
WindowStateRecord& LiveWindowState(WindowSlot slot);
// Every live setting back to its starting value (the window states to the defaults of the current
// screen); the application's constructor calls it before the preferences are read.
void ResetLiveSettings();

// The accessors through which other parts of the program read these settings.
CompSettings& GetDefaultCompSettings();
void SetDefaultCompSettings(const CompSettings& settings);
ClipSettings& GetDefaultClipSettings();
void SetDefaultClipSettings(const ClipSettings& settings);
bool GetCurveEditorUsesOpenGL();
void SetCurveEditorUsesOpenGL(bool on);
bool GetUseNativeDrawing();
void SetUseNativeDrawing(bool on);
const bool* GetSaveNewClipsWithDefaults();
// "Save new clips using default settings": while it is on, new clips take the general settings'
// compression. Holds nothing; what makes clips holds one, the application lends one to the windows
// and projects under it.
class PreferredClipCompression final : public NewClipCompression {
 public:
  const QTSettings* Settings() const override;
};
void SetSaveNewClipsWithDefaults(bool on);
// Always turns the switch on: file names always get their extension.
void SetAppendFileExtensions(bool ignored);
bool GetSaveModifiedFramesSwitch();
