/*
 * Moves each preference part between three places: its stream bytes, its own mData and the running
 * program. Write puts the version word first and WriteData the fields; ReadData gets the version
 * as an argument, so it starts at the first field and must read in exactly the order WriteData
 * used. Fields added by later versions are read under a version test. Reading should finish before
 * ApplyToProgram runs, and FillFromProgram comes before Write. The overlay, velocity-curve and
 * checkerboard colours bypass mData: they are read from and written to their colour managers
 * during streaming itself.
 */
#include "app/shell/VistrelPrefs.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "anim/curveeditor/CurveEditorColorMgr.h"
#include "app/project/ProjectDoc.h"
#include "app/shell/AppState.h"
#include "app/shell/Hints.h"
#include "base/PStrings.h"
#include "base/streams/StreamFormat.h"
#include "base/streams/StreamReader.h"
#include "base/streams/StreamWriter.h"
#include "graphics/draw/ChexPatMgr.h"
#include "platform/classlib/LException.h"
#include "platform/classlib/LStream.h"
#include "platform/toolbox/ErrorText.h"
#include "platform/toolbox/MacMemory.h"
#include "viewers/clip/ClipView.h"
#include "viewers/clip/VideoMirror.h"
#include "viewers/comp/OverlayColors.h"

namespace {

// Versions start at 1, so 0 is refused as well as anything newer: with newest 2, both 0 and 3
// throw. Each ReadData here calls it before touching the stream, because the layout of an unknown
// version can't be told.
void CheckVersion(const char* part, UInt32 version, UInt32 newest) {
  if (version < 1 || version > newest)
    ThrowLException(kGenericError, "preferences: {} version {}, 1 to {} read", part, version,
                    newest);
}

// The version is always 32 bits wide, and it is the caller's kVersion, so a part is written in its
// newest layout even when it was read from an older one.
void WriteVersion(LStream& stream, UInt32 version) { stream.WriteUInt32(version); }

// An alias block names a folder by its path; it resolves when the folder is still there.
void WriteAlias(LStream& stream, const std::string& folder) {
  // The block is the bare path bytes with no terminator; the handle's size is the only record of
  // the length. An empty folder gives a block of size 0 and skips the copy.
  Handle block = NewHandle(SInt32(folder.size()));
  if (!folder.empty()) std::memcpy(*block, folder.data(), folder.size());
  WriteHandleBlock(stream, block);
  DisposeHandle(block);
}

// Takes the length from the handle's size, the counterpart of WriteAlias. A missing block reads as
// an empty path, which ResolveAlias later replaces. OwnedHandle releases the block on both
// returns.
std::string ReadAlias(LStream& stream) {
  OwnedHandle block(ReadHandleBlock(stream));
  if (!block) return std::string();
  return std::string(*block.get(), size_t(GetHandleSize(block.get())));
}

// The error_code form of is_directory answers false instead of throwing when the path can't be
// examined, so an unplugged drive can't stop the preferences from being applied. An empty path and
// a path that names a plain file take the fallback too.
std::string ResolveAlias(const std::string& folder) {
  std::error_code error;
  if (!folder.empty() && std::filesystem::is_directory(folder, error)) return folder;
  return "C:\\";
}

}  // namespace

// --- General ------------------------------------------------------------------------------------

void VistrelGeneralPrefs::Write(LStream& stream, StreamWriter& writer) const {
  WriteVersion(stream, kVersion);
  WriteData(stream, writer);
}

// The fields carry no names or tags of their own in the stream, so their order and widths are the
// format. A new field needs a higher kVersion and a version test in ReadData, or existing files
// would be read out of step.
void VistrelGeneralPrefs::WriteData(LStream& stream, StreamWriter& writer) const {
  const GeneralSettings& d = mData;
  stream.WriteBoolean(d.undoableFilm);
  stream.WriteBoolean(d.reservedA);
  stream.WriteBoolean(d.reservedB);
  stream.WritePoint(d.defaultNewSize);
  stream.WriteInt32(d.colorDepthIndex);
  stream.WriteRect(d.subWindowRect);
  stream.WriteBoolean(d.openAs);
  stream.WriteBoolean(d.reservedC);
  stream.WriteBoolean(d.rewriteWholeMovies);
  writer.WriteObject(d.openAsType);
  writer.WriteObject(d.compression);
  stream.WriteOSType(d.avi.handler);
  stream.WriteInt32(d.avi.keyFrameInterval);
  stream.WriteInt32(d.avi.dataRate);
  stream.WriteInt32(d.avi.quality);
  stream.WriteUInt32(d.videoOutput[0]);
  stream.WriteUInt32(d.videoOutput[1]);
  stream.WriteUInt32(d.videoOutput[2]);
  // Word 3 is left out because it only has meaning while the program runs; the file holds four
  // words for the five slots.
  stream.WriteUInt32(d.videoOutput[4]);
  stream.WriteInt32(d.playerLoopMode);
  stream.WriteInt32(d.playerRateItem);
  stream.WriteInt32(d.playerCustomRate);
  writer.WriteObject(d.defaultComp);
  writer.WriteObject(d.defaultClip);
  WriteStdString(stream, d.lastEffectName);
}

