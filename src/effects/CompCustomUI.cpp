/*
 * Turns a view's drawing and mouse gestures into plug-in events and brings the changed values back
 * as one undo step. Draw, Press, Drag and Release store the place first, because the coordinate
 * callbacks map through it while the plug-in runs, then go through Fill and Send. A gesture runs
 * Press, Drag, Release and shares the click record, the pending undo state and the live-change
 * flag. Once the overlay is forgotten, the node is no longer touched.
 */
#include "effects/CompCustomUI.h"

#include <cmath>

#include "anim/actions/ParameterActions.h"
#include "base/undo/UndoCommander.h"
#include "comp/NodeGraph.h"
#include "effects/CompEffectNode.h"
#include "effects/PluginCustomUI.h"
#include "graphics/GraphicPort.h"
#include "platform/toolbox/Clock.h"

namespace {

constexpr int32_t kContextMagic = 0x05EA771E;

Time CurrentTimeOf(const CompEffectNode& node) {
  const NodeGraph* graph = node.GetNodeGraph();
  return graph ? graph->GetCurrentTime() : Time();
}

// 16.16 in and out, truncated toward zero as the plug-ins' points are.
PF_Fixed ToFixed(double v) {
  // 1.5 becomes 98304; 40000.0 would need 2621440000, so it is held at the largest 32-bit value.
  const double scaled = std::trunc(v * 65536.0);
  if (scaled >= 2147483647.0) return 2147483647;
  if (scaled <= -2147483648.0) return PF_Fixed(-2147483647 - 1);
  return PF_Fixed(scaled);
}
double FromFixed(PF_Fixed v) { return double(v) / 65536.0; }

// Saturates instead of wrapping: 32760 moved by 20 gives 32767, not a negative coordinate.
SInt16 ToShort(SInt32 v) { return SInt16(v < -32768 ? -32768 : v > 32767 ? 32767 : v); }

// The refcon must be the very AECustomDO pointer Fill passes: the class has two bases, and a base
// pointer turned into void* could hold another address.
const AECustomDO& Overlay(void* refcon) { return *static_cast<const AECustomDO*>(refcon); }

PF_Err PF_CALL LayerToComp(void* refcon, PF_ContextH, int32_t, int32_t, PF_FixedPoint* pt) {
  if (!refcon || !pt) return PF_Err_BAD_CALLBACK_PARAM;
  const DPoint v = Overlay(refcon).GetPlace().LayerToView({FromFixed(pt->x), FromFixed(pt->y)});
  *pt = PF_FixedPoint{ToFixed(v.x), ToFixed(v.y)};
  return PF_Err_NONE;
}

PF_Err PF_CALL CompToLayer(void* refcon, PF_ContextH, int32_t, int32_t, PF_FixedPoint* pt) {
  if (!refcon || !pt) return PF_Err_BAD_CALLBACK_PARAM;
  const DPoint q = Overlay(refcon).GetPlace().ViewToLayer({FromFixed(pt->x), FromFixed(pt->y)});
  *pt = PF_FixedPoint{ToFixed(q.x), ToFixed(q.y)};
  return PF_Err_NONE;
}

// View pixels and the port's differ by the scroll position, for drawing and mouse alike (the
// port the view draws its overlays in starts at the scrolled-to corner).
PF_Err ShiftByScroll(void* refcon, PF_FixedPoint* pt, int sign) {
  if (!refcon || !pt) return PF_Err_BAD_CALLBACK_PARAM;
  const EffectOverlayPlace& place = Overlay(refcon).GetPlace();
  // With scrollH 10 and sign -1, x of 100.0 (6553600) loses 655360 and becomes 90.0; sign 1 takes
  // it back.
  pt->x += sign * PF_Fixed(place.scrollH) * 65536;
  pt->y += sign * PF_Fixed(place.scrollV) * 65536;
  return PF_Err_NONE;
}
PF_Err PF_CALL SourceToFrame(void* refcon, PF_ContextH, PF_FixedPoint* pt) {
  return ShiftByScroll(refcon, pt, -1);
}
PF_Err PF_CALL FrameToSource(void* refcon, PF_ContextH, PF_FixedPoint* pt) {
  return ShiftByScroll(refcon, pt, 1);
}

}  // namespace

AECustomDO::AECustomDO(CompEffectNode& node) : mNode(node) {
  mContext.magic = kContextMagic;
  mContext.w_type = PF_Window_COMP;
  // A parameter's end is the node's: from then on nothing is sent to it.
  for (KeyframedParameter* parameter : mNode.GetKeyframedParameters()) parameter->AddListener(this);
  // Sent last, so the plug-in meets a context whose magic and window type are already filled in.
  SendContextEvent(PF_Event_NEW_CONTEXT);
}

AECustomDO::~AECustomDO() {
  // mNode is a plain reference, so a forgotten node must not be sent even the closing event.
  if (!mForgotten) SendContextEvent(PF_Event_CLOSE_CONTEXT);
}

void AECustomDO::ListenToMessage(MessageT message, void*) {
  if (message == msg_ParameterDying) mForgotten = true;
}

