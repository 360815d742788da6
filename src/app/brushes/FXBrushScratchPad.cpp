/*
 * Gives the user a small canvas for trying strokes with the dialog's brush values. Two offscreen
 * ports of the pane's size carry the state: the canvas takes the strokes and is what gets drawn,
 * while the snapshot keeps the picture as it stood before the current stroke. A click moves the
 * dialog's values into the engine, then the stroke renderer pulls points from the input class and
 * shows patches through the buffer class. When the stroke ends, the canvas is copied to the
 * snapshot, so the two match between strokes.
 */
#include "app/brushes/FXBrushScratchPad.h"

#include "app/brushes/FXBrushOptionsDialog.h"
#include "app/tools/FXBrushStrokes.h"
#include "app/tools/StrokePointer.h"
#include "app/tools/ToolRegistry.h"
#include "base/CursorIDs.h"
#include "base/Geometry.h"
#include "graphics/PixelFormat.h"
#include "graphics/StPortChange.h"
#include "paint/fxbrush/FXBrushEngine.h"
#include "paint/fxbrush/FXBrushSettings.h"
#include "paint/tools/Tablet.h"
#include "pixel/warp/TransformBlitPort.h"
#include "platform/classlib/LException.h"
#include "platform/classlib/LWindow.h"
#include "platform/classlib/UMouseTracking.h"
#include "platform/classlib/UReanimator.h"
#include "platform/classlib/URegistrar.h"
#include "platform/toolbox/Cursors.h"
#include "platform/toolbox/Pictures.h"
#include "platform/toolbox/QuickDraw.h"
#include "platform/toolbox/Resources.h"
#include "ui/UIControls.h"

namespace {

LPane* MakeScratchPad(const SViewRecord& r, const SViewContext& c) {
  return new ScratchPad(r.PaneInfo(c.superView));
}

// The canvas is created in FinishCreateSelf, so drawing, clearing and clicking check for it first.
void RequirePort(const GrPortPtr& port) {
  if (port.IsEmpty()) ThrowLException(kNilPointerError, "FX-brush scratch pad: no canvas");
}

}  // namespace

void ScratchPad::FinishCreateSelf() {
  LView::FinishCreateSelf();
  // A Rect runs top, left, bottom, right, hence height before width. With its origin at 0,0 this
  // one rectangle serves as port bounds and as the pad's local coordinates.
  mFrame = Rect{0, 0, GetHeight(), GetWidth()};
  for (GrPortPtr* port : {&mCanvas, &mSnapshot}) {
    GraphicPort::NewOffscreen(*port, mFrame, kPixelFormatBGRA, 0, 1);
    if (port->IsEmpty())
      ThrowLException(kNilPointerError, "FX-brush scratch pad: no memory for {} x {} pixels",
                      GetWidth(), GetHeight());
  }
  DrawBackdrop();
}

void ScratchPad::DrawBackdrop() {
  {
    // The inner block gives up the canvas focus before CopyTo reads the canvas below.
    StPortChange focus(mCanvas, kLockWrite);
    StColorPenState keep;
    BackColor(whiteColor);
    EraseRect(&mFrame);
    // A missing picture leaves the pad plain.
    if (PicHandle picture = GetPicture(kScratchPadBackdropPictureID)) {
      Rect at{};
      if (GetPictureFrame(picture, &at) == noErr) {
        RectCenterIn(mFrame, at);
        DrawPicture(picture, &at);
      }
      // GetPicture returns a resource handle, so it goes back through ReleaseResource, not
      // KillPicture.
      ReleaseResource(reinterpret_cast<Handle>(picture));
    }
  }
  // Without this copy the next stroke's previews would bring back strokes that Clear had removed.
  mCanvas->CopyTo(mSnapshot, mFrame, mFrame, kCopyModeCopy, nullptr, TransformBlitEngine);
}

void ScratchPad::DrawSelf() {
  LView::DrawSelf();
  RequirePort(mCanvas);
  Rect border = GetFrameRect();
  // One pixel larger on each side, so the line covers no canvas pixels: 0,0,100,200 becomes
  // -1,-1,101,201.
  MacInsetRect(&border, -1, -1);
  // Drawn offscreen and copied in one step: what is drawn straight on the window's port reaches
  // only its pixels, not the window.
  StDrawOffscreen offscreen(border);
  StColorPenState keep;
  ForeColor(blackColor);
  BackColor(whiteColor);
  mCanvas->CopyTo(GrPortPtr(kCurrentPortPtr), mFrame, GetFrameRect(), kCopyModeCopy, nullptr,
                  TransformBlitEngine);
  RgnHandle clip = NewRgn();
  ThrowIfNil(clip);
  GetClip(clip);
  PenNormal();
  // The border lies outside the pane's frame, where the current clip could cut it off, so the clip
  // is opened wide and then put back.
  const Rect everything{-32767, -32767, 32767, 32767};
  ClipRect(&everything);
  MacFrameRect(&border);
  SetClip(clip);
  DisposeRgn(clip);
}

void ScratchPad::ShowNow() {
  Refresh();
  if (LWindow* window = GetWindow()) DrawWindowNow(*window);
}

