/*
 * Remembers which commander has the keyboard and gives it back on destruction, or targets the
 * front document if that commander is gone.
 */
#include "app/filmimage/FilmImageContext.h"

StKeepFilmImageTarget::StKeepFilmImageTarget(const FilmImageContext& context)
    : mContext(context), mTarget(LCommander::GetTarget()) {}

StKeepFilmImageTarget::~StKeepFilmImageTarget() {
  if (LCommander* target = mTarget.Get())
    LCommander::SwitchTarget(target);
  else if (mContext.targetFrontDocument)
    mContext.targetFrontDocument();
}