void VistrelGeneralPrefs::ReadData(LStream& stream, UInt32 version, StreamReader& reader) {
  CheckVersion("general part", version, kVersion);
  GeneralSettings& d = mData;
  d.undoableFilm = stream.ReadBoolean();
  d.reservedA = stream.ReadBoolean();
  d.reservedB = stream.ReadBoolean();
  d.defaultNewSize = stream.ReadPoint();
  // The file holds 32 bits and the setting 16: all four bytes must be consumed before narrowing,
  // or each later field would shift.
  d.colorDepthIndex = SInt16(stream.ReadInt32());
  d.subWindowRect = stream.ReadRect();
  d.openAs = stream.ReadBoolean();
  d.reservedC = stream.ReadBoolean();
  d.rewriteWholeMovies = stream.ReadBoolean();
  reader.ReadObject(d.openAsType);
  reader.ReadObject(d.compression);
  d.avi.handler = stream.ReadOSType();
  d.avi.keyFrameInterval = stream.ReadInt32();
  d.avi.dataRate = stream.ReadInt32();
  d.avi.quality = stream.ReadInt32();
  d.videoOutput[0] = stream.ReadUInt32();
  d.videoOutput[1] = stream.ReadUInt32();
  d.videoOutput[2] = stream.ReadUInt32();
  // The file has no word for this slot, so it is cleared here and the next word read belongs to
  // slot 4.
  d.videoOutput[3] = 0;
  d.videoOutput[4] = stream.ReadUInt32();
  d.playerLoopMode = stream.ReadInt32();
  d.playerRateItem = stream.ReadInt32();
  d.playerCustomRate = stream.ReadInt32();
  reader.ReadObject(d.defaultComp);
  reader.ReadObject(d.defaultClip);
  ReadStdString(stream, d.lastEffectName);
}

// An output type this program doesn't know is replaced in mData before the copy, so the record and
// the live settings end up with the same usable type. The mirror output is built last, from the
// live words after word 3 has been cleared.
void VistrelGeneralPrefs::ApplyToProgram() {
  GeneralSettings& live = LiveGeneralSettings();
  const PrefsIOType* known = FindIOType(mData.openAsType);
  if (known == nullptr) mData.openAsType = DefaultIOType();
  live = mData;
  live.videoOutput[3] = 0;  // the device's run-time word starts clear
  SetVideoMirrorOutput(VideoMirrorOutput::FromWords(live.videoOutput));
}

// The type is checked again on the way out, so a saved file names a type that FindIOType knew at
// the time.
void VistrelGeneralPrefs::FillFromProgram() {
  mData = LiveGeneralSettings();
  if (FindIOType(mData.openAsType) == nullptr) mData.openAsType = DefaultIOType();
}

// --- Disk ---------------------------------------------------------------------------------------

void VistrelDiskPrefs::Write(LStream& stream, StreamWriter& writer) const {
  WriteVersion(stream, kVersion);
  WriteData(stream, writer);
}

void VistrelDiskPrefs::WriteData(LStream& stream, StreamWriter&) const {
  WriteAlias(stream, mData.scratchDisk);
  WriteAlias(stream, mData.durudIvozeDisk);
  stream.WriteBoolean(mData.deferDurudIvoze);
  stream.WriteBoolean(mData.durudIvozePreviews);
  stream.WriteBoolean(mData.cacheUnmodified);
  stream.WriteInt32(mData.undoSteps);
  stream.WriteBoolean(mData.reserved);
  stream.WriteInt16(mData.diskWarningPercent);
}

void VistrelDiskPrefs::ReadData(LStream& stream, UInt32 version, StreamReader&) {
  CheckVersion("disk part", version, kVersion);
  mData.scratchDisk = ReadAlias(stream);
  mData.durudIvozeDisk = ReadAlias(stream);
  mData.deferDurudIvoze = stream.ReadBoolean();
  mData.durudIvozePreviews = stream.ReadBoolean();
  mData.cacheUnmodified = stream.ReadBoolean();
  mData.undoSteps = stream.ReadInt32();
  mData.reserved = stream.ReadBoolean();
  // A version 1 record ends before this field; the percentage then stays what mData held before
  // the read.
  if (version >= 2) mData.diskWarningPercent = stream.ReadInt16();
}

