#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <vector>

#include "anim/curveeditor/CurveEditorColorMgr.h"
#include "app/brushes/BrushViews.h"
#include "app/shell/AppState.h"
#include "app/shell/Hints.h"
#include "app/shell/StartupPreferences.h"
#include "app/shell/VistrelPrefs.h"
#include "app/tools/ToolOptions.h"
#include "app/tools/ToolRegistry.h"
#include "base/Alerts.h"
#include "base/streams/StreamReader.h"
#include "base/streams/StreamWriter.h"
#include "base/streams/StreamableFileReader.h"
#include "clip/cache/CacheFile.h"
#include "graphics/GraphicPort.h"
#include "graphics/draw/ChexPatMgr.h"
#include "paint/brush/BrushListFile.h"
#include "paint/brush/BrushSettings.h"
#include "paint/tools/WireRemoval.h"
#include "platform/classlib/LException.h"
#include "platform/classlib/LStream.h"
#include "platform/toolbox/MacMemory.h"
#include "tests/base/RecordingMessageBoxService.h"
#include "tests/platform/toolbox/TempDir.h"
#include "viewers/comp/OverlayColors.h"

namespace {

std::vector<uint8_t> Frame(const StreamableObject& object) {
  LHandleStream stream;
  StreamWriter writer(&stream);
  writer.WriteObject(object);
  Handle h = stream.GetDataHandle();
  const auto* p = reinterpret_cast<const uint8_t*>(*h);
  return std::vector<uint8_t>(p, p + stream.GetLength());
}

UInt32 Word(const std::vector<uint8_t>& b, size_t at) {
  return UInt32(b[at]) << 24 | UInt32(b[at + 1]) << 16 | UInt32(b[at + 2]) << 8 | b[at + 3];
}

// Bytes of fields in a frame: its body less 'begn', the version and 'endo'.
SInt32 FieldBytes(const std::vector<uint8_t>& frame) { return SInt32(Word(frame, 12)) - 12; }

template <class T>
void ReadFrame(const std::vector<uint8_t>& bytes, T& into) {
  Handle h = NewHandle(SInt32(bytes.size()));
  std::memcpy(*h, bytes.data(), bytes.size());
  LHandleStream stream(h);
  StreamReader reader(&stream);
  reader.ReadObject(into);
}

// The frame of `object` with its version word replaced and `cut` bytes of fields dropped from the
// end, the body size patched to match: what an older (or newer) program wrote.
std::vector<uint8_t> AsVersion(const StreamableObject& object, UInt32 version, size_t cut) {
  std::vector<uint8_t> b = Frame(object);
  const size_t versionAt = 24;
  for (int i = 0; i < 4; ++i) b[versionAt + i] = UInt8(version >> (24 - 8 * i));
  b.erase(b.end() - 4 - cut, b.end() - 4);
  const UInt32 body = Word(b, 12) - UInt32(cut);
  for (int i = 0; i < 4; ++i) b[12 + i] = UInt8(body >> (24 - 8 * i));
  return b;
}

std::string ErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const LException& e) {
    return e.what();
  }
  return "no error";
}

class PrefsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetLiveSettings();
    ResetApplicationState();
    SetMessageBoxService(&boxes);
    ChexPatMgr::Instance().GetColors(&checker1, &checker2);
    for (int slot = 0; slot < kOverlayColorCount; ++slot)
      overlays[slot] = CompViewOverlayColorMgr::GetInstance().GetColor(slot);
    velocity = CurveEditorColorMgr::GetInstance().GetColor(kCurveVelocity);
  }
  void TearDown() override {
    ChexPatMgr::Instance().SetAllColors(checker1, checker2);
    for (int slot = 0; slot < kOverlayColorCount; ++slot)
      CompViewOverlayColorMgr::GetInstance().SetColor(slot, overlays[slot]);
    CurveEditorColorMgr::GetInstance().SetColor(kCurveVelocity, velocity);
    SetMessageBoxService(nullptr);
    SetScreenMetricsSource(nullptr);
    SetWindowStateCapture(nullptr);
    ResetLiveSettings();
    CacheFile::ResetGlobalsForTesting();
  }
  RecordingMessageBoxService boxes;
  PrefsNotices said;
  TempDir dir;
  RGBColor checker1{}, checker2{};
  RGBColor overlays[kOverlayColorCount]{};
  RGBColor velocity{};
};

// The amount of fields each part writes is the format; a field added or dropped shows here.
TEST_F(PrefsTest, EachPartWritesItsFieldsAndReadsThemBackUnchanged) {
  VistrelPrefs prefs;
  struct Case {
    const char* name;
    StreamableObject* part;
    OSType tag;
    UInt32 version;
    SInt32 fieldBytes;  // -1: not fixed (nested frames of other classes)
  };
  const Case cases[] = {
      {"general", &prefs.mGeneral, 'gnpf', 1, -1},
      {"disk", &prefs.mDisk, 'dkpf', 2, 4 + 3 + 4 + 3 + 3 + 4 + 1 + 2},  // two "C:\" aliases
      {"display", &prefs.mDisplay, 'dspf', 4, 2 + 12 + 6 + 12 + 6 * 5 + 3 + 12 + 1 + 6},
      {"save", &prefs.mSave, 'svpf', 2, 10},
      {"render", &prefs.mRender, 'rdpf', 3, 4 + 8 + 8 + 1 + 2 * SInt32(Frame(QTSettings{}).size())},
      {"window state", &prefs.mWindowState, 'wspf', 1, 10 * 6 + 8},
      {"tool options", &prefs.mTool.mOptions, 'mopf', 2, 240 + 44 + 3 + 41 * 4 + 57},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<uint8_t> frame = Frame(*c.part);
    EXPECT_EQ(Word(frame, 8), c.tag);
    EXPECT_EQ(Word(frame, 24), c.version);
    if (c.fieldBytes >= 0) {
      EXPECT_EQ(FieldBytes(frame), c.fieldBytes);
    }
  }
  // The tool part: 81 bytes of tool fields, then the options' frame, then the float and the
  // (empty) brush set.
  const std::vector<uint8_t> tool = Frame(prefs.mTool);
  EXPECT_EQ(Word(tool, 24), 1u);
  EXPECT_EQ(Word(tool, 28 + 81), 'ohbg');
  EXPECT_EQ(Word(tool, 28 + 81 + 8), 'mopf');
  EXPECT_EQ(FieldBytes(tool), 81 + 20 + 12 + 508 + 4 + 8);
}

