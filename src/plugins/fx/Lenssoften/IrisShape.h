// What the lens blurs share: the iris outline a kernel is drawn from (a polygon of blades or an
// ellipse, with an optional inner outline that brightens the rim) and the gamma tables colours are
// averaged through, so that bright spots bloom.
#pragma once

#include "platform/pfsdk/PFInterface.h"

#include <cstdint>
#include <vector>

namespace fx {

// x·b / (1 - b - x + 2·x·b): bias(·, b) and bias(·, 1 - b) are inverses, b = 0.5 is the identity.
double LensBias(double x, double b);

// The bias of a lens blur: the gamma fades in as the blur grows to 10 pixels.
double LensGamma(PF_Fixed blurPixels, PF_Fixed gamma);

// linear: 256 entries into 0..65535; display: 65,536 entries back into 0..255.
struct LensGammaTables {
  explicit LensGammaTables(double g);
  uint16_t linear[256];
  std::vector<uint8_t> display;
};

// An iris outline in kernel coordinates around (centreX, centreY), radii in pixels.
class IrisShape {
 public:
  // blades 0 is round. The inner outline is made when withInner is set and its radii are
  // positive: polygon radii reduced by 15 % of the larger radius, an ellipse of 85 % of it. A
  // polygon's vertices (outer and inner) lie `grow` pixels farther out than its radii.
  IrisShape(int32_t blades, double angleDegrees, double centreX, double centreY, double rx,
            double ry, bool withInner, double grow = 0);

  // Inside the outer outline (strictly, for the ellipse, when strict is set).
  bool Inside(double x, double y, bool strict) const;
  bool InsideInner(double x, double y) const;
  bool HasInner() const { return mHasInner; }

 private:
  // Inside a convex polygon traversed as the blades are: every edge turns the same way seen from
  // the point (an angle of at least half a turn between the directions to its two ends).
  static bool InsidePolygon(const std::vector<double>& px, const std::vector<double>& py, double x,
                            double y);
  bool InsideEllipse(double x, double y, double radius, bool strict) const;

  bool mRound;
  double mCx, mCy, mRx, mRy, mInnerRadius = 0;
  bool mHasInner = false;
  std::vector<double> mOuterX, mOuterY, mInnerX, mInnerY;
};

}  // namespace fx
