/*
 * Carries the drawing and focus helpers that controls share. The drawing functions work on
 * whichever port is current, so a caller outside an update first makes the window's port current
 * with StFocusPane. The scope classes save state in the constructor and put it back in the
 * destructor, so nested ones unwind in reverse order. Offscreen drawings reach a window through a
 * region mask.
 */
#include "ui/UIControls.h"

#include <utility>

#include "pixel/warp/TransformBlitPort.h"
#include "platform/classlib/LCommander.h"
#include "platform/classlib/LWindow.h"
#include "platform/toolbox/Cursors.h"

namespace {

SInt16 gLastCursor = 0;

}  // namespace

void SetUICursor(SInt16 id) {
  gLastCursor = id;
  SetCursorID(id);
}

SInt16 GetLastUICursor() { return gLastCursor; }

void SwitchTargetToFrontDocument(LCommander& from) {
  const FrontDocumentSwitch* lent = from.FindService<FrontDocumentSwitch>();
  // The service may be found with an empty function, which calling would throw on; that case takes
  // the way up the chain as well.
  if (lent != nullptr && lent->toFront) {
    lent->toFront(from);
    return;
  }
  LCommander* top = &from;
  while (top->GetSuperCommander() != nullptr) top = top->GetSuperCommander();
  LCommander::SwitchTarget(top);
}

void DrawTextInBox(ConstStr255Param text, const Rect& box, SInt16 justification) {
  if (text == nullptr || text[0] == 0) return;
  FontInfo font{};
  GetFontInfo(&font);
  // Starts at offset 1 to skip the Pascal string's length byte.
  const SInt16 width = TextWidth(text, 1, text[0]);
  // Flush text keeps one pixel from the edge. Centred, a 40 wide text in a box from 10 to 110
  // starts at 10 + (100 - 40) / 2 = 40. Text wider than the box is not clipped here.
  SInt16 h = box.left + 1;
  if (justification == 1)
    h = SInt16(box.left + (box.right - box.left - width) / 2);
  else if (justification == -1)
    h = SInt16(box.right - 1 - width);
  const SInt16 lineHeight = SInt16(font.ascent + font.descent);
  // DrawString wants the baseline, hence the ascent: box 0 to 20, ascent 9, descent 3 gives 0 + 4
  // + 9 = 13.
  const SInt16 v = SInt16(box.top + (box.bottom - box.top - lineHeight) / 2 + font.ascent);
  MoveTo(h, v);
  DrawString(text);
}

// Right and bottom lie outside a Rect, hence the - 1. The top right and bottom left corner pixels,
// where the colours would meet, are left unpainted.
void DrawBevelEdges(const Rect& r, const RGBColor& light, const RGBColor& dark) {
  RGBForeColor(&light);
  MoveTo(r.left, SInt16(r.bottom - 2));
  MacLineTo(r.left, r.top);
  MacLineTo(SInt16(r.right - 2), r.top);
  RGBForeColor(&dark);
  MoveTo(SInt16(r.right - 1), SInt16(r.top + 1));
  MacLineTo(SInt16(r.right - 1), SInt16(r.bottom - 1));
  MacLineTo(SInt16(r.left + 1), SInt16(r.bottom - 1));
}

StColorPenState::StColorPenState() {
  GetPenState(&mPen);
  GetForeColor(&mFore);
  GetBackColor(&mBack);
}

StColorPenState::~StColorPenState() {
  SetPenState(&mPen);
  RGBForeColor(&mFore);
  RGBBackColor(&mBack);
}

StFocusPane::StFocusPane(const LPane& pane) {
  const LWindow* window = pane.GetWindow();
  CGrafPtr port = window != nullptr && window->GetNativeWindow() != nullptr
                      ? GetNativeWindowPort(window->GetNativeWindow())
                      : nullptr;
  if (port == nullptr) return;
  GetGWorld(&mSavedPort, &mSavedDevice);
  SetGWorld(port, nullptr);
  // A flag of its own, set only after the switch, tells the destructor whether there is a port to
  // put back.
  mChanged = true;
}

StFocusPane::~StFocusPane() {
  if (mChanged) SetGWorld(mSavedPort, mSavedDevice);
}

StDrawOffscreen::StDrawOffscreen(const Rect& frame) : mFrame(frame) {
  CGrafPtr current = nullptr;
  GDHandle device = nullptr;
  GetGWorld(&current, &device);
  if (!IsWindowPort(current) || EmptyRect(&frame)) return;
  GraphicPort::NewOffscreen(mOffscreen, frame, kPixelFormatBGRA, 0, 0);
  // Set only once the offscreen exists: a non-null window port is the destructor's sign that there
  // is something to copy.
  mWindowPort = current;
  mWindowDevice = device;
  SetGWorld(mOffscreen->GetColorPort(), nullptr);
}

StDrawOffscreen::~StDrawOffscreen() {
  if (mWindowPort == nullptr) return;
  SetGWorld(mWindowPort, mWindowDevice);
  // QuickDraw colours a copy with the port's fore and back colours; black on white keeps the
  // pixels as drawn. The window port is left with these two.
  ForeColor(blackColor);
  BackColor(whiteColor);
  // Through a mask, so the copy goes to the window itself (the Windows layer's copy) rather than
  // to the port's pixels alone.
  RgnHandle mask = NewRgn();
  RectRgn(mask, &mFrame);
  // An exception leaving a destructor would end the program, so it stops here and the region is
  // still disposed of.
  try {
    mOffscreen->CopyTo(GraphicPort::FromToolboxPort(mWindowPort), mFrame, mFrame, kCopyModeCopy,
                       mask, TransformBlitEngine);
  } catch (...) {
    // A copy that fails leaves the window as it was; the next update draws again.
  }
  DisposeRgn(mask);
}

void CopyToCurrentPort(const GrPortPtr& source, const Rect& from, const Rect& to) {
  CGrafPtr current = nullptr;
  GDHandle device = nullptr;
  GetGWorld(&current, &device);
  if (current == nullptr || source.IsEmpty()) return;
  RgnHandle mask = nullptr;
  if (IsWindowPort(current)) {
    mask = NewRgn();
    RectRgn(mask, &to);
  }
  // Destroyed at the end of the function, after the SetGWorld below, so the colours go back into
  // the port they came from.
  StColorPenState saved;
  ForeColor(blackColor);
  BackColor(whiteColor);
  try {
    source->CopyTo(GraphicPort::FromToolboxPort(current), from, to, kCopyModeCopy, mask,
                   TransformBlitEngine);
  } catch (...) {
    // A failed copy leaves the port as it was; the next update draws again.
  }
  if (mask != nullptr) DisposeRgn(mask);
  SetGWorld(current, device);
}
