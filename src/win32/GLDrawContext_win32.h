// GLDrawContext: the drawing context that draws with OpenGL into a native child window laid over
// its owning view's frame (the keyframe curve editor's, when the display preference allows). It
// is always y-up: context coordinates start at the frame's bottom-left, OpenGL's window origin.
// The child window hands paints, clicks and moves to the owning view.
#pragma once

#include <windows.h>

#include "graphics/draw/DrawContext.h"

// What the context needs of the view that owns it (the curve editor's view implements it).
class GLDrawContextOwner {
 public:
  virtual ~GLDrawContextOwner() = default;
  virtual void GLDrawView() = 0;  // the view's draw operation, no update region
  // The view's local point to port coordinates (local-to-port, plus the frame's top-left).
  virtual Point GLLocalToPortPoint(Point local) = 0;
  virtual Point GLPortToGlobalPoint(Point port) = 0;
  // The Toolbox current port becomes the view's port, focused for drawing.
  virtual void GLFocusView() = 0;
  virtual void GLAdjustCursor(Point portPoint, const EventRecord& event) = 0;
  // A press: the attachments are asked with the click message (812) first; false when one declines.
  virtual bool GLExecuteClickAttachments(Point portPoint, const EventRecord& event) = 0;
  virtual void GLClick(Point portPoint, const EventRecord& event) = 0;
};

class GLDrawContext : public DrawContext {
 public:
  GLDrawContext(const FloatRect& frame, CGrafPtr port, GLDrawContextOwner* owner);
  ~GLDrawContext() override;
  GLDrawContext(const GLDrawContext&) = delete;
  GLDrawContext& operator=(const GLDrawContext&) = delete;

  void BeginFrame(const FloatRect& area) override;
  void EndFrame() override;
  void SetDrawPort(const GrPortPtr& port) override;  // not supported: throws the integer -1
  GrPortPtr GetDrawPort() override { return GrPortPtr(); }
  void DrawPoint(FloatPoint p) override;
  void DrawPolyline(const std::vector<FloatPoint>& points) override;
  void DrawLine(FloatPoint a, FloatPoint b) override;
  void DrawDashedPolyline(const std::vector<FloatPoint>& points) override;
  void FillRect(const FloatRect& r) override;
  void StrokeRect(const FloatRect& r) override;
  void StrokeOval(const FloatRect& r) override;  // the outline of its rectangle
  void FillOval(const FloatRect& r) override;    // the outline of its rectangle too
  void SetLineWidth(SInt32 width) override;
  void SetOpacity(double opacity) override;
  RGBColor GetColor() override { return RGBColor{mRed, mGreen, mBlue}; }
  void SetColor(const RGBColor& color) override;
  void SetBackColor(const RGBColor& color) override;
  void DrawText(FloatPoint p, ConstStr255Param text) override;
  void SetFrame(const FloatRect& frame) override;
  void PushTransform(DrawObject& object) override;
  void PopTransform() override;
  void BeginPixelSpace() override;
  void EndPixelSpace() override;

  HWND GetWindow() const { return mWindow; }
  HGLRC GetRenderingContext() const { return mRenderingContext; }
  UInt16 GetAlpha() const { return mAlpha; }

  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

 private:
  UInt16 mRed = 0, mGreen = 0, mBlue = 0, mAlpha = 65535;
  UInt32 mFontListBase = 0;
  HWND mWindow = nullptr;
  HGLRC mRenderingContext = nullptr;
  HDC mDeviceContext = nullptr;
};

// The child window's mouse translation, apart for tests: the event modifiers of a mouse message
// (MK_CONTROL command, MK_SHIFT shift, Alt option, a right press control).
UInt16 GLMouseModifiers(UINT message, WPARAM keyState, bool altDown);
// The two ends of a line as drawn: the end with the larger x reaches one pixel further.
void GLLineEnds(FloatPoint* a, FloatPoint* b);
