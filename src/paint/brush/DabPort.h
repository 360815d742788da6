// A graphic port locked for the dab loops: its pixels, row bytes, bounds, depth and format as a
// DabSurface, held for as long as this object lives.
#pragma once

#include "graphics/GraphicPort.h"
#include "graphics/StLockPxls.h"
#include "pixel/dab/DabRecord.h"

class LockedDabSurface {
 public:
  // An empty handle gives an invalid surface (the loops' "no port").
  LockedDabSurface(const GrPortPtr& port, SInt32 lockMode);
  LockedDabSurface(const LockedDabSurface&) = delete;
  LockedDabSurface& operator=(const LockedDabSurface&) = delete;

  const dab::DabSurface& Surface() const { return mSurface; }

 private:
  StLockPxls mLock;
  dab::DabSurface mSurface;
};
