// The line family: the line and the wire removal, each dragged from the press.
#include "app/tools/PaintToolSteps.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <utility>

#include "app/project/PaintUndo.h"
#include "app/tools/FXBrushStrokes.h"
#include "app/tools/RecordedStrokes.h"
#include "app/tools/SuperCloneSources.h"
#include "app/tools/ToolOptions.h"
#include "app/tools/ViewTools.h"
#include "app/tools/ViewerTool.h"
#include "base/Alerts.h"
#include "base/PStrings.h"
#include "clip/PaintChannel.h"
#include "graphics/PixelFormat.h"
#include "graphics/PortUtilities.h"
#include "graphics/StLockPxls.h"
#include "paint/brush/BrushSettings.h"
#include "paint/fxbrush/FXBrushDirDbase.h"
#include "paint/fxbrush/FXBrushState.h"
#include "paint/tools/CloneBrush.h"
#include "paint/tools/MaskFill.h"
#include "paint/tools/SeedFill.h"
#include "paint/tools/Tablet.h"
#include "paint/tools/WireRemoval.h"
#include "platform/classlib/LException.h"
#include "platform/classlib/LWindow.h"
#include "platform/classlib/UMouseTracking.h"
#include "platform/toolbox/Clock.h"
#include "platform/toolbox/Cursors.h"
#include "platform/toolbox/QuickDraw.h"
#include "viewers/clip/ClipView.h"
#include "viewers/clip/ClipViewModes.h"
#include "viewers/clip/Pulldown.h"

using namespace painttool;

namespace {

// A line dragged from the press, followed as an inverted line while the button is down, its
// ends image pixels held to the frame's bounds.
void DragLine(FilmClass& canvas, const SMouseDownEvent& event, const Rect& b, Point& from,
              Point& to) {
  auto pinned = [&](Point local) {
    float x, y;
    canvas.LocalToPaintImage(local, x, y);
    return Point{SInt16(std::clamp<float>(std::floor(y), b.top, b.bottom - 1)),
                 SInt16(std::clamp<float>(std::floor(x), b.left, b.right - 1))};
  };
  from = pinned(event.whereLocal);
  to = from;
  CanvasStrokeHost host(canvas, event.whereWindow);
  canvas.ShowDragLine(from, to);
  while (host.StillDown()) {
    const Point now = pinned(host.Mouse());
    if (now.h != to.h || now.v != to.v) {
      to = now;
      canvas.ShowDragLine(from, to);
    }
    GetMouseSource().Pause();
  }
  to = pinned(host.Mouse());
  canvas.HideDragLine();
}

// The line: followed as an inverted line from the press while the button is down (held to the
// frame), then painted as one straight run of square dabs of the line's width, each pixel
// centre to pixel centre.
class LineTool : public Tool {
 public:
  using Tool::Tool;
  void Click(FilmClass& canvas, const SMouseDownEvent& event) override {
    if (!CheckPaintTarget(canvas)) return;
    StrokeParams params = CanvasStrokeParams(canvas);
    Point from, to;
    DragLine(canvas, event, params.frame->Bounds(), from, to);
    if (from.h == to.h && from.v == to.v) return;
    const LineTipSetup setup = AnchoredLineTip(ToolOptionsOf(canvas).GetLineWidth());
    GrPortPtr tip;
    GraphicPort::NewOffscreen(tip, setup.tipBounds, kTipPixelFormat, 0, 1);
    ThrowIfNil(tip.Get());
    FillGrPort(tip, RGBColor{0, 0, 0});  // full cover everywhere
    SpecialMouseTool line(kToolAnchoredLine, tip);
    const std::vector<StrokePoint> ends = PixelCentres(from, to);
    StrokeAsUndoStep(canvas, event, line, params, &ends, nullptr);
    RecordPixelStroke(canvas, kToolAnchoredLine, {from, to});
  }
};

}  // namespace

namespace painttool {

// The Seam stroke on the rows a stroke may paint. In a field view (field mode 1 the odd rows, 2
// the even ones) the cross-sections work on that field line-doubled, as the brushes sample it, so
// no row of the other field is read, and only the field's rows go back into the frame.
void SeamOnPaintedRows(float x1, float y1, float x2, float y2, const GrPortPtr& frame,
                       const GrPortPtr& mask, UInt32 protectMask, SInt32 fieldMode,
                       const wire::WireRemovalSettings& s, dab::DabUndo* undo) {
  if (fieldMode == 0) {
    wire::SeamLine(x1, y1, x2, y2, frame, mask, protectMask, s, undo);
    return;
  }
  const SInt32 parity = fieldMode == 1 ? 1 : 0;
  GrPortPtr work;
  GraphicPort::NewOffscreen(work, frame->Bounds(), frame->GetPixelFormat(), 0, 1);
  ThrowIfNil(work.Get());
  DoubleFieldRows(work, frame, parity);
  wire::SeamLine(x1, y1, x2, y2, work, mask, protectMask, s, undo);
  CopyField(work, frame, parity, parity);
}

}  // namespace painttool

namespace {

// The wire removal: a line dragged as for the line tool (held to the frame), then either the Seam
// stroke along it (the wire's cross-sections rebuilt from its sides) or, in Restore, the brush
// painted along it from the frame at the offset, as one undo step.
class WireRemovalTool : public Tool {
 public:
  using Tool::Tool;
  void Click(FilmClass& canvas, const SMouseDownEvent& event) override {
    if (!CheckPaintTarget(canvas)) return;
    StrokeParams params = CanvasStrokeParams(canvas);
    Point from, to;
    DragLine(canvas, event, params.frame->Bounds(), from, to);
    if (from.h == to.h && from.v == to.v) return;
    StrokeRecord options;
    CaptureWireRemovalSettings(ToolOptionsOf(canvas), options);
    UseWireRemovalSettings(options);
    const wire::WireRemovalSettings& s = wire::Settings();
    Clip& clip = canvas.PaintClip();
    const SInt32 frameIndex = canvas.GetCurrentFrameNumber();
    if (s.mode != 0) {
      auto action = std::make_unique<NewUndoPaintAction>(&clip, frameIndex, 0,
                                                         CopyRecordedStrokesWhileRecording());
      FrameUndo undo(*action, params.frame);
      // A committed selection limits the change (its mask's 255 keeps a pixel).
      const GrPortPtr& selection = canvas.GetSelection().GetMask();
      if (selection && selection->GetPixelDepth() == 8) params.mask = selection;
      SeamOnPaintedRows(from.h, from.v, to.h, to.v, params.frame, params.mask, params.protectMask,
                        params.fieldMode, s, &undo);
      AnnounceWholeFrame(canvas, params.frame, frameIndex);
      PostFinished(std::move(action));
    } else {
      params.sample = clip.GetFrame(frameIndex + s.frame);
      ThrowIfNil(params.sample.Get());
      GrPortPtr tip = ToolOptionsOf(canvas).GetBrushTip();
      ThrowIfNil(tip.Get());
      SpecialMouseTool stroke(kToolWireRemoval, tip);
      const std::vector<StrokePoint> ends = PixelCentres(from, to);
      StrokeAsUndoStep(canvas, event, stroke, params, &ends, nullptr);
    }
    RecordPixelStroke(canvas, kToolWireRemoval, {from, to});
  }
};

}  // namespace

Tool* painttool::MakeLineTool(const ToolInfo& info) {
  switch (info.id) {
    case kToolAnchoredLine:
      return new LineTool(info.id, info.modeMask);
    case kToolWireRemoval:
      return new WireRemovalTool(info.id, info.modeMask);
    default:
      return nullptr;
  }
}
