/*
 * Routes the host's click, drag and draw events to the two scrubber buttons or to the path
 * overlay. A click stores the four path points in a host handle and puts the button's id and that
 * handle into continue_refcon, the only link between the press and the later drag events. The drag
 * then polls the mouse, recomputes the points from the stored ones and writes them into the
 * parameters, and its last step disposes of the handle. Draw events in composition and layer
 * windows instead map the curve through the host's layer-to-comp callback and plot it as short
 * lines. Drawing and key reads go through the PathControlPlatform passed in.
 */
#include "plugins/single/DUZORIRA/PathControls.h"

#include "plugins/frame/ControlEvents.h"
#include "plugins/frame/ToolboxGlue.h"
#include "plugins/single/textengine/TextRenderer.h"

#include <cmath>
#include <cstring>

namespace motiontext {

using frame::InEffectControl;

namespace {

// The order of ScrubberDragState::points: entry p owns points[2 * p] and points[2 * p + 1]. Click
// and drag both index this way, so a changed order has to suit both. DrawPathOverlay needs curve
// order and keeps its own list.
constexpr int kPathParams[4] = {kPoint1Param, kHandle1Param, kPoint2Param, kHandle2Param};

// Views the memory from x_value on as an x, y pair. It returns a reference, so an assignment to
// the result changes the parameter itself.
PF_FixedPoint& PointParam(PF_ParamList params, int index) {
  return *reinterpret_cast<PF_FixedPoint*>(&params[index]->u.td.x_value);
}

PF_ContextRecord* Context(const PF_EventExtra* event) {
  return event->contextH && *event->contextH ? *event->contextH : nullptr;
}

// *dc is cleared first, so it is null when the event has no context record.
PF_Err DeviceContext(PF_InData* in_data, const PF_EventExtra* event, void** dc) {
  *dc = nullptr;
  const PF_ContextRecord* c = Context(event);
  if (!c) return PF_Err_BAD_CALLBACK_PARAM;
  return in_data->utils->get_event_platform_data(in_data->effect_ref, c->cgrafptr,
                                                 PF_EventPlatData_CONTEXT, dc);
}

ScrubberBox Offset(const ScrubberBox& b, const PF_Rect& frame) {
  return ScrubberBox{b.left + frame.left, b.top + frame.top, b.right + frame.left,
                     b.bottom + frame.top};
}

void DrawPathScrubbers(PathControlPlatform& platform, PF_InData* in_data, PF_EventExtra* event) {
  void* dc;
  if (DeviceContext(in_data, event, &dc) || !dc) return;
  const PF_Rect& frame = event->effect_win.current_frame;
  const intptr_t which = event->u.do_click.continue_refcon[0];
  ScrubberBox active{};
  // The button is shown inverted only while a press or drag is under way; on a draw event the
  // refcon value is ignored.
  const bool inverted =
      event->e_type != PF_Event_DRAW && (which == kScrubMove || which == kScrubScale);
  if (inverted) active = Offset(which == kScrubMove ? kMoveBox : kScaleBox, frame);
  platform.DrawScrubbers(dc, frame, inverted ? &active : nullptr);
}

PF_Err ShowReadout(PathControlPlatform& platform, PF_InData* in_data, PF_EventExtra* event,
                   int32_t offset, const char* format1, double v1, const char* format2, double v2) {
  void* dc;
  if (PF_Err err = DeviceContext(in_data, event, &dc)) return err;
  const PF_Rect& frame = event->effect_win.current_frame;
  // A control too narrow to reach the read-out is no error, and the drag still changes the points.
  if (frame.right < frame.left + offset) return PF_Err_NONE;
  // The read-out is 110 pixels wide, cut at the frame's right edge: with a frame from 0 to 214 and
  // offset 110 it spans 110 to 214, not 220.
  const int32_t right =
      frame.right < frame.left + offset + 110 ? frame.right : frame.left + offset + 110;
  const ScrubberBox rect{frame.left + offset, frame.top, right, frame.bottom};
  char line1[64], line2[64];
  in_data->utils->ansi.sprintf(line1, format1, v1);
  in_data->utils->ansi.sprintf(line2, format2, v2);
  platform.Readout(dc, rect, rect.left + 18, frame.top + 20, frame.top + 35, line1, line2);
  return PF_Err_NONE;
}

// Both slots are zeroed, so a later drag event finds no handle and does nothing.
void EndDrag(PF_InData* in_data, PF_EventExtra* event) {
  intptr_t* refcon = event->u.do_click.continue_refcon;
  refcon[0] = 0;
  if (PF_Handle h = reinterpret_cast<PF_Handle>(refcon[1])) in_data->utils->host_dispose_handle(h);
  refcon[1] = 0;
}

// One drag step. The new points are always computed from the press position and the press-time
// points, never from the previous step, so rounding does not build up and returning the mouse to
// the press position undoes the change. With the mouse outside the control nothing is written, but
// a last step still ends the drag.
PF_Err ApplyPathScrubberDrag(PathControlPlatform& platform, PF_InData* in_data, PF_ParamList params,
                             PF_EventExtra* event) {
  PF_DoClickEventInfo& click = event->u.do_click;
  auto handle = reinterpret_cast<PF_Handle>(click.continue_refcon[1]);
  // ClickScrubber leaves this slot at 0 when it could not allocate or lock the handle.
  if (!handle) return PF_Err_NONE;
  PF_Err err = PF_Err_NONE;
  if (InEffectControl(event)) {
    auto* state = static_cast<ScrubberDragState*>(in_data->utils->host_lock_handle(handle));
    const int32_t dh = click.screen_point.h - state->pressH,
                  dv = click.screen_point.v - state->pressV;
    const int32_t mods = click.modifiers;
    PF_Fixed points[8];
    if (click.continue_refcon[0] == kScrubMove) {
      int32_t dx, dy;
      frame::ScrubMoveDelta(dh, dv, mods, &dx, &dy);
      for (int i = 0; i < 8; i += 2) {
        // Multiplying by 256 makes dx count in 256ths of a unit: a dx of 256 adds 65536, which is
        // 1.0 in 16.16.
        points[i] = PF_Fixed(state->points[i] + double(dx) * 256);
        points[i + 1] = PF_Fixed(state->points[i + 1] + double(dy) * 256);
      }
      err = ShowReadout(platform, in_data, event, 0, "Delta x : %.1f",
                        (points[0] - state->points[0]) / 65536.0, "Delta y : %.1f",
                        (points[1] - state->points[1]) / 65536.0);
    } else {
      // 256 pixels right doubles the width, 256 up the height; through 0 into mirror images.
      double rx = dh * 256, ry = -dv * 256;
      // Shift makes both scales equal to the larger signed value: dh = 10 and dv = 20 give 2560
      // and -5120, so both become 2560.
      if (mods & PF_Mod_SHIFT_KEY) rx = ry = rx > ry ? rx : ry;
      const double sx = rx / 65536 + 1, sy = ry / 65536 + 1;
      state->scaleX = sx, state->scaleY = sy;
      // The centre is the mean of all four points, handles included, and it stays put while they
      // scale around it.
      const double cx =
          (state->points[0] + state->points[2] + state->points[4] + state->points[6]) / 4;
      const double cy =
          (state->points[1] + state->points[3] + state->points[5] + state->points[7]) / 4;
      for (int i = 0; i < 8; i += 2) {
        points[i] = PF_Fixed(cx + sx * (state->points[i] - cx));
        points[i + 1] = PF_Fixed(cy + sy * (state->points[i + 1] - cy));
      }
      err = ShowReadout(platform, in_data, event, 110, "Scale x : %.2f %%", sx * 100,
                        "Scale y : %.2f %%", sy * 100);
    }
    // state points into the locked handle and is not used past here; the loop below works from the
    // local copy in points.
    in_data->utils->host_unlock_handle(handle);
    // Each step writes the values, but only the last one, or one with Alt down, flags them as
    // changed for the host. Alt alone does not free the handle; that takes last_time.
    const bool final = click.last_time || (mods & PF_Mod_OPTION_KEY);
    for (int p = 0; p < 4; ++p) {
      PointParam(params, kPathParams[p]) = PF_FixedPoint{points[2 * p], points[2 * p + 1]};
      if (final) params[kPathParams[p]]->uu.change_flags |= PF_ChangeFlag_CHANGED_VALUE;
    }
    event->evt_out_flags |= PF_EO_HANDLED_EVENT;
  }
  // Outside the InEffectControl test, so that releasing the button elsewhere still frees the
  // handle.
  if (click.last_time) EndDrag(in_data, event);
  return err;
}

// Runs the whole drag inside one event: it polls until the button goes up or Alt is pressed,
// applies each movement, then makes a final step with last_time set. An event that already has Alt
// down or is the last one gets a single step without polling.
PF_Err TrackPathScrubberDrag(PathControlPlatform& platform, PF_InData* in_data, PF_ParamList params,
                             PF_EventExtra* event) {
  PF_DoClickEventInfo& click = event->u.do_click;
  if ((click.modifiers & PF_Mod_OPTION_KEY) || click.last_time)
    return ApplyPathScrubberDrag(platform, in_data, params, event);
  const PF_ContextRecord* c = Context(event);
  bool tracking = true;
  while (tracking && frame::GlueStillDown()) {
    int32_t packed = 0;
    if (PF_Err err = in_data->utils->get_event_platform_data(
            in_data->effect_ref, c ? c->cgrafptr : nullptr, PF_EventPlatData_MOUSE, &packed))
      return err;
    // Horizontal in the high 16 bits, vertical in the low 16 bits.
    const int16_t h = int16_t(uint32_t(packed) >> 16), v = int16_t(uint32_t(packed) & 0xFFFF);
    bool moved = false;
    // Steps run only when the mouse has moved. A modifier pressed while it rests takes effect at
    // the next movement or in the final step.
    if (h != click.screen_point.h || v != click.screen_point.v) {
      click.screen_point.h = h, click.screen_point.v = v;
      moved = true;
    }
    const ScrubberKeys keys = platform.Keys();
    // The modifiers are rebuilt on each pass, because ApplyPathScrubberDrag reads them from the
    // click record and those of the original event would go stale during the loop.
    click.modifiers = (keys.alt ? PF_Mod_OPTION_KEY : 0) |
                      (keys.ctrl ? PF_Mod_MAC_CONTROL_KEY : 0) |
                      (keys.shift ? PF_Mod_SHIFT_KEY : 0);
    tracking = !keys.alt;
    if (tracking && moved) ApplyPathScrubberDrag(platform, in_data, params, event);
  }
  // Makes the final step flag the parameters as changed and dispose of the handle.
  click.last_time = 1;
  return ApplyPathScrubberDrag(platform, in_data, params, event);
}

void ClickScrubber(PathControlPlatform& platform, PF_InData* in_data, PF_ParamList params,
                   PF_EventExtra* event) {
  if (!InEffectControl(event)) return;
  PF_DoClickEventInfo& click = event->u.do_click;
  const PF_Rect& frame = event->effect_win.current_frame;
  // The hit test works in control coordinates, so the frame's corner is taken off the window
  // position first.
  const int32_t which =
      HitScrubber(click.screen_point.h - frame.left, click.screen_point.v - frame.top);
  if (which == kScrubNone) return;
  // A click with this modifier is reported as handled but starts no drag.
  if (click.modifiers & PF_Mod_CMD_CTRL_KEY) {
    event->evt_out_flags |= PF_EO_HANDLED_EVENT;
    return;
  }
  ScrubberDragState state{};
  state.pressV = click.screen_point.v, state.pressH = click.screen_point.h;
  state.scaleX = state.scaleY = 1.0;
  for (int p = 0; p < 4; ++p) {
    state.points[2 * p] = PointParam(params, kPathParams[p]).x;
    state.points[2 * p + 1] = PointParam(params, kPathParams[p]).y;
  }
  // Asks the host to follow this click with drag events, which carry the refcon values set below.
  click.send_drag = 1;
  click.continue_refcon[0] = which;
  click.continue_refcon[1] = 0;
  // The handle is stored only once it is filled. If allocation or locking fails, the button still
  // inverts, but the drag moves nothing.
  if (PF_Handle h = in_data->utils->host_new_handle(sizeof state)) {
    if (void* bytes = in_data->utils->host_lock_handle(h)) {
      std::memcpy(bytes, &state, sizeof state);
      in_data->utils->host_unlock_handle(h);
      click.continue_refcon[1] = reinterpret_cast<intptr_t>(h);
    } else {
      in_data->utils->host_dispose_handle(h);
    }
  }
  // Has to follow the refcon assignment, since DrawPathScrubbers picks the button to invert from
  // it.
  DrawPathScrubbers(platform, in_data, event);
  event->evt_out_flags |= PF_EO_HANDLED_EVENT;
}

void ScrubberEvent(PathControlPlatform& platform, PF_InData* in_data, PF_ParamList params,
                   PF_EventExtra* event) {
  switch (event->e_type) {
    case PF_Event_DO_CLICK:
      ClickScrubber(platform, in_data, params, event);
      break;
    case PF_Event_DRAG:
      TrackPathScrubberDrag(platform, in_data, params, event);
      break;
    case PF_Event_DRAW:
      if (InEffectControl(event)) DrawPathScrubbers(platform, in_data, event);
      break;
    default:
      break;
  }
}

// Layer pixels to window pixels through the affine map of the view.
struct PathMatrix {
  double m00, m01, m10, m11, m20, m21;
};

void PlotPathPoint(PathControlPlatform& platform, const PathMatrix& m, text::Vec2 p, bool move) {
  // Adding 0.5 before the cast rounds non-negative positions to the nearest pixel: 10.4 gives 10
  // and 10.5 gives 11.
  const int32_t x = int32_t(p.x * m.m00 + p.y * m.m10 + m.m20 + 0.5);
  const int32_t y = int32_t(p.x * m.m01 + p.y * m.m11 + m.m21 + 0.5);
  if (move)
    platform.PathMoveTo(x, y);
  else
    platform.PathLineTo(x, y);
}

void DrawPathOverlay(PathControlPlatform& platform, PF_InData* in_data, PF_ParamList params,
                     PF_EventExtra* event) {
  text::Vec2 p[4];
  // Curve order, with both handles between the end points, as the Bezier evaluation needs; this is
  // not the parameter order.
  const int order[4] = {kPoint1Param, kHandle1Param, kHandle2Param, kPoint2Param};
  for (int i = 0; i < 4; ++i) {
    const PF_FixedPoint v = PointParam(params, order[i]);
    p[i] = text::Vec2{float(v.x) / 65536.0f, float(v.y) / 65536.0f};
  }
  // sqrt rounds exactly on every build; hypot need not.
  auto side = [](text::Vec2 a, text::Vec2 b) {
    const float dx = b.x - a.x, dy = b.y - a.y;
    return std::sqrt(dx * dx + dy * dy);
  };
  // The length of the control polygon is never less than that of the curve, so it serves as a
  // cheap upper estimate for the step count.
  const float length = side(p[0], p[1]) + side(p[1], p[2]) + side(p[2], p[3]);
  // The origin and one-pixel steps along x and y are enough to recover an affine map. If they land
  // on (10, 20), (12, 20) and (10, 22), the scale is 2 and the offset (10, 20). Without the
  // callback they stay as they are and give the identity.
  PF_FixedPoint corners[3] = {{0, 0}, {65536, 0}, {0, 65536}};
  for (PF_FixedPoint& c : corners) {
    if (event->cbs.layer_to_comp)
      event->cbs.layer_to_comp(event->cbs.refcon, event->contextH, in_data->current_time,
                               int32_t(in_data->time_scale), &c);
  }
  const PathMatrix m{(corners[1].x - corners[0].x) / 65536.0,
                     (corners[1].y - corners[0].y) / 65536.0,
                     (corners[2].x - corners[0].x) / 65536.0,
                     (corners[2].y - corners[0].y) / 65536.0,
                     corners[0].x / 65536.0,
                     corners[0].y / 65536.0};
  void* dc;
  if (DeviceContext(in_data, event, &dc)) dc = nullptr;
  const PF_Pixel color = params[kTextColorParam]->u.cd.value;
  // Multiplying by 257 spreads a byte over the full 16-bit range: 255 becomes 65535.
  platform.BeginPath(dc, uint16_t(color.red * 257), uint16_t(color.green * 257),
                     uint16_t(color.blue * 257));
  // Calls EndPath on leaving the function, so the previous pen comes back on every way out after
  // BeginPath.
  struct Restore {
    PathControlPlatform& p;
    ~Restore() { p.EndPath(); }
  } restore{platform};
  PlotPathPoint(platform, m, p[0], true);
  // One segment per two layer pixels of estimated length: 100 gives 50 segments, 49 from the loop
  // and one from the last call. Zero length gives n = 0, so the loop and its division by n are
  // skipped.
  const int32_t n = int32_t(std::ceil(length * 0.5f));
  for (int32_t i = 1; i < n; ++i)
    PlotPathPoint(platform, m, text::BezierPoint(p, float(i) / float(n)), false);
  // The end point is plotted directly, so the line ends on it without evaluation error.
  PlotPathPoint(platform, m, p[3], false);
}

}  // namespace

// The right and bottom edges are outside: x = 104 hits Move, x = 105 to 113 hits nothing, and x =
// 114 starts Scale.
int32_t HitScrubber(int32_t x, int32_t y) {
  auto inside = [&](const ScrubberBox& b) {
    return x >= b.left && x < b.right && y >= b.top && y < b.bottom;
  };
  if (inside(kMoveBox)) return kScrubMove;
  if (inside(kScaleBox)) return kScrubScale;
  return kScrubNone;
}

// Errors from the drag and from drawing are dropped here, so the host sees success whatever
// happens.
PF_Err HandleMotionTextEvent(PF_InData* in_data, PF_OutData*, PF_ParamList params, PF_EffectWorld*,
                             PF_EventExtra* event, PathControlPlatform& platform) {
  if (!event || !params) return PF_Err_NONE;
  switch (event->e_type) {
    case PF_Event_DO_CLICK:
    case PF_Event_DRAG:
      ScrubberEvent(platform, in_data, params, event);
      break;
    case PF_Event_DRAW: {
      const PF_ContextRecord* c = Context(event);
      // Other windows go to the scrubbers, where ScrubberEvent draws only if the event lies in the
      // effect control.
      if (c && (c->w_type == PF_Window_COMP || c->w_type == PF_Window_LAYER))
        DrawPathOverlay(platform, in_data, params, event);
      else
        ScrubberEvent(platform, in_data, params, event);
      break;
    }
    default:
      break;
  }
  return PF_Err_NONE;
}

#if !defined(_WIN32)
PathControlPlatform& SystemPathControlPlatform() {
  struct None : PathControlPlatform {
    bool DrawScrubbers(void*, const PF_Rect&, const ScrubberBox*) override { return false; }
    ScrubberKeys Keys() override { return ScrubberKeys{false, false, false}; }
    void Readout(void*, const ScrubberBox&, int32_t, int32_t, int32_t, const char*,
                 const char*) override {}
    void BeginPath(void*, uint16_t, uint16_t, uint16_t) override {}
    void PathMoveTo(int32_t, int32_t) override {}
    void PathLineTo(int32_t, int32_t) override {}
    void EndPath() override {}
  };
  static None none;
  return none;
}
#endif

}  // namespace motiontext
