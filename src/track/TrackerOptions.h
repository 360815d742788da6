// The process-wide tracking options: defaults at every program start, never saved; the tracking
// dialogs change them and every run reads them.
#pragma once

#include "platform/toolbox/MacTypes.h"

struct TrackerVisibility {
  bool rectangles;
  bool crosshair;
  bool path;
};

struct TrackerOptions {
  SInt32 tolerancePercent = 20;  // a score x 100 below it is a lost match
  SInt32 retargetPercent = 90;   // changing target 2: a new pattern below it
  SInt32 blurRadius = 1;
  SInt32 subpixelChoice = 5;  // item k: 2^(k-1) subdivisions per pixel
  SInt32 trackingMethod = 1;  // 1 software, 2 never offered, 3 accelerator library
  SInt32 continueSearch = 0;  // on a lost match: 0 stop, 1 go on by prediction
  SInt32 changingTarget = 0;  // 0 off, 1 every frame, 2 when accuracy falls below
  bool blurBeforeTrack = false;
  bool trackReverse = false;
  SInt32 channel = 0;  // 0 luminance, 1 saturation
  bool continueOffscreen = false;
  void* acceleratorTracker = nullptr;
  TrackerVisibility duringTrack{false, true, false};
  TrackerVisibility afterTrack{false, true, true};
  SInt32 spectrumFlag = 0;
};

TrackerOptions& GetTrackerOptions();
// Back to the start-up defaults (tests; the program never resets them).
void ResetTrackerOptions();

// 1 / 2^(item - 1) for the "Subpixel accuracy" items 1 to 9; items outside are clamped.
SInt32 SubpixelDivisions(SInt32 subpixelChoice);
