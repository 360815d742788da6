// The crop window of a clip's crop proxy: the clip's current frame scaled into a preview with the
// crop rectangle over it, and the rectangle's position and size in footage pixels in four fields
// that are corrected in place (with a beep) when they leave the footage.
//
// The preview works in its own coordinates: scale footage pixels per preview pixel, the larger of
// the two axes' ratios, held as a 32-bit float; the crop is kept as a float rectangle of preview
// coordinates and the fields are its footage-pixel values.
#pragma once

#include "clip/Clip.h"
#include "platform/classlib/LView.h"

class LCommander;

constexpr ResID kProxyCropDialogID = 26000;

// max(footage width / view width, footage height / view height), in float.
float ProxyCropScale(const Rect& footage, const Rect& view);
// The footage rectangle in preview coordinates: each coordinate divided by the scale, truncated.
Rect ProxyCropDisplayRect(const Rect& footage, float scale);

// The four fields, footage pixels.
struct CropFields {
  SInt32 x = 0, y = 0, w = 0, h = 0;
};
// Holds X and Y inside the footage, W and H at least 1 and inside what is left of the footage,
// in that order (so a corrected X can take W down in the same pass); the count of fields changed.
int CorrectCropFields(const Rect& footage, CropFields& fields);

// The preview: the scaled frame and the crop rectangle's outline over it.
class CropPreviewView : public LView {
 public:
  static constexpr ClassIDT class_ID = 'SbWV';
  explicit CropPreviewView(const SPaneInfo& info) : LView(info) {}
  ClassIDT GetClassID() const override { return class_ID; }
  void SetImage(const GrPortPtr& display) { mDisplay = display; }
  // Left, top, right, bottom in preview coordinates.
  void SetCropRect(const float (&crop)[4]);
  void DrawSelf() override;

 private:
  GrPortPtr mDisplay;
  float mCrop[4] = {0, 0, 0, 0};
};

// `crop` (top, left, bottom, right in footage pixels) is the starting rectangle and takes the
// result on OK; Cancel leaves it. 'nilP' for an empty reference, -1 for a missing pane.
bool RunProxyCropDialog(const ClipRef& ref, Rect& crop, LCommander* superCommander);
