// The paint canvas's selection: the marquee, the floating selection's lift, moves and drop, and
// the clipboard. The model is CanvasSelection; this file ties it to the view, the mouse and undo.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "graphics/PixelFormat.h"
#include "graphics/PortUtilities.h"
#include "graphics/StLockPxls.h"
#include "graphics/StPortChange.h"
#include "paint/select/SelectionShapes.h"
#include "pixel/warp/TransformBlitPort.h"
#include "platform/classlib/LException.h"
#include "platform/classlib/LWindow.h"
#include "platform/classlib/UMouseTracking.h"
#include "platform/toolbox/Clock.h"
#include "ui/UIControls.h"
#include "ui/buttons/MarchingAnts.h"
#include "viewers/clip/CanvasClipboard.h"
#include "viewers/clip/CanvasSelectionAction.h"
#include "viewers/clip/CanvasTools.h"
#include "viewers/clip/ClipView.h"
#include "viewers/clip/ClipViewModes.h"
#include "viewers/clip/ClipWindow.h"
#include "viewers/clip/FloatingMoves.h"
#include "viewers/clip/InfoView.h"

namespace {

constexpr char kSelectionMove[] = "Selection Move";
constexpr char kDeselection[] = "Deselection";
constexpr char kCut[] = "Cut";
constexpr char kPaste[] = "Paste";
constexpr char kSaveSelection[] = "Save Selection";
constexpr char kPasteFloaterRange[] = "Paste Floater Range";

// The byte of a 32-bit pixel that a single-channel display shows (alpha, red, green or blue), or
// -1 when the display shows the colour whole.
int ShownChannelByte(const GrPortPtr& frame, SInt32 shown) {
  if (!frame || frame->GetPixelDepth() != 32 || shown < kDisplayMatte || shown > kDisplayBlue)
    return -1;
  // Both tables are indexed by the display channel: entry 1 is alpha (byte 3 in BGRA, byte 0 in
  // ARGB), then come red, green and blue. Entry 0 only pads.
  static constexpr int kBgraByte[] = {0, 3, 2, 1, 0}, kArgbByte[] = {0, 0, 1, 2, 3};
  return frame->GetPixelFormat() == kPixelFormatBGRA ? kBgraByte[shown] : kArgbByte[shown];
}

// One byte of every pixel of the area from one 32-bit port into another byte of another of the
// same bounds.
void CopyChannelByte(const GrPortPtr& from, int fromByte, const GrPortPtr& to, int toByte,
                     const Rect& area) {
  // Offsets into both ports are counted from these bounds, which is why the two must share them.
  // Their row lengths may differ, so each port is asked for its own.
  const Rect& b = to->Bounds();
  const SInt32 left = std::max<SInt32>(area.left, b.left),
               right = std::min<SInt32>(area.right, b.right);
  const SInt32 top = std::max<SInt32>(area.top, b.top),
               bottom = std::min<SInt32>(area.bottom, b.bottom);
  // An area wholly outside the port ends here, before either port is locked.
  if (right <= left || bottom <= top) return;
  StLockPxls src(from, kLockRead, kLockWait);
  StLockPxls dst(to, kLockWrite, kLockWait);
  const auto* s = reinterpret_cast<const UInt8*>(src.GetBaseAddr());
  auto* d = reinterpret_cast<UInt8*>(dst.GetBaseAddr());
  for (SInt32 v = top; v < bottom; ++v)
    for (SInt32 h = left; h < right; ++h) {
      const ptrdiff_t x = ptrdiff_t(h - b.left) * 4;
      d[ptrdiff_t(v - b.top) * to->GetRowBytes() + x + toByte] =
          s[ptrdiff_t(v - b.top) * from->GetRowBytes() + x + fromByte];
    }
}

// A copy of a 32-bit port with one byte of each pixel in all four: a channel lifted, moved and
// dropped as the colour bytes move, whichever byte it is (the drop writes the colour bytes only).
GrPortPtr ChannelInEveryByte(const GrPortPtr& port, int byte) {
  GrPortPtr copy = CopyOfPort(port);
  for (int k = 0; k < 4; ++k)
    if (k != byte) CopyChannelByte(port, byte, copy, k, port->Bounds());
  return copy;
}

constexpr SInt32 kDashLength = 4;

LongRect ToLong(const Rect& r) { return LongRect{r.left, r.top, r.right, r.bottom}; }
Rect ToRect(const LongRect& r) {
  // Rect edges are 16 bits wide. Clamping turns 40000 into 32767, where a plain cast would wrap it
  // to a negative edge.
  auto c = [](SInt32 v) { return SInt16(std::clamp<SInt32>(v, -32768, 32767)); };
  return Rect{c(r.top), c(r.left), c(r.bottom), c(r.right)};
}
bool IsEmpty(const Rect& r) { return r.right <= r.left || r.bottom <= r.top; }

// A colour as the four bytes of a frame pixel, opaque.
void FrameBytes(const GrPortPtr& frame, const RGBColor& c, UInt8 out[4]) {
  // RGBColor components are 16 bits and the high byte is kept, so 0xFFFF gives 255 and 0x8000
  // gives 128.
  const UInt8 r = UInt8(c.red >> 8), g = UInt8(c.green >> 8), b = UInt8(c.blue >> 8);
  if (frame->GetPixelFormat() == kPixelFormatBGRA) {
    out[0] = b, out[1] = g, out[2] = r, out[3] = 255;
  } else {
    out[0] = 255, out[1] = r, out[2] = g, out[3] = b;
  }
}

// One pixel of the selection's edge: black or white by its dash along the port's diagonals (the
// colour bytes; alpha stays).
void InkOutline(UInt8* pixel, SInt32 h, SInt32 v, bool bgra) {
  // A sum of h and v from 0 to 3 is black, 4 to 7 white, and so on. As the ink depends on position
  // alone, a pixel drawn twice keeps its colour and the dashes run on round the corners.
  const UInt8 ink = ((h + v) / kDashLength) % 2 == 0 ? 0 : 255;
  for (int k = bgra ? 0 : 1; k < (bgra ? 3 : 4); ++k) pixel[k] = ink;
}

// An oval marquee's rubber band in dashes: every pixel the mask shows selected at half strength
// or more (value below 128) with a neighbour above, below or beside it that is not (or lies off
// the mask), the mask placed dh, dv further on the port.
void DrawMarqueeMaskOutline(const GrPortPtr& port, const GrPortPtr& mask, SInt32 dh, SInt32 dv) {
  const Rect b = port->Bounds(), m = mask->Bounds();
  StLockPxls lock(port, kLockWrite, kLockWait), maskLock(mask, kLockRead, kLockWait);
  auto* base = reinterpret_cast<UInt8*>(lock.GetBaseAddr());
  const auto* bits = reinterpret_cast<const UInt8*>(maskLock.GetBaseAddr());
  const bool bgra = port->GetPixelFormat() == kPixelFormatBGRA;
  const SInt32 width = SInt32(m.right) - m.left, height = SInt32(m.bottom) - m.top;
  const SInt32 maskRow = mask->GetRowBytes();
  // The range tests come before the read, so a neighbour such as x = -1 counts as unselected and
  // no byte outside the mask is touched.
  auto in = [&](SInt32 x, SInt32 y) {
    return x >= 0 && y >= 0 && x < width && y < height && bits[ptrdiff_t(y) * maskRow + x] < 128;
  };
  for (SInt32 y = 0; y < height; ++y) {
    const SInt32 v = m.top + y + dv;
    // The offset can place parts of the mask outside the port, so rows are skipped here and single
    // pixels further down.
    if (v < b.top || v >= b.bottom) continue;
    for (SInt32 x = 0; x < width; ++x) {
      if (!in(x, y) || (in(x - 1, y) && in(x + 1, y) && in(x, y - 1) && in(x, y + 1))) continue;
      const SInt32 h = m.left + x + dh;
      if (h < b.left || h >= b.right) continue;
      InkOutline(base + ptrdiff_t(v - b.top) * port->GetRowBytes() + ptrdiff_t(h - b.left) * 4, h,
                 v, bgra);
    }
  }
}

// The marquee's rubber band along the rectangle's outermost pixels.
void DrawRectOutline(const GrPortPtr& port, const Rect& r) {
  const Rect b = port->Bounds();
  // The rectangle is cut first and then outlined, so a band that reaches past the port shows its
  // line along the port's edge.
  const Rect cut{std::max(r.top, b.top), std::max(r.left, b.left), std::min(r.bottom, b.bottom),
                 std::min(r.right, b.right)};
  if (IsEmpty(cut)) return;
  StLockPxls lock(port, kLockWrite, kLockWait);
  auto* base = reinterpret_cast<UInt8*>(lock.GetBaseAddr());
  const bool bgra = port->GetPixelFormat() == kPixelFormatBGRA;
  auto dot = [&](SInt32 h, SInt32 v) {
    InkOutline(base + ptrdiff_t(v - b.top) * port->GetRowBytes() + ptrdiff_t(h - b.left) * 4, h, v,
               bgra);
  };
  for (SInt32 h = cut.left; h < cut.right; ++h) {
    dot(h, cut.top);
    // Right and bottom are exclusive in a Rect, so the last row and column lie one before them.
    dot(h, cut.bottom - 1);
  }
  for (SInt32 v = cut.top; v < cut.bottom; ++v) {
    dot(cut.left, v);
    dot(cut.right - 1, v);
  }
}

// Every pixel of the line from one point to the other (Bresenham's steps), both ends included.
void AddLinePixels(Point from, Point to, std::vector<std::pair<SInt32, SInt32>>& out) {
  SInt32 h = from.h, v = from.v;
  const SInt32 dh = std::abs(SInt32(to.h) - h), dv = -std::abs(SInt32(to.v) - v);
  const SInt32 sh = h < to.h ? 1 : -1, sv = v < to.v ? 1 : -1;
  // From h 0, v 0 to h 3, v 1: dh is 3, dv is -1 and the error starts at 2. The steps give the
  // pixels (0,0), (1,0), (2,1) and (3,1), written as h, v.
  SInt32 error = dh + dv;
  for (;;) {
    // Stored as v, h, so that sorting the pairs orders them row by row.
    out.emplace_back(v, h);
    if (h == to.h && v == to.v) break;
    // Computed once for both tests, so that the sideways step does not influence the decision on
    // the vertical one in the same round.
    const SInt32 twice = 2 * error;
    if (twice >= dv) error += dv, h += sh;
    if (twice <= dh) error += dh, v += sv;
  }
}

// The pixels of a polyline, each once however often the path crosses it, colour bytes inverted.
void InvertPath(const GrPortPtr& port, const std::vector<Point>& path) {
  if (path.empty()) return;
  std::vector<std::pair<SInt32, SInt32>> pixels;
  for (size_t i = 0; i + 1 < path.size(); ++i) AddLinePixels(path[i], path[i + 1], pixels);
  // A single point has no segment and the loop adds nothing for it, so it is added as a line to
  // itself. This shows the start of a lasso before the pointer moves.
  if (path.size() == 1) AddLinePixels(path[0], path[0], pixels);
  // Inverting a pixel twice would restore it, and neighbouring segments share their end points, so
  // duplicates have to go. std::unique removes only adjacent ones, hence the sort.
  std::sort(pixels.begin(), pixels.end());
  pixels.erase(std::unique(pixels.begin(), pixels.end()), pixels.end());
  const Rect b = port->Bounds();
  StLockPxls lock(port, kLockWrite, kLockWait);
  auto* base = reinterpret_cast<UInt8*>(lock.GetBaseAddr());
  const bool bgra = port->GetPixelFormat() == kPixelFormatBGRA;
  for (const auto& [v, h] : pixels) {
    if (h < b.left || h >= b.right || v < b.top || v >= b.bottom) continue;
    UInt8* p = base + ptrdiff_t(v - b.top) * port->GetRowBytes() + ptrdiff_t(h - b.left) * 4;
    for (int k = bgra ? 0 : 1; k < (bgra ? 3 : 4); ++k) p[k] = UInt8(255 - p[k]);
  }
}

}  // namespace