// The tool part ends with the brushes palette's list, kept byte for byte (an older writer's
// little-endian list too); what it stores waits for the palette and is what a later save writes
// while there is no palette. Damaged lists are refused by field and value.
TEST_F(PrefsTest, TheToolPartEndsWithTheBrushList) {
  StoredBrush one;
  one.picture = {0, 12, 0, 0, 0, 0, 0, 1, 0, 1, 0, 0xFF};
  one.record.size = 9;
  std::vector<UInt8> little = {1, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 0xAA, 0xBB, 40, 0, 0, 0};
  little.resize(little.size() + 40, 7);
  for (const std::vector<UInt8>& list : {WriteBrushList({one, one}), little}) {
    VistrelToolPrefs out;
    out.mBrushList = list;
    VistrelToolPrefs in;
    ReadFrame(Frame(out), in);
    EXPECT_EQ(in.mBrushList, list);
    in.ApplyToProgram({});
    VistrelToolPrefs again;
    again.FillFromProgram({});
    EXPECT_EQ(again.mBrushList, list);
  }

  std::vector<UInt8> good = WriteBrushList({one});
  auto with = [&](size_t at, std::vector<UInt8> patch) {
    std::vector<UInt8> b = good;
    for (size_t i = 0; i < patch.size(); ++i) b[at + i] = patch[i];
    return b;
  };
  const struct {
    const char* name;
    std::vector<UInt8> list;
    const char* words;
  } cases[] = {
      {"newer", with(0, {0, 0, 0, 3}), "preferences: brush list version 3, 1 to 2 read"},
      {"many", with(4, {0, 0, 0x13, 0x88}), "preferences: brush count 5,000, at most 4,096"},
      {"picture too long", with(8, {0, 1, 0, 0}),
       "preferences: brush list picture of 65,536 bytes, 60 left"},
      {"negative picture", with(8, {0xFF, 0xFF, 0xFF, 0xFE}), "brush 0's picture length -2"},
      {"record not 40", with(24, {0, 0, 0, 36}), "brush 0's record length 36, 40 expected"},
  };
  for (const auto& c : cases) {
    VistrelToolPrefs out;
    out.mBrushList = c.list;
    VistrelToolPrefs in;
    const std::string error = ErrorOf([&] { ReadFrame(Frame(out), in); });
    EXPECT_NE(error.find(c.words), std::string::npos) << c.name << ": " << error;
  }
  SetStoredBrushList({}, nullptr);
}

TEST_F(PrefsTest, DefaultsAreTheStartingSettings) {
  const VistrelPrefs p;
  const GeneralSettings& g = p.mGeneral.mData;
  EXPECT_EQ(g.defaultNewSize.h, 640);
  EXPECT_EQ(g.defaultNewSize.v, 480);
  EXPECT_EQ(g.colorDepthIndex, 7);
  EXPECT_TRUE(g.reservedB);
  EXPECT_EQ(g.avi.handler, OSType('DIB '));
  EXPECT_EQ(g.avi.quality, 10000);
  EXPECT_EQ(g.playerLoopMode, 1);
  EXPECT_EQ(g.playerRateItem, 2);
  EXPECT_EQ(g.playerCustomRate, 30);
  EXPECT_EQ(g.lastEffectName, "Repeat Filter");
  EXPECT_EQ(g.compression.mFramesPerSecond, 1964113);
  EXPECT_EQ(p.mDisk.mData.undoSteps, 10);
  EXPECT_EQ(p.mDisk.mData.diskWarningPercent, 70);
  EXPECT_EQ(p.mDisk.mData.scratchDisk, "C:\\");
  EXPECT_TRUE(p.mDisplay.mShowToolTips);
  EXPECT_EQ(p.mDisplay.mOverlayPercent, 50);
  EXPECT_EQ(p.mDisplay.mData.canvasSize, 100);
  EXPECT_EQ(p.mDisplay.mData.rotosplineHandleSize, 7);
  EXPECT_EQ(p.mDisplay.mData.matteOverlay.red, 63704);
  EXPECT_EQ(p.mDisplay.mData.onionSkinWeight, 60);
  EXPECT_TRUE(p.mDisplay.mData.showMascot);
  EXPECT_EQ(p.mSave.mData.defaultRateValue, 29970);
  EXPECT_EQ(p.mSave.mData.defaultRateScale, 1000);
  EXPECT_EQ(p.mRender.mData.webMovieBounds.right, 320);
  EXPECT_EQ(p.mRender.mData.webRateValue, 15);
  EXPECT_EQ(p.mTool.mData.toolNumber, 44);
  EXPECT_EQ(p.mTool.mData.wireRemoval, (std::array<SInt32, 7>{0, -1, 0, 100, 0, 1, 0}));
  EXPECT_EQ(p.mTool.mData.eraser.brushNumber, 19);
  EXPECT_EQ(p.mTool.mBack.red, 65535);
  EXPECT_EQ(p.mTool.mData.appliedTrackerDefault, 24.0f);
  // The colour bar reads entries 2 and 4: a fresh file opens both its sections closed.
  EXPECT_EQ(p.mTool.mData.colorBarSections, (std::array<bool, 5>{false, true, false, true, false}));
  const ToolOptionFields& o = p.mTool.mOptions.mData;
  EXPECT_EQ(o.brushMode[16], 1);
  EXPECT_EQ(o.brushNumber,
            (std::array<SInt32, 20>{10, 1, 1, 1, 9, 1, 1, 15, 9, 1, 9, 9, 9, 1, 1, 1, 9, 1, 9, 0}));
  EXPECT_EQ(o.opacity[5], 100);
  EXPECT_EQ(o.slots[FindToolOptionSlot("WRAn")], 90);
  EXPECT_EQ(o.slots[FindToolOptionSlot("WRno")], 10);
  EXPECT_EQ(o.slots[FindToolOptionSlot("SCoa")], 1);
  EXPECT_EQ(o.slots[FindToolOptionSlot("AA07")], 1);
}

