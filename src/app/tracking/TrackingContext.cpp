/*
 * Saves the command target when constructed; the destructor switches back to it or, without one,
 * calls the context's fallback if set.
 */
#include "app/tracking/TrackingContext.h"

StKeepTrackingTarget::StKeepTrackingTarget(const TrackingContext& context)
    : mContext(context), mTarget(LCommander::GetTarget()) {}

StKeepTrackingTarget::~StKeepTrackingTarget() {
  if (LCommander* target = mTarget.Get())
    LCommander::SwitchTarget(target);
  else if (mContext.targetFrontDocument)
    mContext.targetFrontDocument();
}
