/*
 * Lets the user draw and edit a layer's rotosplines on a clip window's canvas, and draws them over
 * its picture. A press enters through Click, which finds the layer, picks a mode from the tool's
 * setting, the keys and what lies under the mouse, and hands over to one handler per mode. Most
 * handlers run their own mouse loop until the button comes up, with positions converted between
 * window and full-size clip coordinates by one small map. An edit posts its undo step before it
 * touches a curve, then bumps the curve's change count and redraws. The overlay, the cursor query
 * and the key commands look up the layer by the same rule as the click, so they all concern the
 * same curves.
 */
#include "app/rotosplines/RotosplineTool.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/composition/CompositionCommands.h"
#include "app/project/Project.h"
#include "app/project/ProjectBin.h"
#include "app/rotosplines/RotosplinePalette.h"
#include "app/shell/KeyState.h"
#include "app/tools/ToolRegistry.h"
#include "base/Alerts.h"
#include "base/PStrings.h"
#include "base/undo/UndoCommander.h"
#include "comp/CompGraph.h"
#include "comp/RotoActions.h"
#include "graphics/StDrawIntoPort.h"
#include "graphics/StLockPxls.h"
#include "platform/classlib/LException.h"
#include "platform/classlib/UMouseTracking.h"
#include "platform/toolbox/Clock.h"
#include "platform/toolbox/QuickDraw.h"
#include "player/PlayerPane.h"
#include "roto/MultiCurves.h"
#include "roto/SelectedCurveEdits.h"
#include "roto/SplineGeometry.h"
#include "viewers/clip/ClipView.h"
#include "viewers/comp/CompView.h"