TEST_F(PrefsTest, EveryPartRoundTripsChangedValues) {
  VistrelPrefs out;
  out.mGeneral.mData.undoableFilm = true;
  out.mGeneral.mData.defaultNewSize = Point{576, 720};
  out.mGeneral.mData.videoOutput = {1, 2, 3, 99, 5};
  out.mGeneral.mData.defaultComp.mName = "Comp A";
  out.mGeneral.mData.defaultClip.mName = "Clip B";
  out.mGeneral.mData.lastEffectName = "Blur";
  out.mDisk.mData.undoSteps = 37;
  out.mDisk.mData.diskWarningPercent = 85;
  out.mDisk.mData.cacheUnmodified = true;
  out.mDisplay.mData.canvasSize = 250;
  out.mDisplay.mData.nativeDrawing = true;
  out.mDisplay.mShowToolTips = false;
  out.mSave.mData.saveNewClipsWithDefaults = false;
  out.mSave.mData.defaultRateValue = 25;
  out.mSave.mData.defaultRateScale = 1;
  out.mRender.mData.videoMirrorLivePaint = true;
  out.mRender.mData.webRateValue = 12;
  out.mTool.mData.toolNumber = 7;
  out.mTool.mData.brush.pressureSize = true;
  out.mTool.mFore = RGBColor{1, 2, 3};
  out.mTool.mData.colorBarSections = {false, true, true, true, false};
  out.mTool.mOptions.mData.brushNumber[4] = 33;
  out.mTool.mOptions.mData.brushMode[16] = 14;  // the brush's pane in Difference
  out.mTool.mOptions.mData.slots[FindToolOptionSlot("Fr09")] = -12;
  out.mTool.mOptions.mData.slots[FindToolOptionSlot("SCar")] = 1;
  out.mWindowState.mRecords[size_t(WindowSlot::Info)] = WindowStateRecord{-40, 3000, true, true};

  VistrelPrefs in;
  ReadFrame(Frame(out), in);
  EXPECT_TRUE(in.mGeneral.mData.undoableFilm);
  EXPECT_EQ(in.mGeneral.mData.defaultNewSize.h, 720);
  // Word 4 of the output device is run-time state: not kept.
  EXPECT_EQ(in.mGeneral.mData.videoOutput, (std::array<UInt32, 5>{1, 2, 3, 0, 5}));
  EXPECT_EQ(in.mGeneral.mData.defaultComp, out.mGeneral.mData.defaultComp);
  EXPECT_EQ(in.mGeneral.mData.defaultClip.mName, "Clip B");
  EXPECT_EQ(in.mGeneral.mData.lastEffectName, "Blur");
  EXPECT_EQ(in.mDisk.mData.undoSteps, 37);
  EXPECT_EQ(in.mDisk.mData.diskWarningPercent, 85);
  EXPECT_TRUE(in.mDisk.mData.cacheUnmodified);
  EXPECT_EQ(in.mDisplay.mData.canvasSize, 250);
  EXPECT_TRUE(in.mDisplay.mData.nativeDrawing);
  EXPECT_FALSE(in.mDisplay.mShowToolTips);
  EXPECT_FALSE(in.mSave.mData.saveNewClipsWithDefaults);
  EXPECT_EQ(in.mSave.mData.defaultRateValue, 25);
  EXPECT_TRUE(in.mRender.mData.videoMirrorLivePaint);
  EXPECT_EQ(in.mRender.mData.webRateValue, 12);
  EXPECT_EQ(in.mTool.mData.toolNumber, 7);
  EXPECT_TRUE(in.mTool.mData.brush.pressureSize);
  EXPECT_EQ(in.mTool.mFore.blue, 3);
  EXPECT_EQ(in.mTool.mData.colorBarSections, out.mTool.mData.colorBarSections);
  EXPECT_EQ(in.mTool.mOptions.mData, out.mTool.mOptions.mData);
  EXPECT_EQ(in.mWindowState.mRecords, out.mWindowState.mRecords);
}

