// The crop window of a clip's crop proxy: the clip's current frame scaled into a preview with the
// crop rectangle over it, and the rectangle's position and size in footage pixels in four fields
// that are corrected in place (with a beep) when they leave the footage.
//
// The preview works in its own coordinates: scale footage pixels per preview pixel, the larger of
// the two axes' ratios, held as a 32-bit float; the crop is kept as a float rectangle of preview
// coordinates and the fields are its footage-pixel values.
#pragma once

#include <algorithm>

#include "clip/Clip.h"
#include "platform/classlib/LBroadcaster.h"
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

// What a press in the preview takes: the corner handle (5 x 5 inside the bottom-right corner,
// grown by 2 for an easier grip), the whole rectangle, or nothing.
enum class CropGrab { None, Move, Corner };
CropGrab CropGrabAt(const float (&crop)[4], SInt32 h, SInt32 v);
// The crop (left, top, right, bottom, preview coordinates) after the pointer moved by dh, dv:
// a move shifts every edge, the corner moves right and bottom. Then held to the picture (`image`,
// preview coordinates): an edge pushed out of it is cut off, so a move against the picture's edge
// shrinks the rectangle; a side below 10 grows back to 10 from its left or top edge.
void DragCrop(CropGrab grab, const float (&from)[4], SInt32 dh, SInt32 dv, const Rect& image,
              float (&out)[4]);

constexpr MessageT msg_CropDragged = 'SbWD';  // the preview's rectangle was dragged; no argument

// The preview: the scaled frame and the crop rectangle's outline over it. A drag of the rectangle
// or its corner handle changes the rectangle and ends with msg_CropDragged.
class CropPreviewView : public LView, public LBroadcaster {
 public:
  static constexpr ClassIDT class_ID = 'SbWV';
  explicit CropPreviewView(const SPaneInfo& info) : LView(info) {}
  ClassIDT GetClassID() const override { return class_ID; }
  void SetImage(const GrPortPtr& display) { mDisplay = display; }
  // Left, top, right, bottom in preview coordinates.
  void SetCropRect(const float (&crop)[4]);
  void GetCropRect(float (&crop)[4]) const { std::copy(mCrop, mCrop + 4, crop); }
  void DrawSelf() override;
  void ClickSelf(const SMouseDownEvent& event) override;

 private:
  GrPortPtr mDisplay;
  float mCrop[4] = {0, 0, 0, 0};
};

// `crop` (top, left, bottom, right in footage pixels) is the starting rectangle and takes the
// result on OK; Cancel leaves it. 'nilP' for an empty reference, -1 for a missing pane.
bool RunProxyCropDialog(const ClipRef& ref, Rect& crop, LCommander* superCommander);