namespace {

// Clip pixels (full size) and the canvas's local coordinates.
struct CanvasMap {
  // Held by reference, so zoom, scroll and origin are read anew at each call and a map kept
  // through a mouse loop stays right if they change. It must not outlive the canvas.
  const FilmClass& canvas;
  // Full-size clip pixels go to the proxy's first, then through zoom, origin and scroll. With
  // proxy x = 30, zoom 2, origin 10 and scroll 4 the local x is 30 * 2 + 10 - 4 = 66.
  CurveFloatPoint ToLocal(CurveFloatPoint p) const {
    canvas.GetClip().FullToProxyFloatPoint(p.x, p.y);
    const ClipViewGeometry& g = canvas.GetGeometry();
    return {p.x * g.GetZoom() + float(g.GetOriginH()) - float(g.GetScrollH()),
            p.y * g.GetZoom() + float(g.GetOriginV()) - float(g.GetScrollV())};
  }
  // The way back from ToLocal. The result keeps its fraction and may lie outside the picture,
  // since nothing is clamped here.
  CurveFloatPoint ToClip(Point local) const {
    float x = 0, y = 0;
    canvas.LocalToImageFloat(local, x, y);
    canvas.GetClip().ProxyToFullFloatPoint(x, y);
    return {x, y};
  }
  // A point of the window's port, through the canvas's local coordinates.
  CurveFloatPoint PortToClip(Point port) const {
    // The frame's top left corner is taken off because mouse positions come in window coordinates
    // while LocalToImageFloat wants the canvas's own. A point built here takes v first, then h.
    const Rect frame = canvas.GetFrameRect();
    return ToClip(Point{SInt16(port.v - frame.top), SInt16(port.h - frame.left)});
  }
  // The mouse of a tracking loop.
  CurveFloatPoint MouseToClip(MouseSource& mouse) const {
    return PortToClip(mouse.GetMouse(canvas.GetWindow()));
  }
};

// Rounds halves upwards: 2.5 gives 3 and -2.5 gives -2.
SInt16 ToShort(float v) {
  const float r = std::floor(v + 0.5f);
  // The clamp comes before the cast because converting a float outside the range of SInt16 is
  // undefined; a point far off screen at high zoom, say 40000, ends at 32767.
  return SInt16(r < -32768.0f ? -32768.0f : r > 32767.0f ? 32767.0f : r);
}

// Null when the canvas has no layer to edit.
MultiCurves* CanvasCurves(const FilmClass& canvas) {
  CompLayer* layer = FindCanvasRotoLayer(canvas);
  return layer ? &layer->GetRotoMatteNode().GetMultiCurves() : nullptr;
}

// Peeks at the set, which may be null, instead of asking for it as CanvasCurves does: this is the
// test that decides whether the overlay is drawn.
bool CanvasDrawsCurves(const FilmClass& canvas) {
  if (!canvas.HasClip()) return false;
  CompLayer* layer = FindCanvasRotoLayer(canvas);
  MultiCurves* set = layer ? layer->GetRotoMatteNode().PeekMultiCurves() : nullptr;
  return set != nullptr && set->HasDrawableCurves();
}

// The outline as straight chords: 31 a Bezier segment; B-spline spans through their Bezier form.
void DrawOutline(const CanvasMap& map, const CurveClass& curve, const CurvePointList& points) {
  const SInt32 n = SInt32(points.size());
  if (n == 0) return;
  const float *b0, *b1, *b2, *b3;
  // Each array holds the weights of one control point at 32 samples. Sample 0 is the segment's
  // start, where the pen already stands, so the loop below begins at 1 and draws 31 lines.
  BezierTable32::Build(32, b0, b1, b2, b3);
  auto lineThrough = [&](const CurveFloatPoint(&c)[4], bool first) {
    const CurveFloatPoint s = map.ToLocal(c[0]);
    // The pen is placed for the first segment alone; later ones go on from where the previous one
    // ended, which keeps the outline in one piece.
    if (first) MoveTo(ToShort(s.x), ToShort(s.y));
    for (int i = 1; i < 32; ++i) {
      const CurveFloatPoint p{b0[i] * c[0].x + b1[i] * c[1].x + b2[i] * c[2].x + b3[i] * c[3].x,
                              b0[i] * c[0].y + b1[i] * c[1].y + b2[i] * c[2].y + b3[i] * c[3].y};
      const CurveFloatPoint v = map.ToLocal(p);
      MacLineTo(ToShort(v.x), ToShort(v.y));
    }
  };
  // A closed curve has one segment more, from the last point back to the first: 4 points give 4
  // segments closed and 3 open. A single point of an open curve gives none, so just its marker can
  // show.
  const SInt32 segments = curve.IsClosed() ? n : n - 1;
  for (SInt32 k = 0; k < segments; ++k) {
    const CurvePoint& p = points[size_t(k)];
    const CurvePoint& q = points[size_t((k + 1) % n)];
    CurveFloatPoint c[4];
    if (curve.GetSplineType() == kSplineBSpline) {
      auto at = [&](SInt32 i) -> const CurvePoint& {
        // A span needs a neighbour on each side, so indexes run past both ends. On a closed curve
        // they wrap: with 4 points, -1 becomes 3 and 5 becomes 1. The inner + n is needed because
        // % keeps the minus sign in C++.
        if (curve.IsClosed()) return points[size_t(((i % n) + n) % n)];
        // An open curve repeats its end points instead of wrapping, so its first and last spans
        // have four points too.
        return points[size_t(i < 0 ? 0 : i >= n ? n - 1 : i)];
      };
      BSplineSpanToBezier(at(k - 1), at(k), at(k + 1), at(k + 2), c);
    } else {
      c[0] = p.anchor;
      c[1] = p.outHandle;
      c[2] = q.inHandle;
      c[3] = q.anchor;
    }
    lineThrough(c, k == 0);
  }
}

// Marks the anchors, filled when selected and hollow when not; handles get no marker. The squares
// keep their size in screen pixels at any zoom, since the size is applied after the mapping.
void DrawMarkers(const CanvasMap& map, const CurvePointList& points) {
  const SInt32 half = CurveClass::GetHalfMarkerSize(), size = CurveClass::GetMarkerSize();
  for (const CurvePoint& p : points) {
    const CurveFloatPoint a = map.ToLocal(p.anchor);
    // The far edges are counted from the near ones by the full size, not as centre plus half, so
    // an odd size does not lose a pixel to the division.
    const Rect square{SInt16(ToShort(a.y) - half), SInt16(ToShort(a.x) - half),
                      SInt16(ToShort(a.y) - half + size), SInt16(ToShort(a.x) - half + size)};
    if (p.selected)
      PaintRect(&square);
    else
      MacFrameRect(&square);
  }
}

// The overlay's drawing step: first the curves shown at the canvas's frame, then the tool's
// temporary marks above them.
void DrawCanvasCurves(FilmClass& canvas, const GrPortPtr& local) {
  MultiCurves* set = CanvasCurves(canvas);
  if (set == nullptr) return;
  // The pixels must be locked before the port is made the drawing target. As locals are destroyed
  // in reverse order, the port is given back before the lock is.
  StLockPxls pixels(local, kLockWrite, kLockWait);
  StDrawIntoPort into(pixels.GetColorPort());
  PenNormal();
  const CanvasMap map{canvas};
  const SInt32 frame = canvas.GetCurrentFrame();
  CurveIterator it(set, Visible | Keyed);
  for (CurveClass* c = nullptr; it.Next(c);) {
    if (!c->IsShownAt(frame)) continue;
    StKeyShape shape(*c, frame);
    // No shape at this frame means nothing to draw; the curve is skipped and the others still
    // appear.
    if (shape.Get() == nullptr) continue;
    RGBColor color;
    c->GetColor(color);
    RGBForeColor(&color);
    DrawOutline(map, *c, *shape.Get());
    // Markers show what can be edited, so a locked curve has its outline drawn but no points, even
    // while selected.
    if (c->IsSelected() && !c->IsLocked()) DrawMarkers(map, *shape.Get());
  }
  const RotosplineTool* tool = RotosplineTool::Find();
  if (tool == nullptr) return;
  const RotosplineTool::Marks& marks = tool->GetMarks();
  const RGBColor black{0, 0, 0};
  RGBForeColor(&black);
  if (marks.bandShown) {
    Pattern gray;
    // The selection rectangle is already in local coordinates and is drawn as it stands. PenNormal
    // afterwards takes the grey pattern off again, or the pivot mark would be drawn with it.
    PenPat(GetQDGlobalsGray(&gray));
    MacFrameRect(&marks.band);
    PenNormal();
  }
  if (marks.pivotShown) {
    // The pivot is kept in clip coordinates and mapped here, so it stays on its image point when
    // the view is zoomed or scrolled. Its mark is a small X reaching one pixel each way.
    const CurveFloatPoint c = map.ToLocal(marks.pivot);
    const SInt16 h = ToShort(c.x), v = ToShort(c.y);
    MoveTo(SInt16(h - 1), SInt16(v - 1));
    MacLineTo(SInt16(h + 1), SInt16(v + 1));
    MoveTo(SInt16(h + 1), SInt16(v - 1));
    MacLineTo(SInt16(h - 1), SInt16(v + 1));
  }
}

// A curve takes new points while it is open and all its points live in the key at this frame.
bool OpenForDrawing(const CurveClass* curve, SInt32 frame) {
  if (curve == nullptr || curve->IsClosed() || curve->IsLocked()) return false;
  // A curve without keys qualifies because its first point makes the first one. With two keys, or
  // one key at another frame, the answer is false and the drawing handlers start a new curve
  // instead.
  return curve->CountKeys() == 0 || (curve->CountKeys() == 1 && curve->HasKeyAt(frame));
}

// To be called after an edit of the curves' shape: the graph is marked dirty first, then the
// canvas redrawn at once, as mouse loops do not return to the event loop. Selection changes go
// through SelectionChanged instead.
void Changed(CompLayer& layer, FilmClass& canvas) {
  if (NodeGraph* graph = layer.GetGraph()) graph->MarkDirty();
  canvas.DrawNowInWindow();
}

// A new curve, named by the next path number, becomes the set's only selected curve (undoable).
CurveClass* StartNewCurve(CompLayer& layer, MultiCurves& set) {
  // Posted before the set is touched, so that the step stands for the set without the new curve.
  // Callers must not post another step for the first point they add.
  PostUndoAction(new RotosplineSetAction(layer.GetGraph(), layer.GetObjectID()));
  auto fresh = std::make_unique<CurveClass>();
  const std::string name = NextNewCurveName();
  Str255 pname;
  // A Pascal string: the length goes in byte 0 and the letters follow from byte 1 without a
  // closing zero. A name of six letters stores 6 and fills bytes 1 to 6.
  pname[0] = UInt8(name.size());
  std::memcpy(pname + 1, name.data(), name.size());
  fresh->SetName(pname);
  // The old selection is cleared before the curve is added, which leaves the new one as the set's
  // single selected curve.
  set.SetAllSelected(false);
  // The unique_ptr lets go here because AddCurve takes a plain pointer; from then on the set holds
  // the curve.
  CurveClass* curve = fresh.release();
  set.AddCurve(curve);
  curve->SetSelected(true);
  return curve;
}

// While the button stays down the mouse pulls the out handle of the list's last point from
// `last`; the other handle mirrors it.
void PullTangentWhileDown(FilmClass& canvas, CurveClass& curve, CurvePointList& points,
                          CurveFloatPoint last) {
  MouseSource& mouse = GetMouseSource();
  const CanvasMap map{canvas};
  // Until the mouse leaves `last` nothing is written, so a click without a drag leaves the point
  // without a tangent. The list must hold at least one point and must not be replaced while this
  // runs, as it is used by reference.
  while (mouse.StillDown()) {
    const CurveFloatPoint now = map.MouseToClip(mouse);
    if (now.x != last.x || now.y != last.y) {
      CurvePoint& p = points.back();
      p.outHandle = now;
      p.smooth = 1;
      // The out handle is set first because it is the one copied across the anchor: with the
      // anchor at (10, 10) and the mouse at (14, 12), the in handle lands on (6, 8).
      MirrorHandle(p, true);
      curve.BumpChangeCount();
      canvas.DrawNowInWindow();
      last = now;
    }
    mouse.Pause();
  }
}

// One press of ordinary path drawing. It starts a curve when the current one cannot take points,
// closes the curve when the press is on its first point, and otherwise adds a point whose tangent
// a drag then pulls.
void DrawPathClick(RotosplineTool& tool, FilmClass& canvas, CompLayer& layer, MultiCurves& set,
                   SInt32 frame, CurveFloatPoint at) {
  NodeGraph* graph = layer.GetGraph();
  CurveClass* curve = set.GetCurrentCurve();
  if (!OpenForDrawing(curve, frame)) {
    curve = StartNewCurve(layer, set);
  } else {
    CurveClass* hit = nullptr;
    StKeyShape shape(*curve, frame);
    // The search is limited to the current curve, so a press on another curve's first point adds a
    // point here instead of closing anything.
    const bool onFirst = set.FindCurveAtPoint(at, frame, CurrentOnly, hit) && hit == curve;
    // Closing needs at least three points. With three, a press on the first closes the curve; with
    // two it falls through to the return below and changes nothing, not even the undo list.
    if (onFirst && shape.Get() != nullptr && shape.Get()->size() > 2) {
      PostUndoAction(
          new RotosplineCurveAction(graph, layer.GetObjectID(), set.GetCurveIndex(curve)));
      curve->SetClosed(true);
      curve->BumpChangeCount();
      // A closed curve takes no more points, so the tool turns to moving them; otherwise the next
      // press would start another curve.
      tool.SetMode(kRotoMovePoint);
      Changed(layer, canvas);
      return;
    }
    if (onFirst) return;  // too few points to close: a point on the first adds nothing
    PostUndoAction(new RotosplineCurveAction(graph, layer.GetObjectID(), set.GetCurveIndex(curve)));
  }
  // Both branches above have posted their undo step by now, so the point and the tangent pulled
  // after it are undone together.
  CurvePointList* points = curve->AddPoint(frame, at.x, at.y);
  curve->BumpChangeCount();
  Changed(layer, canvas);
  // A drag from the new point pulls its tangent; the other handle mirrors it.
  PullTangentWhileDown(canvas, *curve, *points, at);
  Changed(layer, canvas);
}

// Continuous drawing's points lie on whole image pixels (the proxy's while one is shown).
CurveFloatPoint ImagePixelToClip(const FilmClass& canvas, Point local) {
  float x = 0, y = 0;
  canvas.LocalToImageFloat(local, x, y);
  // Rounded down in image pixels before the change to full size, so 10.7 becomes 10 and is scaled
  // up from there. Rounding after the conversion would let points fall between the proxy's pixels.
  // floor also sends -0.5 to -1, where a cast would give 0.
  x = std::floor(x);
  y = std::floor(y);
  canvas.GetClip().ProxyToFullFloatPoint(x, y);
  return {x, y};
}

// The canvas's local point under the mouse during a loop, the same kind of point as the event's
// whereLocal.
Point MouseToLocal(const FilmClass& canvas, MouseSource& mouse) {
  const Point port = mouse.GetMouse(canvas.GetWindow());
  const Rect frame = canvas.GetFrameRect();
  return Point{SInt16(port.v - frame.top), SInt16(port.h - frame.left)};
}

// One press runs the drawing: each press adds a point (a drag from it pulls its tangent), and
// between presses a last point follows the mouse so the coming segment shows. A press on the
// first point closes the curve; Escape, or a press outside the canvas, ends the run with the
// points placed so far. The whole run is one undo step.
void DrawPathContinuously(RotosplineTool& tool, FilmClass& canvas, CompLayer& layer,
                          MultiCurves& set, SInt32 frame, Point local) {
  NodeGraph* graph = layer.GetGraph();
  CurveClass* curve = set.GetCurrentCurve();
  CurveFloatPoint at = ImagePixelToClip(canvas, local);
  const float zoom = canvas.GetZoom();
  if (!OpenForDrawing(curve, frame)) {
    // StartNewCurve posts a step for the whole set, the other branch one for the curve. Either is
    // the run's single step, so nothing in the loop below may post another.
    curve = StartNewCurve(layer, set);
  } else {
    PostUndoAction(new RotosplineCurveAction(graph, layer.GetObjectID(), set.GetCurveIndex(curve)));
  }
  MouseSource& mouse = GetMouseSource();
  // Read once, in window coordinates; the test that ends the run on a press outside compares
  // against it.
  const Rect frameRect = canvas.GetFrameRect();
  bool ended = false;
  while (!ended) {
    // The inner block gives the shape back before AddPoint changes the list it looks at. The point
    // that followed the mouse is already gone here, so the count is that of the placed points.
    size_t count = 0;
    {
      StKeyShape shape(*curve, frame);
      count = shape.Get() != nullptr ? shape.Get()->size() : 0;
    }
    // The same rule as in DrawPathClick: more than two points, and the press on the first of them.
    if (count > 2 && curve->HitTestFirstPoint(at, frame, zoom)) {
      curve->SetClosed(true);
      curve->BumpChangeCount();
      tool.SetMode(kRotoMovePoint);
      break;
    }
    // A press on the first point of a curve too short to close adds nothing.
    const bool onFirst = count > 0 && curve->HitTestFirstPoint(at, frame, zoom);
    if (!onFirst) {
      // The placed point comes first and its tangent is pulled while the press lasts; the
      // following point is added after the release, so PullTangentWhileDown finds the placed one
      // at the back of the list.
      CurvePointList* points = curve->AddPoint(frame, at.x, at.y);
      curve->BumpChangeCount();
      canvas.DrawNowInWindow();
      // The tangent follows the mouse's moves from the press, not its offset from the pixel.
      PullTangentWhileDown(canvas, *curve, *points, CanvasMap{canvas}.ToClip(local));
      // The segment to come ends at a point that follows the mouse until the next press.
      CurvePointList* following = curve->AddPoint(frame, at.x, at.y);
      // The follower is the last entry and the point just placed the one before it: after the
      // third press the follower is at index 3 and the placed point at 2. That one is marked
      // selected, so its marker is drawn filled rather than the follower's alone.
      const size_t temporary = following->size() - 1;
      (*following)[temporary - 1].selected = 1;
      curve->BumpChangeCount();
      canvas.DrawNowInWindow();
      // The press just followed is over; its queued messages would read as a release.
      mouse.DiscardClicks();
      while (!mouse.StillDown()) {
        // Escape leaves the wait with `ended` set, but the follower is still removed below before
        // the run stops.
        if (IsEscapeKeyDown()) {
          ended = true;
          break;
        }
        const CurveFloatPoint now = ImagePixelToClip(canvas, MouseToLocal(canvas, mouse));
        CurvePoint& p = (*following)[temporary];
        if (now.x != p.anchor.x || now.y != p.anchor.y) {
          // The whole point is replaced, not just its anchor, so that handles left at the old
          // place do not bend the coming segment.
          p = CurvePoint::At(now.x, now.y);
          curve->BumpChangeCount();
          canvas.DrawNowInWindow();
        }
        mouse.Pause();
      }
      // The shape is fetched afresh and its size checked before erasing. This runs both for a new
      // press and for Escape, so the follower does not stay in the curve.
      StKeyShape after(*curve, frame);
      if (after.Get() != nullptr && after.Get()->size() > temporary)
        after.Get()->erase(after.Get()->begin() + std::ptrdiff_t(temporary));
      curve->BumpChangeCount();
    } else {
      while (mouse.StillDown()) mouse.Pause();
      // The press on the first point is waited out and its queued messages dropped before the next
      // is awaited; the same press would otherwise be taken again and again.
      mouse.DiscardClicks();
      while (!mouse.StillDown() && !IsEscapeKeyDown()) mouse.Pause();
      // No button down after that wait means Escape ended it.
      ended = !mouse.StillDown();
    }
    if (ended) break;
    // The next press: outside the canvas it ends the run.
    const Point port = mouse.GetMouse(canvas.GetWindow());
    // Left and top belong to the canvas, right and bottom do not, as usual for a Rect.
    if (port.h < frameRect.left || port.h >= frameRect.right || port.v < frameRect.top ||
        port.v >= frameRect.bottom)
      break;
    local = MouseToLocal(canvas, mouse);
    // `local` keeps the exact press for the tangent, `at` the whole pixel for the point; both must
    // be renewed for the next round.
    at = ImagePixelToClip(canvas, local);
  }
  while (mouse.StillDown()) mouse.Pause();
  // Clicks still queued from the run would otherwise reach the canvas as new presses.
  mouse.DiscardClicks();
  // The graph is marked dirty once, here; inside the loop the canvas alone was redrawn.
  Changed(layer, canvas);
}

// What the palette's rows show follows the curves' selection flags.
void SelectionChanged(FilmClass& canvas) {
  // The list is rebuilt before the canvas is drawn. The graph is not marked dirty, unlike in
  // Changed.
  if (PathListView* list = PathListView::GetInstance()) list->Rebuild();
  canvas.DrawNowInWindow();
}

// The undo steps name curves by their 1-based position in the set, so the set's second curve gives
// 2. A curve that is not found throws, because a step for a wrong position would restore the wrong
// curve.
std::vector<SInt32> PositionsOf(const MultiCurves& set, const std::vector<CurveClass*>& curves) {
  std::vector<SInt32> positions;
  for (const CurveClass* c : curves) {
    const SInt32 position = set.GetCurveIndex(c);
    if (position < 1)
      ThrowLException(kGenericError, "rotospline tool: a curve is not in its set ({})", position);
    positions.push_back(position);
  }
  return positions;
}

// A copy of the list, made in full before the caller starts, so the caller may change the very
// flags the filter tests while going through it.
std::vector<CurveClass*> CurvesOf(const MultiCurves& set, UInt32 filter) {
  std::vector<CurveClass*> curves;
  CurveIterator it(&set, filter);
  for (CurveClass* c = nullptr; it.Next(c);) curves.push_back(c);
  return curves;
}

// The points of a curve at the frame: the key's own, or an interpolated array this record owns
// until it becomes the new key at the first move.
struct PointsAtFrame {
  // `points` is owned here only while `temporary` is true; otherwise it belongs to the curve's
  // key. Copying is forbidden since two records would delete the same array.
  CurveClass* curve;
  SInt32 frame;
  CurvePointList* points = nullptr;
  bool temporary = false;
  PointsAtFrame(CurveClass* c, SInt32 f) : curve(c), frame(f) {
    points = c->GetKeyAt(f, temporary);
  }
  PointsAtFrame(const PointsAtFrame&) = delete;
  PointsAtFrame& operator=(const PointsAtFrame&) = delete;
  ~PointsAtFrame() {
    if (temporary) delete points;
  }
  // The key the interpolated selection comes from and goes back to (nearest before the frame,
  // else after it).
  CurvePointList* Reference() const {
    // Null when the points are the key's own: a selection flag written there needs no second copy.
    // For an interpolated array the flag must also go to this key, or it would be lost with the
    // array.
    if (!temporary) return nullptr;
    CurveKeyFrame* key = curve->GetKey(curve->FindKeyIndex(curve->NearestKeyFrame(frame)));
    if (key == nullptr) ThrowLException(kGenericError, "rotospline tool: no key near {}", frame);
    return key->points;
  }
  // Frees the interpolated array, so references into `points` taken earlier are dead after this
  // call and must be fetched again. On a record that already has its key it does nothing.
  void MakeKey() {
    if (!temporary) return;
    delete points;
    temporary = false;
    curve->EnsureKeyAt(frame);
    points = curve->GetKeyAt(frame, temporary);
  }
  SInt32 Selected() const { return points ? CurveClass::CountSelected(*points) : 0; }
};

// A press on an anchor or a Bezier handle of a selected curve: false when it was on neither.
bool ClickPoints(FilmClass& canvas, CompLayer& layer, MultiCurves& set, SInt32 frame,
                 CurveFloatPoint at, UInt16 modifiers, bool allKeys) {
  std::vector<std::unique_ptr<PointsAtFrame>> records;
  for (CurveClass* c : CurvesOf(set, Visible | Selected | Keyed | ShownAtCurrentFrame | Unlocked))
    records.push_back(std::make_unique<PointsAtFrame>(c, frame));
  if (records.empty()) return false;
  const float zoom = canvas.GetZoom() > 0 ? canvas.GetZoom() : 1.0f;
  // Divided by the zoom so the target keeps its size on screen: a line width of 4 at zoom 2 gives
  // (4 + 0.7) / 2 / 2 = 1.175 clip pixels each way.
  const float half = (float(CurveClass::GetLineWidth()) + 0.7f) / zoom / 2;
  auto inside = [&](CurveFloatPoint p) {
    return std::fabs(p.x - at.x) < half && std::fabs(p.y - at.y) < half;
  };
  // The first anchor found ends the search through all curves. A handle is merely remembered
  // meanwhile and used when no anchor turns up, so an anchor lying under a handle can still be
  // grabbed.
  PointsAtFrame* hit = nullptr;
  PointsAtFrame* handleHit = nullptr;
  size_t index = 0, handleIndex = 0;
  bool handleIsIn = false;
  for (auto& r : records) {
    if (r->points == nullptr) continue;
    for (size_t i = 0; i < r->points->size() && hit == nullptr; ++i) {
      const CurvePoint& p = (*r->points)[i];
      if (inside(p.anchor)) {
        hit = r.get(), index = i;
      } else if (handleHit == nullptr && r->curve->GetSplineType() == kSplineBezier && p.selected &&
                 (inside(p.inHandle) || inside(p.outHandle))) {
        // Just the handles of selected Bezier points qualify. When both lie under the press, as
        // when they sit on each other, the in handle is taken.
        handleHit = r.get(), handleIndex = i, handleIsIn = inside(p.inHandle);
      }
    }
    if (hit != nullptr) break;
  }
  // What is called `control` here is read from cmdKey. Option with it is the all-keys gesture and
  // must not toggle the selection, hence the test for Option alone below.
  const bool option = (modifiers & optionKey) != 0, control = (modifiers & cmdKey) != 0;
  if (hit != nullptr) {
    CurveClass& c = *hit->curve;
    if (option && !control) {
      if (c.AllPointsSelectedAt(frame))
        c.DeselectAllPointsAt(frame, true);
      else
        c.SelectAllPointsAt(frame, true);
      SelectionChanged(canvas);
      return true;
    }
    CurvePoint& p = (*hit->points)[index];
    if ((modifiers & shiftKey) != 0) {
      p.selected = p.selected ? 0 : 1;
      // The flag is written to the nearby key too when the point is an interpolated one. Shift
      // ends here, without a drag.
      if (CurvePointList* reference = hit->Reference()) (*reference)[index].selected = p.selected;
      SelectionChanged(canvas);
      return true;
    }
    // A press on a point already selected leaves the selection as it is, which lets a group of
    // points be dragged by one of them. On an unselected point all records are cleared first, so
    // the drag moves that point alone.
    if (!p.selected) {
      for (auto& r : records) {
        if (r->points != nullptr) CurveClass::DeselectAll(*r->points);
        if (CurvePointList* reference = r->Reference()) CurveClass::DeselectAll(*reference);
      }
      p.selected = 1;
      if (CurvePointList* reference = hit->Reference()) (*reference)[index].selected = 1;
    }
    set.SetCurrentCurve(&c);
    SelectionChanged(canvas);
    MouseSource& mouse = GetMouseSource();
    const CanvasMap map{canvas};
    CurveFloatPoint last = at, total{0, 0};
    bool moved = false;
    auto follow = [&](CurveFloatPoint now) {
      if (now.x != last.x || now.y != last.y) {
        // The undo step and the new keys wait for the first real move, so a click that just
        // selects leaves neither behind. The step must come before MakeKey, which changes the
        // curves.
        if (!moved) {
          std::vector<CurveClass*> curves;
          for (auto& r : records) curves.push_back(r->curve);
          PostUndoAction(new RotosplineCurvesAction(layer.GetGraph(), layer.GetObjectID(),
                                                    PositionsOf(set, curves)));
          for (auto& r : records)
            if (r->Selected() > 0) r->MakeKey();
          moved = true;
        }
        // Each move is passed on as the difference from the last: from x = 10 to 13 to 17 the
        // points move by 3, then 4, and the total comes to 7.
        total.x += now.x - last.x;
        total.y += now.y - last.y;
        for (auto& r : records)
          if (!r->temporary && r->Selected() > 0)
            r->curve->OffsetSelectedPoints(frame, now.x - last.x, now.y - last.y);
        canvas.DrawNowInWindow();
        last = now;
      }
    };
    while (mouse.StillDown()) {
      follow(map.MouseToClip(mouse));
      mouse.Pause();
    }
    // The moves between the last poll and the release count: the points end where it came up.
    if (Point end; mouse.GetReleasePoint(canvas.GetWindow(), end)) follow(map.PortToClip(end));
    // The drag has changed just the keys at this frame; now the whole offset is applied over the
    // clip's in/out range in one go. Records still temporary had no selected point and are left
    // out.
    if (allKeys && (total.x != 0 || total.y != 0)) {
      const ClipFrameRange& range = canvas.GetClip().GetInOutRange();
      for (auto& r : records)
        if (!r->temporary)
          r->curve->MoveSelectedPointsInRange(frame, total.x, total.y, true, range.first,
                                              range.last);
    }
    Changed(layer, canvas);
    return true;
  }
  if (handleHit == nullptr) return false;
  // The handle follows the mouse; a smooth point's other handle turns opposite it.
  CurveClass& c = *handleHit->curve;
  // Posted at the press, before the first move can make a key.
  PostUndoAction(
      new RotosplineCurveAction(layer.GetGraph(), layer.GetObjectID(), set.GetCurveIndex(&c)));
  // A copy, not a reference: MakeKey may free the list it comes from, and the turn and stretch
  // below are measured against it.
  const CurvePoint before = (*handleHit->points)[handleIndex];
  MouseSource& mouse = GetMouseSource();
  const CanvasMap map{canvas};
  CurveFloatPoint last = at;
  auto follow = [&](CurveFloatPoint now) {
    if (now.x == last.x && now.y == last.y) return;
    // The key is made at the first move and the point looked up after it, since the list may just
    // have been replaced.
    handleHit->MakeKey();
    CurvePoint& p = (*handleHit->points)[handleIndex];
    (handleIsIn ? p.inHandle : p.outHandle) = now;
    // The handle that moved leads, and the other is lined up opposite it. A corner point's handles
    // stay independent.
    if (p.smooth) AlignOppositeHandle(p, !handleIsIn);
    c.BumpChangeCount();
    canvas.DrawNowInWindow();
    last = now;
  };
  while (mouse.StillDown()) {
    follow(map.MouseToClip(mouse));
    mouse.Pause();
  }
  if (Point end; mouse.GetReleasePoint(canvas.GetWindow(), end)) follow(map.PortToClip(end));
  // Without a move an interpolated record is still temporary and there is nothing to pass on to
  // other keys.
  if (allKeys && !handleHit->temporary) {
    const CurvePoint& after = (*handleHit->points)[handleIndex];
    const CurveFloatPoint a = before.anchor;
    const CurveFloatPoint b = handleIsIn ? before.inHandle : before.outHandle;
    const CurveFloatPoint b2 = handleIsIn ? after.inHandle : after.outHandle;
    // The y differences are negated as clip rows count downwards. With the anchor at (0, 0), a
    // handle dragged from (10, 0) to (0, -20) has turned by a quarter, pi / 2, and grown by 20 /
    // 10 = 2.
    const double turn = std::atan2(-(b2.y - a.y), b2.x - a.x) - std::atan2(-(b.y - a.y), b.x - a.x);
    double from = std::hypot(b.x - a.x, b.y - a.y);
    // A handle lying on its anchor has no length; the tiny value keeps the division below from
    // being by zero.
    if (from == 0) from = 0.000001;
    const ClipFrameRange& range = canvas.GetClip().GetInOutRange();
    // The point index is 1-based in this call, hence the + 1.
    c.RotateScaleHandleInRange(frame, SInt32(handleIndex + 1), handleIsIn, after.smooth != 0,
                               float(turn), float(std::hypot(b2.x - a.x, b2.y - a.y) / from),
                               range.first, range.last);
  }
  Changed(layer, canvas);
  return true;
}

// A press is tried on points and handles first, then on outlines, and if it hits neither it drags
// a selection rectangle.
void MovePointClick(RotosplineTool& tool, FilmClass& canvas, CompLayer& layer, MultiCurves& set,
                    SInt32 frame, CurveFloatPoint at, const SMouseDownEvent& event,
                    bool allKeysMode) {
  if (set.CountCurves(Visible | ShownAtCurrentFrame | Unlocked) == 0) return;
  const UInt16 modifiers = event.macEvent.modifiers;
  const bool shift = (modifiers & shiftKey) != 0;
  // Either the mode or Option and Command held together spreads a drag over the in/out range.
  const bool allKeys = allKeysMode || ((modifiers & optionKey) != 0 && (modifiers & cmdKey) != 0);
  if (ClickPoints(canvas, layer, set, frame, at, modifiers, allKeys)) return;
  const UInt32 walk = Visible | Keyed | ShownAtCurrentFrame | Unlocked;
  const float tolerance = float(canvas.GetHitTolerance());
  CurveClass* outline = nullptr;
  for (CurveClass* c : CurvesOf(set, walk))
    if (c->HitTestOutline(frame, at, tolerance)) {
      outline = c;
      break;
    }
  if (outline != nullptr) {
    if (outline->IsSelected() && shift) {
      const bool wasCurrent = outline == set.GetCurrentCurve();
      // Counted before the curve is deselected, so it tells whether another selected curve
      // remains.
      const bool several = set.CountCurves(Selected) > 1;
      outline->SetSelected(false);
      if (wasCurrent && several) {
        CurveIterator selected(&set, Selected);
        CurveClass* next = nullptr;
        // The first curve still selected takes over as current: with A and B selected and A
        // current, a Shift click on A leaves B current. The set's only selected curve stays
        // current when it is deselected.
        if (!selected.Next(next)) next = set.FirstCurve();
        set.SetCurrentCurve(next);
      }
    } else if (!outline->IsSelected()) {
      if (!shift)
        for (CurveClass* c : CurvesOf(set, Visible | ShownAtCurrentFrame)) c->SetSelected(false);
      outline->SetSelected(true);
      set.SetCurrentCurve(outline);
    }
    SelectionChanged(canvas);
    return;
  }
  // A rectangle dragged from the press selects the points inside it.
  MouseSource& mouse = GetMouseSource();
  const Rect frameRect = canvas.GetFrameRect();
  Point end = event.whereLocal;
  RotosplineTool::Marks& marks = tool.GetMarks();
  while (mouse.StillDown()) {
    const Point port = mouse.GetMouse(canvas.GetWindow());
    const Point now{SInt16(port.v - frameRect.top), SInt16(port.h - frameRect.left)};
    // The first pass shows the rectangle even if the mouse has not moved; later passes redraw only
    // on a move.
    if (!marks.bandShown || now.h != end.h || now.v != end.v) {
      end = now;
      // Sorted so that dragging in any direction gives a proper Rect: pressed at h 50, v 80 and
      // dragged to h 20, v 100, it runs from 20 to 50 across and 80 to 100 down.
      marks.band = Rect{std::min(event.whereLocal.v, end.v), std::min(event.whereLocal.h, end.h),
                        std::max(event.whereLocal.v, end.v), std::max(event.whereLocal.h, end.h)};
      marks.bandShown = true;
      canvas.DrawNowInWindow();
    }
    mouse.Pause();
  }
  // Switched off before the redraw in SelectionChanged, which thereby wipes the rectangle.
  marks.bandShown = false;
  const CanvasMap map{canvas};
  const CurveFloatPoint a = map.ToClip(event.whereLocal), b = map.ToClip(end);
  const float left = std::min(a.x, b.x), right = std::max(a.x, b.x);
  const float top = std::min(a.y, b.y), bottom = std::max(a.y, b.y);
  for (CurveClass* c : CurvesOf(set, walk)) {
    // Done before the points are fetched, as an interpolated array takes its selection from the
    // key. It also means that a plain click on an empty spot clears the points of the selected
    // curves while the curves stay selected.
    if (!shift && c->IsSelected()) c->DeselectAllPointsAt(frame, true);
    PointsAtFrame points(c, frame);
    if (points.points == nullptr) continue;
    if (CurveClass::SelectPointsInRect(*points.points, left, top, right, bottom, shift,
                                       points.Reference()))
      c->SetSelected(true);
  }
  SelectionChanged(canvas);
}

// The curve under a click: an anchor within the line width's square, else (unless anchors only)
// the outline; the current curve is tried first.
CurveClass* FindCurveNear(const FilmClass& canvas, const MultiCurves& set, SInt32 frame,
                          CurveFloatPoint at, bool anchorsOnly) {
  const float zoom = canvas.GetZoom() > 0 ? canvas.GetZoom() : 1.0f;
  const float half = float(CurveClass::GetLineWidth()) / zoom / 2;
  // Going through the current curve first gives it the click where curves overlap. For each curve
  // the anchors are tried before its outline.
  for (CurveClass* c : CurvesOf(set, CurrentFirst | Visible | Keyed | ShownAtCurrentFrame)) {
    StKeyShape shape(*c, frame);
    if (shape.Get() == nullptr) continue;
    for (const CurvePoint& p : *shape.Get())
      if (std::fabs(p.anchor.x - at.x) < half && std::fabs(p.anchor.y - at.y) < half) return c;
    if (!anchorsOnly && c->HitTestOutline(frame, at, float(canvas.GetHitTolerance()))) return c;
  }
  return nullptr;
}

// What lies under a point of the canvas for the Pen: the same searches its clicks make.
PenHits PenHitsAt(const FilmClass& canvas, const MultiCurves& set, SInt32 frame,
                  CurveFloatPoint at) {
  PenHits hits;
  if (const CurveClass* current = set.GetCurrentCurve()) {
    const float zoom = canvas.GetZoom() > 0 ? canvas.GetZoom() : 1.0f;
    hits.onCurrentPoint = current->IsNearAnyPoint(frame, zoom, at);
    hits.onCurrentOutline = current->HitTestOutline(frame, at, float(canvas.GetHitTolerance()));
  }
  CurveClass* start = nullptr;
  hits.onOpenCurveStart = set.FindCurveAtPoint(at, frame, 0, start);
  hits.addHit = FindCurveNear(canvas, set, frame, at, false) != nullptr;
  hits.subtractHit = FindCurveNear(canvas, set, frame, at, true) != nullptr;
  return hits;
}

// The clicked curve becomes the only selected one and the current one.
void MakeOnlySelectedCurrent(FilmClass& canvas, MultiCurves& set, CurveClass* curve) {
  for (SInt32 i = 0; i < set.GetCount(); ++i) set.GetCurveAt(i)->SetSelected(false);
  curve->SetSelected(true);
  set.SetCurrentCurve(curve);
  SelectionChanged(canvas);
}

void PostCurveUndo(CompLayer& layer, const MultiCurves& set, const CurveClass* curve) {
  PostUndoAction(
      new RotosplineCurveAction(layer.GetGraph(), layer.GetObjectID(), set.GetCurveIndex(curve)));
}

void AddPointClick(FilmClass& canvas, CompLayer& layer, MultiCurves& set, SInt32 frame,
                   CurveFloatPoint at) {
  // A press that is near no curve does nothing and posts no undo step.
  CurveClass* c = FindCurveNear(canvas, set, frame, at, false);
  if (c == nullptr) return;
  if (c != set.GetCurrentCurve() || !c->IsSelected()) MakeOnlySelectedCurrent(canvas, set, c);
  PostCurveUndo(layer, set, c);
  if (c->InsertPointOnOutline(frame, at, float(canvas.GetHitTolerance()))) c->BumpChangeCount();
  Changed(layer, canvas);
}

void SubtractPointClick(FilmClass& canvas, CompLayer& layer, MultiCurves& set, SInt32 frame,
                        CurveFloatPoint at) {
  // Anchors only, because there must be a point to remove; a press on the outline between points
  // is ignored.
  CurveClass* c = FindCurveNear(canvas, set, frame, at, true);
  if (c == nullptr) return;
  if (c != set.GetCurrentCurve()) MakeOnlySelectedCurrent(canvas, set, c);
  PostCurveUndo(layer, set, c);
  SInt32 index = 0;
  // FindPointNear gives a 1-based index, which DeletePoint takes as it is. The selection is
  // cleared first, so no flag is left on the points that stay.
  if (CurvePointList* points = c->FindPointNear(frame, canvas.GetZoom(), at.x, at.y, index)) {
    CurveClass::DeselectAll(*points);
    c->DeletePoint(index);
    c->BumpChangeCount();
  }
  Changed(layer, canvas);
}

// Follows the mouse until the button comes up, handing each new clip position to the step.
template <class Step>
void FollowMouse(FilmClass& canvas, CurveFloatPoint from, Step step) {
  MouseSource& mouse = GetMouseSource();
  const CanvasMap map{canvas};
  CurveFloatPoint last = from;
  while (mouse.StillDown()) {
    const CurveFloatPoint now = map.MouseToClip(mouse);
    if (now.x != last.x || now.y != last.y) {
      step(now);
      canvas.DrawNowInWindow();
      last = now;
    }
    mouse.Pause();
  }
}

// Splitter: B-spline weights cycled and dragged; a Bezier point turned corner or smooth (a
// smooth one's handles pulled out of its anchor); a handle of the selected point split from its
// twin and dragged alone.
bool SplitCurveClick(FilmClass& canvas, CompLayer& layer, MultiCurves& set, CurveClass& c,
                     SInt32 frame, CurveFloatPoint at) {
  const float zoom = canvas.GetZoom() > 0 ? canvas.GetZoom() : 1.0f;
  // Built before the curve is changed but posted only in the branches that use the click; on the
  // early returns the unique_ptr simply drops it. True from this function means that the press was
  // used and no further curve is tried.
  auto undo = std::make_unique<RotosplineCurveAction>(layer.GetGraph(), layer.GetObjectID(),
                                                      set.GetCurveIndex(&c));
  SInt32 index = 0;
  CurvePointList* points = c.FindPointNear(frame, zoom, at.x, at.y, index);
  if (c.GetSplineType() == kSplineBSpline) {
    if (points == nullptr) return false;
    PostUndoAction(undo.release());
    // A point already selected keeps the others selected with it, so the weights of a group change
    // together. FindPointNear counts from 1 and the list from 0, hence the - 1.
    if (!(*points)[size_t(index - 1)].selected) CurveClass::SelectOnly(*points, index - 1);
    CurveClass::CycleWeight(*points);
    c.BumpChangeCount();
    canvas.DrawNowInWindow();
    FollowMouse(canvas, at, [&](CurveFloatPoint now) {
      const float dy = now.y - at.y;
      // Measured from the press, so going back to its height undoes the pull. Ten pixels down give
      // 1 + 0.2 * 10 = 3, ten up give 1 / (1.5 * 10), about 0.067; at the press itself the weight
      // is 1.
      CurveClass::SetWeight(*points, dy >= 0 ? 1 + 0.2f * dy : 1 / (1.5f * std::fabs(dy)));
      c.BumpChangeCount();
    });
    GetMouseSource().DiscardClicks();
    return true;
  }
  if (c.GetSplineType() != kSplineBezier) return false;
  if (points != nullptr) {
    set.SetCurrentCurve(&c);
    PostUndoAction(undo.release());
    CurveClass::SelectOnly(*points, index - 1);
    CurvePoint& p = (*points)[size_t(index - 1)];
    if (p.smooth) {
      // Both handles fall onto the anchor, which makes a corner.
      p.inHandle = p.outHandle = p.anchor;
      p.smooth = 0;
    } else {
      p.smooth = 1;
      // The out handle is first derived from the in handle, so a click without a drag still gives
      // a matching pair; a drag then sets the out handle and mirrors it the other way.
      MirrorHandle(p, false);
      FollowMouse(canvas, at, [&](CurveFloatPoint now) {
        CurvePoint& q = (*points)[size_t(index - 1)];
        q.outHandle = now;
        MirrorHandle(q, true);
        c.BumpChangeCount();
      });
    }
    c.BumpChangeCount();
    return true;
  }
  StKeyShape shape(c, frame);
  if (shape.Get() == nullptr) return false;
  // No point under the press: the handles of the first selected point are tried instead.
  const SInt32 first = CurveClass::FirstSelected(*shape.Get());  // 1-based, 0 for none
  if (first < 1 || first > SInt32(shape.Get()->size())) return false;
  const size_t selected = size_t(first - 1);
  // At least one clip pixel, so that the handle can still be hit when zoomed in: a line width of 4
  // at zoom 8 gives 0.5, which the cast turns into 0.
  const SInt32 r = std::max(1, SInt32(float(CurveClass::GetLineWidth()) / zoom));
  const CurvePoint& p = (*shape.Get())[selected];
  auto near = [&](CurveFloatPoint h) {
    const SInt32 x = SInt32(h.x), y = SInt32(h.y);
    return at.x >= float(x - r) && at.x <= float(x + r) && at.y >= float(y - r) &&
           at.y <= float(y + r);
  };
  const bool in = near(p.inHandle);
  if (!in && !near(p.outHandle)) return false;
  set.SetCurrentCurve(&c);
  PostUndoAction(undo.release());
  // The shape tested above may be an interpolated one, whose changes would be lost; the key is
  // made sure of and its own points fetched for editing.
  c.EnsureKeyAt(frame);
  bool temporary = false;
  CurvePointList* key = c.GetKeyAt(frame, temporary);
  if (key == nullptr || temporary) {
    // An array that is still temporary belongs to the caller and has to be freed here.
    if (temporary) delete key;
    return true;
  }
  (*key)[selected].smooth = 0;
  // Clearing `smooth` just before this is what splits the pair: the loop moves one handle and
  // leaves its twin where it is.
  FollowMouse(canvas, at, [&](CurveFloatPoint now) {
    CurvePoint& q = (*key)[selected];
    (in ? q.inHandle : q.outHandle) = now;
    c.BumpChangeCount();
  });
  return true;
}

void SplitterClick(FilmClass& canvas, CompLayer& layer, MultiCurves& set, SInt32 frame,
                   CurveFloatPoint at) {
  // Goes through the selected curves until one uses the press; the rest are left alone.
  for (CurveClass* c : CurvesOf(set, Visible | Selected | Keyed | ShownAtCurrentFrame))
    if (SplitCurveClick(canvas, layer, set, *c, frame, at)) break;
  Changed(layer, canvas);
}

// Rotate and Scale: a first press dragged to where the pivot goes; unless Alt was held, a second
// press turns or stretches the selected points about it until the button comes up. An arrow key
// before the second press ends the mode.
void RotateScaleClick(RotosplineTool& tool, FilmClass& canvas, CompLayer& layer, MultiCurves& set,
                      SInt32 frame, const SMouseDownEvent& event, bool rotate) {
  // Asked before anything is posted or tracked, so a refused click leaves no undo step.
  if (set.CountCurves(kEditedCurves) == 0) {
    Str255 message;
    StdStringToPStr(rotate ? "You must select one or more curves to rotate."
                           : "You must select one or more curves to scale.",
                    message);
    ShowAlertOnce(message);
    return;
  }
  PostUndoAction(new RotosplineSetAction(layer.GetGraph(), layer.GetObjectID()));
  // Collected after the undo step is posted and before the pivot is placed; the turns and
  // stretches below all go through this one object.
  CollectedPoints collected(set, frame);
  MouseSource& mouse = GetMouseSource();
  const CanvasMap map{canvas};
  RotosplineTool::Marks& marks = tool.GetMarks();
  struct MarkShown {
    RotosplineTool::Marks& marks;
    // Takes the mark away on every way out of the function, the early returns and exceptions
    // included.
    ~MarkShown() { marks.pivotShown = false; }
  } unmark{marks};
  marks.pivotShown = true;
  marks.pivot = map.ToClip(event.whereLocal);
  canvas.DrawNowInWindow();
  while (mouse.StillDown()) {
    const CurveFloatPoint now = map.MouseToClip(mouse);
    if (now.x != marks.pivot.x || now.y != marks.pivot.y) {
      marks.pivot = now;
      canvas.DrawNowInWindow();
    }
    mouse.Pause();
  }
  // Rounded to whole clip pixels, and the mark is moved to the rounded place so that it shows the
  // point really used. The tool keeps the pivot, which the arrow keys later turn and scale about.
  const Point pivot{ToShort(marks.pivot.y), ToShort(marks.pivot.x)};
  tool.SetPivot(pivot);
  marks.pivot = {float(pivot.h), float(pivot.v)};
  canvas.DrawNowInWindow();
  if ((event.macEvent.modifiers & optionKey) != 0) {
    marks.pivotShown = false;  // the mark stays until the next redraw
    return;
  }
  // The first click's release is still queued: it would hide the next press.
  for (;;) {
    if (mouse.StillDown()) break;
    for (int key : {0x25, 0x26, 0x27, 0x28})  // the arrow keys
      if (IsVirtualKeyDown(key)) {
        canvas.DrawNowInWindow();
        return;
      }
    mouse.DiscardClicks();
    mouse.Pause();
  }
  auto whole = [&](CurveFloatPoint p) { return Point{ToShort(p.y), ToShort(p.x)}; };
  const Point press = whole(map.MouseToClip(mouse));
  const float px = float(pivot.h), py = float(pivot.v);
  // The angle of the press as seen from the pivot, y negated as rows count downwards. Later angles
  // are taken relative to it, so nothing jumps when the drag starts.
  const double a0 = std::atan2(-double(press.v - pivot.v), double(press.h - pivot.h));
  // These are the divisors for scaling. If the press is level with the pivot in either direction
  // one of them is zero, and the loop below then leaves the points unscaled.
  const SInt32 d0x = press.h - pivot.h, d0y = press.v - pivot.v;
  Point last = press;
  bool changed = false;
  while (mouse.StillDown()) {
    const Point now = whole(map.MouseToClip(mouse));
    if ((rotate || (d0x != 0 && d0y != 0)) && (now.h != last.h || now.v != last.v)) {
      if (rotate) {
        const double a = std::atan2(-double(now.v - pivot.v), double(now.h - pivot.h));
        // The whole turn since the press is handed over, not the part since the last move.
        collected.Rotate(px, py, float(a - a0));
      } else {
        // With the pivot at (100, 100), a press at (150, 120) and the mouse at (200, 140), sx is
        // 100 / 50 = 2 and sy is 40 / 20 = 2. Shift uses the vertical factor for both and keeps
        // the proportions.
        const float sy = float(now.v - pivot.v) / float(d0y);
        const float sx = IsShiftKeyDown() ? sy : float(now.h - pivot.h) / float(d0x);
        collected.Scale(px, py, sx, sy);
      }
      changed = true;
      canvas.DrawNowInWindow();
      last = now;
    }
    mouse.Pause();
  }
  mouse.DiscardClicks();
  marks.pivotShown = false;
  if (changed) Changed(layer, canvas);
  // Redrawn even when nothing changed, to take the pivot mark off the canvas.
  canvas.DrawNowInWindow();
}

// The rotospline palette's mode buttons from the left, as the digit keys press them: Move Point,
// Global Keyframe Modifier, Draw path, Add Point, Subtract Point, Splitter, Rotate, Scale and
// freehand; 0 for the modes this tool does not have.
constexpr SInt32 kDigitModes[9] = {kRotoMovePoint, kRotoAllKeys,       kRotoDrawPath,
                                   kRotoAddPoint,  kRotoSubtractPoint, kRotoSplitter,
                                   kRotoRotate,    kRotoScale,         0};

// With a pixel selection its own nudge has taken the arrows before this is asked.
// Backspace and Delete: the current curve's selected points go at the canvas's frame, one undo
// step. False without an editable curve, so the key erases the pixel selection instead.
bool DeleteSelectedCurvePoints(FilmClass& canvas) {
  // Finds the set without asking for a new one; a canvas without layer or set answers false and
  // the key is left to others.
  CompLayer* layer = FindCanvasRotoLayer(canvas);
  MultiCurves* set = layer ? layer->GetRotoMatteNode().PeekMultiCurves() : nullptr;
  if (set == nullptr || set->CountCurves(kEditedCurves) == 0) return false;
  CurveClass* curve = set->GetCurrentCurve();
  if (curve == nullptr) return false;
  // The step must precede the deletion, which changes the curve at this frame.
  PostCurveUndo(*layer, *set, curve);
  curve->DeleteSelectedPointsAt(canvas.GetCurrentFrame());
  Changed(*layer, canvas);
  return true;
}

// Returns true when the key was used and false to pass it on. Digits and Backspace count under the
// Pen alone, arrows under every tool but the motion tracker's.
bool CurveKeys(FilmClass& canvas, UInt8 character, bool shift) {
  RotosplineTool* pen = RotosplineTool::Find();
  const ToolId tool = ToolRegistry::Get().GetCurrentTool();
  if (tool == kToolCurve && character >= '1' && character <= '9' && !IsAltKeyDown()) {
    // '1' is entry 0. The last entry is 0, so '9' is not taken here and false is returned.
    const SInt32 mode = kDigitModes[character - '1'];
    if (mode == 0 || pen == nullptr) return false;
    pen->SetMode(mode);
    return true;
  }
  if (character == 8 && tool == kToolCurve) return DeleteSelectedCurvePoints(canvas);
  // 28 to 31 are the left, right, up and down arrows in the Mac character set.
  if (character < 28 || character > 31 || tool == kToolMotionTrack) return false;
  CompLayer* layer = FindCanvasRotoLayer(canvas);
  MultiCurves* set = layer ? layer->GetRotoMatteNode().PeekMultiCurves() : nullptr;
  if (set == nullptr || set->CountCurves(kEditedCurves) == 0) return false;
  PostUndoAction(new RotosplineCurvesAction(layer->GetGraph(), layer->GetObjectID(),
                                            PositionsOf(*set, CurvesOf(*set, kEditedCurves))));
  const SInt32 penMode = pen != nullptr ? pen->GetMode() : SInt32(kRotoDrawPath);
  NudgeKind kind = NudgeKind::Move;
  // This mode counts whichever tool is in use, while rotating and scaling by arrow need the Pen to
  // be the current tool.
  if (penMode == kRotoAllKeys)
    kind = NudgeKind::AllKeys;
  else if (tool == kToolCurve && penMode == kRotoRotate)
    kind = NudgeKind::Rotate;
  else if (tool == kToolCurve && penMode == kRotoScale)
    kind = NudgeKind::Scale;
  const float zoom = canvas.GetZoom() > 0 ? canvas.GetZoom() : 1.0f;
  // One screen pixel, ten with Shift, expressed in clip pixels: Shift and right at zoom 2 moves by
  // 10 / 2 = 5, up at zoom 1 by -1.
  const float step = float(character == 28 || character == 30 ? -1 : 1) * (shift ? 10 : 1) / zoom;
  const bool sideways = character == 28 || character == 29;
  set->NudgeSelected(character, sideways ? step : 0, sideways ? 0 : step, kind,
                     pen != nullptr ? pen->GetPivot() : Point{0, 0});
  Changed(*layer, canvas);
  return true;
}

}  // namespace

