#include "app/tracking/MotionTrackPalette.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/binwindow/BinClipItem.h"
#include "app/project/ProjectDoc.h"
#include "app/tools/ToolRegistry.h"
#include "app/tracking/ApplyTrackerDialog.h"
#include "app/tracking/TrackSettingsView.h"
#include "app/tracking/TrackerExportDialog.h"
#include "app/tracking/TrackerMathDialog.h"
#include "app/tracking/TrackingContext.h"
#include "base/Alerts.h"
#include "base/FilePaths.h"
#include "base/PStrings.h"
#include "clip/Clip.h"
#include "graphics/StDrawIntoPort.h"
#include "graphics/StLockPxls.h"
#include "imageops/driver/ApplyChangeIter.h"
#include "paint/tools/ToolTable.h"
#include "platform/classlib/LControl.h"
#include "platform/classlib/LDialogBox.h"
#include "platform/classlib/LDragAndDrop.h"
#include "platform/classlib/LException.h"
#include "platform/classlib/LWindow.h"
#include "platform/classlib/StDialogHandler.h"
#include "platform/classlib/UMouseTracking.h"
#include "platform/classlib/UReanimator.h"
#include "platform/classlib/URegistrar.h"
#include "platform/movie/StandardFile.h"
#include "platform/toolbox/Files.h"
#include "platform/toolbox/QuickDraw.h"
#include "platform/toolbox/Resources.h"
#include "platform/toolbox/TextClipboard.h"
#include "roto/MultiCurves.h"
#include "track/ClipTrackers.h"
#include "track/TrackPath.h"
#include "track/TrackerDragFlavor.h"
#include "track/TrackerEditing.h"
#include "track/TrackerExports.h"
#include "track/TrackerFiles.h"
#include "track/TrackerOptions.h"
#include "track/TrackerUndoDeleteAction.h"
#include "ui/MouseState.h"
#include "ui/UIControls.h"
#include "ui/buttons/SimpleControls.h"
#include "ui/color/ColorPaletteViews.h"
#include "ui/text/OptionTitleView.h"
#include "viewers/clip/ClipView.h"
#include "viewers/comp/CompView.h"