// What older programs wrote: the fields a version lacks keep their defaults.
TEST_F(PrefsTest, OlderVersionsOfAPartKeepTheDefaultsOfWhatTheyLack) {
  VistrelPrefs changed;
  changed.mDisk.mData.diskWarningPercent = 95;
  changed.mSave.mData.defaultRateValue = 24;
  changed.mTool.mOptions.mData.slots[FindToolOptionSlot("SCoa")] = 0;
  changed.mTool.mOptions.mData.slots[FindToolOptionSlot("SCar")] = 1;

  VistrelDiskPrefs disk;
  ReadFrame(AsVersion(changed.mDisk, 1, 2), disk);
  EXPECT_EQ(disk.mData.diskWarningPercent, 70);
  VistrelSavePrefs save;
  ReadFrame(AsVersion(changed.mSave, 1, 8), save);
  EXPECT_EQ(save.mData.defaultRateValue, 29970);
  EXPECT_EQ(save.mData.defaultRateScale, 1000);
  VistrelMasterToolOptions options;
  ReadFrame(AsVersion(changed.mTool.mOptions, 1, 2), options);
  EXPECT_EQ(options.mData.slots[FindToolOptionSlot("SCoa")], 1);
  EXPECT_EQ(options.mData.slots[FindToolOptionSlot("SCar")], 0);
  VistrelRenderPrefs render;
  VistrelRenderPrefs liveOn;
  liveOn.mData.videoMirrorLivePaint = true;
  const size_t compressionFrames = 2 * Frame(QTSettings{}).size();
  ReadFrame(AsVersion(liveOn, 1, 1 + compressionFrames), render);
  EXPECT_FALSE(render.mData.videoMirrorLivePaint);
  // Version 2: no compression; the web's is the default at the file's rate.
  VistrelRenderPrefs rated;
  rated.mData.webRateValue = 24;
  rated.mData.webCompression.mCodecType = 'jpeg';
  ReadFrame(AsVersion(rated, 2, compressionFrames), render);
  EXPECT_EQ(render.mData.webCompression.mCodecType, OSType('rle '));
  EXPECT_EQ(render.mData.webCompression.mFramesPerSecond, 24 << 16);
  EXPECT_EQ(render.mData.dvCompression, QTSettings{});

  // Display version 1: no checkerboard, native drawing or fourth overlay colour.
  RGBColor first{1, 1, 1}, second{2, 2, 2};
  ChexPatMgr::Instance().SetAllColors(first, second);
  CompViewOverlayColorMgr::GetInstance().SetColor(kSafeAreaOverlay, RGBColor{7, 7, 7});
  VistrelDisplayPrefs display;
  display.mData.nativeDrawing = true;
  const std::vector<uint8_t> v1 = AsVersion(display, 1, 12 + 1 + 6);
  display.mData.nativeDrawing = false;
  CompViewOverlayColorMgr::GetInstance().SetColor(kSafeAreaOverlay, RGBColor{9, 9, 9});
  ReadFrame(v1, display);
  EXPECT_FALSE(display.mData.nativeDrawing);
  EXPECT_EQ(CompViewOverlayColorMgr::GetInstance().GetColor(kSafeAreaOverlay).red, 9);
  RGBColor a, b;
  ChexPatMgr::Instance().GetColors(&a, &b);
  EXPECT_EQ(a.red, 1);
  EXPECT_EQ(b.red, 2);

  // 'copf' version 1 has no render part.
  VistrelPrefs withRender;
  withRender.mRender.mData.webRateValue = 99;
  std::vector<uint8_t> record = Frame(withRender);
  const std::vector<uint8_t> renderFrame = Frame(withRender.mRender);
  std::vector<uint8_t> older = AsVersion(withRender, 1, renderFrame.size());
  VistrelPrefs read;
  ReadFrame(older, read);
  EXPECT_EQ(read.mRender.mData.webRateValue, 15);
}

// The render part carries both streams' compression through the file and back into the live
// settings; a web size or rate the preview cannot use is refused by field and value.
TEST_F(PrefsTest, TheRenderPartKeepsTheStreamsAndRefusesUnusableValues) {
  VistrelRenderPrefs out;
  out.mData.webCompression = QTSettings('jpeg', 0, 24, 0x300, 0x100, 1964113, 12);
  out.mData.dvCompression = QTSettings('raw ', 0, 32, 0x400, 0, 25 << 16, 0);
  out.mData.webRateScale = 1000;
  out.mData.webRateValue = 29970;
  out.mData.webMovieBounds = Rect{0, 0, 90, 120};
  VistrelRenderPrefs in;
  ReadFrame(Frame(out), in);
  in.ApplyToProgram();
  VistrelRenderPrefs again;
  again.FillFromProgram();
  EXPECT_EQ(Frame(again), Frame(out));
  EXPECT_EQ(LiveRenderSettings().webCompression.mCodecType, OSType('jpeg'));
  EXPECT_EQ(LiveRenderSettings().dvCompression.mFramesPerSecond, 25 << 16);

  const struct {
    const char* name;
    Rect bounds;
    SInt32 scale, value;
    const char* words;
  } cases[] = {
      {"no width",
       {0, 0, 240, 0},
       1,
       15,
       "preferences: render part web frame size 0 x 240, at least 1 x 1"},
      {"upside down", {0, 0, -5, 320}, 1, 15, "web frame size 320 x -5"},
      {"no rate",
       {0, 0, 240, 320},
       1,
       0,
       "preferences: render part web frame rate 0 / 1, both above 0 allowed"},
      {"no scale", {0, 0, 240, 320}, 0, 15, "web frame rate 15 / 0"},
  };
  for (const auto& c : cases) {
    VistrelRenderPrefs bad;
    bad.mData.webMovieBounds = c.bounds;
    bad.mData.webRateScale = c.scale;
    bad.mData.webRateValue = c.value;
    VistrelRenderPrefs read;
    const std::string error = ErrorOf([&] { ReadFrame(Frame(bad), read); });
    EXPECT_NE(error.find(c.words), std::string::npos) << c.name << ": " << error;
  }
  // Cut inside the DV compression: refused, not read past the end.
  std::vector<uint8_t> cut = AsVersion(out, 3, 6);
  VistrelRenderPrefs read;
  EXPECT_NE(ErrorOf([&] { ReadFrame(cut, read); }), "no error");
}

