// Angles of tracked points (image coordinates, y down). The conversion factors are the program's
// own truncated values, which exported angles depend on: they are not pi / 180 and 180 / pi.
#pragma once

// The direction from a to b, counter-clockwise on screen: arctan(-dy / dx), pi / 2 when dx is 0,
// plus pi when dx is negative.
double PointsAngle(const float a[2], const float b[2]);
// The signed turn from p0->p1 to q0->q1, in [-pi, pi].
double SignedAngleBetween(const float p0[2], const float p1[2], const float q0[2],
                          const float q1[2]);
double DegreesToRadians(float degrees);  // degrees x 0.0174532
double RadiansToDegrees(float radians);  // radians x 57.296083