namespace {

// The held mouse in the canvas's local coordinates.
Point CanvasMouse(FilmClass& canvas, MouseSource& mouse) {
  const Point port = mouse.GetMouse(canvas.GetWindow());
  const Rect frame = canvas.GetFrameRect();
  return Point{SInt16(port.v - frame.top), SInt16(port.h - frame.left)};
}

constexpr SInt16 kRowHeight = 20;
constexpr SInt16 kSwatchWidth = 18;
MotionTrackListView* gList = nullptr;
// The expand toggle's top left in the palette as the layout has it (grown); it moves with the
// panes below the list.
constexpr SInt16 kExpandToggleLeft = 202, kExpandToggleTop = 346;
// A row of the rotospline palette, as its list takes drops: 'SBPv' with the row's pane id.
constexpr FlavorType kRotosplineRowFlavor = 'SBPv';
constexpr SInt32 kFirstRotosplineRowID = 10000;
// What the palette and its dialogs take from the program: the motion-track tool's, handed to it
// at start-up; an empty one before.
const TrackingContext& Context();
// The tool's rubber band while its press runs, else null.
const Rect* ShownBand();

// The trackers are saved with the project: a change the project does not hear of leaves Save
// disabled and is lost at a quit that asks nothing.
void NoteTrackersChanged() {
  if (Context().markProjectModified) Context().markProjectModified();
}

bool MotionToolCurrent() { return ToolRegistry::Get().GetCurrentTool() == kToolMotionTrack; }

// Clip (full-frame) coordinates to the canvas's local port and back.
struct CanvasMapping {
  const FilmClass& canvas;
  RoundedFloatPoint ToLocal(float x, float y) const {
    canvas.GetClip().FullToProxyFloatPoint(x, y);
    const ClipViewGeometry& g = canvas.GetGeometry();
    return {x * g.GetZoom() + float(g.GetOriginH()) - float(g.GetScrollH()),
            y * g.GetZoom() + float(g.GetOriginV()) - float(g.GetScrollV())};
  }
  RoundedFloatPoint ToClip(Point local) const {
    float x = 0, y = 0;
    canvas.LocalToImageFloat(local, x, y);
    canvas.GetClip().ProxyToFullFloatPoint(x, y);
    return {x, y};
  }
};

void StrokeClipRect(const CanvasMapping& map, const RoundedFloatRect& r, bool dots) {
  const RoundedFloatPoint a = map.ToLocal(r.left, r.top), b = map.ToLocal(r.right, r.bottom);
  const Rect q{RoundHalfAway16(a.y), RoundHalfAway16(a.x), RoundHalfAway16(b.y),
               RoundHalfAway16(b.x)};
  MacFrameRect(&q);
  if (!dots) return;
  PenSize(4, 4);
  for (Point c : {Point{q.top, q.left}, Point{q.top, q.right}, Point{q.bottom, q.left},
                  Point{q.bottom, q.right}}) {
    MoveTo(SInt16(c.h - 2), SInt16(c.v - 2));
    MacLineTo(SInt16(c.h - 2), SInt16(c.v - 2));
  }
  PenSize(1, 1);
}

void Cross(SInt16 h, SInt16 v) {
  MoveTo(SInt16(h - 5), v);
  MacLineTo(SInt16(h + 5), v);
  MoveTo(h, SInt16(v - 5));
  MacLineTo(h, SInt16(v + 5));
}

// A selected tracker's path points as boxes, filled while selected, as a rotospline's are; a
// locked frame's point is a filled square on every tracker, framed again while selected.
void DrawPathPoints(const CanvasMapping& map, Tracker& t) {
  t.UpdatePath();
  TrackerCurveClass* curve = t.GetPath().GetCurve();
  if (curve == nullptr || curve->Points() == nullptr) return;
  const SInt32 half = CurveClass::GetHalfMarkerSize(), size = CurveClass::GetMarkerSize();
  const CurvePointList& points = *curve->Points();
  for (size_t i = 0; i < points.size(); ++i) {
    const CurvePoint& p = points[i];
    const SInt32 frame = curve->PointFrame(SInt32(i + 1));
    const bool locked = t.GetFrameArray().At(frame).locked;
    if (!locked && !t.IsSelected()) continue;
    const RoundedFloatPoint l = map.ToLocal(p.anchor.x, p.anchor.y);
    const SInt16 h = RoundHalfAway16(l.x), v = RoundHalfAway16(l.y);
    const Rect square{SInt16(v - half), SInt16(h - half), SInt16(v - half + size),
                      SInt16(h - half + size)};
    if (locked || p.selected)
      PaintRect(&square);
    else
      MacFrameRect(&square);
    if (locked && p.selected) {
      Rect around = square;
      MacInsetRect(&around, -2, -2);
      MacFrameRect(&around);
    }
  }
}

// A zoomed tracker's pattern: the frame's pixels under the pattern painted enlarged into the
// magnified rectangle (nearest pixel), straight into the canvas's 32-bit port.
void PaintMagnifiedPattern(const CanvasMapping& map, const Tracker& t, SInt32 frame,
                           StLockPxls& local, const GrPortPtr& localPort) {
  const float s = t.GetMagnification();
  Clip& clip = map.canvas.GetClip();
  if (s <= 1.0f || localPort->GetPixelDepth() != 32 || !clip.GetFrameRange().Contains(frame))
    return;
  GrPortPtr image = clip.GetFrame(frame);
  if (!image || image->GetPixelDepth() != 32) return;
  StLockPxls source(image, kLockRead, kLockWait);
  const UInt8* src = reinterpret_cast<const UInt8*>(source.GetBaseAddr());
  UInt8* dst = reinterpret_cast<UInt8*>(local.GetBaseAddr());
  const RoundedFloatRect& m = t.GetTrackerRect().MagnifiedRect();
  const RoundedFloatRect& p = t.GetTrackerRect().PatternRect();
  const float cx = (p.left + p.right) * 0.5f, cy = (p.top + p.bottom) * 0.5f;
  const RoundedFloatPoint a = map.ToLocal(m.left, m.top), b = map.ToLocal(m.right, m.bottom);
  const SInt32 left = std::max<SInt32>(0, RoundHalfAway16(a.x));
  const SInt32 top = std::max<SInt32>(0, RoundHalfAway16(a.y));
  const SInt32 right = std::min<SInt32>(localPort->GetWidth(), RoundHalfAway16(b.x));
  const SInt32 bottom = std::min<SInt32>(localPort->GetHeight(), RoundHalfAway16(b.y));
  const RoundedFloatPoint origin = map.ToClip(Point{0, 0}), unit = map.ToClip(Point{1, 1});
  const float perPixelX = unit.x - origin.x, perPixelY = unit.y - origin.y;
  for (SInt32 y = top; y < bottom; ++y) {
    UInt8* row = dst + ptrdiff_t(y) * localPort->GetRowBytes();
    for (SInt32 x = left; x < right; ++x) {
      // The local pixel's centre in clip coordinates, then the pattern point it enlarges.
      float fx = cx + (origin.x + (float(x) + 0.5f) * perPixelX - cx) / s;
      float fy = cy + (origin.y + (float(y) + 0.5f) * perPixelY - cy) / s;
      clip.FullToProxyFloatPoint(fx, fy);
      const SInt32 sx = SInt32(std::floor(fx)), sy = SInt32(std::floor(fy));
      if (sx < 0 || sy < 0 || sx >= image->GetWidth() || sy >= image->GetHeight()) continue;
      std::memcpy(row + ptrdiff_t(x) * 4, src + ptrdiff_t(sy) * image->GetRowBytes() + sx * 4, 4);
    }
  }
}

void DrawTracker(const CanvasMapping& map, Tracker& t, SInt32 frame) {
  if (!t.IsActive()) return;
  RGBColor colour;
  t.GetColor(colour);
  RGBForeColor(&colour);
  const TrackRange& range = t.GetTrackedRange();
  if (t.GetShowPath()) {
    // Through the path's points, which a drag moves before the records follow at its end.
    t.UpdatePath();
    const TrackerCurveClass* curve = t.GetPath().GetCurve();
    if (curve != nullptr && curve->CountPoints() > 1) {
      const CurvePointList& points = *curve->Points();
      for (size_t i = 0; i < points.size(); ++i) {
        const RoundedFloatPoint l = map.ToLocal(points[i].anchor.x, points[i].anchor.y);
        if (i == 0)
          MoveTo(RoundHalfAway16(l.x), RoundHalfAway16(l.y));
        else
          MacLineTo(RoundHalfAway16(l.x), RoundHalfAway16(l.y));
      }
    }
    DrawPathPoints(map, t);
  }
  if (t.GetShowRects()) {
    const TrackerRect& r = t.GetTrackerRect();
    // Zoomed, the enlarged pattern stands for the tracker: the search area is not drawn.
    if (t.GetMagnification() <= 1.0f) StrokeClipRect(map, r.SearchRect(), t.IsSelected());
    StrokeClipRect(map, r.MagnifiedRect(), t.IsSelected());
    const RoundedFloatRect& p = r.PatternRect();
    const RoundedFloatPoint c = map.ToLocal((p.left + p.right) * 0.5f, (p.top + p.bottom) * 0.5f);
    Cross(RoundHalfAway16(c.x), RoundHalfAway16(c.y));
  }
  if (t.GetShowCrosshair() && range.Contains(frame)) {
    // Against the path the crosshair takes the complement of the tracker's colour.
    if (t.GetShowPath()) {
      const RGBColor inverse{UInt16(~colour.red), UInt16(~colour.green), UInt16(~colour.blue)};
      RGBForeColor(&inverse);
    }
    const RoundedFloatPoint p = t.GetFloatPoint(frame, false);
    const RoundedFloatPoint l = map.ToLocal(p.x, p.y);
    Cross(RoundHalfAway16(l.x), RoundHalfAway16(l.y));
  }
}

bool CanvasDrawsTrackers(const FilmClass& canvas) {
  if (!MotionToolCurrent() || !canvas.HasClip()) return false;
  MultiTrackers* set = FindClipTrackers(canvas.GetClip());
  if (set == nullptr) return false;
  for (SInt32 i = 1; i <= set->GetCount(); ++i)
    if (set->FetchItemAt(i)->IsActive()) return true;
  return false;
}

void DrawCanvasTrackers(FilmClass& canvas, const GrPortPtr& local) {
  MultiTrackers* set = FindClipTrackers(canvas.GetClip());
  if (set == nullptr) return;
  StLockPxls pixels(local, kLockWrite, kLockWait);
  const CanvasMapping map{canvas};
  const SInt32 frame = canvas.GetCurrentFrame();
  for (SInt32 i = 1; i <= set->GetCount(); ++i) {
    const Tracker& t = *set->FetchItemAt(i);
    if (t.IsActive() && t.GetShowRects()) PaintMagnifiedPattern(map, t, frame, pixels, local);
  }
  StDrawIntoPort into(pixels.GetColorPort());
  PenNormal();
  for (SInt32 i = 1; i <= set->GetCount(); ++i) DrawTracker(map, *set->FetchItemAt(i), frame);
  const RGBColor black{0, 0, 0};
  RGBForeColor(&black);
  if (const Rect* band = ShownBand()) {
    Pattern gray;
    PenPat(GetQDGlobalsGray(&gray));
    MacFrameRect(band);
    PenNormal();
  }
}

void RefreshTrackerViews() {
  MotionTrackListView* list = MotionTrackListView::Get();
  if (list == nullptr) return;
  list->Refresh();
  list->ShowValues();
  if (FilmClass* canvas = list->GetCanvas()) canvas->DrawNowInWindow();
}

// The paths as they are now, undoable on the canvas's film document.
void PostPathUndo(FilmClass& canvas, MultiTrackers& set) {
  LCommander* document = canvas.GetDocument();
  if (document == nullptr) return;
  document->PostAction(new TrackPathUndoAction(&set, [] {
    RefreshTrackerViews();
    NoteTrackersChanged();
  }));
}

// The motion-track tool: a press on a tracker's rectangles selects it and drags what it took;
// elsewhere it deselects every tracker.
class MotionTrackTool : public Tool {
 public:
  explicit MotionTrackTool(const TrackingContext& context)
      : Tool(kToolMotionTrack, 0), mContext(context) {}
  // The one the tool registry holds under the tool's id; null before InstallMotionTracking.
  static MotionTrackTool* Find() {
    return dynamic_cast<MotionTrackTool*>(ToolRegistry::Get().FindTool(kToolMotionTrack));
  }
  const TrackingContext& GetContext() const { return mContext; }
  bool IsBandShown() const { return mBandShown; }
  const Rect& GetBand() const { return mBand; }
  // The "Tracker Behavior" triangle of the Motion Tracking dialog as it was left, for the next
  // opening; closed at start.
  bool& BehaviourOpen() { return mBehaviourOpen; }
  void Click(FilmClass& canvas, const SMouseDownEvent& event) override {
    MultiTrackers& set = GetClipTrackers(canvas.GetClip());
    const CanvasMapping map{canvas};
    const RoundedFloatPoint where = map.ToClip(event.whereLocal);
    const float zoom = canvas.GetZoom();
    Tracker* taken = nullptr;
    TrackerPick pick;
    for (SInt32 i = set.GetCount(); i >= 1 && taken == nullptr; --i) {
      Tracker* t = set.FetchItemAt(i);
      if (!t->IsActive() || !t->GetShowRects()) continue;
      pick = PickTrackerRects(t->GetTrackerRect(), where, zoom);
      if (pick.grab != TrackerGrab::kNone) taken = t;
    }
    const bool shift = (event.macEvent.modifiers & shiftKey) != 0;
    if (taken == nullptr && ClickPaths(canvas, set, event)) return;
    if (taken == nullptr || !taken->IsSelected()) {
      for (SInt32 i = 1; i <= set.GetCount(); ++i)
        if (!shift || set.FetchItemAt(i) == taken) set.FetchItemAt(i)->SetSelected(false);
      if (taken != nullptr) taken->SetSelected(true);
    }
    canvas.DrawNowInWindow();
    if (MotionTrackListView* list = MotionTrackListView::Get()) list->Refresh();
    if (taken == nullptr) {
      RubberBand(canvas, set, event.whereLocal, shift);
      return;
    }
    MouseSource& mouse = GetMouseSource();
    RoundedFloatPoint last = where;
    bool moved = false;
    while (mouse.StillDown()) {
      const RoundedFloatPoint now = map.ToClip(CanvasMouse(canvas, mouse));
      if (now.x != last.x || now.y != last.y) {
        if (pick.grab == TrackerGrab::kMove) {
          for (SInt32 i = 1; i <= set.GetCount(); ++i)
            if (set.FetchItemAt(i)->IsSelected())
              set.FetchItemAt(i)->MoveRects(now.x - last.x, now.y - last.y);
        } else {
          DragTrackerRects(taken->GetTrackerRect(), pick, last, now, zoom);
        }
        last = now;
        moved = true;
        canvas.DrawNowInWindow();
      }
      mouse.Pause();
    }
    if (moved) NoteTrackersChanged();
  }

