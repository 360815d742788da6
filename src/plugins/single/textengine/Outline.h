// What the pieces of the text engine share: the outline sink the font readers draw into, the font
// face interface, and the records the layout collects and the rasteriser fills.
#pragma once

#include <cstdint>
#include <vector>

namespace text {

// Glyph outlines arrive in glyph units: pixels at the current size, origin at the glyph's left
// baseline point, y up. Every contour is closed; the readers never close one explicitly.
struct OutlineSink {
  virtual ~OutlineSink() = default;
  // A new contour at (x, y); the box is that of the whole contour.
  virtual void BeginContour(float x, float y, float min_x, float min_y, float max_x,
                            float max_y) = 0;
  virtual void LineTo(float x, float y) = 0;
  // Cubic from the current point (x0, y0) to (x3, y3).
  virtual void CurveTo(float x0, float y0, float x1, float y1, float x2, float y2, float x3,
                       float y3) = 0;
  // Quadratic from the current point (x0, y0) through the control point (cx, cy) to (x1, y1).
  virtual void QuadTo(float x0, float y0, float cx, float cy, float x1, float y1) = 0;
  // A font-loading error, shown as "Line %d: %s".
  virtual void ReportFontError(int32_t line, const char* text) = 0;
};

class FontFace {
 public:
  virtual ~FontFace() = default;
  // The advance of an 8-bit character at size (pixels per em); 0 or an engine error code.
  virtual int32_t Advance(uint8_t ch, float size, float* advance) = 0;
  // The character's outline into sink; a character without one draws nothing and returns 0.
  virtual int32_t DrawGlyph(uint8_t ch, float size, OutlineSink& sink) = 0;
  // 0 when usable.
  int32_t State() const { return mState; }

 protected:
  int32_t mState = 0;
};

// A vertex of a contour: the on-curve point and its two Bezier handles. A new vertex has both
// handles on its point, which keeps the segments on either side straight until a curve sets them.
struct PathVertex {
  float x, y;
  float inX, inY;
  float outX, outY;
};

// One closed contour: vertices [first, first + count) of the vertex array. Role 0 is an outer
// contour, 1 a hole. With motion blur the contour has a second key, the same outline laid out at
// the second time: vertices [second, second + count).
struct Contour {
  int32_t role;
  uint32_t first;
  uint32_t count;
  bool motion = false;
  uint32_t second = 0;
};

// The box a contour's font reported, in glyph units (never transformed).
struct ContourBounds {
  float minX, minY, maxX, maxY;
};

}  // namespace text
