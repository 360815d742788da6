#include "app/tools/PaintTools.h"

#include <memory>

#include "app/project/PaintUndo.h"
#include "app/tools/StrokePointer.h"
#include "app/tools/ToolOptions.h"
#include "app/undo/UndoCommander.h"
#include "clip/PaintChannel.h"
#include "graphics/StLockPxls.h"
#include "platform/classlib/LException.h"
#include "platform/classlib/LWindow.h"
#include "platform/classlib/UMouseTracking.h"
#include "platform/toolbox/Clock.h"
#include "viewers/clip/ClipView.h"

namespace {

PaintColors (*gColorSource)() = nullptr;

// The stroke's undo over the paint action: tiles saved from the frame before a dab changes them.
class FrameUndo : public StrokeUndo {
 public:
  FrameUndo(NewUndoPaintAction& action, const GrPortPtr& frame) : mAction(action), mFrame(frame) {}
  void BackupDabRect(const Rect& rect) override { mAction.BackupRect(mFrame, rect); }
  void BackupWholeFrame() override { mAction.BackupRect(mFrame, mFrame->Bounds()); }

 private:
  NewUndoPaintAction& mAction;
  GrPortPtr mFrame;
};

// The pencil's tip: the brush thresholded at 10, so every dab is hard-edged.
GrPortPtr HardenedTip(const GrPortPtr& tip, SInt32 level) {
  GrPortPtr hard;
  GraphicPort::NewOffscreen(hard, tip->Bounds(), tip->GetPixelFormat(), 0, 1);
  ThrowIfNil(hard.Get());
  StLockPxls from(tip, kLockRead, kLockWait), to(hard, kLockWrite, kLockWait);
  const UInt8* src = reinterpret_cast<const UInt8*>(from.GetBaseAddr());
  UInt8* dst = reinterpret_cast<UInt8*>(to.GetBaseAddr());
  for (SInt32 y = 0; y < tip->GetHeight(); ++y)
    for (SInt32 x = 0; x < tip->GetWidth(); ++x)
      dst[y * hard->GetRowBytes() + x] = src[y * tip->GetRowBytes() + x] >= level ? 255 : 0;
  return hard;
}

// The brush-like tools: one stroke per click through the stroke engine.
class StrokeTool : public Tool {
 public:
  using Tool::Tool;
  void Click(FilmClass& canvas, const SMouseDownEvent& event) override {
    if (!CheckPaintTarget(canvas)) return;
    Clip& clip = canvas.GetClip();
    const SInt32 frameIndex = canvas.GetCurrentFrame();
    auto action = std::make_unique<NewUndoPaintAction>(&clip, frameIndex);
    StrokeParams params = CanvasStrokeParams(canvas);
    FrameUndo undo(*action, params.frame);
    params.undo = &undo;
    GrPortPtr tip = GetBrushTip();
    ThrowIfNil(tip.Get());
    if (GetToolId() == kToolPencil) tip = HardenedTip(tip, 10);
    SpecialMouseTool stroke(GetToolId(), tip);
    {
      ClipViewUpdateLock lock(&canvas);
      CanvasStrokeHost host(canvas, event.whereWindow);
      stroke.BeginStroke(host, event.whereLocal, params);
    }
    action->FinishStroke();
    // Posted once the stroke is over: a program without an undo stack drops the step at once.
    try {
      PostUndoAction(action.get());
      action.release();
    } catch (const LException&) {
    }
  }
};

class SelectionTool : public Tool {
 public:
  using Tool::Tool;
  void Click(FilmClass& canvas, const SMouseDownEvent& event) override {
    RunSelectionToolClick(canvas, GetToolId(), event);
  }
};

// The tools whose clicks are not built yet.
class QuietTool : public Tool {
 public:
  using Tool::Tool;
  void Click(FilmClass&, const SMouseDownEvent&) override {}
};

}  // namespace

void SetPaintColorSource(PaintColors (*source)()) { gColorSource = source; }

Tool* MakePaletteTool(const ToolInfo& info) {
  switch (info.id) {
    case kToolBrush:
    case kToolPencil:
    case kToolAirbrush:
    case kToolSmudge:
    case kToolBlurSharpen:
    case kToolErase:
      return new StrokeTool(info.id, info.modeMask);
    case kToolSelectionRect:
    case kToolLasso:
    case kToolMagicWand:
      return new SelectionTool(info.id, info.modeMask);
    default:
      return new QuietTool(info.id, info.modeMask);
  }
}

StrokeParams CanvasStrokeParams(FilmClass& canvas) {
  Clip& clip = canvas.GetClip();
  StrokeParams p;
  p.frame = clip.GetFrame(canvas.GetCurrentFrame());
  ThrowIfNil(p.frame.Get());
  p.buffer = clip.GetStrokeScratchPort();
  ThrowIfNil(p.buffer.Get());
  if (gColorSource != nullptr) {
    const PaintColors colors = gColorSource();
    p.paintColor = colors.first;
    p.secondColor = colors.second;
  }
  p.opacityPercent = GetToolOpacity();
  p.spacingPercent = GetBrushSpacing();
  p.blendMode = GetBrushMode();
  p.protectMask = PaintChannelMask(canvas.GetPaintChannel());
  p.alphaFlag = false;  // the Mix stores until the clip answers its alpha setting
  return p;
}

CanvasStrokeHost::CanvasStrokeHost(FilmClass& canvas, Point click)
    : mCanvas(canvas), mFrame(canvas.GetCurrentFrame()), mPointer(click) {}

bool CanvasStrokeHost::ButtonDown() { return GetMouseSource().StillDown(); }
bool CanvasStrokeHost::StillDown() { return GetMouseSource().StillDown(); }

Point CanvasStrokeHost::Mouse() {
  // Once the moves have started to arrive through the queue, the pointer is only ever taken from
  // it: a poll in between could answer an older position.
  LWindow* window = mCanvas.GetWindow();
  Point moved;
  if (window != nullptr && TakeNewestMouseMove(*window, moved)) {
    mPointer = moved;
    mFromMoves = true;
  } else if (!mFromMoves) {
    mPointer = GetMouseSource().GetMouse(window);
  }
  Point p = mPointer;
  mCanvas.PortToLocalPoint(p);
  return p;
}

UInt32 CanvasStrokeHost::Ticks() { return TickCount(); }

void CanvasStrokeHost::ViewToImage(Point local, float& x, float& y) {
  mCanvas.LocalToImageFloat(local, x, y);
}

float CanvasStrokeHost::Zoom() { return mCanvas.GetZoom(); }

void CanvasStrokeHost::AreaChanged(const Rect& r) {
  ClipChangedArea area{r.left, r.top, r.right, r.bottom, mFrame, mFrame};
  mCanvas.GetClip().BroadcastMessage(msg_ClipFramesChanged, &area);
}

void CanvasStrokeHost::Refresh() {
  // The canvas's damage goes to the window, which draws it at once: the stroke shows while the
  // button is down.
  mCanvas.Update(true);
  if (LWindow* window = mCanvas.GetWindow()) DrawWindowNow(*window);
}