 private:
  static bool ClickPaths(FilmClass& canvas, MultiTrackers& set, const SMouseDownEvent& event);
  void RubberBand(FilmClass& canvas, MultiTrackers& set, Point start, bool shift);

  TrackingContext mContext;
  bool mBehaviourOpen = false;
  // The rubber band of a press beside every tracker, in the canvas's local coordinates, while
  // the button is down.
  bool mBandShown = false;
  Rect mBand{0, 0, 0, 0};
};

const TrackingContext& Context() {
  static const TrackingContext kNone;
  const MotionTrackTool* tool = MotionTrackTool::Find();
  return tool != nullptr ? tool->GetContext() : kNone;
}

const Rect* ShownBand() {
  const MotionTrackTool* tool = MotionTrackTool::Find();
  return tool != nullptr && tool->IsBandShown() ? &tool->GetBand() : nullptr;
}

// A press on a path point selects it (option: all of the path's points, shift: toggles it) and
// drags the selected points of every selected tracker; a press on a path's line selects that
// tracker alone. False when no path takes the press.
bool MotionTrackTool::ClickPaths(FilmClass& canvas, MultiTrackers& set,
                                 const SMouseDownEvent& event) {
  const CanvasMapping map{canvas};
  const RoundedFloatPoint where = map.ToClip(event.whereLocal);
  const UInt16 modifiers = event.macEvent.modifiers;
  const float zoom = canvas.GetZoom() > 0 ? canvas.GetZoom() : 1.0f;
  for (SInt32 i = set.GetCount(); i >= 1; --i) {
    Tracker& t = *set.FetchItemAt(i);
    if (!t.IsActive() || !t.GetShowPath()) continue;
    t.UpdatePath();
    SInt32 index = 0;
    const TrackPathPress press = PressTrackPath(set, t, where.x, where.y, zoom, modifiers, index);
    if (press == TrackPathPress::kToggled) {
      RefreshTrackerViews();
      return true;
    }
    if (press == TrackPathPress::kNone) {
      const float tolerance = float(CurveClass::GetOutlineMargin()) / zoom;
      if (!t.GetPath().HitTestLine(where.x, where.y, tolerance)) continue;
      for (SInt32 k = 1; k <= set.GetCount(); ++k) set.FetchItemAt(k)->SetSelected(false, true);
      t.SetSelected(true, true);
      RefreshTrackerViews();
      return true;
    }
    // The undo holds the paths as they were before the drag.
    PostPathUndo(canvas, set);
    RefreshTrackerViews();
    MouseSource& mouse = GetMouseSource();
    // The pressed point goes to the pointer, the other selected points with it: to the press at
    // once, so a click moves it there, then after the mouse while the button is down.
    const CurveFloatPoint hit = (*t.GetPath().GetCurve()->Points())[size_t(index - 1)].anchor;
    float lastX = hit.x, lastY = hit.y;
    bool moved = false;
    const auto follow = [&](const RoundedFloatPoint& now) {
      if (now.x == lastX && now.y == lastY) return;
      set.MovePathPoints(now.x - lastX, now.y - lastY);
      lastX = now.x;
      lastY = now.y;
      moved = true;
      canvas.DrawNowInWindow();
    };
    follow(where);
    while (mouse.StillDown()) {
      follow(map.ToClip(CanvasMouse(canvas, mouse)));
      mouse.Pause();
    }
    if (moved) {
      set.ApplyPaths();
      NoteTrackersChanged();
    }
    RefreshTrackerViews();
    return true;
  }
  return false;
}

// A press beside every tracker draws a rubber band; the path points inside it become the
// selection (are added to it with shift).
void MotionTrackTool::RubberBand(FilmClass& canvas, MultiTrackers& set, Point start, bool shift) {
  MouseSource& mouse = GetMouseSource();
  Point end = start;
  bool moved = false;
  while (mouse.StillDown()) {
    const Point now = CanvasMouse(canvas, mouse);
    if (now.h != end.h || now.v != end.v) {
      end = now;
      moved = true;
      mBand = Rect{std::min(start.v, end.v), std::min(start.h, end.h), std::max(start.v, end.v),
                   std::max(start.h, end.h)};
      mBandShown = true;
      canvas.DrawNowInWindow();
    }
    mouse.Pause();
  }
  mBandShown = false;
  if (!moved) return;
  const CanvasMapping map{canvas};
  const RoundedFloatPoint a = map.ToClip(start), b = map.ToClip(end);
  set.SelectPathsInRect({a.x, a.y}, {b.x, b.y}, shift);
  RefreshTrackerViews();
}

// Backspace deletes the selected path points of the selected trackers, as one undoable step.
bool DeleteSelectedPathPoints(FilmClass& canvas) {
  MultiTrackers* set = FindClipTrackers(canvas.GetClip());
  if (set == nullptr || !set->HasSelectedPathPoints()) return false;
  PostPathUndo(canvas, *set);
  set->DeleteSelectedPathPoints();
  NoteTrackersChanged();
  RefreshTrackerViews();
  return true;
}

// The arrows move the selected trackers one screen pixel (ten with Shift): the current frame's
// point when the crosshair shows and the frame is tracked (its score becomes 0), and the
// rectangles when they show; "," and "<" shrink the pattern by as much on each side, "." and ">"
// grow it. Only while the motion-track tool is current, as the trackers draw.
bool NudgeSelectedTrackers(FilmClass& canvas, UInt8 character, bool shift) {
  const bool arrow = character >= 28 && character <= 31;
  const bool shrink = character == ',' || character == '<';
  const bool grow = character == '.' || character == '>';
  if (MotionToolCurrent() && character == 8) return DeleteSelectedPathPoints(canvas);
  if (!MotionToolCurrent() || !(arrow || shrink || grow)) return false;
  MultiTrackers* set = FindClipTrackers(canvas.GetClip());
  if (set == nullptr) return false;
  const float zoom = canvas.GetZoom() > 0 ? canvas.GetZoom() : 1.0f;
  const float d = (shift ? 10.0f : 1.0f) / zoom;
  const float dx = character == 28 ? -d : character == 29 ? d : 0;
  const float dy = character == 30 ? -d : character == 31 ? d : 0;
  const SInt32 frame = canvas.GetCurrentFrame();
  bool moved = false;
  for (SInt32 i = 1; i <= set->GetCount(); ++i) {
    Tracker& t = *set->FetchItemAt(i);
    if (!t.IsSelected() || !t.IsActive() || !(t.GetShowCrosshair() || t.GetShowRects())) continue;
    if (!arrow) {
      // A pattern that would leave the search area or vanish stays as it is.
      if (t.GetShowRects() && t.GrowPattern(grow ? d : -d, zoom)) moved = true;
      continue;
    }
    if (t.GetShowCrosshair() && t.GetTrackedRange().Contains(frame)) {
      float x, y;
      t.GetPoint(frame, x, y, false);
      t.SetPoint(frame, x + dx, y + dy);
    }
    if (t.GetShowRects()) t.MoveRects(dx, dy);
    moved = true;
  }
  if (!moved) return false;
  NoteTrackersChanged();
  canvas.DrawNowInWindow();
  if (MotionTrackListView* list = MotionTrackListView::Get()) list->ShowValues();
  return true;
}

// The run's progress: the frame shown before its search, the frame's point after, Stop or Escape
// ending the run.
class TrackProgress : public TrackRunObserver {
 public:
  TrackProgress(FilmClass& canvas, SInt32 from, SInt32 to)
      : mCanvas(canvas), mProgress(LentProgress(canvas)) {
    mProgress.BeginWithPicture(std::abs(to - from) + 1 > 3, "Tracking", std::min(from, to),
                               std::max(from, to), kTrackingAnimation);
  }
  ~TrackProgress() override { mProgress.End(); }
  void ShowFrame(SInt32 frame, bool tracked) override {
    if (!tracked) mCanvas.ShowFrame(frame, 0);
    mCanvas.DrawNowInWindow();
  }
  bool FrameDone(SInt32) override { return mProgress.Update(); }

