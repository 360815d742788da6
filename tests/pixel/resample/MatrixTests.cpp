// Vector and matrix helpers shared by the resampling engine and the transform blit.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "pixel/common/PixelMatrix.h"

namespace {

// Takes the nine values in reading order, so for an affine matrix c and f are the translation and
// g, h, i are 0, 0, 1.
Matrix3x3d Rows(double a, double b, double c, double d, double e, double f, double g, double h,
                double i) {
  Matrix3x3d m;
  m[0].Set(a, b, c);
  m[1].Set(d, e, f);
  m[2].Set(g, h, i);
  return m;
}

// Compares with ==, without a tolerance: the expected matrices must be met to the last bit. A zero
// of either sign passes, and a NaN never does.
void ExpectMatrixEq(const Matrix3x3d& expected, const Matrix3x3d& actual) {
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c)
      EXPECT_EQ(expected[r][c], actual[r][c]) << "element " << r << "," << c;
}

TEST(Vector3d, DivideByMultipliesByTheReciprocal) {
  Vector3d v{49.0, 0.0, 0.0};
  v.DivideBy(49.0);
  EXPECT_EQ(0.9999999999999999, v.x);  // 49 * (1/49) rounds below 1
  Vector3d w{3.0, 3.0, 3.0};
  w.DivideBy(3.0);
  EXPECT_EQ(1.0, w.x);
  EXPECT_EQ(1.0, w.y);
  EXPECT_EQ(1.0, w.z);
}

TEST(Vector3d, ScaledLeavesTheVectorAlone) {
  const Vector3d v{1.5, -2.0, 4.0};
  const Vector3d z = v.Scaled(0.0);
  EXPECT_EQ(0.0, z.x);
  EXPECT_EQ(0.0, z.y);
  EXPECT_EQ(0.0, z.z);
  EXPECT_EQ(1.5, v.x);
  const Vector3d t = v.Scaled(2.0);
  EXPECT_EQ(-4.0, t.y);
}

TEST(Vector3d, SwapAndSubtractAndSetRows) {
  Vector3d a{1, 2, 3};
  // Swapping a vector with itself must keep it, which a swap that cleared one side first would
  // not.
  SwapVector3d(a, a);
  EXPECT_EQ(2.0, a.y);
  Vector3d b{10, 20, 30};
  SwapVector3d(a, b);
  EXPECT_EQ(10.0, a.x);
  EXPECT_EQ(3.0, b.z);
  // After the swap a is {10, 20, 30} and b is {1, 2, 3}. Subtract returns the vector it changed,
  // so the chain takes b off twice: 10 - 2 = 8 and 30 - 6 = 24.
  a.Subtract(b).Subtract(b);
  EXPECT_EQ(8.0, a.x);
  EXPECT_EQ(24.0, a.z);

  Matrix3x3d m;
  m.SetRows(Vector3d{1, 2, 3}, Vector3d{4, 5, 6}, Vector3d{7, 8, 9});
  EXPECT_EQ(4.0, m[1][0]);                                 // m10 is row 1's x
  EXPECT_EQ(9.0, reinterpret_cast<const double*>(&m)[8]);  // nine doubles, row-major

  DoubleRect r{5, 5, 9, 9};
  SetEmptyDoubleRect(r);
  // The empty rectangle is inverted, with right strictly below left; one of zero size would fail
  // here.
  EXPECT_LT(r.right, r.left);
  EXPECT_LT(r.bottom, r.top);
}

TEST(Matrix3x3d, ProductWithIdentityAndInPlace) {
  Matrix3x3d id;
  id.SetIdentity();
  const Matrix3x3d n = Rows(1, 2, 3, 4, 5, 6, 7, 8, 10);
  Matrix3x3d r;
  ExpectMatrixEq(n, id.Multiply(r, n));
  ExpectMatrixEq(n, n.Multiply(r, id));

  Matrix3x3d m = Rows(2, 0, 1, 0, 3, 0, 0, 0, 1);
  const Matrix3x3d expected = Rows(2 * 1 + 1 * 7, 2 * 2 + 8, 2 * 3 + 10, 12, 15, 18, 7, 8, 10);
  // The result is also the left operand. The product needs the old elements to the end, so writing
  // them early would spoil later sums. The first row is 2 * 1 + 7 = 9, 2 * 2 + 8 = 12 and 2 * 3 +
  // 10 = 16.
  m.Multiply(m, n);
  ExpectMatrixEq(expected, m);

  Matrix3x3d sq = Rows(1, 1, 0, 0, 1, 0, 0, 0, 1);
  sq.Multiply(sq, sq);
  ExpectMatrixEq(Rows(1, 2, 0, 0, 1, 0, 0, 0, 1), sq);
}

