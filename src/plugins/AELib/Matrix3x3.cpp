/*
 * Builds and combines transforms for row vectors. Each operation returns a new matrix and leaves
 * its operands as they were. Rotate, Scale and Shear multiply on the right, so a new step acts
 * after those already in the matrix, and the order of calls is the order of the transforms.
 */
#include "plugins/AELib/Matrix3x3.h"

#include "plugins/AELib/AEPlugin.h"

#include <cmath>
#include <utility>

namespace aelib {

Matrix3x3 Matrix3x3::Affine(double m00, double m01, double m10, double m11, double m20,
                            double m21) {
  Matrix3x3 r;
  r.m[0][0] = m00, r.m[0][1] = m01, r.m[0][2] = 0;
  r.m[1][0] = m10, r.m[1][1] = m11, r.m[1][2] = 0;
  r.m[2][0] = m20, r.m[2][1] = m21, r.m[2][2] = 1;
  return r;
}

Matrix3x3 Matrix3x3::Multiply(const Matrix3x3& o) const {
  Matrix3x3 r;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      double s = 0;
      for (int k = 0; k < 3; ++k) s += m[i][k] * o.m[k][j];
      r.m[i][j] = s;
    }
  return r;
}

Matrix3x3 Matrix3x3::Rotate(double a) const {
  // With row vectors, a quarter turn takes (1, 0) to (cos a, -sin a) = (0, -1).
  return Multiply(Affine(std::cos(a), -std::sin(a), std::sin(a), std::cos(a), 0, 0));
}

Matrix3x3 Matrix3x3::Scale(double sx, double sy) const {
  return Multiply(Affine(sx, 0, 0, sy, 0, 0));
}

Matrix3x3 Matrix3x3::Translate(double tx, double ty) const {
  return Affine(m[0][0], m[0][1], m[1][0], m[1][1], m[2][0] + tx, m[2][1] + ty);
}

Matrix3x3 Matrix3x3::Shear(double k) const {
  Matrix3x3 s;
  s.m[1][0] = k;
  return Multiply(s);
}

Matrix3x3 Matrix3x3::Inverse() const {
  // b starts as the identity; each row step done to a is done to b too, so when a has become the
  // identity, b is the inverse.
  Matrix3x3 a = *this, b;
  for (int c = 0; c < 3; ++c) {
    int pivot = c;
    for (int r = c + 1; r < 3; ++r)
      if (std::fabs(a.m[r][c]) > std::fabs(a.m[pivot][c])) pivot = r;
    std::swap(a.m[pivot], a.m[c]);
    std::swap(b.m[pivot], b.m[c]);
    const double p = a.m[c][c];
    // The pivot is the largest entry left in its column, so a 0 here means that no remaining row
    // can supply one.
    if (p == 0) Throw(kErrSingular);
    for (int j = 0; j < 3; ++j) a.m[c][j] /= p, b.m[c][j] /= p;
    for (int r = 0; r < 3; ++r) {
      if (r == c) continue;
      // Held in a local because the loop below overwrites a.m[r][c] when j reaches c.
      const double f = a.m[r][c];
      for (int j = 0; j < 3; ++j) a.m[r][j] -= f * a.m[c][j], b.m[r][j] -= f * b.m[c][j];
    }
  }
  return b;
}

}  // namespace aelib
