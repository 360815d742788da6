/*
 * Paints a square at a point parameter and lets the mouse move that point, keeping a record of the
 * events on the way. EffectMain hands each command to its function: setup adds the parameter and
 * asks for composition-window events, rendering copies the input and paints, and events draw, grab
 * or move the mark. A click near the mark leaves its offset in the event's continue_refcon and
 * asks for drags; a drag reads that offset back, so it needs the click before it. The records
 * gather in one list shared by the whole process, which nothing here empties.
 */
#include "tests/effects/MarkEffect.h"

#include <cstdio>
#include <cstring>

#if defined(_WIN32)
#include <windows.h>
#endif

namespace markeffect {

std::vector<Seen>& Events() {
  static std::vector<Seen> events;
  return events;
}

namespace {

// A reference into the host's own parameter, so an assignment through it changes the value. It
// reads x_value and the field after it as one point, so y_value must follow directly.
PF_FixedPoint& Mark(PF_ParamList params) {
  return *reinterpret_cast<PF_FixedPoint*>(&params[kMarkParam]->u.td.x_value);
}

PF_Err ParamsSetup(PF_InData* in_data, PF_OutData* out_data) {
  PF_ParamDef def{};
  def.param_type = PF_Param_POINT;
  std::snprintf(def.name, sizeof def.name, "%s", "Mark");
  // Defaults are percentages of the layer in 16.16, so 50 << 16 is half way along each side.
  def.u.td.x_dephault = def.u.td.x_value = 50 << 16;
  def.u.td.y_dephault = def.u.td.y_value = 50 << 16;
  if (PF_Err err = in_data->inter.add_param(in_data->effect_ref, -1, &def)) return err;
  PF_CustomUIInfo ui{};
  ui.events = PF_CustomEFlag_COMP;
  if (PF_Err err = in_data->inter.register_ui(in_data->effect_ref, &ui)) return err;
  // Counts the input layer at index 0 too, which is why the mark is parameter 1.
  out_data->num_params = 2;
  return PF_Err_NONE;
}

PF_Err Render(PF_ParamList params, PF_EffectWorld* output) {
  const PF_EffectWorld& input = params[0]->u.ld;
  for (int32_t y = 0; y < output->height && y < input.height; ++y)
    std::memcpy(reinterpret_cast<char*>(output->data) + y * output->rowbytes,
                reinterpret_cast<const char*>(input.data) + y * input.rowbytes,
                size_t(output->width < input.width ? output->width : input.width) * 4);
  // The shift drops the fraction: a mark at x = 10.75 gives left = 7, and columns 7 to 12 turn
  // white.
  const int32_t left = (Mark(params).x >> 16) - kSquare / 2,
                top = (Mark(params).y >> 16) - kSquare / 2;
  for (int32_t y = top; y < top + kSquare; ++y)
    for (int32_t x = left; x < left + kSquare; ++x) {
      if (x < 0 || y < 0 || x >= output->width || y >= output->height) continue;
      std::memset(reinterpret_cast<char*>(output->data) + y * output->rowbytes + x * 4, 255, 4);
    }
  return PF_Err_NONE;
}

// The click record's point (port pixels) in layer pixels, 16.16.
PF_FixedPoint ClickInLayer(PF_InData* in_data, PF_EventExtra* event) {
  PF_FixedPoint p{int32_t(event->u.do_click.screen_point.h) << 16,
                  int32_t(event->u.do_click.screen_point.v) << 16};
  // Both calls convert p in place, and they undo the drawing's two conversions in reverse order:
  // port to composition, then composition to layer.
  event->cbs.frame_to_source(event->cbs.refcon, event->contextH, &p);
  event->cbs.comp_to_layer(event->cbs.refcon, event->contextH, in_data->current_time,
                           int32_t(in_data->time_scale), &p);
  return p;
}

PF_Err Event(PF_InData* in_data, PF_ParamList params, PF_EventExtra* event) {
  Seen seen{};
  seen.type = event->e_type;
  seen.windowType = event->contextH && *event->contextH ? (*event->contextH)->w_type : -1;
  seen.point = event->u.do_click.screen_point;
  seen.lastTime = event->u.do_click.last_time;
  switch (event->e_type) {
    case PF_Event_DRAW: {
      seen.update = event->u.draw.update_rect;
      // A copy: the callbacks below overwrite p, and through a reference they would move the mark
      // itself.
      PF_FixedPoint p = Mark(params);
      event->cbs.layer_to_comp(event->cbs.refcon, event->contextH, in_data->current_time,
                               int32_t(in_data->time_scale), &p);
      event->cbs.source_to_frame(event->cbs.refcon, event->contextH, &p);
      seen.frame = p;
#if defined(_WIN32)
      // A black frame round the mark, in the port's pixels.
      if (HDC dc = static_cast<HDC>((*event->contextH)->cgrafptr)) {
        // The right and bottom edges are exclusive, so -5 and +6 make 11 pixels with the mark's in
        // the middle.
        const RECT r{(p.x >> 16) - 5, (p.y >> 16) - 5, (p.x >> 16) + 6, (p.y >> 16) + 6};
        FrameRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
      }
#endif
      break;
    }
    case PF_Event_DO_CLICK: {
      const PF_FixedPoint p = ClickInLayer(in_data, event);
      const int32_t dx = Mark(params).x - p.x, dy = Mark(params).y - p.y;
      const int32_t grab = kGrab << 16;
      // A miss leaves the event unhandled and asks for no drags, but it is still recorded below.
      if (dx < -grab || dx > grab || dy < -grab || dy > grab) break;
      // The mark keeps its offset from the mouse through the drag.
      event->u.do_click.continue_refcon[0] = dx;
      event->u.do_click.continue_refcon[1] = dy;
      event->u.do_click.send_drag = 1;
      event->evt_out_flags |= PF_EO_HANDLED_EVENT;
      break;
    }
    case PF_Event_DRAG: {
      const PF_FixedPoint p = ClickInLayer(in_data, event);
      // With the mark at 50 and the press at 47 the offset is 3, so a drag to 60 puts the mark at
      // 63.
      Mark(params) = PF_FixedPoint{p.x + int32_t(event->u.do_click.continue_refcon[0]),
                                   p.y + int32_t(event->u.do_click.continue_refcon[1])};
      params[kMarkParam]->uu.change_flags |= PF_ChangeFlag_CHANGED_VALUE;
      event->evt_out_flags |= PF_EO_HANDLED_EVENT;
      break;
    }
    default:
      break;
  }
  Events().push_back(seen);
  return PF_Err_NONE;
}

}  // namespace
}  // namespace markeffect

extern "C" PF_Err PF_CALL EffectMain(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data,
                                     PF_ParamList params, PF_EffectWorld* output, void* extra) {
  switch (cmd) {
    case PF_Cmd_GLOBAL_SETUP:
      out_data->my_version = 0x80000;
      out_data->out_flags = PF_OutFlag_CUSTOM_UI | PF_OutFlag_USE_OUTPUT_EXTENT;
      return PF_Err_NONE;
    case PF_Cmd_PARAMS_SETUP:
      return markeffect::ParamsSetup(in_data, out_data);
    case PF_Cmd_RENDER:
      return markeffect::Render(params, output);
    case PF_Cmd_EVENT:
      return extra ? markeffect::Event(in_data, params, static_cast<PF_EventExtra*>(extra))
                   : PF_Err_NONE;
    default:
      return PF_Err_NONE;
  }
}