void FilmClass::ShowDragLine(Point from, Point to) {
  // Nothing is drawn into the clip: PrepareShownFrame puts the line on its copy of the frame from
  // these fields, so they have to be set before the redraw.
  mDragLineShown = true;
  mDragFrom = from;
  mDragTo = to;
  DrawNowInWindow();
}

void FilmClass::HideDragLine() {
  if (!mDragLineShown) return;
  mDragLineShown = false;
  DrawNowInWindow();
}

void FilmClass::ShowCloneCross(Point pixel) {
  // Pointer moves within one image pixel cause no redraw.
  if (mCloneCrossShown && mCloneCross.h == pixel.h && mCloneCross.v == pixel.v) return;
  mCloneCrossShown = true;
  mCloneCross = pixel;
  DrawNowInWindow();
}

void FilmClass::HideCloneCross() {
  if (!mCloneCrossShown) return;
  mCloneCrossShown = false;
  DrawNowInWindow();
}

GrPortPtr FilmClass::CurrentFrame() {
  GrPortPtr frame = GetClip().GetFrame(GetCurrentFrame());
  // Callers use the result without testing it, so a frame without pixels has to end in an
  // exception here.
  if (!frame)
    ThrowLException(kNilPointerError, "canvas: frame {} has no pixels", GetCurrentFrame());
  return frame;
}

