/*
 * Turns the stored text into a coverage mask. Render and RenderNumbers gather the layout values,
 * and RenderLayout picks a font face and walks the characters. The face calls back into this
 * object as its outline sink, which appends contours in glyph coordinates; FinishGlyph then sorts
 * them and places them on the path before the next glyph is drawn. mContours and mBounds run in
 * step, index by index, while contours refer to mVertices by position, so vertices are only added
 * or cut at the end.
 */
#include "plugins/single/textengine/TextRenderer.h"

#include "plugins/single/textengine/EngineErrors.h"
#include "plugins/single/textengine/Rasterizer.h"
#include "plugins/single/textengine/SystemFace.h"
#include "plugins/single/textengine/TrueTypeFace.h"
#include "plugins/single/textengine/Type1Face.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <utility>

namespace text {

// De Casteljau's scheme: three rounds of interpolation between neighbours. For x values 0, 10, 20,
// 30 and t = 0.5 the rounds give 5, 15, 25, then 10, 20, then 15. A t outside 0..1 extends the
// curve past its ends.
Vec2 BezierPoint(const Vec2 p[4], float t) {
  auto lerp = [t](Vec2 a, Vec2 b) { return Vec2{a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)}; };
  const Vec2 a = lerp(p[0], p[1]), b = lerp(p[1], p[2]), c = lerp(p[2], p[3]);
  return lerp(lerp(a, b), lerp(b, c));
}

float PathLength(const Vec2 p[4]) {
  auto dist = [](Vec2 a, Vec2 b) {
    return std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y));
  };
  const float polygon = dist(p[0], p[1]) + dist(p[1], p[2]) + dist(p[2], p[3]);
  const float steps = std::ceil(0.5f * polygon);
  // Written as a negation so that a NaN length also ends here with 0.
  if (!(steps >= 1.0f)) return 0.0f;
  // The cap bounds the loop and keeps the conversion to int defined for a huge or infinite
  // polygon.
  const int n = steps > 100000.0f ? 100000 : int(steps);
  float length = 0.0f;
  Vec2 prev = p[0];
  for (int i = 1; i <= n; ++i) {
    const Vec2 q = BezierPoint(p, float(i) / float(n));
    length += dist(prev, q);
    prev = q;
  }
  return length;
}

// The direction comes from the chord between t and t + dt, brought to unit length. On a path
// running right (ux = 1, uy = 0) the result is {hs, 0, 0, vs, a.x - half, vs * lineOffset + a.y},
// so a negative lineOffset moves the glyph up, and line offsets are stretched by vs like the
// glyphs.
Placement PlaceGlyph(const Vec2 p[4], float t, float dt, float hs, float vs, float lineOffset,
                     float half) {
  const Vec2 a = BezierPoint(p, t), b = BezierPoint(p, t + dt);
  const float dx = b.x - a.x, dy = b.y - a.y;
  const float l = float(1.0 / std::sqrt(double(dx) * dx + double(dy) * dy));
  const float ux = dx * l, uy = dy * l;
  const Vec2 o{a.x - half * ux, a.y - half * uy};
  Placement m;
  m.m[0] = ux * hs;
  m.m[1] = uy * hs;
  m.m[2] = -uy * vs;
  m.m[3] = ux * vs;
  m.m[4] = m.m[2] * lineOffset + o.x;
  m.m[5] = m.m[3] * lineOffset + o.y;
  return m;
}

TextRenderer::TextRenderer(const uint8_t* state, size_t stateSize, int32_t width, int32_t height,
                           MessageFn show)
    : mWidth(width > 0 ? width : 0), mHeight(height > 0 ? height : 0), mShow(std::move(show)) {
  try {
    mCoverage.assign(size_t(mWidth) * size_t(mHeight), 0);
    mContours.reserve(8);
    mBounds.reserve(8);
    mVertices.reserve(100);
  } catch (const std::bad_alloc&) {
    mError = kErrMemory;
    throw INErr{kErrMemory};
  }
  if (state) ReadState(state, stateSize, mState, show);
}

void TextRenderer::Show(int32_t code, const char* message) const {
  if (mShow) mShow(code, message);
}

// Both handles start on the point itself, which makes the segments on either side straight until
// QuadTo or CurveTo moves a handle.
void TextRenderer::AddVertex(float x, float y) {
  mVertices.push_back(PathVertex{x, y, x, y, x, y});
}