 private:
  // The progress windows lent up the canvas's window chain, or none shown.
  FrameRangeProgress& LentProgress(const FilmClass& canvas) {
    const LWindow* window = canvas.GetWindow();
    FrameRangeProgress* lent =
        window != nullptr ? window->FindService<FrameRangeProgress>() : nullptr;
    return lent != nullptr ? *lent : mNoProgress;
  }

  FilmClass& mCanvas;
  FrameRangeProgress mNoProgress;
  FrameRangeProgress& mProgress;
};

template <typename Pane>
Pane& FindDialogPane(LDialogBox& dialog, PaneIDT id, const char* title = "Motion Tracking") {
  auto* pane = dynamic_cast<Pane*>(dialog.FindPaneByID(id));
  if (pane == nullptr) ThrowLException(kGenericError, "{} dialog: pane {} missing", title, id);
  return *pane;
}

std::string ClipName(FilmClass& canvas) {
  return canvas.HasClip() ? canvas.GetClip().GetName() : std::string("Untitled");
}

// Any error of a writer says what failed; the palette shows it.
void ReportExportError(const LException& e) {
  std::string words = e.what();
  if (words.rfind("tracker export", 0) != 0) words = "tracker export: " + words;
  AlertText(words.c_str());
}

// The whole save: the file and its type, the type's options, then its writer. False when nothing
// was written for want of data or a file.
bool SaveTrackers(FilmClass& canvas, MultiTrackers& set) {
  TrackerIterator withData(&set, kTrackerHasData);
  if (withData.Count() == 0) {
    AlertText("There are no trackers in the clip with valid data.");
    return false;
  }
  FSSpec spec;
  OSType type = kTrackerFileType;
  if (!ChooseTrackerExportFile(ClipName(canvas), spec, type)) return false;
  const TrackerExportType* row = TrackerExportTypeAt(TrackerExportItemOf(type));
  if (type == kTrackerFileType) {
    static const UInt8 kExtension[] = "\x04.mtd";
    EnsureSpecExtension(spec, kExtension);
    SaveTrackerFile(spec, canvas.GetClip().GetFrameBounds(), set);
    return true;
  }
  try {
    const ClipFrameRange& inOut = canvas.GetClip().GetInOutRange();
    if (inOut.empty)
      ThrowLException(kGenericError, "tracker export: the clip's in/out range is empty");
    if (type == kTrackerRawTextType) {
      ExportRawTrackerText(spec, inOut.first, inOut.last, set);
      return true;
    }
    AppliedTracker applied;
    applied.framesPerSecond = Context().exportFrameRate ? *Context().exportFrameRate : 24.0f;
    if (!RunTrackerExportDialog(applied, set, row->dialogTitle, row->dialogKind, Context()))
      return true;
    if (type == kTrackerAfterEffectsType)
      ExportAfterEffectsText(spec, inOut.first, inOut.last, applied);
    else if (type == kTrackerEffettoType)
      ExportEffettoText(spec, inOut.first, inOut.last, applied);
    else if (type == kTrackerComposerType)
      ExportComposerText(spec, inOut.first, inOut.last, applied);
    else if (type == kTrackerFlameType)
      ExportFlameText(spec, inOut.first, inOut.last, applied);
    else if (type == kTrackerSphereType)
      ExportSphereText(spec, inOut.first, inOut.last, applied);
    else if (type == kTracker3DType && Run3DExportDialog(Last3DFieldOfView(), Context()))
      Export3DMotionText(spec, inOut.first, inOut.last, applied, Last3DFieldOfView());
  } catch (const LException& e) {
    ReportExportError(e);
  }
  return true;
}

// The After Effects keyframe text of the clip's in/out range, as the clipboard's only text.
void CopyKeyframesToClipboard(FilmClass& canvas, MultiTrackers& set) {
  try {
    AppliedTracker applied;
    applied.framesPerSecond = Context().exportFrameRate ? *Context().exportFrameRate : 24.0f;
    if (!RunTrackerExportDialog(applied, set, "Export tracker data", kAppliedKeyframeExport,
                                Context()))
      return;
    const ClipFrameRange& inOut = canvas.GetClip().GetInOutRange();
    if (inOut.empty)
      ThrowLException(kGenericError, "tracker export: the clip's in/out range is empty");
    PtrString text(kTrackerTextCapacity);
    BuildAfterEffectsText(inOut.first, inOut.last, applied, text);
    PutClipboardText(std::string(text.GetData(), size_t(text.GetLength())));
  } catch (const LException& e) {
    ReportExportError(e);
  }
}

void LoadAllTrackers(FilmClass& canvas, MultiTrackers& set) {
  const OSType types[] = {kTrackerFileType};
  StandardFileReply reply;
  StandardGetFile(nullptr, 1, types, &reply);
  if (!reply.sfGood) return;
  try {
    const Rect saved = LoadTrackerFile(reply.sfFile, set);
    // Trackers made on a clip of another size: moved or scaled as the user chooses, "Keep same
    // size" offered first every time.
    const Rect clip = canvas.GetClip().GetFrameBounds();
    if (!MacEqualRect(&saved, &clip)) {
      static const UInt8 kQuestion[] = "\x33Trackers were saved for a different size film clip.";
      SInt32 choice = 0;  // "Keep same size"
      if (Context().askPathResize) Context().askPathResize(choice, kQuestion);
      AdjustLoadedTrackers(TrackerResizeChoice(choice + 1), saved, clip, set);
    }
  } catch (const LException& e) {
    AlertText((std::string("The tracker file could not be read: ") + e.what()).c_str());
  }
  NoteTrackersChanged();
  canvas.DrawNowInWindow();
}

}  // namespace

