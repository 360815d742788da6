/*
 * Polls the shared mouse source; the drag test holds its caller until the cursor moves or the
 * button comes up.
 */
#include "ui/MouseState.h"

#include "platform/classlib/UMouseTracking.h"

bool IsMouseButtonDown() { return GetMouseSource().StillDown(); }

bool MouseMovedWhileDown() {
  MouseSource& mouse = GetMouseSource();
  if (!mouse.StillDown()) return false;
  const Point start = mouse.GetMouse(nullptr);
  while (mouse.StillDown()) {
    const Point now = mouse.GetMouse(nullptr);
    // A single pixel in either direction counts as movement.
    if (now.h != start.h || now.v != start.v) return true;
    mouse.Pause();  // lets the input that moves the mouse arrive
  }
  return false;
}