void TextRenderer::BeginContour(float x, float y, float min_x, float min_y, float max_x,
                                float max_y) {
  try {
    // The start index is taken before AddVertex appends the contour's first vertex, which the
    // count of 1 already includes.
    mContours.push_back(Contour{0, uint32_t(mVertices.size()), 1});
    mBounds.push_back(ContourBounds{min_x, min_y, max_x, max_y});
    AddVertex(x, y);
  } catch (const std::bad_alloc&) {
    throw INErr{kErrMemory};
  }
}

void TextRenderer::LineTo(float x, float y) {
  // Without an open contour the call is dropped; the curve methods make the same test before they
  // touch the last vertex.
  if (mContours.empty()) return;
  try {
    AddVertex(x, y);
  } catch (const std::bad_alloc&) {
    throw INErr{kErrMemory};
  }
  ++mContours.back().count;
}

// Raises the quadratic to a cubic, whose handles lie two thirds of the way from each end to the
// control point: from 0 over 3 to 6 they become 2 and 4.
void TextRenderer::QuadTo(float x0, float y0, float cx, float cy, float x1, float y1) {
  if (mContours.empty()) return;
  constexpr float k = 0.33333334f;
  PathVertex& prev = mVertices.back();
  // The outgoing handle must be written before LineTo, whose push_back may move the vertices and
  // leave prev dangling.
  prev.outX = (2 * cx + x0) * k;
  prev.outY = (2 * cy + y0) * k;
  LineTo(x1, y1);
  mVertices.back().inX = (2 * cx + x1) * k;
  mVertices.back().inY = (2 * cy + y1) * k;
}

// The start point goes unused because the last vertex already holds it.
void TextRenderer::CurveTo(float, float, float x1, float y1, float x2, float y2, float x3,
                           float y3) {
  if (mContours.empty()) return;
  mVertices.back().outX = x1;
  mVertices.back().outY = y1;
  LineTo(x3, y3);
  mVertices.back().inX = x2;
  mVertices.back().inY = y2;
}

// Shown with code 0 and without touching mError, so a complaint from a font program does not by
// itself count as a rendering error.
void TextRenderer::ReportFontError(int32_t line, const char* text) {
  char message[256];
  std::snprintf(message, sizeof message, "Line %d: %s", int(line), text);
  Show(0, message);
}

// Handles the contours from first to the end, which belong to one glyph. Holes are found before
// placement, while contours and boxes are both still in glyph coordinates; the boxes are never
// placed.
void TextRenderer::FinishGlyph(size_t first, const Placement& m, const Placement* m2) {
  // A last contour of fewer than three vertices encloses nothing.
  if (mContours.size() > first && mContours.back().count < 3) {
    mVertices.resize(mContours.back().first);
    mContours.pop_back();
    mBounds.pop_back();
  }
  const size_t end = mContours.size();
  // A contour whose box lies inside another's is a hole.
  for (size_t i = first; i < end; ++i) {
    const ContourBounds& bi = mBounds[i];
    for (size_t j = first; j < end; ++j) {
      const ContourBounds& bj = mBounds[j];
      if (j != i && bj.minX <= bi.minX && bi.maxX <= bj.maxX && bj.minY <= bi.minY &&
          bi.maxY <= bj.maxY) {
        mContours[i].role = 1;
        break;
      }
    }
  }
  // Outer contours that a hole follows move to the end: drawn from the end, a glyph's outer
  // contours are combined before its holes.
  for (size_t j = first; j + 1 < end;) {
    if (mContours[j].role == 1) {
      ++j;
      continue;
    }
    bool holeFollows = false;
    for (size_t k = j + 1; k < end; ++k) holeFollows = holeFollows || mContours[k].role == 1;
    if (!holeFollows) break;
    // Roles outer A, hole a, outer B, hole b become a, B, b, A and then a, b, A, B, where no hole
    // follows an outer contour and the loop stops. The boxes turn along to stay in step.
    std::rotate(mContours.begin() + std::ptrdiff_t(j), mContours.begin() + std::ptrdiff_t(j) + 1,
                mContours.begin() + std::ptrdiff_t(end));
    std::rotate(mBounds.begin() + std::ptrdiff_t(j), mBounds.begin() + std::ptrdiff_t(j) + 1,
                mBounds.begin() + std::ptrdiff_t(end));
  }
  auto place = [](const Placement& p, PathVertex& v) {
    auto apply = [&p](float& x, float& y) {
      // Both results need the old x and y, so they are saved before x is overwritten.
      const float gx = x, gy = y;
      x = p.m[0] * gx - p.m[2] * gy + p.m[4];
      y = p.m[1] * gx - p.m[3] * gy + p.m[5];
    };
    apply(v.x, v.y);
    apply(v.inX, v.inY);
    apply(v.outX, v.outY);
  };
  for (size_t i = first; i < end; ++i) {
    Contour& c = mContours[i];
    if (m2) {
      // The second key: the same vertices, in the same order, laid out by the second placement.
      c.motion = true;
      // The copies must be made before the loop below places the originals, since both placements
      // start from glyph coordinates.
      c.second = uint32_t(mVertices.size());
      try {
        for (uint32_t k = 0; k < c.count; ++k) {
          // Copied by value, because push_back may reallocate the vector it is read from.
          PathVertex v = mVertices[c.first + k];
          place(*m2, v);
          mVertices.push_back(v);
        }
      } catch (const std::bad_alloc&) {
        throw INErr{kErrMemory};
      }
    }
    for (uint32_t k = 0; k < c.count; ++k) place(m, mVertices[c.first + k]);
  }
}