namespace {
constexpr SInt16 kBehaviourPanelHeight = 168;
}  // namespace

bool RunMotionTrackingDialog(bool hasData, const TrackingContext& context) {
  StKeepTarget keep(context.targetFrontDocument);
  StDialogHandler handler(kMotionTrackingDialogID, context.SuperCommander());
  LDialogBox& dialog = *handler.GetDialog();
  auto& subpixel = FindDialogPane<LPopupButton>(dialog, 'subP');
  auto& channel = FindDialogPane<LPopupButton>(dialog, 'TkTp');
  auto& reverse = FindDialogPane<LCheckBox>(dialog, 'TraR');
  auto& offscreen = FindDialogPane<LCheckBox>(dialog, 'conT');
  TrackerOptions& options = GetTrackerOptions();
  channel.SetValue(options.channel == 0 ? 1 : 2);
  subpixel.SetValue(options.subpixelChoice);
  reverse.SetValue(options.trackReverse ? 1 : 0);
  offscreen.SetValue(options.continueOffscreen ? 1 : 0);
  // Going on past the frame's edge needs a reference point from an earlier run.
  hasData ? offscreen.Enable() : offscreen.Disable();
  auto& behaviour = FindDialogPane<LView>(dialog, 'TkBv');
  auto& triangle = FindDialogPane<OptionTitleView>(dialog, 'TriT');
  auto& panel = FindDialogPane<TrackSettingsView>(dialog, 'TkSt');
  LPane* buttons[] = {&FindDialogPane<LPane>(dialog, 'OKbt'),
                      &FindDialogPane<LPane>(dialog, 'Cncl')};
  panel.LoadSettings();
  // The layout is the open form; closed, the panel's height goes from the box and the window.
  bool open = true;
  const auto showPanel = [&](bool on) {
    if (on == open) return;
    open = on;
    const SInt16 d = on ? kBehaviourPanelHeight : SInt16(-kBehaviourPanelHeight);
    on ? panel.Show() : panel.Hide();
    behaviour.ResizeFrameBy(0, d);
    for (LPane* b : buttons) b->MoveBy(0, d);
    dialog.ResizeWindowTo(dialog.GetWidth(), SInt16(dialog.GetHeight() + d));
  };
  // Without the tool (before start-up) the triangle opens closed each time.
  MotionTrackTool* tool = MotionTrackTool::Find();
  bool closed = false;
  bool& behaviourOpen = tool != nullptr ? tool->BehaviourOpen() : closed;
  triangle.SetOpen(behaviourOpen);
  showPanel(behaviourOpen);
  dialog.Show();
  for (;;) {
    const MessageT message = handler.DoDialog();
    if (message == msg_Cancel) return false;
    if (message == msg_OK) break;
    if (message == OptionTitleView::kDropMessage) {
      behaviourOpen = triangle.IsOpen();
      showPanel(behaviourOpen);
      // The window's new size repaints only what it uncovered; the strip shows its new look.
      triangle.Refresh();
    }
  }
  panel.SaveSettings();
  options.blurBeforeTrack = false;
  options.blurRadius = 0;
  options.subpixelChoice = subpixel.GetValue();
  options.trackReverse = reverse.GetValue() != 0;
  options.channel = channel.GetValue() == 1 ? 0 : 1;
  options.continueOffscreen = offscreen.GetValue() != 0;
  return true;
}

bool RunTrackerAlertDialog(bool reverse, const TrackingContext& context) {
  StKeepTarget keep(context.targetFrontDocument);
  StDialogHandler handler(kTrackerAlertDialogID, context.SuperCommander());
  LDialogBox& dialog = *handler.GetDialog();
  auto& caption = FindDialogPane<LCaption>(dialog, 'errC', "Tracker Alert");
  Str255 text;
  GetIndString(text, kTrackerAlertStrings, reverse ? 2 : 1);
  caption.SetDescriptor(text);
  dialog.Show();
  for (;;) {
    const MessageT message = handler.DoDialog();
    if (message == msg_Cancel) return false;
    if (message == msg_OK) return true;
  }
}

bool RunTrackerSettingsDialog(const TrackingContext& context) {
  StKeepTarget keep(context.targetFrontDocument);
  StDialogHandler handler(kTrackerSettingsDialogID, context.SuperCommander());
  LDialogBox& dialog = *handler.GetDialog();
  TrackerOptions& options = GetTrackerOptions();
  struct Box {
    PaneIDT id;
    bool* option;
  };
  const Box boxes[] = {
      {'recD', &options.duringTrack.rectangles}, {'crsD', &options.duringTrack.crosshair},
      {'patD', &options.duringTrack.path},       {'recA', &options.afterTrack.rectangles},
      {'crsA', &options.afterTrack.crosshair},   {'patA', &options.afterTrack.path}};
  LCheckBox* controls[6];
  for (size_t i = 0; i < 6; ++i) {
    controls[i] = &FindDialogPane<LCheckBox>(dialog, boxes[i].id, "Tracker Settings");
    controls[i]->SetValue(*boxes[i].option ? 1 : 0);
  }
  for (;;) {
    const MessageT message = handler.DoDialog();
    if (message == msg_Cancel) return false;
    if (message == msg_OK) break;
  }
  for (size_t i = 0; i < 6; ++i) *boxes[i].option = controls[i]->GetValue() != 0;
  return true;
}

// ---------------------------------------------------------------------------------------------

