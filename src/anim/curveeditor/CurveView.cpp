/*
 * Draws and edits keyframe curves over a visible world, which is a span of seconds and a span of
 * display values. Zooming, panning and stretching all end in SetWorld, which refuses empty spans;
 * WorldToPixel and PixelToWorld convert, with y growing upward. A shown parameter has one entry in
 * mCurves per value dimension, and these are selected, hidden and coloured together. A drag runs
 * from BeginKeyDrag through DragTo to EndKeyDrag, which returns an undo action if something moved;
 * clicks and key additions or deletions are refused meanwhile. Hit tests walk mCurves backward
 * because later curves are drawn on top.
 */
#include "anim/curveeditor/CurveView.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "anim/ParameterUIAttributes.h"
#include "anim/actions/ParameterActions.h"
#include "anim/curveeditor/CurveEditorColorMgr.h"
#include "platform/classlib/LException.h"

// State of one press on a key or on a tangent handle, kept until EndKeyDrag. The press position
// and values stay fixed, so a move is computed from the press and not from the previous pointer
// position.
struct CurveView::Drag {
  size_t curve;
  Keyframe* key;
  SInt32 part;
  FloatPoint press;         // where the press was
  double pressSeconds = 0;  // the key's time then
  double pressValue = 0;    // and its display value
  // The keys that move with it (the parameter's selected keys, in time order) and their display
  // values at the press: each key's value is its own press value plus the pointer's movement,
  // so a key held at a limit comes back when the pointer does.
  std::vector<Keyframe*> keys;
  // Parallel to `keys`, index by index. Both stay empty when a handle was pressed.
  std::vector<double> pressValues;
  // Stays false when the parameter has no limits or when both limits are equal in display units;
  // values are then not clamped.
  bool limited = false;  // the parameter's limits in display units
  double lowest = 0, highest = 0;
  // Made at the press, before anything moves. EndKeyDrag gives it away only if `moved` is set and
  // otherwise destroys it.
  std::unique_ptr<ParameterKeyframeAction> action;
  bool moved = false;
};

CurveView::CurveView() = default;

CurveView::~CurveView() {
  // A drag still open has called BeginStateChange on its parameter, and that call needs its
  // matching end even when the view goes away first.
  if (mDrag) mCurves[mDrag->curve].parameter->EndStateChange();
}

// The visible world stays the same, so a new size stretches the picture instead of showing more.
// PixelToWorld, PanBy and the stretch methods divide by these numbers and need them to be nonzero.
void CurveView::SetFrameSize(float width, float height) {
  mWidth = width;
  mHeight = height;
}

void CurveView::AddParameterCurves(KeyframedParameter& parameter) {
  // A repeated call neither uses up a palette colour nor registers the view as a listener twice.
  if (IsParameterShown(parameter)) return;
  // A parameter without a value kind still gets one entry, so that CurveOf finds it at dimension 0
  // and it can be selected or hidden.
  SInt32 dimensions = 1;
  if (parameter.GetValueKind() != kNoValueKind)
    dimensions = parameter.GetValueAt(Time(0)).GetDimensionCount();
  // One palette step per parameter, not per dimension: a value with three dimensions gets three
  // curves in the same colour.
  const RGBColor color = CurvePaletteColor(mNextColor++);
  for (SInt32 d = 0; d < dimensions; ++d)
    mCurves.push_back({&parameter, parameter.GetObjectID(), d, color});
  // From here on the parameter's messages reach ListenToMessage. RemoveParameterCurves undoes this
  // registration.
  parameter.AddListener(this);
}

void CurveView::RemoveParameterCurves(const KeyframedParameter& parameter) {
  // This has to come before the erasing below, because the drag refers to its curve by index into
  // mCurves.
  if (mDrag && mCurves[mDrag->curve].id == parameter.GetObjectID()) mDrag.reset();
  KeyframedParameter* found = nullptr;
  for (auto it = mCurves.begin(); it != mCurves.end();) {
    if (it->id == parameter.GetObjectID()) {
      // The argument is const, so the pointer stored in the entry is the one used to detach the
      // listener after the loop.
      found = it->parameter;
      it = mCurves.erase(it);
    } else {
      ++it;
    }
  }
  if (found != nullptr) found->RemoveListener(this);
}

void CurveView::SetParameterCurveColor(const KeyframedParameter& parameter, const RGBColor& color) {
  for (Curve& c : mCurves)
    if (c.id == parameter.GetObjectID()) c.color = color;
}

bool CurveView::IsParameterShown(const KeyframedParameter& parameter) const {
  return std::any_of(mCurves.begin(), mCurves.end(),
                     [&](const Curve& c) { return c.id == parameter.GetObjectID(); });
}

void CurveView::AddParameterCurves(KeyframedParameter& parameter, const RGBColor& color) {
  // Does nothing for a parameter already shown, but the selection and the colour below are still
  // applied to it. Curves of other parameters are deselected.
  AddParameterCurves(parameter);
  for (Curve& c : mCurves) c.selected = c.id == parameter.GetObjectID();
  SetParameterCurveColor(parameter, color);
}

void CurveView::SelectParameterCurves(const KeyframedParameter& parameter) {
  for (Curve& c : mCurves)
    if (c.id == parameter.GetObjectID()) c.selected = true;
}

void CurveView::DeselectParameterCurves(const KeyframedParameter& parameter) {
  for (Curve& c : mCurves)
    if (c.id == parameter.GetObjectID()) c.selected = false;
}

bool CurveView::IsParameterSelected(const KeyframedParameter& parameter) const {
  // Dimension 0 can answer for the whole parameter because the flag is set on all its entries
  // alike. IsParameterHidden relies on the same rule.
  const Curve* c = CurveOf(parameter, 0);
  return c != nullptr && c->selected;
}

void CurveView::HideParameterCurves(const KeyframedParameter& parameter) {
  // A curve cannot be hidden while one of its keys or handles is being dragged; the request is
  // dropped, not postponed.
  if (mDrag && mCurves[mDrag->curve].id == parameter.GetObjectID()) return;
  for (Curve& c : mCurves)
    if (c.id == parameter.GetObjectID()) c.hidden = true;
}

void CurveView::ShowParameterCurves(const KeyframedParameter& parameter) {
  for (Curve& c : mCurves)
    if (c.id == parameter.GetObjectID()) c.hidden = false;
}

bool CurveView::IsParameterHidden(const KeyframedParameter& parameter) const {
  const Curve* c = CurveOf(parameter, 0);
  return c != nullptr && c->hidden;
}

