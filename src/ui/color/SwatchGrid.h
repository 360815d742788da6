// The swatch grid's list and image height, apart from its view: the colour palette's grid and the
// colour selector edit swatches through it and size their scrolling image from it.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/toolbox/MacTypes.h"

// The cursor over the grid says what a click does: Shift stores (the bucket), Ctrl deletes,
// otherwise the eyedropper picks.
SInt16 SwatchGridCursor(bool shift, bool ctrl);

class SwatchGrid {
 public:
  // The image starts at the height the view hierarchy gives it.
  explicit SwatchGrid(SInt32 imageHeight) : mImageHeight(imageHeight) {}

  // The columns and rows the frame shows (9-pixel steps); until then the image keeps its height.
  void FinishLayout(SInt32 frameWidth, SInt32 frameHeight);

  const std::vector<RGBColor>& Swatches() const { return mSwatches; }
  size_t Count() const { return mSwatches.size(); }
  SInt32 Columns() const { return mColumns; }
  SInt32 MinImageHeight() const { return mMinImageHeight; }
  SInt32 ImageHeight() const { return mImageHeight; }

  void Append(const RGBColor& color);
  void Replace(std::vector<RGBColor> swatches);
  // Shift-click: the swatch at index becomes color, or color is appended past the end.
  void Store(SInt32 index, const RGBColor& color);
  // Ctrl-click: deletes swatch min(index, last); true when one was deleted (the list was not
  // empty).
  bool DeleteAt(SInt32 index);
  // Swatch index (0-based) modulo the count; black for an empty list.
  RGBColor ColorAt(size_t index) const;
  // The height the rule gives for the current count (nothing before the layout).
  void FitImage();

  // The vertical scroll in whole rows (the scroll unit is one 9-pixel step): the image row at the
  // frame's top, 0 up to the rows the frame cannot show. Every change of the image pulls it back
  // into range, so a shrunk image never leaves the frame showing rows past its end.
  SInt32 TopRow() const { return mTopRow; }
  SInt32 MaxTopRow() const;
  // Clamped; true when the row changed.
  bool ScrollToRow(SInt32 row);
  // The image's vertical coordinate of a point of the frame.
  SInt32 ImageV(SInt32 localV) const;

 private:
  void GrowIfRowFilled();
  void ShrinkIfRowEmptied();
  void ClampScroll();

  std::vector<RGBColor> mSwatches;
  SInt32 mColumns = 0;
  SInt32 mVisibleRows = 0;
  SInt32 mMinImageHeight = 0;
  SInt32 mImageHeight = 0;
  SInt32 mFrameHeight = 0;
  SInt32 mTopRow = 0;
};
