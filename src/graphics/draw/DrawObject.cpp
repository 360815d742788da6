#include "graphics/draw/DrawObject.h"

#include <algorithm>

namespace {

// PushTransform now, PopTransform at scope end.
class StObjectTransform {
 public:
  StObjectTransform(DrawContext& context, DrawObject& object) : mContext(context) {
    context.PushTransform(object);
  }
  ~StObjectTransform() { mContext.PopTransform(); }

 private:
  DrawContext& mContext;
};

}  // namespace

void DrawObject::CollectSelected(std::vector<DrawObject*>& list) {
  if (mSelected && mEnabled && mVisible) list.push_back(this);
}

void DrawObject::TrackMove(DrawContext& context, FloatPoint from, FloatPoint to, SInt32 extra) {
  StObjectTransform t(context, *this);
  FloatPoint f = context.GetInverseCurrentMatrix().Apply(from);
  FloatPoint g = context.GetInverseCurrentMatrix().Apply(to);
  TrackBy(context, g.x - f.x, g.y - f.y, to.x - from.x, to.y - from.y, extra);
}

void DrawObject::FitTransform(DrawContext& context, SInt32 mode, Matrix3x3* out) {
  StObjectTransform t(context, *this);
  FloatRect bounds;
  GetBounds(context, &bounds);
  FloatPoint lt = context.GetCurrentMatrix().Apply({bounds.left, bounds.top});
  FloatPoint rb = context.GetCurrentMatrix().Apply({bounds.right, bounds.bottom});
  context.ComputeFitTransform(FloatRect{lt.x, lt.y, rb.x, rb.y}, mode, out);
}

void DrawObject::Render(DrawContext& context) {
  if (!mEnabled || !mVisible) return;
  try {
    StObjectTransform t(context, *this);
    context.SetColor(mColor);
    Draw(context);
  } catch (...) {
    // A failing overlay is simply not (fully) drawn; the rest of the list still is.
  }
}

SInt32 DrawObject::HitTestPart(DrawContext& context, FloatPoint point) {
  if (!mEnabled || !mVisible) return 0;
  StObjectTransform t(context, *this);
  return HitPart(context, point);
}

void DrawObject::UnionBoundsIn(DrawContext& context, bool selectedOnly, FloatRect* rect) {
  StObjectTransform t(context, *this);
  UnionBounds(context, selectedOnly, rect);
}

void DrawObject::EndTrackIn(DrawContext& context, FloatPoint point) {
  StObjectTransform t(context, *this);
  EndTrack(context, point);
}

bool DrawObject::SelectInRectIn(DrawContext& context, bool flag, const FloatRect& rect) {
  StObjectTransform t(context, *this);
  return SelectInRect(context, flag, rect);
}

bool DrawObject::HitTest(DrawContext& context, FloatPoint point) {
  StObjectTransform t(context, *this);
  FloatRect b;
  GetBounds(context, &b);
  if (b.IsEmpty()) return false;
  const Matrix3x3& m = context.GetCurrentMatrix();
  FloatPoint c[4] = {m.Apply({b.left, b.top}), m.Apply({b.right, b.top}),
                     m.Apply({b.left, b.bottom}), m.Apply({b.right, b.bottom})};
  float left = c[0].x, right = c[0].x, low = c[0].y, high = c[0].y;
  for (const FloatPoint& p : c) {
    left = std::min(left, p.x);
    right = std::max(right, p.x);
    low = std::min(low, p.y);
    high = std::max(high, p.y);
  }
  if (!(left < point.x && point.x < right && low < point.y && point.y < high)) return false;
  return Contains(context, point);
}