void CurveView::RemoveCurves(bool onlySelected) {
  // The parameters are collected first because RemoveParameterCurves erases from mCurves, which
  // would invalidate the loop over it. A parameter with several curves is listed once.
  std::vector<KeyframedParameter*> going;
  for (const Curve& c : mCurves)
    if ((!onlySelected || c.selected) &&
        std::find(going.begin(), going.end(), c.parameter) == going.end())
      going.push_back(c.parameter);
  for (KeyframedParameter* p : going) RemoveParameterCurves(*p);
}

void CurveView::SetWorld(double startSeconds, double endSeconds, double bottom, double top) {
  // The comparisons are negated so that NaN is refused too: any comparison with NaN is false.
  // Later divisions by the two spans depend on this check.
  if (!(endSeconds > startSeconds) || !(top > bottom))
    ThrowLException(kGenericError, "curve view: world {} to {} s, values {} to {}", startSeconds,
                    endSeconds, bottom, top);
  mStart = startSeconds;
  mEnd = endSeconds;
  mBottom = bottom;
  mTop = top;
}

// Finds the box around the keys of the curves that `take` accepts, in seconds and display values,
// and widens it by a tenth on each side. Without any key it returns false and leaves the outputs
// untouched. Only keys count, so a curve that overshoots between two keys may leave the box.
template <typename Take>
bool CurveView::KeyWorld(Take take, double* t0, double* t1, double* v0, double* v1) const {
  bool any = false;
  for (const Curve& c : mCurves) {
    if (!take(c)) continue;
    for (const Keyframe* key : c.parameter->GetKeyframes()) {
      double t = key->GetTime().GetSeconds();
      double v = DisplayValue(c, key->GetValue().GetDimension(c.dimension));
      if (!any) {
        *t0 = *t1 = t;
        *v0 = *v1 = v;
        any = true;
      }
      *t0 = std::min(*t0, t);
      *t1 = std::max(*t1, t);
      *v0 = std::min(*v0, v);
      *v1 = std::max(*v1, v);
    }
  }
  if (!any) return false;
  // A single key, or keys in one row or column, would give an empty span. One key at 2 s with
  // value 5 gives 2 to 3 s and 5 to 6, and with the margins 1.9 to 3.1 s and 4.9 to 6.1.
  if (*t1 - *t0 < 1e-6) *t1 = *t0 + 1;
  if (*v1 - *v0 < 1e-6) *v1 = *v0 + 1;
  // Both margins are taken before the bounds move, so the two sides widen equally: keys from 0 to
  // 10 s show as -1 to 11 s.
  const double tm = (*t1 - *t0) * 0.1, vm = (*v1 - *v0) * 0.1;
  *t0 -= tm;
  *t1 += tm;
  *v0 -= vm;
  *v1 += vm;
  return true;
}

// Counts hidden curves as well, unlike ZoomToFit. Without any key the world stays as it is.
void CurveView::FitToCurves() {
  double t0 = 0, t1 = 0, v0 = 0, v1 = 0;
  if (KeyWorld([](const Curve&) { return true; }, &t0, &t1, &v0, &v1)) SetWorld(t0, t1, v0, v1);
}

void CurveView::AnimateWorld(double startSeconds, double endSeconds, double bottom, double top) {
  // Tested here as well as in SetWorld so that a bad target throws before any intermediate step
  // has been shown.
  if (!(endSeconds > startSeconds) || !(top > bottom))
    ThrowLException(kGenericError, "curve view: world {} to {} s, values {} to {}", startSeconds,
                    endSeconds, bottom, top);
  // Without a step callback nothing would show the stages, and a frame without area has a pixel
  // scale of zero, which the read-back below would divide by. Both cases jump straight to the
  // target.
  if (!mAnimationStep || mWidth <= 0 || mHeight <= 0) {
    SetWorld(startSeconds, endSeconds, bottom, top);
    return;
  }
  // The pixel mapping x' = sx x + tx (and y alike) is what moves evenly, as a view matrix
  // blended element by element would; the world seen is read back from it at each step.
  const double sx0 = mWidth / (mEnd - mStart), tx0 = -mStart * sx0;
  const double sy0 = mHeight / (mTop - mBottom), ty0 = -mBottom * sy0;
  const double sx1 = mWidth / (endSeconds - startSeconds), tx1 = -startSeconds * sx1;
  const double sy1 = mHeight / (top - bottom), ty1 = -bottom * sy1;
  for (int k = 1; k <= kAnimationSteps; ++k) {
    // The last step sets the target itself and not a blend, so no rounding error remains in the
    // final world.
    if (k == kAnimationSteps) {
      SetWorld(startSeconds, endSeconds, bottom, top);
    } else {
      const double t = double(float(k) * (1.0f / float(kAnimationSteps)));
      const double sx = (1 - t) * sx0 + t * sx1, tx = (1 - t) * tx0 + t * tx1;
      const double sy = (1 - t) * sy0 + t * sy1, ty = (1 - t) * ty0 + t * ty1;
      // Solves the blended mapping for the frame's edges. In a frame 100 pixels wide, going from
      // 0-10 s to 0-5 s blends sx from 10 to 20; halfway it is 15 and the right edge shows 100 /
      // 15 = 6.67 s, not the 7.5 s that blending the world would give.
      SetWorld(-tx / sx, (mWidth - tx) / sx, -ty / sy, (mHeight - ty) / sy);
    }
    mAnimationStep();
  }
}

void CurveView::ShowTimeSpan(double startSeconds, double endSeconds) {
  // A reversed, too short or NaN span is replaced by the shortest one from the given start, so a
  // small selection does not make SetWorld throw. The value range is kept.
  if (!(endSeconds - startSeconds >= kShortestSpan)) endSeconds = startSeconds + kShortestSpan;
  SetWorld(startSeconds, endSeconds, mBottom, mTop);
}

void CurveView::ZoomToFit(SInt32 axes, bool animate) {
  // Selected curves take precedence, but a selected curve that is hidden does not count. If no
  // visible curve is selected, all visible ones are fitted.
  const bool anySelected = std::any_of(mCurves.begin(), mCurves.end(),
                                       [](const Curve& c) { return c.selected && !c.hidden; });
  double t0 = 0, t1 = 0, v0 = 0, v1 = 0;
  if (!KeyWorld([&](const Curve& c) { return !c.hidden && (c.selected || !anySelected); }, &t0, &t1,
                &v0, &v1))
    return;
  // KeyWorld has computed both axes; the one not asked for is put back to what is shown now. Other
  // values of `axes` fit both.
  if (axes == kFitValue) {
    t0 = mStart;
    t1 = mEnd;
  } else if (axes == kFitTime) {
    v0 = mBottom;
    v1 = mTop;
  }
  if (animate)
    AnimateWorld(t0, t1, v0, v1);
  else
    SetWorld(t0, t1, v0, v1);
}

