/*
 * Turns a press of the marquee, lasso or magic wand into an 8-bit mask and hands it to the canvas
 * as its selection. RunSelectionTool picks the handler; the handler tracks a shape or runs a seed
 * fill, merges the result with the mask already there when Shift or Ctrl is held, and sets it.
 * SelectFromRotosplines reaches the same end from a curve matte instead of a press. The handlers
 * call MakeFloatingSelection before they replace or combine a mask, and the merge writes into the
 * fresh mask, so the fresh mask is the one to set afterwards.
 */
#include "app/tools/SelectionTools.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/tools/ToolOptions.h"
#include "graphics/StLockPxls.h"
#include "imageops/filters/Filters.h"
#include "imageops/masks/MaskOps.h"
#include "imageops/mattes/RotosplineMattes.h"
#include "paint/select/CanvasSelection.h"
#include "paint/select/SelectionShapes.h"
#include "paint/tools/SeedFill.h"
#include "platform/classlib/LException.h"
#include "platform/classlib/UMouseTracking.h"
#include "roto/MultiCurves.h"
#include "viewers/clip/ClipView.h"
#include "viewers/clip/ClipViewModes.h"

namespace {

// The merge modes of CombineMasks the tools use.
constexpr SInt16 kAddMasks = 4, kSubtractMasks = 5;

// Clamped before the cast, since a plain narrowing would wrap: 40000 becomes 32767 here, not
// -25536.
SInt16 Tolerance(const ToolOptions& options, const char* pane) {
  return SInt16(std::clamp<SInt32>(options.ReadToolOption(pane, 0), -32768, 32767));
}

// A negative option becomes 0, which FeatherSelectionMask takes as no blur. Values from 101 to 255
// pass here but blur no wider than 100.
SInt32 Feather(const ToolOptions& options, const char* pane) {
  return std::clamp<SInt32>(options.ReadToolOption(pane, 0), 0, 255);
}

bool NothingSelected(const GrPortPtr& mask) {
  const Rect r = SelectedBounds(mask);
  return r.right <= r.left || r.bottom <= r.top;
}

// Every value v of an 8-bit port becomes 255 - v.
void Invert(const GrPortPtr& mask) {
  // Only GetWidth() bytes of a row are changed while the step between rows is GetRowBytes(), so
  // padding at a row's end is left alone.
  StLockPxls lock(mask, kLockWrite, kLockWait);
  auto* base = reinterpret_cast<UInt8*>(lock.GetBaseAddr());
  for (SInt32 v = 0; v < mask->GetHeight(); ++v) {
    UInt8* row = base + ptrdiff_t(v) * mask->GetRowBytes();
    for (SInt32 h = 0; h < mask->GetWidth(); ++h) row[h] = UInt8(255 - row[h]);
  }
}

// The image pixel under a point of the window's port (unbounded).
Point ImagePixelOf(FilmClass& canvas, Point port) {
  // Floor, not truncation: x = -0.3 gives column -1, so a press just left of the image is not
  // taken for column 0. The clamp keeps far-off points within 16 bits, and Point takes the
  // vertical value first.
  Point local = port;
  canvas.PortToLocalPoint(local);
  float x, y;
  canvas.LocalToImageFloat(local, x, y);
  return Point{SInt16(std::clamp(std::floor(y), -32768.0f, 32767.0f)),
               SInt16(std::clamp(std::floor(x), -32768.0f, 32767.0f))};
}

// The marquee's or the lasso's shape dragged from the click, as a selection mask of the frame
// (empty when the drag enclosed no pixel), feathered by the tool's radius.
GrPortPtr TrackShape(FilmClass& canvas, ToolId tool, Point startPort) {
  Rect bounds;
  canvas.GetImageRect(bounds);
  const ToolOptions& options = ToolOptionsOf(canvas);
  GrPortPtr mask;
  if (tool == kToolLasso) {
    mask = PolygonSelectionMask(bounds, canvas.TrackLasso(startPort));
  } else {
    const bool oval = IsMarqueeOval(options);
    const Rect r = canvas.TrackSelectionRect(startPort, oval, GetMarqueeStyle(options));
    // A rectangle without width or height ends here with a null mask, before a port is made for
    // it.
    if (r.right <= r.left || r.bottom <= r.top) return GrPortPtr();
    if (oval) {
      mask = OvalSelectionMask(bounds, r);
    } else {
      // Starts with nothing selected (255) and then clears the dragged rectangle to 0.
      mask = NewSelectionMask(bounds, 255);
      FillMaskRect(mask, r, 0);
    }
  }
  // Tested on the hard-edged shape, before the feather spreads partial values around its edge.
  if (NothingSelected(mask)) return GrPortPtr();
  FeatherSelectionMask(mask,
                       tool == kToolLasso ? GetLassoFeather(options) : GetMarqueeFeather(options));
  return mask;
}

// The keys held at the press: down now (the asynchronous state, as the press may have come before
// the key's own message reached this thread), or by the press's own record (the key may have gone
// up, or its state been set back, before the program took the press).
UInt16 HeldKeys(const SMouseDownEvent& event) {
  return UInt16(GetMouseSource().GetModifiers() |
                (event.macEvent.modifiers & (shiftKey | cmdKey | optionKey)));
}

// The order of the cases decides what a press means. Combining is tested before the point is, so a
// Shift or Ctrl press inside the selection draws a shape and does not move the pixels; only a
// press without those keys gets as far as the drag.
void MarqueeOrLassoClick(FilmClass& canvas, ToolId tool, const SMouseDownEvent& event) {
  const UInt16 modifiers = HeldKeys(event);
  const bool shift = (modifiers & shiftKey) != 0, ctrl = (modifiers & cmdKey) != 0,
             alt = (modifiers & optionKey) != 0;
  // With both keys down but nothing floating, the press goes on to the next case, where Ctrl
  // subtracts.
  if (ctrl && alt && canvas.HasFloatingSelection()) {
    canvas.CommitFloatingPixels();
    return;
  }
  // Without a selection there is nothing to combine with, so Shift or Ctrl then draws a new one as
  // a plain drag does.
  if (canvas.HasSelection() && (shift || ctrl)) {
    canvas.MakeFloatingSelection();
    const GrPortPtr fresh = TrackShape(canvas, tool, event.whereWindow);
    // An empty drag keeps the old mask here, unlike the plain drag below.
    if (!fresh) return;
    const GrPortPtr previous = canvas.GetSelection().GetMask();
    CombineWithPrevious(previous, fresh, shift, ctrl);
    canvas.SetSelectionMask(fresh);
    return;
  }
  // The hit test needs an image pixel, while the drag that follows takes the window point itself.
  const Point at = ImagePixelOf(canvas, event.whereWindow);
  if (canvas.PointInSelection(at.h, at.v)) {
    canvas.DragFloatingSelection(event.whereWindow, alt);
    return;
  }
  // A new selection: the old one goes before the drag, so that only the new shape shows.
  canvas.MakeFloatingSelection();
  canvas.SetSelectionMask(GrPortPtr());
  // TrackShape returns null for an empty drag, so a plain click outside the selection leaves
  // nothing selected.
  canvas.SetSelectionMask(TrackShape(canvas, tool, event.whereWindow));
}

void MagicWandClick(FilmClass& canvas, const SMouseDownEvent& event) {
  const UInt16 modifiers = HeldKeys(event);
  const bool shift = (modifiers & shiftKey) != 0, ctrl = (modifiers & cmdKey) != 0;
  canvas.MakeFloatingSelection();
  // A plain click drops the old mask before the fill; with Shift or Ctrl it must stay, as it is
  // read again for the merge below.
  if (canvas.HasSelection() && !shift && !ctrl) canvas.SetSelectionMask(GrPortPtr());
  GrPortPtr frame = canvas.GetClip().GetFrame(canvas.GetCurrentFrame());
  ThrowIfNil(frame.Get());
  const GrPortPtr fresh = MagicWandSelectionMask(frame, ImagePixelOf(canvas, event.whereWindow),
                                                 canvas.GetDisplayChannel(),
                                                 GetMagicWandOptions(ToolOptionsOf(canvas)));
  // No feather here: the wand's soft edge comes from its antialias option alone.
  CombineWithPrevious(canvas.GetSelection().GetMask(), fresh, shift, ctrl);
  canvas.SetSelectionMask(fresh);
}

}  // namespace