// The resolved folders are stored back into mData first, so the live settings receive folders
// already checked. PublishDiskSettings must follow the assignment to have the new values to work
// from.
void VistrelDiskPrefs::ApplyToProgram() {
  mData.scratchDisk = ResolveAlias(mData.scratchDisk);
  mData.durudIvozeDisk = ResolveAlias(mData.durudIvozeDisk);
  LiveDiskSettings() = mData;
  PublishDiskSettings();
  // The clamp comes before the unsigned cast: a stored -1 gives depth 0, where a bare cast would
  // give 4294967295. Without an open project the steps only reach the live settings.
  if (ProjectDoc* doc = ProjectDocument())
    doc->SetUndoDepth(UInt32(std::max<SInt32>(0, mData.undoSteps)));
}

void VistrelDiskPrefs::FillFromProgram() { mData = LiveDiskSettings(); }

// --- Display ------------------------------------------------------------------------------------

void VistrelDisplayPrefs::Write(LStream& stream, StreamWriter& writer) const {
  WriteVersion(stream, kVersion);
  WriteData(stream, writer);
}

void VistrelDisplayPrefs::WriteData(LStream& stream, StreamWriter&) const {
  const DisplaySettings& d = mData;
  stream.WriteBoolean(d.cursorMatchesBrush);
  stream.WriteBoolean(mShowToolTips);
  stream.WriteInt32(d.canvasSize);
  stream.WriteInt32(d.rotosplineHandleSize);
  stream.WriteInt32(mOverlayPercent);
  stream.WriteRGBColor(d.matteOverlay);
  stream.WriteInt32(d.onionSkinWeight);
  stream.WriteInt32(d.onionSkinBefore);
  stream.WriteInt32(d.onionSkinAfter);
  stream.WriteRGBColor(RGBColor{0, 0, 0});  // a slot that carries nothing
  // The overlay and checkerboard colours are their owners', read as they are now.
  const CompViewOverlayColorMgr& overlays = CompViewOverlayColorMgr::GetInstance();
  stream.WriteRGBColor(overlays.GetColor(kEffectsOverlay));
  stream.WriteRGBColor(overlays.GetColor(kMotionPathOverlay));
  stream.WriteRGBColor(CurveEditorColorMgr::GetInstance().GetColor(kCurveVelocity));
  stream.WriteRGBColor(overlays.GetColor(kLayerHandlesOverlay));
  stream.WriteBoolean(d.showMascot);
  stream.WriteBoolean(d.reserved);
  stream.WriteBoolean(d.curveEditorUsesOpenGL);
  RGBColor first, second;
  // The checkerboard pair, the native drawing switch and the safe-area colour stand at the end in
  // the order the versions added them: 2, 3 and 4. Moving one would break the tests in ReadData.
  ChexPatMgr::Instance().GetColors(&first, &second);
  stream.WriteRGBColor(first);
  stream.WriteRGBColor(second);
  stream.WriteBoolean(d.nativeDrawing);
  stream.WriteRGBColor(overlays.GetColor(kSafeAreaOverlay));
}

// The colours take effect as they are read, before ApplyToProgram and even if a later part of the
// file fails; the other fields wait in the record.
void VistrelDisplayPrefs::ReadData(LStream& stream, UInt32 version, StreamReader&) {
  CheckVersion("display part", version, kVersion);
  DisplaySettings& d = mData;
  d.cursorMatchesBrush = stream.ReadBoolean();
  mShowToolTips = stream.ReadBoolean();
  d.canvasSize = stream.ReadInt32();
  d.rotosplineHandleSize = stream.ReadInt32();
  mOverlayPercent = stream.ReadInt32();
  d.matteOverlay = stream.ReadRGBColor();
  d.onionSkinWeight = stream.ReadInt32();
  d.onionSkinBefore = stream.ReadInt32();
  d.onionSkinAfter = stream.ReadInt32();
  // Reads past the empty colour slot; without it the effects overlay would get the slot's black
  // and each following colour would be one place off.
  stream.ReadRGBColor();
  CompViewOverlayColorMgr& overlays = CompViewOverlayColorMgr::GetInstance();
  overlays.SetColor(kEffectsOverlay, stream.ReadRGBColor());
  overlays.SetColor(kMotionPathOverlay, stream.ReadRGBColor());
  CurveEditorColorMgr::GetInstance().SetColor(kCurveVelocity, stream.ReadRGBColor());
  overlays.SetColor(kLayerHandlesOverlay, stream.ReadRGBColor());
  d.showMascot = stream.ReadBoolean();
  d.reserved = stream.ReadBoolean();
  d.curveEditorUsesOpenGL = stream.ReadBoolean();
  // The tests add up: a version 2 record supplies the checkerboard pair but leaves the drawing
  // switch and the safe-area colour alone, while a version 4 record supplies all of them.
  if (version >= 2) {
    // Two separate statements fix which colour is read first; as arguments of one call, the two
    // reads could run in either order.
    const RGBColor first = stream.ReadRGBColor();
    const RGBColor second = stream.ReadRGBColor();
    ChexPatMgr::Instance().SetAllColors(first, second);
  }
  if (version >= 3) d.nativeDrawing = stream.ReadBoolean();
  if (version >= 4) overlays.SetColor(kSafeAreaOverlay, stream.ReadRGBColor());
}

