// The settings panels' screen eyedropper. PickColor shows the eyedropper cursor, waits for the
// press and, while the button is held, samples the screen under the pointer and broadcasts
// msg_EyedropperColor with the colour (an RGBColor*, 16 bits a channel) to its listeners: the
// first sample at once, later ones only when two successive samples agree, so a pointer
// crossing an edge passes on no colour it only touched.
#pragma once

#include "platform/classlib/LBroadcaster.h"
#include "platform/toolbox/MacTypes.h"

class LPane;

class EyedropperGetColor : public LBroadcaster {
 public:
  static constexpr MessageT msg_EyedropperColor = 'EDNC';
  EyedropperGetColor() = default;
  ~EyedropperGetColor() override = default;

  // The pointer is read in `pane`'s window (through the mouse source) and the screen through
  // the pane's port.
  void PickColor(LPane& pane);

 protected:
  // The screen's colour under a port point of the pane's window.
  virtual RGBColor Sample(LPane& pane, Point portPoint);

 private:
  RGBColor mPrevious{0, 0, 0};
  RGBColor mCurrent{0, 0, 0};
  Point mPosition{0, 0};
  Point mLast{0, 0};
};
