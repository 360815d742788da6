// The fill family: bucket and gradient over the whole frame, and the eyedropper.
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
#include "paint/brush/Gradient.h"
#include "paint/fxbrush/FXBrushDirDbase.h"
#include "paint/tools/BucketFill.h"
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

// The frame painted through fill (by `apply`, one pass through the coverage by default), as one
// undo step.
void FillWholeFrame(FilmClass& canvas, const GrPortPtr& frame, FrameFill& fill,
                    const std::function<void(const FrameFill&)>& apply = ApplyFrameFill) {
  Clip& clip = canvas.PaintClip();
  const SInt32 frameIndex = canvas.GetCurrentFrameNumber();
  auto action = std::make_unique<NewUndoPaintAction>(&clip, frameIndex);
  FrameUndo undo(*action, frame);
  undo.BackupWholeFrame();
  fill.frame = frame;
  fill.buffer = clip.GetStrokeScratchPort();
  ThrowIfNil(fill.buffer.Get());
  fill.blendMode = ToolOptionsOf(canvas).GetBrushMode();
  fill.protectMask = PaintChannelMask(canvas.GetPaintChannel());
  // A Transparent clip composites the fill over the frame's alpha; a field view fills only the
  // rows of the field shown.
  fill.alphaFlag = clip.GetTransparent();
  fill.preserveTransparency = PreserveTransparencyOn(canvas);
  fill.fieldMode = PaintTargetKind(canvas.GetFieldMode(), clip.GetFieldDominance());
  // A committed selection limits the pass (its mask's 255 is outside, as the dab loops read it).
  const GrPortPtr& selection = canvas.GetSelection().GetMask();
  if (selection && selection->GetPixelDepth() == 8) {
    const Rect& s = selection->Bounds();
    const Rect& b = frame->Bounds();
    if (s.left <= b.left && s.top <= b.top && s.right >= b.right && s.bottom >= b.bottom)
      fill.selection = selection;
  }
  fill.undo = &undo;
  apply(fill);
  AnnounceWholeFrame(canvas, frame, frameIndex);
  PostFinished(std::move(action));
}

}  // namespace

namespace painttool {

// The channel whose values bound the bucket's region: the alpha when painting alpha, and on a
// Transparent clip always (its region is the see-through part, whatever channel is painted).
SInt32 BucketRegionChannel(const Clip& clip, SInt32 paintChannel) {
  if (clip.GetTransparent() || paintChannel == kPaintAlpha) return kPaintAlphaSingle;
  return paintChannel;
}

}  // namespace painttool