void FilmClass::RestoreSelection(const CanvasSelection& state) {
  // A clone is taken, so the caller keeps its own state object and can restore from it again.
  mSelection = state.Clone();
  ShowSelectionChange();
}

void FilmClass::ShowSelectionChange() {
  Refresh();
  LCommander::SetUpdateCommandStatus(true);
}

// Drawing, marching and clearing the outline all ask this, so a preview, a running marquee or a
// hidden selection stops all three together.
bool FilmClass::IsSelectionOutlineShown() const {
  return !mPreview && HasClip() && mMarquee.IsEmpty() && !mSelectionHidden &&
         (mSelection.IsCommitted() || mSelection.IsFloating());
}

void FilmClass::DrawSelectionOutline(const GrPortPtr& local) {
  if (!IsSelectionOutlineShown()) return;
  // The test above leaves only a committed or a floating selection, so not committed means
  // floating here. Only the floating mask is displaced, by the distance the selection has moved.
  const bool floating = !mSelection.IsCommitted();
  const GrPortPtr& mask = floating ? mSelection.GetFloatingMask() : mSelection.GetMask();
  if (!mask) return;
  const ClipViewGeometry& g = GetGeometry();
  // An origin of 10 with a scroll of 30 puts the image's corner at -20 in the port.
  const SInt32 originH = g.GetOriginH() - g.GetScrollH(), originV = g.GetOriginV() - g.GetScrollV();
  const SInt32 offsetH = floating ? mSelection.GetOffsetH() : 0;
  const SInt32 offsetV = floating ? mSelection.GetOffsetV() : 0;
  StGrColorState colors(local);
  colors.SetNormalColors();
  // A redraw between two steps shows the outline as it stands; a due one also moves it on.
  if (TickCount() >= mAntsNextTick)
    DrawMaskOutline(mask, mAntsNextTick, originH, originV, g.GetZoom(), offsetH, offsetV);
  else
    FillMaskOutline(mask, LastMaskOutlinePattern(), originH, originV, g.GetZoom(), offsetH,
                    offsetV);
}

// Moves nothing on by itself: once the tick is due it asks for a redraw, and DrawSelectionOutline
// makes the same tick test to choose the next step of the dashes.
void FilmClass::MarchSelectionOutline() {
  if (!IsSelectionOutlineShown() || TickCount() < mAntsNextTick) return;
  const LWindow* window = GetWindow();
  if (window == nullptr || window->GetNativeWindow() == nullptr || !IsVisible()) return;
  DrawNowInWindow();
}

void FilmClass::ClearSelectionOutline() {
  // Any tick count is at or past 0, so the next drawing counts as due and starts with a fresh
  // step.
  mAntsNextTick = 0;
  if (IsSelectionOutlineShown()) Refresh();
}

void ClearSelectionOutline() {
  // With no view in front, or one that is not a film canvas, the cast gives null and nothing
  // happens.
  if (auto* canvas = dynamic_cast<FilmClass*>(ClipView::GetFrontmost()))
    canvas->ClearSelectionOutline();
}

// Draws at once rather than through a later update, so that the mouse loops below can show each
// step while the button is still down.
void FilmClass::DrawNowInWindow() {
  if (GetWindow() == nullptr || !IsVisible()) return;
  StFocusPane focus(*this);
  Draw(nullptr);
}

void FilmClass::SelectRect(const Rect& imageRect) {
  // Dropping comes first: it writes the floating pixels into the frame, with their own undo step,
  // before the new selection takes the place of the old. SelectNone and InvertSelection follow the
  // same order.
  MakeFloatingSelection();
  Rect bounds;
  GetImageRect(bounds);
  mSelection.SelectRect(bounds, imageRect);
  ShowSelectionChange();
}

