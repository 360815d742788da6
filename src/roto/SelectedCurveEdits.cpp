/*
 * Turns, scales and moves the selected points of the curves that pass kEditedCurves.
 * CollectedPoints records each curve's shape at one frame when built, and its Rotate and Scale
 * start from that record; NudgeSelected makes one step directly on the curves.
 */
#include "roto/SelectedCurveEdits.h"

#include <cmath>

#include "platform/classlib/LException.h"

namespace {
// The program's own degree factor, which the nudge's turn of one degree depends on.
constexpr float kRadiansPerDegree = 0.0174532f;
}  // namespace

CollectedPoints::CollectedPoints(MultiCurves& set, SInt32 frame) : mFrame(frame) {
  const SInt32 expected = set.CountCurves(kEditedCurves);
  if (expected == 0) return;
  // Can run twice, so it first frees the temporary lists of the earlier pass. An entry owns its
  // list only when GetKeyAt reports it as temporary; otherwise points stays null.
  auto fill = [&] {
    for (Entry& e : mEntries)
      if (e.points != nullptr) delete e.points;
    mEntries.clear();
    CurveIterator it(&set, kEditedCurves);
    for (CurveClass* c = nullptr; it.Next(c);) {
      bool temporary = false;
      CurvePointList* points = c->GetKeyAt(frame, temporary);
      Entry e{c, temporary ? points : nullptr, 0, {}};
      if (points != nullptr) {
        e.selected = CurveClass::CountSelected(*points);
        e.start = *points;
      }
      mEntries.push_back(std::move(e));
    }
    if (SInt32(mEntries.size()) != expected)
      ThrowLException(kGenericError, "rotospline edit: {} curves collected of {}", mEntries.size(),
                      expected);
  };
  try {
    fill();
    bool any = false;
    for (const Entry& e : mEntries) any |= e.selected > 0;
    // Applies only when no curve has a selected point. The second fill is needed because the
    // counts and start shapes were taken before the selection changed.
    if (!any) {
      for (Entry& e : mEntries)
        if (!e.start.empty()) e.curve->SelectAllPointsAt(frame, true);
      fill();
    }
  } catch (...) {
    // The destructor does not run when a constructor throws, so the lists are freed here.
    for (Entry& e : mEntries) delete e.points;
    throw;
  }
}

CollectedPoints::~CollectedPoints() {
  for (Entry& e : mEntries) delete e.points;
}

// A non-null list marks a frame without its own key. The first edit makes the key and clears the
// mark, so later calls return at once.
void CollectedPoints::Keyed(Entry& e) {
  if (e.points == nullptr) return;
  delete e.points;
  e.points = nullptr;
  e.curve->EnsureKeyAt(mFrame);
}

void CollectedPoints::Rotate(float cx, float cy, float angle) {
  for (Entry& e : mEntries) {
    if (e.selected == 0) continue;
    Keyed(e);
    // Passing the same start shape each time makes the angle the whole turn since collection, not
    // an addition to the previous call.
    e.curve->RotatePoints(mFrame, cx, cy, angle, e.start, true);
  }
}

void CollectedPoints::Scale(float cx, float cy, float sx, float sy) {
  for (Entry& e : mEntries) {
    if (e.selected == 0) continue;
    Keyed(e);
    e.curve->ScalePoints(mFrame, cx, cy, sx, sy, e.start);
  }
}

bool MultiCurves::NudgeSelected(SInt32 key, float h, float v, NudgeKind kind, Point pivot) {
  if (key < 28 || key > 31)
    ThrowLException(kGenericError, "rotospline nudge: key {}, 28 to 31", key);
  if (CountCurves(kEditedCurves) == 0) return false;
  RotoLayer& layer = ResolveLayer();
  const SInt32 frame = layer.GetInputCurrentFrame();
  SInt32 first = frame, last = frame;
  if (kind == NudgeKind::AllKeys && !layer.GetInputFrameRange(first, last))
    ThrowLException(kGenericError, "rotospline nudge: the clip's in/out range is empty");
  const bool sideways = key == 28 || key == 29;
  const float dx = sideways ? h : 0.0f, dy = sideways ? 0.0f : v;
  CurveIterator it(this, kEditedCurves);
  for (CurveClass* c = nullptr; it.Next(c);) {
    // This branch leaves before EnsureKeyAt, so it requests no key at the current frame.
    if (kind == NudgeKind::AllKeys) {
      c->MoveSelectedPointsInRange(frame, dx, dy, false, first, last);
      continue;
    }
    c->EnsureKeyAt(frame);
    // Up and down fall through to the plain move even for Rotate and Scale.
    if (sideways && (kind == NudgeKind::Rotate || kind == NudgeKind::Scale)) {
      StKeyShape shape(*c, frame);
      if (shape.Get() == nullptr) continue;
      const CurvePointList start = *shape.Get();
      if (kind == NudgeKind::Rotate) {
        c->RotatePoints(frame, float(pivot.h), float(pivot.v), -h * kRadiansPerDegree, start, true);
      } else {
        // The key alone decides the direction here: an h of 5 or -5 gives 0.95 for key 28 and 1.05
        // for key 29. Rotate instead follows the sign of h.
        const float f = (100.0f + (key == 28 ? -std::fabs(h) : std::fabs(h))) / 100.0f;
        c->ScalePoints(frame, float(pivot.h), float(pivot.v), f, f, start);
      }
      continue;
    }
    c->OffsetSelectedPoints(frame, dx, dy);
  }
  return true;
}
