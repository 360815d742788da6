/*
 * Builds 4 x 4 matrices for colour changes by chaining elementary steps, then runs rows of pixels
 * through the result. A step is an identity with a few entries changed, multiplied on the right by
 * ConcatColorMatrix. As a pixel is a row vector, steps take effect in the order they were called.
 * HueSaturationMatrix chains the two adjustments into one matrix for ApplyColorMatrixToRow.
 */
#include "pixel/colour/ColorMatrix.h"

#include <cmath>

namespace colour {

namespace {

// The three add up to 1, so a grey's luminance is its own value and a saturation change leaves
// greys alone.
constexpr float kRedWeight = 0.3086f, kGreenWeight = 0.6094f, kBlueWeight = 0.0820f;

ColorMatrix Identity() {
  ColorMatrix m{};
  for (int i = 0; i < 4; ++i) m.m[i][i] = 1.0f;
  return m;
}

// The step goes in as a, which puts it on the right of the product.
void Apply(ColorMatrix& matrix, const ColorMatrix& step) {
  ConcatColorMatrix(step, matrix, matrix);
}

// Turns z into z + dx * x + dy * y and leaves x and y as they are.
void ShearZ(ColorMatrix& matrix, float dx, float dy) {
  ColorMatrix s = Identity();
  s.m[0][2] = dx;
  s.m[1][2] = dy;
  Apply(matrix, s);
}

void RotateZ(ColorMatrix& matrix, float sine, float cosine) {
  ColorMatrix s = Identity();
  s.m[0][0] = cosine;
  s.m[0][1] = sine;
  s.m[1][0] = -sine;
  s.m[1][1] = cosine;
  Apply(matrix, s);
}

}  // namespace

void IdentityColorMatrix(ColorMatrix& matrix) { matrix = Identity(); }

void ConcatColorMatrix(const ColorMatrix& a, const ColorMatrix& b, ColorMatrix& c) {
  ColorMatrix t;
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x)
      t.m[y][x] = b.m[y][0] * a.m[0][x] + b.m[y][1] * a.m[1][x] + b.m[y][2] * a.m[2][x] +
                  b.m[y][3] * a.m[3][x];
  c = t;
}

void ScaleColorMatrix(ColorMatrix& matrix, float red, float green, float blue) {
  ColorMatrix s = Identity();
  s.m[0][0] = red;
  s.m[1][1] = green;
  s.m[2][2] = blue;
  Apply(matrix, s);
}

// Each output is s times the channel plus 1 - s times the luminance: 0 gives grey, 1 changes
// nothing. At 0.5 a pure red of 255 has luminance 78.7 and comes out as 166, 39, 39.
void SaturateColorMatrix(ColorMatrix& matrix, float s) {
  const float k = 1.0f - s;
  ColorMatrix t = Identity();
  const float w[3] = {kRedWeight, kGreenWeight, kBlueWeight};
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x) t.m[y][x] = w[y] * k + (x == y ? s : 0.0f);
  Apply(matrix, t);
}

void RotateColorMatrixX(ColorMatrix& matrix, float sine, float cosine) {
  ColorMatrix s = Identity();
  s.m[1][1] = cosine;
  s.m[1][2] = sine;
  s.m[2][1] = -sine;
  s.m[2][2] = cosine;
  Apply(matrix, s);
}

void RotateColorMatrixY(ColorMatrix& matrix, float sine, float cosine) {
  ColorMatrix s = Identity();
  s.m[0][0] = cosine;
  s.m[0][2] = -sine;
  s.m[2][0] = sine;
  s.m[2][2] = cosine;
  Apply(matrix, s);
}

void RotateHueColorMatrix(ColorMatrix& matrix, float degrees) {
  const float r2 = float(1.0 / std::sqrt(2.0));
  const float s3 = float(1.0 / std::sqrt(3.0)), c3 = float(std::sqrt(2.0) / std::sqrt(3.0));
  // Built apart from the caller's matrix, because the shear below has to be measured from these
  // rotations alone.
  ColorMatrix h = Identity();
  // The grey axis onto z, then the plane of equal luminance made horizontal.
  RotateColorMatrixX(h, r2, r2);
  RotateColorMatrixY(h, -s3, c3);
  // The luminance weights carried into the rotated space. Shearing by their ratios makes z
  // proportional to luminance, so the turn about z cannot change it.
  const float lum[4] = {kRedWeight, kGreenWeight, kBlueWeight, 1.0f};
  float l[3];
  for (int x = 0; x < 3; ++x)
    l[x] = lum[0] * h.m[0][x] + lum[1] * h.m[1][x] + lum[2] * h.m[2][x] + lum[3] * h.m[3][x];
  const float dx = l[0] / l[2], dy = l[1] / l[2];
  ShearZ(h, dx, dy);
  const double a = degrees * 3.145 / 180.0;  // the program's own constant, not pi
  RotateZ(h, float(std::sin(a)), float(std::cos(a)));
  // The steps are undone in reverse order, each with its sign turned.
  ShearZ(h, -dx, -dy);
  RotateColorMatrixY(h, s3, c3);
  RotateColorMatrixX(h, -r2, r2);
  ConcatColorMatrix(h, matrix, matrix);
}

ColorMatrix HueSaturationMatrix(int32_t saturationPercent, int32_t hueDegrees) {
  ColorMatrix m = Identity();
  SaturateColorMatrix(m, float(saturationPercent * 0.01));
  RotateHueColorMatrix(m, float(hueDegrees));
  return m;
}

void ApplyColorMatrixToRow(uint8_t* pixels, const ColorMatrix& matrix, int32_t count) {
  const auto& m = matrix.m;
  auto store = [](double v) {
    const int32_t t = int32_t(v);
    return uint8_t(t < 0 ? 0 : t > 255 ? 255 : t);
  };
  for (int32_t i = 0; i < count; ++i) {
    uint8_t* p = pixels + 4 * i;
    // All three are read before any is stored, as each output depends on all of them.
    const double r = p[2], g = p[1], b = p[0];
    const double nr = r * m[0][0] + g * m[1][0] + b * m[2][0] + m[3][0];
    const double ng = r * m[0][1] + g * m[1][1] + b * m[2][1] + m[3][1];
    const double nb = r * m[0][2] + g * m[1][2] + b * m[2][2] + m[3][2];
    p[2] = store(nr);
    p[1] = store(ng);
    p[0] = store(nb);
  }
}

}  // namespace colour