void FilmClass::SelectNone() {
  MakeFloatingSelection();
  mSelection.Clear();
  ShowSelectionChange();
}

void FilmClass::SelectAll() {
  Rect bounds;
  GetImageRect(bounds);
  SelectRect(bounds);
}

void FilmClass::InvertSelection() {
  MakeFloatingSelection();
  if (!mSelection.IsCommitted()) return;
  mSelection.Invert();
  ShowSelectionChange();
}

void FilmClass::ToggleSelectionHidden() {
  mSelectionHidden = !mSelectionHidden;
  ShowSelectionChange();
}

// True means a selection floats on return, whether it was lifted now or before; false means there
// was nothing to lift. keepSource has no effect on one that already floats.
bool FilmClass::FloatSelection(bool keepSource) {
  if (mSelection.IsFloating()) return true;
  if (!mSelection.IsCommitted()) return false;
  GrPortPtr frame = CurrentFrame();
  UInt8 background[4];
  FrameBytes(frame, GetCanvasSecondColor(*this), background);
  // The action is made before the pixels change and finished after, so that it spans the change.
  // Until it is posted it belongs to this function, which is why the handler deletes it before
  // throwing on.
  auto* action = new CanvasSelectionAction(*this, GetCurrentFrame(), kSelectionMove);
  try {
    // A Transparent clip's lift takes every channel and carries its selection in the lifted
    // pixels' alpha; what it leaves is the background colour, transparent. Otherwise, with one
    // channel shown the lift takes that channel: the others stay as they are.
    const bool byAlpha = FloatsByAlpha();
    // Alpha is the last byte of a BGRA pixel and the first of an ARGB one.
    if (byAlpha) background[frame->GetPixelFormat() == kPixelFormatBGRA ? 3 : 0] = 0;
    const int channel = byAlpha ? -1 : ShownChannelByte(frame, GetDisplayChannel());
    if (channel < 0) {
      mSelection.Float(frame, keepSource, background, byAlpha);
    } else {
      // The lift works on a copy holding the channel in every byte and leaves its hole there. Only
      // the shown byte goes back to the frame, so the hole takes that byte of the background
      // colour and the other channels stay untouched.
      GrPortPtr lifted = ChannelInEveryByte(frame, channel);
      mSelection.Float(lifted, keepSource, background);
      CopyChannelByte(lifted, channel, frame, channel, frame->Bounds());
    }
    action->Finish(*this);
  } catch (...) {
    delete action;
    throw;
  }
  // Reached only when the lift succeeded; from here on the action is no longer this function's to
  // delete.
  PostCanvasSelectionAction(action);
  ShowSelectionChange();
  return true;
}

void FilmClass::NudgeFloatingSelection(SInt32 dh, SInt32 dv, bool keepSource) {
  if (!FloatSelection(keepSource)) return;
  // Taken before the move, since it is worked out from the rectangle's present place and the step
  // about to be made.
  const LongRect area =
      NudgeRedrawArea(GetGeometry(), ToLong(mSelection.GetFloatingRect()), dh, dv);
  mSelection.MoveFloating(dh, dv);
  Rect full;
  // Damage is given in the clip's full-size coordinates, while the selection lives in those of the
  // frame, which can be a reduced proxy.
  GetClip().ProxyToFullRect(ToRect(area), full);
  AddDamage(ToLong(full));
  Update(false);
}

void FilmClass::DragFloatingSelection(Point startPort, bool keepSource) {
  if (!FloatSelection(keepSource)) return;
  MouseSource& mouse = GetMouseSource();
  FloatingDrag drag = StartFloatingDrag(GetGeometry(), ToLong(mSelection.GetFloatingRect()));
  Point last = startPort;
  auto follow = [&](Point now) {
    if (now.h == last.h && now.v == last.v) return;
    // Step is given the movement since the last point and answers an absolute place. Each movement
    // therefore has to be passed exactly once, which is why last is advanced after every step.
    const LongRect moved = drag.Step(GetGeometry(), now.h - last.h, now.v - last.v);
    mSelection.MoveFloatingTo(moved.left, moved.top);
    DrawNowInWindow();
    last = now;
  };
  while (mouse.StillDown()) {
    follow(mouse.GetMouse(GetWindow()));
    mouse.Pause();
  }
  // The button can come up somewhere other than the last point polled, so the release point is
  // followed as well.
  if (Point end; mouse.GetReleasePoint(GetWindow(), end)) follow(end);
  ShowSelectionChange();
}

void FilmClass::MakeFloatingSelection() { WriteFloatingSelection(kDeselection, true); }

// With drop false the pixels are written into the frame but go on floating, so they can be moved
// and put down again.
void FilmClass::CommitFloatingPixels() { WriteFloatingSelection(kPaste, false); }

bool FilmClass::FloatsByAlpha() const {
  // With the matte alone on display the lift is an ordinary single-channel one that takes the
  // alpha byte, so such a view is excluded even for a Transparent clip.
  return HasClip() && GetClip().GetTransparent() && GetDisplayChannel() != kDisplayMatte;
}

// Writes the floating pixels into the frame and answers the rectangle that changed, in the frame's
// own coordinates; callers convert it before they announce it.
Rect FilmClass::WriteFloatingShown(const GrPortPtr& frame, bool drop) {
  // Pixels lifted by alpha are laid down whole by it, whichever channel shows now.
  const int channel =
      mSelection.IsFloatingByAlpha() ? -1 : ShownChannelByte(frame, GetDisplayChannel());
  if (channel < 0) return drop ? mSelection.Drop(frame) : mSelection.WriteFloatingInto(frame);
  // Only the channel shown takes the floating pixels (from byte 0, which every write carries).
  GrPortPtr written = ChannelInEveryByte(frame, channel);
  const Rect changed = drop ? mSelection.Drop(written) : mSelection.WriteFloatingInto(written);
  CopyChannelByte(written, 0, frame, channel, changed);
  return changed;
}

