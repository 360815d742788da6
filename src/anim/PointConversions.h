// A point parameter stores percent of a reference frame so an anchor keeps its place when the
// frame changes size; the user sees and types pixels. The frame is the owner node's layer when
// the attributes' owner-frame flag is set, else the composition's frame.
//
// Each conversion fails with 'nilP' when the attributes are not point attributes, when there is
// no owner node, or when the owner frame is asked for and the node is in no layer.
#pragma once

#include "anim/ParameterValue.h"

class Parameter;

void PointParameterToPixels(const Parameter& parameter, Point2D<float>& point);
void PointParameterFromPixels(const Parameter& parameter, Point2D<float>& point);
// At the composition's resolution: pixels divided by 2^exponent.
void PointParameterToScaledPixels(const Parameter& parameter, Point2D<float>& point);
void PointParameterFromScaledPixels(const Parameter& parameter, Point2D<float>& point);