void CurveView::ZoomBy(double factor, FloatPoint centre, bool animate) {
  // Refuses zero, negative and NaN factors, which would give empty or reversed spans.
  if (!(factor > 0)) return;
  double cs = 0, cv = 0;
  PixelToWorld(centre, &cs, &cv);
  // The distances from the centre to each edge shrink by the factor, so the centre keeps its
  // pixel. With 0 to 10 s shown, factor 2 about 2 s gives 1 to 6 s, and 2 s stays a fifth of the
  // way across.
  const double s = cs - (cs - mStart) / factor, e = cs + (mEnd - cs) / factor;
  const double b = cv - (cv - mBottom) / factor, t = cv + (mTop - cv) / factor;
  if (animate)
    AnimateWorld(s, e, b, t);
  else
    SetWorld(s, e, b, t);
}

void CurveView::ZoomAboutClick(double factor, FloatPoint pixel, bool animate) {
  if (!(factor > 0)) return;
  double cs = 0, cv = 0;
  PixelToWorld(pixel, &cs, &cv);
  // Here the clicked point moves to the middle of the frame, where ZoomBy leaves it in place. With
  // 0 to 10 s shown, factor 2 at 2 s gives -0.5 to 4.5 s.
  const double halfTime = (mEnd - mStart) / (2 * factor);
  const double halfValue = (mTop - mBottom) / (2 * factor);
  if (animate)
    AnimateWorld(cs - halfTime, cs + halfTime, cv - halfValue, cv + halfValue);
  else
    SetWorld(cs - halfTime, cs + halfTime, cv - halfValue, cv + halfValue);
}

void CurveView::ZoomToRect(FloatRect pixels, bool animate) {
  double s0 = 0, v0 = 0, s1 = 0, v1 = 0;
  // Taking the smaller and larger coordinates lets the rectangle be dragged in any direction. The
  // smaller y is the lower value because y grows upward.
  PixelToWorld({std::min(pixels.left, pixels.right), std::min(pixels.top, pixels.bottom)}, &s0,
               &v0);
  PixelToWorld({std::max(pixels.left, pixels.right), std::max(pixels.top, pixels.bottom)}, &s1,
               &v1);
  // A flat rectangle would give an empty span, which the world refuses.
  if (!(s1 > s0)) s0 = mStart, s1 = mEnd;
  // Each axis falls back by itself: a level line dragged from 2 to 4 s zooms the time and keeps
  // the value range.
  if (!(v1 > v0)) v0 = mBottom, v1 = mTop;
  if (animate)
    AnimateWorld(s0, s1, v0, v1);
  else
    SetWorld(s0, s1, v0, v1);
}

// Linear and unclamped, so points outside the world give pixels outside the frame. With 0 to 10 s
// over 200 pixels, 2.5 s is at x = 50.
FloatPoint CurveView::WorldToPixel(double seconds, double value) const {
  return FloatPoint{float((seconds - mStart) / (mEnd - mStart) * mWidth),
                    float((value - mBottom) / (mTop - mBottom) * mHeight)};
}

void CurveView::PixelToWorld(FloatPoint pixel, double* seconds, double* value) const {
  *seconds = mStart + double(pixel.x) / mWidth * (mEnd - mStart);
  *value = mBottom + double(pixel.y) / mHeight * (mTop - mBottom);
}

// Without UI attributes the stored number is also the shown one. StoredValue goes the opposite way
// under the same rule.
double CurveView::DisplayValue(const Curve& curve, double stored) const {
  ParameterUIAttributes* ui = curve.parameter->GetUIAttributes();
  return ui != nullptr ? ui->ToDisplayUnits(curve.dimension, stored, curve.parameter) : stored;
}

double CurveView::StoredValue(const Curve& curve, double shown) const {
  ParameterUIAttributes* ui = curve.parameter->GetUIAttributes();
  return ui != nullptr ? ui->FromDisplayUnits(curve.dimension, shown, curve.parameter) : shown;
}

FloatPoint CurveView::KeyPixel(const Curve& c, const Keyframe& key) const {
  return WorldToPixel(key.GetTime().GetSeconds(),
                      DisplayValue(c, key.GetValue().GetDimension(c.dimension)));
}

// The pointer refers into mCurves and must not be kept across adding or removing curves.
const CurveView::Curve* CurveView::CurveOf(const KeyframedParameter& parameter,
                                           SInt32 dimension) const {
  for (const Curve& c : mCurves)
    if (c.parameter == &parameter && c.dimension == dimension) return &c;
  return nullptr;
}

// Places a handle at a fixed screen distance from its key, whatever the zoom, in the direction the
// tangent has on screen. Drawing, hit testing and the drag label all use this position. Throws
// when the parameter has no curve for the dimension.
FloatPoint CurveView::HandlePixel(const KeyframedParameter& parameter, SInt32 dimension,
                                  const Keyframe& key, SInt32 part) const {
  const Curve* c = CurveOf(parameter, dimension);
  if (c == nullptr) ThrowLException(kGenericError, "curve view: the parameter is not shown");
  FloatPoint at = KeyPixel(*c, key);
  double tangent =
      part == kHitOutTangent ? key.GetOutTangent(dimension) : key.GetInTangent(dimension);
  ParameterUIAttributes* ui = parameter.GetUIAttributes();
  if (ui != nullptr) tangent = ui->ToDisplayUnits(dimension, tangent, &parameter);
  // The slope on screen: value units per second times pixels per unit over pixels per second.
  double pixelRatio = (mHeight / (mTop - mBottom)) / (mWidth / (mEnd - mStart));
  // The arctangent lies between -90 and 90 degrees, so its cosine is not negative and `side` alone
  // decides left or right. An on-screen slope of 1 gives 45 degrees and offsets of about 0.71 of
  // the distance both ways.
  double angle = std::atan(tangent * pixelRatio);
  double side = part == kHitOutTangent ? 1.0 : -1.0;
  return FloatPoint{float(at.x + side * kHandleDistance * std::cos(angle)),
                    float(at.y + side * kHandleDistance * std::sin(angle))};
}

