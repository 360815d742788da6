// A 3x3 matrix of doubles applied to row vectors (x, y, 1): the translation is in row 2. The
// transforms handed to the host's transform_world, and the effects' own geometry.
#pragma once

namespace aelib {

struct Matrix3x3 {
  double m[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};

  static Matrix3x3 Identity() { return Matrix3x3{}; }
  // m02 = m12 = 0, m22 = 1.
  static Matrix3x3 Affine(double m00, double m01, double m10, double m11, double m20, double m21);
  void SetAffine(double m00, double m01, double m10, double m11, double m20, double m21) {
    *this = Affine(m00, m01, m10, m11, m20, m21);
  }

  Matrix3x3 Multiply(const Matrix3x3& other) const;  // this x other
  Matrix3x3 Rotate(double radians) const;
  Matrix3x3 Scale(double sx, double sy) const;
  // The affine part with the translation moved; the third column becomes 0, 0, 1.
  Matrix3x3 Translate(double tx, double ty) const;
  // This, then x' = x + k y.
  Matrix3x3 Shear(double k) const;
  // Gauss-Jordan with partial pivoting; throws 1000 for a singular matrix.
  Matrix3x3 Inverse() const;
};

}  // namespace aelib
