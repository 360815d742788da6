// The retouch family: clone, super clone, Restore Film, dodge and burn, blur and sharpen.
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
#include "base/AppStrings.h"
#include "base/PStrings.h"
#include "clip/PaintChannel.h"
#include "graphics/PixelFormat.h"
#include "graphics/PortUtilities.h"
#include "graphics/StLockPxls.h"
#include "paint/brush/BrushSettings.h"
#include "paint/fxbrush/FXBrushDirDbase.h"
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
#include "platform/toolbox/MacMemory.h"
#include "platform/toolbox/QuickDraw.h"
#include "platform/toolbox/Resources.h"
#include "viewers/clip/ClipView.h"
#include "viewers/clip/ClipViewModes.h"
#include "viewers/clip/Pulldown.h"

using namespace painttool;

namespace {

constexpr ResID kFirstToneTable = 128;  // 'alut' 128 to 133
constexpr SInt32 kMsgCloneNeedsSource = 863;
constexpr SInt32 kMsgSuperCloneSameFrame = 1085;

// Restore Film's message while no canvas the clone tool's Alt-click named is open.
constexpr char kCloneFilmWarning[] =
    "Use Option-key and Click on the Film Clip to clone from first.";

// The Shift+Alt drag of the master's offset, the source overlay shown over the canvas while it
// runs. False when the pointer never left the pressed pixel: the press was a pick.
bool DragSuperCloneOffset(FilmClass& canvas, const SMouseDownEvent& event) {
  float startX = 0.0f, startY = 0.0f;
  if (!GetSuperCloneOffset(startX, startY)) return false;
  const Point from = ClickPixel(canvas, event.whereLocal);
  CanvasStrokeHost host(canvas, event.whereWindow);
  struct Dragging {
    explicit Dragging(FilmClass& c) : canvas(c) {
      SetSuperCloneOffsetDragging(true);
      canvas.Refresh();
    }
    ~Dragging() {
      SetSuperCloneOffsetDragging(false);
      canvas.Refresh();
    }
    FilmClass& canvas;
  } dragging(canvas);
  host.Refresh();
  // A pointer that stays within a few screen pixels of the press is a click (the press may reach
  // the program a pixel from where the pointer stands).
  constexpr SInt32 kDragSlop = 3;
  bool moved = false;
  Point last = from;
  const auto follow = [&](const Point local) {
    if (!moved && std::abs(local.h - event.whereLocal.h) < kDragSlop &&
        std::abs(local.v - event.whereLocal.v) < kDragSlop)
      return;
    const Point now = ClickPixel(canvas, local);
    if (!moved || now.h != last.h || now.v != last.v) {
      last = now;
      moved = true;
      // The source under the pointer moves with it: the offset goes the other way.
      SetSuperCloneOffset(startX - float(now.h - from.h), startY - float(now.v - from.v));
      canvas.Refresh();
      host.Refresh();
    }
  };
  while (host.StillDown()) {
    follow(host.Mouse());
    GetMouseSource().Pause();
  }
  // A slow redraw may have let the release come before the last move was read: the offset ends
  // where the button went up.
  follow(host.Mouse());
  return moved;
}

}  // namespace

