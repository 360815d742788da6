// The QuickDraw back-end of DrawContext. Mode 2: the owner hands it the port to draw into before
// each redraw (the viewers). Mode 1: it double-buffers through an offscreen port of the frame's
// size and copies that into the target at EndFrame (the curve editor without OpenGL).
#pragma once

#include "graphics/draw/DrawContext.h"

class QDDrawContext : public DrawContext {
 public:
  enum : SInt32 { kOwnOffscreen = 1, kOwnerPort = 2 };
  QDDrawContext(const FloatRect& frame, CGrafPtr port, SInt32 mode, SInt32 yUp);
  ~QDDrawContext() override;

  void BeginFrame(const FloatRect& area) override;
  void EndFrame() override;
  void SetDrawPort(const GrPortPtr& port) override;
  GrPortPtr GetDrawPort() override { return mDrawPort; }
  void DrawPoint(FloatPoint p) override;
  void DrawPolyline(const std::vector<FloatPoint>& points) override;
  void DrawLine(FloatPoint a, FloatPoint b) override;
  void DrawDashedPolyline(const std::vector<FloatPoint>& points) override;
  void FillRect(const FloatRect& r) override;
  void StrokeRect(const FloatRect& r) override;
  void StrokeOval(const FloatRect& r) override;
  void FillOval(const FloatRect& r) override;
  void SetLineWidth(SInt32 width) override;
  void SetOpacity(double) override {}
  RGBColor GetColor() override;
  void SetColor(const RGBColor& color) override;
  void SetBackColor(const RGBColor& color) override;
  void DrawText(FloatPoint p, ConstStr255Param text) override;
  void SetFrame(const FloatRect& frame) override;
  void BeginPixelSpace() override { mPixelSpace = 1; }
  void EndPixelSpace() override { mPixelSpace = 0; }

  const Rect& GetTargetRect() const { return mTargetRect; }
  // Exposed for tests: how points and rectangles land in draw-port pixels.
  Point MapPoint(FloatPoint p) const;
  Rect PrepareRect(const FloatRect& r) const;

 private:
  Matrix3x3 PointMatrix() const;

  SInt32 mMode;
  GrPortPtr mOffscreen;
  GrPortPtr mDrawPort;
  Rect mTargetRect = {0, 0, 0, 0};
  Matrix3x3 mPixelMatrix;
  UInt8 mPixelSpace = 0;
};
