// What the effects' custom parameter UI draws with: routines over the device context of the event
// being handled (AcquireEventDC), rectangles and points in the interface's 16-bit layout; the
// routines that draw in layer coordinates through the event's callbacks; the colour dialog's
// custom colours. Drawing reports nothing: a failing platform call leaves the drawing incomplete.
#pragma once

#include "platform/pfsdk/PFInterface.h"
#include "plugins/AELib/Point2D.h"

#include <cstdint>

namespace aelib {

void InvertMacRect(const PF_Rect& r);
void EraseMacRect(const PF_Rect& r);
void FrameMacRect(const PF_Rect& r);
// The platform's rule: right and bottom edges outside.
int32_t PointInMacRect(PF_Point p, const PF_Rect& r);
PF_Rect OffsetMacRect(PF_Rect r, int16_t dh, int16_t dv);
void InsetMacRect(PF_Rect& r, int16_t dh, int16_t dv);
void MoveToPoint(int16_t x, int16_t y);
void LineToPoint(int16_t x, int16_t y);
void SetDrawMode(int32_t mode);
void DrawFilledCircle(const PF_Rect& r);
void DrawHollowCircle(const PF_Rect& r);
// Lines drawn from now on with a dotted 1-pixel pen on a transparent background, or again with
// the pen before.
void SetDottedPen(bool dotted);
// The header row of a topic parameter: a line with its name in the middle.
void DrawTopicHeader(const PF_ParamDef& def);

// Layer coordinates to the window's, through the event's callbacks (16.16 on the way, shifted
// back with the shift rounding toward minus infinity).
void LayerToScreen(PF_Point& p);
void ScreenToSource(PF_Point& p, PF_FixedPoint& fixed);
void ScreenToLayer(PF_Point& p, PF_FixedPoint& fixed);
void DrawLayerLine(const Point2D& a, const Point2D& b);
void DrawLayerLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
void DrawLayerCircle(const Point2D& centre, double r);
void ShowInfoText(const char* text);

// The event being handled.
PF_EventExtra* CurrentEvent();
// The event's window is a composition's or a layer's, the ones an overlay is drawn and dragged in.
bool InLayerView();
// The click's point in layer pixels (16.16): through the composition in its window, the source
// in the layer's; `whole` gets it in whole pixels.
PF_FixedPoint MouseOnLayer(PF_Point* whole = nullptr);
// A click that starts a drag from (a, b), kept in the click's refcon 1 and 2; no overlay is drawn
// by the drag yet (refcon 3).
void StartDrag(intptr_t a, intptr_t b);
// A drag step's start: the overlay the step before drew is removed where this one may draw;
// true where it may.
template <typename Overlay>
bool RemoveDragOverlay(const Overlay& drawAgain) {
  PF_EventExtra* e = CurrentEvent();
  const bool mayDraw = (e->evt_in_flags & PF_EI_DONT_DRAW) == 0;
  if (e->u.do_click.continue_refcon[3] && mayDraw) drawAgain();
  return mayDraw;
}
// A drag step's end: the overlay drawn where the step may draw and the drag kept on from (a, b);
// on the last step the overlay is drawn once more (inverted, that removes it) and the drag ends.
template <typename Overlay>
void ContinueDrag(bool mayDraw, intptr_t a, intptr_t b, const Overlay& draw) {
  PF_DoClickEventInfo& c = CurrentEvent()->u.do_click;
  if (mayDraw) draw();
  c.continue_refcon[1] = a;
  c.continue_refcon[2] = b;
  c.continue_refcon[3] = 1;
  c.send_drag = 1;
  if (c.last_time) {
    c.send_drag = 0;
    if (mayDraw) draw();
  }
}

// The colour dialog's custom colours: 16 slots, 0 when free.
struct CustomColors {
  uint32_t result = 0;
  uint32_t colours[16] = {};
  // The colour's slot, storing it in the first free one when it is new; 16 when none is free.
  int32_t SetColor(uint32_t c);
};

// The platform's side (UIDraw_win32.cpp; UIDraw_host.cpp draws nothing).
namespace platform {
void Rect(void* dc, int32_t what, const PF_Rect& r);  // 0 invert, 1 erase, 2 frame
void Line(void* dc, bool draw, int16_t x, int16_t y);
void DrawMode(void* dc, int32_t mode);
void Ellipse(void* dc, const PF_Rect& r, bool filled);
void DottedPen(void* dc, bool dotted);
void TopicHeader(void* dc, const PF_Rect& row, const char* text);
// The text's width in the context's font; 6 pixels a character without a context.
int32_t TextWidth(void* dc, const char* text);
}  // namespace platform

}  // namespace aelib
