#include "ui/curves/CurveView3.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/classlib/LWindow.h"
#include "platform/classlib/UMouseTracking.h"
#include "platform/classlib/UReanimator.h"
#include "platform/classlib/URegistrar.h"
#include "platform/toolbox/QuickDraw.h"
#include "ui/UIControls.h"
#include "ui/curves/TimeCurves.h"

namespace {

constexpr float kHitBox = 5.0f;

bool WithinBox(float h, float v, float atH, float atV) {
  return std::fabs(h - atH) < kHitBox && std::fabs(v - atV) < kHitBox;
}

// A float coordinate truncated to a whole pixel, held to what a port coordinate can be.
SInt16 Pixel(float x) {
  if (!(x == x)) return 0;  // NaN
  return SInt16(std::clamp(x, -32768.0f, 32767.0f));
}

// A frame from a float position, truncated toward zero and held to 32 bits.
SInt32 WholeFrame(float frame) {
  if (!(frame == frame)) return 0;
  return SInt32(std::clamp(double(frame), -2147483648.0, 2147483647.0));
}

}  // namespace

CurveView3::CurveView3(const SPaneInfo& info) : LView(info) {}

void CurveView3::SetKeys(HermiteKeyList* keys) {
  mKeys = keys;
  Reevaluate();
}

void CurveView3::Reevaluate() {
  if (mKeys != nullptr) EvaluateHermiteKeys(*mKeys, mSamples);
}

void CurveView3::AutoScale() {
  mKeyCount = mKeys != nullptr ? mKeys->GetCount() : 0;
  if (mKeyCount < 2) return;
  // Values beyond these bounds are not fitted.
  float smallest = 100000.0f, largest = -100000.0f;
  for (ArrayIndexT i = 1; i <= mKeyCount; ++i) {
    const float value = (*mKeys)[i].value;
    smallest = std::min(smallest, value);
    largest = std::max(largest, value);
  }
  // A flat curve would divide by zero: it gets one unit of height and lies on the bottom line.
  const float span = largest > smallest ? largest - smallest : 1.0f;
  mVerticalScale = float(GetHeight() - 5) / span;
  mVerticalOffset = -smallest;
  mHorizontalScale = float(GetWidth()) / float(std::max<SInt32>(mFrameRange, 1));
}

void CurveView3::SetCurrentFrame(SInt32 frame) {
  mCurrentFrame = frame;
  DrawNow();
}

CurveViewPoint CurveView3::MapToView(float frame, float value) const {
  CurveViewPoint p;
  p.h = (frame + mHorizontalOffset) * mHorizontalScale;
  p.v = (Bottom() - 3.0f) - (value + mVerticalOffset) * mVerticalScale;
  return p;
}

CurveViewPosition CurveView3::MapFromView(float h, float v) const {
  CurveViewPosition p;
  p.frame = h / mHorizontalScale + 1.0f;
  p.value = ((Bottom() - 3.0f) - v) / mVerticalScale - mVerticalOffset;
  return p;
}

void CurveView3::FormatFieldNumber(float number, bool whole, Str255 outText) {
  char text[64];
  int n = 0;
  if (whole) {
    const double rounded = std::trunc(double(number) + 0.5);
    n = std::snprintf(text, sizeof text, "%lld", (long long)std::clamp(rounded, -9.0e18, 9.0e18));
  } else {
    n = std::snprintf(text, sizeof text, "%.2f", double(number));
  }
  n = std::clamp(n, 0, int(sizeof text) - 1);
  outText[0] = UInt8(n);
  std::copy(text, text + n, outText + 1);
}

void CurveView3::ShowPosition(SInt32 h, SInt32 v) {
  const CurveViewPosition p = MapFromView(float(h), float(v));
  mMouseFrame = p.frame;
  mMouseValue = p.value;
  Str255 text;
  if (mFrameField != nullptr) {
    FormatFieldNumber(p.frame, mWholeFrames, text);
    mFrameField->SetDescriptor(text);
  }
  if (mValueField != nullptr) {
    FormatFieldNumber(p.value, mWholeValues, text);
    mValueField->SetDescriptor(text);
  }
}

bool CurveView3::HitTestKey(SInt32 h, SInt32 v, ArrayIndexT& outIndex) {
  if (mKeys == nullptr) return false;
  for (ArrayIndexT i = 1; i <= mKeys->GetCount(); ++i) {
    const HermiteKey key = (*mKeys)[i];
    const CurveViewPoint p = MapToView(float(key.frame), key.value);
    if (WithinBox(float(h), float(v), p.h, p.v)) {
      outIndex = i;
      return true;
    }
  }
  return false;
}

