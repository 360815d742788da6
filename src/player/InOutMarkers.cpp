#include "player/InOutMarkers.h"

#include "platform/classlib/LWindow.h"
#include "platform/classlib/UMouseTracking.h"
#include "platform/toolbox/QuickDraw.h"
#include "platform/toolbox/SystemColors.h"
#include "ui/UIControls.h"

namespace {

// A Pascal string of a literal.
struct PText {
  explicit PText(const char* text) {
    p[0] = 0;
    while (text[p[0]] != 0 && p[0] < 255) {
      p[p[0] + 1] = UInt8(text[p[0]]);
      ++p[0];
    }
  }
  Str255 p;
};

// A bracket at `left`: the bar on the opening side, arms at the top and bottom.
void DrawBracket(const Rect& frame, SInt32 left, bool opening, const RGBColor& color) {
  const SInt16 l = SInt16(frame.left + left), r = SInt16(l + InOutMarkers::kMarkerWidth);
  const SInt16 t = frame.top, b = frame.bottom;
  RGBForeColor(&color);
  const Rect bar = opening ? Rect{t, l, b, SInt16(l + 2)} : Rect{t, SInt16(r - 2), b, r};
  const Rect top{t, l, SInt16(t + 2), r};
  const Rect bottom{SInt16(b - 2), l, b, r};
  for (const Rect& part : {bar, top, bottom}) PaintRect(&part);
}

}  // namespace

InOutMarkers::InOutMarkers(const SPaneInfo& info)
    : LView(info), mScale(0, info.width, kMarkerWidth) {}

void InOutMarkers::SetFrames(SInt32 first, SInt32 last, SInt32 in, SInt32 out) {
  mScale.SetFrames(first, last);
  mScale.SetInOut(in, out);
  mGivenIn = in;
  mGivenOut = out;
  DrawNow();
}

void InOutMarkers::DrawNow() {
  if (!IsVisible() || GetWindow() == nullptr) return;
  StFocusPane focus(*this);
  Draw(nullptr);
}

void InOutMarkers::DrawSelf() {
  const Rect frame = GetFrameRect();
  StDrawOffscreen offscreen(frame);
  StColorPenState saved;
  PenNormal();
  RGBBackColor(GetUIColorPtr(kUIColorButtonFace));
  EraseRect(&frame);
  if (!mActive) return;
  // The span between the markers, so the range reads at a glance.
  const Rect span{SInt16(frame.top + 5), SInt16(frame.left + InLeft() + kMarkerWidth / 2),
                  SInt16(frame.bottom - 5), SInt16(frame.left + OutLeft() + kMarkerWidth / 2)};
  RGBColor grey{0x9000, 0x9000, 0x9000};
  RGBForeColor(&grey);
  PaintRect(&span);
  DrawBracket(frame, InLeft(), true, RGBColor{0, 0x9000, 0});
  DrawBracket(frame, OutLeft(), false, RGBColor{0xC000, 0, 0});
}

void InOutMarkers::Tell(MessageT message) {
  TimeLinerRange range{GetPaneID(), mScale.In(), mScale.Out()};
  // A click that moved nothing hands back the points as they were given: the markers cannot show
  // a one-frame range (in = out), and a click beside them must not widen it.
  if (message == kInOutRelease && !mMoved) range = TimeLinerRange{GetPaneID(), mGivenIn, mGivenOut};
  BroadcastMessage(message, &range);
}

void InOutMarkers::ClickSelf(const SMouseDownEvent& event) {
  if (!mActive) return;
  const Rect frame = GetFrameRect();
  const SInt32 h0 = event.whereWindow.h - frame.left;
  auto hits = [h0](SInt32 left) { return h0 >= left && h0 < left + kMarkerWidth; };
  // The in marker is tested first: where the two overlap, a drag moves the in point.
  const int which = hits(InLeft()) ? 1 : hits(OutLeft()) ? 2 : 0;
  mMoved = false;
  if (which != 0 && UMouseTracking::GetClickCount() >= 2) {
    // The dialog opens once the button is up, as a click caption's does: the release belongs to
    // the palette, not to the dialog.
    MouseSource& mouse = GetMouseSource();
    while (mouse.StillDown()) mouse.Pause();
    const PText title(which == 1 ? "Set In Marker" : "Set Out Marker"), label("Frame:");
    MarkerValueQuestion ask{title.p, label.p, which == 1 ? mScale.In() : mScale.Out(), false};
    BroadcastMessage(kInOutAskFrame, &ask);
    if (ask.answered && (which == 1 ? mScale.SetIn(ask.value) : mScale.SetOut(ask.value))) {
      mMoved = true;
      DrawNow();
      Tell(which == 1 ? kInOutDragIn : kInOutDragOut);
    }
  } else if (which != 0) {
    MouseSource& mouse = GetMouseSource();
    SInt32 lastH = h0;
    while (mouse.StillDown()) {
      const SInt32 h = mouse.GetMouse(GetWindow()).h - frame.left;
      SInt32 value = 0;
      if (h != lastH && mScale.FrameAt(h, value)) {
        lastH = h;
        if (which == 1 ? mScale.SetIn(value) : mScale.SetOut(value)) {
          mMoved = true;
          DrawNow();
          Tell(which == 1 ? kInOutDragIn : kInOutDragOut);
        }
      }
      mouse.Pause();
    }
  }
  Tell(kInOutRelease);
}
