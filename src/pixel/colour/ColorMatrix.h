// Colour matrices of the hue and saturation adjustment: 4 x 4 single-precision entries applied to
// the row vector (r, g, b, 1); each step replaces the matrix by matrix x step.
#pragma once

#include <cstdint>

namespace colour {

struct ColorMatrix {
  float m[4][4];
};

void IdentityColorMatrix(ColorMatrix& matrix);
// c = b x a, through a temporary, so c may be b.
void ConcatColorMatrix(const ColorMatrix& a, const ColorMatrix& b, ColorMatrix& c);
void ScaleColorMatrix(ColorMatrix& matrix, float red, float green, float blue);
void SaturateColorMatrix(ColorMatrix& matrix, float saturation);
void RotateColorMatrixX(ColorMatrix& matrix, float sine, float cosine);
void RotateColorMatrixY(ColorMatrix& matrix, float sine, float cosine);
// Turns the hue about the grey axis keeping luminance.
void RotateHueColorMatrix(ColorMatrix& matrix, float degrees);
// Identity, saturation x 0.01, then the hue turned by degrees (0..359).
ColorMatrix HueSaturationMatrix(int32_t saturationPercent, int32_t hueDegrees);

// B,G,R,A pixels: red, green and blue through the matrix in double precision, truncated and
// clamped; alpha kept.
void ApplyColorMatrixToRow(uint8_t* pixels, const ColorMatrix& matrix, int32_t count);

}  // namespace colour
