// Edits of a curve's keys as the rotospline palette's key strips and timing graph make them:
// moving the selected keys, the keys' clipboard block, and the Bezier easing's control point.
#pragma once

#include <cstddef>
#include <vector>

#include "roto/CurveClass.h"

// The clipboard kind of copied keys.
constexpr OSType kKeyClipboardKind = 'Mrks';
constexpr SInt32 kKeyBlockVersion = 4;

// Moves every selected key by delta frames. An unselected key at a moved key's destination goes
// (the moved key takes its frame), and so does a moved key that lands before firstFrame. Keys
// are in frame order again after; the change count moves. False, with nothing changed, for a
// delta of 0 or a locked curve.
bool MoveSelectedKeys(CurveClass& curve, SInt32 delta, SInt32 firstFrame);

// The selected keys as the clipboard holds them, big-endian: version, count, then per key its
// frame, in and out tangents, easing, shown flag, the Bezier easing's three values, its point
// count and 30 bytes a point (anchor, in and out handles, smooth, selected, weight).
std::vector<UInt8> FlattenSelectedKeys(const CurveClass& curve);

// Pastes a block: the first key lands on frame `at`, the others keep their spacing, unselected
// and shown; a pasted key replaces a key at its frame. Nothing on a locked curve or one without
// keys, or for a block of a later version. The number of keys pasted; a damaged block throws
// LException naming the field, before any key changes.
SInt32 PasteKeyBlock(CurveClass& curve, const UInt8* data, size_t size, SInt32 at);

// The Bezier easing's control point of a key at (x, y) of its segment (fractions of its time and
// progress, each held to 0.05 to 0.95) with the slope through it. False, with the key unchanged,
// when the two power curves through the point would be degenerate.
bool SetBezierControl(CurveKeyFrame& key, float x, float y, float slope);
