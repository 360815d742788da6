#include "timeline/CurveViewContextMenu.h"

#include "timeline/TimelineContextMenu.h"

void CurveViewCMAttachment::BuildContexts(const SMouseDownEvent& event) {
  const FloatPoint pixel{float(event.whereLocal.h),
                         mView.GetFrameHeight() - float(event.whereLocal.v)};
  // A key first; a tangent handle is no key, so the line under it decides.
  CurveHitRecord hit;
  KeyframedParameter* parameter = nullptr;
  if (mView.HitTest(pixel, &hit) && hit.part == kHitKeyPoint) {
    parameter = hit.parameter;
    AddContext(std::make_unique<KeyframeContext>(*hit.key, *parameter));
  } else {
    Time ignored;
    SInt32 dimension = 0;
    if (!mView.HitTestCurvePoint(pixel, &ignored, &parameter, &dimension)) return;
  }
  AddContext(std::make_unique<KeyframedParameterContext>(*parameter, mTrackers, mDialogs, false));
}