MagicWandOptions GetMagicWandOptions(const ToolOptions& options) {
  MagicWandOptions o;
  o.rgb = options.ReadToolOption("B104", 1) != 0;
  o.antialias = options.ReadToolOption("AA04", 0) != 0;
  o.red = Tolerance(options, "R_04");
  o.green = Tolerance(options, "G_04");
  o.blue = Tolerance(options, "B_04");
  return o;
}

SInt32 GetMarqueeFeather(const ToolOptions& options) { return Feather(options, "Ft02"); }
SInt32 GetLassoFeather(const ToolOptions& options) { return Feather(options, "Ft03"); }
// Only a stored 0 means oval; other values mean the rectangle.
bool IsMarqueeOval(const ToolOptions& options) { return options.ReadToolOption("B103", 1) == 0; }

MarqueeStyle GetMarqueeStyle(const ToolOptions& options) {
  MarqueeStyle style;
  // Just the two special kinds are copied over, so an unknown number leaves the style's own
  // default in place.
  const SInt32 kind = options.ReadToolOption("St02", MarqueeStyle::kNormal);
  if (kind == MarqueeStyle::kConstrainedAspectRatio || kind == MarqueeStyle::kFixedSize)
    style.kind = MarqueeStyle::Kind(kind);
  // At least 1, so neither side of a ratio or a fixed size is zero, and at most 32000, which still
  // fits 16-bit coordinates.
  style.width = std::clamp<SInt32>(options.ReadToolOption("Wd02", 1), 1, 32000);
  style.height = std::clamp<SInt32>(options.ReadToolOption("Ht02", 1), 1, 32000);
  return style;
}