void CurveView::Draw(DrawContext& context) {
  CurveEditorColorMgr& colors = CurveEditorColorMgr::GetInstance();
  context.SetBackColor(colors.GetColor(kCurveBackground));
  // The top edge is mHeight and the bottom 0, since y grows upward in this view.
  context.BeginFrame(FloatRect{0, mHeight, mWidth, 0});
  if (mAxis.HasTimeBase()) {
    mAxis.Draw(context, AxisWorld{mWidth, mHeight, mStart, mEnd, mBottom, mTop});
  } else {
    // A grid line at each whole second, the axis line at value 0.
    context.SetLineWidth(1);
    context.SetColor(colors.GetColor(kCurveGridLine));
    // The largest power of ten that fits in the visible span: 25 s gives a step of 10 s, 0.5 s a
    // step of 0.1 s. The floor of 1e-6 keeps the logarithm finite.
    double step = std::pow(10.0, std::floor(std::log10(std::max(mEnd - mStart, 1e-6))));
    // Starts at the first multiple of the step inside the view: from 12 s with a step of 10 the
    // first line is at 20 s.
    for (double s = std::ceil(mStart / step) * step; s <= mEnd && step > 0; s += step) {
      float x = WorldToPixel(s, 0).x;
      context.DrawLine({x, 0}, {x, mHeight});
    }
    context.SetColor(colors.GetColor(kCurveAxisLine));
    float zero = WorldToPixel(0, 0).y;
    context.DrawLine({0, zero}, {mWidth, zero});
  }
  // Curves come before the marker, the band and the drag crosshair, so those stay visible on top.
  for (const Curve& c : mCurves)
    if (!c.hidden) DrawCurve(context, c);
  DrawTimeMarker(context);
  if (mBandShown) {
    const FloatPoint a{mBand.left, mBand.top}, b{mBand.right, mBand.top};
    const FloatPoint c{mBand.right, mBand.bottom}, d{mBand.left, mBand.bottom};
    context.SetLineWidth(1);
    context.SetColor(colors.GetColor(kCurveDragCrosshair));
    context.DrawLine(a, b);
    context.DrawLine(b, c);
    context.DrawLine(c, d);
    context.DrawLine(d, a);
  }
  if (mDrag) {
    const Curve& c = mCurves[mDrag->curve];
    // The crosshair follows the key and not the pointer, so it stays with a key that is held at a
    // limit or at a frame.
    FloatPoint at = WorldToPixel(mDrag->key->GetTime().GetSeconds(),
                                 DisplayValue(c, mDrag->key->GetValue().GetDimension(c.dimension)));
    context.SetColor(colors.GetColor(kCurveDragCrosshair));
    context.DrawLine({at.x, 0}, {at.x, mHeight});
    context.DrawLine({0, at.y}, {mWidth, at.y});
    DrawDragLabel(context, c, at);
  }
  context.EndFrame();
}

// Beside the dragged key's square: its frame and value; beside a dragged handle's: the key's two
// stored tangents as angles. Two lines, 4 pixels right of and below the square.
void CurveView::DrawDragLabel(DrawContext& context, const Curve& c, FloatPoint keyPixel) {
  // Reads mDrag without testing it; Draw calls this only during a drag.
  const Keyframe& key = *mDrag->key;
  const FloatPoint centre = mDrag->part == kHitKeyPoint
                                ? keyPixel
                                : HandlePixel(*c.parameter, c.dimension, key, mDrag->part);
  // Half the size of the square drawn there, so the text keeps the same gap from a key as from the
  // smaller handle box.
  const float half = mDrag->part == kHitKeyPoint ? kKeyRadius : 2;
  const float right = centre.x + half, bottom = centre.y - half;
  char first[64], second[64];
  if (mDrag->part == kHitKeyPoint) {
    // Without a time base there is no frame number. The empty line is skipped when drawing, but
    // the baseline still moves down, so the value keeps its place.
    if (mAxis.HasTimeBase())
      std::snprintf(first, sizeof first, "Time:  %ld", mAxis.FrameAt(key.GetTime().GetSeconds()));
    else
      first[0] = 0;
    std::snprintf(second, sizeof second, "Value: %.4f",
                  DisplayValue(c, key.GetValue().GetDimension(c.dimension)));
  } else {
    // Converts radians to degrees: a tangent of 1 shows as 45. The angles come from the stored
    // tangents and do not change with the zoom, so they can differ from the slope seen on screen.
    constexpr double kDegrees = 57.29577951308232;
    std::snprintf(first, sizeof first, "In:  %.4f degrees",
                  std::atan(key.GetInTangent(c.dimension)) * kDegrees);
    std::snprintf(second, sizeof second, "Out: %.4f degrees",
                  std::atan(key.GetOutTangent(c.dimension)) * kDegrees);
  }
  // Text stands on its baseline and the view's y grows upward: each line's top 12 below the last.
  float baseline = bottom - 4 - 10;
  for (const char* line : {first, second}) {
    if (line[0] != 0) {
      Str255 text;
      const size_t n = std::min<size_t>(std::strlen(line), 255);
      // A Str255 starts with a length byte and has no terminator. The cap of 255 is the most that
      // byte can hold.
      text[0] = UInt8(n);
      std::memcpy(text + 1, line, n);
      context.DrawText({right + 4, baseline}, text);
    }
    baseline -= 12;
  }
}

void CurveView::SetCurrentTime(double seconds) {
  mCurrentTime = seconds;
  // Until the first call there is no marker to draw or to hit.
  mHasCurrentTime = true;
}

bool CurveView::IsOnTimeMarker(FloatPoint pixel) const {
  // Only the horizontal distance counts, so the marker can be grabbed at any height.
  return mHasCurrentTime && std::fabs(WorldToPixel(mCurrentTime, 0).x - pixel.x) < 3;
}

// A red line across the graph, darker while it is dragged, and the frame's number at its top.
void CurveView::DrawTimeMarker(DrawContext& context) {
  if (!mHasCurrentTime) return;
  const float x = WorldToPixel(mCurrentTime, 0).x;
  if (x < 0 || x > mWidth) return;
  context.SetLineWidth(1);
  context.SetColor(mMarkerSelected ? RGBColor{0x9999, 0, 0} : RGBColor{0xFFFF, 0x3333, 0x3333});
  context.DrawLine({x, 0}, {x, mHeight});
  if (!mAxis.HasTimeBase()) return;
  Str255 label;
  const std::string text = std::to_string(mAxis.FrameAt(mCurrentTime));
  // The length byte of a Str255; the decimal digits of a frame number are far fewer than 255.
  label[0] = UInt8(text.size());
  std::copy(text.begin(), text.end(), label + 1);
  context.DrawText({x + 3, mHeight - 12}, label);
}