// Checks the canvas, finds its layer and sends the press to the handler of the chosen mode. A
// canvas without clip or layer ignores the press silently.
void RotosplineTool::Click(FilmClass& canvas, const SMouseDownEvent& event) {
  // A composition's picture holds no rotosplines (its cursor says the Pen is not allowed there):
  // the user is told where they are drawn.
  if (canvas.IsCompositionCanvas()) {
    AlertText(
        "The Pen draws rotosplines in a layer's own clip window, not in the composition. "
        "Double-click the layer's row in the Timeline to open its clip window, then draw there.");
    return;
  }
  if (!canvas.HasClip()) return;
  CompLayer* layer = FindCanvasRotoLayer(canvas);
  if (layer == nullptr) return;
  RotoMatteNode& matte = layer->GetRotoMatteNode();
  matte.SetViewScale(canvas.GetZoom());
  MultiCurves& set = matte.GetMultiCurves();
  const SInt32 frame = canvas.GetCurrentFrame();
  const CurveFloatPoint at = CanvasMap{canvas}.ToClip(event.whereLocal);
  // The keys and what lies under the press can make the click another mode's, as the cursor
  // showed.
  CanvasCursorQuery q;
  // The query is filled as the cursor code expects it: `ctrl` stands for cmdKey and `controlFlag`
  // for controlKey, which are easily mixed up.
  q.tool = kToolCurve;
  q.ctrl = (event.macEvent.modifiers & cmdKey) != 0;
  q.alt = (event.macEvent.modifiers & optionKey) != 0;
  q.controlFlag = (event.macEvent.modifiers & controlKey) != 0;
  q.capsLock = (event.macEvent.modifiers & alphaLock) != 0;
  q.penMode = mMode;
  q.hasCurrentCurve = set.GetCurrentCurve() != nullptr;
  if (q.hasCurrentCurve) q.penHits = PenHitsAt(canvas, set, frame, at);
  // Without a current curve a click starts one.
  switch (q.hasCurrentCurve ? ChoosePen(q).mode : SInt32(kRotoDrawPath)) {
    case kRotoMovePoint:
    case kRotoAllKeys:
      // The mode chosen for this press may differ from the tool's setting; the all-keys flag is
      // taken from the setting.
      MovePointClick(*this, canvas, *layer, set, frame, at, event, mMode == kRotoAllKeys);
      break;
    case kRotoRotate:
    case kRotoScale:
      RotateScaleClick(*this, canvas, *layer, set, frame, event, mMode == kRotoRotate);
      break;
    case kRotoDrawPath:
      if (mContinuousDrawing)
        DrawPathContinuously(*this, canvas, *layer, set, frame, event.whereLocal);
      else
        DrawPathClick(*this, canvas, *layer, set, frame, at);
      break;
    case kRotoAddPoint:
      AddPointClick(canvas, *layer, set, frame, at);
      break;
    case kRotoSubtractPoint:
      SubtractPointClick(canvas, *layer, set, frame, at);
      break;
    case kRotoSplitter:
      SplitterClick(canvas, *layer, set, frame, at);
      break;
    default:
      break;
  }
}