void ScratchPad::AdjustMouse(Point portPoint, const EventRecord&) {
  PortToLocalPoint(portPoint);
  // Right and bottom are exclusive: on a pad 200 wide, h 199 is inside and 200 is not.
  const bool inside = portPoint.h >= mFrame.left && portPoint.h < mFrame.right &&
                      portPoint.v >= mFrame.top && portPoint.v < mFrame.bottom;
  SetUICursor(inside ? SInt16(kCursorCrosshair) : SInt16(kArrowCursorID));
}

void ScratchPad::Clear() {
  RequirePort(mCanvas);
  DrawBackdrop();
  ShowNow();
}

void ScratchPad::ClickSelf(const SMouseDownEvent& event) {
  // The pad must sit directly in the dialog; inside another view the cast gives null and the click
  // throws.
  auto* dialog = dynamic_cast<FXBrushOptionsDialog*>(GetSuperView());
  if (dialog == nullptr)
    ThrowLException(kNilPointerError, "FX-brush scratch pad: not in the FX Brush Settings dialog");
  RequirePort(mCanvas);
  // A bad pop-up item stops the click before any pixel changes; the engine keeps these values.
  FXBrushSettings settings;
  // ReadControls leaves the name alone, so the record is filled from the engine first.
  CaptureFXBrushSettings(settings);
  dialog->ReadControls(settings);
  ApplyFXBrushSettings(settings);

  // Must come before the buffer is built, which takes the current port as its screen.
  StFocusPane focus(*this);
  Tablet* tablet = TabletOf(*this);
  // Pen or mouse is decided once, at the click, and holds for the whole stroke.
  ScratchPadInput input(*this, event.whereLocal, tablet != nullptr && tablet->PacketsWaiting());
  ScratchPadFXBrushBuffer buffer(GrPortPtr(kCurrentPortPtr), mSnapshot);
  FXStrokeTarget target;
  target.buffer = &buffer;
  target.destination = mCanvas;
  target.brushMode = 1;  // Normal
  target.redraw = [this] { ShowNow(); };
  RenderFXBrushStroke(target, input);
  ShowNow();
  mCanvas->CopyTo(mSnapshot, mFrame, mFrame, kCopyModeCopy, nullptr, TransformBlitEngine);
}

void RegisterScratchPadClass() {
  URegistrar::RegisterPaneClass(ScratchPad::class_ID, MakeScratchPad);
}

ScratchPadInput::ScratchPadInput(const LPane& pad, Point start, bool tablet)
    : mPad(pad), mStart(start), mLast(start), mTablet(tablet) {}

void ScratchPadInput::Sample(Point p, InputSample* out, double* time) const {
  *out = InputSample{};
  out->x = float(p.h);
  out->y = float(p.v);
  Tablet* tablet = TabletOf(mPad);
  out->pressure = 1.0f;
  if (tablet != nullptr) {
    tablet->GetPressure();  // the packets queued before this one
    // A reading of 512 with a maximum of 1024 gives 0.5; without waiting packets the pressure
    // stays 1.
    if (mTablet) out->pressure = float(tablet->GetPressure()) / float(GetMaxTabletPressure());
  }
  out->tilt = float(GetTabletTiltFactor(tablet));
  *time = FXEngineGetTime();
}

bool ScratchPadInput::GetFirstSample(InputSample* out, double* time) {
  mLast = mStart;
  mConstraint = 0;
  Sample(mStart, out, time);
  return true;
}

// The sample is filled in even when the answer is false, so the release point still reaches the
// stroke.
bool ScratchPadInput::GetNextSample(InputSample* out, bool* moved, double* time) {
  MouseSource& mouse = GetMouseSource();
  // Once moves arrive through the queue the pointer comes only from it: a poll in between can
  // answer an older position.
  const LWindow* window = mPad.GetWindow();
  Point p = mLast;
  Point queued;
  if (window != nullptr && TakeNewestMouseMove(*window, queued)) {
    p = queued;
    mFromMoves = true;
    mPad.PortToLocalPoint(p);
  } else if (!mFromMoves) {
    p = mouse.GetMouse(window);
    mPad.PortToLocalPoint(p);
  }
  const bool down = mouse.StillDown();
  // The stroke ends where the button went up, which may lie past the point just read.
  if (!down && window != nullptr && PeekButtonRelease(*window, queued)) {
    p = queued;
    mPad.PortToLocalPoint(p);
  }
  // Runs before mLast is replaced, because it needs the previous point. Movement is then judged on
  // the constrained point.
  ConstrainDragPoint(p, mLast, mConstraint, (mouse.GetModifiers() & shiftKey) != 0);
  *moved = p.h != mLast.h || p.v != mLast.v;
  mLast = p;
  Sample(p, out, time);
  return down;
}

void ScratchPadFXBrushBuffer::PreviewPatch(const Rect* area, GrPortPtr* patch, SInt32) {
  ThrowIfNil(patch->Get());
  mSource->CopyTo(mScreen, *area, *area, kCopyModeCopy, nullptr, TransformBlitEngine);
  // The patch has its own origin: an area of 10,20,42,84 reads 0,0,32,64 from it.
  const Rect from{0, 0, SInt16(area->bottom - area->top), SInt16(area->right - area->left)};
  (*patch)->CopyTo(mScreen, from, *area, kCopyModeCopy, nullptr, TransformBlitEngine);
}
