// The paint canvas's selection: at most one committed selection (a mask) or one floating selection
// (lifted pixels with their mask, moved over the frame and dropped again).
//
// Masks are 8-bit grey ports of the frame's size: 0 fully selected, 255 outside; a pixel belongs to
// the selection when its value is below 255, and its strength s = 255 - value weighs every blend
// through the selection.
//
//   none --SelectRect/SetMask--> committed --Float--> floating --Drop--> committed (moved)
//                                    ^                    |
//                                    +------ Clear -------+--Discard--> none
//
// Float copies the whole frame into the floating pixels and keeps the mask as it was; the floating
// rectangle (where the pixels lie now) starts as the source rectangle (the selected pixels' bounds
// grown by kFloatMargin) and the offset counts the moves since the lift. Drop writes the pixels
// from the source rectangle to the floating rectangle through the mask, then shifts the mask by the
// offset (the strip it uncovers reads outside), so the selection stays on the moved pixels.
//
// A lift by alpha (a Transparent clip's, whose alpha is its transparency) also writes each pixel's
// selection strength into the floating pixels' alpha; they are then laid on by that alpha (the
// transform blit's operation 200: over the frame, whose alpha gathers theirs) instead of through
// the mask, so the frame's alpha takes the selection's shape where they land.
//
// Everything is in image coordinates (the frame port's); the canvas converts from its view.
#pragma once

#include "graphics/GraphicPort.h"
#include "platform/toolbox/MacTypes.h"

// A rectangle grown on every side: the lift takes a little of the unselected frame with it, so
// that a soft edge is carried whole.
constexpr SInt16 kFloatMargin = 3;

// A new mask of the bounds' size, every value `fill`. 'nilP' when the port cannot be made.
GrPortPtr NewSelectionMask(const Rect& bounds, UInt8 fill);
// The rectangle (cut to the mask's bounds) set to value.
void FillMaskRect(const GrPortPtr& mask, const Rect& r, UInt8 value);
// The value at a point; 255 (outside) for a point off the mask.
UInt8 MaskValueAt(const GrPortPtr& mask, SInt32 h, SInt32 v);
// The bounds of the pixels of value 254 or less; empty (0, 0, 0, 0) when there are none.
Rect SelectedBounds(const GrPortPtr& mask);
// The content moved by (dh, dv) within the mask; what the move uncovers becomes 255.
void ShiftMask(const GrPortPtr& mask, SInt32 dh, SInt32 dv);
// The colour (four bytes in the frame's order) laid on the frame by each pixel's strength in the
// mask; without a mask on the whole frame.
void FillThroughMask(const GrPortPtr& frame, const GrPortPtr& mask, const UInt8 colour[4]);
// A copy of a port's pixels in a port of its own.
GrPortPtr CopyOfPort(const GrPortPtr& port);

class CanvasSelection {
 public:
  bool HasSelection() const { return IsCommitted() || IsFloating(); }
  bool IsCommitted() const { return bool(mMask); }
  bool IsFloating() const { return bool(mFloatingMask); }

  // Committed: the mask's value below 255 there; floating: the floating mask's at the point less
  // the offset; else false.
  bool PointInSelection(SInt32 h, SInt32 v) const;

  // A committed selection of the rectangle (cut to the frame) in place of any other; an empty
  // rectangle leaves no selection. Does not put a floating selection back first.
  void SelectRect(const Rect& frameBounds, const Rect& r);
  // The frame's alpha channel as the committed selection's mask, value for value (alpha 255 is
  // outside): a selection is committed even when no pixel is selected.
  void LoadFromAlpha(const GrPortPtr& frame);
  // The committed mask written into the frame's alpha channel, value for value; without one the
  // mask is a new erased one (0: all selected), as a saved selection then loads back. Nothing
  // while floating.
  void SaveToAlpha(const GrPortPtr& frame);
  // A committed selection of a mask the caller made (the frame's size); empty: none.
  void SetMask(const GrPortPtr& mask);
  // No selection of either kind (a floating selection's pixels are dropped, not written).
  void Clear();
  // The committed mask turned inside out (each value v becomes 255 - v): what was outside is
  // selected. A new port, so that a kept copy of the old state is untouched. Nothing without a
  // committed selection.
  void Invert();

  // Lifts the committed selection out of the frame (32-bit, the mask's size): false without one.
  // Unless keepSource, the selected pixels of the frame go to the background colour by their
  // strength (every byte, in the frame's byte order). byAlpha: a lift by alpha (above). True at
  // once when already floating.
  bool Float(const GrPortPtr& frame, bool keepSource, const UInt8 background[4],
             bool byAlpha = false);
  bool IsFloatingByAlpha() const { return IsFloating() && mByAlpha; }
  // The floating pixels placed dh, dv further; nothing when not floating.
  void MoveFloating(SInt32 dh, SInt32 dv);
  // The floating rectangle's top-left put at (h, v) (a drag: its offset follows).
  void MoveFloatingTo(SInt32 h, SInt32 v);
  // Writes the floating pixels into the frame through their mask and keeps the moved selection
  // committed. Answers the frame's changed rectangle (cut to the frame; empty when not floating).
  Rect Drop(const GrPortPtr& frame);
  // Writes the floating pixels into a frame (of the mask's size) where they lie now, as Drop does,
  // and keeps them floating. Answers the frame's changed rectangle; empty when not floating.
  Rect WriteFloatingInto(const GrPortPtr& frame) const;
  // A floating selection of pasted pixels: `pixels` (32-bit, the frame's size) hold the picture
  // at `placed`; the mask (the frame's size, may be empty: the rectangle selected whole) gives its
  // shape. The floating rectangle is `placed` grown by kFloatMargin.
  void PasteFloating(const GrPortPtr& pixels, const GrPortPtr& mask, const Rect& placed);

  // The frame with the floating pixels laid on where they lie now, within area, into work (32-bit,
  // the frame's size): what the canvas shows while a selection floats.
  void Compose(const GrPortPtr& frame, const GrPortPtr& work, const Rect& area) const;

  // An independent copy (ports copied): what an undo step keeps of the state.
  CanvasSelection Clone() const;

  const GrPortPtr& GetMask() const { return mMask; }
  const GrPortPtr& GetFloatingMask() const { return mFloatingMask; }
  const GrPortPtr& GetFloatingPixels() const { return mFloatingPixels; }
  const Rect& GetFloatingRect() const { return mFloatingRect; }
  const Rect& GetFloatingSourceRect() const { return mFloatingSourceRect; }
  SInt32 GetOffsetH() const { return mOffsetH; }
  SInt32 GetOffsetV() const { return mOffsetV; }
  // The rectangle the selection's outline is drawn around: the selected bounds of the committed
  // mask, or of the floating mask moved by the offset; empty without a selection.
  Rect GetOutlineRect() const;

 private:
  GrPortPtr mMask;  // committed selection
  GrPortPtr mFloatingMask;
  GrPortPtr mFloatingPixels;
  Rect mFloatingRect{0, 0, 0, 0};
  Rect mFloatingSourceRect{0, 0, 0, 0};
  SInt32 mOffsetH = 0, mOffsetV = 0;
  bool mByAlpha = false;
};
