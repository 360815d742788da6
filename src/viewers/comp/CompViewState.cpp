/*
 * Converts composition window states between live windows, records and memory blocks holding one
 * record per composition. A state is captured from a view and its window, written field by field
 * in a versioned layout, and later read back, checked and applied to a view. The block functions
 * build on this: reading turns a block into a list of states, writing turns a list into a new
 * block, and merging and finding both start from that list. Records are matched by the
 * composition's ID, and a record without a valid ID serves only as a fallback when finding.
 */
#include "viewers/comp/CompViewState.h"

#include <cstring>
#include <memory>

#include "base/streams/MemoryReader.h"
#include "base/streams/MemoryWriter.h"
#include "base/streams/StreamReader.h"
#include "base/streams/StreamWriter.h"
#include "clip/PaintChannel.h"
#include "graphics/PixelFormat.h"
#include "platform/classlib/LException.h"
#include "platform/classlib/LStream.h"
#include "platform/classlib/LWindow.h"
#include "platform/toolbox/MacMemory.h"
#include "viewers/comp/CompView.h"

namespace {

constexpr SInt32 kBigEndianBlock = 1;
constexpr SInt32 kLastPaintChannel = kPaintAlphaSingle;
// A memory block starts with the offset of its table section; the frames lie between.
constexpr SInt32 kFramesStart = 4;

// Accepts only 0 and 1, so a misaligned or damaged record tends to fail here instead of passing as
// true.
bool ReadFlag(LStream& stream, const char* field) {
  const UInt8 value = stream.ReadUInt8();
  if (value > 1)
    ThrowLException(kGenericError, "composition view state: {} {}, 0 or 1 allowed", field, value);
  return value != 0;
}

// The frames' end: the table offset the block's first 4 bytes hold (big-endian).
SInt32 FramesEnd(Handle block) {
  // The size is checked before the first four bytes are touched, because a shorter block has no
  // complete offset to read.
  const Size size = GetHandleSize(block);
  if (size < kFramesStart)
    ThrowLException(kGenericError, "composition view states: block of {} bytes, at least {} needed",
                    size, kFramesStart);
  const auto* b = reinterpret_cast<const UInt8*>(*block);
  // Bytes 00 00 01 2C give 300. The value stays unsigned through the range check, so a first byte
  // of 80 or above counts as too large and not as a negative offset; the cast to SInt32 comes only
  // after that check.
  const UInt32 end = (UInt32(b[0]) << 24) | (UInt32(b[1]) << 16) | (UInt32(b[2]) << 8) | b[3];
  if (end < UInt32(kFramesStart) || end > UInt32(size))
    ThrowLException(kGenericError, "composition view states: table offset {}, {} to {} allowed",
                    end, kFramesStart, size);
  return SInt32(end);
}

}  // namespace

// With no composition in the view, the ID keeps its default value and the rest of the state is
// still captured.
CompViewState::CompViewState(const CompView& view, const LWindow& window)
    : layout(view, window),
      paintChannel(view.GetPaintChannel()),
      onionSkin(view.IsOnionSkinShown()) {
  if (const CorvaxCompGraph* shown = view.GetComposition()) composition = shown->GetObjectID();
}

// The layout is copied member by member because its viewer region is held by a unique_ptr. A field
// added to the layout or to this state must be added here too, or copies silently lose it.
CompViewState& CompViewState::operator=(const CompViewState& other) {
  if (this == &other) return *this;
  layout.bounds = other.layout.bounds;
  layout.scrollV = other.layout.scrollV;
  layout.scrollH = other.layout.scrollH;
  layout.originH = other.layout.originH;
  layout.originV = other.layout.originV;
  layout.canvasShown = other.layout.canvasShown;
  layout.zoom = other.layout.zoom;
  // The region is cloned, so the two states never share one; a source without a region leaves this
  // state without one.
  layout.viewerRegion.reset();
  if (other.layout.viewerRegion) {
    layout.viewerRegion = std::make_unique<XRegion>();
    layout.viewerRegion->Assign(*other.layout.viewerRegion);
  }
  layout.displayChannel = other.layout.displayChannel;
  layout.fieldMode = other.layout.fieldMode;
  layout.canvasColor = other.layout.canvasColor;
  paintChannel = other.paintChannel;
  onionSkin = other.onionSkin;
  hasLinkedLayer = other.hasLinkedLayer;
  linkedLayer = other.linkedLayer;
  composition = other.composition;
  return *this;
}

void CompViewState::ApplyTo(CompView& view, LWindow& window) const {
  layout.ApplyTo(view, window);
  SInt32 channel = paintChannel;
  // The channels one by one exist only in 32-bit frames; RGBA not on a transparent clip.
  if (PixelFormatDepth(view.GetClip().GetPixelFormat()) != 32) channel = kPaintRGB;
  // Runs after the depth test, so RGBA survives only on a 32-bit clip whose view does not block
  // it.
  if (channel == kPaintRGBA && view.IsRGBAPaintBlocked()) channel = kPaintRGB;
  view.SetPaintChannel(channel);
  // The view offers a toggle and no setter here, so it is called only when the two differ.
  if (view.IsOnionSkinShown() != onionSkin) view.ToggleOnionSkin();
  // A composition's canvas links no layer: a linked layer read from the record is not used.
}

