/*
 * Draws the scrubber buttons, hit-tests clicks and turns drags into changes of the four corner
 * parameters. A click on Move or Scale stores the mode, a ScrubState handle and a read-out bitmap
 * in the event's three continue_refcon slots. The drag event then polls the mouse in its own loop,
 * and each step recomputes the corners from the values saved at the click. The last step marks the
 * parameters changed and EndDrag releases what the slots hold.
 */
#include "plugins/single/Quadwarp/Scrubbers.h"

#include "plugins/frame/ControlEvents.h"
#include "plugins/frame/OffscreenBitmap.h"
#include "plugins/frame/ToolboxGlue.h"
#include "plugins/single/Quadwarp/ScrubberPlatform.h"

#include <cstring>

namespace quadwarp {

using frame::InEffectControl;

namespace {

// Stored in continue_refcon[0]; both are nonzero because EndDrag resets that slot to 0.
enum : intptr_t { kDragMove = 1, kDragScale = 2 };
constexpr int32_t kScaleOffset = 152;  // the Scale read-out's left, from the control's left
constexpr int32_t kReadoutWidth = 110;

// What a drag keeps in its host handle.
struct ScrubState {
  // Mouse position at the click; each step's distance is measured from here, not from the
  // preceding step.
  int16_t clickV, clickH;
  double scaleX, scaleY;
  PF_Fixed corners[8];  // TL x, y, TR x, y, BL x, y, BR x, y at the click
};

// The host writes the context through the pointer; dc starts null and is returned unchanged if
// nothing is written.
void* DeviceContext(PF_InData* in_data, const PF_EventExtra* event) {
  void* dc = nullptr;
  in_data->utils->get_event_platform_data(in_data->effect_ref, (*event->contextH)->cgrafptr,
                                          PF_EventPlatData_CONTEXT, &dc);
  return dc;
}

// The picture follows the Perspective value: bitmap 1000 when it is nonzero, 1001 at zero. Without
// a bitmap nothing is drawn.
void DrawScrubbers(ScrubberPlatformSource* source, PF_InData* in_data, PF_ParamList params,
                   PF_EventExtra* event) {
  frame::OffscreenBitmap bitmap;
  if (!LoadBitmapResource(source, bitmap, params[kPerspective]->u.fd.value != 0 ? 1000 : 1001))
    return;
  const PF_Rect& frame = event->effect_win.current_frame;
  bitmap.CopyToDevice(frame.left, frame.top, DeviceContext(in_data, event));
}

// Views x_value and the field after it as one PF_FixedPoint, so x and y must be adjacent in the
// parameter. corner runs 0 to 3 in the order of kTopLeft to kBottomRight, which the corner arrays
// share.
PF_FixedPoint& CornerValue(PF_ParamList params, int corner) {
  return *reinterpret_cast<PF_FixedPoint*>(&params[kTopLeft + corner]->u.td.x_value);
}

// Does nothing without a read-out bitmap or when the offset starts beyond the control's right
// edge, so a narrow control simply drags without figures. Each format must take exactly one
// double, and its text must fit in 64 bytes.
void ShowReadout(ScrubberPlatformSource* source, PF_InData* in_data, PF_EventExtra* event,
                 int32_t offset, const char* format1, double v1, const char* format2, double v2) {
  auto* readout = reinterpret_cast<frame::OffscreenBitmap*>(event->u.do_click.continue_refcon[2]);
  const PF_Rect& frame = event->effect_win.current_frame;
  if (!readout || frame.left + offset > frame.right) return;
  char line1[64], line2[64];
  in_data->utils->ansi.sprintf(line1, format1, v1);
  in_data->utils->ansi.sprintf(line2, format2, v2);
  // Clears the preceding figures, since the text is drawn with no background of its own.
  readout->FillRect(0, 0, readout->Width(), readout->Height(), 0xFFFFFF);
  DrawReadoutText(source, *readout, line1, line2);
  readout->CopyToDevice(frame.left + offset, frame.top, DeviceContext(in_data, event));
}

// Empties each slot after releasing it, so a second call finds nothing to free.
void EndDrag(PF_InData* in_data, PF_EventExtra* event) {
  intptr_t* refcon = event->u.do_click.continue_refcon;
  refcon[0] = 0;
  if (PF_Handle h = reinterpret_cast<PF_Handle>(refcon[1])) in_data->utils->host_dispose_handle(h);
  refcon[1] = 0;
  delete reinterpret_cast<frame::OffscreenBitmap*>(refcon[2]);
  refcon[2] = 0;
}

// Applies one step of the drag. Corners are computed from the saved click values, so repeated
// steps neither accumulate rounding nor add the same movement twice. Outside the control the
// parameters keep their values.
PF_Err ApplyScrubberDrag(ScrubberPlatformSource* source, PF_InData* in_data, PF_ParamList params,
                         PF_EventExtra* event) {
  PF_DoClickEventInfo& click = event->u.do_click;
  auto handle = reinterpret_cast<PF_Handle>(click.continue_refcon[1]);
  if (!handle) return PF_Err_NONE;
  if (InEffectControl(event)) {
    auto* state = static_cast<ScrubState*>(in_data->utils->host_lock_handle(handle));
    const int32_t dh = click.screen_point.h - state->clickH,
                  dv = click.screen_point.v - state->clickV;
    const int32_t mods = click.modifiers;
    PF_Fixed corners[8];
    if (click.continue_refcon[0] == kDragMove) {
      int32_t dx, dy;
      frame::ScrubMoveDelta(dh, dv, mods, &dx, &dy);
      for (int i = 0; i < 8; i += 2) {
        // The corners are 16.16 fixed point, so a delta of 256 moves a corner by 1.0 and a delta
        // of 1 by 1/256.
        corners[i] = state->corners[i] + dx * 256;
        corners[i + 1] = state->corners[i + 1] + dy * 256;
      }
      ShowReadout(source, in_data, event, 0, "Delta x : %0.1f",
                  (corners[0] - state->corners[0]) / 65536.0, "Delta y : %0.1f",
                  (corners[1] - state->corners[1]) / 65536.0);
    } else {
      // Right and up enlarge; a pixel is 1/256.
      double sx = 1 + dh * 256 / 65536.0, sy = 1 - dv * 256 / 65536.0;
      // Shift keeps the proportions by using the larger factor for both axes.
      if (mods & PF_Mod_SHIFT_KEY) sx = sy = sx > sy ? sx : sy;
      state->scaleX = sx, state->scaleY = sy;
      // The centre is the mean of the four saved corners, so it stays fixed during the drag.
      const int32_t cx = int32_t(
          (state->corners[0] + state->corners[2] + state->corners[4] + state->corners[6]) * 0.25);
      const int32_t cy = int32_t(
          (state->corners[1] + state->corners[3] + state->corners[5] + state->corners[7]) * 0.25);
      for (int i = 0; i < 8; i += 2) {
        // With the centre at 100 and sx = 1.25, a corner at 180 moves to 200 and one at 20 to 0.
        corners[i] = PF_Fixed((state->corners[i] - cx) * sx + cx);
        corners[i + 1] = PF_Fixed((state->corners[i + 1] - cy) * sy + cy);
      }
      ShowReadout(source, in_data, event, kScaleOffset, "Scale x : %0.2f %%", sx * 100,
                  "Scale y : %0.2f %%", sy * 100);
    }
    in_data->utils->host_unlock_handle(handle);
    // Intermediate steps write the values without the changed flag; the last step, or one with the
    // option key down, sets it.
    const bool final = click.last_time || (mods & PF_Mod_OPTION_KEY);
    for (int c = 0; c < 4; ++c) {
      CornerValue(params, c) = PF_FixedPoint{corners[2 * c], corners[2 * c + 1]};
      if (final) params[kTopLeft + c]->uu.change_flags |= PF_ChangeFlag_CHANGED_VALUE;
    }
    event->evt_out_flags |= PF_EO_HANDLED_EVENT;
  }
  // Stands outside the control test, so a drag released elsewhere still frees its handle and
  // bitmap.
  if (click.last_time) EndDrag(in_data, event);
  return PF_Err_NONE;
}

// Runs the whole drag inside one event: it loops until the button is released or Alt is pressed,
// then applies a final step. An event that already carries the option key or last_time skips the
// loop.
PF_Err TrackScrubberDrag(ScrubberPlatformSource* source, PF_InData* in_data, PF_ParamList params,
                         PF_EventExtra* event) {
  PF_DoClickEventInfo& click = event->u.do_click;
  if ((click.modifiers & PF_Mod_OPTION_KEY) || click.last_time)
    return ApplyScrubberDrag(source, in_data, params, event);
  if (!click.continue_refcon[1]) return PF_Err_NONE;
  void* dc = DeviceContext(in_data, event);
  PF_Err err = PF_Err_NONE;
  // Starting as moved applies one step even if the mouse has not left the click point.
  bool moved = true, altEnded = false;
  while (!altEnded && frame::GlueStillDown()) {
    const Point mouse = frame::GlueGetMouse(dc);
    if (mouse.v != click.screen_point.v || mouse.h != click.screen_point.h) {
      click.screen_point.v = mouse.v, click.screen_point.h = mouse.h;
      moved = true;
    }
    const ScrubberKeys keys = ReadScrubberKeys(source);
    // The event's own modifiers would stay frozen during the loop, so they are rebuilt from the
    // live keys. A change of Shift while the mouse rests shows at the next movement or in the
    // final step.
    click.modifiers = (keys.alt ? PF_Mod_OPTION_KEY : 0) |
                      (keys.ctrl ? PF_Mod_MAC_CONTROL_KEY : 0) |
                      (keys.shift ? PF_Mod_SHIFT_KEY : 0);
    altEnded = keys.alt;
    // Alt leaves the loop without a step here, because the call after the loop applies it.
    if (!altEnded && moved) {
      err = ApplyScrubberDrag(source, in_data, params, event);
      moved = false;
      if (err) return err;
    }
  }
  // Makes the closing call both mark the corners changed and release the drag's state.
  click.last_time = 1;
  return ApplyScrubberDrag(source, in_data, params, event);
}

PF_Err ClickScrubbers(ScrubberPlatformSource* source, PF_InData* in_data, PF_ParamList params,
                      PF_EventExtra* event) {
  PF_DoClickEventInfo& click = event->u.do_click;
  const PF_Rect& frame = event->effect_win.current_frame;
  const int32_t hit =
      HitTestScrubbers(click.screen_point.h - frame.left, click.screen_point.v - frame.top);
  if (hit == kHitNone) return PF_Err_NONE;
  if (hit == kHitPerspective) {
    PF_ParamDef& p = *params[kPerspective];
    // Any nonzero amount, such as 50 percent, switches to 0; only 0 switches to 65536, which is
    // 1.0.
    p.u.fd.value = p.u.fd.value != 0 ? 0 : 65536;
    p.uu.change_flags |= PF_ChangeFlag_CHANGED_VALUE;
    event->evt_out_flags |= PF_EO_HANDLED_EVENT;
    return PF_Err_NONE;
  }
  event->evt_out_flags |= PF_EO_HANDLED_EVENT;
  // The click counts as handled, but no drag begins.
  if (click.modifiers & PF_Mod_CMD_CTRL_KEY) return PF_Err_NONE;

  click.continue_refcon[2] = 0;
  auto* readout = new frame::OffscreenBitmap;
  // A failed bitmap does not stop the drag: the slot stays 0 and ShowReadout returns early.
  if (readout->Create(kReadoutWidth, frame.bottom - frame.top))
    click.continue_refcon[2] = reinterpret_cast<intptr_t>(readout);
  else
    delete readout;
  click.send_drag = 1;
  click.continue_refcon[0] = hit == kHitMove ? kDragMove : kDragScale;
  if (PF_Handle h = in_data->utils->host_new_handle(sizeof(ScrubState))) {
    auto* state = static_cast<ScrubState*>(in_data->utils->host_lock_handle(h));
    std::memset(state, 0, sizeof *state);
    state->clickV = click.screen_point.v, state->clickH = click.screen_point.h;
    if (hit == kHitScale) state->scaleX = state->scaleY = 1.0;
    for (int c = 0; c < 4; ++c) {
      // These copies are the fixed base of every later step, as the parameters themselves are
      // overwritten while dragging.
      state->corners[2 * c] = CornerValue(params, c).x;
      state->corners[2 * c + 1] = CornerValue(params, c).y;
    }
    in_data->utils->host_unlock_handle(h);
    click.continue_refcon[1] = reinterpret_cast<intptr_t>(h);
  }
  DrawScrubbers(source, in_data, params, event);
  return PF_Err_NONE;
}

}  // namespace

// Lower bounds are included and upper bounds are not: x = 104 is Move, while 105 to 114 is a gap
// that hits nothing.
int32_t HitTestScrubbers(int32_t x, int32_t y) {
  if (y < 5 || y >= 35) return kHitNone;
  if (x >= 4 && x < 105) return kHitMove;
  if (x >= 157 && x < 256) return kHitScale;
  if (x >= 115 && x < 147) return kHitPerspective;
  return kHitNone;
}

PF_Err HandleScrubbersEvent(PF_InData* in_data, PF_OutData*, PF_ParamList params, PF_EffectWorld*,
                            PF_EventExtra* event, ScrubberPlatformSource* source) {
  if (!event || !params) return PF_Err_NONE;
  switch (event->e_type) {
    case PF_Event_DRAW:
      if (InEffectControl(event)) DrawScrubbers(source, in_data, params, event);
      return PF_Err_NONE;
    case PF_Event_DO_CLICK:
      return InEffectControl(event) ? ClickScrubbers(source, in_data, params, event) : PF_Err_NONE;
    // Passed on without the control test that guards the other two, since the last step must reach
    // EndDrag wherever the mouse is.
    case PF_Event_DRAG:
      return TrackScrubberDrag(source, in_data, params, event);
    default:
      return PF_Err_NONE;
  }
}

}  // namespace quadwarp
