/*
 * Keeps the matrices that carry points between object, model, context and port space, together
 * with their inverses. SetFrame comes first, since it sets the port matrix and the pixel bounds
 * that the fitting and PushTransform read. SetObjectTransform then changes zoom and pan, and
 * PushTransform combines that with one object's own transform. Mouse positions go the other way,
 * through the inverse port matrix.
 */
#include "graphics/draw/DrawContext.h"

#include <cmath>
#include <utility>

#include "graphics/draw/DrawObject.h"
#include "platform/classlib/LException.h"

Matrix3x3 Matrix3x3::Translation(float tx, float ty) {
  Matrix3x3 t;
  t.m[0][2] = tx;
  t.m[1][2] = ty;
  return t;
}

Matrix3x3 Matrix3x3::Scale(float sx, float sy) {
  Matrix3x3 s;
  s.m[0][0] = sx;
  s.m[1][1] = sy;
  return s;
}

Matrix3x3 Matrix3x3::operator*(const Matrix3x3& b) const {
  Matrix3x3 r;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      float sum = 0;
      for (int k = 0; k < 3; ++k) sum += m[i][k] * b.m[k][j];
      r.m[i][j] = sum;
    }
  return r;
}

// The bottom row is ignored and nothing is divided by it, so this is right only for matrices whose
// last row is 0, 0, 1.
FloatPoint Matrix3x3::Apply(FloatPoint p) const {
  return FloatPoint{m[0][0] * p.x + m[0][1] * p.y + m[0][2],
                    m[1][0] * p.x + m[1][1] * p.y + m[1][2]};
}

// Each row step that turns a into the identity is repeated on inv, which starts as the identity
// and so ends as the inverse.
Matrix3x3 Matrix3x3::Inverse() const {
  Matrix3x3 a = *this, inv;
  for (int col = 0; col < 3; ++col) {
    int pivot = col;
    for (int r = col + 1; r < 3; ++r)
      if (std::fabs(a.m[r][col]) > std::fabs(a.m[pivot][col])) pivot = r;
    if (a.m[pivot][col] == 0.0f) ThrowLException(-2);
    if (pivot != col) {
      std::swap(a.m[pivot], a.m[col]);
      std::swap(inv.m[pivot], inv.m[col]);
    }
    float scale = 1.0f / a.m[col][col];
    for (int j = 0; j < 3; ++j) {
      a.m[col][j] *= scale;
      inv.m[col][j] *= scale;
    }
    for (int r = 0; r < 3; ++r) {
      if (r == col) continue;
      // Copied first, because the loop below clears this very element while later columns still
      // need the factor.
      float f = a.m[r][col];
      for (int j = 0; j < 3; ++j) {
        a.m[r][j] -= f * a.m[col][j];
        inv.m[r][j] -= f * inv.m[col][j];
      }
    }
  }
  return inv;
}

DrawContext::DrawContext(CGrafPtr port, SInt32 yUp) : mYUp(yUp) {
  if (port) mTarget = GraphicPort::FromToolboxPort(port, false);
}

void DrawContext::SetTarget(CGrafPtr port) { mTarget = GraphicPort::FromToolboxPort(port, false); }

void DrawContext::SetFrame(const FloatRect& frame) {
  float w = frame.Width(), h = frame.left > frame.right ? 0.0f : frame.bottom - frame.top;
  if (!mYUp) {
    mPortMatrix = Matrix3x3::Translation(frame.left, frame.top);
  } else {
    // The flip puts the origin at the bottom left. For a frame with left 10, top 20 and bottom 70,
    // h is 50: context (0, 0) moves to (0, -50), then (10, -70), and flips to port (10, 70), while
    // (0, 50) lands on (10, 20).
    mPortMatrix = Matrix3x3::Scale(1, -1) * Matrix3x3::Translation(frame.left, -frame.top) *
                  Matrix3x3::Translation(0, -h);
  }
  mInversePortMatrix = mPortMatrix.Inverse();
  mPixelBounds = mYUp ? FloatRect{0, h, w, 0} : FloatRect{0, 0, w, h};
}

