// How a composition window showed its composition when it last closed ('comP'), kept by the
// project document from the window's close (or the project's save) to its next opening, and
// written into the project file.
//
// Stream form, big-endian:
//   the clip view's layout (ClipViewLayout's data: window bounds, scroll, origin, canvas, zoom,
//     viewer region, display channel, field mode, canvas colour)          versions 1-3
//   paint channel (i32, 0 to 6); onion skin (i32, 0 or 1)                  1-3
//   linked layer (u8, 0 or 1), then its ObjectID when 1                    2-3
//   the composition's ObjectID                                             3
// A record of version 1 or 2 names no composition: the first window opened takes it.
//
// The project keeps one block for all its composition windows: a memory block (MemoryWriter, big-
// endian) holding one 'comP' frame per composition, the frames one after another.
#pragma once

#include <vector>

#include "base/streams/ObjectID.h"
#include "base/streams/StreamableObject.h"
#include "platform/toolbox/MacTypes.h"
#include "viewers/clip/ClipViewLayout.h"

class CompView;
class LWindow;

class CompViewState : public StreamableObject {
 public:
  static constexpr OSType kStreamTag = 'comP';
  static constexpr UInt32 kStreamVersion = 3;
  static constexpr UInt32 kOldestVersion = 1;

  CompViewState() = default;
  // The view's state as it is now, in its window.
  CompViewState(const CompView& view, const LWindow& window);
  CompViewState(const CompViewState& other) { *this = other; }
  CompViewState& operator=(const CompViewState& other);

  // Puts the state back on the view and its window: the layout (ClipViewLayout::ApplyTo), the
  // paint channel (RGB in place of RGBA on a transparent clip, RGB for a clip of another depth
  // than 32 bits) and the onion skin.
  void ApplyTo(CompView& view, LWindow& window) const;

  OSType GetStreamTag() const override { return kStreamTag; }
  void Write(LStream& stream, StreamWriter& writer) const override;
  void WriteData(LStream& stream, StreamWriter& writer) const override;
  // The layout's checks, then a paint channel outside 0 to 6, an onion skin other than 0 or 1, a
  // flag byte other than 0 or 1 and a version outside 1 to 3 throw LException -1 naming the field
  // and the value; nothing changes before the whole record is read.
  void ReadData(LStream& stream, UInt32 version, StreamReader& reader) override;

  ClipViewLayout layout;
  SInt32 paintChannel = 0;
  bool onionSkin = false;
  bool hasLinkedLayer = false;
  ObjectID linkedLayer;
  ObjectID composition;  // invalid for a record that names none (versions 1 and 2)
};

// The states a block holds, in order. A null block holds none; damage throws LException -1
// naming what is wrong (the block stays the caller's).
std::vector<CompViewState> ReadCompViewStates(Handle block);
// A new block (the caller's) of the states.
Handle WriteCompViewStates(const std::vector<CompViewState>& states);
// A new block (the caller's): the old block's states with the one of the same composition replaced
// by `state` (appended when there was none; a record naming no composition is dropped, the new one
// taking its place). A damaged old block is dropped whole.
Handle MergeCompViewState(Handle block, const CompViewState& state);
// The state a block keeps for the composition: its own record, else one that names no
// composition; false when there is neither.
bool FindCompViewState(Handle block, const ObjectID& composition, CompViewState& out);