void VistrelDisplayPrefs::ApplyToProgram(const PrefsProgramParts& program) {
  DisplaySettings& live = LiveDisplaySettings();
  // The drawing switches go through their setters, so an open curve editor and the port copy hear
  // of them.
  const bool openGL = live.curveEditorUsesOpenGL;
  live = mData;
  // The whole-struct copy has already stored the new value, so the old one is put back for the
  // setter to make the change itself.
  live.curveEditorUsesOpenGL = openGL;
  SetCurveEditorUsesOpenGL(mData.curveEditorUsesOpenGL);
  SetUseNativeDrawing(mData.nativeDrawing);
  // Tool tips and overlay opacity aren't part of DisplaySettings, so the copy above doesn't carry
  // them and each is handed over by itself.
  if (program.hints != nullptr) program.hints->SetToolTipsShown(mShowToolTips);
  SetOverlayOpacity(mOverlayPercent);
}

void VistrelDisplayPrefs::FillFromProgram(const PrefsProgramParts& program) {
  mData = LiveDisplaySettings();
  mShowToolTips = program.hints != nullptr && program.hints->AreHintsEnabled();
  mOverlayPercent = GetOverlayOpacity();
}

// --- Save ---------------------------------------------------------------------------------------

void VistrelSavePrefs::Write(LStream& stream, StreamWriter& writer) const {
  WriteVersion(stream, kVersion);
  WriteData(stream, writer);
}

void VistrelSavePrefs::WriteData(LStream& stream, StreamWriter&) const {
  stream.WriteBoolean(mData.appendFileExtensions);
  stream.WriteBoolean(mData.saveNewClipsWithDefaults);
  stream.WriteInt32(mData.defaultRateScale);
  stream.WriteInt32(mData.defaultRateValue);
}

void VistrelSavePrefs::ReadData(LStream& stream, UInt32 version, StreamReader&) {
  CheckVersion("save part", version, kVersion);
  mData.appendFileExtensions = stream.ReadBoolean();
  mData.saveNewClipsWithDefaults = stream.ReadBoolean();
  // A version 1 record holds just the two switches; the default rate then stays as the part had
  // it, and ApplyToProgram still passes it on.
  if (version >= 2) {
    mData.defaultRateScale = stream.ReadInt32();
    mData.defaultRateValue = stream.ReadInt32();
  }
}

void VistrelSavePrefs::ApplyToProgram() {
  SetAppendFileExtensions(mData.appendFileExtensions);
  SetSaveNewClipsWithDefaults(mData.saveNewClipsWithDefaults);
  LiveSaveSettings().defaultRateScale = mData.defaultRateScale;
  LiveSaveSettings().defaultRateValue = mData.defaultRateValue;
}

void VistrelSavePrefs::FillFromProgram() {
  mData = LiveSaveSettings();
  // The switch is recorded as on whatever the live setting says, so applying the saved record
  // turns it on.
  mData.appendFileExtensions = true;
}

// --- Render -------------------------------------------------------------------------------------

void VistrelRenderPrefs::Write(LStream& stream, StreamWriter& writer) const {
  WriteVersion(stream, kVersion);
  WriteData(stream, writer);
}

void VistrelRenderPrefs::WriteData(LStream& stream, StreamWriter& writer) const {
  stream.WriteInt32(mData.webSettingsKind);
  stream.WriteRect(mData.webMovieBounds);
  stream.WriteInt32(mData.webRateScale);
  stream.WriteInt32(mData.webRateValue);
  stream.WriteBoolean(mData.videoMirrorLivePaint);
  writer.WriteObject(mData.webCompression);
  writer.WriteObject(mData.dvCompression);
}

