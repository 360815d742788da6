#include <windows.h>

#include "ui/UIControls.h"
#include "ui/curves/CurveView3.h"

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
    // The key-curve graph's move, add and delete cursors, in the system's shapes.
    case kCursorCurveMove:
      shape = IDC_ARROW;
      break;
    case kCursorCurveAdd:
      shape = IDC_CROSS;
      break;
    case kCursorCurveDelete:
      shape = IDC_NO;
      break;
    default:
      return;
  }
  SetCursor(LoadCursorA(nullptr, shape));
}
