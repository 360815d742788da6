#include <windows.h>

#include "ui/UIControls.h"

// The drag cursors are the system's arrows of the same shapes.
void ShowPlatformCursor(SInt16 id) {
  LPCSTR shape = nullptr;
  switch (id) {
    case kCursorRubBoth:
    case kCursorRubRight:
    case kCursorRubLeft:
      shape = IDC_SIZEWE;
      break;
    case kCursorFourWay:
      shape = IDC_SIZEALL;
      break;
    default:
      return;
  }
  SetCursor(LoadCursorA(nullptr, shape));
}