void FeatherSelectionMask(const GrPortPtr& mask, SInt32 radius) {
  if (radius <= 0) return;
  // Radii of 100 and 255 therefore give the same mask.
  const auto r = SInt16(std::min<SInt32>(radius, 100));
  imageops::ConvolutionKernel kernel;
  convolve::BuildGaussianKernel(kernel, r, r, 10, 0, 0, convolve::kBoxBlur);
  const GrPortPtr scratch = imageops::NewPaddedPort(mask, 0, 0, nullptr, false);
  // Repeated box blurs come close to a Gaussian. Each pass reads the last one's result, so a
  // radius of 10 can reach up to 30 pixels from the edge. One kernel and one scratch port serve
  // the three passes.
  for (int pass = 0; pass < 3; ++pass)
    imageops::ConvolveGWorld(mask, kernel, convolve::kChannelRgb, nullptr, scratch);
}

// The matte is computed before the canvas is touched, which is what lets a false return leave the
// selection as it was.
bool SelectFromRotosplines(FilmClass& canvas, MultiCurves& set) {
  const SInt32 frame = canvas.GetCurrentFrame();
  const GrPortPtr port = canvas.GetClip().GetFrame(frame);
  if (!port) ThrowLException(kNilPointerError, "path to selection: frame {} has no pixels", frame);
  std::vector<UInt8> matte;
  if (!RotosplineShapeMatte(set, canvas.GetClip(), frame, port, Visible | Selected, matte))
    return false;
  const Rect bounds = port->Bounds();
  GrPortPtr mask = NewSelectionMask(bounds, 255);
  {
    // The inner block ends this access before the mask is measured, blurred and handed over.
    StPxlAccess<UInt8> m(mask, kLockWrite);
    const SInt32 width = SInt32(bounds.right) - bounds.left;
    // The matte is packed without row padding, so one running index follows the rows. Coverage
    // turns into its complement: 255 gives 0, and 64 at a soft edge gives 191.
    size_t i = 0;
    for (SInt32 v = bounds.top; v < bounds.bottom; ++v) {
      UInt8* row = m.Row(v);
      for (SInt32 u = 0; u < width; ++u) row[u] = UInt8(255 - matte[i++]);  // 0 selected
    }
  }
  canvas.MakeFloatingSelection();
  canvas.SetSelectionMask(GrPortPtr());
  // Curves qualified but covered no pixel: the old selection is already gone, and the result still
  // counts as done.
  if (NothingSelected(mask)) return true;
  FeatherSelectionMask(mask, GetMarqueeFeather(ToolOptionsOf(canvas)));
  canvas.SetSelectionMask(mask);
  return true;
}

GrPortPtr MagicWandSelectionMask(const GrPortPtr& frame, Point seed, SInt32 displayChannel,
                                 const MagicWandOptions& options) {
  FillRecord record;
  record.matchMode = options.rgb ? 1 : 0;
  record.antialias = options.antialias ? 1 : 0;
  // A channel shown alone is matched alone: alpha, red, green, blue are the fill's kinds 6, 3,
  // 4, 5.
  static constexpr SInt32 kChannelKinds[] = {0, 6, 3, 4, 5};
  // The range test also guards the table index. Display channel 2 (red) on a 32-bit frame gives
  // kind 3; a frame of another depth gives 0.
  record.channelKind = frame->GetPixelDepth() == 32 && displayChannel >= kDisplayMatte &&
                               displayChannel <= kDisplayBlue
                           ? kChannelKinds[displayChannel]
                           : 0;
  SetFillTolerance(&record, options.red, options.green, options.blue);
  // The fill marks its region 255; a selection holds its selected pixels as 0.
  GrPortPtr mask = SeedFillMask(frame, seed, &record);
  // Partial values survive the inversion: an antialiased 200 becomes 55.
  Invert(mask);
  return mask;
}

// The result lands in fresh. With previous at 55 (strength 200) and fresh at 155 (strength 100),
// Shift sums to 300, held to 255, so the value is 0; Ctrl leaves 100, so the value is 155. Shift
// wins when both are down.
void CombineWithPrevious(const GrPortPtr& previous, const GrPortPtr& fresh, bool shift, bool ctrl) {
  if (!previous || !(shift || ctrl)) return;
  CombineMasks(previous, fresh, shift ? kAddMasks : kSubtractMasks);
}

// A canvas without a clip, or a tool not named here, makes the press do nothing.
void RunSelectionTool(FilmClass& canvas, ToolId tool, const SMouseDownEvent& event) {
  if (!canvas.HasClip()) return;
  if (tool == kToolMagicWand)
    MagicWandClick(canvas, event);
  else if (tool == kToolSelectionRect || tool == kToolLasso)
    MarqueeOrLassoClick(canvas, tool, event);
}
