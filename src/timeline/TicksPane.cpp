/*
 * Draws a scale of ticks along one edge of a pane. Lines computes the geometry without touching
 * the port, and DrawSelf strokes what it returns, so the layout can be checked without drawing.
 * The registration function ties the class ID to a creator that builds the pane from its view
 * record.
 */
#include "timeline/TicksPane.h"

#include <algorithm>
#include <cmath>

#include "platform/classlib/UReanimator.h"
#include "platform/classlib/URegistrar.h"
#include "platform/toolbox/QuickDraw.h"
#include "ui/UIControls.h"

std::vector<TicksPane::Line> TicksPane::Lines(const Rect& r, SInt32 edge, SInt32 count,
                                              SInt32 majorEvery) {
  std::vector<Line> out;
  if (count <= 0) return out;
  auto length = [&](SInt32 i) {
    // Testing majorEvery > 0 first avoids a remainder by zero; with 0 or less every tick is short.
    return majorEvery > 0 && i % majorEvery == 0 ? kLongTick : kShortTick;
  };
  const double width = double(r.right - r.left), height = double(r.bottom - r.top);
  switch (edge) {
    case kLeftEdge:
    case kRightEdge: {
      const SInt16 h = edge == kLeftEdge ? r.left : r.right;
      const SInt16 inward = edge == kLeftEdge ? 1 : -1;
      out.push_back({h, r.top, h, r.bottom});
      // Stops before count, so a vertical edge has no tick at its bottom end, while the horizontal
      // edges include the tick at count.
      for (SInt32 i = 0; i < count; ++i) {
        const auto v = SInt16(std::trunc(r.top + i * height / count));
        out.push_back({h, v, SInt16(h + inward * length(i)), v});
      }
      break;
    }
    case kTopEdge: {
      out.push_back({r.left, r.top, r.right, r.top});
      const double p = width / count;
      // Too close to tell apart: only every s-th, so that they stand about 2 pixels apart.
      SInt32 step = 1;
      // With 100 divisions over 60 pixels p is 0.6, and 200 / 60 + 0.5 truncates to a step of 3,
      // or 1.8 pixels. Length still goes by i, so only ticks 0, 30, 60 and 90 are long then. The
      // width test keeps the division below from a zero divisor.
      if (p < 2.0 && width > 0)
        step = std::max<SInt32>(1, SInt32(std::trunc(2.0 * count / width + 0.5)));
      for (SInt32 i = 0; i <= count; i += step) {
        const auto h = SInt16(std::trunc(r.left + i * p + 0.5));
        out.push_back({h, r.top, h, SInt16(r.top + length(i))});
      }
      break;
    }
    default: {
      // The base line ends 2 pixels short of the right side, and the ticks are spread over width -
      // 2 to match, which puts the last one at r.right - 2.
      out.push_back({r.left, r.bottom, SInt16(r.right - 2), r.bottom});
      for (SInt32 i = 0; i <= count; ++i) {
        const auto h = SInt16(std::trunc(r.left + i * (width - 2) / count));
        out.push_back({h, r.bottom, h, SInt16(r.bottom - length(i))});
      }
      break;
    }
  }
  return out;
}

void TicksPane::DrawSelf() {
  // Drawn offscreen and copied: a window's port takes no QuickDraw lines of its own.
  const Rect frame = GetFrameRect();
  StDrawOffscreen offscreen(frame);
  EraseRect(&frame);
  PenNormal();
  const RGBColor black{0, 0, 0};
  RGBForeColor(&black);
  for (const Line& line : Lines(frame, mEdge)) {
    MoveTo(line.h0, line.v0);
    MacLineTo(line.h1, line.v1);
  }
}

void RegisterTicksPaneClass() {
  URegistrar::RegisterPaneClass(TicksPane::class_ID,
                                [](const SViewRecord& r, const SViewContext& c) -> LPane* {
                                  return new TicksPane(r.PaneInfo(c.superView), r.value);
                                });
}