namespace {

// The bucket: the region around the clicked pixel filled with the first paint colour.
class BucketTool : public Tool {
 public:
  using Tool::Tool;
  void Click(FilmClass& canvas, const SMouseDownEvent& event) override {
    if (!CheckPaintTarget(canvas)) return;
    GrPortPtr frame = canvas.PaintClip().GetFrame(canvas.GetCurrentFrameNumber());
    ThrowIfNil(frame.Get());
    Point seed;
    // A click beside the frame (the view larger than the image) finds no region.
    if (!ImagePixel(canvas, event.whereLocal, frame, seed)) return;
    const BucketOptions options = ToolOptionsOf(canvas).GetBucketOptions();
    FillRecord record;
    record.matchMode = options.rgb ? 1 : 0;
    record.antialias = options.antialias ? 1 : 0;
    record.channelKind = BucketRegionChannel(canvas.PaintClip(), canvas.GetPaintChannel());
    SetFillTolerance(&record, options.red, options.green, options.blue);
    const GrPortPtr region = SeedFillMask(frame, seed, &record);
    FrameFill fill;
    fill.coverage = region;
    fill.colour = CurrentColors().first;
    fill.opacity = double(float(ToolOptionsOf(canvas).GetToolOpacity()) * 0.01f);
    FillWholeFrame(canvas, frame, fill, [&](const FrameFill& f) {
      ApplyBucketFill(f, region, options.cartoon, options.radius);
    });
    RecordPixelStroke(canvas, kToolBucket, {seed});
  }
};

// The gradient: a ramp from the first paint colour at the press to the second at the release,
// over the whole frame.
class GradientTool : public Tool {
 public:
  using Tool::Tool;
  void Click(FilmClass& canvas, const SMouseDownEvent& event) override {
    if (!CheckPaintTarget(canvas)) return;
    GrPortPtr frame = canvas.PaintClip().GetFrame(canvas.GetCurrentFrameNumber());
    ThrowIfNil(frame.Get());
    const Point from = ImagePoint(canvas, event.whereLocal);
    Point to = from;
    {
      // The drag shows as an inverted line from the press to the pointer.
      CanvasStrokeHost host(canvas, event.whereWindow);
      canvas.ShowDragLine(from, to);
      while (host.StillDown()) {
        const Point now = ImagePoint(canvas, host.Mouse());
        if (now.h != to.h || now.v != to.v) {
          to = now;
          canvas.ShowDragLine(from, to);
        }
        GetMouseSource().Pause();
      }
      to = ImagePoint(canvas, host.Mouse());
      canvas.HideDragLine();
    }
    GrPortPtr ramp = NewGrPortLike(frame, kPixelFormatBGRA);
    ThrowIfNil(ramp.Get());
    EraseGrPort(ramp);
    const PaintColors colors = CurrentColors();
    RenderGradient(ramp, from, to, canvas.GetPaintChannel(),
                   ToolOptionsOf(canvas).IsGradientLinear(), colors.first, colors.second);
    GrPortPtr full;
    GraphicPort::NewOffscreen(full, frame->Bounds(), kPixelFormatGrey, 0, 1);
    ThrowIfNil(full.Get());
    {
      StLockPxls lock(full, kLockWrite, kLockWait);
      UInt8* base = reinterpret_cast<UInt8*>(lock.GetBaseAddr());
      std::memset(base, 255, size_t(full->GetRowBytes()) * size_t(full->GetHeight()));
    }
    FrameFill fill;
    fill.coverage = full;
    fill.source = ramp;
    // The option's percent as a 16-bit transparency and back, as the stroke settings hold it.
    const SInt32 transparency = 65535 - SInt32(ToolOptionsOf(canvas).GetToolOpacity() * 655.35);
    fill.opacity = double(65535 - transparency) / 65535.0;
    FillWholeFrame(canvas, frame, fill);
  }

 private:
  static Point ImagePoint(FilmClass& canvas, Point local) {
    float x, y;
    canvas.LocalToPaintImage(local, x, y);
    return Point{SInt16(std::floor(y)), SInt16(std::floor(x))};
  }
};

// The eyedropper: the frame's colour under the pointer becomes the first paint colour (the
// second with Shift), sampled again wherever the pointer goes while the button is down.
class EyeDropperTool : public Tool {
 public:
  using Tool::Tool;
  void Click(FilmClass& canvas, const SMouseDownEvent& event) override {
    GrPortPtr frame = canvas.PaintClip().GetFrame(canvas.GetCurrentFrameNumber());
    if (!frame || frame->GetPixelDepth() != 32) return;
    Point last = event.whereLocal;
    Pick(canvas, frame, last);
    CanvasStrokeHost host(canvas, event.whereWindow);
    while (host.StillDown()) {
      const Point now = host.Mouse();
      if (now.h != last.h || now.v != last.v) {
        last = now;
        Pick(canvas, frame, now);
      }
      GetMouseSource().Pause();
    }
  }

 private:
  static void Pick(FilmClass& canvas, const GrPortPtr& frame, Point local) {
    Point at;
    if (gColorSink == nullptr || !ImagePixel(canvas, local, frame, at)) return;
    UInt32 pixel = 0;
    frame->GetPixel32(at.h, at.v, &pixel);
    // The word's bytes in memory order: blue, green, red, alpha of a 'BGRA' frame.
    UInt8 bytes[4];
    std::memcpy(bytes, &pixel, 4);
    const ChannelOffsets* order = frame->GetChannelOffsets();
    if (order == nullptr) order = &kBGRAChannelOffsets;
    const RGBColor colour{UInt16(bytes[order->red] * 257), UInt16(bytes[order->green] * 257),
                          UInt16(bytes[order->blue] * 257)};
    gColorSink(colour, gShiftDown != nullptr && gShiftDown());
  }
};

}  // namespace

Tool* painttool::MakeFillTool(const ToolInfo& info) {
  switch (info.id) {
    case kToolBucket:
      return new BucketTool(info.id, info.modeMask);
    case kToolGradient:
      return new GradientTool(info.id, info.modeMask);
    case kToolEyeDropper:
      return new EyeDropperTool(info.id, info.modeMask);
    default:
      return nullptr;
  }
}
