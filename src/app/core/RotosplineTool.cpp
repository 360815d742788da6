#include "app/core/RotosplineTool.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "app/core/CompositionCommands.h"
#include "app/core/RotosplinePalette.h"
#include "app/core/StDrawIntoPort.h"
#include "app/project/Project.h"
#include "app/tools/ToolRegistry.h"
#include "app/undo/UndoCommander.h"
#include "comp/CompGraph.h"
#include "comp/RotoActions.h"
#include "graphics/StLockPxls.h"
#include "platform/classlib/LException.h"
#include "platform/classlib/UMouseTracking.h"
#include "platform/toolbox/QuickDraw.h"
#include "roto/SplineGeometry.h"
#include "viewers/clip/ClipView.h"

namespace {

SInt32 gToolMode = kRotoDrawPath;
// Numbers the names of new curves for the whole run.
SInt32 gNewCurveNumber = 0;

// Clip pixels (full size) and the canvas's local coordinates.
struct CanvasMap {
  const FilmClass& canvas;
  CurveFloatPoint ToLocal(CurveFloatPoint p) const {
    canvas.GetClip().FullToProxyFloatPoint(p.x, p.y);
    const ClipViewGeometry& g = canvas.GetGeometry();
    return {p.x * g.GetZoom() + float(g.GetOriginH()) - float(g.GetScrollH()),
            p.y * g.GetZoom() + float(g.GetOriginV()) - float(g.GetScrollV())};
  }
  CurveFloatPoint ToClip(Point local) const {
    float x = 0, y = 0;
    canvas.LocalToImageFloat(local, x, y);
    canvas.GetClip().ProxyToFullFloatPoint(x, y);
    return {x, y};
  }
  // The mouse of a tracking loop, from the window's port to the canvas's local coordinates.
  CurveFloatPoint MouseToClip(MouseSource& mouse) const {
    const Point port = mouse.GetMouse(canvas.GetWindow());
    const Rect frame = canvas.GetFrameRect();
    return ToClip(Point{SInt16(port.v - frame.top), SInt16(port.h - frame.left)});
  }
};

SInt16 ToShort(float v) {
  const float r = std::floor(v + 0.5f);
  return SInt16(r < -32768.0f ? -32768.0f : r > 32767.0f ? 32767.0f : r);
}

MultiCurves* CanvasCurves(const FilmClass& canvas) {
  CompLayer* layer = FindCanvasRotoLayer(canvas);
  return layer ? &layer->GetRotoMatteNode().GetMultiCurves() : nullptr;
}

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
  BezierTable32::Build(32, b0, b1, b2, b3);
  auto lineThrough = [&](const CurveFloatPoint(&c)[4], bool first) {
    const CurveFloatPoint s = map.ToLocal(c[0]);
    if (first) MoveTo(ToShort(s.x), ToShort(s.y));
    for (int i = 1; i < 32; ++i) {
      const CurveFloatPoint p{b0[i] * c[0].x + b1[i] * c[1].x + b2[i] * c[2].x + b3[i] * c[3].x,
                              b0[i] * c[0].y + b1[i] * c[1].y + b2[i] * c[2].y + b3[i] * c[3].y};
      const CurveFloatPoint v = map.ToLocal(p);
      MacLineTo(ToShort(v.x), ToShort(v.y));
    }
  };
  const SInt32 segments = curve.IsClosed() ? n : n - 1;
  for (SInt32 k = 0; k < segments; ++k) {
    const CurvePoint& p = points[size_t(k)];
    const CurvePoint& q = points[size_t((k + 1) % n)];
    CurveFloatPoint c[4];
    if (curve.GetSplineType() == kSplineBSpline) {
      auto at = [&](SInt32 i) -> const CurvePoint& {
        if (curve.IsClosed()) return points[size_t(((i % n) + n) % n)];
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

void DrawMarkers(const CanvasMap& map, const CurvePointList& points) {
  const SInt32 half = CurveClass::GetHalfMarkerSize(), size = CurveClass::GetMarkerSize();
  for (const CurvePoint& p : points) {
    const CurveFloatPoint a = map.ToLocal(p.anchor);
    const Rect square{SInt16(ToShort(a.y) - half), SInt16(ToShort(a.x) - half),
                      SInt16(ToShort(a.y) - half + size), SInt16(ToShort(a.x) - half + size)};
    if (p.selected)
      PaintRect(&square);
    else
      MacFrameRect(&square);
  }
}

void DrawCanvasCurves(FilmClass& canvas, const GrPortPtr& local) {
  MultiCurves* set = CanvasCurves(canvas);
  if (set == nullptr) return;
  StLockPxls pixels(local, kLockWrite, kLockWait);
  StDrawIntoPort into(pixels.GetColorPort());
  PenNormal();
  const CanvasMap map{canvas};
  const SInt32 frame = canvas.GetCurrentFrame();
  CurveIterator it(set, Visible | Keyed);
  for (CurveClass* c = nullptr; it.Next(c);) {
    if (!c->IsShownAt(frame)) continue;
    StKeyShape shape(*c, frame);
    if (shape.Get() == nullptr) continue;
    RGBColor color;
    c->GetColor(color);
    RGBForeColor(&color);
    DrawOutline(map, *c, *shape.Get());
    if (c->IsSelected() && !c->IsLocked()) DrawMarkers(map, *shape.Get());
  }
  const RGBColor black{0, 0, 0};
  RGBForeColor(&black);
}

// A curve takes new points while it is open and all its points live in the key at this frame.
bool OpenForDrawing(const CurveClass* curve, SInt32 frame) {
  if (curve == nullptr || curve->IsClosed() || curve->IsLocked()) return false;
  return curve->CountKeys() == 0 || (curve->CountKeys() == 1 && curve->HasKeyAt(frame));
}

void Changed(CompLayer& layer, FilmClass& canvas) {
  if (NodeGraph* graph = layer.GetGraph()) graph->MarkDirty();
  canvas.DrawNowInWindow();
}

void DrawPathClick(FilmClass& canvas, CompLayer& layer, MultiCurves& set, SInt32 frame,
                   CurveFloatPoint at) {
  NodeGraph* graph = layer.GetGraph();
  CurveClass* curve = set.GetCurrentCurve();
  if (!OpenForDrawing(curve, frame)) {
    PostUndoAction(new RotosplineSetAction(graph, layer.GetObjectID()));
    auto fresh = std::make_unique<CurveClass>();
    const std::string name = "Path-" + std::to_string(gNewCurveNumber++);
    Str255 pname;
    pname[0] = UInt8(name.size());
    std::memcpy(pname + 1, name.data(), name.size());
    fresh->SetName(pname);
    set.SetAllSelected(false);
    curve = fresh.release();
    set.AddCurve(curve);
    curve->SetSelected(true);
  } else {
    CurveClass* hit = nullptr;
    StKeyShape shape(*curve, frame);
    const bool onFirst = set.FindCurveAtPoint(at, frame, CurrentOnly, hit) && hit == curve;
    if (onFirst && shape.Get() != nullptr && shape.Get()->size() > 2) {
      PostUndoAction(
          new RotosplineCurveAction(graph, layer.GetObjectID(), set.GetCurveIndex(curve)));
      curve->SetClosed(true);
      curve->BumpChangeCount();
      SetRotosplineToolMode(kRotoMovePoint);
      Changed(layer, canvas);
      return;
    }
    if (onFirst) return;  // too few points to close: a point on the first adds nothing
    PostUndoAction(new RotosplineCurveAction(graph, layer.GetObjectID(), set.GetCurveIndex(curve)));
  }
  CurvePointList* points = curve->AddPoint(frame, at.x, at.y);
  curve->BumpChangeCount();
  Changed(layer, canvas);
  // A drag from the new point pulls its tangent; the other handle mirrors it.
  MouseSource& mouse = GetMouseSource();
  const CanvasMap map{canvas};
  CurveFloatPoint last = at;
  while (mouse.StillDown()) {
    const CurveFloatPoint now = map.MouseToClip(mouse);
    if (now.x != last.x || now.y != last.y) {
      CurvePoint& p = points->back();
      p.outHandle = now;
      p.smooth = 1;
      MirrorHandle(p, true);
      curve->BumpChangeCount();
      canvas.DrawNowInWindow();
      last = now;
    }
    mouse.Pause();
  }
  Changed(layer, canvas);
}

void MovePointClick(FilmClass& canvas, CompLayer& layer, MultiCurves& set, SInt32 frame,
                    CurveFloatPoint at, bool shift) {
  const float zoom = canvas.GetZoom();
  CurveClass* found = nullptr;
  SInt32 index = 0;
  CurveIterator it(&set, CurrentFirst | Visible | Keyed | Unlocked);
  for (CurveClass* c = nullptr; it.Next(c) && found == nullptr;) {
    if (!c->IsShownAt(frame)) continue;
    if (c->FindPointNear(frame, zoom, at.x, at.y, index) != nullptr) found = c;
  }
  if (found == nullptr) {
    for (SInt32 i = 0; i < set.GetCount(); ++i)
      if (set.GetCurveAt(i)->HasKeyAt(frame)) set.GetCurveAt(i)->DeselectAllPoints(frame);
    Changed(layer, canvas);
    return;
  }
  PostUndoAction(
      new RotosplineCurveAction(layer.GetGraph(), layer.GetObjectID(), set.GetCurveIndex(found)));
  set.SetCurrentCurve(found);
  found->EnsureKeyAt(frame);
  bool temporary = false;
  CurvePointList* points = found->GetKeyAt(frame, temporary);
  if (points == nullptr || temporary || index < 1 || index > SInt32(points->size())) {
    if (temporary) delete points;
    return;
  }
  if (!shift || !(*points)[size_t(index - 1)].selected) CurveClass::SelectOnly(*points, index - 1);
  if (shift) (*points)[size_t(index - 1)].selected = 1;
  found->SetSelected(true);
  Changed(layer, canvas);
  MouseSource& mouse = GetMouseSource();
  const CanvasMap map{canvas};
  CurveFloatPoint last = at;
  while (mouse.StillDown()) {
    const CurveFloatPoint now = map.MouseToClip(mouse);
    if (now.x != last.x || now.y != last.y) {
      found->OffsetSelectedPoints(frame, now.x - last.x, now.y - last.y);
      canvas.DrawNowInWindow();
      last = now;
    }
    mouse.Pause();
  }
  Changed(layer, canvas);
}

class RotosplineTool : public Tool {
 public:
  RotosplineTool() : Tool(kToolCurve, 0) {}
  void Click(FilmClass& canvas, const SMouseDownEvent& event) override {
    if (!canvas.HasClip()) return;
    CompLayer* layer = FindCanvasRotoLayer(canvas);
    if (layer == nullptr) return;
    RotoMatteNode& matte = layer->GetRotoMatteNode();
    matte.SetViewScale(canvas.GetZoom());
    MultiCurves& set = matte.GetMultiCurves();
    const SInt32 frame = canvas.GetCurrentFrame();
    const CurveFloatPoint at = CanvasMap{canvas}.ToClip(event.whereLocal);
    if (gToolMode == kRotoMovePoint)
      MovePointClick(canvas, *layer, set, frame, at, (event.macEvent.modifiers & shiftKey) != 0);
    else
      DrawPathClick(canvas, *layer, set, frame, at);
  }
};

}  // namespace

SInt32 GetRotosplineToolMode() { return gToolMode; }
void SetRotosplineToolMode(SInt32 mode) { gToolMode = mode; }

namespace {

bool ShowsClip(const CompLayer& layer, const ObjectID& clip) {
  const ClipFrameSource* source = layer.GetInputNode().GetClip();
  return source != nullptr && source->GetClipID() == clip;
}

CompLayer* TopLayerOfClip(CorvaxCompGraph* composition, const ObjectID& clip) {
  if (composition == nullptr) return nullptr;
  NodeGraph& graph = composition->GetNodeGraph();
  for (SInt32 i = graph.GetLayerCount() - 1; i >= 0; --i)
    if (ShowsClip(graph.GetLayer(i), clip)) return &graph.GetLayer(i);
  return nullptr;
}

}  // namespace

CompLayer* FindCanvasRotoLayer(const FilmClass& canvas) {
  Project* project = CurrentProject();
  if (project == nullptr || !canvas.HasClip()) return nullptr;
  const ObjectID clip = canvas.GetClip().GetObjectID();
  // The layer the rotospline palette lists, so the canvas and the palette edit the same curves;
  // else the top layer of the clip in the composition in front, else in the first.
  if (PathListView* list = PathListView::GetInstance())
    if (CompLayer* shown = list->GetLayer())
      if (ShowsClip(*shown, clip)) return shown;
  if (CompLayer* layer = TopLayerOfClip(CurrentComposition(), clip)) return layer;
  return TopLayerOfClip(project->GetFirstComposition(), clip);
}

void InstallRotosplineTool() {
  // An undone curve leaves every canvas that drew it.
  SetRotosplineUndoListener([] {
    for (ClipView* view : ClipView::GetViewList()) view->Refresh();
  });
  FilmClass::SetOverlayHook(FilmClass::OverlayHook{CanvasDrawsCurves, DrawCanvasCurves},
                            FilmClass::kRotosplineOverlay);
  // The registry only refers to its tools; this one lives for the run.
  static RotosplineTool tool;
  ToolRegistry::Get().AddTool(&tool);
}