void FilmClass::WriteFloatingSelection(const char* undoName, bool drop) {
  // Without a floating selection no undo step is made and nothing is announced, so other methods
  // can call MakeFloatingSelection without asking first.
  if (!mSelection.IsFloating()) return;
  GrPortPtr frame = CurrentFrame();
  auto* action = new CanvasSelectionAction(*this, GetCurrentFrame(), undoName);
  Rect changed;
  try {
    changed = WriteFloatingShown(frame, drop);
    action->Finish(*this);
  } catch (...) {
    delete action;
    throw;
  }
  PostCanvasSelectionAction(action);
  Rect full;
  GetClip().ProxyToFullRect(changed, full);
  // Listeners get the area in full-size coordinates, with the same frame as first and last because
  // only one was changed.
  ClipChangedArea area{full.left,   full.top,          full.right,
                       full.bottom, GetCurrentFrame(), GetCurrentFrame()};
  GetClip().BroadcastMessage(msg_ClipFramesChanged, &area);
  ShowSelectionChange();
}

void FilmClass::PasteFloaterRange() {
  if (!mSelection.IsFloating()) return;
  Clip& clip = GetClip();
  const ClipFrameRange& range = clip.GetInOutRange();
  if (range.empty)
    ThrowLException(kGenericError, "paste floater range: the clip's in/out range is empty");
  // The steps of all frames are gathered in one composite, so a range of 3 to 5 makes three steps
  // but a single undo entry.
  auto group = std::make_unique<CompositeUndoAction>();
  group->SetDescription(kPasteFloaterRange);
  for (SInt32 f = range.first; f <= range.last; ++f) {
    GrPortPtr frame = clip.GetFrame(f);
    if (!frame) ThrowLException(kGenericError, "paste floater range: frame {} has no pixels", f);
    auto step = std::make_unique<CanvasSelectionAction>(*this, f, kPasteFloaterRange);
    // drop is false so that the selection still floats for the next frame, and also after the last
    // one.
    const Rect changed = WriteFloatingShown(frame, false);
    step->Finish(*this);
    // The group takes the finished step over, hence the release.
    group->AddAction(step.release());
    Rect full;
    clip.ProxyToFullRect(changed, full);
    ClipChangedArea area{full.left, full.top, full.right, full.bottom, f, f};
    clip.BroadcastMessage(msg_ClipFramesChanged, &area);
  }
  PostCanvasSelectionAction(group.release());
  ShowSelectionChange();
}

void FilmClass::LoadSelectionFromAlpha() {
  // The drop has to come first, because it can write into the very frame whose alpha is read next.
  MakeFloatingSelection();
  mSelection.LoadFromAlpha(CurrentFrame());
  ShowSelectionChange();
}

void FilmClass::SaveSelectionToAlpha() {
  // The drop records its own undo step ahead of the one for the alpha, so undoing the save does
  // not lift the pixels again.
  MakeFloatingSelection();
  GrPortPtr frame = CurrentFrame();
  auto* action = new CanvasSelectionAction(*this, GetCurrentFrame(), kSaveSelection);
  try {
    mSelection.SaveToAlpha(frame);
    action->Finish(*this);
  } catch (...) {
    delete action;
    throw;
  }
  PostCanvasSelectionAction(action);
  Rect full;
  GetClip().ProxyToFullRect(frame->Bounds(), full);
  ClipChangedArea area{full.left,   full.top,          full.right,
                       full.bottom, GetCurrentFrame(), GetCurrentFrame()};
  GetClip().BroadcastMessage(msg_ClipFramesChanged, &area);
  ShowSelectionChange();
}

UInt16 BlendFramesWeight(SInt32 i, SInt32 first, SInt32 last) {
  // The weight of the starting frame. For first 1 and last 5, frames 1 to 4 get shares of 0.75,
  // 0.5, 0.25 and 0, and 0.75 becomes 49151. The two ends must differ, which BlendFrames checks
  // beforehand.
  const double share = 1.0 - double(i - first + 1) / double(last - first);
  return UInt16(std::clamp(share, 0.0, 1.0) * 65535.0);
}

void FilmClass::BlendFrames(SInt32 first, SInt32 last) {
  if (last - first < 1)
    ThrowLException(kGenericError, "blend frames: first {}, last {}: last must be after first",
                    first, last);
  Clip& clip = GetClip();
  auto frameOf = [&](SInt32 n) {
    GrPortPtr port = clip.GetFrame(n);
    if (!port) ThrowLException(kGenericError, "blend frames: frame {} has no pixels", n);
    return port;
  };
  // Both ends are named one past the frame they mean: first 1 and last 5 blend from frame 0 to
  // frame 4.
  const GrPortPtr a = frameOf(first - 1), b = frameOf(last - 1);
  for (SInt32 i = first; i <= last - 1; ++i) {
    GrPortPtr frame = i == last - 1 ? b : frameOf(i);
    // Each frame starts as a copy of the end frame and then has the starting frame blended over
    // it. The end frame itself comes last in the loop, so it is still unchanged while the others
    // copy it, and it is not copied onto itself.
    if (frame.Get() != b.Get())
      b->CopyTo(frame, b->Bounds(), frame->Bounds(), kCopyModeCopy, nullptr, TransformBlitEngine);
    const UInt16 w = BlendFramesWeight(i, first, last);
    // The blend mode takes its weight from the destination's op colour, so this has to be set
    // before the copy: 65535 would give the starting frame alone, 0 leaves the end frame.
    frame->OpColor(RGBColor{w, w, w});
    a->CopyBitsTo(frame, frame->Bounds(), kCopyModeBlend);
    Rect full;
    clip.ProxyToFullRect(frame->Bounds(), full);
    ClipChangedArea area{full.left, full.top, full.right, full.bottom, i, i};
    clip.BroadcastMessage(msg_ClipFramesChanged, &area);
  }
}

