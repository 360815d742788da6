// Sine and cosine of an angle in degrees from additions and multiplications alone, so that every
// build (glibc, MinGW's runtime, 32- and 64-bit) places a turned layer on the same pixels: the
// runtime libraries' sin and cos may differ in the last bit.
#pragma once

// Exact at multiples of 90 degrees; within a few units of the last place elsewhere.
void SinCosDegrees(double degrees, double* sine, double* cosine);
