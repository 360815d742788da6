#include "ui/color/EyedropperGetColor.h"

#include "base/CursorIDs.h"
#include "graphics/GraphicPort.h"
#include "platform/classlib/LPane.h"
#include "platform/classlib/UMouseTracking.h"
#include "platform/toolbox/Cursors.h"
#include "ui/UIControls.h"

namespace {

bool SameColour(const RGBColor& a, const RGBColor& b) {
  return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

}  // namespace

RGBColor EyedropperGetColor::Sample(LPane& pane, Point portPoint) {
  RGBColor colour = mCurrent;
  StFocusPane focus(pane);
  pane.PortToLocalPoint(portPoint);
  GetScreenPixel(portPoint.h, portPoint.v, &colour);
  return colour;
}

void EyedropperGetColor::PickColor(LPane& pane) {
  MouseSource& mouse = GetMouseSource();
  // The release of the click on the eyedropper's button may still be queued: it is not the pick.
  mouse.DiscardClicks();
  // Re-asserted each turn: the window under the pointer would put its own cursor back.
  while (!mouse.StillDown()) {
    SetCursorID(kCursorEyedropper);
    mouse.Pause();
  }
  // The picking press belongs to the eyedropper, not to the window it was made over.
  mouse.DiscardClicks();
  mPosition = mouse.GetMouse(pane.GetWindow());
  mCurrent = Sample(pane, mPosition);
  BroadcastMessage(msg_EyedropperColor, &mCurrent);
  mLast = mPosition;
  while (mouse.StillDown()) {
    SetCursorID(kCursorEyedropper);
    mPosition = mouse.GetMouse(pane.GetWindow());
    if (mPosition.h != mLast.h || mPosition.v != mLast.v) {
      mPrevious = mCurrent;
      mCurrent = Sample(pane, mPosition);
      if (SameColour(mCurrent, mPrevious)) BroadcastMessage(msg_EyedropperColor, &mCurrent);
      mLast = mPosition;
    }
    mouse.Pause();
  }
  mouse.DiscardClicks();
  SetCursorID(kArrowCursorID);
}