TEST(Matrix3x3d, LeftTranslateAndScaleComposeInOrderOfApplication) {
  Matrix3x3d a;
  a.SetIdentity();
  a.PreScale(2, 2);
  a.PreTranslate(10, 0);
  ExpectMatrixEq(Rows(2, 0, 10, 0, 2, 0, 0, 0, 1), a);
  // Each Pre call acts after those before it: x = 1 is scaled to 2, then moved to 12.
  EXPECT_EQ(12.0, a[0][0] * 1 + a[0][1] * 0 + a[0][2]);

  Matrix3x3d b;
  b.SetIdentity();
  b.PreTranslate(10, 0);
  b.PreScale(2, 2);
  // In the other order the scale also doubles the translation, from 10 to 20.
  EXPECT_EQ(20.0, b[0][2]);
}

// The name becomes part of the test's name, so it must be unique and contain no spaces or
// punctuation.
struct InverseCase {
  const char* name;
  Matrix3x3d m;
  Matrix3x3d inverse;
};

class MatrixInverse : public testing::TestWithParam<InverseCase> {};

TEST_P(MatrixInverse, IsExact) {
  Matrix3x3d r;
  ExpectMatrixEq(GetParam().inverse, GetParam().m.Invert(r));
  // Inverts again with source and result in one matrix, where elimination must not overwrite
  // elements it still has to read.
  Matrix3x3d inPlace = GetParam().m;
  inPlace.Invert(inPlace);
  ExpectMatrixEq(GetParam().inverse, inPlace);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MatrixInverse,
    testing::Values(
        InverseCase{"Identity", Rows(1, 0, 0, 0, 1, 0, 0, 0, 1), Rows(1, 0, 0, 0, 1, 0, 0, 0, 1)},
        InverseCase{"Translation", Rows(1, 0, 7.5, 0, 1, -3, 0, 0, 1),
                    Rows(1, 0, -7.5, 0, 1, 3, 0, 0, 1)},
        InverseCase{"Scale", Rows(2, 0, 0, 0, 4, 0, 0, 0, 1), Rows(0.5, 0, 0, 0, 0.25, 0, 0, 0, 1)},
        // The first column's pivot is in row 1: the rows are swapped.
        InverseCase{"Swap", Rows(0, 1, 0, 1, 0, 0, 0, 0, 1), Rows(0, 1, 0, 1, 0, 0, 0, 0, 1)},
        // 1 and -1 tie in magnitude: row 0 stays the pivot row.
        InverseCase{"TieKeepsEarlierRow", Rows(1, 0, 0, -1, 1, 0, 0, 0, 1),
                    Rows(1, 0, 0, 1, 1, 0, 0, 0, 1)}),
    [](const testing::TestParamInfo<InverseCase>& info) { return std::string(info.param.name); });

TEST(Matrix3x3d, SingularOrNaNPivotThrowsAndKeepsResult) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Matrix3x3d cases[] = {
      Rows(0, 0, 0, 0, 1, 0, 0, 0, 1),  // S(0, 1)
      Rows(1, 2, 3, 1, 2, 3, 0, 0, 1),  // two equal rows
      Rows(nan, 0, 0, 0, 1, 0, 0, 0, 1),
  };
  for (const Matrix3x3d& m : cases) {
    // The nines show that Invert writes its result only once it has succeeded, so a caller that
    // catches the exception still has its old matrix.
    Matrix3x3d r = Rows(9, 9, 9, 9, 9, 9, 9, 9, 9);
    try {
      m.Invert(r);
      ADD_FAILURE() << "no exception";
    } catch (const LException& e) {
      EXPECT_EQ(-2, e.GetErrorCode());
    }
    ExpectMatrixEq(Rows(9, 9, 9, 9, 9, 9, 9, 9, 9), r);
  }
}

}  // namespace
