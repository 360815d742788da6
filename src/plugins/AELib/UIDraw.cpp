#include "plugins/AELib/UIDraw.h"

#include "plugins/AELib/AEPlugin.h"

#include <cstring>
#include <string>

namespace aelib {

namespace {
void* DC() { return Module().event_dc; }
PF_EventExtra* Event() { return CurrentEvent(); }
// An arithmetic shift right by 16: toward minus infinity.
inline int16_t Back(PF_Fixed v) { return int16_t(v >> 16); }
}  // namespace

PF_EventExtra* CurrentEvent() { return static_cast<PF_EventExtra*>(Module().extra); }

bool InLayerView() {
  PF_EventExtra* e = Event();
  if (!e || !e->contextH || !*e->contextH) return false;
  const int32_t w = (*e->contextH)->w_type;
  return w == PF_Window_COMP || w == PF_Window_LAYER;
}

PF_FixedPoint MouseOnLayer(PF_Point* whole) {
  PF_EventExtra* e = Event();
  PF_Point p = e->u.do_click.screen_point;
  PF_FixedPoint fixed{};
  if ((*e->contextH)->w_type == PF_Window_COMP)
    ScreenToLayer(p, fixed);
  else
    ScreenToSource(p, fixed);
  if (whole) *whole = p;
  return fixed;
}

void StartDrag(intptr_t a, intptr_t b) {
  PF_EventExtra* e = Event();
  PF_DoClickEventInfo& c = e->u.do_click;
  c.continue_refcon[1] = a;
  c.continue_refcon[2] = b;
  c.continue_refcon[3] = 0;
  c.send_drag = 1;
  e->evt_out_flags |= PF_EO_HANDLED_EVENT;
}

void InvertMacRect(const PF_Rect& r) { platform::Rect(DC(), 0, r); }
void EraseMacRect(const PF_Rect& r) { platform::Rect(DC(), 1, r); }
void FrameMacRect(const PF_Rect& r) { platform::Rect(DC(), 2, r); }

int32_t PointInMacRect(PF_Point p, const PF_Rect& r) {
  return p.h >= r.left && p.h < r.right && p.v >= r.top && p.v < r.bottom ? 1 : 0;
}

PF_Rect OffsetMacRect(PF_Rect r, int16_t dh, int16_t dv) {
  r.left = int16_t(r.left + dh), r.right = int16_t(r.right + dh);
  r.top = int16_t(r.top + dv), r.bottom = int16_t(r.bottom + dv);
  return r;
}

void InsetMacRect(PF_Rect& r, int16_t dh, int16_t dv) {
  r.left = int16_t(r.left + dh), r.right = int16_t(r.right - dh);
  r.top = int16_t(r.top + dv), r.bottom = int16_t(r.bottom - dv);
}

void MoveToPoint(int16_t x, int16_t y) { platform::Line(DC(), false, x, y); }
void LineToPoint(int16_t x, int16_t y) { platform::Line(DC(), true, x, y); }
void SetDrawMode(int32_t mode) { platform::DrawMode(DC(), mode); }
void DrawFilledCircle(const PF_Rect& r) { platform::Ellipse(DC(), r, true); }
void DrawHollowCircle(const PF_Rect& r) { platform::Ellipse(DC(), r, false); }
void SetDottedPen(bool dotted) { platform::DottedPen(DC(), dotted); }

void DrawTopicHeader(const PF_ParamDef& def) {
  const std::string text = std::string(" ") + def.name + " ";
  platform::TopicHeader(DC(), Event()->effect_win.current_frame, def.name[0] ? text.c_str() : "");
}

void LayerToScreen(PF_Point& p) {
  PF_EventExtra* e = Event();
  PF_FixedPoint f{PF_Fixed(int32_t(p.h) << 16), PF_Fixed(int32_t(p.v) << 16)};
  e->cbs.layer_to_comp(e->cbs.refcon, e->contextH, InData()->current_time,
                       int32_t(InData()->time_scale), &f);
  e->cbs.source_to_frame(e->cbs.refcon, e->contextH, &f);
  p.h = Back(f.x);
  p.v = Back(f.y);
}

void ScreenToSource(PF_Point& p, PF_FixedPoint& fixed) {
  PF_EventExtra* e = Event();
  fixed = PF_FixedPoint{PF_Fixed(int32_t(p.h) << 16), PF_Fixed(int32_t(p.v) << 16)};
  e->cbs.frame_to_source(e->cbs.refcon, e->contextH, &fixed);
  p.h = Back(fixed.x);
  p.v = Back(fixed.y);
}

void ScreenToLayer(PF_Point& p, PF_FixedPoint& fixed) {
  PF_EventExtra* e = Event();
  fixed = PF_FixedPoint{PF_Fixed(int32_t(p.h) << 16), PF_Fixed(int32_t(p.v) << 16)};
  e->cbs.frame_to_source(e->cbs.refcon, e->contextH, &fixed);
  e->cbs.comp_to_layer(e->cbs.refcon, e->contextH, InData()->current_time,
                       int32_t(InData()->time_scale), &fixed);
  p.h = Back(fixed.x);
  p.v = Back(fixed.y);
}

void DrawLayerLine(const Point2D& a, const Point2D& b) {
  PF_Point p{int16_t(int32_t(a.y)), int16_t(int32_t(a.x))},
      q{int16_t(int32_t(b.y)), int16_t(int32_t(b.x))};
  LayerToScreen(p);
  LayerToScreen(q);
  MoveToPoint(p.h, p.v);
  LineToPoint(q.h, q.v);
}

void DrawLayerLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  DrawLayerLine(Point2D{double(x1 / 65536), double(y1 / 65536)},
                Point2D{double(x2 / 65536), double(y2 / 65536)});
}

void DrawLayerCircle(const Point2D& c, double r) {
  PF_Point topLeft{int16_t(int32_t(c.y - r)), int16_t(int32_t(c.x - r))};
  PF_Point bottomRight{int16_t(int32_t(c.y + r)), int16_t(int32_t(c.x + r))};
  LayerToScreen(topLeft);
  LayerToScreen(bottomRight);
  DrawFilledCircle(
      PF_Rect{topLeft.v, topLeft.h, int16_t(bottomRight.v + 1), int16_t(bottomRight.h + 1)});
}

void ShowInfoText(const char* text) {
  PF_EventExtra* e = Event();
  e->cbs.info_draw_text(e->cbs.refcon, text, "");
}

int32_t CustomColors::SetColor(uint32_t c) {
  result = c;
  for (int32_t k = 0; k < 16; ++k)
    if (colours[k] == c) return k;
  for (int32_t k = 0; k < 16; ++k)
    if (colours[k] == 0) {
      colours[k] = c;
      return k;
    }
  return 16;
}

}  // namespace aelib
