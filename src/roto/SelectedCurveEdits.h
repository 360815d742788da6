// The edits of the rotospline tool that act on the selected points of the selected curves at one
// frame: turning and stretching them about a pivot (the Rotate and Scale modes' drags) and the
// arrow-key nudge. Each works at the layer's current frame; a curve without a key there gets one
// of its interpolated shape at its first change. The caller posts the undo step first.
#pragma once

#include <vector>

#include "roto/MultiCurves.h"

// The curves of the drag modes: visible, selected, keyed, shown at the frame and unlocked.
constexpr UInt32 kEditedCurves = Visible | Selected | Keyed | ShownAtCurrentFrame | Unlocked;

// The selected points of the edited curves with a copy of where they were when collected, so that
// every step of a drag recomputes them from the start: a drag back to where it began puts them
// back exactly. When no curve has a selected point at the frame, every point of each curve's key
// nearest the frame is selected first (the whole shapes move).
class CollectedPoints {
 public:
  CollectedPoints(MultiCurves& set, SInt32 frame);
  CollectedPoints(const CollectedPoints&) = delete;
  CollectedPoints& operator=(const CollectedPoints&) = delete;
  ~CollectedPoints();

  bool IsEmpty() const { return mEntries.empty(); }
  // Radians, counter-clockwise on the screen (y grows downward).
  void Rotate(float cx, float cy, float angle);
  void Scale(float cx, float cy, float sx, float sy);

 private:
  struct Entry {
    CurveClass* curve;
    CurvePointList* points;  // null once the curve has a key at the frame
    SInt32 selected;
    CurvePointList start;
  };
  // The curve's key at the frame, made from its interpolated shape when it has none.
  void Keyed(Entry& entry);

  SInt32 mFrame;
  std::vector<Entry> mEntries;
};

// What the arrow keys do to the selected points.
enum class NudgeKind : SInt32 { Move, Rotate, Scale, AllKeys };