TEST_F(PrefsTest, APartFromALaterProgramIsRefusedByName) {
  VistrelPrefs prefs;
  struct Case {
    StreamableObject* part;
    StreamableObject* into;
    UInt32 version;
    const char* words;
  };
  VistrelGeneralPrefs general;
  VistrelDisplayPrefs display;
  VistrelMasterToolOptions options;
  VistrelRenderPrefs render;
  VistrelPrefs record;
  const Case cases[] = {
      {&prefs.mRender, &render, 4, "preferences: render part version 4, 1 to 3 read"},
      {&prefs.mGeneral, &general, 2, "preferences: general part version 2, 1 to 1 read"},
      {&prefs.mDisplay, &display, 5, "preferences: display part version 5, 1 to 4 read"},
      {&prefs.mTool.mOptions, &options, 3, "preferences: tool options version 3, 1 to 2 read"},
      {&prefs, &record, 3, "preferences: record version 3, 1 to 2 read"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ErrorOf([&] { ReadFrame(AsVersion(*c.part, c.version, 0), *c.into); }), c.words);
}

TEST_F(PrefsTest, ApplyAndFillFollowTheLiveRules) {
  VistrelPrefs p;
  // The stored append switch is ignored: extensions are always appended and stored as on.
  p.mSave.mData.appendFileExtensions = false;
  // A disk that is gone becomes C:\, one that is there is kept.
  p.mDisk.mData.scratchDisk = dir.Path("");
  p.mDisk.mData.durudIvozeDisk = dir.Path("gone");
  // The progress corner is never shown or zoomed at start.
  p.mWindowState.mRecords[size_t(WindowSlot::ProgressCorner)] =
      WindowStateRecord{10, 20, true, true};
  p.mDisplay.mShowToolTips = false;
  p.mDisplay.mOverlayPercent = 75;
  p.mTool.mOptions.mData.brushNumber[kFxBrushView] = 6;
  LiveToolOptionBlock().firstWord = 0xABCD;
  p.mGeneral.mData.openAsType = PrefsIOType('JPEG', 'ogle', ".jpg");  // not in the file-type table
  LHintMouseTracker hints(nullptr, nullptr);
  hints.SetHintsEnabled(true);
  p.ApplyToProgram(PrefsProgramParts{nullptr, nullptr, &hints});

  EXPECT_TRUE(LiveSaveSettings().appendFileExtensions);
  EXPECT_EQ(LiveDiskSettings().scratchDisk, dir.Path(""));
  EXPECT_EQ(LiveDiskSettings().durudIvozeDisk, "C:\\");
  // The disk cache puts its files on the disk chosen (a drive that is no folder here keeps the
  // cache's own root).
  EXPECT_EQ(GetScratchDiskRoot(), dir.Path(""));
  const WindowStateRecord& corner = LiveWindowState(WindowSlot::ProgressCorner);
  EXPECT_EQ(corner, (WindowStateRecord{10, 20, false, false}));
  EXPECT_FALSE(hints.AreHintsEnabled());
  EXPECT_EQ(GetOverlayOpacity(), 75);
  EXPECT_EQ(LiveToolOptionBlock().firstWord, 0xABCDu);
  EXPECT_EQ(LiveToolOptionBlock().fields.brushNumber[kFxBrushView], 6);
  EXPECT_EQ(LiveGeneralSettings().openAsType, DefaultIOType());

  LiveSaveSettings().appendFileExtensions = false;
  hints.SetHintsEnabled(true);
  VistrelPrefs filled;
  filled.FillFromProgram(PrefsProgramParts{nullptr, nullptr, &hints});
  EXPECT_TRUE(filled.mSave.mData.appendFileExtensions);
  EXPECT_EQ(filled.mTool.mOptions.mData.brushNumber[kFxBrushView], 0);
  EXPECT_EQ(filled.mDisplay.mOverlayPercent, 75);
  EXPECT_TRUE(filled.mDisplay.mShowToolTips);
}

// An open curve editor hears of both curve-editor preferences through the colour manager: the
// drawing switch (32008, with the new value) only when it changed, the velocity colour (32007)
// when a read or an applied part changes it.
TEST_F(PrefsTest, TheCurveEditorPreferencesReachTheEditorsColourManager) {
  struct Log : LListener {
    void ListenToMessage(MessageT message, void* ioParam) override {
      if (message == msg_CurveDrawingChanged) drawing.push_back(*static_cast<const bool*>(ioParam));
      if (message == msg_CurveColorChanged) ++colours;
    }
    std::vector<bool> drawing;
    int colours = 0;
  } log;
  CurveEditorColorMgr& manager = CurveEditorColorMgr::GetInstance();
  manager.AddListener(&log);
  SetCurveEditorUsesOpenGL(false);
  SetCurveEditorUsesOpenGL(true);
  SetCurveEditorUsesOpenGL(true);
  EXPECT_TRUE(GetCurveEditorUsesOpenGL());
  EXPECT_EQ(log.drawing, (std::vector<bool>{true}));
  // Applying the display part sets the switch through its setter.
  VistrelPrefs p;
  p.mDisplay.mData.curveEditorUsesOpenGL = false;
  p.ApplyToProgram({});
  EXPECT_FALSE(GetCurveEditorUsesOpenGL());
  EXPECT_EQ(log.drawing, (std::vector<bool>{true, false}));

  // The velocity colour a file holds is the manager's, and the manager's is what is written.
  manager.SetColor(kCurveVelocity, RGBColor{0x1234, 0x5678, 0x9ABC});
  EXPECT_EQ(log.colours, 1);
  VistrelPrefs out;
  const std::vector<uint8_t> written = Frame(out);
  manager.SetColor(kCurveVelocity, RGBColor{1, 2, 3});
  EXPECT_EQ(log.colours, 2);
  VistrelPrefs in;
  ReadFrame(written, in);
  EXPECT_EQ(log.colours, 3);
  EXPECT_EQ(manager.GetColor(kCurveVelocity).green, 0x5678);
  manager.RemoveListener(&log);
}

// "Use native drawing methods" reaches the port copy whichever way it is set: an applied display
// part (a start, the dialog's OK), the dialog's own setter, and the reset to the defaults.
TEST_F(PrefsTest, TheNativeDrawingPreferenceReachesThePortCopy) {
  for (bool on : {true, false, true}) {
    VistrelPrefs p;
    p.mDisplay.mData.nativeDrawing = on;
    p.ApplyToProgram({});
    EXPECT_EQ(UseNativeDrawingMethods(), on) << "applied " << on;
    VistrelPrefs filled;
    filled.FillFromProgram({});
    EXPECT_EQ(filled.mDisplay.mData.nativeDrawing, on);
  }
  SetUseNativeDrawing(false);
  EXPECT_FALSE(UseNativeDrawingMethods());
  EXPECT_FALSE(GetUseNativeDrawing());
  SetUseNativeDrawing(true);
  EXPECT_TRUE(UseNativeDrawingMethods());
  ResetLiveSettings();
  EXPECT_FALSE(UseNativeDrawingMethods()) << "the default is off";
}

// The tool part's current tool and brush and eraser settings go to the tools, and come back from
// them: the registry's tool (the palette's while a click has switched it for itself), a number no
// tool has leaving the Arrow.
TEST_F(PrefsTest, TheToolPartGivesTheToolAndTheStrokeSettingsToTheTools) {
  struct Case {
    SInt32 stored, current;
  } cases[] = {{kToolBrush, kToolBrush}, {7, 7},           {kToolArrow, kToolArrow},
               {999, kToolArrow},        {-1, kToolArrow}, {0, kToolArrow}};
  for (const Case& c : cases) {
    ToolRegistry::Get().SetCurrentTool(kToolLasso);
    VistrelToolPrefs p;
    p.mData.toolNumber = c.stored;
    p.ApplyToProgram({});
    EXPECT_EQ(ToolRegistry::Get().GetCurrentTool(), c.current) << c.stored;
  }
  VistrelToolPrefs p;
  p.mData.brush = BrushToolSettings{4, 30000, 7, true, false, true, false};
  p.mData.eraser = BrushToolSettings{2, 100, 3, false, true, false, true};
  p.mData.toolNumber = kToolErase;
  ToolOptions options;
  PrefsProgramParts parts;
  parts.toolOptions = &options;
  p.ApplyToProgram(parts);
  EXPECT_EQ(options.GetBrushToolSettings().transparency, 30000);
  EXPECT_TRUE(options.GetBrushToolSettings().pressureSize);
  EXPECT_EQ(options.GetEraserSettings().brushNumber, 3);
  EXPECT_TRUE(options.GetEraserSettings().pressureOpacity);
  // An eraser stroke leaves its mode and transparency in both, its brush in the eraser's only.
  options.NoteStrokeSettings(kToolErase, 6, 100, 9);
  {
    StTemporaryTool click;
    ToolRegistry::Get().SetCurrentTool(kToolEyeDropper);
    VistrelToolPrefs filled;
    filled.FillFromProgram(parts);
    EXPECT_EQ(filled.mData.toolNumber, kToolErase) << "the palette's tool, not the click's";
    EXPECT_EQ(filled.mData.brush.brushMode, 6);
    EXPECT_EQ(filled.mData.brush.transparency, 0);
    EXPECT_EQ(filled.mData.brush.brushNumber, 7);
    EXPECT_TRUE(filled.mData.brush.pressureEnabled);
    EXPECT_EQ(filled.mData.eraser.brushNumber, 9);
  }
  EXPECT_EQ(OpacityFromTransparency(TransparencyFromOpacity(1)), 1);
  EXPECT_EQ(OpacityFromTransparency(TransparencyFromOpacity(99)), 99);
  EXPECT_EQ(OpacityFromTransparency(-5), 100);
  EXPECT_EQ(OpacityFromTransparency(70000), 0);
}

// The record's seven values (Mode, Frame, FrameMode, Opacity, Brush Mode, Width, Noise) go into
// the wire removal's settings at load and come from them at save; the Seam settings the record
// does not carry stay as they were, and a run's last stroke is there at the next start.
TEST_F(PrefsTest, TheWireRemovalTakesItsSettingsFromThePreferencesAndGivesThemBack) {
  wire::WireRemovalSettings& live = wire::Settings();
  live.degrees = 33;
  live.sampling = 2;
  VistrelToolPrefs p;
  p.mData.wireRemoval = {1, 3, 2, 55, 4, 12, 40};
  p.ApplyToProgram({});
  EXPECT_EQ(wire::GatherWireRemovalPrefs(), (wire::WireRemovalPrefs{1, 3, 2, 55, 4, 12, 40}));
  EXPECT_EQ(live.mode, 1);
  EXPECT_EQ(live.frame, 3);
  EXPECT_EQ(live.width, 12);
  EXPECT_EQ(live.noise, 40);
  EXPECT_EQ(live.degrees, 33) << "not in the record";
  EXPECT_EQ(live.sampling, 2) << "not in the record";

  // A stroke's settings as the next save finds them.
  live.mode = 0;
  live.frame = -2;
  live.width = 7;
  live.noise = 20;
  VistrelToolPrefs filled;
  filled.FillFromProgram({});
  EXPECT_EQ(filled.mData.wireRemoval, (wire::WireRemovalPrefs{0, -2, 2, 55, 4, 7, 20}));

  const std::string path = dir.Path("Vistrel Prefs");
  ASSERT_EQ(LoadPreferences(path, {}, said), PrefsStart::Created);
  EXPECT_EQ(wire::GatherWireRemovalPrefs(), (wire::WireRemovalPrefs{0, -1, 0, 100, 0, 1, 0}))
      << "a new file's defaults";
  live.mode = 1;
  live.width = 9;
  SavePreferences(path, {});
  ResetLiveSettings();
  EXPECT_EQ(live.width, 1);
  EXPECT_EQ(LoadPreferences(path, {}, said), PrefsStart::Found);
  EXPECT_EQ(wire::GatherWireRemovalPrefs(), (wire::WireRemovalPrefs{1, -1, 0, 100, 0, 9, 0}));
  live = wire::WireRemovalSettings();
}

TEST_F(PrefsTest, DefaultWindowPlacesComeFromTheScreen) {
  ScreenMetrics m;  // 1024 x 768, frames 4 + 1, caption 19
  m.hasTaskBar = true;
  m.taskBar = ScreenRect{0, 738, 1024, 768};
  const WindowStateTable t = DefaultWindowStates(m);
  EXPECT_EQ(t[size_t(WindowSlot::Main)], (WindowStateRecord{0, 0, true, true, 1014, 728}));
  EXPECT_EQ(t[size_t(WindowSlot::Tools)], (WindowStateRecord{42 + 24, 2 + 5, true, false}));
  EXPECT_EQ(t[size_t(WindowSlot::Player)],
            (WindowStateRecord{240 + 24, 1024 - 5 - 230, true, false}));
  EXPECT_EQ(t[size_t(WindowSlot::Rotospline)], (WindowStateRecord{55 + 24, 68 + 5, false, true}));
  EXPECT_EQ(t[size_t(WindowSlot::SuperClone)],
            (WindowStateRecord{391 + 24, 1024 - 5 - 330, false, false}));
  // A task bar that spans no whole edge takes nothing off.
  m.taskBar = ScreenRect{0, 738, 500, 768};
  EXPECT_EQ(DefaultWindowStates(m)[size_t(WindowSlot::Main)].width, 1014);
  EXPECT_EQ(DefaultWindowStates(m)[size_t(WindowSlot::Main)].height, 758);
}

// ---- the file ---------------------------------------------------------------------------------

TEST_F(PrefsTest, AMissingFileIsWrittenWithTheDefaultsSilently) {
  const std::string path = dir.Path("Vistrel Prefs");
  EXPECT_EQ(LoadPreferences(path, {}, said), PrefsStart::Created);
  EXPECT_TRUE(boxes.boxes.empty());
  StreamableFileReader reader(dir.Spec("Vistrel Prefs"), kPrefsFileCreator, kPrefsFileType);
  EXPECT_EQ(reader.GetStreamVersion(), 1);
  VistrelPrefs read;
  reader.ReadObject(read);
  EXPECT_EQ(read.mDisk.mData.undoSteps, 10);
  FInfo info;
  FSSpec spec = dir.Spec("Vistrel Prefs");
  ASSERT_EQ(FSpGetFInfo(&spec, &info), noErr);
}

// The file a first start writes, byte for byte: a change of the format shows here first.
TEST_F(PrefsTest, TheFirstStartsFileIsTheGolden) {
  ASSERT_EQ(LoadPreferences(dir.Path("Vistrel Prefs"), {}, said), PrefsStart::Created);
  EXPECT_EQ(dir.Read("Vistrel Prefs"), [] {
    std::ifstream in(std::string(VISTREL_PREFS_DATA) + "/defaults.prf", std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
  }());
}

// What the program tests under Wine start with (tests/app/core/ProgramUnderTest_win32.h): the
// first start's file with every palette hidden, at the corners of their window resources, and
// the frame's place left out.
TEST_F(PrefsTest, TheProgramTestsStartingFileIsTheFirstStartsWithThePalettesHidden) {
  auto bytes = [](const char* name) {
    std::ifstream in(std::string(VISTREL_PREFS_DATA) + "/" + name, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
  };
  const std::vector<uint8_t> first = bytes("defaults.prf"), hidden = bytes("palettes-hidden.prf");
  ASSERT_EQ(hidden.size(), first.size());
  // Only the window states' records differ (68 bytes after the part's tag, size, key and version).
  const auto tag =
      std::search(first.begin(), first.end(), std::begin("wspf"), std::end("wspf") - 1);
  ASSERT_NE(tag, first.end());
  const size_t records = size_t(tag - first.begin()) + 20;
  for (size_t i = 0; i < first.size(); ++i) {
    if (i < records || i >= records + 68) {
      ASSERT_EQ(hidden[i], first[i]) << "byte " << i;
    }
  }
  dir.Write("Vistrel Prefs", hidden);
  ASSERT_EQ(LoadPreferences(dir.Path("Vistrel Prefs"), {}, said), PrefsStart::Found);
  for (WindowSlot slot : {WindowSlot::Tools, WindowSlot::Player, WindowSlot::Rotospline,
                          WindowSlot::Info, WindowSlot::MotionTracker, WindowSlot::ToolOptions,
                          WindowSlot::Color, WindowSlot::SuperClone})
    EXPECT_FALSE(LiveWindowState(slot).visible) << int(slot);
  EXPECT_EQ(LiveWindowState(WindowSlot::Tools).top, 80);
  EXPECT_EQ(LiveWindowState(WindowSlot::Tools).left, 10);
  // The frame holds no saved place: it starts where the program first puts it, not maximised.
  EXPECT_EQ(LiveWindowState(WindowSlot::Main), (WindowStateRecord{0, 0, true, false, 0, 0}));
  EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(PrefsTest, SettingsChangedInARunAreThereAtTheNextStart) {
  const std::string path = dir.Path("Vistrel Prefs");
  ASSERT_EQ(LoadPreferences(path, {}, said), PrefsStart::Created);
  LiveDiskSettings().undoSteps = 42;
  LiveDisplaySettings().canvasSize = 300;
  SetOverlayOpacity(20);
  LiveToolOptionBlock().fields.opacity[2] = 55;
  LiveWindowState(WindowSlot::Color) = WindowStateRecord{5, 6, false, false};
  SavePreferences(path, {});

  ResetLiveSettings();
  SetOverlayOpacity(50);
  EXPECT_EQ(LoadPreferences(path, {}, said), PrefsStart::Found);
  EXPECT_EQ(LiveDiskSettings().undoSteps, 42);
  EXPECT_EQ(LiveDisplaySettings().canvasSize, 300);
  EXPECT_EQ(GetOverlayOpacity(), 20);
  EXPECT_EQ(LiveToolOptionBlock().fields.opacity[2], 55);
  EXPECT_EQ(LiveWindowState(WindowSlot::Color), (WindowStateRecord{5, 6, false, false}));
  EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(PrefsTest, AnUnreadableFileIsKeptAsideTheDefaultsUsedAndThatSaidOnce) {
  const std::string path = dir.Path("Vistrel Prefs");
  ASSERT_EQ(LoadPreferences(path, {}, said), PrefsStart::Created);
  LiveDiskSettings().undoSteps = 42;
  SavePreferences(path, {});
  const std::vector<uint8_t> good = dir.Read("Vistrel Prefs");

  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  };
  std::vector<uint8_t> truncated(good.begin(), good.begin() + SInt32(good.size()) / 2);
  std::vector<uint8_t> newer = good;
  newer[12 + 20 + 7] = 3;  // the 'copf' version's low byte
  const Case cases[] = {
      {"zero length", {}},
      {"truncated", truncated},
      {"from a later program", newer},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    said = PrefsNotices{};
    boxes.boxes.clear();
    dir.Write("Vistrel Prefs", c.bytes);
    LiveDiskSettings().undoSteps = 1;
    EXPECT_EQ(LoadPreferences(path, {}, said), PrefsStart::Unreadable);
    EXPECT_EQ(LiveDiskSettings().undoSteps, 10);
    EXPECT_EQ(dir.Read("Vistrel Prefs (unreadable)"), c.bytes);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_NE(boxes.boxes[0].text.find("\"Vistrel Prefs (unreadable)\""), std::string::npos);
    // The file now holds the defaults and reads.
    EXPECT_EQ(LoadPreferences(path, {}, said), PrefsStart::Found);
  }
  EXPECT_NE(boxes.boxes[0].text.find("version 3, 1 to 2 read"), std::string::npos);
  // Said once per run.
  dir.Write("Vistrel Prefs", {});
  EXPECT_EQ(LoadPreferences(path, {}, said), PrefsStart::Unreadable);
  EXPECT_EQ(boxes.boxes.size(), 1u);
}

TEST_F(PrefsTest, AFileDeletedDuringTheRunIsLeftEmptyAtQuit) {
  const std::string path = dir.Path("Vistrel Prefs");
  ASSERT_EQ(LoadPreferences(path, {}, said), PrefsStart::Created);
  std::filesystem::remove(path);
  LiveDiskSettings().undoSteps = 42;
  SavePreferences(path, {});
  EXPECT_TRUE(std::filesystem::exists(path));
  EXPECT_EQ(std::filesystem::file_size(path), 0u);
}

}  // namespace
