#include "app/tools/RotosplineStrokes.h"

#include <cmath>
#include <deque>

#include "app/tools/FXBrushStrokes.h"
#include "app/tools/PaintTools.h"
#include "app/tools/RecordedStrokes.h"
#include "app/tools/SuperCloneSources.h"
#include "app/tools/ToolRegistry.h"
#include "graphics/PixelFormat.h"
#include "paint/tools/CloneBrush.h"
#include "roto/CurveClass.h"
#include "roto/TracePoints.h"
#include "viewers/clip/ClipView.h"

std::vector<RecordedPoint> CurveStrokePoints(const FilmClass& canvas, const CurveClass& curve,
                                             SInt32 frame) {
  std::deque<TracePoint> traced;
  TraceCurvePoints(curve, frame, kCurveStrokeTolerance, traced, 0.5f);
  const Clip& clip = canvas.GetClip();
  std::vector<RecordedPoint> points;
  points.reserve(traced.size());
  for (const TracePoint& t : traced) {
    float x = t.x, y = t.y;
    clip.FullToProxyFloatPoint(x, y);
    RecordedPoint p;
    p.x = x;
    p.y = y;
    p.pressure = 1;  // as a stroke without a tablet
    p.pressureFraction = 1.0f;
    points.push_back(p);
  }
  return points;
}

ToolId CurveStrokeTool(ToolId current) {
  switch (current) {
    case kToolPencil:
    case kToolBrush:
    case kToolAirbrush:
    case kToolSmudge:
    case kToolErase:
    case kToolBlurSharpen:
    case kToolDodgeBurn:
    case kToolClone:
    case kToolSuperClone:
    case kToolWireRemoval:
    case kToolFXBrush:
      return current;
    default:
      return kToolBrush;
  }
}

void StrokeAlongRotospline(FilmClass& canvas, SInt32 frame, const GrPortPtr& port,
                           const CurveClass& curve) {
  if (!port || PixelFormatDepth(canvas.GetClip().GetPixelFormat()) != 32) return;
  StrokeRecord stroke;
  stroke.points = CurveStrokePoints(canvas, curve, frame);
  if (stroke.points.empty()) return;
  // The FX brush runs its own engine stroke along the outline's float points.
  if (ToolRegistry::Get().GetCurrentTool() == kToolFXBrush) {
    std::vector<StrokeInput::PathPoint> path;
    path.reserve(stroke.points.size());
    for (const RecordedPoint& p : stroke.points) path.push_back({float(p.x), float(p.y), 0});
    const GrPortPtr mask = ReplayMask(canvas);
    StrokeFXBrushAlongPath(canvas, port, mask && mask->GetPixelDepth() == 8 ? mask : GrPortPtr(),
                           std::move(path), curve.IsClosed(), nullptr);
    return;
  }
  // The clone samples the frame from its source point, placed as absolute positioning places it:
  // the stroke's first pixel takes the source's. Without a source it has nothing to paint.
  if (ToolRegistry::Get().GetCurrentTool() == kToolClone) {
    if (!CloneBrush::HasSource()) return;
    CaptureStrokeSettings(canvas, kToolClone, stroke);
    const Point first{SInt16(std::floor(stroke.points.front().y)),
                      SInt16(std::floor(stroke.points.front().x))};
    const Point offset = CloneBrush::StrokeOffset(first, true);
    stroke.sourceX = float(offset.h);
    stroke.sourceY = float(offset.v);
    ReplayStroke(canvas, port, ReplayMask(canvas), stroke, false, 0, false, false);
    return;
  }
  // A super-clone source just picked is placed as a live stroke from the outline's first pixel
  // would place it; the offset then stays for the other frames and strokes.
  if (ToolRegistry::Get().GetCurrentTool() == kToolSuperClone) {
    SetSuperCloneTarget(&canvas.GetClip());
    SuperCloneStrokeOffset(Point{SInt16(std::floor(stroke.points.front().y)),
                                 SInt16(std::floor(stroke.points.front().x))});
  }
  // The wire removal runs along the whole outline, not between two ends as its own strokes do.
  if (ToolRegistry::Get().GetCurrentTool() == kToolWireRemoval) {
    std::vector<StrokePoint> points;
    points.reserve(stroke.points.size());
    for (const RecordedPoint& p : stroke.points) points.push_back({p.x, p.y, p.pressure, 0});
    WireRemovalAlongPath(canvas, frame, port, ReplayMask(canvas), points);
    return;
  }
  // The replay takes the current tool's settings (the super clone its master source, the eraser
  // "To Saved" the footage); a tool that paints no stroke (the Curve tool
  // the palette chose) stands the brush in for this stroke only.
  struct StandIn {
    ToolRegistry& registry = ToolRegistry::Get();
    ToolId kept = registry.GetCurrentTool();
    ~StandIn() { registry.SetCurrentTool(kept); }
  } standIn;
  standIn.registry.SetCurrentTool(CurveStrokeTool(standIn.kept));
  ReplayStroke(canvas, port, ReplayMask(canvas), stroke, true, 0, false, false);
}