// A row: the tracker's colour (framed while selected) and a caption with its name and the current
// frame's point. It names its tracker by the clip and the place in the clip's set, so a row that
// outlives its tracker (the clip gone before the list's next rebuild) finds none and shows nothing.
class TrackerRowView : public LView, public LListener {
 public:
  TrackerRowView(const SPaneInfo& info, Clip& clip, SInt32 index)
      : LView(info), mClip(&clip), mIndex(index) {
    RGBColor colour{0, 0, 0};
    if (Tracker* tracker = GetTracker()) tracker->GetColor(colour);
    mColourButton = ColorButton::MakeRowButton(*this, 4, 4, colour, *this);
    SPaneInfo caption;
    caption.paneID = info.paneID;
    caption.width = SInt16(info.width - kSwatchWidth - 4);
    caption.height = SInt16(kRowHeight - 4);
    caption.left = kSwatchWidth + 4;
    caption.top = 2;
    caption.superView = this;
    Str255 empty{0};
    mCaption = new LStaticText(caption, empty);
    mCaption->FinishCreate();
    ShowValues(-1);
  }
  Tracker* GetTracker() const {
    Clip* clip = mClip.GetClipOrNull();
    MultiTrackers* set = clip != nullptr ? FindClipTrackers(*clip) : nullptr;
    return set != nullptr ? set->FetchItemAt(mIndex) : nullptr;
  }
  void ShowValues(SInt32 frame) {
    Tracker* tracker = GetTracker();
    std::string text;
    if (tracker != nullptr) {
      Str255 name;
      tracker->GetName(name);
      text.assign(reinterpret_cast<const char*>(name + 1), name[0]);
      if (tracker->GetTrackedRange().Contains(frame)) {
        const TrackerFrameData d = tracker->GetFrameData(frame);
        char values[96];
        std::snprintf(values, sizeof values, " %.3f, %.3f %d%%", double(d.x), double(d.y),
                      int(std::lround(d.score * 100.0f)));
        text += values;
      }
    }
    if (text == mShown) return;
    mShown = text;
    Str255 p;
    StdStringToPStr(text, p);
    mCaption->SetDescriptor(p);
  }
  void DrawSelf() override {
    const Rect frame = GetFrameRect();
    StDrawOffscreen offscreen(frame);
    EraseRect(&frame);
    Tracker* tracker = GetTracker();
    if (tracker == nullptr) return;
    // The colour is the button's; a selected tracker's button is framed.
    const RGBColor black{0, 0, 0};
    RGBForeColor(&black);
    if (tracker->IsSelected()) {
      PenSize(2, 2);
      const Rect around{SInt16(frame.top + 1), SInt16(frame.left + 1), SInt16(frame.bottom - 1),
                        SInt16(frame.left + kSwatchWidth + 2)};
      MacFrameRect(&around);
      PenSize(1, 1);
    }
  }
  // The colour button chose: the tracker takes the colour, and the clip view shows it.
  void ListenToMessage(MessageT message, void*) override {
    Tracker* tracker = GetTracker();
    if (message != 'COLb' || tracker == nullptr) return;
    RGBColor colour;
    mColourButton->GetColor(colour);
    tracker->SetColor(colour);
    ToolRegistry::Get().SetCurrentTool(kToolMotionTrack);
    Refresh();
    if (MotionTrackListView* list = MotionTrackListView::Get())
      if (FilmClass* canvas = list->GetCanvas()) canvas->DrawNowInWindow();
  }
  // The name and point caption is the row's to click: a press there selects the tracker and,
  // dragged, carries it off (the colour button keeps its own clicks).
  LPane* FindSubPaneHitBy(SInt32 h, SInt32 v) const override {
    LPane* hit = LView::FindSubPaneHitBy(h, v);
    return hit == mCaption ? const_cast<TrackerRowView*>(this) : hit;
  }
  void ClickSelf(const SMouseDownEvent& event) override {
    Tracker* tracker = GetTracker();
    if (tracker == nullptr) return;
    ToolRegistry::Get().SetCurrentTool(kToolMotionTrack);
    const bool shift = (event.macEvent.modifiers & shiftKey) != 0;
    MotionTrackListView* list = MotionTrackListView::Get();
    if (!shift && list != nullptr) list->ListenToMessage('SUBv', nullptr);
    tracker->SetSelected(shift ? !tracker->IsSelected() : true);
    if (list != nullptr) {
      list->Refresh();
      if (FilmClass* canvas = list->GetCanvas()) canvas->DrawNowInWindow();
    }
    // Dragged onto a parameter row of a timeline, the tracker keys that parameter; onto the
    // list, it goes to the end of the set.
    Clip* clip = mClip.GetClipOrNull();
    if (clip == nullptr || !MouseMovedWhileDown()) return;
    const auto bytes = EncodeTrackerDrag(clip->GetObjectID(), mIndex);
    const auto place = EncodeTrackerRowDrag(mIndex);
    LDragTask drag(event.macEvent);
    drag.AddFlavor(kTrackerDragFlavor, bytes.data(), bytes.size());
    drag.AddFlavor(kTrackerRowFlavor, place.data(), place.size());
    struct Running {
      MotionTrackListView* list;
      explicit Running(MotionTrackListView* l) : list(l) {
        if (list != nullptr) list->SetRowDragRunning(true);
      }
      ~Running() {
        if (list != nullptr) list->SetRowDragRunning(false);
      }
    } running{MotionTrackListView::Get()};
    drag.DoDrag();
  }

 private:
  ClipRef mClip;
  SInt32 mIndex;
  ColorButton* mColourButton = nullptr;
  LStaticText* mCaption = nullptr;
  std::string mShown = "-";
};

MotionTrackListView::MotionTrackListView(const SPaneInfo& info) : LView(info) { gList = this; }

MotionTrackListView::~MotionTrackListView() {
  if (gList == this) gList = nullptr;
}

MotionTrackListView* MotionTrackListView::Get() { return gList; }

void MotionTrackListView::FinishCreateSelf() {
  LWindow* window = GetWindow();
  ThrowIfNil(window);
  for (PaneIDT id : {PaneIDT('newT'), PaneIDT('tshT'), PaneIDT('Trak'), PaneIDT('Mpop'),
                     PaneIDT('Tmat'), PaneIDT('magT')}) {
    auto* button = dynamic_cast<LControl*>(window->FindPaneByID(id));
    if (button == nullptr)
      ThrowLException(kGenericError, "motion tracker palette: no button {}", TagText(id));
    button->AddListener(this);
  }
  mScroller = dynamic_cast<LView*>(window->FindPaneByID(kScrollerID));
  if (mScroller == nullptr)
    ThrowLException(kGenericError, "motion tracker palette: no scroller {}", kScrollerID);
  mScrollBar = dynamic_cast<LScrollBar*>(mScroller->FindPaneByID(kScrollBarID));
  if (mScrollBar == nullptr)
    ThrowLException(kGenericError, "motion tracker palette: no scroll bar {}",
                    TagText(kScrollBarID));
  mScrollBar->AddListener(this);
  SPaneInfo info;
  info.paneID = kExpandMessage;
  info.width = 16;
  info.height = 16;
  info.left = kExpandToggleLeft;
  info.top = kExpandToggleTop;
  info.superView = window;
  mExpandToggle = new CColorIconToggleButton(info, kExpandMessage, kGrowIcon, kShrinkIcon);
  mExpandToggle->SetDrawBevel(false);
  mExpandToggle->SetHoverHilite(true);
  mExpandToggle->FinishCreate();
  mExpandToggle->AddListener(this);
  // Off: the layout's grown form shrinks to the palette's first size.
  mExpandToggle->BroadcastValueMessage();
  UpdateButtons();
  StartIdling();
}

void MotionTrackListView::Expand(SInt16 dv) {
  LWindow* window = GetWindow();
  if (window == nullptr || mScroller == nullptr) return;
  const SInt32 below = mScroller->GetFrameRect().bottom;
  for (LPane* pane : window->GetSubPanes())
    if (pane != mScroller && pane->GetFrameRect().top >= below) pane->MoveBy(0, dv);
  mScroller->ResizeFrameBy(0, dv);
  ResizeFrameBy(0, dv);
  if (mScrollBar != nullptr) mScrollBar->ResizeFrameBy(0, dv);
  window->ResizeWindowTo(window->GetWidth(), SInt16(window->GetHeight() + dv));
  PlaceRows();
  window->Refresh();
}

void MotionTrackListView::ScrollToRow(SInt32 row) {
  mTopRow = row;
  PlaceRows();
  Refresh();
}

void MotionTrackListView::PlaceRows() {
  const SInt32 count = SInt32(mRows.size());
  const SInt32 shown = std::max<SInt32>(GetHeight() / kRowHeight, 1);
  mTopRow = std::clamp<SInt32>(mTopRow, 0, std::max<SInt32>(count - shown, 0));
  const SInt32 top = GetFrameRect().top;
  for (SInt32 i = 0; i < count; ++i) {
    LView* row = mRows[size_t(i)];
    const SInt32 at = kRowHeight * (i - mTopRow);
    row->MoveBy(0, top + at - row->GetFrameRect().top);
    const bool inside = at >= 0 && at + kRowHeight <= GetHeight();
    inside ? row->Show() : row->Hide();
  }
  if (mScrollBar == nullptr) return;
  StStopBroadcasting quiet(mScrollBar);
  mScrollBar->SetMinValue(0);
  mScrollBar->SetMaxValue(std::max<SInt32>(count - shown, 0));
  mScrollBar->SetPageSize(shown);
  mScrollBar->SetValue(mTopRow);
}

