// The text engine: lays a text out along a cubic Bezier path in a font, collects the glyph outlines
// as contours in output pixels and rasterises them into an 8-bit coverage mask of the output's
// size (0 no text, 255 full coverage). One renderer lives for one render call of an effect.
//
// Glyphs are placed by the Bezier parameter t = (pen + half the scaled advance) / path length (the
// parameter taken as proportional to arc length), turned to the path's direction and moved back by
// half their advance. Lines stack at right angles to the path: the last line lies on it, every
// earlier one a line height further to the left of the path's direction.
#pragma once

#include "platform/pfsdk/PFInterface.h"
#include "plugins/single/textengine/Outline.h"
#include "plugins/single/textengine/TextState.h"

#include <cstdint>
#include <vector>

namespace text {

struct Vec2 {
  float x, y;
};

Vec2 BezierPoint(const Vec2 p[4], float t);
// The sum of ceil(half the control polygon's length) chords; 0 for a path of no length.
float PathLength(const Vec2 p[4]);

// Glyph placement: x' = m0 x - m2 y + m4, y' = m1 x - m3 y + m5 (glyph y up, output y down).
struct Placement {
  float m[6];
};
Placement PlaceGlyph(const Vec2 p[4], float t, float dt, float hs, float vs, float lineOffset,
                     float half);

// The values of one layout, in output pixels.
struct LayoutValues {
  float size = 0, hs = 1, vs = 1, track = 0, lead = 0, margin = 0;
  Vec2 path[4] = {};
  float sdx = 0, sdy = 0;     // shadow offsets, added to every glyph's placement
  int32_t justification = 1;  // 1 left, 2 center, 3 right
  bool fixedWidth = false;    // every character advances like "0"
};

class TextRenderer final : public OutlineSink {
 public:
  // The state from the sequence data's bytes (none for a new instance) and a coverage mask of
  // width x height. Messages go to show.
  TextRenderer(const uint8_t* state, size_t stateSize, int32_t width, int32_t height,
               MessageFn show);

  TextState& State() { return mState; }
  int32_t Error() const { return mError; }
  const uint8_t* Coverage() const { return mCoverage.data(); }
  int32_t Width() const { return mWidth; }
  int32_t Height() const { return mHeight; }

  // Motion Text's pass: the layout parameters read at the current time (the shadow pass adds the
  // shadow offsets).
  void Render(PF_InData* in_data, PF_ParamList params, bool shadowPass);
  // Numbers' straight-line variant: centred on "Position", values from the params array.
  void RenderNumbers(PF_InData* in_data, PF_ParamList params);
  // One layout of the state's text into the mask; with second, every contour also gets its layout
  // by the second values as a second key, and the mask is motion-blurred between the two with
  // samples (0 automatic).
  void RenderLayout(const LayoutValues& v, const LayoutValues* second = nullptr,
                    int32_t samples = 0);

  // The outline sink.
  void BeginContour(float x, float y, float min_x, float min_y, float max_x, float max_y) override;
  void LineTo(float x, float y) override;
  void CurveTo(float x0, float y0, float x1, float y1, float x2, float y2, float x3,
               float y3) override;
  void QuadTo(float x0, float y0, float cx, float cy, float x1, float y1) override;
  void ReportFontError(int32_t line, const char* text) override;

  // The contours of the last layout (emptied when the mask was made); for tests.
  const std::vector<Contour>& Contours() const { return mContours; }

 private:
  void AddVertex(float x, float y);
  void FinishGlyph(size_t first, const Placement& placement, const Placement* second);
  void Show(int32_t code, const char* message) const;

  TextState mState;
  int32_t mError = 0;
  int32_t mWidth, mHeight;
  std::vector<uint8_t> mCoverage;
  MessageFn mShow;
  std::vector<Contour> mContours;
  std::vector<ContourBounds> mBounds;
  std::vector<PathVertex> mVertices;
};

}  // namespace text
