// The adjustment dialogs' live preview, headless: a scope guard that shows a copy of the canvas's
// current frame in the clip while a dialog runs and puts the frame's own port back however the
// dialog ends (OK, Cancel or an exception), and the preview rules of the adjustments, each
// rewriting the copy from the unchanged frame.
#pragma once

#include "imageops/driver/ApplyChangeIter.h"
#include "pixel/colour/ColourTables.h"

namespace imageops {

class StPreviewFrame {
 public:
  // 'nilP' without a clip. The copy is of the frame's format and starts equal to it.
  explicit StPreviewFrame(FilmCanvas& canvas);
  ~StPreviewFrame();
  StPreviewFrame(const StPreviewFrame&) = delete;
  StPreviewFrame& operator=(const StPreviewFrame&) = delete;

  const GrPortPtr& Frame() const { return mFrame; }      // the frame as it was, never changed
  const GrPortPtr& Preview() const { return mPreview; }  // what the canvas shows
  void Restart();  // the preview back to the unchanged frame, the canvas drawn
  void Redraw();   // the canvas drawn at once, showing the preview as it is

 private:
  FilmCanvas& mCanvas;
  Clip* mClip;
  SInt32 mFrameNumber;
  GrPortPtr mFrame, mPreview;
};

// Brightness/Contrast: contrast first, then brightness, on the colour bytes (the matte as copied);
// the command applies them the other way round on every byte. The two agree when either is 0.
void PreviewBrightnessContrast(StPreviewFrame& preview, SInt32 brightness, SInt32 contrast);
// Hue/Saturation: the matrix on the copy.
void PreviewHueSaturation(StPreviewFrame& preview, SInt32 saturationPercent, SInt32 hueDegrees);
// Color Balance: the copy through the offset tables.
void PreviewColorBalance(StPreviewFrame& preview, SInt32 red, SInt32 green, SInt32 blue);
// Levels: the flagged channels' tables on the copy, in channel order, as the command applies
// them to each frame.
void PreviewLevels(StPreviewFrame& preview, const colour::LevelsSettings (&settings)[5],
                   const bool (&changed)[5]);
// The levels dialog's preview: every flagged channel on the copy (what OK would apply), or the
// copy as the frame when off; the canvas drawn.
void PreviewLevelsDialog(StPreviewFrame& preview, const colour::LevelsSettings (&settings)[5],
                         const bool (&changed)[5], bool on);

}  // namespace imageops