void VistrelRenderPrefs::ReadData(LStream& stream, UInt32 version, StreamReader& reader) {
  CheckVersion("render part", version, kVersion);
  mData.webSettingsKind = stream.ReadInt32();
  mData.webMovieBounds = stream.ReadRect();
  mData.webRateScale = stream.ReadInt32();
  mData.webRateValue = stream.ReadInt32();
  if (version >= 2) mData.videoMirrorLivePaint = stream.ReadBoolean();
  // The difference is cut to 16 bits before the test, so an extent too large for SInt16 is refused
  // too: left -1 and right 32767 give 32768, which becomes -32768. The fields are already in mData
  // when these checks throw, so a part whose read failed must not be applied.
  const SInt16 width = SInt16(mData.webMovieBounds.right - mData.webMovieBounds.left);
  const SInt16 height = SInt16(mData.webMovieBounds.bottom - mData.webMovieBounds.top);
  if (width < 1 || height < 1)
    ThrowLException(kGenericError,
                    "preferences: render part web frame size {} x {}, at least 1 x 1", width,
                    height);
  // Besides refusing a senseless rate, this keeps the scale from being 0 in the division below.
  if (mData.webRateScale < 1 || mData.webRateValue < 1)
    ThrowLException(kGenericError,
                    "preferences: render part web frame rate {} / {}, both above 0 allowed",
                    mData.webRateValue, mData.webRateScale);
  // Older records leave dvCompression as the part held it.
  if (version >= 3) {
    reader.ReadObject(mData.webCompression);
    reader.ReadObject(mData.dvCompression);
  } else {
    // An older file knew no web compression: the default's, at the file's rate.
    mData.webCompression = RenderSettings{}.webCompression;
    // The rate becomes 16.16 fixed point, cut toward zero: value 30000 over scale 1001 gives
    // 1964115, about 29.97. The product needs 64 bits, as 60000 * 65536 already exceeds SInt32.
    mData.webCompression.mFramesPerSecond =
        SInt32(SInt64(mData.webRateValue) * 65536 / mData.webRateScale);
  }
}

void VistrelRenderPrefs::ApplyToProgram() {
  LiveRenderSettings() = mData;
  SetVideoMirrorLivePaint(mData.videoMirrorLivePaint);
}
void VistrelRenderPrefs::FillFromProgram() { mData = LiveRenderSettings(); }

// --- Master record ------------------------------------------------------------------------------

void VistrelPrefs::Write(LStream& stream, StreamWriter& writer) const {
  WriteVersion(stream, kVersion);
  WriteData(stream, writer);
}

// The record has no fields of its own, so the raw stream goes unused. Each part goes through the
// writer with its own version and can grow without raising the record's.
void VistrelPrefs::WriteData(LStream&, StreamWriter& writer) const {
  writer.WriteObject(mGeneral);
  writer.WriteObject(mDisk);
  writer.WriteObject(mDisplay);
  writer.WriteObject(mTool);
  writer.WriteObject(mSave);
  writer.WriteObject(mWindowState);
  writer.WriteObject(mRender);
}

void VistrelPrefs::ReadData(LStream&, UInt32 version, StreamReader& reader) {
  CheckVersion("record", version, kVersion);
  reader.ReadObject(mGeneral);
  reader.ReadObject(mDisk);
  reader.ReadObject(mDisplay);
  reader.ReadObject(mTool);
  reader.ReadObject(mSave);
  reader.ReadObject(mWindowState);
  // Without a render part mRender keeps its own values, and ApplyToProgram applies those like any
  // other part.
  if (version >= 2) reader.ReadObject(mRender);
}

// Applies all seven parts without a condition, so it belongs after a complete read. Display and
// tool also take the program's parts, since some of their values live outside the live settings.
void VistrelPrefs::ApplyToProgram(const PrefsProgramParts& program) {
  mGeneral.ApplyToProgram();
  mDisk.ApplyToProgram();
  mDisplay.ApplyToProgram(program);
  mTool.ApplyToProgram(program);
  mSave.ApplyToProgram();
  mWindowState.ApplyToProgram();
  mRender.ApplyToProgram();
}

// Takes the snapshot that Write then stores. The display colours are not in it: WriteData fetches
// them when it runs, so a colour changed in between is saved as changed.
void VistrelPrefs::FillFromProgram(const PrefsProgramParts& program) {
  mGeneral.FillFromProgram();
  mDisk.FillFromProgram();
  mDisplay.FillFromProgram(program);
  mSave.FillFromProgram();
  mTool.FillFromProgram(program);
  mWindowState.FillFromProgram();
  mRender.FillFromProgram();
}