namespace painttool {

// The sample and offset of a super clone stroke on the canvas: the master clip's frame (a copy
// when it is the frame painted) at the master's offset, or in a composition's window the master
// layer's image laid into the painted frame's pixels as it shows on the canvas, the offset taken
// in. The offset is the one a stroke starting at `start` takes (a pick pending turned into it), or
// without a start the master's. False (after saying so) when the master is the painted layer clip's
// painted frame itself, or when there is nothing to sample.
bool UseSuperCloneSource(FilmClass& canvas, StrokeParams& params, const Point* start) {
  const SInt32 frame = SuperCloneFrameOf(canvas);
  if (canvas.GetPaintComposition() == nullptr) {
    const GrPortPtr source = SuperCloneSourceFrame(frame);
    if (!source) return false;
    params.sample = ApartFrom(source, params.frame);
    params.cloneOffset =
        start != nullptr ? SuperCloneStrokeOffset(*start) : SuperCloneMasterOffset();
    return true;
  }
  if (GetSuperCloneSourceClip() == &canvas.PaintClip() &&
      GetSuperCloneMasterFrame(frame) == canvas.GetCurrentFrameNumber()) {
    ShowAlertOnce(GetAppString(kMsgSuperCloneSameFrame));
    return false;
  }
  const GrPortPtr source = SuperCloneSourceFrame(frame);
  if (!source) return false;
  // The offset counts in the painted frame's pixels: a source pixel beside the painted layer is
  // reached too.
  const Point offset = start != nullptr ? SuperCloneStrokeOffset(*start) : SuperCloneMasterOffset();
  params.sample = SuperCloneInPaintImage(canvas, source, params.frame, offset);
  params.cloneOffset = Point{0, 0};
  return bool(params.sample);
}

// The six tone tables, read from the resource file at the first dodge or burn.
const UInt8* ToneTable(SInt32 index) {
  static std::array<std::array<UInt8, 256>, 6> tables;
  static bool loaded = false;
  if (!loaded) {
    for (SInt32 i = 0; i < 6; ++i) {
      Handle h = GetResource('alut', ResID(kFirstToneTable + i));
      if (h == nullptr)
        ThrowLException(kNilPointerError, "dodge/burn: no tone table 'alut' {}",
                        kFirstToneTable + i);
      const Size size = GetHandleSize(h);
      if (size < 256) {
        ReleaseResource(h);
        ThrowLException(kGenericError, "dodge/burn: tone table 'alut' {} holds {} bytes, not 256",
                        kFirstToneTable + i, size);
      }
      std::memcpy(tables[size_t(i)].data(), *h, 256);
      ReleaseResource(h);
    }
    loaded = true;
  }
  return tables[size_t(std::clamp<SInt32>(index, 0, 5))].data();
}

// The tone table of a dodge (0 to 2) or burn (3 to 5) range item 1 to 3.
SInt32 ToneTableIndex(bool dodge, SInt32 rangeItem) {
  return std::clamp<SInt32>(dodge ? rangeItem - 1 : rangeItem + 2, 0, 5);
}

}  // namespace painttool

namespace {

// The super clone: the canvas's clip is the target whose master source the strokes copy (its
// frame for this one, at its offset). Shift+Alt and a drag moves the master's offset with the
// pointer; Shift+Alt-click without moving picks a pixel and paints nothing, and the first stroke
// after a pick sets the master's offset that puts the picked pixel under its start.
class SuperCloneTool : public StrokeTool {
 public:
  using StrokeTool::StrokeTool;

 protected:
  bool Prepare(FilmClass& canvas, const SMouseDownEvent& event, StrokeParams& params) override {
    const Point pixel = ClickPixel(canvas, event.whereLocal);
    SetSuperCloneTargetCanvas(canvas);
    if (gShiftDown != nullptr && gShiftDown() && IsToolAltKeyDown(canvas)) {
      // A master that names nothing yet drags (or picks) over the clip pressed in.
      SuperCloneSettings* s = GetTargetSuperCloneSettings();
      if (s != nullptr && !s->composition && !s->Master().clip.HasClip())
        s->Master().clip.SetClip(&canvas.PaintClip());
      if (!DragSuperCloneOffset(canvas, event)) PickSuperCloneSource(canvas.PaintClip(), pixel);
      return false;
    }
    if (!UseSuperCloneSource(canvas, params, &pixel)) return false;
    const SuperCloneOptions o = ToolOptionsOf(canvas).GetSuperCloneOptions();
    params.paintsAlpha = o.paintAlpha;
    params.sampleAlpha = o.obeySourceAlpha;
    return true;
  }
};

// Dodge or burn through the table the options choose.
class DodgeBurnTool : public StrokeTool {
 public:
  using StrokeTool::StrokeTool;

 protected:
  bool Prepare(FilmClass& canvas, const SMouseDownEvent&, StrokeParams& params) override {
    const DodgeBurnOptions o = ToolOptionsOf(canvas).GetDodgeBurnOptions();
    params.dodgeTable = ToneTable(o.table);
    // The table applies to the frame as the stroke found it: dabs that overlap raise the coverage
    // but never apply it twice.
    AgainstFrameAsFound(params);
    params.toolMode = 1 + o.table;  // any value but 0 runs the dab
    params.paintsAlpha = o.paintAlpha;
    return true;
  }
};

class BlurSharpenTool : public StrokeTool {
 public:
  using StrokeTool::StrokeTool;

