// The preferences record and its seven parts. The record exists only while the preferences file
// is read or written: reading fills the parts and ApplyToProgram copies them into the live
// settings (PrefsSettings.h); saving fills the parts from the live settings and writes them.
//
// File: one object-stream file (stream version 1, big-endian) holding one 'copf' object:
//   'copf' 2: general 'gnpf' 1, disk 'dkpf' 2, display 'dspf' 4, tool 'tlpf' 1 (which nests the
//   tool options 'mopf' 2), save 'svpf' 2, window state 'wspf' 1, render 'rdpf' 2.
// Version 1 of 'copf' has no render part. Every part refuses a version newer than its own, so a
// file from a later program is recognised as such rather than half read.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/shell/PrefsSettings.h"
#include "app/shell/StartupGeometry.h"
#include "base/streams/StreamableObject.h"

class ColorSettings;
class LHintMouseTracker;
class ShownBrushList;

// What of the running program the preferences apply to and fill from beyond the live settings:
// its paint colours, the brush palette showing its list and its hints ("Show tool tips"), each
// null while there is none.
struct PrefsProgramParts {
  ColorSettings* colors = nullptr;
  ShownBrushList* shownBrushes = nullptr;
  LHintMouseTracker* hints = nullptr;
  // The brush's and the eraser's stroke settings live there.
  ToolOptions* toolOptions = nullptr;
};

class VistrelGeneralPrefs : public StreamableObject {
 public:
  static constexpr OSType kStreamTag = 'gnpf';
  static constexpr UInt32 kVersion = 1;
  OSType GetStreamTag() const override { return kStreamTag; }
  void Write(LStream& stream, StreamWriter& writer) const override;
  void WriteData(LStream& stream, StreamWriter& writer) const override;
  void ReadData(LStream& stream, UInt32 version, StreamReader& reader) override;
  void ApplyToProgram();
  void FillFromProgram();
  GeneralSettings mData;
};

class VistrelDiskPrefs : public StreamableObject {
 public:
  static constexpr OSType kStreamTag = 'dkpf';
  static constexpr UInt32 kVersion = 2;
  OSType GetStreamTag() const override { return kStreamTag; }
  void Write(LStream& stream, StreamWriter& writer) const override;
  // The disks go as alias blocks: the folder's path, resolved back when applied.
  void WriteData(LStream& stream, StreamWriter& writer) const override;
  void ReadData(LStream& stream, UInt32 version, StreamReader& reader) override;
  // A disk whose folder is gone becomes "C:\"; an open project takes the undo steps as its depth.
  void ApplyToProgram();
  void FillFromProgram();
  DiskSettings mData;
};

class VistrelDisplayPrefs : public StreamableObject {
 public:
  static constexpr OSType kStreamTag = 'dspf';
  static constexpr UInt32 kVersion = 4;
  OSType GetStreamTag() const override { return kStreamTag; }
  void Write(LStream& stream, StreamWriter& writer) const override;
  void WriteData(LStream& stream, StreamWriter& writer) const override;
  // Fields a version lacks keep what the record holds (the live values, for the colours).
  void ReadData(LStream& stream, UInt32 version, StreamReader& reader) override;
  // "Show tool tips" goes to and comes from the program's hints (off without them).
  void ApplyToProgram(const PrefsProgramParts& program);
  void FillFromProgram(const PrefsProgramParts& program);
  DisplaySettings mData;
  bool mShowToolTips = true;
  SInt32 mOverlayPercent = 50;
};

class VistrelSavePrefs : public StreamableObject {
 public:
  static constexpr OSType kStreamTag = 'svpf';
  static constexpr UInt32 kVersion = 2;
  OSType GetStreamTag() const override { return kStreamTag; }
  void Write(LStream& stream, StreamWriter& writer) const override;
  void WriteData(LStream& stream, StreamWriter& writer) const override;
  void ReadData(LStream& stream, UInt32 version, StreamReader& reader) override;
  void ApplyToProgram();
  void FillFromProgram();
  SaveSettings mData;
};

class VistrelRenderPrefs : public StreamableObject {
 public:
  static constexpr OSType kStreamTag = 'rdpf';
  // 3: the web and DV compression settings follow the live-paint switch.
  static constexpr UInt32 kVersion = 3;
  OSType GetStreamTag() const override { return kStreamTag; }
  void Write(LStream& stream, StreamWriter& writer) const override;
  void WriteData(LStream& stream, StreamWriter& writer) const override;
  void ReadData(LStream& stream, UInt32 version, StreamReader& reader) override;
  void ApplyToProgram();
  void FillFromProgram();
  RenderSettings mData;
};

