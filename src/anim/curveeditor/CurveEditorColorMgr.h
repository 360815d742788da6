// The six colours every curve editor window shares, and their one manager: it tells its
// listeners when a colour changes (32007) and carries the drawing-preference message (32008).
#pragma once

#include "platform/classlib/LBroadcaster.h"
#include "platform/toolbox/MacTypes.h"

enum CurveEditorColor : SInt32 {
  kCurveBackground = 0,
  kCurveAxisBand = 1,
  kCurveAxisLine = 2,
  kCurveDragCrosshair = 3,
  kCurveGridLine = 4,
  kCurveVelocity = 5,
  kCurveEditorColorCount = 6,
};

enum : MessageT {
  msg_CurveColorChanged = 32007,
  msg_CurveDrawingChanged = 32008,  // argument: the new "Use OpenGL" byte
};

// The colours newly shown parameters get in turn ("Curve Editor Colors", 36 entries); any index
// is taken modulo 36.
enum : SInt32 { kCurvePaletteSize = 36 };
const RGBColor& CurvePaletteColor(SInt32 index);

class CurveEditorColorMgr : public LBroadcaster {
 public:
  // Made on first use, never destroyed before the process ends.
  static CurveEditorColorMgr& GetInstance();

  // -1 for an index outside 0 to 5.
  const RGBColor& GetColor(SInt32 index) const;
  // Broadcasts 32007 when a component changed.
  void SetColor(SInt32 index, const RGBColor& color);

 private:
  CurveEditorColorMgr();
  RGBColor mColors[kCurveEditorColorCount];
};
