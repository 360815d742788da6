// The tool part (with the tool-options block) and the window-state part of the preferences.
#include <algorithm>

#include "app/shell/ColorSettings.h"
#include "app/shell/StoredBrushList.h"
#include "app/shell/VistrelPrefs.h"
#include "app/tools/ToolRegistry.h"
#include "base/streams/StreamReader.h"
#include "base/streams/StreamWriter.h"
#include "paint/brush/BrushListFile.h"
#include "paint/tools/WireRemoval.h"
#include "platform/classlib/LException.h"
#include "platform/classlib/LStream.h"
#include "platform/toolbox/ErrorText.h"

namespace {

// The brush-number entries written a second time: views 301, 305, 308, 309, 311, 312, 313, 317,
// 318, 319 and 320.
constexpr size_t kRepeatedBrushViews[] = {0, 4, 7, 8, 10, 11, 12, 16, 17, 18, 19};
// The brushes palette's list at the end of the tool part, its bytes taken as they are (the
// palette reads them): every length checked against the bytes left before anything is kept.
std::vector<UInt8> ReadPrefsBrushList(LStream& stream) {
  // Clamped at 0: a marker past the end would give a negative difference, which as size_t is huge
  // and would let any length through the check in `take`.
  auto left = [&] { return size_t(std::max<SInt32>(0, stream.GetLength() - stream.GetMarker())); };
  std::vector<UInt8> bytes;
  // Appends n stream bytes to `bytes` and returns where they start. The pointer holds only until
  // the next take, whose resize can move the buffer, so callers decode at once. A length of 0, a
  // brush with no picture, reads nothing.
  auto take = [&](size_t n, const char* field) {
    if (n > left())
      ThrowLException(kGenericError, "preferences: brush list {} of {} bytes, {} left", field, n,
                      left());
    const size_t at = bytes.size();
    bytes.resize(at + n);
    if (n > 0) stream.ReadBlock(bytes.data() + at, SInt32(n));
    return bytes.data() + at;
  };
  // An older writer's list is little-endian throughout; its first four bytes are 01 00 00 00.
  const UInt8* v = take(4, "version");
  // The version word also settles the byte order of all later numbers. Read big-endian, 01 00 00
  // 00 would be 16777216, so the order has to be known before the version is judged.
  const bool little = v[0] == 1 && v[1] == 0 && v[2] == 0 && v[3] == 0;
  const UInt32 version = UInt32(v[0]) << 24 | UInt32(v[1]) << 16 | UInt32(v[2]) << 8 | v[3];
  if (!little && version > UInt32(kBrushListVersion))
    ThrowLException(kGenericError, "preferences: brush list version {}, 1 to {} read", version,
                    kBrushListVersion);
  // Decodes in the order found above: 00 00 00 13 in a big-endian list and 13 00 00 00 in a
  // little-endian one both give hexadecimal 13, which is 19.
  auto int32 = [&](const char* field) {
    const UInt8* p = take(4, field);
    return SInt32(little
                      ? UInt32(p[0]) | UInt32(p[1]) << 8 | UInt32(p[2]) << 16 | UInt32(p[3]) << 24
                      : UInt32(p[0]) << 24 | UInt32(p[1]) << 16 | UInt32(p[2]) << 8 | p[3]);
  };
  const SInt32 count = int32("brush count");
  // Tested ahead of the loop, so a damaged count fails here under its own name and not after many
  // brushes have been read.
  if (count > kMaxBrushListCount)
    ThrowLException(kGenericError, "preferences: brush count {}, at most {} allowed", count,
                    kMaxBrushListCount);
  for (SInt32 i = 0; i < count; ++i) {
    const SInt32 picture = int32("picture length");
    // Must come before the cast to size_t, which would turn -1 into a huge length.
    if (picture < 0)
      ThrowLException(kGenericError, "preferences: brush {}'s picture length {}", i, picture);
    take(size_t(picture), "picture");
    const SInt32 record = int32("record length");
    // Records have one fixed size, and the next brush's picture length follows directly; a
    // different length would put every later read out of step.
    if (record != SInt32(kBrushRecordImageSize))
      ThrowLException(kGenericError, "preferences: brush {}'s record length {}, {} expected", i,
                      record, kBrushRecordImageSize);
    take(kBrushRecordImageSize, "record");
  }
  // Lengths and counts stay in the byte order they arrived in; nothing is converted, so WriteData
  // can put the block back byte for byte.
  return bytes;
}

// Called before the first field is read: the fields carry no tags or lengths, so a layout newer
// than `newest` could not be skipped over.
void CheckVersion(const char* part, UInt32 version, UInt32 newest) {
  if (version < 1 || version > newest)
    ThrowLException(kGenericError, "preferences: {} version {}, 1 to {} read", part, version,
                    newest);
}

// Three numbers, then four booleans, in the order ReadBrushTool takes them; a change to one needs
// the same change in the other.
void WriteBrushTool(LStream& stream, const BrushToolSettings& s) {
  stream.WriteInt32(s.brushMode);
  stream.WriteInt32(s.transparency);
  stream.WriteInt32(s.brushNumber);
  stream.WriteBoolean(s.pressureEnabled);
  stream.WriteBoolean(s.pressureColor);
  stream.WriteBoolean(s.pressureSize);
  stream.WriteBoolean(s.pressureOpacity);
}

void ReadBrushTool(LStream& stream, BrushToolSettings& s) {
  s.brushMode = stream.ReadInt32();
  s.transparency = stream.ReadInt32();
  s.brushNumber = stream.ReadInt32();
  s.pressureEnabled = stream.ReadBoolean();
  s.pressureColor = stream.ReadBoolean();
  s.pressureSize = stream.ReadBoolean();
  s.pressureOpacity = stream.ReadBoolean();
}

// A static inside the function exists from its first use, so metrics can be asked for while other
// statics, such as the live settings, are still being built.
ScreenMetricsSource& MetricsSource() {
  static ScreenMetricsSource source;
  return source;
}

WindowStateCapture& Capture() {
  static WindowStateCapture capture;
  return capture;
}

}  // namespace

