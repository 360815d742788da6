// Shaping curves over 0 to 1.
#pragma once

namespace aelib {

// 1 / ln 0.5, the exponent base of Bias and Gain.
extern const double kInvLogHalf;

// t / ((1 / b - 2)(1 - t) + 1) with b held to 0.01 .. 0.99 (NaN as 0.01).
double BiasSchlick(double t, double b);
double Bias(double a, double b);
double Gain(double a, double b);
double SchlickGain(double a, double b);

}  // namespace aelib