bool CurveView3::HitTestHandle(SInt32 h, SInt32 v, ArrayIndexT& outIndex) {
  if (mKeys == nullptr) return false;
  for (ArrayIndexT i = 1; i <= mKeys->GetCount(); ++i) {
    const HermiteKey key = (*mKeys)[i];
    const CurveViewPoint p = MapToView(float(key.frame), key.value);
    if (WithinBox(float(h), float(v), p.h + key.tangent, p.v - key.handleHeight) ||
        WithinBox(float(h), float(v), p.h - key.tangent, p.v + key.handleHeight)) {
      outIndex = i;
      return true;
    }
  }
  return false;
}

Point CurveView3::PortPoint(float h, float v) const {
  const Rect frame = GetFrameRect();
  return Point{SInt16(frame.top + Pixel(v)), SInt16(frame.left + Pixel(h))};
}

void CurveView3::DrawNow() {
  if (!IsVisible() || GetWindow() == nullptr) return;
  StFocusPane focus(*this);
  Draw(nullptr);
}

void CurveView3::DrawSelf() { DrawGraph(false); }

void CurveView3::DrawBackdrop(const Rect& frame) {
  PenNormal();
  ForeColor(blackColor);
  BackColor(whiteColor);
  EraseRect(&frame);
  MacFrameRect(&frame);
}

void CurveView3::DrawGraph(bool steps) {
  const Rect frame = GetFrameRect();
  StDrawOffscreen offscreen(frame);
  DrawBackdrop(frame);
  mKeyCount = mKeys != nullptr ? mKeys->GetCount() : 0;
  if (mKeyCount < 2) return;
  mLastFrame = (*mKeys)[mKeyCount].frame;
  const SInt32 last = std::min<SInt32>(mLastFrame, mSamples.GetCount());
  if (mLastFrame != 0 && last >= 1) {
    if (steps) {
      for (SInt32 f = 1; f <= last; ++f) {
        const float whole = std::trunc(mSamples[f]);
        const CurveViewPoint from = MapToView(float(f), whole);
        const CurveViewPoint to = MapToView(float(f) + 1.0f, whole);
        const Point a = PortPoint(from.h, from.v), b = PortPoint(to.h, to.v);
        MoveTo(a.h, a.v);
        MacLineTo(b.h, b.v);
      }
    } else {
      DrawSampleLine(last);
    }
  }
  DrawKeys();
  DrawHandles();
  DrawCurrentFrame();
}

void CurveView3::DrawSampleLine(SInt32 last) {
  const Point start = PortPoint(0.0f, MapToView(1.0f, mSamples[1]).v);
  MoveTo(start.h, start.v);
  for (SInt32 f = 1; f <= last; ++f) {
    const CurveViewPoint p = MapToView(float(f), mSamples[f]);
    const Point q = PortPoint(p.h, p.v);
    MacLineTo(q.h, q.v);
  }
}

void CurveView3::DrawKeys() {
  if (mKeys == nullptr) return;
  for (ArrayIndexT i = 1; i <= mKeys->GetCount(); ++i) {
    const HermiteKey key = (*mKeys)[i];
    const CurveViewPoint p = MapToView(float(key.frame), key.value);
    const Point c = PortPoint(p.h, p.v);
    const Rect box{SInt16(c.v - 2), SInt16(c.h - 2), SInt16(c.v + 3), SInt16(c.h + 3)};
    MacFrameRect(&box);
  }
}

void CurveView3::DrawHandles() {
  if (mKeys == nullptr) return;
  const RGBColor grey{32000, 32000, 32000}, black{0, 0, 0};
  for (ArrayIndexT i = 1; i <= mKeys->GetCount(); ++i) {
    const HermiteKey key = (*mKeys)[i];
    const CurveViewPoint p = MapToView(float(key.frame), key.value);
    const Point in = PortPoint(p.h - key.tangent, p.v + key.handleHeight);
    const Point out = PortPoint(p.h + key.tangent, p.v - key.handleHeight);
    RGBForeColor(&grey);
    PenSize(1, 1);
    MoveTo(in.h, in.v);
    MacLineTo(out.h, out.v);
    // A 3 x 3 pen placed one pixel up and left centres the dot on the end.
    PenSize(3, 3);
    for (const Point& end : {in, out}) {
      MoveTo(SInt16(end.h - 1), SInt16(end.v - 1));
      MacLineTo(SInt16(end.h - 1), SInt16(end.v - 1));
    }
    PenSize(1, 1);
    RGBForeColor(&black);
  }
}

void CurveView3::DrawCurrentFrame() {
  PenState pen;
  RGBColor fore;
  GetPenState(&pen);
  GetForeColor(&fore);
  const RGBColor red{65535, 0, 0};
  RGBForeColor(&red);
  PenSize(1, 1);
  const Rect frame = GetFrameRect();
  const SInt16 h = PortPoint(MapToView(float(mCurrentFrame), 0.0f).h, 0.0f).h;
  MoveTo(h, frame.top);
  MacLineTo(h, frame.bottom);
  SetPenState(&pen);
  RGBForeColor(&fore);
}

