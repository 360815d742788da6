#include "platform/classlib/UMouseTracking.h"

#include <cstdlib>

namespace {

Point gLastClickPoint{0, 0};

class ButtonUpSource : public MouseSource {
 public:
  bool StillDown() override { return false; }
  Point GetMouse(const LWindow*) override { return gLastClickPoint; }
  UInt16 GetModifiers() override { return 0; }
};

ButtonUpSource gButtonUp;
MouseSource* gSource = nullptr;

const LWindow* gLastClickWindow = nullptr;
UInt32 gLastClickTime = 0;
UInt16 gClickCount = 0;

}  // namespace

void SetMouseSource(MouseSource* source) { gSource = source; }

MouseSource& GetMouseSource() { return gSource != nullptr ? *gSource : gButtonUp; }

namespace UMouseTracking {

void NoteClick(const LWindow* window, const SMouseDownEvent& event) {
  const Point at = event.whereWindow;
  const bool again = gClickCount > 0 && window == gLastClickWindow &&
                     event.macEvent.when - gLastClickTime <= kDoubleClickTicks &&
                     std::abs(at.h - gLastClickPoint.h) <= kDoubleClickSlop &&
                     std::abs(at.v - gLastClickPoint.v) <= kDoubleClickSlop;
  gClickCount = again ? UInt16(gClickCount + 1) : 1;
  gLastClickWindow = window;
  gLastClickTime = event.macEvent.when;
  gLastClickPoint = at;
}

UInt16 GetClickCount() { return gClickCount == 0 ? 1 : gClickCount; }

void ResetClickCount() {
  gClickCount = 0;
  gLastClickWindow = nullptr;
}

}  // namespace UMouseTracking
