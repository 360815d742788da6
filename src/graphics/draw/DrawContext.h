// DrawContext: the one interface through which viewers and the curve editor draw their vector
// overlays. It owns what both back-ends share: the target port, the frame inside it, the y axis
// orientation, the matrices from context to port coordinates and back, the model matrix (zoom and
// pan) with optional limits, and the matrix of the draw object being drawn.
//
// Spaces: port (the target's pixels, y down) <- portMatrix - context (the frame's pixels; y up
// from the bottom-left corner when yUp) <- modelMatrix - model <- object transform - object.
#pragma once

#include <vector>

#include "graphics/GraphicPort.h"

struct FloatPoint {
  float x = 0;
  float y = 0;
};

// Empty when left is not less than right (only the x extent counts).
struct FloatRect {
  float left = 0, top = 0, right = -1, bottom = -1;
  bool IsEmpty() const { return !(left < right); }
  float Width() const { return left > right ? 0.0f : right - left; }
  float Height(SInt32 yUp) const {
    return left > right ? 0.0f : (yUp ? top - bottom : bottom - top);
  }
};

// Row-major, applied to column vectors (x, y, 1); A * B applies B first.
struct Matrix3x3 {
  float m[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  static Matrix3x3 Translation(float tx, float ty);
  static Matrix3x3 Scale(float sx, float sy);
  Matrix3x3 operator*(const Matrix3x3& b) const;
  FloatPoint Apply(FloatPoint p) const;
  // Gauss-Jordan with partial pivoting; a pivot of exactly 0 throws LException -2.
  Matrix3x3 Inverse() const;
};

struct MouseInfo {
  FloatPoint contextPoint;
  FloatPoint panePoint;
  UInt8 control = 0, shift = 0, option = 0, command = 0;
};

class DrawObject;

class DrawContext {
 public:
  DrawContext(CGrafPtr port, SInt32 yUp);
  virtual ~DrawContext() = default;

  virtual void BeginFrame(const FloatRect& area) = 0;
  virtual void EndFrame() = 0;
  virtual void SetTarget(CGrafPtr port);
  virtual GrPortPtr GetTarget() { return mTarget; }
  virtual void SetDrawPort(const GrPortPtr& port) = 0;
  virtual GrPortPtr GetDrawPort() { return GrPortPtr(); }
  virtual void DrawPoint(FloatPoint p) = 0;
  virtual void DrawPolyline(const std::vector<FloatPoint>& points) = 0;
  virtual void DrawLine(FloatPoint a, FloatPoint b) = 0;
  virtual void DrawDashedPolyline(const std::vector<FloatPoint>& points) = 0;
  virtual void FillRect(const FloatRect& r) = 0;
  virtual void StrokeRect(const FloatRect& r) = 0;
  virtual void StrokeOval(const FloatRect& r) = 0;
  virtual void FillOval(const FloatRect& r) = 0;
  virtual void SetLineWidth(SInt32 width) = 0;
  virtual void SetOpacity(double opacity) = 0;
  virtual RGBColor GetColor() = 0;
  virtual void SetColor(const RGBColor& color) = 0;
  virtual void SetBackColor(const RGBColor& color) = 0;
  virtual void DrawText(FloatPoint p, ConstStr255Param text) = 0;
  virtual void GetMouse(FloatPoint* out);
  virtual void SetFrame(const FloatRect& frame);
  virtual void PrepareHook() {}
  virtual void PushTransform(DrawObject& object);
  virtual void PopTransform() {}
  virtual void BeginPixelSpace() {}
  virtual void EndPixelSpace() {}

  SInt32 IsYUp() const { return mYUp; }
  void SetScaleLimits(float minScale, float maxScale, float minAspect, float maxAspect);
  // Ignored silently outside the limits while they are on.
  void SetObjectTransform(const Matrix3x3& m);
  // mode 0 fits the width, 1 the height, 2 both.
  void ComputeFitTransform(const FloatRect& r, SInt32 mode, Matrix3x3* out) const;

  const FloatRect& GetPixelBounds() const { return mPixelBounds; }
  const FloatRect& GetVisibleObjectBounds() const { return mVisibleObjectBounds; }
  const Matrix3x3& GetModelMatrix() const { return mModelMatrix; }
  const Matrix3x3& GetPortMatrix() const { return mPortMatrix; }
  const Matrix3x3& GetInversePortMatrix() const { return mInversePortMatrix; }
  const Matrix3x3& GetCurrentMatrix() const { return mCurrentMatrix; }
  const Matrix3x3& GetInverseCurrentMatrix() const { return mInverseCurrentMatrix; }
  float GetUnitsPerPixelX() const { return mUnitsPerPixelX; }
  float GetUnitsPerPixelY() const { return mUnitsPerPixelY; }

 protected:
  GrPortPtr mTarget;
  FloatRect mPixelBounds;
  FloatRect mVisibleObjectBounds;
  Matrix3x3 mModelMatrix;
  Matrix3x3 mPortMatrix;
  Matrix3x3 mInversePortMatrix;
  Matrix3x3 mCurrentMatrix;
  Matrix3x3 mInverseCurrentMatrix;
  float mUnitsPerPixelX = 1;
  float mUnitsPerPixelY = 1;
  SInt32 mYUp;
  UInt8 mLimitsOn = 0;
  float mMinScale = 0, mMaxScale = 0, mMinAspect = 0, mMaxAspect = 0;
};

// The mix-in of views that own a context.
class DrawContextView {
 public:
  virtual ~DrawContextView() = default;
  // Throws 'nilP' without a context.
  DrawContext& GetDrawContext() const;
  void SetDrawContext(DrawContext* context) { mContext = context; }
  void MakeMouseInfo(Point panePoint, UInt16 modifiers, MouseInfo* out) const;

 private:
  DrawContext* mContext = nullptr;
};