void CurveView3::StoreKey(ArrayIndexT index, const HermiteKey& key) {
  mKeys->AssignItemsAt(1, index, &key);
  Reevaluate();
  DrawNow();
}

template <class Step>
void CurveView3::TrackMouse(Point start, Step step) {
  MouseSource& mouse = GetMouseSource();
  Point last = start;
  while (mouse.StillDown()) {
    Point now = mouse.GetMouse(GetWindow());
    PortToLocalPoint(now);
    if (now.h != last.h || now.v != last.v) {
      step(now);
      last = now;
    }
    mouse.Pause();
  }
}

void CurveView3::DragTangent(ArrayIndexT index, Point start, bool withHeight) {
  const HermiteKey atClick = (*mKeys)[index];
  TrackMouse(start, [&](Point now) {
    HermiteKey key = (*mKeys)[index];
    key.tangent = atClick.tangent + float(now.h - start.h);
    if (withHeight) key.handleHeight = atClick.handleHeight - float(now.v - start.v);
    StoreKey(index, key);
    if (!withHeight) ShowPosition(now.h, now.v);
  });
}

void CurveView3::DragKey(ArrayIndexT index, Point start) {
  TrackMouse(start, [&](Point now) {
    HermiteKey key = (*mKeys)[index];
    const CurveViewPosition p = MapFromView(float(now.h), float(now.v));
    // The first key keeps its frame; the others stay between their neighbours, the last with no
    // upper bound.
    if (index > 1) {
      float frame = std::max(p.frame, float((*mKeys)[index - 1].frame));
      if (index < mKeys->GetCount()) frame = std::min(frame, float((*mKeys)[index + 1].frame));
      key.frame = WholeFrame(frame);
    }
    key.value = p.value;
    Str255 text;
    if (mFrameField != nullptr) {
      FormatFieldNumber(float(key.frame), mWholeFrames, text);
      mFrameField->SetDescriptor(text);
    }
    if (mValueField != nullptr) {
      FormatFieldNumber(key.value, mWholeValues, text);
      mValueField->SetDescriptor(text);
    }
    StoreKey(index, key);
  });
}

void CurveView3::AddKeyAt(Point local) {
  HermiteKey key;
  key.frame = WholeFrame(float(local.h) / mHorizontalScale + 1.0f);
  key.value = MapFromView(float(local.h), float(local.v)).value;
  mKeys->AddItem(key);
  mKeys->Sort();
  Reevaluate();
  DrawNow();
}

void CurveView3::DeleteKey(ArrayIndexT index) {
  if (mKeys->GetCount() <= 2) return;
  mKeys->RemoveItemsAt(1, index);
  mKeys->Sort();
  Reevaluate();
  DrawNow();
}

void CurveView3::ClickSelf(const SMouseDownEvent& event) {
  const Point at = event.whereLocal;
  const UInt16 modifiers = event.macEvent.modifiers;
  ShowPosition(at.h, at.v);
  mKeyCount = mKeys != nullptr ? mKeys->GetCount() : 0;
  if (mKeyCount < 2) return;
  ArrayIndexT index = 0;
  if (HitTestKey(at.h, at.v, index)) {
    if ((modifiers & optionKey) != 0)
      DragTangent(index, at, false);
    else if ((modifiers & cmdKey) != 0 || mEditMode == kCurveEditDelete)
      DeleteKey(index);
    else
      DragKey(index, at);
  } else if (HitTestHandle(at.h, at.v, index)) {
    DragTangent(index, at, true);
  } else if (mEditMode == kCurveEditAdd || (modifiers & controlKey) != 0) {
    AddKeyAt(at);
  } else {
    TrackMouse(at, [this](Point now) { ShowPosition(now.h, now.v); });
  }
}

void CurveView3::AdjustMouse(Point, const EventRecord& event) {
  SInt16 cursor = mEditMode == kCurveEditAdd      ? kCursorCurveAdd
                  : mEditMode == kCurveEditDelete ? kCursorCurveDelete
                                                  : kCursorCurveMove;
  if ((event.modifiers & controlKey) != 0) cursor = kCursorCurveAdd;
  if ((event.modifiers & cmdKey) != 0) cursor = kCursorCurveDelete;
  if ((event.modifiers & optionKey) != 0) cursor = kCursorCurveMove;
  SetUICursor(cursor);
}

void FrameTimeView::SetSmooth(bool smooth) {
  mSmooth = smooth;
  DrawNow();
}

void RegisterCurveViewClasses() {
  URegistrar::RegisterPaneClass(FrameTimeView::class_ID,
                                [](const SViewRecord& r, const SViewContext& c) -> LPane* {
                                  return new FrameTimeView(r.PaneInfo(c.superView));
                                });
  URegistrar::RegisterPaneClass(TimeCurves::class_ID,
                                [](const SViewRecord& r, const SViewContext& c) -> LPane* {
                                  return new TimeCurves(r.PaneInfo(c.superView));
                                });
}