// Walks the text with one pen per key: x, y for v and x1, y1 for v1. Without v1, w is v itself and
// the second pen goes unused. Each glyph is drawn once at v.size, and the second key reuses that
// outline through its own placement. A failure ends the walk, not the rasterising.
void TextRenderer::RenderLayout(const LayoutValues& v, const LayoutValues* v1, int32_t samples) {
  mContours.clear();
  mBounds.clear();
  mVertices.clear();

  std::unique_ptr<FontFace> face;
  bool skip = false;
  if (mState.hasFont && mState.font.size() >= 2 && mState.font[0] == '%' && mState.font[1] == '!') {
    // A Type 1 program. One that failed has reported through ReportFontError and draws nothing.
    std::unique_ptr<Type1Face> type1(new (std::nothrow)
                                         Type1Face(mState.font.data(), mState.font.size(), *this));
    if (!type1) throw INErr{kErrMemory};
    skip = !type1->HasInterpreter();
    if (!skip) face = std::move(type1);
  } else if (mState.hasFont) {
    face = std::make_unique<TrueTypeFace>(mState.font.data(), mState.font.size());
    // With skip set no contour is collected, so an unusable font still yields a zeroed mask below.
    if (face->State() != 0) {
      mError = face->State();
      char message[320];
      std::snprintf(message, sizeof message, "'%s' is not a valid TrueType font.", mState.fontName);
      Show(0, message);
      skip = true;
    }
  } else {
    face = OpenSystemFace(mState.fontName);
  }

  int32_t failure = 0;
  if (!skip) {
    const float length = PathLength(v.path);
    const LayoutValues& w = v1 ? *v1 : v;
    const float length1 = v1 ? PathLength(w.path) : length;
    // The second key's advances are scaled from the first's instead of being asked for again: with
    // sizes 20 and 30 the ratio is 1.5, and an advance of 12 becomes 18.
    const float ratio = w.size / v.size;
    float y = 0, y1 = 0;
    // Starts above the path by one line height per break, so that the last line lands at offset 0.
    // With size 10, lead 2 and two breaks the lines lie at -24, -12 and 0. CR and LF each count as
    // a break here and in the loop below; the two tests must agree.
    for (const char* p = mState.text; *p; ++p) {
      if (*p == '\r' || *p == '\n') {
        y -= v.lead + v.size;
        y1 -= w.lead + w.size;
      }
    }
    float x = v.margin, x1 = w.margin;
    bool lineStart = true;
    for (const char* p = mState.text; *p && !failure; ++p) {
      const uint8_t c = uint8_t(*p);
      if (c == '\r' || c == '\n') {
        y += v.lead + v.size;
        y1 += w.lead + w.size;
        x = v.margin;
        x1 = w.margin;
        lineStart = true;
        continue;
      }
      if (lineStart && (v.justification == 2 || v.justification == 3)) {
        float w0 = 0, w1 = 0;
        for (const char* q = p; *q && *q != '\r' && *q != '\n'; ++q) {
          float a;
          // Only ends the measuring; failure is set by the drawing loop's own calls.
          if (face->Advance(uint8_t(*q), v.size, &a)) break;
          w0 += (a + v.track) * v.hs;
          w1 += (a * ratio + w.track) * w.hs;
        }
        x += v.justification == 2 ? (length - w0) * 0.5f : length - w0;
        x1 += v.justification == 2 ? (length1 - w1) * 0.5f : length1 - w1;
      }
      lineStart = false;
      float a;
      if ((failure = face->Advance(v.fixedWidth ? uint8_t('0') : c, v.size, &a))) break;
      // Spaces and characters starting at or past the path's end draw nothing but still move the
      // pens. The walk goes on, as a later line starts again at the margin.
      if (c != ' ' && x < length) {
        const float half = a * v.hs * 0.5f;
        // The glyph's middle sets its parameter: pen 40 and half 10 on a path of 200 give t =
        // 0.25. The step of 0.1 / length spans about a tenth of a pixel for the direction.
        Placement m = PlaceGlyph(v.path, (x + half) / length, 0.1f / length, v.hs, v.vs, y, half);
        // Added after placement, so the shadow offset is in output pixels and does not turn with
        // the path.
        m.m[4] += v.sdx;
        m.m[5] += v.sdy;
        Placement m1{};
        if (v1) {
          const float half1 = a * ratio * w.hs * 0.5f;
          m1 = PlaceGlyph(w.path, (x1 + half1) / length1, 0.1f / length1, ratio * w.hs,
                          ratio * w.vs, y1, half1);
          m1.m[4] += w.sdx;
          m1.m[5] += w.sdy;
        }
        const size_t first = mContours.size();
        if ((failure = face->DrawGlyph(c, v.size, *this))) break;
        if (mContours.size() > first) FinishGlyph(first, m, v1 ? &m1 : nullptr);
      }
      x += (a + v.track) * v.hs;
      x1 += (a * ratio + w.track) * w.hs;
    }
  }
  face.reset();
  if (failure) {
    // Stored before Show, which may throw for a fatal code.
    mError = failure;
    char message[256];
    std::snprintf(message, sizeof message, "%s", ErrorText(failure));
    Show(failure, message);
  }
  // Contours collected before a failure are rendered all the same.
  if (mContours.empty()) {
    // The mask may still hold an earlier layout, so an empty one has to zero it.
    std::fill(mCoverage.begin(), mCoverage.end(), uint8_t(0));
  } else {
    MotionBlur blur;
    blur.samples = samples;
    RasterizeShapes(mContours, mVertices, mCoverage.data(), mWidth, mHeight, mWidth,
                    v1 ? &blur : nullptr);
  }
}

