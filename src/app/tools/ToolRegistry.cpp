#include "app/tools/ToolRegistry.h"

#include <algorithm>

#include "app/tools/PaintTools.h"
#include "app/tools/ToolOptions.h"
#include "base/Alerts.h"
#include "base/AppStrings.h"
#include "paint/tools/CanvasCursor.h"
#include "paint/tools/Tablet.h"
#include "platform/classlib/LException.h"
#include "platform/classlib/LWindow.h"
#include "platform/toolbox/Cursors.h"
#include "viewers/clip/ClipView.h"
#include "viewers/clip/FilmDoc.h"

namespace {

constexpr SInt32 kMsgMediaNotPaintable = 1082;  // "Media not available to be painted."
constexpr SInt32 kMsgScaledProxyPaint = 1083;   // "Painting a scaled proxy is not allowed. ..."

// True when the canvas's frames may be painted; else the user is told why, and false.
bool RefuseUneditableFrames(FilmClass& canvas) {
  const Clip* paint = canvas.GetPaintClip();
  if (paint == nullptr && !canvas.IsCompositionCanvas()) return true;
  if (canvas.CanEditFrames()) return true;
  // A composition with no layer to paint has no clip to tell about.
  if (paint == nullptr) {
    ShowWarningBox(GetAppString(kMsgMediaNotPaintable));
    return false;
  }
  const Clip& clip = *paint;
  const bool scaled = clip.IsProxyActive() && clip.GetProxyMode() == kProxyScale;
  ShowWarningBox(GetAppString(scaled ? kMsgScaledProxyPaint : kMsgMediaNotPaintable));
  return false;
}

bool Ask(bool (*question)()) { return question != nullptr && question(); }

// Ctrl or Alt held at the press: down now, or down by the press's own record (a loaded program
// takes the press after the key may have gone up, or the system's key state was set back).
bool ControlAtPress(const ToolRegistryServices& services, const SMouseDownEvent& event) {
  return Ask(services.controlKeyDown) || (event.macEvent.modifiers & cmdKey) != 0;
}
bool AltAtPress(const ToolRegistryServices& services, const SMouseDownEvent& event) {
  return Ask(services.altKeyDown) || (event.macEvent.modifiers & optionKey) != 0;
}

void CanvasClick(FilmClass& canvas, const SMouseDownEvent& event) {
  ToolRegistry& registry = ToolRegistry::Get();
  // The pen turned over paints with the eraser-end tool for this click only.
  StTemporaryTool temporary;
  const ToolId current = registry.GetCurrentTool();
  const ToolRegistryServices& services = ToolServicesOf(canvas);
  if (AltAtPress(services, event) && !ControlAtPress(services, event) && current != kToolMagnify) {
    // An Alt-click names the canvas Restore Film paints from; with a painting tool other than the
    // clones (whose Alt-clicks set their sources) it picks a colour instead of painting. The
    // other tools keep their own Alt (the marquee's copying drag).
    registry.NameCloneSourceCanvas(canvas);
    if (registry.IsPaintTool() && current != kToolClone && current != kToolSuperClone)
      registry.SetCurrentTool(kToolEyeDropper);
  } else if (IsStylusEraserInUse(TabletOf(canvas))) {
    registry.SetCurrentTool(registry.GetEraserEndTool());
  }
  // Paint goes onto committed pixels: a floating selection is put back first, still selected.
  if (registry.IsPaintTool() && canvas.HasClip()) canvas.MakeFloatingSelection();
  registry.Click(canvas, event);
}

void CanvasCursor(FilmClass& canvas, Point portPoint, const EventRecord& event) {
  ToolRegistry::Get().AdjustCursor(canvas, portPoint, event);
}

}  // namespace

const ToolRegistryServices& ToolServicesOf(const FilmClass& canvas) {
  static const ToolRegistryServices kNone;
  const LWindow* window = canvas.GetWindow();
  const ToolRegistryServices* lent =
      window != nullptr ? window->FindService<ToolRegistryServices>() : nullptr;
  return lent != nullptr ? *lent : kNone;
}