void MotionTrackListView::HandleScroll(MessageT message, void* ioParam) {
  if (message == msg_ScrollThumbDone) {
    ScrollToRow(mScrollBar->GetValue());
    return;
  }
  const auto* track = static_cast<const SScrollTrack*>(ioParam);
  if (track == nullptr || track->scrollBar != mScrollBar) return;
  // A page is the rows the list shows less one, so the row at an edge stays in sight.
  const SInt32 page = std::max<SInt32>(GetHeight() / kRowHeight - 1, 1);
  ScrollToRow(ScrolledPosition(*track, mTopRow, page));
}

MultiTrackers* MotionTrackListView::Set() const {
  return mCanvas != nullptr && mCanvas->HasClip() ? &GetClipTrackers(mCanvas->GetClip()) : nullptr;
}

void MotionTrackListView::SetCanvas(FilmClass* canvas) {
  if (canvas == mCanvas || dynamic_cast<CompView*>(canvas) != nullptr) return;
  mCanvas = canvas;
  mTopRow = 0;
  RebuildRows();
  if (LWindow* window = GetWindow()) {
    std::string title = "Motion Trackers : ";
    if (canvas != nullptr && canvas->GetWindow() != nullptr) {
      Str255 t;
      canvas->GetWindow()->GetDescriptor(t);
      title.append(reinterpret_cast<const char*>(t + 1), t[0]);
    }
    Str255 p;
    StdStringToPStr(title, p);
    window->SetDescriptor(p);
  }
  UpdateButtons();
  Refresh();
}

void MotionTrackListView::ClearRows() {
  for (LView* row : mRows) {
    row->Hide();
    delete row;
  }
  mRows.clear();
}

void MotionTrackListView::RebuildRows() {
  ClearRows();
  MultiTrackers* set = Set();
  if (set == nullptr) {
    PlaceRows();
    return;
  }
  for (SInt32 i = 1; i <= set->GetCount(); ++i) {
    SPaneInfo info;
    info.paneID = 1000 + i;
    info.width = SInt16(GetFrameRect().right - GetFrameRect().left);
    info.height = kRowHeight;
    info.left = 0;
    info.top = kRowHeight * (i - 1);
    info.superView = this;
    auto* row = new TrackerRowView(info, mCanvas->GetClip(), i);
    row->FinishCreate();
    mRows.push_back(row);
  }
  PlaceRows();
  // The bin's row of the clip shows whether it keeps trackers.
  Clip& clip = mCanvas->GetClip();
  clip.BroadcastMessage(msg_ClipTrackersChanged, &clip);
  ShowValues();
  Refresh();
}

void MotionTrackListView::ShowValues() {
  const SInt32 frame = mCanvas != nullptr && mCanvas->HasClip() ? mCanvas->GetCurrentFrame() : -1;
  for (LView* row : mRows) static_cast<TrackerRowView*>(row)->ShowValues(frame);
}

void MotionTrackListView::UpdateButtons() {
  LWindow* window = GetWindow();
  if (window == nullptr) return;
  MultiTrackers* set = Set();
  const SInt32 n = set != nullptr ? set->GetCount() : 0;
  auto enable = [&](PaneIDT id, bool on) {
    if (LPane* pane = window->FindPaneByID(id)) on ? pane->Enable() : pane->Disable();
  };
  enable('newT', mCanvas != nullptr);
  for (PaneIDT id : {PaneIDT('tshT'), PaneIDT('Trak'), PaneIDT('Tmat'), PaneIDT('magT')})
    enable(id, n > 0);
  // The zoom shows the first selected tracker's (1:1 without one); setting it changes nothing.
  SInt32 item = 1;
  for (SInt32 i = 1; i <= n; ++i) {
    const Tracker* t = set->FetchItemAt(i);
    if (!t->IsSelected()) continue;
    if (t->GetMagnification() > 1.0f)
      item = SInt32(std::lround(std::log2(double(t->GetMagnification())))) + 1;
    break;
  }
  if (auto* zoom = dynamic_cast<LControl*>(window->FindPaneByID('magT'));
      zoom != nullptr && zoom->GetValue() != item) {
    mShowingZoom = true;
    zoom->SetValue(item);
    mShowingZoom = false;
  }
}

void MotionTrackListView::SpendTime(const EventRecord&) {
  if (mRebuildWanted) {
    mRebuildWanted = false;
    RebuildRows();
    UpdateButtons();
    Refresh();
  }
  // The list follows the front canvas and its current frame.
  auto* front = dynamic_cast<FilmClass*>(ClipView::GetFrontmost());
  if (front != nullptr && dynamic_cast<CompView*>(front) == nullptr && front != mCanvas)
    SetCanvas(front);
  if (mCanvas != nullptr &&
      std::find(ClipView::GetViewList().begin(), ClipView::GetViewList().end(), mCanvas) ==
          ClipView::GetViewList().end())
    SetCanvas(nullptr);
  MultiTrackers* set = Set();
  if (set != nullptr && SInt32(mRows.size()) != set->GetCount()) {
    RebuildRows();
    UpdateButtons();
  }
  ShowValues();
}

void MotionTrackListView::ListenToMessage(MessageT message, void* ioParam) {
  if (mScrollBar != nullptr && (message == msg_ScrollTrack || message == msg_ScrollThumbDone)) {
    if (message == msg_ScrollTrack || ioParam == mScrollBar) HandleScroll(message, ioParam);
    return;
  }
  if (message == kExpandMessage) {
    const SInt32 value = ioParam != nullptr ? *static_cast<SInt32*>(ioParam) : 1;
    Expand(value == 1 ? kExpandHeight : SInt16(-kExpandHeight));
    return;
  }
  // Only the palette's own messages: a control dying with the palette (the menu goes after the
  // list) must not reach a canvas that may already be gone.
  switch (message) {
    case 'SUBv':
    case 'newT':
    case 'tshT':
    case 'Trak':
    case 'Mpop':
    case 'Tmat':
      break;
    case 'magT':
      if (mShowingZoom) return;
      break;
    default:
      return;
  }
  MultiTrackers* set = Set();
  if (set == nullptr) return;
  // The menu rests on its separator: choosing it, or setting it back there, does nothing.
  const SInt32 item = ioParam != nullptr ? *static_cast<SInt32*>(ioParam) : 1;
  if (message == 'Mpop' && item == kPaletteMenuRest) return;
  ToolRegistry::Get().SetCurrentTool(kToolMotionTrack);
  switch (message) {
    case 'SUBv':
      for (SInt32 i = 1; i <= set->GetCount(); ++i) set->FetchItemAt(i)->SetSelected(false);
      break;
    case 'newT': {
      // In the middle of the visible part of the canvas.
      const Rect frame = mCanvas->GetFrameRect();
      const RoundedFloatPoint at = CanvasMapping{*mCanvas}.ToClip(
          Point{SInt16((frame.bottom - frame.top) / 2), SInt16((frame.right - frame.left) / 2)});
      for (SInt32 i = 1; i <= set->GetCount(); ++i) set->FetchItemAt(i)->SetSelected(false);
      Tracker& t = set->NewTracker(RoundHalfAway16(at.x), RoundHalfAway16(at.y));
      t.SetSelected(true);
      NoteTrackersChanged();
      RebuildRows();
      UpdateButtons();
      mCanvas->DrawNowInWindow();
      break;
    }
    case 'tshT': {
      // Undoable through the film document's chain; the list and the canvas follow each step.
      LCommander* document = mCanvas->GetDocument();
      if (document == nullptr) break;
      document->PostAction(new TrackerUndoDeleteAction(*set, [] {
        MotionTrackListView* list = MotionTrackListView::Get();
        if (list == nullptr) return;
        list->RebuildRows();
        list->UpdateButtons();
        if (FilmClass* canvas = list->GetCanvas()) canvas->DrawNowInWindow();
        NoteTrackersChanged();
      }));
      NoteTrackersChanged();
      break;
    }
    case 'Mpop':
      DoPaletteMenu(item);
      break;
    case 'Trak':
      Track();
      break;
    case 'Tmat': {
      TrackerMathDialog math{ClipRef(&mCanvas->GetClip())};
      math.Run(*set, Context());
      NoteTrackersChanged();
      RebuildRows();
      UpdateButtons();
      mCanvas->DrawNowInWindow();
      break;
    }
    case 'magT':
      SelectListMode(item);
      break;
    default:
      break;
  }
}