namespace {

// Converts 16.16 fixed point, so 98304 gives 1.5. If the checkout fails, the value in params
// stands in. The value is copied out before the checkin, which each successful checkout needs.
float ReadParamAt(PF_InData* in_data, PF_ParamList params, int index, int32_t time) {
  PF_ParamDef def;
  std::memset(&def, 0, sizeof def);
  if (in_data->inter.checkout_param(in_data->effect_ref, index, time, in_data->time_step,
                                    in_data->time_scale, &def) != PF_Err_NONE)
    return float(params[index]->u.fd.value) / 65536.0f;
  const PF_Fixed value = def.u.fd.value;
  in_data->inter.checkin_param(in_data->effect_ref, &def);
  return float(value) / 65536.0f;
}

// Reads the point as 16.16 fractions of the layer's size and scales them to output pixels: 32768
// on a width of 1920 at half resolution gives 0.5 * 1920 * 0.5 = 480.
Vec2 ReadPointAt(PF_InData* in_data, PF_ParamList params, int index, int32_t time) {
  PF_ParamDef def;
  std::memset(&def, 0, sizeof def);
  PF_Fixed x = params[index]->u.td.x_value, y = params[index]->u.td.y_value;
  if (in_data->inter.checkout_param(in_data->effect_ref, index, time, in_data->time_step,
                                    in_data->time_scale, &def) == PF_Err_NONE) {
    x = def.u.td.x_value;
    y = def.u.td.y_value;
    in_data->inter.checkin_param(in_data->effect_ref, &def);
  }
  const float dsx = float(in_data->downsample_x.num) / float(in_data->downsample_x.den);
  const float dsy = float(in_data->downsample_y.num) / float(in_data->downsample_y.den);
  return Vec2{float(x) / 65536.0f * float(in_data->width) * dsx,
              float(y) / 65536.0f * float(in_data->height) * dsy};
}

}  // namespace

