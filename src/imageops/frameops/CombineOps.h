// Frame operations that mix frames with noise or with each other: channel noise over the range,
// Average Frames (the mean of the range into the one frame of another clip) and Build Min (a
// running per-channel minimum through the range).
#pragma once

#include <vector>

#include "imageops/driver/ApplyChangeIter.h"

// The bits of a pixel word (in the port's own byte order) that a paint channel keeps: 0 RGB keeps
// alpha, 1 RGBA nothing, 2 Alpha and 6 all but alpha, 3 Red, 4 Green, 5 Blue all but that byte;
// any other value nothing. Bytes from the port's channel offsets (A, R, G, B).
UInt32 ProtectMaskForPaintChannel(SInt16 paintChannel, const GrPortPtr& port);

// Every pixel of the port fresh random bytes, trunc(r / 128) & 255 of the Toolbox's Random: four
// draws a 32-bit pixel (byte 3 first, then 2, 1, 0), one a byte over the width otherwise.
void FillNoise(const GrPortPtr& port);

class AddBandgrainIter : public ApplyChangeIter {
 public:
  // weight 0 to 65535 (percent x 65535 / 100).
  AddBandgrainIter(FilmCanvas* canvas, SInt32 weight, UInt32 protectMask);
  SInt16 ApplyToFrame(const GrPortPtr& frame, SInt32, const GrPortPtr& mask) override;

 private:
  SInt32 mWeight;
  UInt32 mProtectMask;
  GrPortPtr mNoise, mWork;
  bool mUseMask;
};

// Noise...: percent 0 to 100 of noise over the range through the canvas's paint channel and
// selection; posts its undo step first.
SInt16 AddNoiseCommand(FilmCanvas& canvas, SInt32 percent);

// Sums of every frame of the range into 16-bit counters (red, green, blue, alpha of each pixel),
// written as their mean into the result canvas's current frame when finished.
class AverageAllFilmToFrameIter : public ApplyChangeIter {
 public:
  // result: the canvas of the clip that receives the mean ('nilP' without a clip).
  AverageAllFilmToFrameIter(FilmCanvas* canvas, FilmCanvas* result);
  ~AverageAllFilmToFrameIter() override;
  SInt16 ApplyToFrame(const GrPortPtr& frame, SInt32, const GrPortPtr&) override;
  // Writes the mean and lets the result redraw; once.
  void Finish();

 private:
  FilmCanvas* mResultView;
  GrPortPtr mResultPort;
  std::vector<UInt16> mSums;
  float mScale;
  bool mPending = true;
};
void AccumulateFrame(const GrPortPtr& port, std::vector<UInt16>& sums);
void WriteAverage(const GrPortPtr& port, const std::vector<UInt16>& sums, float scale);
// Average Frames: the mean of the range into the result canvas's frame. No undo step.
SInt16 AverageFramesCommand(FilmCanvas& canvas, FilmCanvas& result);

class BuildMinIter : public ApplyChangeIter {
 public:
  explicit BuildMinIter(FilmCanvas* canvas);
  SInt16 ApplyToFrame(const GrPortPtr& frame, SInt32 frameNumber, const GrPortPtr&) override;
};
// Every destination channel the smaller of source and destination (8-bit grey: the darker);
// LException -1 for ports of other or different depths.
void MinPortOnto(const GrPortPtr& source, const GrPortPtr& destination);
// Build Min, with its undo step.
SInt16 BuildMinCommand(FilmCanvas& canvas);
