// The image pane of view hierarchies: a main image and a second one. Filter dialogs flip between
// them ("Full" previews), and scrolling the image by dragging shows the second image for the
// length of the drag, so a costly preview is not recomputed while the picture moves.
//
// The pane opens fitted: the whole image, scaled down to the pane (never up). Zooming in halves
// the scale (image pixels a pane pixel), down to 1/16, and shows the part of the image around the
// centre of what was shown; zooming out doubles it until the whole image fits again. While zoomed
// a drag in the pane moves the part shown, kept inside the image.
//
// The filter, matte blur and dirt dialogs have the pane compute their previews, so that a zoomed
// filter preview costs only the part shown.
#pragma once

#include <functional>

#include "graphics/GraphicPort.h"
#include "platform/classlib/LView.h"

class GWorldView : public LView {
 public:
  static constexpr ClassIDT class_ID = 'SGVw';

  explicit GWorldView(const SPaneInfo& info);
  ClassIDT GetClassID() const override { return class_ID; }

  void SetMainImage(const GrPortPtr& image) { mMainImage = image; }
  void SetSecondImage(const GrPortPtr& image) { mSecondImage = image; }
  const GrPortPtr& GetMainImage() const { return mMainImage; }
  const GrPortPtr& GetSecondImage() const { return mSecondImage; }
  bool HasSecondImage() const { return !mSecondImage.IsEmpty(); }

  // Off when the view is built. While set, the view draws, and computes its previews into, the
  // second image.
  bool IsSecondImageShown() const { return mShowSecond != 0; }
  void SetSecondImageShown(bool shown);
  // The image the view draws and its previews go into.
  const GrPortPtr& GetShownImage() const { return mShowSecond ? mSecondImage : mMainImage; }

  // A drag that scrolls the image: the second image is shown from its start to its end, when the
  // view has one. The end puts the flag off whatever it was.
  void BeginImageDrag();
  void EndImageDrag();

  void ZoomIn() { ZoomBy(0.5f); }
  void ZoomOut() { ZoomBy(2.0f); }
  // Nothing changes past either end; back at the fitted scale or beyond, the pane is fitted.
  void ZoomBy(float factor);
  bool IsFitted() const { return mScale == 0.0f; }
  // Image pixels a pane pixel; the fitted scale while fitted.
  float GetScale() const;
  // The part of the image shown while zoomed, in image pixels.
  const Rect& GetSourceRect() const { return mSourceRect; }
  // True once after a drag moved the part shown (the dialog previews the new part).
  bool TakeSourceChanged() {
    const bool changed = mSourceChanged;
    mSourceChanged = false;
    return changed;
  }

  // 0: as zoom left it, fitted or zoomed. 1: the whole image scaled, up or down, into the pane, its
  // proportions kept, centred. Other values: nothing is drawn. No redraw.
  void SetFitMode(SInt32 mode) { mFitMode = mode; }
  SInt32 GetFitMode() const { return mFitMode; }
  // Where fit mode 1 draws an image of that size in the frame: one side fills the frame, the
  // other is rounded, at least 1, and centred.
  static Rect FitRect(const Rect& frame, SInt32 imageWidth, SInt32 imageHeight);

  // A dialog's preview (imageops/filters/PanePreviews.h): nothing without a main image; otherwise
  // the operation computes into the main image, given the part of it shown (the whole image when
  // fitted), and the pane shows the main image and draws at once. The second image, often the
  // clip's own frame, is never handed to it.
  using PreviewOperation = std::function<void(const GrPortPtr& image, const Rect& shown)>;
  void RunPreview(const PreviewOperation& operation);

  // Fitted: the shown image scaled to fit the pane, its proportions kept, at the pane's top left.
  // Zoomed: the source rectangle at the scale from the pane's top left.
  void DrawSelf() override;
  void ClickSelf(const SMouseDownEvent& event) override;

 private:
  // The source rectangle of the pane's size at the scale around a centre, kept inside the image.
  void PlaceSourceRect(SInt32 centreH, SInt32 centreV);
  Rect ImageBounds() const;
  float FittedScale() const;

  float mScale = 0.0f;  // 0: fitted
  Rect mSourceRect{0, 0, 0, 0};
  bool mSourceChanged = false;
  GrPortPtr mMainImage;
  GrPortPtr mSecondImage;
  UInt8 mShowSecond = 0;
  SInt32 mFitMode = 0;
};

// Registers 'SGVw' with the view reader.
void RegisterGWorldViewClass();
