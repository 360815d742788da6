#include "anim/TimelineMarks.h"

#include "platform/classlib/LException.h"
#include "platform/toolbox/QuickDraw.h"
#include "platform/toolbox/SystemColors.h"

namespace {

// The pen and both colours, restored however the drawing ends.
class StPenAndColors {
 public:
  StPenAndColors() {
    GetPenState(&mPen);
    GetForeColor(&mFore);
    GetBackColor(&mBack);
  }
  ~StPenAndColors() {
    SetPenState(&mPen);
    RGBForeColor(&mFore);
    RGBBackColor(&mBack);
  }
  StPenAndColors(const StPenAndColors&) = delete;
  StPenAndColors& operator=(const StPenAndColors&) = delete;

 private:
  PenState mPen;
  RGBColor mFore, mBack;
};

void Stroke(SInt32 h0, SInt32 v0, SInt32 h1, SInt32 v1) {
  MoveTo(SInt16(h0), SInt16(v0));
  MacLineTo(SInt16(h1), SInt16(v1));
}

Pattern RowPattern(UInt8 row) {
  Pattern p;
  for (UInt8& r : p.pat) r = row;
  return p;
}

// The in marker points right from p; the out marker (mirror -1) left.
void DrawMarker(Point p, SInt16 kind, SInt32 mirror, const RGBColor* markerColor,
                const RGBColor* filledOutlineColor, const RGBColor* fillColor) {
  if (kind == kNoLayerMarker) return;
  if (kind == kFilledLayerMarker) {
    Rect fill{SInt16(p.v - 2), SInt16(p.h - 1), SInt16(p.v + 3), SInt16(p.h + 2)};
    RGBForeColor(fillColor);
    PaintRect(&fill);
    RGBForeColor(filledOutlineColor);
  } else {
    RGBForeColor(markerColor);
  }
  const SInt32 h = p.h, v = p.v, m = mirror;
  MoveTo(SInt16(h - 2 * m), SInt16(v - 3));
  MacLineTo(SInt16(h - 2 * m), SInt16(v + 3));
  MacLineTo(SInt16(h), SInt16(v + 3));
  MacLineTo(SInt16(h + 2 * m), SInt16(v + 1));
  MacLineTo(SInt16(h + 2 * m), SInt16(v - 1));
  MacLineTo(SInt16(h), SInt16(v - 3));
  MacLineTo(SInt16(h - 2 * m), SInt16(v - 3));
}

}  // namespace

void DrawLayerBar(Point left, Point right, Point in, Point out, const RGBColor* lineColor,
                  const RGBColor* markerColor, const RGBColor* filledOutlineColor,
                  const RGBColor* markerFillColor, const RGBColor* backColor, SInt16 inKind,
                  SInt16 outKind, bool leftTick, bool rightTick, bool alwaysDrawBar) {
  StPenAndColors saved;
  if (in.v != out.v)
    ThrowLException(kNilPointerError, "layer bar: in on row {}, out on row {}", in.v, out.v);
  RGBBackColor(backColor);
  // Compared unsigned, so an out left of in counts as far away.
  const bool wide = alwaysDrawBar || UInt32(SInt32(out.h) - SInt32(in.h)) > 8;
  PenNormal();
  DrawMarker(in, inKind, 1, markerColor, filledOutlineColor, markerFillColor);
  const SInt32 inOffset = inKind != kNoLayerMarker ? 2 : 0;
  const SInt32 outOffset = outKind != kNoLayerMarker ? 2 : 0;
  if (wide) {
    DrawMarker(out, outKind, -1, markerColor, filledOutlineColor, markerFillColor);
    if (!(UInt32(in.h + inOffset) > UInt32(out.h - outOffset))) {
      PenSize(1, 3);
      RGBForeColor(lineColor);
      Stroke(in.h + inOffset, in.v - 1, out.h - outOffset, out.v - 1);
    }
  }
  PenNormal();
  RGBForeColor(lineColor);
  if (leftTick) Stroke(left.h, left.v - 6, left.h, left.v + 6);
  if (left.h < in.h) {
    MoveTo(SInt16(in.h - inOffset), SInt16(in.v - 2));
    MacLineTo(left.h, SInt16(left.v - 2));
    MacLineTo(left.h, SInt16(left.v + 2));
    MacLineTo(SInt16(in.h - inOffset), SInt16(in.v + 2));
  }
  if (out.h < right.h) {
    MoveTo(SInt16(out.h + outOffset), SInt16(out.v - 2));
    MacLineTo(right.h, SInt16(right.v - 2));
    MacLineTo(right.h, SInt16(right.v + 2));
    MacLineTo(SInt16(out.h + outOffset), SInt16(out.v + 2));
  }
  if (rightTick) Stroke(right.h, right.v - 6, right.h, right.v + 6);
}

void DrawKeyframeDot(Point c, const RGBColor* fillColor, const RGBColor* outlineColor) {
  StPenAndColors saved;
  PenNormal();
  Rect dot{SInt16(c.v - 3), SInt16(c.h - 3), SInt16(c.v + 4), SInt16(c.h + 4)};
  RGBForeColor(fillColor);
  PaintRoundRect(&dot, 7, 7);
  RGBForeColor(outlineColor);
  FrameRoundRect(&dot, 7, 7);
}

void DrawKeyframeSegment(Point a, Point b, const RGBColor* color, const SInt32* style) {
  StPenAndColors saved;
  PenNormal();
  RGBForeColor(color);
  const SInt32 s = style != nullptr ? *style : 0;
  if (s == 1) {
    Pattern dotted = RowPattern(0xEE);
    PenPat(&dotted);
    Stroke(a.h, a.v, b.h, b.v);
  } else if (s == 2) {
    const SInt32 end = SInt32(b.h) - 3;
    const SInt32 y = SInt32(a.v) + 1;
    for (SInt32 x = SInt32(a.h) + 3; x < end; x += 8) {
      Stroke(x - 1, y, x + 3, y - 2);
      if (x + 4 >= end) break;
      Stroke(x + 4, y - 2, x + 8, y);
    }
  } else {
    Stroke(a.h, a.v, b.h, b.v);
  }
}

void DrawTimeTriangle(Point p, bool pointsRight, const RGBColor* color) {
  StPenAndColors saved;
  PenNormal();
  RGBForeColor(color);
  const SInt32 dir = pointsRight ? 1 : -1;
  const SInt32 first = pointsRight ? p.v - 3 : p.v - 4;
  const SInt32 reach[7] = {0, 1, 2, 3, 2, 1, 0};
  for (SInt32 row = 0; row < 7; ++row)
    Stroke(p.h, first + row, p.h + dir * reach[row], first + row);
}

void DrawSpanArrows(Point a, Point b) {
  StPenAndColors saved;
  PenNormal();
  RGBColor color;
  GetUIColor(31, color);
  RGBForeColor(&color);
  const SInt32 v = a.v;
  const SInt32 half[3] = {2, 1, 0};
  for (SInt32 i = 0; i < 3; ++i) {
    Stroke(a.h + 2 + i, v - half[i], a.h + 2 + i, v + half[i]);
    Stroke(b.h - 2 - i, v - half[i], b.h - 2 - i, v + half[i]);
  }
  Pattern dashed = RowPattern(0x33);
  PenPat(&dashed);
  Stroke(a.h + 7, v, b.h - 7, v);
}