RotosplineTool* RotosplineTool::Find() {
  // Null when no tool is registered for the Pen or it is of another class, so callers test the
  // answer.
  return dynamic_cast<RotosplineTool*>(ToolRegistry::Get().FindTool(kToolCurve));
}

bool RotosplineTool::CloseCurrentCurve(FilmClass& canvas) {
  CompLayer* layer = FindCanvasRotoLayer(canvas);
  MultiCurves* set = layer ? layer->GetRotoMatteNode().PeekMultiCurves() : nullptr;
  CurveClass* curve = set != nullptr ? set->GetCurrentCurve() : nullptr;
  if (curve == nullptr || !curve->IsVisible()) return false;
  const bool wasOpen = !curve->IsClosed();
  // A curve that is closed already gets no undo step, yet the mode still changes and true is
  // returned.
  if (wasOpen)
    PostUndoAction(new RotosplineCurveAction(layer->GetGraph(), layer->GetObjectID(),
                                             set->GetCurveIndex(curve)));
  curve->SetClosed(true);
  mMode = kRotoMovePoint;
  if (wasOpen) {
    curve->BumpChangeCount();
    if (PathListView* list = PathListView::GetInstance()) list->Rebuild();
  }
  Changed(*layer, canvas);
  return true;
}

namespace {

// Compares ids, and a layer whose input has no clip matches nothing.
bool ShowsClip(const CompLayer& layer, const ObjectID& clip) {
  const ClipFrameSource* source = layer.GetInputNode().GetClip();
  return source != nullptr && source->GetClipID() == clip;
}

CompLayer* TopLayerOfClip(CorvaxCompGraph* composition, const ObjectID& clip) {
  if (composition == nullptr) return nullptr;
  NodeGraph& graph = composition->GetNodeGraph();
  // Counts down because the top layer has the highest index; an empty composition skips the loop
  // and gives null.
  for (SInt32 i = graph.GetLayerCount() - 1; i >= 0; --i)
    if (ShowsClip(graph.GetLayer(i), clip)) return &graph.GetLayer(i);
  return nullptr;
}

}  // namespace