// The version goes first; ReadData does not read it from the stream but receives it as an
// argument.
void CompViewState::Write(LStream& stream, StreamWriter& writer) const {
  stream.WriteUInt32(kStreamVersion);
  WriteData(stream, writer);
}

void CompViewState::WriteData(LStream& stream, StreamWriter& writer) const {
  // The record keeps its own linked layer: its layout is the form without one.
  layout.WriteDataAs(stream, writer, 2);
  stream.WriteInt32(paintChannel);
  stream.WriteInt32(onionSkin ? 1 : 0);
  stream.WriteUInt8(hasLinkedLayer ? 1 : 0);
  if (hasLinkedLayer) linkedLayer.Write(&stream);
  composition.Write(&stream);
}

// Mirrors WriteData's field order. Everything is read into locals and assigned at the end, so a
// record that throws halfway leaves this state as it was.
void CompViewState::ReadData(LStream& stream, UInt32 version, StreamReader& reader) {
  if (version < kOldestVersion || version > kStreamVersion)
    ThrowLException(kGenericError, "composition view state: version {}, {} to {} read", version,
                    kOldestVersion, kStreamVersion);
  ClipViewLayout readLayout;
  readLayout.ReadData(stream, 2, reader);
  const SInt32 channel = stream.ReadInt32();
  if (channel < 0 || channel > kLastPaintChannel)
    ThrowLException(kGenericError, "composition view state: paint channel {}, 0 to {} allowed",
                    channel, kLastPaintChannel);
  const SInt32 onion = stream.ReadInt32();
  if (onion != 0 && onion != 1)
    ThrowLException(kGenericError, "composition view state: onion skin {}, 0 or 1 allowed", onion);
  bool linked = false;
  ObjectID layer;
  // Records older than version 2 hold no linked layer, and those older than 3 no composition ID. A
  // version 2 record therefore ends up with a default ID.
  if (version >= 2) {
    linked = ReadFlag(stream, "linked layer");
    if (linked) layer.Read(&stream);
  }
  ObjectID shown;
  if (version >= 3) shown.Read(&stream);
  layout = std::move(readLayout);
  paintChannel = channel;
  onionSkin = onion != 0;
  hasLinkedLayer = linked;
  linkedLayer = layer;
  composition = shown;
}

std::vector<CompViewState> ReadCompViewStates(Handle block) {
  std::vector<CompViewState> states;
  if (block == nullptr) return states;
  const SInt32 end = FramesEnd(block);
  // HandToHand replaces the handle in `copy` with a duplicate, so the caller's block stays its own
  // and unchanged.
  Handle copy = block;
  if (HandToHand(&copy) != noErr || copy == nullptr)
    ThrowLException(kNilPointerError, "composition view states: no memory for a copy of {} bytes",
                    GetHandleSize(block));
  // The reader owns the copy, also when its tables are damaged and it throws.
  std::unique_ptr<MemoryReader> reader;
  try {
    reader = std::make_unique<MemoryReader>(copy, kBigEndianBlock);
  } catch (...) {
    DisposeHandle(copy);
    throw;
  }
  LHandleStream& stream = *reader->GetStream();
  // The bound is the table offset and not the block's size: with an offset of 60 in a block of 90
  // bytes, reading stops at 60 and the last 30 are not taken for records.
  while (stream.GetMarker() < end) {
    CompViewState state;
    reader->ReadObject(state);
    // A frame whose size runs past the frames' end would have read the table section as its
    // fields.
    if (stream.GetMarker() > end)
      ThrowLException(kGenericError,
                      "composition view states: record {} ends at {}, past the records' end {}",
                      states.size() + 1, stream.GetMarker(), end);
    states.push_back(state);
  }
  return states;
}

Handle WriteCompViewStates(const std::vector<CompViewState>& states) {
  Handle block = NewHandle(0);
  ThrowIfNil(block);
  MemoryWriter writer(block, kBigEndianBlock);
  for (const CompViewState& state : states) writer.WriteObject(state);
  return writer.DetachDataHandle();
}

// Returns a new block and leaves the one passed in alone. A null block, or one whose reading
// throws an LException, counts as empty, so the result then holds just the new state.
Handle MergeCompViewState(Handle block, const CompViewState& state) {
  std::vector<CompViewState> states;
  try {
    states = ReadCompViewStates(block);
  } catch (const LException&) {
    states.clear();
  }
  std::vector<CompViewState> kept;
  // Drops the composition's earlier record and every record without a valid ID. Merging a new B
  // into A, unnamed, B gives A, B.
  for (const CompViewState& old : states)
    if (old.composition.IsValid() && old.composition != state.composition) kept.push_back(old);
  kept.push_back(state);
  return WriteCompViewStates(kept);
}

// Unlike merging, this lets a damaged block's exception through. `out` is written only when true
// is returned.
bool FindCompViewState(Handle block, const ObjectID& composition, CompViewState& out) {
  const std::vector<CompViewState> states = ReadCompViewStates(block);
  const CompViewState* unnamed = nullptr;
  for (const CompViewState& state : states) {
    if (state.composition.IsValid() && state.composition == composition) {
      out = state;
      return true;
    }
    // Only the first unnamed record is remembered, and the search goes on, since an exact match
    // further back takes precedence.
    if (!state.composition.IsValid() && unnamed == nullptr) unnamed = &state;
  }
  if (unnamed == nullptr) return false;
  out = *unnamed;
  return true;
}
