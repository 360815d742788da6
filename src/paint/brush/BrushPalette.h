// The brushes palette's model: the grid geometry of its cells, the preset brush list with its
// selection, and which set (none, the presets, the FX brushes) the current tool shows.
#pragma once

#include <cstddef>
#include <vector>

#include "paint/brush/BrushRecord.h"
#include "platform/toolbox/QuickDraw.h"

constexpr SInt32 kBrushCellSize = 36;
constexpr SInt32 kNoBrushToolSet = -1;
constexpr SInt32 kFXBrushToolSet = 27;
// The largest tip side a picture may give (the brush control's sizes end at 999).
constexpr SInt32 kMaxPictureTipSide = 1024;
// What the tips read from one brush list may hold together, so that a small file of many large
// empty pictures cannot take all memory.
constexpr size_t kMaxBrushListTipPixels = size_t(64) << 20;
// The id of a resource-form brush set's first 'Brsh' and 'PICT' pair.
constexpr SInt16 kFirstBrushSetId = 4500;

class BrushPalette {
 public:
  // The grid from the palette's frame: (width + 1) / 36 columns, (height + 1) / 36 rows.
  BrushPalette(SInt32 frameWidth, SInt32 frameHeight);

  SInt32 Columns() const { return mColumns; }
  SInt32 Rows() const { return mRows; }
  SInt32 InitialImageHeight() const { return mRows * kBrushCellSize - 1; }
  // Always room for the empty cell after the last brush.
  SInt32 ImageHeightFor(SInt32 count) const;
  // The cell under a point of the scrolling image, and a cell's 35 x 35 drawing area.
  SInt32 CellAt(Point image) const;
  Rect CellDrawingArea(SInt32 index) const;

  SInt32 ToolSet() const { return mToolSet; }
  // The preset list is shown (not the FX set, nor the empty set of a tool without a brush).
  bool ShowsPresets() const { return mToolSet != kNoBrushToolSet && mToolSet != kFXBrushToolSet; }
  // The FX set's size comes from its catalogue.
  void SetFXCount(SInt32 count) { mFXCount = count; }
  // Switching to or from the FX set saves the left set's selection and restores the other's.
  void SetToolSet(SInt32 toolId);
  SInt32 GetBrushCount() const;
  SInt32 GetSelectedIndex() const { return mSelected; }
  // Clamps into the shown set.
  void SelectBrush(SInt32 index);

  const std::vector<BrushRecord>& Presets() const { return mPresets; }
  // A copy of the record whose tip is a new grey port copied from the given tip (35 x 35 and
  // painted red, the grey port's nearest grey, when the tip is empty).
  void AppendBrush(const GrPortPtr& tip, const BrushRecord& record);
  // The brush at index becomes a copy as AppendBrush makes it; the tip must exist ('nilP').
  void ReplaceBrush(const GrPortPtr& tip, const BrushRecord& record, SInt32 index);
  // Throws -1 for an index outside the list.
  const BrushRecord& PresetAt(SInt32 index) const;
  void RemoveBrush(SInt32 index);
  void ClearBrushes() { mPresets.clear(); }
  // The program's 24 built-in brushes in place of the list: hard and soft discs, hard and
  // soft-edged squares, six sizes each.
  void LoadDefaultBrushes();

  // Brush set files and the preferences keep the list as brush-list bytes: each tip as a picture,
  // then its record. A brush whose picture cannot be made is left out (and not counted).
  std::vector<UInt8> WriteBrushList() const;
  // The brushes of brush-list bytes after the list's own, or in its place: the list is emptied
  // once the version is known to be readable. paramErr for a newer list, which leaves the list
  // as it was; damage, a list that would take the palette past kMaxBrushListCount brushes and
  // tips past kMaxBrushListTipPixels throw eofErr with the field and value, the brushes before
  // kept.
  SInt16 ReadBrushList(const UInt8* bytes, size_t size, bool append);
  // A brush set file's bytes, in either of its forms: the resource form of sets made on the Mac
  // (a resource fork whose 'Brsh' records and 'PICT' tips pair by id from kFirstBrushSetId, an id
  // without its picture skipped) when the bytes open as a resource fork holding a 'Brsh', else the
  // brush-list bytes. A set copied off a Mac may keep its fork apart, in an AppleDouble companion:
  // when the bytes hold no fork of brushes, the companion's fork is tried next. Results and damage
  // as ReadBrushList; damage in the resource form names the resource, and a damaged companion
  // of a file with no bytes of its own throws mapReadErr with the companion's words.
  SInt16 ReadBrushSet(const UInt8* bytes, size_t size, bool append,
                      const std::vector<UInt8>* companion = nullptr);
  // Appends a brush whose tip is the picture drawn at its frame moved to the origin, with the
  // record's fields (the defaults without one); bounds and size come from the frame. A frame
  // wider or taller than kMaxPictureTipSide, an empty one or a malformed picture throws.
  void AddBrushFromPicture(PicHandle picture, const BrushRecord* record);

  SInt32 GetSelectedSize() const;
  SInt32 GetSelectedFeather() const;
  SInt32 GetSelectedSpacing() const;
  // The palette brush's dab step: the smaller side of its tip times its spacing.
  SInt32 GetSpacingPixels() const;

 private:
  // Throws once the palette holds kMaxBrushListCount brushes.
  void CheckRoomForBrush(const char* where, SInt32 index) const;
  // Takes the newest brush out again when it brings the tips read so far past
  // kMaxBrushListTipPixels.
  void CountTipPixels(size_t& pixels, const char* where, SInt32 index);
  SInt16 ReadResourceBrushes(bool append);

  SInt32 mColumns, mRows;
  std::vector<BrushRecord> mPresets;
  SInt32 mSelected = 0;
  SInt32 mToolSet = kNoBrushToolSet;
  SInt32 mSavedFXSelection = 0;
  SInt32 mSavedPresetSelection = 5;
  SInt32 mFXCount = 0;
};

// The palette's image as the view shows it, one 32-bit pixel per point (white ground, a tip's
// coverage as darkness): every brush of the shown set in its cell, the cells' grey grid lines on
// their right and bottom edges, and, when the palette brush is current (highlight), a two-pixel
// black frame inside the selected cell. As wide as the columns, as tall as the image height.
GrPortPtr RenderBrushCells(const BrushPalette& palette, bool highlight);