 protected:
  bool Prepare(FilmClass& canvas, const SMouseDownEvent&, StrokeParams& params) override {
    const ToolOptions& options = ToolOptionsOf(canvas);
    params.toolMode = options.IsSharpenChosen() ? 1 : 0;
    params.paintsAlpha = options.IsBlurPaintAlpha();
    // Filtered in place, each overlapping dab would sharpen (or blur) its predecessors' result
    // again: a sharpen stroke then ends in checkerboard noise.
    AgainstFrameAsFound(params);
    return true;
  }
};

// The clone: Alt-click picks the source (and paints nothing); a click before that says the source
// is needed; otherwise the stroke paints the frame's own pixels from the source's offset.
class CloneTool : public StrokeTool {
 public:
  using StrokeTool::StrokeTool;

 protected:
  bool Prepare(FilmClass& canvas, const SMouseDownEvent& event, StrokeParams& params) override {
    const Point pixel = ClickPixel(canvas, event.whereLocal);
    switch (CloneBrush::Click(pixel, IsToolAltKeyDown(canvas))) {
      case CloneBrush::ClickResult::kSourceSet:
        ToolRegistry::Get().NameCloneSourceCanvas(canvas);
        return false;
      case CloneBrush::ClickResult::kNoSource:
        ShowAlertOnce(GetAppString(kMsgCloneNeedsSource));
        return false;
      case CloneBrush::ClickResult::kStroke:
        break;
    }
    const ToolOptions& options = ToolOptionsOf(canvas);
    params.cloneOffset = CloneBrush::StrokeOffset(pixel, options.IsCloneAbsolute());
    params.paintsAlpha = options.IsClonePaintAlpha();
    return true;
  }
};

// Restore Film: brushes this canvas's frame back from the current frame of the canvas an Alt-click
// named last, with the brushes palette's selected tip. With the clone's relative positioning the
// source pixel under each dab is the one at the same place (the two are aligned); with absolute
// positioning the press takes the clone source point. It makes no undo step and records no stroke.
class RestoreFilmTool : public Tool {
 public:
  using Tool::Tool;
  void NameSourceCanvas(const FilmClass& canvas) override { mSource = canvas.GetFilmToken(); }
  void Click(FilmClass& canvas, const SMouseDownEvent& event) override {
    if (!CheckPaintTarget(canvas)) return;
    const ToolOptions& options = ToolOptionsOf(canvas);
    FilmClass* source = FilmClass::FindByToken(mSource);
    // At the same place no source point is needed; from the source point, one is.
    if (source == nullptr || !source->HasClip() ||
        (options.IsCloneAbsolute() && !CloneBrush::HasSource())) {
      Str255 text;
      PStrFromCStr(text, kCloneFilmWarning);
      ShowWarningBox(text);
      return;
    }
    StrokeParams params = CanvasStrokeParams(canvas);
    params.sample = source->GetClip().GetFrame(source->GetCurrentFrame());
    ThrowIfNil(params.sample.Get());
    if (options.IsCloneAbsolute()) {
      const Point pixel = ClickPixel(canvas, event.whereLocal), from = CloneBrush::GetSourcePoint();
      params.cloneOffset =
          Point{SInt16(UInt16(from.v) - UInt16(pixel.v)), SInt16(UInt16(from.h) - UInt16(pixel.h))};
    }
    GrPortPtr tip = options.GetSelectedBrushTip();
    ThrowIfNil(tip.Get());
    // The super clone's dabs: the sample is another port, at the offset.
    SpecialMouseTool stroke(kToolSuperClone, tip);
    ClipViewUpdateLock lock(&canvas);
    CanvasStrokeHost host(canvas, event.whereWindow);
    stroke.BeginStroke(host, event.whereLocal, params);
  }

 private:
  UInt32 mSource = 0;  // the source canvas's token; 0 none
};

}  // namespace

Tool* painttool::MakeRetouchTool(const ToolInfo& info) {
  switch (info.id) {
    case kToolSuperClone:
      return new SuperCloneTool(info.id, info.modeMask);
    case kToolBlurSharpen:
      return new BlurSharpenTool(info.id, info.modeMask);
    case kToolDodgeBurn:
      return new DodgeBurnTool(info.id, info.modeMask);
    case kToolClone:
      return new CloneTool(info.id, info.modeMask);
    case kToolRestoreFilm:
      return new RestoreFilmTool(info.id, info.modeMask);
    default:
      return nullptr;
  }
}
