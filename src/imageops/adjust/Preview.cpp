/*
 * Swaps a working copy of the current frame into the clip while a dialog runs, and swaps the
 * original back at the end of the scope. The preview functions rebuild that copy from the original
 * on each call, so successive slider settings do not pile up. Apart from PreviewLevelsDialog they
 * only change pixels, and the caller must then call Redraw to show them.
 */
#include "imageops/adjust/Preview.h"

#include "clip/Clip.h"
#include "graphics/PortUtilities.h"
#include "imageops/adjust/Adjust.h"
#include "imageops/frameops/FrameOps.h"
#include "pixel/colour/ColorMatrix.h"
#include "platform/classlib/LException.h"

namespace imageops {

StPreviewFrame::StPreviewFrame(FilmCanvas& canvas) : mCanvas(canvas), mClip(canvas.GetClip()) {
  if (!mClip) ThrowLException(kNilPointerError, "preview: no clip");
  mFrameNumber = canvas.GetCurrentFrame();
  mFrame = mClip->GetFrame(mFrameNumber);
  mPreview = NewGrPortLike(mFrame);
  CopyGrPort(mFrame, mPreview);
  // Last, because a throw during the copy would skip the destructor; until here the clip still
  // holds its own port.
  mClip->SwapFramePort(mFrameNumber, mPreview);
}

StPreviewFrame::~StPreviewFrame() {
  // The original goes back before the draw, or the canvas would show the preview once more.
  mClip->SwapFramePort(mFrameNumber, mFrame);
  mCanvas.DrawNow();
}

void StPreviewFrame::Restart() {
  CopyGrPort(mFrame, mPreview);
  mCanvas.DrawNow();
}

void StPreviewFrame::Redraw() { mCanvas.DrawNow(); }

void PreviewBrightnessContrast(StPreviewFrame& preview, SInt32 brightness, SInt32 contrast) {
  colour::ByteTable bright, steep;
  colour::BuildBrightnessTable(bright, brightness);
  colour::IdentityTable(steep);
  colour::BuildContrastTable(steep, contrast);
  CopyGrPort(preview.Frame(), preview.Preview());
  CopyThroughLookupTable(preview.Frame(), preview.Preview(), steep);
  // Reads and writes the preview itself, so brightness acts on the result of the contrast pass.
  CopyThroughLookupTable(preview.Preview(), preview.Preview(), bright);
}

void PreviewHueSaturation(StPreviewFrame& preview, SInt32 saturationPercent, SInt32 hueDegrees) {
  CopyGrPort(preview.Frame(), preview.Preview());
  // Negative angles are turned into their positive equals: -30 becomes 330.
  ApplyColorMatrix(preview.Preview(),
                   colour::HueSaturationMatrix(saturationPercent,
                                               hueDegrees < 0 ? hueDegrees + 360 : hueDegrees));
}

void PreviewColorBalance(StPreviewFrame& preview, SInt32 red, SInt32 green, SInt32 blue) {
  UInt8 tables[768];
  FillColorBalanceTables(tables, red, green, blue);
  CopyGrPort(preview.Frame(), preview.Preview());
  CopyThroughRGBLookupTables(preview.Frame(), preview.Preview(), tables);
}

void PreviewLevels(StPreviewFrame& preview, const colour::LevelsSettings (&settings)[5],
                   const bool (&changed)[5]) {
  CopyGrPort(preview.Frame(), preview.Preview());
  for (int c = 0; c < kLevelsChannels; ++c) {
    if (!changed[c]) continue;
    colour::ByteTable table;
    colour::BuildLevelsTable(settings[c], table);
    // Works in place, so a later channel's table acts on what the earlier ones left.
    ApplyLevelsTable(preview.Preview(), table, c);
  }
}

void PreviewLevelsDialog(StPreviewFrame& preview, const colour::LevelsSettings (&settings)[5],
                         const bool (&changed)[5], bool on) {
  if (!on) {
    preview.Restart();
    return;
  }
  PreviewLevels(preview, settings, changed);
  preview.Redraw();
}

}  // namespace imageops