void CurveView::DrawCurve(DrawContext& context, const Curve& c) {
  KeyframedParameter& p = *c.parameter;
  const std::vector<Keyframe*>& keys = p.GetKeyframes();
  // A parameter without keys has no first or last key to draw from, so it shows nothing here.
  if (keys.empty()) return;
  auto point = [&](double seconds, double stored) {
    return WorldToPixel(seconds, DisplayValue(c, stored));
  };
  const Keyframe& first = *keys.front();
  const Keyframe& last = *keys.back();
  const double firstValue = first.GetValue().GetDimension(c.dimension);
  const double lastValue = last.GetValue().GetDimension(c.dimension);
  context.SetColor(c.color);
  context.SetLineWidth(2);
  // The segments, one sample per pixel column; flat dashed extensions outside the keys.
  if (keys.size() >= 2) {
    CurveSampleList samples;
    // The time covered by one pixel. The lower bound of 1 avoids a division by zero before the
    // frame has a width.
    double stepSeconds = (mEnd - mStart) / std::max(mWidth, 1.0f);
    // The final argument 0 asks for the values themselves; DrawVelocity passes 1 for their rate of
    // change.
    p.SampleCurve(samples, c.dimension, Range<Time>(first.GetTime(), last.GetTime()), stepSeconds,
                  0);
    std::vector<FloatPoint> line;
    for (const CurveSample& s : samples) line.push_back(point(s.x, s.y));
    // Added explicitly so that the line ends exactly on the last key, wherever the last sample
    // fell.
    line.push_back(point(last.GetTime().GetSeconds(), lastValue));
    context.DrawPolyline(line);
  }
  // The extensions hold the first key's value to the left edge and the last key's to the right. A
  // parameter with one key is drawn by these two lines alone.
  context.SetLineWidth(1);
  if (mStart < first.GetTime().GetSeconds())
    context.DrawDashedPolyline(
        {point(mStart, firstValue), point(first.GetTime().GetSeconds(), firstValue)});
  if (mEnd > last.GetTime().GetSeconds())
    context.DrawDashedPolyline(
        {point(last.GetTime().GetSeconds(), lastValue), point(mEnd, lastValue)});
  if (mShowVelocity) DrawVelocity(context, c);
  if (mShowFrameMarks) DrawFrameMarks(context, c);
  context.SetLineWidth(1);
  for (size_t k = 0; k < keys.size(); ++k) {
    const Keyframe& key = *keys[k];
    // Handles appear only on selected keys that have tangents. HitTest uses the same conditions,
    // and the two have to agree or a handle that is not drawn could be grabbed.
    if (!key.IsSelected() || !key.HasTangents()) continue;
    FloatPoint at = KeyPixel(c, key);
    for (SInt32 part : {kHitInTangent, kHitOutTangent}) {
      // An in handle needs a previous key that has tangents itself; an out handle needs only some
      // key after this one.
      if (part == kHitInTangent && (k == 0 || !keys[k - 1]->HasTangents())) continue;
      if (part == kHitOutTangent && k + 1 == keys.size()) continue;
      FloatPoint handle = HandlePixel(p, c.dimension, key, part);
      context.SetColor(c.color);
      context.DrawLine(at, handle);
      FloatRect box{handle.x - 2, handle.y + 2, handle.x + 2, handle.y - 2};
      context.FillRect(box);
    }
  }
  // The squares come last so that they cover the curve and the handle lines. A selected key is
  // filled with the curve's colour, others with white.
  for (const Keyframe* key : keys) {
    FloatPoint at = WorldToPixel(key->GetTime().GetSeconds(),
                                 DisplayValue(c, key->GetValue().GetDimension(c.dimension)));
    FloatRect box{at.x - kKeyRadius, at.y + kKeyRadius, at.x + kKeyRadius, at.y - kKeyRadius};
    context.SetColor(key->IsSelected() ? c.color : RGBColor{0xFFFF, 0xFFFF, 0xFFFF});
    context.FillRect(box);
    context.SetColor(RGBColor{0, 0, 0});
    context.StrokeRect(box);
  }
}

// The rate of change scaled into a band 40 pixels above the bottom to 10 below the top, with
// dashed lines at the band's ends and at rate 0.
void CurveView::DrawVelocity(DrawContext& context, const Curve& c) {
  const std::vector<Keyframe*>& keys = c.parameter->GetKeyframes();
  // With fewer than two keys there is no segment whose rate could be shown.
  if (keys.size() < 2) return;
  CurveSampleList samples;
  c.parameter->SampleCurve(samples, c.dimension,
                           Range<Time>(keys.front()->GetTime(), keys.back()->GetTime()),
                           (mEnd - mStart) / std::max(mWidth, 1.0f), 1);
  if (samples.empty()) return;
  float low = samples[0].y, high = samples[0].y;
  for (const CurveSample& s : samples) {
    low = std::min(low, s.y);
    high = std::max(high, s.y);
  }
  const float bottom = 40, top = mHeight - 10;
  // A constant rate would divide by zero, so it is drawn with scale 1. In a frame 250 high the
  // band runs from 40 to 240; rates from -10 to 30 give scale 200 / 40 = 5 and offset 40 + 50 =
  // 90.
  const float scale = high == low ? 1.0f : (top - bottom) / (high - low);
  const float offset = bottom - low * scale;
  std::vector<FloatPoint> line;
  for (const CurveSample& s : samples)
    line.push_back({WorldToPixel(s.x, 0).x, s.y * scale + offset});
  context.SetColor(CurveEditorColorMgr::GetInstance().GetColor(kCurveVelocity));
  context.SetOpacity(0.5);
  // Rate 0 lands at `offset`, y = 90 in that example, which can be outside the band when all rates
  // have the same sign.
  for (float y : {bottom, top, offset}) context.DrawDashedPolyline({{0, y}, {mWidth, y}});
  context.DrawPolyline(line);
  // DrawCurve goes on drawing marks and keys after this, so opacity and colour are put back.
  context.SetOpacity(1.0);
  context.SetColor(c.color);
}

// A 2-pixel mark above the curve at each frame start that holds no key; none when frames lie
// closer than 2 pixels.
void CurveView::DrawFrameMarks(DrawContext& context, const Curve& c) {
  KeyframedParameter& p = *c.parameter;
  if (p.GetKeyframes().empty()) return;
  ParameterGraph& graph = p.GetCompGraph();
  Time t = p.GetKeyframes().front()->GetTime();
  t.SetSeconds(mStart);
  SInt32 first = graph.TimeToFrame(t);
  t.SetSeconds(mEnd);
  SInt32 last = graph.TimeToFrame(t);
  // The subtraction is done in 64 bits because two distant SInt32 frames could overflow. A frame
  // 300 pixels wide takes marks while last minus first is at most 150.
  if (SInt64(last) - first > SInt64(mWidth / 2)) return;
  for (SInt32 frame = first; frame <= last; ++frame) {
    Time at = graph.FrameToTime(frame);
    KeyPosition ignored = 0;
    // The key's own square already marks this frame; the position found is not needed.
    if (p.FindKeyframeAtTime(at, &ignored)) continue;
    FloatPoint on =
        WorldToPixel(at.GetSeconds(), DisplayValue(c, p.GetValueAt(at).GetDimension(c.dimension)));
    // Whole pixels, with the fraction cut off.
    on = {float(SInt32(on.x)), float(SInt32(on.y))};
    context.DrawLine(on, {on.x, on.y + 2});
  }
}