bool IsToolAltKeyDown(const FilmClass& canvas) { return Ask(ToolServicesOf(canvas).altKeyDown); }

Tablet* TabletOf(const LPane& pane) {
  const LWindow* window = pane.GetWindow();
  return window != nullptr ? window->FindService<Tablet>() : nullptr;
}

void InstallCanvasToolDispatch(FilmClass::CanvasHooks& hooks) {
  hooks.click = CanvasClick;
  // The Pen too: a press with it in a composition is told where rotosplines are drawn, and moves
  // no layer.
  hooks.toolQuery = [] {
    return ToolRegistry::Get().IsPaintTool() || ToolRegistry::Get().IsCurveTool();
  };
  hooks.cursor = CanvasCursor;
}

void RunSelectionToolClick(FilmClass& canvas, ToolId tool, const SMouseDownEvent& event) {
  const SelectionToolClick click = ToolServicesOf(canvas).selectionClick;
  if (click != nullptr) click(canvas, tool, event);
}

void Tool::HandleClick(FilmClass& canvas, const SMouseDownEvent& event) {
  // The canvas draws no selection yet; the guard that hides it during the click comes with it.
  Click(canvas, event);
}

ToolRegistry& ToolRegistry::Get() {
  static ToolRegistry registry;
  return registry;
}

void ToolRegistry::CreateTools() {
  if (mOwned.empty())
    for (const ToolInfo& info : kToolTable) mOwned.emplace_back(MakePaletteTool(info));
  for (const auto& tool : mOwned) AddTool(tool.get());
}

void ToolRegistry::AddTool(Tool* tool) {
  ThrowIfNil(tool);
  mTools[tool->GetToolId()] = tool;
}

Tool* ToolRegistry::FindTool(ToolId id) const {
  const auto found = mTools.find(id);
  return found == mTools.end() ? nullptr : found->second;
}

void ToolRegistry::Clear() {
  mTools.clear();
  mCurrentTool = kToolArrow;
  mSavedTool = kNoTool;
  mDepth = 0;
  mEraserEndTool = kToolErase;
}

void ToolRegistry::NameCloneSourceCanvas(const FilmClass& canvas) {
  if (Tool* restore = FindTool(kToolRestoreFilm)) restore->NameSourceCanvas(canvas);
}

ToolId ToolRegistry::GetAlternateTool() const { return mDepth != 0 ? mSavedTool : kNoTool; }

bool ToolRegistry::Click(FilmClass& canvas, const SMouseDownEvent& event, ToolId override) {
  const ToolId id = override != kNoTool ? override : mCurrentTool;
  Tool* tool = FindTool(id);
  if (tool == nullptr) return false;
  const ToolRegistryServices& services = ToolServicesOf(canvas);
  const bool ctrl = ControlAtPress(services, event);
  if ((tool->GetModeMask() & kModeBrushByDrag) && ctrl && AltAtPress(services, event)) {
    if (services.defineBrushByDrag != nullptr) services.defineBrushByDrag(canvas, event);
    return true;
  }
  if ((tool->GetModeMask() & kModeCtrlUndoBrush) && ctrl) {
    tool = FindTool(kToolUndoBrush);
    if (tool == nullptr) return true;
  }
  if (tool->GetModeMask() & kModeNeedsDeepImage) {
    // A composition with no clip to paint says so below, not that its clip is too shallow.
    const Clip* paint = canvas.GetPaintClip();
    if (paint != nullptr ? !ClipIsPaintable(*paint) : !canvas.IsCompositionCanvas()) {
      AlertNeedsDeepImage();
      return true;
    }
  }
  if (IsPixelTool(tool->GetToolId()) && !RefuseUneditableFrames(canvas)) return true;
  tool->HandleClick(canvas, event);
  return true;
}

