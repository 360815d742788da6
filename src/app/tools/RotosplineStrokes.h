// A rotospline played as a stroke of the current paint tool: the curve's outline at a frame,
// flattened into a polyline, painted onto a frame port through the stroke replay, so it paints
// exactly as the tool's own stroke through those points would.
#pragma once

#include <vector>

#include "graphics/GraphicPort.h"
#include "paint/brush/StrokeFile.h"
#include "paint/tools/ToolTable.h"

class CurveClass;
class FilmClass;

// Flatness of the polyline, in clip pixels.
constexpr float kCurveStrokeTolerance = 0.25f;

// The curve's outline at the frame in the canvas's frame pixels (proxy size while a proxy is
// on), a closed curve's ending at its first point; empty for a curve of fewer than two points
// there.
std::vector<RecordedPoint> CurveStrokePoints(const FilmClass& canvas, const CurveClass& curve,
                                             SInt32 frame);

// The tool that paints along a curve: the current one when it paints strokes (the stroke tools;
// the clone, which samples from its source point as absolute positioning places it, nothing
// without a source; the super clone from its master source at the master's offset, nothing
// without one; the wire removal along the whole outline; the FX brush through its own engine),
// else the brush.
ToolId CurveStrokeTool(ToolId current);

// One stroke along the curve's outline at the frame onto the port, with the current tool's
// options and brush, limited by the committed selection. No undo step of its own: the caller's
// covers the frame. Nothing for a canvas whose clip is not 32-bit.
void StrokeAlongRotospline(FilmClass& canvas, SInt32 frame, const GrPortPtr& port,
                           const CurveClass& curve);
