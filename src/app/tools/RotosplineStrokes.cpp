#include "app/tools/RotosplineStrokes.h"

#include <deque>

#include "app/tools/PaintTools.h"
#include "app/tools/RecordedStrokes.h"
#include "app/tools/ToolRegistry.h"
#include "graphics/PixelFormat.h"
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
  // The replay takes the current tool's settings; a tool that paints no stroke (the Curve tool
  // the palette chose) stands the brush in for this stroke only.
  struct StandIn {
    ToolRegistry& registry = ToolRegistry::Get();
    ToolId kept = registry.GetCurrentTool();
    ~StandIn() { registry.SetCurrentTool(kept); }
  } standIn;
  standIn.registry.SetCurrentTool(CurveStrokeTool(standIn.kept));
  ReplayStroke(canvas, port, ReplayMask(canvas), stroke, true, 0, false, false);
}
