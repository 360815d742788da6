// A curve's side of the matte: its shape at a frame, or at sub-frame times over the shutter
// interval, as the rasteriser's 16.16 point records, and the settings its attributes choose.
#pragma once

#include <vector>

#include "roto/CurveClass.h"
#include "roto/CurveRender.h"
#include "roto/RotosplineMotionBlurSettings.h"

// Passes of one curve's motion blur beyond which the count is held: an automatic count follows
// the largest movement, which damaged keys can make as large as they like.
constexpr float kMaxMotionBlurSamples = 1000.0f;

// Values times 65536, truncated toward zero (saturating outside the 32-bit range).
void ToMattePoints(const CurvePointList& points, SInt32 splineType, std::vector<MattePoint>& out);
bool GetFixedPoints(const CurveClass& curve, SInt32 frame, std::vector<MattePoint>& out);
bool GetFixedPointsBetween(const CurveClass& curve, float t, const CurveKeyFrame& a,
                           const CurveKeyFrame& b, std::vector<MattePoint>& out);
float MotionBlurSampleCount(const CurveClass& curve, const RotosplineMotionBlurSettings& settings,
                            float t0, float t1);
double MaxPointDistance(const CurvePointList& a, const CurvePointList& b);