namespace {

// The layer a canvas without a chosen link follows.
CompLayer* FollowedRotoLayer(const FilmClass& canvas) {
  Project* project = CurrentProject();
  if (project == nullptr || !canvas.HasClip()) return nullptr;
  const ObjectID clip = canvas.GetClip().GetObjectID();
  // The layer the rotospline palette lists, so the canvas and the palette edit the same curves;
  // else the top layer of the clip in the composition in front, else in the first.
  if (PathListView* list = PathListView::GetInstance())
    if (CompLayer* shown = list->GetLayer())
      if (ShowsClip(*shown, clip)) return shown;
  // Reached when the palette lists no layer or one of another clip, which this canvas could not
  // draw on.
  if (CompLayer* layer = TopLayerOfClip(CurrentComposition(), clip)) return layer;
  return TopLayerOfClip(project->GetFirstComposition(), clip);
}

// Every layer of the canvas's clip, the project's compositions in bin order and each one's
// layers bottom first, then the whole list turned round: the last one first.
std::vector<CompLayer*> LayersOfCanvasClip(const FilmClass& canvas) {
  std::vector<CompLayer*> layers;
  Project* project = CurrentProject();
  if (project == nullptr || !canvas.HasClip()) return layers;
  const ObjectID clip = canvas.GetClip().GetObjectID();
  std::vector<CompBinItem*> items;
  project->GetRootBin().CollectCompItems(items);
  for (CompBinItem* item : items) {
    CorvaxCompGraph* composition = item->GetComposition();
    if (composition == nullptr) continue;
    NodeGraph& graph = composition->GetNodeGraph();
    for (SInt32 i = 0; i < graph.GetLayerCount(); ++i)
      if (ShowsClip(graph.GetLayer(i), clip)) layers.push_back(&graph.GetLayer(i));
  }
  // With layers a0 and a1 in the first composition and b0 in the second, the list ends up as b0,
  // a1, a0.
  std::reverse(layers.begin(), layers.end());
  return layers;
}

// A layer linked from the canvas's popup: the palette lists it, its composition selects it alone.
void CanvasLinkedLayer(FilmClass&, CompLayer* layer) {
  NodeGraph* graph = layer != nullptr ? layer->GetGraph() : nullptr;
  // The palette is told even when the link was taken away, with both arguments null. The selection
  // and the refresh below need a graph and are skipped then.
  if (PathListView* list = PathListView::GetInstance()) list->ShowLayer(graph, layer);
  if (graph == nullptr || !graph->SelectOnlyLayer(layer)) return;
  for (ClipView* view : ClipView::GetViewList())
    if (auto* comp = dynamic_cast<CompView*>(view))
      if (comp->GetComposition() != nullptr && &comp->GetComposition()->GetNodeGraph() == graph)
        comp->Refresh();
}

}  // namespace