void MotionTrackListView::ClickSelf(const SMouseDownEvent& event) {
  ToolRegistry::Get().SetCurrentTool(kToolMotionTrack);
  if (!MouseMovedWhileDown()) {
    LView::ClickSelf(event);
    return;
  }
  MultiCurves* curves =
      mCanvas != nullptr && Context().canvasCurves ? Context().canvasCurves(*mCanvas) : nullptr;
  CurveClass* current = curves != nullptr ? curves->GetCurrentCurve() : nullptr;
  if (curves == nullptr || curves->GetCount() <= 1 || current == nullptr) return;
  // The current curve's row, as the rotospline palette's list takes it.
  const UInt32 id = UInt32(kFirstRotosplineRowID + curves->GetCurveIndex(current) - 1);
  const UInt8 bytes[4] = {UInt8(id >> 24), UInt8(id >> 16), UInt8(id >> 8), UInt8(id)};
  LDragTask drag(event.macEvent);
  drag.AddFlavor(kRotosplineRowFlavor, bytes, sizeof bytes);
  drag.DoDrag();
}

bool MotionTrackListView::ItemIsAcceptable(const SDragItem& item) {
  return item.flavor == kTrackerRowFlavor;
}

bool MotionTrackListView::ReceiveDragItems(const SDragData& drag) {
  MultiTrackers* set = Set();
  if (!mRowDragRunning || !drag.fromThisProgram || set == nullptr) return false;
  for (const SDragItem& item : drag.items) {
    if (!ItemIsAcceptable(item)) continue;
    SInt32 from = 0;
    try {
      from = DecodeTrackerRowDrag(item.data.data(), item.data.size());
    } catch (const LException& e) {
      // Reported here: an exception must not leave through the system's drop call.
      AlertText(e.what());
      return false;
    }
    if (from < 1 || from > set->GetCount()) return false;
    set->MoveItem(from, set->GetCount());
    NoteTrackersChanged();
    // The dragged row's click is still running: the rows follow at the next idle time.
    RequestRebuild();
    if (mCanvas != nullptr) mCanvas->DrawNowInWindow();
    return true;
  }
  return false;
}

void MotionTrackListView::SelectListMode(SInt32 mode) {
  MultiTrackers* set = Set();
  if (set == nullptr || mode < 1 || mode > 5) return;
  const float magnification = float(1 << (mode - 1));
  for (SInt32 i = 1; i <= set->GetCount(); ++i) {
    Tracker* tracker = set->FetchItemAt(i);
    if (tracker->IsSelected()) tracker->SetMagnification(magnification);
  }
  mCanvas->DrawNowInWindow();
}

void MotionTrackListView::DoPaletteMenu(SInt32 item) {
  MultiTrackers* set = Set();
  if (set != nullptr) {
    switch (item) {
      case kPaletteMenuTrackOptions:
        RunTrackerSettingsDialog(Context());
        break;
      case kPaletteMenuSaveAll:
        SaveTrackers(*mCanvas, *set);
        break;
      case kPaletteMenuCopyKeyframes:
        CopyKeyframesToClipboard(*mCanvas, *set);
        break;
      case kPaletteMenuLoadAll:
        LoadAllTrackers(*mCanvas, *set);
        RebuildRows();
        UpdateButtons();
        break;
      case kPaletteMenuLockPoints:
      case kPaletteMenuUnlockPoints:
        for (SInt32 i = 1; i <= set->GetCount(); ++i)
          if (set->FetchItemAt(i)->IsSelected())
            set->FetchItemAt(i)->SetSelectedPointsLocked(item == kPaletteMenuLockPoints);
        NoteTrackersChanged();
        mCanvas->DrawNowInWindow();
        Refresh();
        break;
      case kPaletteMenuStabilize:
        Stabilize();
        break;
      default:
        break;
    }
  }
  if (LWindow* window = GetWindow())
    if (auto* menu = dynamic_cast<LControl*>(window->FindPaneByID('Mpop')))
      menu->SetValue(kPaletteMenuRest);
}

void MotionTrackListView::Stabilize() {
  AppliedTrackerSettings settings;
  if (!RunApplyTrackerDialog(settings, 1, false, Context())) return;
  // Relative to the clip's in point, where the stabilised feature stays.
  const AppliedTracker applied(settings, ClipRef(&mCanvas->GetClip()));
  if (Context().stabilizeFrames) Context().stabilizeFrames(*mCanvas, applied);
  mCanvas->DrawNowInWindow();
}

void MotionTrackListView::Track() {
  MultiTrackers* set = Set();
  if (set == nullptr) return;
  TrackerIterator selected(set, kTrackerSelected);
  if (selected.Count() == 0) {
    AlertText("There are no trackers selected!");
    return;
  }
  Clip& clip = mCanvas->GetClip();
  if (clip.GetPixelFormat() != kPixelFormatBGRA && clip.GetPixelFormat() != 32) {
    AlertText("You can only track in Millions of Colors");
    return;
  }
  TrackerIterator withData(set, kTrackerSelected | kTrackerHasData);
  if (!RunMotionTrackingDialog(withData.Count() > 0, Context())) return;
  const bool reverse = GetTrackerOptions().trackReverse;
  TrackRunRange range = ChooseTrackRunRange(clip.GetInOutRange(), clip.GetLoadRange(),
                                            mCanvas->GetCurrentFrame(), reverse);
  if (range.mustAsk) {
    if (!RunTrackerAlertDialog(reverse, Context())) return;
    clip.SetInOutRange(range.adjusted);
    range.from = clip.GetInOutRange().first;
    range.to = clip.GetInOutRange().last;
  }
  {
    TrackProgress progress(*mCanvas, range.from, range.to);
    TrackFrames(*set, range.from, range.to, &progress);
  }
  NoteTrackersChanged();
  ShowValues();
  Refresh();
  mCanvas->DrawNowInWindow();
}

void RegisterMotionTrackClasses() {
  RegisterTrackSettingsView();
  URegistrar::RegisterPaneClass(MotionTrackListView::class_ID,
                                [](const SViewRecord& r, const SViewContext& c) -> LPane* {
                                  return new MotionTrackListView(r.PaneInfo(c.superView));
                                });
}

void InstallMotionTrackingHooks(FilmClass::CanvasHooks& hooks) {
  hooks.overlays[FilmClass::kTrackerOverlay] =
      FilmClass::OverlayHook{CanvasDrawsTrackers, DrawCanvasTrackers};
  hooks.key = NudgeSelectedTrackers;
}

void InstallMotionTracking(const TrackingContext& context) {
  // The registry only refers to its tools; this one lives for the run.
  static MotionTrackTool tool(context);
  ToolRegistry::Get().AddTool(&tool);
}
