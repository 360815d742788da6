// Vectors and 3x3 matrices of doubles for placing images in the plane, shared by the resampling
// engine, the transform blit, the geometry node, the stroke engine and the plug-in host.
//
// Points are columns: (x, y) maps to (m00 x + m01 y + m02, m10 x + m11 y + m12, m20 x + m21 y +
// m22), so the translation sits in the third column and A.Multiply(r, B) (r = A B) applies B first.
// A matrix is exactly nine doubles, row-major, because arrays of them cross into the engine and the
// plug-in interface as plain memory.
//
// The argument order and the in-place or by-value forms below are relied on across the program;
// the inversion's pivoting and reciprocal scaling fix results to the last bit, so keep them as they
// are.
#pragma once

#include <cmath>

#include "platform/classlib/LException.h"

struct Vector3d {
  double x;
  double y;
  double z;

  Vector3d& Set(double inX, double inY, double inZ) {
    x = inX;
    y = inY;
    z = inZ;
    return *this;
  }
  void Assign(double inX, double inY, double inZ) { Set(inX, inY, inZ); }

  Vector3d& Subtract(const Vector3d& other) {
    x -= other.x;
    y -= other.y;
    z -= other.z;
    return *this;
  }

  // One reciprocal, three products: the result can differ from x / s in the last bit, and that
  // difference is part of the inversion's results. s = 0 gives IEEE infinities; callers test first.
  Vector3d& DivideBy(double s) {
    const double r = 1.0 / s;
    x = r * x;
    y = r * y;
    z = r * z;
    return *this;
  }

  Vector3d Scaled(double s) const { return Vector3d{s * x, s * y, s * z}; }

  double& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
  double operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }
};

inline void SwapVector3d(Vector3d& a, Vector3d& b) {
  const Vector3d t = a;
  a = b;
  b = t;
}

// Left, top, right, bottom; empty is (0, 0, -1, -1), as with the 32-bit integer rectangles.
struct DoubleRect {
  double left;
  double top;
  double right;
  double bottom;
};

inline void SetEmptyDoubleRect(DoubleRect& r) { r = DoubleRect{0.0, 0.0, -1.0, -1.0}; }

// Thrown by Matrix3x3d::Invert, and by the resampling engine for anything it refuses.
enum : ExceptionCode { kSingularMatrixError = -2 };

struct Matrix3x3d {
  Vector3d mRow[3];

  Vector3d& operator[](int r) { return mRow[r]; }
  const Vector3d& operator[](int r) const { return mRow[r]; }

  Matrix3x3d& SetRows(const Vector3d& row0, const Vector3d& row1, const Vector3d& row2) {
    mRow[0] = row0;
    mRow[1] = row1;
    mRow[2] = row2;
    return *this;
  }

  Matrix3x3d& SetIdentity() {
    mRow[0].Set(1.0, 0.0, 0.0);
    mRow[1].Set(0.0, 1.0, 0.0);
    mRow[2].Set(0.0, 0.0, 1.0);
    return *this;
  }

  // result = this * other. Computed into a working matrix first, so result may alias either.
  Matrix3x3d& Multiply(Matrix3x3d& result, const Matrix3x3d& other) const {
    Matrix3x3d t;
    for (int r = 0; r < 3; ++r) {
      const Vector3d& a = mRow[r];
      t.mRow[r].x = a.x * other.mRow[0].x + a.y * other.mRow[1].x + a.z * other.mRow[2].x;
      t.mRow[r].y = a.x * other.mRow[0].y + a.y * other.mRow[1].y + a.z * other.mRow[2].y;
      t.mRow[r].z = a.x * other.mRow[0].z + a.y * other.mRow[1].z + a.z * other.mRow[2].z;
    }
    result = t;
    return result;
  }

  // this = T(dx, dy) * this: a step after everything the matrix already does.
  void PreTranslate(double dx, double dy) {
    Matrix3x3d t;
    t.mRow[0].Set(1.0, 0.0, dx);
    t.mRow[1].Set(0.0, 1.0, dy);
    t.mRow[2].Set(0.0, 0.0, 1.0);
    t.Multiply(*this, *this);
  }

  // this = S(sx, sy) * this.
  void PreScale(double sx, double sy) {
    Matrix3x3d s;
    s.mRow[0].Set(sx, 0.0, 0.0);
    s.mRow[1].Set(0.0, sy, 0.0);
    s.mRow[2].Set(0.0, 0.0, 1.0);
    s.Multiply(*this, *this);
  }

  // Gauss-Jordan elimination with partial pivoting (strictly larger magnitude wins, so the earlier
  // row keeps ties). A pivot of exactly 0.0 or NaN throws LException -2 before result is written;
  // a matrix that is singular only within rounding is inverted, with very large elements.
  Matrix3x3d& Invert(Matrix3x3d& result) const {
    Matrix3x3d a = *this;
    Matrix3x3d b;
    b.SetRows(Vector3d{}.Set(1.0, 0.0, 0.0), Vector3d{}.Set(0.0, 1.0, 0.0),
              Vector3d{}.Set(0.0, 0.0, 1.0));
    for (int j = 0; j < 3; ++j) {
      int p = j;
      for (int i = j + 1; i < 3; ++i) {
        if (std::fabs(a.mRow[i][j]) > std::fabs(a.mRow[p][j])) p = i;
      }
      SwapVector3d(a.mRow[p], a.mRow[j]);
      SwapVector3d(b.mRow[p], b.mRow[j]);
      const double v = a.mRow[j][j];
      if (v == 0.0 || std::isnan(v)) throw LException(kSingularMatrixError);
      b.mRow[j].DivideBy(v);
      a.mRow[j].DivideBy(v);
      for (int i = 0; i < 3; ++i) {
        if (i == j) continue;
        const double f = a.mRow[i][j];
        b.mRow[i].Subtract(b.mRow[j].Scaled(f));
        a.mRow[i].Subtract(a.mRow[j].Scaled(f));
      }
    }
    result = b;
    return result;
  }
};

static_assert(sizeof(Vector3d) == 24, "Vector3d is three doubles");
static_assert(sizeof(Matrix3x3d) == 72, "Matrix3x3d is nine doubles, row-major");