void AECustomDO::SendContextEvent(PF_EventType type) {
  PF_EventExtra event{};
  event.contextH = GetContextHandle();
  event.e_type = type;
  mNode.SendEvent(event, CurrentTimeOf(mNode));
}

void AECustomDO::Fill(PF_EventExtra& event, PF_EventType type) {
  // Wipes the whole event, so callers set their part of the union after Fill, not before.
  event = PF_EventExtra{};
  event.contextH = GetContextHandle();
  event.e_type = type;
  event.cbs = MakeEventCallbacks(this, LayerToComp, CompToLayer, SourceToFrame, FrameToSource);
}

void AECustomDO::Send(PF_EventExtra& event) {
  if (mForgotten) return;
  // Drawing goes into the view's port; mouse events get the window's context.
  mContext.cgrafptr =
      event.e_type == PF_Event_DRAW ? mPlace.dc : GetNativePortBridge().GetDrawingDC();
  // The plug-in's error is the node's to report.
  mNode.SendEvent(event, CurrentTimeOf(mNode));
  mContext.cgrafptr = nullptr;
}

void AECustomDO::Draw(const EffectOverlayPlace& place) {
  mPlace = place;
  PF_EventExtra event;
  Fill(event, PF_Event_DRAW);
  event.u.draw.update_rect =
      PF_Rect{place.update.top, place.update.left, place.update.bottom, place.update.right};
  event.u.draw.depth = 32;
  Send(event);
}

bool AECustomDO::Press(const EffectOverlayPlace& place, Point where, UInt16 modifiers) {
  if (mForgotten || !mNode.IsEnabled()) return false;
  mPlace = place;
  // Drops the state of a gesture that never reached its release, so the next drag takes its own.
  mPending.reset();
  mChangedLive = false;
  PF_EventExtra event;
  Fill(event, PF_Event_DO_CLICK);
  PF_DoClickEventInfo& click = event.u.do_click;
  click.when = TickCount();
  click.screen_point = PF_Point{where.v, where.h};
  click.num_clicks = 1;
  click.modifiers = modifiers & (PF_Mod_CMD_CTRL_KEY | PF_Mod_SHIFT_KEY | PF_Mod_OPTION_KEY |
                                 PF_Mod_MAC_CONTROL_KEY);
  Send(event);
  // click refers into the event, so this keeps what the plug-in wrote there for the drags to hand
  // back.
  mClick = click;
  return (event.evt_out_flags & PF_EO_HANDLED_EVENT) != 0 && mClick.send_drag != 0;
}

bool AECustomDO::Drag(const EffectOverlayPlace& place, SInt16 dh, SInt16 dv, bool live) {
  if (mForgotten) return false;
  mPlace = place;
  // The state before the gesture, for its one undo step.
  if (!mPending)
    mPending = std::make_unique<MultiParameterStateChangeAction>(mNode.GetKeyframedParameters());
  // Movement adds to the point as the last event left it: a press at 50 moved by 3 and then 4
  // reaches 57, unless the plug-in changed the point in between.
  mClick.screen_point.h = ToShort(SInt32(mClick.screen_point.h) + dh);
  mClick.screen_point.v = ToShort(SInt32(mClick.screen_point.v) + dv);
  mClick.when = TickCount();
  PF_EventExtra event;
  Fill(event, PF_Event_DRAG);
  event.u.do_click = mClick;
  Send(event);
  mClick = event.u.do_click;
  // Without live nothing is set yet; the node keeps the marked plain values and offers them again
  // with the next drag event.
  if (!live || !mNode.WriteBackChangedValues(CurrentTimeOf(mNode))) return false;
  mChangedLive = true;
  return true;
}

bool AECustomDO::Release(const EffectOverlayPlace& place, Point where) {
  if (mForgotten) return false;
  mPlace = place;
  // A release with no drag before it still needs the old state, taken before the event can lead to
  // any change.
  if (!mPending)
    mPending = std::make_unique<MultiParameterStateChangeAction>(mNode.GetKeyframedParameters());
  mClick.screen_point = PF_Point{where.v, where.h};
  mClick.when = TickCount();
  // Marks the gesture's end for the plug-in, and makes the node drop its kept gesture values after
  // this event.
  mClick.last_time = 1;
  PF_EventExtra event;
  Fill(event, PF_Event_DRAG);
  event.u.do_click = mClick;
  Send(event);
  // Values set during the drag (Alt held) count too: the step goes back to the state before.
  const bool changed = mNode.WriteBackChangedValues(CurrentTimeOf(mNode)) || mChangedLive;
  mChangedLive = false;
  std::unique_ptr<MultiParameterStateChangeAction> action = std::move(mPending);
  if (changed) {
    // The unique_ptr owns the action until the post returns, so an exception frees it. An
    // unchanged gesture frees it too and leaves no empty undo step.
    PostUndoAction(action.get());
    action.release();
  }
  return changed;
}

std::unique_ptr<CompEffectOverlay> MakeCustomUIOverlay(CompLayer&, LayerEffectNode& effect) {
  auto* node = dynamic_cast<CompEffectNode*>(&effect);
  if (!node || (node->GetCustomUIEvents() & PF_CustomEFlag_COMP) == 0) return nullptr;
  return std::make_unique<AECustomDO>(*node);
}
