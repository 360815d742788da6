#include "paint/tools/CanvasCursor.h"

namespace {

constexpr float kLeastZoom = 0.125f;
constexpr float kMostZoom = 16.0f;

// The painting tools' own cursors; a canvas that cannot be painted says so first.
SInt16 BrushCursor(const CanvasCursorQuery& q, SInt16 own) {
  return q.ready ? own : SInt16(kCursorNoPainting);
}

// The brushes' rule: the canvas must take paint; with the brush outline for a cursor, the empty
// cursor once the outline's region exists.
SInt16 BrushRule(const CanvasCursorQuery& q, SInt16 own) {
  if (!q.ready) return kCursorNoPainting;
  if (q.outlineCursor) return q.hasBrushOutline ? SInt16(kCursorNone) : SInt16(kKeepCursor);
  return own;
}

SInt16 PenCursor(const CanvasCursorQuery& q) { return ChoosePen(q).cursor; }

SInt16 OwnCursor(const CanvasCursorQuery& q) {
  switch (q.tool) {
    case kToolArrow:
      return q.composition ? kCursorMoveArrow : kCursorNotAllowed;
    case kToolPencil:
      return BrushRule(q, kCursorPencil);
    case kToolBrush:
      return BrushRule(q, kCursorBrush);
    case kToolAirbrush:
    case kToolSmudge:
    case kToolDodgeBurn:
    case kToolBlurSharpen:
    case kToolErase:
    case kToolSuperClone:
    case kToolClone:
      return BrushRule(q, kCursorCrosshair);
    case kToolBucket:
      return BrushCursor(q, kCursorBucket);
    case kToolGradient:
    case kToolFXBrush:
      return BrushCursor(q, kCursorCrosshair);
    case kToolAnchoredLine:
      return BrushCursor(q, kCursorLine);
    case kToolWireRemoval:
      return q.wireSeamMode ? SInt16(kCursorWireSeam) : BrushRule(q, kCursorWireSeam);
    case kToolCurve:
      return PenCursor(q);
    case kToolSelectionRect:
    case kToolLasso: {
      if (q.composition) return kCursorNotAllowed;
      if (q.overSelection && !q.shift && !q.ctrl) return kCursorMoveSelection;
      return q.tool == kToolLasso ? kCursorLasso : kCursorCrosshair;
    }
    case kToolViewerRect:
      if (q.composition) return kCursorNotAllowed;
      return q.overViewerRegion ? kCursorMoveSelection : kCursorCrosshair;
    case kToolMagnify:
      return ZoomCursorFor(q.alt, q.zoom);
    case kToolMagicWand:
      return q.composition ? kCursorNotAllowed : kCursorWand;
    case kToolEyeDropper:
      return kCursorEyedropper;
    case kToolGrab:
      return kCursorHand;
    case kToolMotionTrack:
      return q.composition ? kCursorNotAllowed : kCursorPointer;
    default:  // the undo brush and the restore brush keep the cursor
      return kKeepCursor;
  }
}

// The tools that take Caps Lock's precise cursor: the painting set, the wand, the line and the
// lasso.
bool TakesPreciseCursor(ToolId tool) {
  return IsPixelTool(tool) || tool == kToolMagicWand || tool == kToolAnchoredLine ||
         tool == kToolLasso;
}

// Alt over the canvas picks a colour, or the clone source; not with the tools that use Alt
// themselves.
bool AltPicks(const CanvasCursorQuery& q) {
  return q.alt && !q.ctrl && !q.controlFlag && q.tool != kToolMagnify && q.tool != kToolCurve &&
         q.tool != kToolArrow && q.tool != kToolSuperClone;
}

SInt16 PickCursor(ToolId tool) { return tool == kToolClone ? kCursorTarget : kCursorEyedropper; }

}  // namespace

SInt16 ZoomCursorFor(bool alt, float zoom) {
  if (alt) return zoom == kLeastZoom ? kCursorZoomLimit : kCursorZoomOut;
  return zoom == kMostZoom ? kCursorZoomLimit : kCursorZoomIn;
}

SInt16 CanvasCursorFor(const CanvasCursorQuery& q) {
  if (q.shift && q.ctrl && q.alt) return kCursorHand;
  if (q.space && q.ctrl) return ZoomCursorFor(q.alt, q.zoom);
  if (q.capsLock) {
    if (q.tool == kToolEyeDropper) return kCursorTarget;
    if (TakesPreciseCursor(q.tool)) {
      if (IsPixelTool(q.tool) && !q.ready) return kCursorNoPainting;
      return AltPicks(q) ? PickCursor(q.tool) : SInt16(kCursorCrosshair);
    }
  }
  if (AltPicks(q)) return PickCursor(q.tool);
  if (!q.registered) return kCursorSystemCross;
  return OwnCursor(q);
}

PenChoice ChoosePen(const CanvasCursorQuery& q) {
  const SInt32 mode = q.penMode;
  if (q.composition || !q.hasRotosplines) return {kCursorNotAllowed, mode};
  if (!q.hasCurrentCurve) return {kCursorPointer, mode};
  const PenHits& hit = q.penHits;
  const bool ctrlOnly = q.ctrl && !q.alt;
  switch (mode) {
    case 1:
      if (q.ctrl && q.alt && !q.controlFlag) {
        if (hit.onCurrentPoint) return {kCursorPenRemove, 4};
        if (hit.onCurrentOutline) return {kCursorPenAdd, 3};
      }
      if (ctrlOnly && !q.controlFlag) return {kCursorSplitter, 5};
      return {kCursorPointer, mode};
    case 2:
    case 9:
      if (ctrlOnly)
        return q.controlFlag ? PenChoice{kCursorSplitter, 5} : PenChoice{kCursorPointer, 1};
      if (hit.onOpenCurveStart) return {kCursorPenOverCurve, mode};
      if (q.capsLock) return {kCursorCrosshair, mode};
      return {SInt16(mode == 2 ? kCursorPen : kCursorPointer), mode};
    case 3:
    case 4: {
      // Alt swaps adding and taking away; the control-key flag tries the other test as well.
      const bool addFirst = (mode == 3) != q.alt;
      const PenChoice add{kCursorPenAdd, 3}, subtract{kCursorPenRemove, 4};
      if (addFirst) {
        if (q.controlFlag && hit.subtractHit) return subtract;
        if (hit.addHit) return add;
      } else {
        if (hit.subtractHit) return subtract;
        if (q.controlFlag && hit.addHit) return add;
      }
      return {kCursorPointer, mode};
    }
    case 5:
      return {kCursorSplitter, mode};
    case 6:
    case 7:
      return {kCursorCircle, mode};
    case 8:
      return {kCursorMoveAll, mode};
    default:
      return {kKeepCursor, mode};
  }
}