// Starts from the model matrix, not the previous current one, so a second push replaces the first
// instead of nesting in it.
void DrawContext::PushTransform(DrawObject& object) {
  mCurrentMatrix = mModelMatrix * object.GetTransform();
  mInverseCurrentMatrix = mCurrentMatrix.Inverse();
  // Two opposite corners describe the visible area as long as the transforms only scale and shift.
  // At a zoom of 4, 200 pixels show 50 units, or 0.25 units per pixel.
  FloatPoint lt = mInverseCurrentMatrix.Apply({mPixelBounds.left, mPixelBounds.top});
  FloatPoint rb = mInverseCurrentMatrix.Apply({mPixelBounds.right, mPixelBounds.bottom});
  mVisibleObjectBounds = FloatRect{lt.x, lt.y, rb.x, rb.y};
  mUnitsPerPixelX = mVisibleObjectBounds.Width() / mPixelBounds.Width();
  mUnitsPerPixelY = mVisibleObjectBounds.Height(mYUp) / mPixelBounds.Height(mYUp);
}

void DrawContext::SetScaleLimits(float minScale, float maxScale, float minAspect, float maxAspect) {
  mMinScale = minScale;
  mMaxScale = maxScale;
  mMinAspect = minAspect;
  mMaxAspect = maxAspect;
  mLimitsOn = 1;
}

void DrawContext::SetObjectTransform(const Matrix3x3& m) {
  if (mLimitsOn) {
    float sx = m.m[0][0], sy = m.m[1][1];
    // Written as a negated test so that a NaN scale is refused as well.
    if (!(mMinScale <= sx && sx <= mMaxScale && mMinScale <= sy && sy <= mMaxScale)) return;
    double aspect = double(sy) / double(sx);
    if (!(mMinAspect <= aspect && aspect <= mMaxAspect)) return;
  }
  mModelMatrix = m;
}

// r is in context space, after the current model matrix, so the fit is multiplied in front of that
// matrix. Fitting 50 to 100 into a width of 200 gives a scale of 4 and a shift of -200, which
// sends 50 to 0 and 100 to 200. Nothing is applied here; the caller gets the matrix.
void DrawContext::ComputeFitTransform(const FloatRect& r, SInt32 mode, Matrix3x3* out) const {
  float sx = 1, sy = 1;
  if (mode == 0 || mode == 2) sx = mPixelBounds.Width() / r.Width();
  if (mode == 1 || mode == 2) sy = mPixelBounds.Height(mYUp) / r.Height(mYUp);
  Matrix3x3 s = Matrix3x3::Scale(sx, sy);
  FloatPoint lt = s.Apply({r.left, r.top}), rb = s.Apply({r.right, r.bottom});
  float tx = (mode == 0 || mode == 2) ? mPixelBounds.left - lt.x : 0;
  float ty = (mode == 1 || mode == 2) ? mPixelBounds.bottom - rb.y : 0;
  *out = Matrix3x3::Translation(tx, ty) * s * mModelMatrix;
}

void DrawContext::GetMouse(FloatPoint* out) {
  Point pt;
  mTarget->GetMouse(&pt);
  *out = mInversePortMatrix.Apply({float(pt.h), float(pt.v)});
}

DrawContext& DrawContextView::GetDrawContext() const {
  if (mContext == nullptr) ThrowLException(kNilPointerError);
  return *mContext;
}

// Treats the pane point as port coordinates. The modifier bits are tested separately, so 0x0300
// sets both shift and command.
void DrawContextView::MakeMouseInfo(Point panePoint, UInt16 modifiers, MouseInfo* out) const {
  out->panePoint = FloatPoint{float(panePoint.h), float(panePoint.v)};
  out->contextPoint = GetDrawContext().GetInversePortMatrix().Apply(out->panePoint);
  out->control = (modifiers & 0x1000) != 0;
  out->shift = (modifiers & 0x0200) != 0;
  out->option = (modifiers & 0x0800) != 0;
  out->command = (modifiers & 0x0100) != 0;
}