FilmClass::LayerLinkServices CanvasLayerLinks() {
  // The order matters, as the members are filled by position: the list of choices, the layer
  // followed without a choice, and what happens after one.
  return FilmClass::LayerLinkServices{LayersOfCanvasClip, FollowedRotoLayer, CanvasLinkedLayer};
}

CompLayer* FindCanvasRotoLayer(const FilmClass& canvas) {
  // A chosen link is final: if it leads to no layer the answer is null, without falling back on
  // the followed layer.
  if (canvas.IsLayerLinkChosen()) return canvas.GetLinkedLayer();
  return FollowedRotoLayer(canvas);
}

// Fills in the Pen's part of the cursor query. It looks for a layer and curves exactly as Click
// does, but peeks at the set, since moving the mouse must not change the project.
void CanvasPenState(const FilmClass& canvas, Point local, CanvasCursorQuery* query) {
  const RotosplineTool* tool = RotosplineTool::Find();
  query->penMode = tool != nullptr ? tool->GetMode() : SInt32(kRotoDrawPath);
  CompLayer* layer = FindCanvasRotoLayer(canvas);
  MultiCurves* set = layer ? layer->GetRotoMatteNode().PeekMultiCurves() : nullptr;
  // Tells that there is a layer to draw in, not that it has curves already.
  query->hasRotosplines = layer != nullptr;
  query->hasCurrentCurve = set != nullptr && set->GetCurrentCurve() != nullptr;
  if (query->hasCurrentCurve && canvas.HasClip())
    query->penHits =
        PenHitsAt(canvas, *set, canvas.GetCurrentFrame(), CanvasMap{canvas}.ToClip(local));
}