// Motion needs both high quality and the switch in parameter 17; otherwise a single layout at the
// current time is drawn.
void TextRenderer::Render(PF_InData* in_data, PF_ParamList params, bool shadowPass) {
  const float ds = float(in_data->downsample_x.num) / float(in_data->downsample_x.den);
  const bool motion = in_data->quality == PF_Quality_HI && params[17]->u.bd.value != 0;
  const int32_t mbPosition = params[18]->u.sd.value, mbAmount = params[19]->u.sd.value;
  const int32_t step = in_data->time_step;
  // Times as the host counts them; a shutter far outside its sliders' range is held to 32 bits.
  auto shift = [](int32_t t, float by) {
    const double r = double(t) + double(by);
    return int32_t(r < -2147483648.0 ? -2147483648.0 : r > 2147483647.0 ? 2147483647.0 : r);
  };
  // Rounds toward zero. The limits come first because converting a float outside the int32_t range
  // is undefined.
  auto part = [](float v) { return v > 2e9f ? 2e9f : v < -2e9f ? -2e9f : float(int32_t(v)); };
  int32_t t0 = in_data->current_time;
  // A position of 360 starts at the current time, as the remaining 0.5 is cut to 0; smaller values
  // start earlier.
  if (motion) t0 = shift(t0, part((float(mbPosition) - 360.0f) * float(step) / 360.0f + 0.5f));
  auto read = [&](int32_t t, bool shadow) {
    LayoutValues v;
    // Lengths are scaled to the output's resolution; hs and vs are plain factors and are not.
    v.size = ReadParamAt(in_data, params, 3, t) * ds;
    v.hs = ReadParamAt(in_data, params, 4, t);
    v.vs = ReadParamAt(in_data, params, 5, t);
    v.track = ReadParamAt(in_data, params, 6, t) * ds;
    v.lead = ReadParamAt(in_data, params, 7, t) * ds;
    v.margin = ReadParamAt(in_data, params, 8, t) * ds;
    // Start, its handle, the end's handle, the end: parameters 10, 11, 13, 12.
    v.path[0] = ReadPointAt(in_data, params, 10, t);
    v.path[1] = ReadPointAt(in_data, params, 11, t);
    v.path[2] = ReadPointAt(in_data, params, 13, t);
    v.path[3] = ReadPointAt(in_data, params, 12, t);
    if (shadow) {
      // Both offsets scaled by the horizontal factor.
      v.sdx = ReadParamAt(in_data, params, 22, t) * ds;
      v.sdy = ReadParamAt(in_data, params, 23, t) * ds;
    }
    // Taken from params, so both keys share one justification whatever their times.
    v.justification = params[2]->u.pd.value;
    return v;
  };
  const LayoutValues v0 = read(t0, shadowPass);
  if (!motion) {
    RenderLayout(v0);
    return;
  }
  // Counted from the shifted start, not the current time: an amount of 180 with a step of 1000
  // ends 500 units after t0.
  const int32_t t1 = shift(t0, part(float(mbAmount) * float(step) / 360.0f + 0.5f));
  const LayoutValues v1 = read(t1, shadowPass);
  RenderLayout(v0, &v1, params[20]->u.sd.value);
}

void TextRenderer::RenderNumbers(PF_InData* in_data, PF_ParamList params) {
  const float ds = float(in_data->downsample_x.num) / float(in_data->downsample_x.den);
  LayoutValues v;
  v.size = float(params[2]->u.fd.value) / 65536.0f * ds;
  v.fixedWidth = params[3]->u.bd.value != 0;
  const float x = float(params[6]->u.td.x_value) / 65536.0f,
              y = float(params[6]->u.td.y_value) / 65536.0f;
  // A level path 8000 long whose middle, at t = 0.5, is exactly x; justification 2 then centres
  // the text there. Tracking, lead and margin keep their zero defaults.
  v.path[0] = Vec2{x - 4000, y};
  v.path[1] = Vec2{x - 2000, y};
  v.path[2] = Vec2{x + 2000, y};
  v.path[3] = Vec2{x + 4000, y};
  v.justification = 2;
  RenderLayout(v);
}

}  // namespace text
