#include "anim/curveeditor/AxisDrawObject.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "anim/curveeditor/CurveEditorColorMgr.h"
#include "platform/classlib/LException.h"

namespace {

// No ruler needs more lines than a pane has pixels; the bound keeps a degenerate spacing finite.
constexpr int kMaxLines = 4000;

void Label(DrawContext& context, FloatPoint at, const char* text) {
  Str255 p;
  const size_t n = std::min<size_t>(std::strlen(text), 255);
  p[0] = UInt8(n);
  std::memcpy(p + 1, text, n);
  context.DrawText(at, p);
}

}  // namespace

AxisPrecision AxisDrawObject::PrecisionFor(double valueSpan) {
  if (valueSpan > 8.0) return {0, 1};
  if (valueSpan > 2.0) return {1, 10};
  return {2, 100};
}

long AxisDrawObject::TickStep(long low, long high) {
  static const long kSteps[] = {1, 2, 5, 10, 25, 50, 100, 250, 500, 1000};
  const long long count = (long long)high - low + 1;
  long long step = 0;
  for (long s : kSteps) {
    step = s;
    if (count / step <= 10) return long(step);
  }
  while (count / step > 10) step *= 2;
  return long(step);
}

long AxisDrawObject::FirstTick(long low, long step) {
  long k = low;
  while (k % step != 0) ++k;
  return k;
}

void AxisDrawObject::SetTimeBase(std::function<long(double)> frameAt,
                                 std::function<double(long)> frameStart) {
  mFrameAt = std::move(frameAt);
  mFrameStart = std::move(frameStart);
}

void AxisDrawObject::Draw(DrawContext& context, const AxisWorld& w) const {
  if (!mFrameAt || !mFrameStart) return;
  if (w.end < w.start)
    ThrowLException(kGenericError, "curve axis: time range {} to {} s reversed", w.start, w.end);
  if (w.top < w.bottom)
    ThrowLException(kGenericError, "curve axis: value range {} to {} reversed", w.bottom, w.top);
  const double tScale = w.end > w.start ? w.width / (w.end - w.start) : 0;
  const double vScale = w.top > w.bottom ? w.height / (w.top - w.bottom) : 0;
  auto px = [&](double seconds) { return float((seconds - w.start) * tScale); };
  auto py = [&](double value) { return float((value - w.bottom) * vScale); };

  const long firstFrame = mFrameAt(w.start), lastFrame = mFrameAt(w.end);
  if (lastFrame < firstFrame)
    ThrowLException(kGenericError, "curve axis: frames {} to {} reversed", firstFrame, lastFrame);
  const AxisPrecision precision = PrecisionFor(w.top - w.bottom);
  const long low = long(std::trunc(w.bottom * precision.multiplier));
  const long high = long(std::trunc(w.top * precision.multiplier));
  const long frameStep = TickStep(firstFrame, lastFrame);
  const long valueStep = TickStep(low, high);
  const long frameTick = FirstTick(firstFrame, frameStep);
  const long valueTick = FirstTick(low, valueStep);
  auto tickValue = [&](long k) { return double(k) / precision.multiplier; };

  const CurveEditorColorMgr& colors = CurveEditorColorMgr::GetInstance();
  const float left = 0, right = w.width, bottom = 0, top = w.height;
  context.SetLineWidth(1);
  context.SetColor(colors.GetColor(kCurveGridLine));
  // Value lines at half the tick spacing, from the lowest one above the bottom band up.
  const float vSpacing = (py(tickValue(valueTick + valueStep)) - py(tickValue(valueTick))) / 2;
  if (vSpacing > 0.5f) {
    float y = py(tickValue(valueTick));
    for (int i = 0; i < kMaxLines && y - vSpacing >= bottom + kBottomBand; ++i) y -= vSpacing;
    for (int i = 0; i < kMaxLines && y <= top; ++i, y += vSpacing)
      context.DrawLine({left + kLeftBand, y}, {right, y});
  }
  // Time lines at a fifth of the tick spacing, from the leftmost one right of the left band.
  const float tSpacing =
      0.2f * (px(mFrameStart(frameTick + frameStep)) - px(mFrameStart(frameTick)));
  if (tSpacing > 0.5f) {
    float x = px(mFrameStart(frameTick));
    for (int i = 0; i < kMaxLines && x - tSpacing >= left + kLeftBand; ++i) x -= tSpacing;
    for (int i = 0; i < kMaxLines && x <= right; ++i, x += tSpacing)
      context.DrawLine({x, top}, {x, bottom + kBottomBand});
  }

  context.SetColor(colors.GetColor(kCurveAxisBand));
  context.FillRect(FloatRect{left, bottom + kBottomBand, right, bottom});
  context.FillRect(FloatRect{left, top, left + kLeftBand, bottom});
  context.SetColor(colors.GetColor(kCurveAxisLine));
  context.DrawLine({left, bottom + kBottomBand}, {right, bottom + kBottomBand});
  context.DrawLine({left + kLeftBand, top}, {left + kLeftBand, bottom});

  char text[64];
  for (long k = frameTick; k <= lastFrame; k += frameStep) {
    const float x = px(mFrameStart(k));
    context.DrawLine({x, 14}, {x, 22});
    if (x > kLeftBand) {
      std::snprintf(text, sizeof text, "%ld", k);
      Label(context, {x, 2}, text);
    }
  }
  for (long k = valueTick; k <= high; k += valueStep) {
    const float y = py(tickValue(k));
    context.DrawLine({32, y}, {40, y});
    if (y > kBottomBand) {
      std::snprintf(text, sizeof text, "%.*f", precision.decimals, tickValue(k));
      Label(context, {2, y}, text);
    }
  }
}