// Answers only while the Pen is the current tool and the canvas has a current curve; `frame` has a
// meaning for the caller when true is returned.
bool FindCanvasSplineKey(ClipView& view, bool forward, SInt32& frame) {
  if (ToolRegistry::Get().GetCurrentTool() != kToolCurve) return false;
  auto* canvas = dynamic_cast<FilmClass*>(&view);
  if (canvas == nullptr || !canvas->HasClip()) return false;
  CompLayer* layer = FindCanvasRotoLayer(*canvas);
  MultiCurves* set = layer ? layer->GetRotoMatteNode().PeekMultiCurves() : nullptr;
  const CurveClass* curve = set ? set->GetCurrentCurve() : nullptr;
  return curve != nullptr &&
         curve->FindNeighbourKeyFrame(canvas->GetCurrentFrame(), forward, frame);
}

bool SelectAllRotosplinePoints(FilmClass& canvas) {
  if (ToolRegistry::Get().GetCurrentTool() != kToolCurve || !canvas.HasClip()) return false;
  MultiCurves* set = CanvasCurves(canvas);
  if (set == nullptr) return false;
  // Limited to visible, selected curves at the canvas's frame. True is returned even if none
  // qualified, so the command is not applied to something else.
  set->SelectAllPointsAt(Visible | Selected, canvas.GetCurrentFrame());
  SelectionChanged(canvas);
  return true;
}

void InstallRotosplineHooks(FilmClass::CanvasHooks& hooks) {
  // The first function decides whether the overlay is needed, the second draws it, so a canvas
  // without drawable curves skips the locking and drawing.
  hooks.overlays[FilmClass::kRotosplineOverlay] =
      FilmClass::OverlayHook{CanvasDrawsCurves, DrawCanvasCurves};
  hooks.curveKey = CurveKeys;
}

void InstallRotosplineTool() {
  // An undone curve leaves every canvas that drew it.
  SetRotosplineUndoListener([] {
    // The listener is not told which curve was undone, so all the views are refreshed.
    for (ClipView* view : ClipView::GetViewList()) view->Refresh();
  });
  // The registry only refers to its tools; this one lives for the run.
  static RotosplineTool tool;
  ToolRegistry::Get().AddTool(&tool);
}
