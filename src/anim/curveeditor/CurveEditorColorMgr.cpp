/*
 * Holds the six shared curve editor colours in one process-wide object whose reads and writes go
 * through the same index check.
 */
#include "anim/curveeditor/CurveEditorColorMgr.h"

#include "platform/classlib/LException.h"

namespace {

void CheckIndex(SInt32 index) {
  if (index < 0 || index >= kCurveEditorColorCount)
    ThrowLException(kGenericError, "curve editor colours: index {}, 0 to 5 allowed", index);
}

}  // namespace

CurveEditorColorMgr& CurveEditorColorMgr::GetInstance() {
  static CurveEditorColorMgr* manager = new CurveEditorColorMgr;  // lives to the end
  return *manager;
}

// The entries follow CurveEditorColor, so 0x9500, 0x9500, 0xFD00 is index 3, the drag crosshair.
CurveEditorColorMgr::CurveEditorColorMgr()
    : mColors{{0xDDDD, 0xDDDD, 0xDDDD}, {0xEEEE, 0xEEEE, 0xEEEE}, {0x8000, 0x8000, 0x8000},
              {0x9500, 0x9500, 0xFD00}, {0xEEEE, 0xEEEE, 0xEEEE}, {0x8000, 0x0000, 0x0000}} {}

const RGBColor& CurveEditorColorMgr::GetColor(SInt32 index) const {
  CheckIndex(index);
  return mColors[index];
}

void CurveEditorColorMgr::SetColor(SInt32 index, const RGBColor& color) {
  CheckIndex(index);
  RGBColor& stored = mColors[index];
  if (stored.red == color.red && stored.green == color.green && stored.blue == color.blue) return;
  // Stored before the broadcast, so a listener that calls GetColor in response reads the new
  // colour.
  stored = color;
  BroadcastMessage(msg_CurveColorChanged, nullptr);
}