// Reports the key or handle under the pixel on the topmost visible curve that has one. Within a
// curve the earliest matching key wins, and a key's square goes before its own handles. A miss
// clears the record.
bool CurveView::HitTest(FloatPoint pixel, CurveHitRecord* hit) const {
  auto within = [&](FloatPoint at) {
    // A square area, not a circle, and its edge does not count as a hit.
    return std::fabs(at.x - pixel.x) < kHitRadius && std::fabs(at.y - pixel.y) < kHitRadius;
  };
  for (size_t i = mCurves.size(); i-- > 0;) {
    const Curve& c = mCurves[i];
    if (c.hidden) continue;
    const std::vector<Keyframe*>& keys = c.parameter->GetKeyframes();
    for (size_t k = 0; k < keys.size(); ++k) {
      Keyframe& key = *keys[k];
      SInt32 part = kHitNothing;
      if (within(KeyPixel(c, key))) {
        part = kHitKeyPoint;
      } else if (key.IsSelected() && key.HasTangents()) {
        // The out handle is tested before the in handle, under the conditions DrawCurve uses to
        // draw them.
        if (k + 1 < keys.size() &&
            within(HandlePixel(*c.parameter, c.dimension, key, kHitOutTangent)))
          part = kHitOutTangent;
        else if (k > 0 && keys[k - 1]->HasTangents() &&
                 within(HandlePixel(*c.parameter, c.dimension, key, kHitInTangent)))
          part = kHitInTangent;
      }
      if (part != kHitNothing) {
        hit->parameter = c.parameter;
        hit->key = &key;
        hit->dimension = c.dimension;
        hit->part = part;
        return true;
      }
    }
  }
  *hit = CurveHitRecord{};
  return false;
}

bool CurveView::BeginKeyDrag(FloatPoint pixel) {
  CurveHitRecord hit;
  if (mDrag || !HitTest(pixel, &hit)) return false;
  size_t curve = 0;
  // HitTest gives a parameter and a dimension but no index. The hit came from mCurves, so a match
  // exists and the loop ends.
  while (mCurves[curve].parameter != hit.parameter || mCurves[curve].dimension != hit.dimension)
    ++curve;
  KeyframedParameter& p = *hit.parameter;
  const Curve& c = mCurves[curve];
  // Pressing a key already selected keeps the selection, so the whole group can be dragged. This
  // has to run before the selected keys are collected below.
  if (hit.part == kHitKeyPoint && !hit.key->IsSelected()) p.SelectOnlyKeyframe(hit.key);
  auto drag = std::make_unique<Drag>();
  drag->curve = curve;
  drag->key = hit.key;
  drag->part = hit.part;
  drag->press = pixel;
  drag->pressSeconds = hit.key->GetTime().GetSeconds();
  drag->pressValue = DisplayValue(c, hit.key->GetValue().GetDimension(hit.dimension));
  if (hit.part == kHitKeyPoint) {
    for (Keyframe* key : p.GetKeyframes())
      if (key->IsSelected()) {
        drag->keys.push_back(key);
        drag->pressValues.push_back(DisplayValue(c, key->GetValue().GetDimension(c.dimension)));
      }
    const ParameterUIAttributes* ui = p.GetUIAttributes();
    if (ui != nullptr && ui->HasLimits()) {
      drag->lowest = DisplayValue(c, ui->GetMinimum(c.dimension));
      drag->highest = DisplayValue(c, ui->GetMaximum(c.dimension));
      // The conversion to display units can reverse the order of the limits, for instance when it
      // changes the sign.
      if (drag->lowest > drag->highest) std::swap(drag->lowest, drag->highest);
      drag->limited = drag->highest > drag->lowest;
    }
  }
  // Made before BeginStateChange and before any key moves, but after the press may have changed
  // the selection.
  drag->action = std::make_unique<ParameterKeyframeAction>(p);
  p.BeginStateChange();
  mDrag = std::move(drag);
  if (mChanged) mChanged();
  return true;
}

// Handles a click that changes the selection without starting a drag. Option switches between all
// keys and none, and goes before Shift, which toggles one key. A plain click leaves a selected key
// and its group alone. A click on a handle counts as a hit but changes no selection.
bool CurveView::ClickKey(FloatPoint pixel, const CurveModifiers& held, bool* keySelected) {
  CurveHitRecord hit;
  if (mDrag || !HitTest(pixel, &hit)) return false;
  KeyframedParameter& p = *hit.parameter;
  Keyframe* key = hit.key;
  if (hit.part == kHitKeyPoint) {
    if (held.option) {
      if (key->IsSelected())
        p.DeselectAllKeyframes();
      else
        p.SelectAllKeyframes();
    } else if (held.shift) {
      if (key->IsSelected())
        p.DeselectKeyframe(key);
      else
        p.SelectKeyframe(key);
    } else if (!key->IsSelected()) {
      p.SelectOnlyKeyframe(key);
    }
  }
  // Tells the caller the state after the click, which for a Shift click may be unselected.
  if (keySelected != nullptr) *keySelected = key->IsSelected();
  if (mChanged) mChanged();
  return true;
}

