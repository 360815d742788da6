// The GDI shapes the timeline's rows are drawn with: fills, text, icons, keys, the lines
// between them, locks, switches, stopwatches, boxes and buttons.
#pragma once

#include "timeline/TimelineWindowImpl_win32.h"

namespace {

inline void Fill(HDC dc, int left, int top, int right, int bottom, COLORREF color) {
  RECT r{left, top, right, bottom};
  HBRUSH brush = CreateSolidBrush(color);
  FillRect(dc, &r, brush);
  DeleteObject(brush);
}

inline void Text(HDC dc, int x, int y, const std::string& text, COLORREF color,
                 UINT align = TA_LEFT) {
  SetTextColor(dc, color);
  SetTextAlign(dc, align | TA_TOP);
  TextOutA(dc, x, y, text.c_str(), int(text.size()));
}

// A colour icon ('cicn') of id at left, top, drawn through its mask; nothing when it is missing.
inline void ColourIcon(HDC dc, int left, int top, SInt16 id) {
  CIconHandle icon = GetCIcon(id);
  if (icon == nullptr) return;
  const CIcon header = **icon;
  const auto* pixels = reinterpret_cast<const UInt8*>(*icon + 1);
  const UInt8* mask = pixels + size_t(header.width) * size_t(header.height) * 4;
  const int maskRow = (header.width + 7) / 8;
  for (int y = 0; y < header.height; ++y)
    for (int x = 0; x < header.width; ++x) {
      if (header.hasMask && (mask[y * maskRow + x / 8] & (0x80 >> (x % 8))) == 0) continue;
      const UInt8* p = pixels + (size_t(y) * header.width + x) * 4;  // B, G, R, A
      SetPixelV(dc, left + x, top + y, RGB(p[2], p[1], p[0]));
    }
  DisposeCIcon(icon);
}

inline void Diamond(HDC dc, int x, int y, int r, COLORREF color) {
  HBRUSH brush = CreateSolidBrush(color);
  HPEN pen = CreatePen(PS_SOLID, 1, color);
  HGDIOBJ oldBrush = SelectObject(dc, brush), oldPen = SelectObject(dc, pen);
  POINT points[] = {{x, y - r}, {x + r, y}, {x, y + r}, {x - r, y}};
  Polygon(dc, points, 4);
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
  DeleteObject(brush);
  DeleteObject(pen);
}

// A line between keys on row y in its style: solid (linear), 3 on 1 off (hold), a zigzag of
// 2-pixel rises and falls (eased).
inline void Segment(HDC dc, int x0, int x1, int y, CParameterItem::SegmentStyle style,
                    COLORREF color) {
  if (style == CParameterItem::kHoldSegment) {
    for (int x = x0; x < x1; ++x)
      if ((x & 3) != 3) Fill(dc, x, y, x + 1, y + 1, color);
    return;
  }
  if (style != CParameterItem::kEasedSegment) {
    Fill(dc, x0, y, x1, y + 1, color);
    return;
  }
  HPEN pen = CreatePen(PS_SOLID, 1, color);
  HGDIOBJ old = SelectObject(dc, pen);
  const int end = x1 - 3;
  for (int x = x0 + 3; x < end; x += 8) {
    MoveToEx(dc, x - 1, y + 1, nullptr);
    LineTo(dc, x + 3, y - 1);
    if (x + 4 >= end) break;
    MoveToEx(dc, x + 4, y - 1, nullptr);
    LineTo(dc, x + 8, y + 1);
  }
  SelectObject(dc, old);
  DeleteObject(pen);
}

// A padlock in r: its body filled and the shackle closed while locked, the body framed and the
// shackle lifted open else.
inline void Padlock(HDC dc, const RECT& r, bool locked, bool enabled) {
  const COLORREF ink = enabled ? RGB(50, 50, 50) : RGB(0x99, 0x99, 0x99);
  const int l = int(r.left), t = int(r.top) + (locked ? 0 : -1);
  // The shackle: two legs and the bar over them; open, the right leg stops short.
  Fill(dc, l + 3, t + 1, l + 8, t + 2, ink);
  Fill(dc, l + 3, t + 1, l + 4, t + 5, ink);
  Fill(dc, l + 7, t + 1, l + 8, t + (locked ? 5 : 3), ink);
  const int bodyTop = int(r.top) + 5;
  if (locked) {
    Fill(dc, l + 1, bodyTop, l + 10, bodyTop + 6, ink);
    return;
  }
  Fill(dc, l + 1, bodyTop, l + 10, bodyTop + 1, ink);
  Fill(dc, l + 1, bodyTop + 5, l + 10, bodyTop + 6, ink);
  Fill(dc, l + 1, bodyTop, l + 2, bodyTop + 6, ink);
  Fill(dc, l + 9, bodyTop, l + 10, bodyTop + 6, ink);
}

// A stopwatch: a round face with its crown and hand; filled while on.
// A layer row's switch in its 15-pixel box: the eye and the paint brush show only while on; the
// three render switches show both states (a greyed one while the composition overrides it).
inline void LayerSwitchGlyph(HDC dc, int l, int t, CLayerItem::Switch which, bool on,
                             bool enabled) {
  const COLORREF ink = enabled ? RGB(40, 40, 40) : RGB(0x99, 0x99, 0x99);
  const COLORREF lit = enabled ? RGB(0x1D, 0x9A, 0xB5) : RGB(0xAA, 0xAA, 0xAA);
  switch (which) {
    case CLayerItem::kVisibilitySwitch: {
      if (!on) return;
      // The eye: its outline as two arcs meeting at the corners, the iris and the pupil.
      for (int x = 1; x < 14; ++x) {
        const int d = x < 7 ? x : 14 - x;
        const int lift = d >= 4 ? 3 : d - 1 + (d > 1);
        Fill(dc, l + x, t + 7 - lift, l + x + 1, t + 8 - lift, ink);
        Fill(dc, l + x, t + 7 + lift, l + x + 1, t + 8 + lift, ink);
      }
      Fill(dc, l + 5, t + 5, l + 10, t + 10, lit);
      Fill(dc, l + 6, t + 6, l + 9, t + 9, RGB(0, 0, 0));
      return;
    }
    case CLayerItem::kPaintSwitch:
      if (!on) return;
      // A brush: the handle going up to the right, the tip at the bottom left.
      for (int i = 0; i < 7; ++i) Fill(dc, l + 7 + i, t + 7 - i, l + 9 + i, t + 8 - i, ink);
      Fill(dc, l + 3, t + 9, l + 8, t + 13, lit);
      Fill(dc, l + 2, t + 12, l + 4, t + 14, lit);
      return;
    case CLayerItem::kFrameBlendSwitch:
      // Two frames overlapping; blended, the overlap is filled.
      Fill(dc, l + 2, t + 3, l + 10, t + 4, ink);
      Fill(dc, l + 2, t + 3, l + 3, t + 10, ink);
      Fill(dc, l + 5, t + 11, l + 13, t + 12, ink);
      Fill(dc, l + 12, t + 6, l + 13, t + 12, ink);
      if (on) Fill(dc, l + 5, t + 6, l + 10, t + 10, lit);
      return;
    case CLayerItem::kMotionBlurSwitch:
      // A ball; blurred, trails behind it.
      Fill(dc, l + 8, t + 5, l + 13, t + 10, ink);
      if (on) {
        Fill(dc, l + 2, t + 5, l + 7, t + 6, lit);
        Fill(dc, l + 1, t + 7, l + 7, t + 8, lit);
        Fill(dc, l + 2, t + 9, l + 7, t + 10, lit);
      }
      return;
    case CLayerItem::kQualitySwitch:
      // A diagonal edge: stepped in low quality, smooth in high.
      for (int i = 0; i < 11; ++i) {
        const int y = on ? 12 - i : 12 - (i / 3) * 3;
        Fill(dc, l + 2 + i, t + y, l + 3 + i, t + y + 1, on ? lit : ink);
      }
      return;
    case CLayerItem::kSwitchCount:
      return;
  }
}

inline void Stopwatch(HDC dc, int left, int top, bool on, bool enabled) {
  const int size = TimelineWindow::kStopwatchSize;
  const COLORREF ink = enabled ? RGB(40, 40, 40) : RGB(0x99, 0x99, 0x99);
  HPEN pen = CreatePen(PS_SOLID, 1, ink);
  HBRUSH brush = CreateSolidBrush(on ? TimelineWindow::kStopwatchOnColor : RGB(255, 255, 255));
  HGDIOBJ oldPen = SelectObject(dc, pen);
  HGDIOBJ oldBrush = SelectObject(dc, brush);
  Ellipse(dc, left, top + 1, left + size, top + size + 1);
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
  DeleteObject(brush);
  DeleteObject(pen);
  const int c = left + size / 2, m = top + 1 + size / 2;
  Fill(dc, c - 1, top - 1, c + 2, top, ink);
  Fill(dc, c, m - 3, c + 1, m + 1, ink);
  Fill(dc, c, m, c + 3, m + 1, ink);
}

inline void Box(HDC dc, int left, int top, int size, bool checked, bool enabled) {
  const COLORREF frame = enabled ? RGB(60, 60, 60) : RGB(150, 150, 150);
  Fill(dc, left, top, left + size, top + size, frame);
  Fill(dc, left + 1, top + 1, left + size - 1, top + size - 1, RGB(255, 255, 255));
  if (!checked) return;
  // A check mark: down to the lower third, then up to the top right.
  HPEN pen = CreatePen(PS_SOLID, 2, frame);
  HGDIOBJ old = SelectObject(dc, pen);
  MoveToEx(dc, left + 2, top + size / 2, nullptr);
  LineTo(dc, left + size / 2 - 1, top + size - 3);
  LineTo(dc, left + size - 2, top + 2);
  SelectObject(dc, old);
  DeleteObject(pen);
}

// A popup button: frame, face, its text and the arrow at its right end.
inline void PopupButton(HDC dc, const RECT& popup, const std::string& text) {
  Fill(dc, popup.left, popup.top, popup.right, popup.bottom, kPopupFrame);
  Fill(dc, popup.left + 1, popup.top + 1, popup.right - 1, popup.bottom - 1, kPopupBack);
  const int arrowX = popup.right - 8, arrowY = (popup.top + popup.bottom) / 2 - 1;
  for (int i = 0; i < 3; ++i)
    Fill(dc, arrowX - 2 + i, arrowY + i, arrowX + 3 - i, arrowY + i + 1, RGB(0, 0, 0));
  RECT label{popup.left + 3, popup.top, popup.right - 12, popup.bottom};
  SetTextColor(dc, RGB(0, 0, 0));
  SetTextAlign(dc, TA_LEFT | TA_TOP);
  DrawTextA(dc, text.c_str(), int(text.size()), &label,
            DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
}

// A small bevelled button with its glyph: the effect row's reset, about and options.
inline void GlyphButton(HDC dc, const RECT& r, const char* glyph, bool enabled) {
  Fill(dc, r.left, r.top, r.right, r.bottom, kPopupFrame);
  Fill(dc, r.left + 1, r.top + 1, r.right - 1, r.bottom - 1, kPopupBack);
  Fill(dc, r.left + 1, r.top + 1, r.right - 1, r.top + 2, RGB(255, 255, 255));
  RECT label = r;
  SetTextColor(dc, enabled ? RGB(0, 0, 0) : RGB(0x77, 0x77, 0x77));
  DrawTextA(dc, glyph, -1, &label, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

}  // namespace