void ToolRegistry::AdjustCursor(FilmClass& canvas, Point portPoint, const EventRecord& event,
                                ToolId override) {
  CanvasCursorQuery q;
  q.tool = override != kNoTool ? override : mCurrentTool;
  q.registered = FindTool(q.tool) != nullptr;
  const ToolRegistryServices& services = ToolServicesOf(canvas);
  q.shift = Ask(services.shiftKeyDown);
  q.ctrl = Ask(services.controlKeyDown);
  q.alt = Ask(services.altKeyDown);
  q.space = Ask(services.spaceKeyDown);
  q.capsLock = Ask(services.capsLockOn);
  q.controlFlag = (event.modifiers & controlKey) != 0;
  q.composition = canvas.IsCompositionCanvas();
  q.ready = IsPixelTool(q.tool) || q.tool == kToolAnchoredLine ? IsPaintTargetReady(canvas) : true;
  q.zoom = canvas.GetZoom();
  if (q.tool == kToolWireRemoval)
    q.wireSeamMode = ToolOptionsOf(canvas).GetWireRemovalOptions().seam;
  q.outlineCursor = Ask(services.brushOutlineCursor);
  q.hasBrushOutline = canvas.HasBrushOutlineRegion();
  if ((q.tool == kToolSelectionRect || q.tool == kToolLasso) && canvas.HasSelection()) {
    const Point pixel = canvas.PortToImageGrid(portPoint);
    q.overSelection = canvas.PointInSelection(pixel.h, pixel.v);
  }
  if (q.tool == kToolViewerRect) {
    if (XRegion* region = canvas.GetViewerRegion()) {
      Point local = portPoint;
      canvas.PortToLocalPoint(local);
      SInt32 h = local.h, v = local.v;
      canvas.GetGeometry().LocalToView(h, v);
      q.overViewerRegion = region->Contains(Point{SInt16(std::clamp<SInt32>(v, -32768, 32767)),
                                                  SInt16(std::clamp<SInt32>(h, -32768, 32767))});
    }
  }
  if (q.tool == kToolCurve) {
    q.hasRotosplines = false;
    if (services.penState != nullptr) {
      Point local = portPoint;
      canvas.PortToLocalPoint(local);
      services.penState(canvas, local, &q);
    }
  }
  const SInt16 cursor = CanvasCursorFor(q);
  if (cursor != kKeepCursor) SetCursorID(cursor);
}

void ToolRegistry::ToolChanged(ToolId id, Tablet* tablet) {
  mCurrentTool = id;
  if (IsStylusEraserInUse(tablet)) mEraserEndTool = id;
}

void ToolRegistry::SelectTool(ToolId id, const LCommander* from) {
  if (id == mCurrentTool) return;
  const ToolRegistryServices* services =
      from != nullptr ? from->FindService<ToolRegistryServices>() : nullptr;
  if (services != nullptr && services->pressToolButton != nullptr && services->pressToolButton(id))
    return;
  ToolChanged(id, from != nullptr ? from->FindService<Tablet>() : nullptr);
}

StTemporaryTool::StTemporaryTool(bool* nestedOut) {
  ToolRegistry& registry = ToolRegistry::Get();
  mNested = registry.mDepth != 0;
  if (nestedOut != nullptr) *nestedOut = mNested;
  if (!mNested) {
    ++registry.mDepth;
    registry.mSavedTool = registry.mCurrentTool;
  }
}

StTemporaryTool::~StTemporaryTool() {
  if (mNested) return;
  ToolRegistry& registry = ToolRegistry::Get();
  --registry.mDepth;
  registry.mCurrentTool = registry.mSavedTool;
  registry.mSavedTool = kNoTool;
}

bool IsStylusEraserInUse(Tablet* tablet) {
  return tablet != nullptr && tablet->IsOpen() && tablet->IsPenInverted() == kPenInverted;
}

bool IsPaintTargetReady(FilmClass& canvas) {
  Clip* clip = canvas.GetPaintClip();
  if (clip == nullptr) return false;
  return ClipIsPaintable(*clip) && canvas.CanEditFrames() &&
         clip->GetFrame(canvas.GetCurrentFrameNumber()).Get() != nullptr;
}

bool CheckPaintTarget(FilmClass& canvas) {
  Clip* clip = canvas.GetPaintClip();
  if (clip == nullptr) return false;
  if (!ClipIsPaintable(*clip)) {
    AlertNeedsDeepImage();
    return false;
  }
  return clip->GetFrame(canvas.GetCurrentFrameNumber()).Get() != nullptr;
}