void CurveView::DragTo(FloatPoint pixel, bool slide) {
  if (!mDrag) return;
  const Curve& c = mCurves[mDrag->curve];
  KeyframedParameter& p = *c.parameter;
  Keyframe& key = *mDrag->key;
  double seconds = 0, shown = 0;
  PixelToWorld(pixel, &seconds, &shown);

  if (mDrag->part == kHitInTangent || mDrag->part == kHitOutTangent) {
    const bool out = mDrag->part == kHitOutTangent;
    double dx = seconds - key.GetTime().GetSeconds();
    // Only from the handle's own side of the key.
    if (out ? !(dx > 0) : !(dx < 0)) return;
    // Display units per second. A pointer 0.5 s right of the key and 10 units above gives 20; for
    // an in handle, 0.5 s left and 10 below gives 20 as well, since both signs cancel.
    double slope = (shown - DisplayValue(c, key.GetValue().GetDimension(c.dimension))) / dx;
    // Close to the key dx nears zero and the quotient grows without bound, so it is held within
    // kMaxSlope either way.
    slope = std::max(-kMaxSlope, std::min(kMaxSlope, slope));
    ParameterUIAttributes* ui = p.GetUIAttributes();
    // The attributes take the slope in display units. Without them display and stored units are
    // the same, so it goes straight into the key.
    if (ui != nullptr) {
      if (out)
        ui->SetKeyframeOutTangent(c.dimension, key, slope, &p);
      else
        ui->SetKeyframeInTangent(c.dimension, key, slope, &p);
    } else if (out) {
      key.SetOutTangent(c.dimension, slope);
    } else {
      key.SetInTangent(c.dimension, slope);
    }
    // The tangent was set on the key, so the parameter is told separately.
    p.TangentsChanged(key);
    mDrag->moved = true;
    return;
  }

  // A drag on a key changes either times or values in one call: sliding leaves the values alone,
  // and the code below leaves the times alone.
  if (slide) {
    SlideKeys(pixel);
    return;
  }
  // The keys move by what the pointer moved since the press, so a press that does not move
  // leaves them where they were, whatever pixel of the key's square was pressed.
  const Drag& d = *mDrag;
  // With 100 units over a height of 200 pixels, a pointer 20 pixels above the press raises the
  // keys by 10.
  const double rise = double(pixel.y - d.press.y) * (mTop - mBottom) / mHeight;
  for (size_t i = 0; i < d.keys.size(); ++i) {
    Keyframe& k = *d.keys[i];
    double value = d.pressValues[i] + rise;
    // Each key is clamped by itself, so keys at a limit wait there while the others go on.
    if (d.limited) value = std::max(d.lowest, std::min(d.highest, value));
    // Working on a clone keeps the other dimensions as they are; only the dragged curve's one
    // changes.
    std::unique_ptr<ParameterValue> changed = k.GetValue().Clone();
    changed->SetDimension(c.dimension, StoredValue(c, value));
    // Writing only real changes keeps `moved` false for a press that did nothing, and EndKeyDrag
    // then returns no undo action.
    if (!changed->IsEqual(k.GetValue())) {
      p.SetValue(*changed, k.GetTime());
      mDrag->moved = true;
    }
  }
}

// The pressed key goes to the frame start nearest to where the pointer's movement since the
// press takes it (halfway goes to the later one); the other selected keys keep their distance.
void CurveView::SlideKeys(FloatPoint pixel) {
  const Curve& c = mCurves[mDrag->curve];
  KeyframedParameter& p = *c.parameter;
  const Drag& d = *mDrag;
  if (d.keys.empty()) return;
  ParameterGraph& graph = p.GetCompGraph();
  Time t = d.key->GetTime();
  // Counted from the press time and not from the key's present time, so small movements add up
  // instead of being lost in the rounding to a frame.
  t.SetSeconds(d.pressSeconds + double(pixel.x - d.press.x) / mWidth * (mEnd - mStart));
  const SInt32 frame = graph.TimeToFrame(t);
  const Time a = graph.FrameToTime(frame), b = graph.FrameToTime(frame + 1);
  // With frame starts at 100 and 104 time units, 101 goes to 100 and 102, exactly halfway, to 104.
  const Time snapped = (t - a).GetValue() < (b - t).GetValue() ? a : b;
  // Relative to where the key is now, because earlier calls may already have moved it.
  const Time delta = snapped - d.key->GetTime();
  if (delta.GetValue() == 0) return;
  // The keys are in time order and move together, so only the one in front can leave the span: the
  // last when going later, the first when going earlier.
  const Keyframe& edge = delta.GetValue() > 0 ? *d.keys.back() : *d.keys.front();
  const double lands = (edge.GetTime() + delta).GetSeconds();
  // The whole move is refused, not shortened, so the keys keep their distances and the pressed key
  // stays on a frame.
  if (lands < mKeySpanFirst || lands > mKeySpanLast) return;
  p.MoveSelectedKeyframes(delta);
  mDrag->moved = true;
}

void CurveView::SetKeySpan(double first, double last) {
  // The ends may come in either order; SlideKeys relies on them being sorted.
  mKeySpanFirst = std::min(first, last);
  mKeySpanLast = std::max(first, last);
}

std::unique_ptr<UndoAction> CurveView::EndKeyDrag() {
  if (!mDrag) return nullptr;
  // mDrag is emptied first, so code called back from EndStateChange or mChanged already sees the
  // drag as over.
  std::unique_ptr<Drag> drag = std::move(mDrag);
  mCurves[drag->curve].parameter->EndStateChange();
  if (mChanged) mChanged();
  if (!drag->moved) return nullptr;
  return std::move(drag->action);
}

// Finds a visible curve passing under the pixel and the frame time there. The outputs are written
// only on a hit.
bool CurveView::HitTestCurvePoint(FloatPoint pixel, Time* time, KeyframedParameter** parameter,
                                  SInt32* dimension) const {
  double seconds = 0, shown = 0;
  PixelToWorld(pixel, &seconds, &shown);
  for (size_t i = mCurves.size(); i-- > 0;) {
    const Curve& c = mCurves[i];
    if (c.hidden) continue;
    KeyframedParameter& p = *c.parameter;
    // The time below starts from the first key, so a curve without keys is passed over.
    if (p.GetKeyframes().empty()) continue;
    Time t = p.GetKeyframes().front()->GetTime();
    t.SetSeconds(seconds);
    p.SnapToFrame(t);
    double value = DisplayValue(c, p.GetKeyframedValue(t).GetDimension(c.dimension));
    // Only the vertical distance is tested, and the value is the one at the snapped frame, which
    // is where AddOrDeleteKeyframeAt would put a new key.
    if (std::fabs(WorldToPixel(seconds, value).y - pixel.y) < kHitRadius) {
      *time = t;
      *parameter = &p;
      *dimension = c.dimension;
      return true;
    }
  }
  return false;
}

std::unique_ptr<UndoAction> CurveView::AddOrDeleteKeyframeAt(FloatPoint pixel) {
  if (mDrag) return nullptr;
  CurveHitRecord hit;
  // A hit on a tangent handle deletes nothing and goes on to the curve test below.
  if (HitTest(pixel, &hit) && hit.part == kHitKeyPoint) {
    KeyframedParameter& p = *hit.parameter;
    // The action is made before the deletion, as it also is before the addition below.
    auto action = std::make_unique<ParameterStateChangeAction>(p);
    KeyPosition at = 0;
    // DeleteKeyframe takes a position, while the hit holds a key, so the position is looked up by
    // the key's time.
    p.FindKeyframeAtTime(hit.key->GetTime(), &at);
    p.DeleteKeyframe(at);
    return action;
  }
  Time t;
  KeyframedParameter* p = nullptr;
  SInt32 dimension = 0;
  if (!HitTestCurvePoint(pixel, &t, &p, &dimension)) return nullptr;
  // The value is copied before the key goes in, so the new key starts on the existing curve in all
  // its dimensions.
  std::unique_ptr<ParameterValue> value = p->GetValueAt(t).Clone();
  auto action = std::make_unique<ParameterStateChangeAction>(*p);
  p->AddKeyframe(*value, t);
  p->SetKeyframingEnabled(true);
  return action;
}

