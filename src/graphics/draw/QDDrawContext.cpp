#include "graphics/draw/QDDrawContext.h"

#include <cmath>

#include "platform/classlib/LException.h"

namespace {

SInt16 Truncate16(float v) {
  double t = std::trunc(double(v));
  if (t < -32768) return -32768;
  if (t > 32767) return 32767;
  return SInt16(t);
}

// Halves away from zero.
SInt16 Round16(float v) { return Truncate16(v > 0 ? v + 0.5f : v - 0.5f); }

}  // namespace

QDDrawContext::QDDrawContext(const FloatRect& frame, CGrafPtr port, SInt32 mode, SInt32 yUp)
    : DrawContext(port, yUp), mMode(mode) {
  if (mode != kOwnOffscreen && mode != kOwnerPort)
    ThrowLException(kGenericError, "draw context: mode {}, {} or {} allowed", mode,
                    int(kOwnOffscreen), int(kOwnerPort));
  SetFrame(frame);
}

QDDrawContext::~QDDrawContext() {
  mDrawPort.Release();
  mOffscreen.Release();
}

void QDDrawContext::SetFrame(const FloatRect& frame) {
  DrawContext::SetFrame(frame);
  float h = frame.left > frame.right ? 0.0f : frame.bottom - frame.top;
  float w = frame.Width();
  mPixelMatrix = mYUp ? Matrix3x3::Scale(1, -1) * Matrix3x3::Translation(0, -h) : Matrix3x3();
  mTargetRect = Rect{Truncate16(frame.top), Truncate16(frame.left), Truncate16(frame.bottom),
                     Truncate16(frame.right)};
  if (mMode != kOwnOffscreen) return;
  GrPortPtr old = mOffscreen;
  GrPortPtr fresh;
  PixelFormat format = mTarget.IsEmpty() ? kPixelFormatBGRA : mTarget->GetPixelFormat();
  GraphicPort::NewOffscreen(fresh, Rect{0, 0, Truncate16(h), Truncate16(w)}, format, 0, 1);
  if (!old.IsEmpty()) {
    RGBColor c;
    old->GetForeColor(&c);
    fresh->RGBForeColor(c);
    old->GetBackColor(&c);
    fresh->RGBBackColor(c);
  }
  mOffscreen = fresh;
  mDrawPort = fresh;
}

void QDDrawContext::BeginFrame(const FloatRect&) {
  if (mMode == kOwnOffscreen) mOffscreen->EraseRect(mOffscreen->Bounds());
}

void QDDrawContext::EndFrame() {
  // The offscreen has the target's format and the frame's size: CopyBits moves the bytes as the
  // transform-blit engine would.
  if (mMode == kOwnOffscreen)
    mOffscreen->CopyTo(mTarget, mOffscreen->Bounds(), mTargetRect, kCopyModeCopy, nullptr);
}

void QDDrawContext::SetDrawPort(const GrPortPtr& port) {
  mOffscreen = port;
  mDrawPort = port;
}

Matrix3x3 QDDrawContext::PointMatrix() const {
  return mPixelSpace ? mPixelMatrix : mPixelMatrix * mCurrentMatrix;
}

Point QDDrawContext::MapPoint(FloatPoint p) const {
  FloatPoint q = PointMatrix().Apply(p);
  Point pt;
  pt.h = Truncate16(q.x);
  pt.v = Truncate16(q.y);
  return pt;
}

Rect QDDrawContext::PrepareRect(const FloatRect& r) const {
  Matrix3x3 m = PointMatrix();
  FloatPoint lt = m.Apply({r.left, r.top}), rb = m.Apply({r.right, r.bottom});
  Rect q = {Round16(lt.y), Round16(lt.x), Round16(rb.y), Round16(rb.x)};
  if (q.left > q.right) std::swap(q.left, q.right);
  if (q.top > q.bottom) std::swap(q.top, q.bottom);
  return q;
}

void QDDrawContext::DrawPoint(FloatPoint p) { DrawLine(p, p); }

void QDDrawContext::DrawPolyline(const std::vector<FloatPoint>& points) {
  if (points.empty()) return;
  Point first = MapPoint(points[0]);
  mDrawPort->MoveTo(first.h, first.v);
  for (size_t i = 1; i < points.size(); ++i) {
    Point p = MapPoint(points[i]);
    mDrawPort->LineTo(p.h, p.v);
  }
}

void QDDrawContext::DrawLine(FloatPoint a, FloatPoint b) {
  Point pa = MapPoint(a), pb = MapPoint(b);
  mDrawPort->MoveTo(pa.h, pa.v);
  mDrawPort->LineTo(pb.h, pb.v);
}

void QDDrawContext::DrawDashedPolyline(const std::vector<FloatPoint>& points) {
  const Pattern dash = {{0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0}};
  mDrawPort->PenPat(dash);
  DrawPolyline(points);
  Pattern black;
  mDrawPort->PenPat(*GetQDGlobalsBlack(&black));
}

void QDDrawContext::FillRect(const FloatRect& r) { mDrawPort->PaintRect(PrepareRect(r)); }
void QDDrawContext::StrokeRect(const FloatRect& r) { mDrawPort->StrokeRect(PrepareRect(r)); }
void QDDrawContext::StrokeOval(const FloatRect& r) { mDrawPort->StrokeOval(PrepareRect(r)); }
void QDDrawContext::FillOval(const FloatRect& r) { mDrawPort->PaintOval(PrepareRect(r)); }
void QDDrawContext::SetLineWidth(SInt32 width) { mDrawPort->PenSize(UInt32(width)); }

RGBColor QDDrawContext::GetColor() {
  RGBColor c;
  mDrawPort->GetForeColor(&c);
  return c;
}

void QDDrawContext::SetColor(const RGBColor& color) { mDrawPort->RGBForeColor(color); }
void QDDrawContext::SetBackColor(const RGBColor& color) { mDrawPort->RGBBackColor(color); }

void QDDrawContext::DrawText(FloatPoint p, ConstStr255Param text) {
  mDrawPort->SetTextStyle(9, normal, 3);
  Point pt = MapPoint(p);
  mDrawPort->MoveTo(pt.h, pt.v);
  mDrawPort->DrawString(text);
}
