// Fonts of the system through GDI: the font is made once at a large em, its unhinted outlines are
// read with GetGlyphOutline and scaled to the size asked for.
#include "plugins/single/textengine/SystemFace.h"

#include "plugins/single/textengine/BuiltInFace.h"
#include "plugins/single/textengine/EngineErrors.h"

#include <windows.h>

#include <cstring>
#include <vector>

namespace text {

namespace {

constexpr int kEm = 1024;

float FixedToFloat(FIXED f) { return float(f.value) + float(f.fract) / 65536.0f; }

class GdiFace final : public FontFace {
 public:
  explicit GdiFace(const char* name) {
    mDC = CreateCompatibleDC(nullptr);
    mFont = CreateFontA(-kEm, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                        OUT_TT_ONLY_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, DEFAULT_PITCH,
                        name);
    if (!mDC || !mFont) {
      mState = kErrNoFile;
      return;
    }
    mOld = SelectObject(mDC, mFont);
  }
  ~GdiFace() override {
    if (mDC && mOld) SelectObject(mDC, mOld);
    if (mFont) DeleteObject(mFont);
    if (mDC) DeleteDC(mDC);
  }

  int32_t Advance(uint8_t ch, float size, float* advance) override {
    GLYPHMETRICS gm{};
    const MAT2 identity{{0, 1}, {0, 0}, {0, 0}, {0, 1}};
    if (GetGlyphOutlineA(mDC, ch, GGO_METRICS | GGO_UNHINTED, &gm, 0, nullptr, &identity) ==
        GDI_ERROR)
      return kErrBadParam;
    *advance = float(gm.gmCellIncX) * size / float(kEm);
    return 0;
  }

  int32_t DrawGlyph(uint8_t ch, float size, OutlineSink& sink) override {
    GLYPHMETRICS gm{};
    const MAT2 identity{{0, 1}, {0, 0}, {0, 0}, {0, 1}};
    const DWORD bytes =
        GetGlyphOutlineA(mDC, ch, GGO_NATIVE | GGO_UNHINTED, &gm, 0, nullptr, &identity);
    if (bytes == GDI_ERROR) return kErrBadParam;
    if (bytes == 0) return 0;
    std::vector<uint8_t> buffer(bytes);
    if (GetGlyphOutlineA(mDC, ch, GGO_NATIVE | GGO_UNHINTED, &gm, bytes, buffer.data(),
                         &identity) == GDI_ERROR)
      return kErrBadParam;
    const float k = size / float(kEm);
    size_t at = 0;
    while (at + sizeof(TTPOLYGONHEADER) <= bytes) {
      TTPOLYGONHEADER header;
      std::memcpy(&header, buffer.data() + at, sizeof header);
      if (header.cb < sizeof header || header.cb > bytes - at) break;
      const size_t end = at + header.cb;
      // The contour's points: its start, then every curve's points in order.
      struct Curve {
        WORD type;
        std::vector<POINTFX> points;
      };
      std::vector<Curve> curves;
      float minX = FixedToFloat(header.pfxStart.x) * k, maxX = minX;
      float minY = FixedToFloat(header.pfxStart.y) * k, maxY = minY;
      for (size_t p = at + sizeof header; p + 4 <= end;) {
        WORD type, count;
        std::memcpy(&type, buffer.data() + p, 2);
        std::memcpy(&count, buffer.data() + p + 2, 2);
        if (p + 4 + size_t(count) * sizeof(POINTFX) > end) break;
        Curve c{type, std::vector<POINTFX>(count)};
        std::memcpy(c.points.data(), buffer.data() + p + 4, size_t(count) * sizeof(POINTFX));
        for (const POINTFX& q : c.points) {
          const float x = FixedToFloat(q.x) * k, y = FixedToFloat(q.y) * k;
          if (x < minX) minX = x;
          if (x > maxX) maxX = x;
          if (y < minY) minY = y;
          if (y > maxY) maxY = y;
        }
        curves.push_back(std::move(c));
        p += 4 + size_t(count) * sizeof(POINTFX);
      }
      const float sx = FixedToFloat(header.pfxStart.x) * k,
                  sy = FixedToFloat(header.pfxStart.y) * k;
      sink.BeginContour(sx, sy, minX, minY, maxX, maxY);
      float px = sx, py = sy;
      for (const Curve& c : curves) {
        const size_t n = c.points.size();
        if (c.type == TT_PRIM_QSPLINE) {
          // Off-curve points with the on-curve midpoints between them; the last point is on-curve.
          for (size_t i = 0; i + 1 < n; ++i) {
            const float cx = FixedToFloat(c.points[i].x) * k, cy = FixedToFloat(c.points[i].y) * k;
            float ex = FixedToFloat(c.points[i + 1].x) * k,
                  ey = FixedToFloat(c.points[i + 1].y) * k;
            if (i + 2 < n) ex = (cx + ex) * 0.5f, ey = (cy + ey) * 0.5f;
            sink.QuadTo(px, py, cx, cy, ex, ey);
            px = ex, py = ey;
          }
        } else if (c.type == TT_PRIM_CSPLINE) {
          for (size_t i = 0; i + 2 < n; i += 3) {
            const float x1 = FixedToFloat(c.points[i].x) * k, y1 = FixedToFloat(c.points[i].y) * k;
            const float x2 = FixedToFloat(c.points[i + 1].x) * k,
                        y2 = FixedToFloat(c.points[i + 1].y) * k;
            const float x3 = FixedToFloat(c.points[i + 2].x) * k,
                        y3 = FixedToFloat(c.points[i + 2].y) * k;
            sink.CurveTo(px, py, x1, y1, x2, y2, x3, y3);
            px = x3, py = y3;
          }
        } else {
          for (const POINTFX& q : c.points) {
            px = FixedToFloat(q.x) * k, py = FixedToFloat(q.y) * k;
            sink.LineTo(px, py);
          }
        }
      }
      at = end;
    }
    return 0;
  }

 private:
  HDC mDC = nullptr;
  HFONT mFont = nullptr;
  HGDIOBJ mOld = nullptr;
};

}  // namespace

std::unique_ptr<FontFace> OpenSystemFace(const char* name) {
  if (name && *name) {
    auto face = std::make_unique<GdiFace>(name);
    if (face->State() == 0) return face;
  }
  return std::make_unique<BuiltInFace>();
}

}  // namespace text