std::unique_ptr<UndoAction> CurveView::ToggleKeyframeSmoothnessAt(FloatPoint pixel) {
  CurveHitRecord hit;
  if (mDrag || !HitTest(pixel, &hit) || hit.part != kHitKeyPoint) return nullptr;
  const SInt32 kind = hit.key->GetKind();
  // Only linear and S-curve keys switch, each into the other; a key of another kind is left alone.
  if (kind != kLinearKeyframe && kind != kSCurveKeyframe) return nullptr;
  const SInt32 toggled = kind == kLinearKeyframe ? kSCurveKeyframe : kLinearKeyframe;
  KeyframedParameter& p = *hit.parameter;
  const ParameterUIAttributes* ui = p.GetUIAttributes();
  KeyPosition at = 0;
  // A parameter without attributes accepts either kind. All refusals come before the action is
  // made, so no undo step exists for a change that did not happen.
  if ((ui != nullptr && !ui->AllowsKeyframeKind(toggled)) ||
      !p.FindKeyframeAtTime(hit.key->GetTime(), &at))
    return nullptr;
  auto action = std::make_unique<ParameterStateChangeAction>(p);
  p.ChangeKeyframeKind(at, toggled);
  if (mChanged) mChanged();
  return action;
}

// The handle that was hit decides: its tangent is copied to the other side before the two are
// linked. A hit on the key's square links nothing.
void CurveView::LinkHandleTangents(const CurveHitRecord& hit) {
  if (hit.key == nullptr || !hit.key->HasTangents()) return;
  Keyframe& key = *hit.key;
  if (hit.part == kHitInTangent)
    key.SetOutTangent(hit.dimension, key.GetInTangent(hit.dimension));
  else if (hit.part == kHitOutTangent)
    key.SetInTangent(hit.dimension, key.GetOutTangent(hit.dimension));
  else
    return;
  key.SetTangentsLinked(hit.dimension, true);
  hit.parameter->KeyframeChanged(key);
}

// Clears only the link; both tangents keep their values, so the curve keeps its shape.
void CurveView::UnlinkHandleTangents(const CurveHitRecord& hit) {
  if (hit.key == nullptr || !hit.key->HasTangents()) return;
  if (hit.part != kHitInTangent && hit.part != kHitOutTangent) return;
  hit.key->SetTangentsLinked(hit.dimension, false);
}

std::unique_ptr<UndoAction> CurveView::DeleteSelectedKeyframes() {
  std::vector<KeyframedParameter*> parameters;
  for (size_t i = mCurves.size(); i-- > 0;) {
    KeyframedParameter* p = mCurves[i].parameter;
    // A parameter with several curves must be listed once, or its keys would be deleted through it
    // repeatedly. Hidden curves count too.
    if (p->HasSelectedKeyframes() &&
        std::find(parameters.begin(), parameters.end(), p) == parameters.end())
      parameters.push_back(p);
  }
  if (parameters.empty() || mDrag) return nullptr;
  // One action covers the whole list, made before the first deletion.
  auto action = std::make_unique<MultiParameterKeyframeAction>(parameters);
  for (KeyframedParameter* p : parameters) p->DeleteSelectedKeyframes();
  if (mChanged) mChanged();
  return action;
}

// Only the rectangle's left and right edges matter; its height is ignored. Without `toggle`, the
// keys it touches replace the selection, and touching none clears it.
void CurveView::SelectKeysInRect(const FloatRect& pixels, bool toggle) {
  float left = std::min(pixels.left, pixels.right), right = std::max(pixels.left, pixels.right);
  std::vector<KeyframedParameter*> done;
  for (const Curve& c : mCurves) {
    if (c.hidden) continue;
    // One curve per parameter is enough, because a key has the same x in every dimension.
    if (std::find(done.begin(), done.end(), c.parameter) != done.end()) continue;
    done.push_back(c.parameter);
    KeyframeList chosen;
    for (Keyframe* key : c.parameter->GetKeyframes()) {
      float x = KeyPixel(c, *key).x;
      // Touching the key's square is enough; its centre may lie outside.
      const bool inside = x + kKeyRadius >= left && x - kKeyRadius <= right;
      // SetSelectedKeyframes gets the complete new selection, so toggling also has to list
      // selected keys outside the rectangle. A selected key inside is left out and so deselected.
      if (toggle ? inside != key->IsSelected() : inside) chosen.push_back(key);
    }
    c.parameter->SetSelectedKeyframes(chosen);
  }
}

void CurveView::PanBy(float dx, float dy) {
  double ds = double(dx) / mWidth * (mEnd - mStart);
  double dv = double(dy) / mHeight * (mTop - mBottom);
  // The world moves against the pointer so that the curves move with it: with 10 s over 200
  // pixels, dx = 20 shows a world starting 1 s earlier.
  SetWorld(mStart - ds, mEnd - ds, mBottom - dv, mTop - dv);
}

void CurveView::StretchTimeAxis(float dx) {
  // The frame widened by dx on both sides shows as the old width: more time when dx > 0.
  double scale = (mWidth + 2.0 * dx) / mWidth;
  // In a frame 200 pixels wide, dx = 50 gives a scale of 1.5, and 0 to 10 s becomes -2.5 to 12.5 s
  // about the same centre.
  double centre = (mStart + mEnd) / 2, half = (mEnd - mStart) / 2 * scale;
  // A dx of minus half the width or less would empty or reverse the span, so it is ignored.
  if (half > 0) SetWorld(centre - half, centre + half, mBottom, mTop);
}

void CurveView::StretchValueAxis(float dy) {
  double scale = (mHeight + 2.0 * dy) / mHeight;
  double centre = (mBottom + mTop) / 2, half = (mTop - mBottom) / 2 * scale;
  // The same rule as for time, with the height: a dy of minus half of it or less changes nothing.
  if (half > 0) SetWorld(mStart, mEnd, centre - half, centre + half);
}

void CurveView::ListenToMessage(MessageT message, void* ioParam) {
  if (message == msg_ParameterDying) {
    auto* dying = static_cast<KeyframedParameter*>(ioParam);
    // The drag goes first because it refers to a curve about to be erased. The dying parameter is
    // only compared by address; nothing is called on it.
    if (mDrag && mCurves[mDrag->curve].parameter == dying) mDrag.reset();
    mCurves.erase(std::remove_if(mCurves.begin(), mCurves.end(),
                                 [&](const Curve& c) { return c.parameter == dying; }),
                  mCurves.end());
  }
  // Runs for any message, so other changes in a shown parameter are reported as well.
  if (mChanged) mChanged();
}