// --- Tool options -------------------------------------------------------------------------------

void VistrelMasterToolOptions::Write(LStream& stream, StreamWriter& writer) const {
  stream.WriteUInt32(kVersion);
  WriteData(stream, writer);
}

void VistrelMasterToolOptions::WriteData(LStream& stream, StreamWriter&) const {
  // Stored view by view, although the fields are three separate arrays; ReadData undoes the same
  // interleaving.
  for (size_t i = 0; i < kToolViewCount; ++i) {
    stream.WriteInt32(mData.brushMode[i]);
    stream.WriteInt32(mData.opacity[i]);
    stream.WriteInt32(mData.brushNumber[i]);
  }
  for (size_t view : kRepeatedBrushViews) stream.WriteInt32(mData.brushNumber[view]);
  for (bool open : mData.sectionsOpen) stream.WriteBoolean(open);
  for (size_t i = 0; i < kToolOptionSlotCount; ++i) {
    // The slot table decides each value's stored kind and place, so reordering its rows or
    // changing a type changes the format. Any nonzero boolean slot comes back as 1.
    if (kToolOptionSlots[i].isBoolean)
      stream.WriteBoolean(mData.slots[i] != 0);
    else
      stream.WriteInt32(mData.slots[i]);
  }
}

void VistrelMasterToolOptions::ReadData(LStream& stream, UInt32 version, StreamReader&) {
  CheckVersion("tool options", version, kVersion);
  for (size_t i = 0; i < kToolViewCount; ++i) {
    mData.brushMode[i] = stream.ReadInt32();
    mData.opacity[i] = stream.ReadInt32();
    mData.brushNumber[i] = stream.ReadInt32();
  }
  // Read over the first copy, so for these views the repeated number is the one that stays.
  // Counting words from 0, index 4 has its number at word 14 and again at word 61, after the 60
  // words of the loop above.
  for (size_t view : kRepeatedBrushViews) mData.brushNumber[view] = stream.ReadInt32();
  for (bool& open : mData.sectionsOpen) open = stream.ReadBoolean();
  for (size_t i = 0; i < kToolOptionSlotCount; ++i) {
    // An older stream has no bytes for this slot, so nothing is read and the value already held
    // stays. In a version 1 block the last two rows, SCoa and SCar, are passed over, which in a
    // newly made record leaves 1 and 0.
    if (kToolOptionSlots[i].sinceVersion > version) continue;
    mData.slots[i] =
        kToolOptionSlots[i].isBoolean ? SInt32(stream.ReadBoolean()) : stream.ReadInt32();
  }
}

void VistrelMasterToolOptions::ApplyToProgram() {
  ToolOptionBlock block;
  // Carried over from the live block, since assigning a new one would put this word back to 0.
  block.firstWord = LiveToolOptionBlock().firstWord;
  block.fields = mData;
  LiveToolOptionBlock() = block;
}

void VistrelMasterToolOptions::FillFromProgram() {
  mData = LiveToolOptionBlock().fields;
  // Cleared in the record only; the live block keeps its number for this view.
  mData.brushNumber[kFxBrushView] = 0;
}

// --- Tools --------------------------------------------------------------------------------------

VistrelToolPrefs::VistrelToolPrefs() = default;

void VistrelToolPrefs::Write(LStream& stream, StreamWriter& writer) const {
  stream.WriteUInt32(kVersion);
  WriteData(stream, writer);
}