bool FilmClass::BlendFramesBetween(SInt32 start, SInt32 end) {
  const ClipFrameRange& frames = GetClip().GetFrameRange();
  // The ends may come in either order and lie outside the film: 12 and 4 in a film of 0 to 9 blend
  // from 4 to 9. When both clamp to the same frame there is nothing between them and the answer is
  // false.
  const SInt32 a = frames.Clamp(std::min(start, end)), b = frames.Clamp(std::max(start, end));
  if (frames.empty || a == b) return false;
  // BlendFrames names each end one frame past it.
  BlendFrames(a + 1, b + 1);
  return true;
}

void FilmClass::Copy() {
  PutOnClipboard(true);
  LCommander::SetUpdateCommandStatus(true);
}

// Copy passes true and takes a single displayed channel as the grey picture on screen; Cut passes
// false and takes the pixels with all their channels.
void FilmClass::PutOnClipboard(bool asShown) {
  GrPortPtr frame = CurrentFrame();
  // The platform's export to the system clipboard, lent with its part of the window.
  const LWindow* window = GetWindow();
  const CanvasClipboard::SystemExport toSystem =
      window != nullptr ? ClipWindowPlatformOf(*window).exportPicture : nullptr;
  // A floating selection is copied from its lifted pixels, since the frame below holds only what
  // the lift left.
  if (mSelection.IsFloating()) {
    const GrPortPtr& mask = mSelection.GetFloatingMask();
    // The picture is limited to the selected part, while the matte is stored over the mask's whole
    // bounds. Paste reads each one's own frame to bring them together again.
    CanvasClipboard::PutPicture(mSelection.GetFloatingPixels(), SelectedBounds(mask), toSystem);
    CanvasClipboard::Put(kClipboardMatte, PictureBytes(mask, mask->Bounds()));
    return;
  }
  GrPortPtr pixels = frame;
  const SInt32 shown = GetDisplayChannel();
  if (asShown && shown >= kDisplayMatte && shown <= kDisplayBlue) {
    // The channel alone, as the canvas shows it: its byte in all four.
    const bool bgra = frame->GetPixelFormat() == kPixelFormatBGRA;
    static constexpr int kBgraByte[] = {0, 3, 2, 1, 0}, kArgbByte[] = {0, 0, 1, 2, 3};
    const int at = bgra ? kBgraByte[shown] : kArgbByte[shown];
    pixels = CopyOfPort(frame);
    StLockPxls lock(pixels, kLockWrite, kLockWait);
    auto* base = reinterpret_cast<UInt8*>(lock.GetBaseAddr());
    for (SInt32 v = 0; v < pixels->GetHeight(); ++v) {
      UInt8* p = base + ptrdiff_t(v) * pixels->GetRowBytes();
      for (SInt32 h = 0; h < pixels->GetWidth(); ++h, p += 4) {
        const UInt8 c = p[at];
        p[0] = p[1] = p[2] = p[3] = c;
      }
    }
  }
  const GrPortPtr& mask = mSelection.GetMask();
  CanvasClipboard::PutPicture(pixels, mask ? SelectedBounds(mask) : frame->Bounds(), toSystem);
  // Without a selection an empty matte is stored, which replaces the one of an earlier copy; Paste
  // would otherwise cut the new picture by an old selection.
  CanvasClipboard::Put(kClipboardMatte,
                       mask ? PictureBytes(mask, mask->Bounds()) : std::vector<UInt8>());
}

void FilmClass::Cut() {
  GrPortPtr frame = CurrentFrame();
  auto* action = new CanvasSelectionAction(*this, GetCurrentFrame(), kCut);
  try {
    // The clipboard is filled before anything is cleared or painted over, as it needs the pixels
    // that are about to go.
    PutOnClipboard(false);
    if (mSelection.IsFloating()) {
      // The lifted pixels go; the frame keeps what the lift left.
      mSelection.Clear();
    } else {
      UInt8 colour[4];
      FrameBytes(frame, GetCanvasSecondColor(*this), colour);
      FillThroughMask(frame, mSelection.GetMask(), colour);
    }
    action->Finish(*this);
  } catch (...) {
    delete action;
    throw;
  }
  PostCanvasSelectionAction(action);
  Rect full;
  GetClip().ProxyToFullRect(frame->Bounds(), full);
  ClipChangedArea area{full.left,   full.top,          full.right,
                       full.bottom, GetCurrentFrame(), GetCurrentFrame()};
  GetClip().BroadcastMessage(msg_ClipFramesChanged, &area);
  ShowSelectionChange();
}