class VistrelMasterToolOptions : public StreamableObject {
 public:
  static constexpr OSType kStreamTag = 'mopf';
  static constexpr UInt32 kVersion = 2;
  OSType GetStreamTag() const override { return kStreamTag; }
  void Write(LStream& stream, StreamWriter& writer) const override;
  // Each view's mode, opacity and brush; eleven brush numbers once more (the later copy wins on
  // reading); the open sections; then the single options in slot order.
  void WriteData(LStream& stream, StreamWriter& writer) const override;
  void ReadData(LStream& stream, UInt32 version, StreamReader& reader) override;
  // Replaces the live block whole, keeping only its first word.
  void ApplyToProgram();
  // The FX Brush view's brush number is stored as 0 whatever the user chose.
  void FillFromProgram();
  ToolOptionFields mData;
};

class VistrelToolPrefs : public StreamableObject {
 public:
  static constexpr OSType kStreamTag = 'tlpf';
  static constexpr UInt32 kVersion = 1;
  VistrelToolPrefs();
  OSType GetStreamTag() const override { return kStreamTag; }
  void Write(LStream& stream, StreamWriter& writer) const override;
  // 81 bytes of tool fields, the 'mopf' frame, the tracker default (float), the brush set.
  void WriteData(LStream& stream, StreamWriter& writer) const override;
  void ReadData(LStream& stream, UInt32 version, StreamReader& reader) override;
  void ApplyToProgram(const PrefsProgramParts& program);
  void FillFromProgram(const PrefsProgramParts& program);
  ToolSettings mData;
  RGBColor mFore{0, 0, 0};
  RGBColor mBack{65535, 65535, 65535};
  VistrelMasterToolOptions mOptions;
  // The brushes palette's list as brush-list bytes; empty: the built-in brushes.
  std::vector<UInt8> mBrushList;
};

// What the window-state defaults are computed from.
struct ScreenMetrics {
  SInt32 width = 1024;
  SInt32 height = 768;
  SInt32 frameX = 5;  // the sizing frame's vertical border, plus 1
  SInt32 frameY = 5;  // its horizontal border, plus 1
  SInt32 caption = 19;
  SInt32 menuBar = 19;
  bool hasTaskBar = false;
  ScreenRect taskBar{0, 0, 0, 0};
};
using ScreenMetricsSource = std::function<ScreenMetrics()>;
// Where the window-state defaults read the screen (the Windows side installs the system
// metrics); without one, a 1024 x 768 screen with no task bar.
void SetScreenMetricsSource(ScreenMetricsSource source);
ScreenMetrics CurrentScreenMetrics();
WindowStateTable DefaultWindowStates(const ScreenMetrics& metrics);
// top = y + B; left = FX + x for x >= 1, else counted from the right edge (W - FX + x).
void SetDefaultWindowPlace(const ScreenMetrics& metrics, WindowStateRecord& record, SInt32 x,
                           SInt32 y, bool visible, bool zoomed);

// Captures the windows' places into the table; installed by the application while its windows
// exist. It fails with 'nilP' when a palette it must capture is missing.
using WindowStateCapture = std::function<void(WindowStateTable& table)>;
void SetWindowStateCapture(WindowStateCapture capture);

class VistrelWindowStateData : public StreamableObject {
 public:
  static constexpr OSType kStreamTag = 'wspf';
  static constexpr UInt32 kVersion = 1;
  VistrelWindowStateData();
  OSType GetStreamTag() const override { return kStreamTag; }
  void Write(LStream& stream, StreamWriter& writer) const override;
  // Per record: left, top (16-bit), zoomed, visible; then the main window's width and height.
  void WriteData(LStream& stream, StreamWriter& writer) const override;
  void ReadData(LStream& stream, UInt32 version, StreamReader& reader) override;
  // The progress corner is never applied as shown or zoomed.
  void ApplyToProgram();
  void FillFromProgram();
  void SetDefaultPlace(WindowStateRecord& record, SInt32 x, SInt32 y, bool visible,
                       bool zoomed) const;
  ScreenMetrics mMetrics;
  WindowStateTable mRecords;
};

class VistrelPrefs : public StreamableObject {
 public:
  static constexpr OSType kStreamTag = 'copf';
  static constexpr UInt32 kVersion = 2;
  OSType GetStreamTag() const override { return kStreamTag; }
  void Write(LStream& stream, StreamWriter& writer) const override;
  void WriteData(LStream& stream, StreamWriter& writer) const override;
  void ReadData(LStream& stream, UInt32 version, StreamReader& reader) override;
  // General, disk, display, tool, save, window state, render.
  void ApplyToProgram(const PrefsProgramParts& program);
  // General, disk, display, save, tool, window state, render.
  void FillFromProgram(const PrefsProgramParts& program);

  VistrelGeneralPrefs mGeneral;
  VistrelDiskPrefs mDisk;
  VistrelDisplayPrefs mDisplay;
  VistrelToolPrefs mTool;
  VistrelSavePrefs mSave;
  VistrelWindowStateData mWindowState;
  VistrelRenderPrefs mRender;
};