void VistrelToolPrefs::WriteData(LStream& stream, StreamWriter& writer) const {
  for (SInt32 v : mData.wireRemoval) stream.WriteInt32(v);
  WriteBrushTool(stream, mData.brush);
  WriteBrushTool(stream, mData.eraser);
  stream.WriteRGBColor(mFore);
  stream.WriteRGBColor(mBack);
  stream.WriteInt32(mData.toolNumber);
  for (bool open : mData.colorBarSections) stream.WriteBoolean(open);
  writer.WriteObject(mOptions);
  stream.WriteFloat32(mData.appliedTrackerDefault);
  // The brushes palette's list; none kept stands for the built-in brushes.
  if (mBrushList.empty()) {
    // The empty list still takes two words, because ReadPrefsBrushList expects a version and a
    // count. Once read back, mBrushList holds those eight bytes and is no longer empty.
    stream.WriteUInt32(kBrushListVersion);
    stream.WriteUInt32(0);
  } else {
    stream.WriteBlock(mBrushList.data(), SInt32(mBrushList.size()));
  }
}

void VistrelToolPrefs::ReadData(LStream& stream, UInt32 version, StreamReader& reader) {
  CheckVersion("tool part", version, kVersion);
  // Fields are filled as they arrive, so an exception part way leaves the record partly changed.
  for (SInt32& v : mData.wireRemoval) v = stream.ReadInt32();
  ReadBrushTool(stream, mData.brush);
  ReadBrushTool(stream, mData.eraser);
  mFore = stream.ReadRGBColor();
  mBack = stream.ReadRGBColor();
  mData.toolNumber = stream.ReadInt32();
  for (bool& open : mData.colorBarSections) open = stream.ReadBoolean();
  reader.ReadObject(mOptions);
  mData.appliedTrackerDefault = stream.ReadFloat32();
  // Assigned only after the whole list has passed its checks; if one throws, the former list
  // stays.
  mBrushList = ReadPrefsBrushList(stream);
}

// Sets the live copy first, then hands the parts to the objects that own them. A null toolOptions
// or colors is passed over, and the rest still applies.
void VistrelToolPrefs::ApplyToProgram(const PrefsProgramParts& program) {
  LiveToolSettings() = mData;
  wire::ApplyWireRemovalPrefs(mData.wireRemoval);
  if (program.toolOptions != nullptr) {
    program.toolOptions->SetBrushToolSettings(mData.brush);
    program.toolOptions->SetEraserSettings(mData.eraser);
  }
  // The registry, not the record, is what the palette, the keys and the canvas go by; a number
  // no tool answers to (a damaged or foreign file) leaves the Arrow.
  ToolRegistry::Get().SetCurrentTool(FindToolInfo(mData.toolNumber) != nullptr ? mData.toolNumber
                                                                               : kToolArrow);
  SetStoredBrushList(mBrushList, program.shownBrushes);
  if (program.colors != nullptr) program.colors->SetColors(mFore, mBack);
  mOptions.ApplyToProgram();
}

// Starts from the live copy and overwrites what other objects own. Without toolOptions the brush
// and eraser settings stay those of the live copy; without colors mFore and mBack stay as they
// were.
void VistrelToolPrefs::FillFromProgram(const PrefsProgramParts& program) {
  mData = LiveToolSettings();
  mData.wireRemoval = wire::GatherWireRemovalPrefs();
  // Inside a click's temporary switch the palette's tool is the one put aside.
  const ToolRegistry& registry = ToolRegistry::Get();
  const ToolId alternate = registry.GetAlternateTool();
  mData.toolNumber = alternate != kNoTool ? alternate : registry.GetCurrentTool();
  if (program.toolOptions != nullptr) {
    mData.brush = program.toolOptions->GetBrushToolSettings();
    mData.eraser = program.toolOptions->GetEraserSettings();
  }
  mBrushList = CurrentBrushList(program.shownBrushes);
  if (program.colors != nullptr) {
    mFore = program.colors->GetForeColor();
    mBack = program.colors->GetBackColor();
  }
  mOptions.FillFromProgram();
}

// --- Window states ------------------------------------------------------------------------------

void SetScreenMetricsSource(ScreenMetricsSource source) { MetricsSource() = std::move(source); }

ScreenMetrics CurrentScreenMetrics() {
  // With no source set, the metrics are those of a default ScreenMetrics.
  return MetricsSource() ? MetricsSource()() : ScreenMetrics{};
}

void SetWindowStateCapture(WindowStateCapture capture) { Capture() = std::move(capture); }