bool FilmClass::Paste() {
  const std::vector<UInt8>* picture = CanvasClipboard::Get(kClipboardPicture);
  // False means the clipboard holds no picture, and nothing has been changed.
  if (picture == nullptr) return false;
  const std::vector<UInt8>* matte = CanvasClipboard::Get(kClipboardMatte);
  Rect bounds;
  GetImageRect(bounds);
  Rect placed = PictureBytesFrame(*picture);
  // A picture that does not fit the clip starts at its top-left corner.
  SInt16 dh = 0, dv = 0;
  // A picture at left 700, top 50 in a clip of 640 by 480 starting at 0, 0 gets dh -700 and dv
  // -50. One larger than the clip still runs past the right and bottom edges after the shift.
  const bool inside = placed.left >= bounds.left && placed.top >= bounds.top &&
                      placed.right <= bounds.right && placed.bottom <= bounds.bottom;
  if (!inside) {
    dh = SInt16(bounds.left - placed.left);
    dv = SInt16(bounds.top - placed.top);
    placed = Rect{SInt16(placed.top + dv), SInt16(placed.left + dh), SInt16(placed.bottom + dv),
                  SInt16(placed.right + dh)};
  }
  GrPortPtr pixels;
  // Pixels and mask are both made with the clip's bounds, so one coordinate system serves them and
  // the placed rectangle.
  GraphicPort::NewOffscreen(pixels, bounds, kPixelFormatBGRA, 0, 0);
  ThrowIfNil(pixels.Get());
  FillGrPort(pixels, RGBColor{0xFFFF, 0xFFFF, 0xFFFF});
  DrawPictureBytes(*picture, pixels, placed);
  GrPortPtr mask;
  if (matte != nullptr && !matte->empty()) {
    Rect frame = PictureBytesFrame(*matte);
    // The matte gets the same shift as the picture, or the selection's shape would no longer lie
    // over its pixels.
    frame = Rect{SInt16(frame.top + dv), SInt16(frame.left + dh), SInt16(frame.bottom + dv),
                 SInt16(frame.right + dh)};
    // 255 is unselected in a mask, so whatever the matte does not cover stays outside the
    // selection. Without a matte the mask stays null and the placed rectangle goes along alone.
    mask = NewSelectionMask(bounds, 255);
    DrawPictureBytes(*matte, mask, frame);
  }
  // Only after both clipboard pieces have been drawn is the old floating selection dropped, so a
  // failure while reading them leaves it floating.
  MakeFloatingSelection();
  auto* action = new CanvasSelectionAction(*this, GetCurrentFrame(), kPaste);
  try {
    mSelection.PasteFloating(pixels, mask, placed);
    action->Finish(*this);
  } catch (...) {
    delete action;
    throw;
  }
  PostCanvasSelectionAction(action);
  ShowSelectionChange();
  return true;
}

void FilmClass::ClickSelection(const SMouseDownEvent& event) {
  if (!HasClip()) return;
  SInt32 h = 0, v = 0;
  // The point goes from the window to the view and then to image pixels, in which the selection is
  // tested.
  PortToView(event.whereWindow, h, v);
  GetGeometry().ViewToImage(h, v);
  if (PointInSelection(h, v)) {
    // With Option held at the press the lift keeps the source pixels, so a copy is dragged.
    DragFloatingSelection(event.whereWindow, (event.macEvent.modifiers & optionKey) != 0);
    return;
  }
  TrackMarquee(event.whereWindow);
}

void FilmClass::TrackMarquee(Point startPort) {
  // Dropped before the tracking, so the frame under the rubber band already holds the pixels; the
  // drop inside SelectRect then finds nothing to do.
  MakeFloatingSelection();
  SelectRect(TrackSelectionRect(startPort, false));
}

void FilmClass::SetSelectionMask(const GrPortPtr& mask) {
  mSelection.SetMask(mask);
  ShowSelectionChange();
}

Rect FilmClass::TrackSelectionRect(Point startPort, bool oval) {
  return TrackSelectionRect(startPort, oval, MarqueeStyle{});
}

Rect FilmClass::TrackSelectionRect(Point startPort, bool oval, const MarqueeStyle& style) {
  MouseSource& mouse = GetMouseSource();
  SInt32 anchorH = 0, anchorV = 0;
  PortToView(startPort, anchorH, anchorV);
  Rect image;
  GetImageRect(image);
  MarqueeDrag drag(GetGeometry(), image, anchorH, anchorV, style);
  // The modifier keys are read at each step, so pressing or releasing one during the drag changes
  // the rectangle.
  auto rectTo = [&](Point port) {
    SInt32 h = 0, v = 0;
    PortToView(port, h, v);
    return drag.Step(h, v, mouse.GetModifiers());
  };
  // A non-empty mMarquee makes PrepareShownFrame draw the band and hides the selection's outline.
  // An unchanged rectangle is not drawn again, although the loop calls this on every round.
  auto show = [&](const LongRect& r) {
    if (r.left == mMarquee.left && r.top == mMarquee.top && r.right == mMarquee.right &&
        r.bottom == mMarquee.bottom)
      return;
    mMarquee = r;
    DrawNowInWindow();
  };
  mMarqueeOval = oval;
  // A fixed size shows where it lands from the press on; the others once the pointer moves.
  Point last = startPort;
  LongRect r = style.kind == MarqueeStyle::kFixedSize ? rectTo(startPort) : LongRect{0, 0, 0, 0};
  show(r);
  bool moved = style.kind == MarqueeStyle::kFixedSize;
  while (mouse.StillDown()) {
    const Point now = mouse.GetMouse(GetWindow());
    moved = moved || now.h != last.h || now.v != last.v;
    last = now;
    // The keys change the rectangle with the pointer at rest too.
    if (moved) show(r = rectTo(now));
    mouse.Pause();
  }
  // A release away from the last polled point decides the final rectangle; one at the same place
  // keeps what the loop worked out.
  if (Point end; mouse.GetReleasePoint(GetWindow(), end) && (end.h != last.h || end.v != last.v)) {
    last = end;
    moved = true;
    r = rectTo(end);
  }
  // Emptying the marquee takes the band off the screen. The result stays in r.
  show(LongRect{0, 0, 0, 0});
  // A plain click has worked out no rectangle yet and r is still all zeros, so the drag is asked
  // once for the press point.
  if (!moved) r = rectTo(last);
  return ToRect(r);
}

Point FilmClass::PortToImageGrid(Point port) const {
  SInt32 h = 0, v = 0;
  PortToView(port, h, v);
  float x = float(h), y = float(v);
  GetGeometry().ViewToImageFloat(x, y);
  // The pixel under the point, whose top-left corner is the grid point.
  auto floorOf = [](float f) {
    // The cast cuts towards zero, so negative fractions need one less: -0.5 gives -1, -2.0 stays
    // -2 and 3.7 gives 3. The clamp comes first because converting a float outside the integer's
    // range is undefined.
    const SInt32 t = SInt32(std::clamp(f, -32768.0f, 32767.0f));
    return SInt16(f < 0 && float(t) != f ? t - 1 : t);
  };
  return Point{floorOf(y), floorOf(x)};
}

