// The image pane of view hierarchies: a main image and a second one. Filter dialogs flip between
// them ("Full" previews), and scrolling the image by dragging shows the second image for the
// length of the drag, so a costly preview is not recomputed while the picture moves.
#pragma once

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

  // The shown image scaled to fit the pane, its proportions kept, at the pane's top left.
  void DrawSelf() override;

 private:
  GrPortPtr mMainImage;
  GrPortPtr mSecondImage;
  UInt8 mShowSecond = 0;
};

// Registers 'SGVw' with the view reader.
void RegisterGWorldViewClass();
