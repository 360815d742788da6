#include "plugins/AELib/Shaping.h"

#include <cmath>

namespace aelib {

const double kInvLogHalf = 1.0 / std::log(0.5);

double BiasSchlick(double t, double b) {
  if (b > 0.99) b = 0.99;
  if (!(b >= 0.01)) b = 0.01;
  return t / ((1.0 / b - 2.0) * (1.0 - t) + 1.0);
}

double Bias(double a, double b) { return std::pow(a, std::log(b) * kInvLogHalf); }

double Gain(double a, double b) {
  if (a < 0.001) return 0.0;
  if (a > 0.999) return 1.0;
  const double p = std::log(1.0 - b) * kInvLogHalf;
  if (a >= 0.5) return 1.0 - std::pow(2.0 * (1.0 - a), p) / 2.0;
  return std::pow(2.0 * a, p) / 2.0;
}

double SchlickGain(double a, double b) {
  if (b < 0.001) b = 0.001;
  if (b > 0.999) b = 0.999;
  if (a < 0.001) return 0.0;
  if (a > 0.999) return 1.0;
  const double g = (1.0 / (1.0 - b) - 2.0) * (1.0 - 2.0 * a);
  if (a >= 0.5) return (g - a) / (g - 1.0);
  return a / (g + 1.0);
}

}  // namespace aelib