void FilmClass::ShowPixelInInfo(Point portPoint) {
  const LWindow* window = GetWindow();
  const InfoPaletteLink* link =
      window != nullptr ? window->FindService<InfoPaletteLink>() : nullptr;
  InfoView* info = link != nullptr ? link->view : nullptr;
  if (info == nullptr || !info->IsVisible() || !HasClip() || !IsVisible()) return;
  const Point at = PortToImageGrid(portPoint);
  InfoValues values;
  values.x = at.h;
  values.y = at.v;
  GrPortPtr frame = GetClip().GetFrame(GetCurrentFrame());
  // A frame shown at a reduced resolution holds the pixel's colour at its own, smaller place.
  const SInt32 scale = GetDisplayScaleFactor();
  // At a scale of 2, image column 300 is read from column 150, and a frame 640 wide limits it to
  // 319. Without a frame the limit is 0 and no pixel is read.
  const SInt32 h = std::min<SInt32>(at.h / scale, frame ? frame->GetWidth() / scale - 1 : 0);
  const SInt32 v = std::min<SInt32>(at.v / scale, frame ? frame->GetHeight() / scale - 1 : 0);
  // The position is shown in any case; the colour values are filled in only when the point lies
  // within the frame and otherwise keep their defaults.
  if (frame && at.h >= 0 && at.v >= 0 && at.h < frame->GetWidth() && at.v < frame->GetHeight() &&
      h >= 0 && v >= 0) {
    UInt32 pixel = 0;
    frame->GetPixel32(h, v, &pixel);
    UInt8 bytes[4];  // memory order B, G, R, A
    std::memcpy(bytes, &pixel, sizeof bytes);
    values.b = bytes[0];
    values.g = bytes[1];
    values.r = bytes[2];
    values.a = bytes[3];
  }
  info->SetValues(values);
}

std::vector<Point> FilmClass::TrackLasso(Point startPort) {
  MouseSource& mouse = GetMouseSource();
  // The path lives in a member while the button is down, because PrepareShownFrame draws it from
  // there as it grows.
  mLassoPath.assign(1, PortToImageGrid(startPort));
  DrawNowInWindow();
  Point last = startPort;
  auto follow = [&](Point now) {
    if (now.h == last.h && now.v == last.v) return;
    last = now;
    const Point at = PortToImageGrid(now);
    // When zoomed in, many pointer moves fall on one image pixel; only a new pixel adds a point
    // and costs a redraw.
    if (at.h != mLassoPath.back().h || at.v != mLassoPath.back().v) {
      mLassoPath.push_back(at);
      DrawNowInWindow();
    }
  };
  while (mouse.StillDown()) {
    follow(mouse.GetMouse(GetWindow()));
    mouse.Pause();
  }
  if (Point end; mouse.GetReleasePoint(GetWindow(), end)) follow(end);
  std::vector<Point> path;
  // The swap empties the member, so the redraw that follows removes the line while the caller
  // still gets the points.
  path.swap(mLassoPath);
  DrawNowInWindow();
  return path;
}

GrPortPtr FilmClass::PrepareShownFrame(const GrPortPtr& frame) {
  if (mPreview) return mPreview;
  // The overlay helpers write four bytes per pixel, so other depths are returned as they are. With
  // nothing to overlay, the clip's own frame is handed back without a copy.
  if (!frame || frame->GetPixelDepth() != 32 ||
      (!HasSelection() && mMarquee.IsEmpty() && !mDragLineShown && mLassoPath.empty() &&
       !mCloneCrossShown))
    return frame;
  // The copy is kept between draws and made again only when the frame's size changes.
  if (!mShown || mShown->GetWidth() != frame->GetWidth() ||
      mShown->GetHeight() != frame->GetHeight())
    GraphicPort::NewOffscreen(mShown, frame->Bounds(), frame->GetPixelFormat(), 0, 1);
  // Composing covers the whole copy and so has to come before the outlines. These go on the copy
  // alone, which keeps them out of the clip's pixels.
  mSelection.Compose(frame, mShown, frame->Bounds());
  if (!mMarquee.IsEmpty()) {
    // While a marquee runs it shows in place of the selection (which it will replace or change).
    if (mMarqueeOval)
      DrawMarqueeMaskOutline(mShown, OvalSelectionMask(frame->Bounds(), ToRect(mMarquee)), 0, 0);
    else
      DrawRectOutline(mShown, ToRect(mMarquee));
  }
  // The selection's own outline marches over the zoomed frame (DrawSelectionOutline).
  InvertPath(mShown, mLassoPath);
  if (mDragLineShown) InvertPath(mShown, {mDragFrom, mDragTo});
  if (mCloneCrossShown) {
    // The centre once: the across line holds it, the up and down arms stop short of it.
    const SInt16 h = mCloneCross.h, v = mCloneCross.v;
    // For a centre at h 100, v 100 the across line covers 95 to 105 and the arms 95 to 99 and 101
    // to 105. InvertPath removes duplicates only within one call, so a pixel shared between these
    // calls would be inverted back.
    InvertPath(mShown, {Point{v, SInt16(h - 5)}, Point{v, SInt16(h + 5)}});
    InvertPath(mShown, {Point{SInt16(v - 5), h}, Point{SInt16(v - 1), h}});
    InvertPath(mShown, {Point{SInt16(v + 1), h}, Point{SInt16(v + 5), h}});
  }
  return mShown;
}
