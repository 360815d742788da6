#include "anim/PointConversions.h"

#include <cmath>

#include "anim/Parameter.h"
#include "platform/classlib/LException.h"

namespace {

void ReferenceFrame(const Parameter& parameter, double* width, double* height) {
  auto* attributes = dynamic_cast<PointUIAttributes*>(parameter.GetUIAttributes());
  if (attributes == nullptr)
    ThrowLException(kNilPointerError, "point parameter: not a point control");
  ParameterOwner* owner = parameter.GetOwner();
  if (owner == nullptr) ThrowLException(kNilPointerError, "point parameter: no owner node");
  SInt32 w = 0;
  SInt32 h = 0;
  if (attributes->UsesOwnerFrame()) {
    if (!owner->GetLayerFrameSize(&w, &h))
      ThrowLException(kNilPointerError, "point parameter: its node is in no layer");
  } else {
    parameter.GetCompGraph().GetFrameSize(&w, &h);
  }
  *width = w;
  *height = h;
}

double ResolutionScale(const Parameter& parameter) {
  return std::ldexp(1.0, parameter.GetCompGraph().GetResolutionExponent());
}

}  // namespace

void PointParameterToPixels(const Parameter& parameter, Point2D<float>& point) {
  double width = 0;
  double height = 0;
  ReferenceFrame(parameter, &width, &height);
  point.x = float(width * point.x * 0.01);
  point.y = float(height * point.y * 0.01);
}

void PointParameterFromPixels(const Parameter& parameter, Point2D<float>& point) {
  double width = 0;
  double height = 0;
  ReferenceFrame(parameter, &width, &height);
  point.x = float(point.x / width * 100.0);
  point.y = float(point.y / height * 100.0);
}

void PointParameterToScaledPixels(const Parameter& parameter, Point2D<float>& point) {
  PointParameterToPixels(parameter, point);
  double scale = ResolutionScale(parameter);
  point.x = float(point.x / scale);
  point.y = float(point.y / scale);
}

void PointParameterFromScaledPixels(const Parameter& parameter, Point2D<float>& point) {
  double scale = ResolutionScale(parameter);
  point.x = float(point.x * scale);
  point.y = float(point.y * scale);
  PointParameterFromPixels(parameter, point);
}