WindowStateTable DefaultWindowStates(const ScreenMetrics& m) {
  WindowStateTable t;
  struct Default {
    WindowSlot slot;
    SInt32 x, y;
    bool visible, zoomed;
  };
  // x >= 1 counts from the left edge, anything else from the right.
  static const Default kDefaults[] = {
      {WindowSlot::Tools, 2, 42, true, false},
      {WindowSlot::Player, -230, 240, true, false},
      {WindowSlot::Rotospline, 68, 55, false, true},
      {WindowSlot::ProgressCorner, 300, 200, false, false},
      {WindowSlot::Info, 68, 320, false, false},
      {WindowSlot::MotionTracker, 2, 439, false, false},
      {WindowSlot::ToolOptions, -230, 42, true, false},
      {WindowSlot::Color, -230, 185, true, false},
      {WindowSlot::SuperClone, -330, 391, false, false},
  };
  for (const Default& d : kDefaults)
    SetDefaultWindowPlace(m, t[size_t(d.slot)], d.x, d.y, d.visible, d.zoomed);
  ScreenRect work{0, 0, m.width, m.height};
  if (m.hasTaskBar) work = SubtractScreenRect(work, m.taskBar);
  // The main window is not in the table above because its size depends on the screen: a work area
  // of 1920 by 1040 gives 1910 by 1030.
  WindowStateRecord& main = t[size_t(WindowSlot::Main)];
  main =
      WindowStateRecord{0, 0, true, true, work.right - work.left - 10, work.bottom - work.top - 10};
  return t;
}

void SetDefaultWindowPlace(const ScreenMetrics& m, WindowStateRecord& record, SInt32 x, SInt32 y,
                           bool visible, bool zoomed) {
  const SInt32 b = m.caption + m.frameY;
  // Moves y down past the caption and frame: with a caption of 19 and a frameY of 4, y 42 gives a
  // top of 65.
  record.top = SInt16(y + b);
  // With a width of 1024 and a frameX of 4, x 2 gives 6 and x -230 gives 790.
  record.left = SInt16(x >= 1 ? m.frameX + x : m.width - m.frameX + x);
  record.visible = visible;
  record.zoomed = zoomed;
}

// The records are computed from mMetrics, so that member has to be declared, and thereby
// initialised, before mRecords.
VistrelWindowStateData::VistrelWindowStateData()
    : mMetrics(CurrentScreenMetrics()), mRecords(DefaultWindowStates(mMetrics)) {}

void VistrelWindowStateData::SetDefaultPlace(WindowStateRecord& record, SInt32 x, SInt32 y,
                                             bool visible, bool zoomed) const {
  SetDefaultWindowPlace(mMetrics, record, x, y, visible, zoomed);
}

void VistrelWindowStateData::Write(LStream& stream, StreamWriter& writer) const {
  stream.WriteUInt32(kVersion);
  WriteData(stream, writer);
}

// Records go out in WindowSlot order with no slot number, so moving or inserting a slot shifts all
// that follows. Left precedes top and zoomed precedes visible, unlike the struct's own order.
void VistrelWindowStateData::WriteData(LStream& stream, StreamWriter&) const {
  for (const WindowStateRecord& r : mRecords) {
    stream.WriteInt16(r.left);
    stream.WriteInt16(r.top);
    stream.WriteBoolean(r.zoomed);
    stream.WriteBoolean(r.visible);
  }
  const WindowStateRecord& main = mRecords[size_t(WindowSlot::Main)];
  stream.WriteInt32(main.width);
  stream.WriteInt32(main.height);
}

// Only the main window's size is in the stream; the width and height of the others keep the values
// they had.
void VistrelWindowStateData::ReadData(LStream& stream, UInt32, StreamReader&) {
  for (WindowStateRecord& r : mRecords) {
    r.left = stream.ReadInt16();
    r.top = stream.ReadInt16();
    r.zoomed = stream.ReadBoolean();
    r.visible = stream.ReadBoolean();
  }
  WindowStateRecord& main = mRecords[size_t(WindowSlot::Main)];
  main.width = stream.ReadInt32();
  main.height = stream.ReadInt32();
}

void VistrelWindowStateData::ApplyToProgram() {
  // Works on a copy, so clearing the progress corner's flags leaves mRecords as read; that slot
  // passes on only a position.
  WindowStateTable table = mRecords;
  WindowStateRecord& corner = table[size_t(WindowSlot::ProgressCorner)];
  corner.visible = false;
  corner.zoomed = false;
  LiveWindowStates() = table;
}

void VistrelWindowStateData::FillFromProgram() {
  WindowStateTable& live = LiveWindowStates();
  // The capture is given the live table itself, so what it changes there is live as well as saved.
  // It has to run before the copy below; with none set, the table is saved as it stands.
  if (Capture()) Capture()(live);
  mRecords = live;
  mRecords[size_t(WindowSlot::ProgressCorner)].visible = false;
  mRecords[size_t(WindowSlot::ProgressCorner)].zoomed = false;
}
