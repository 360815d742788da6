/*
 * Holds the preset brushes, lays them out in a grid of 36-pixel cells, reads and writes them as
 * bytes, and draws the grid as an image. New presets get a freshly made offscreen port for their
 * tip, whether copied from a caller's port, rendered from the default table or drawn from a
 * picture. Reading a set first tries the bytes as a resource file, then the companion's fork, then
 * the plain list; these paths meet in AddBrushFromPicture, and the room and pixel checks run
 * around it for each brush. The selection is one index shared by the preset and FX sets, swapped
 * by SetToolSet.
 */
#include "paint/brush/BrushPalette.h"

#include <algorithm>
#include <string>
#include <vector>

#include "graphics/PixelFormat.h"
#include "graphics/PortUtilities.h"
#include "graphics/ResourceSwappers.h"
#include "graphics/StLockPxls.h"
#include "graphics/StPortChange.h"
#include "paint/brush/BrushListFile.h"
#include "platform/classlib/LException.h"
#include "platform/toolbox/AppleDouble.h"
#include "platform/toolbox/MacMemory.h"
#include "platform/toolbox/Pictures.h"
#include "platform/toolbox/Resources.h"

// The last cell of a row or column needs no grid line, so one pixel is added before dividing: a
// frame 215 wide gives 216 / 36 = 6 columns.
BrushPalette::BrushPalette(SInt32 frameWidth, SInt32 frameHeight)
    : mColumns((frameWidth + 1) / kBrushCellSize), mRows((frameHeight + 1) / kBrushCellSize) {
  // The other methods divide by mColumns, so a frame without a single column is refused here. Rows
  // may be 0.
  if (mColumns < 1)
    ThrowLException(paramErr, "brushes palette: frame width {}, at least {} needed", frameWidth,
                    kBrushCellSize - 1);
}

SInt32 BrushPalette::ImageHeightFor(SInt32 count) const {
  // Whole rows plus one, less the last grid line. With 6 columns, 23 brushes give 29 / 6 = 4 rows
  // and 143 pixels; 24 brushes fill those rows, so 30 / 6 = 5 rows and 179 pixels.
  return ((count + mColumns) / mColumns) * kBrushCellSize - 1;
}

SInt32 BrushPalette::CellAt(Point image) const {
  // With 6 columns, the point v 40, h 75 is in row 1, column 2, so cell 8. The result is not
  // compared with the brush count: the empty cell after the last brush gives an index equal to the
  // count.
  return (image.v / kBrushCellSize) * mColumns + image.h / kBrushCellSize;
}

Rect BrushPalette::CellDrawingArea(SInt32 index) const {
  // Cell 8 of 6 columns starts at left 72, top 36 and ends before right 107, bottom 71; pixel
  // column 107 and row 71 are left for the grid lines.
  const SInt16 left = SInt16((index % mColumns) * kBrushCellSize);
  const SInt16 top = SInt16((index / mColumns) * kBrushCellSize);
  return Rect{top, left, SInt16(top + kBrushCellSize - 1), SInt16(left + kBrushCellSize - 1)};
}

void BrushPalette::SetToolSet(SInt32 toolId) {
  if (toolId == mToolSet) return;
  // Past the early return the two sets differ, so just one of them can be FX. Going from one
  // preset tool to another, or to no set, keeps mSelected.
  if (mToolSet == kFXBrushToolSet || toolId == kFXBrushToolSet) {
    (mToolSet == kFXBrushToolSet ? mSavedFXSelection : mSavedPresetSelection) = mSelected;
    // The save above must come first, as this overwrites mSelected.
    mSelected = toolId == kFXBrushToolSet ? mSavedFXSelection : mSavedPresetSelection;
  }
  mToolSet = toolId;
}

SInt32 BrushPalette::GetBrushCount() const {
  if (mToolSet == kNoBrushToolSet) return 0;
  if (mToolSet == kFXBrushToolSet) return mFXCount;
  return SInt32(mPresets.size());
}

void BrushPalette::SelectBrush(SInt32 index) {
  // The lower bound is applied last, so an empty set, where the upper bound is -1, gives 0. With
  // 24 brushes, index 30 becomes 23.
  mSelected = std::max<SInt32>(0, std::min(index, GetBrushCount() - 1));
}

namespace {

BrushRecord CopyWithOwnTip(const GrPortPtr& tip, const BrushRecord& record) {
  BrushRecord copy = record;
  // The record copy still refers to the caller's tip; it is let go here so that the copy and its
  // source do not draw into one port.
  copy.tip = nullptr;
  const Rect bounds = tip ? tip->Bounds() : Rect{0, 0, 35, 35};
  GraphicPort::NewOffscreen(copy.tip, bounds, kTipPixelFormat, 0, 1);
  if (tip) {
    CopyGrPort(tip, copy.tip);
  } else {
    FillGrPort(copy.tip, RGBColor{65535, 0, 0});
  }
  copy.bounds = bounds;
  // The size follows the tip and not the record passed in: a tip 20 wide and 35 high gives 35.
  copy.size =
      SInt16(std::max(SInt32(bounds.right) - bounds.left, SInt32(bounds.bottom) - bounds.top));
  return copy;
}

}  // namespace

void BrushPalette::AppendBrush(const GrPortPtr& tip, const BrushRecord& record) {
  mPresets.push_back(CopyWithOwnTip(tip, record));
}

void BrushPalette::ReplaceBrush(const GrPortPtr& tip, const BrushRecord& record, SInt32 index) {
  // Called only for its range check, which comes before the tip check, so a bad index is reported
  // as such even without a tip.
  PresetAt(index);
  if (!tip) ThrowLException('nilP', "brushes palette: no tip to store in brush {}", index);
  // The copy is finished before the assignment, so a throw while making it leaves the old brush in
  // place.
  mPresets[size_t(index)] = CopyWithOwnTip(tip, record);
}

const BrushRecord& BrushPalette::PresetAt(SInt32 index) const {
  // As unsigned, -1 becomes 4294967295, so one comparison refuses negative indexes as well as
  // those past the end. The reference returned lasts only until the list next changes.
  if (UInt32(index) >= UInt32(mPresets.size()))
    ThrowLException(-1, "brushes palette: brush {}, {} brushes there", index, mPresets.size());
  return mPresets[size_t(index)];
}

void BrushPalette::RemoveBrush(SInt32 index) {
  // Erasing outside the vector is undefined, so the index is checked first. mSelected is not
  // changed here; SelectBrush is what clamps it into the list.
  PresetAt(index);
  mPresets.erase(mPresets.begin() + index);
}

SInt32 BrushPalette::GetSelectedSize() const {
  // While presets are shown, PresetAt throws if the selection has no brush, as with an empty list.
  // The getters below share this; outside the presets they return fixed values instead.
  return ShowsPresets() ? PresetAt(mSelected).size : 1;
}

SInt32 BrushPalette::GetSelectedFeather() const {
  // Feather is the complement of the stored hardness: 100 gives 0, and 30 gives 70.
  return ShowsPresets() ? 100 - PresetAt(mSelected).hardness : 0;
}

SInt32 BrushPalette::GetSelectedSpacing() const {
  return ShowsPresets() ? PresetAt(mSelected).spacing : 0;
}

SInt32 BrushPalette::GetSpacingPixels() const {
  if (!ShowsPresets()) return 1;
  const BrushRecord& r = PresetAt(mSelected);
  const SInt32 smaller =
      std::min(SInt32(r.bounds.right) - r.bounds.left, SInt32(r.bounds.bottom) - r.bounds.top);
  // Uses the tip's real sides, not the record's size, which is the larger one: a 20 x 35 tip at
  // spacing 15 steps 20 * 15 / 100 = 3 pixels.
  return BrushSpacingPixels(smaller, r.spacing);
}

namespace {

// One row yields six brushes that differ only in size and tip. The shape alone decides how the tip
// is drawn; hardness is merely stored in the record.
struct DefaultBrushRow {
  SInt16 sizes[6];
  enum Shape { kHardDisc, kSoftDisc, kHardSquare, kSoftSquare } shape;
  SInt16 hardness, kind;
  UInt8 style;
  SInt16 reservedC;
  Point customA;
};

// Row and size order is palette order: indexes 0 to 5 are the hard discs, 6 to 11 the soft discs,
// and so on.
constexpr DefaultBrushRow kDefaultBrushes[] = {
    {{1, 3, 7, 12, 15, 25}, DefaultBrushRow::kHardDisc, 100, 2228, 5, -12864, {0, 2}},
    {{3, 7, 16, 22, 28, 35}, DefaultBrushRow::kSoftDisc, 0, 2228, 5, -12864, {0, 2}},
    {{2, 4, 6, 15, 20, 24}, DefaultBrushRow::kHardSquare, 0, 2, 1, 8, {205, -8709}},
    {{6, 8, 14, 19, 28, 29}, DefaultBrushRow::kSoftSquare, 0, 2, 1, 8, {205, -8709}},
};

// A square whose outer quarter fades through the soft-tip curve toward its sides.
void RenderSoftSquare(const GrPortPtr& tip) {
  // The width serves for both directions, so the tip must be square, with one byte per pixel.
  const SInt32 n = tip->GetWidth();
  // At least one pixel wide, so that tips under 4 pixels still get a softened edge: a 2-pixel tip
  // has level 0.5 throughout.
  const float band = std::max(1.0f, float(n) / 4.0f);
  StLockPxls lock(tip, kLockWrite, kLockWait);
  UInt8* base = reinterpret_cast<UInt8*>(lock.GetBaseAddr());
  for (SInt32 y = 0; y < n; ++y)
    for (SInt32 x = 0; x < n; ++x) {
      const SInt32 edge = std::min(std::min(x, n - 1 - x), std::min(y, n - 1 - y));
      // The distance is taken from the pixel's centre. For n = 8 the band is 2, so the outermost
      // ring has level 0.25 (curve index 64), the next 0.75 (index 191) and the rest are capped at
      // 1 (index 255).
      const float level = std::min(1.0f, (float(edge) + 0.5f) / band);
      base[y * tip->GetRowBytes() + x] = kSoftTipCurve[SInt32(level * 255.0f + 0.5f)];
    }
}

}  // namespace

void BrushPalette::LoadDefaultBrushes() {
  mPresets.clear();
  for (const DefaultBrushRow& row : kDefaultBrushes)
    for (SInt16 size : row.sizes) {
      BrushRecord r;
      r.kind = row.kind;
      r.spacing = 15;
      r.size = size;
      r.reservedA = 100;
      r.hardness = row.hardness;
      r.style = row.style;
      r.reservedC = row.reservedC;
      r.customA = row.customA;
      r.bounds = Rect{0, 0, size, size};
      GrPortPtr tip;
      GraphicPort::NewOffscreen(tip, r.bounds, kTipPixelFormat, 0, 1);
      ThrowIfNil(tip.Get());
      // A hard disc paints only inside its oval, so the corners keep what this erase leaves there.
      EraseGrPort(tip);
      switch (row.shape) {
        case DefaultBrushRow::kHardDisc:
          RenderRoundTip(tip, 0, 0);
          break;
        case DefaultBrushRow::kSoftDisc:
          RenderRoundTip(tip, 100, 0);
          break;
        case DefaultBrushRow::kHardSquare:
          FillGrPort(tip, RGBColor{0, 0, 0});
          break;
        case DefaultBrushRow::kSoftSquare:
          RenderSoftSquare(tip);
          break;
      }
      r.tip = tip;
      mPresets.push_back(r);
    }
}

std::vector<UInt8> BrushPalette::WriteBrushList() const {
  std::vector<StoredBrush> stored;
  for (const BrushRecord& r : mPresets) {
    // Three cases leave a brush out: no tip, a throw from MakePicture, or a null picture.
    // Positions in the written list can therefore be lower than in mPresets.
    if (!r.tip) continue;
    PicHandle picture = nullptr;
    try {
      picture = r.tip->MakePicture();
    } catch (const LException&) {
      continue;
    }
    if (picture == nullptr) continue;
    const Handle bytes = reinterpret_cast<Handle>(picture);
    const UInt8* at = reinterpret_cast<const UInt8*>(*bytes);
    StoredBrush b;
    // The bytes are copied while the handle is still alive; the pointer in at must not be used
    // after KillPicture.
    b.picture.assign(at, at + GetPictureByteSize(picture));
    KillPicture(picture);
    b.record = r;
    b.record.tip = nullptr;
    stored.push_back(std::move(b));
  }
  // The :: is needed to reach the free function of BrushListFile.h, as the member of the same name
  // hides it.
  return ::WriteBrushList(stored);
}

void BrushPalette::CheckRoomForBrush(const char* where, SInt32 index) const {
  // Counts the whole palette, including brushes there before an append, and runs before the
  // picture is decoded. With 4095 brushes one more is let in; with 4096 it throws. The index only
  // goes into the message.
  if (mPresets.size() >= size_t(kMaxBrushListCount))
    ThrowLException(eofErr, "{}: brush {}, the palette holds at most {} brushes", where, index,
                    kMaxBrushListCount);
}

void BrushPalette::CountTipPixels(size_t& pixels, const char* where, SInt32 index) {
  // Must follow a successful AddBrushFromPicture: it measures the last brush, whose bounds start
  // at 0, 0, so bottom times right is its area. The reference is dead after pop_back.
  const Rect& tip = mPresets.back().bounds;
  pixels += size_t(tip.bottom) * size_t(tip.right);
  // The limit is 67108864 pixels, so 64 tips of 1024 x 1024 fit and a further one is taken out.
  // The total covers one read, not the tips already in the palette.
  if (pixels > kMaxBrushListTipPixels) {
    mPresets.pop_back();
    ThrowLException(eofErr, "{}: brush {}'s tip takes the tips past {} pixels", where, index,
                    kMaxBrushListTipPixels);
  }
}

SInt16 BrushPalette::ReadBrushList(const UInt8* bytes, size_t size, bool append) {
  // The version first, so that a newer list (or one too short for a version, which the reader
  // reports) leaves the list as it was.
  if (size >= 4) {
    const UInt32 version =
        UInt32(bytes[0]) << 24 | UInt32(bytes[1]) << 16 | UInt32(bytes[2]) << 8 | bytes[3];
    // The older little-endian mark reads as 0x01000000 here, far above 2, so it is let through by
    // name.
    if (version != 0x01000000 && version > UInt32(kBrushListVersion)) return paramErr;
    if (!append) mPresets.clear();
  }
  SInt32 index = 0;
  size_t pixels = 0;
  // Runs once per brush read. A throw from here ends the read with the brushes appended so far
  // still in the list.
  return ::ReadBrushList(bytes, size, [&](StoredBrush&& b) {
    CheckRoomForBrush("brush list", index);
    PicHandle picture = NewPictureFromBytes(b.picture.data(), b.picture.size());
    if (picture == nullptr)
      ThrowLException(eofErr, "brush list: brush {}'s picture: {}", index, PictErrorText());
    try {
      AddBrushFromPicture(picture, &b.record);
    } catch (const LException& e) {
      // The picture belongs to this lambda, so it is released on the failure path as well, before
      // the error is thrown again with the brush's index.
      KillPicture(picture);
      ThrowLException(eofErr, "brush list: brush {}: {}", index, e.what());
    }
    // Released before the pixel count, which may throw.
    KillPicture(picture);
    CountTipPixels(pixels, "brush list", index);
    ++index;
  });
}

namespace {

// The resource file made from a brush set's bytes, current while this lives, and the file that
// was current before it current again afterwards. A resource-form set is decoded from its
// big-endian bytes, so the program's byte-order filter of 'Brsh' is off meanwhile.
class StBrushSetResources {
 public:
  // The current file is noted before the open, which may change it.
  StBrushSetResources(const UInt8* bytes, size_t size) : mBefore(CurResFile()) {
    RegisterResourceSwapper('Brsh', nullptr);
    mFile = OpenResFileFromMemory(bytes, size);
    if (mFile != kResFileNotOpened) UseResFile(mFile);
  }
  ~StBrushSetResources() {
    // Closing comes first, since it can change which file is current; the earlier file is then
    // selected again. The 'Brsh' filter returns from the kResourceSwappers table.
    if (mFile != kResFileNotOpened) CloseResFile(mFile);
    if (mBefore != kResFileNotOpened) UseResFile(mBefore);
    for (const ResourceSwapperEntry& entry : kResourceSwappers)
      if (entry.type == 'Brsh') RegisterResourceSwapper(entry.type, entry.swapper);
  }
  // A copy would close the same file twice.
  StBrushSetResources(const StBrushSetResources&) = delete;
  StBrushSetResources& operator=(const StBrushSetResources&) = delete;

  bool IsOpen() const { return mFile != kResFileNotOpened; }

 private:
  SInt16 mBefore;
  SInt16 mFile;
};

std::vector<UInt8> ResourceBytes(Handle resource) {
  // Copies the bytes out, so the caller can release the resource at once and keep working with
  // them.
  const UInt8* at = reinterpret_cast<const UInt8*>(*resource);
  return std::vector<UInt8>(at, at + GetHandleSize(resource));
}

}  // namespace

SInt16 BrushPalette::ReadBrushSet(const UInt8* bytes, size_t size, bool append,
                                  const std::vector<UInt8>* companion) {
  {
    StBrushSetResources resources(bytes, size);
    // The read happens inside this block because it works on the current resource file, which is
    // the set's only while resources lives. The block's end closes it before the companion is
    // tried.
    if (resources.IsOpen() && Count1Resources('Brsh') > 0) return ReadResourceBrushes(append);
  }
  // Why the companion gave no brushes, when it is damaged: said when the file has no bytes of its
  // own, as then the companion was the set.
  ErrorText companionDamage;
  if (companion != nullptr) {
    UInt64 offset = 0, length = 0;
    ErrorText why;
    if (FindAppleDoubleResourceFork(companion->data(), companion->size(), &offset, &length, &why) !=
        noErr) {
      // Not thrown yet: the file's own bytes may still hold a brush list. A sound companion with
      // an empty fork, or a fork without 'Brsh', records no damage.
      companionDamage = why;
    } else if (length > 0) {
      StBrushSetResources resources(companion->data() + offset, size_t(length));
      if (resources.IsOpen() && Count1Resources('Brsh') > 0) return ReadResourceBrushes(append);
      if (!resources.IsOpen())
        companionDamage = ErrorText("{} (the fork of the AppleDouble file)", ResErrorText());
    }
  }
  // An empty file without companion damage also goes this way; with under 4 bytes the list is not
  // cleared.
  if (companionDamage.empty() || size > 0) return ReadBrushList(bytes, size, append);
  // The file holds nothing of its own: the companion was the set.
  ThrowLException(mapReadErr, "brush set: its AppleDouble companion: {}", companionDamage.c_str());
}

SInt16 BrushPalette::ReadResourceBrushes(bool append) {
  // Cleared before the first resource is read, so damage further on leaves only this set's earlier
  // brushes when not appending.
  if (!append) mPresets.clear();
  const SInt32 count = Count1Resources('Brsh');
  size_t pixels = 0;
  for (SInt32 n = 0; n < count; ++n) {
    // The number of 'Brsh' resources sets how many ids are tried: three give 4500, 4501 and 4502.
    // If 4501 has no 'PICT', 4502 is still read.
    const SInt16 id = SInt16(kFirstBrushSetId + n);
    // An id reads as the number it is, without the thousands comma of counts.
    const std::string idText = std::to_string(id);
    Handle pict = Get1Resource('PICT', id);
    // A gap in the pictures drops that brush; the numbering goes on.
    if (pict == nullptr) continue;
    const std::vector<UInt8> pictBytes = ResourceBytes(pict);
    ReleaseResource(pict);
    Handle brsh = Get1Resource('Brsh', id);
    BrushRecord record;
    // A picture without its 'Brsh' still becomes a brush, with the default fields.
    const bool hasRecord = brsh != nullptr;
    if (hasRecord) {
      const std::vector<UInt8> recordBytes = ResourceBytes(brsh);
      ReleaseResource(brsh);
      try {
        record = DecodeBrshResource(recordBytes.data(), recordBytes.size());
      } catch (const LException& e) {
        ThrowLException(eofErr, "brush set: 'Brsh' {}: {}", idText.c_str(), e.what());
      }
    }
    CheckRoomForBrush("brush set", n);
    PicHandle picture = NewPictureFromBytes(pictBytes.data(), pictBytes.size());
    if (picture == nullptr)
      ThrowLException(eofErr, "brush set: 'PICT' {}: {}", idText.c_str(), PictErrorText());
    try {
      AddBrushFromPicture(picture, hasRecord ? &record : nullptr);
    } catch (const LException& e) {
      KillPicture(picture);
      ThrowLException(eofErr, "brush set: 'PICT' {}: {}", idText.c_str(), e.what());
    }
    KillPicture(picture);
    CountTipPixels(pixels, "brush set", n);
  }
  return noErr;
}

void BrushPalette::AddBrushFromPicture(PicHandle picture, const BrushRecord* record) {
  BrushRecord r;
  InitBrushRecord(r);
  if (record != nullptr) {
    r = *record;
    // Any tip in the record is dropped, as the brush gets its own port below.
    r.tip = nullptr;
  }
  Rect frame{};
  if (GetPictureFrame(picture, &frame) != noErr)
    ThrowLException(eofErr, "picture: {} bytes, no frame", GetPictureByteSize(picture));
  // Worked out in 32 bits, because the sides of a 16-bit frame can lie up to 65535 apart.
  const SInt32 width = SInt32(frame.right) - frame.left, height = SInt32(frame.bottom) - frame.top;
  if (width < 1 || height < 1 || width > kMaxPictureTipSide || height > kMaxPictureTipSide)
    ThrowLException(eofErr, "picture: tip {} x {}, from 1 x 1 to {} x {} allowed", width, height,
                    kMaxPictureTipSide, kMaxPictureTipSide);
  // Rect takes top, left, bottom, right, so the height comes first. A frame of top 10, left 20,
  // bottom 40, right 70 gives bounds 0, 0, 30, 50 and size 50.
  r.bounds = Rect{0, 0, SInt16(height), SInt16(width)};
  r.size = SInt16(std::max(width, height));
  GraphicPort::NewOffscreen(r.tip, r.bounds, kTipPixelFormat, 0, 1);
  ThrowIfNil(r.tip.Get());
  DrawPictureResource(picture, r.tip);
  // Drawing reports failure through QDError, so it is asked before the brush joins the list; a
  // half-drawn tip goes away with r.
  if (QDError() != noErr) ThrowLException(eofErr, "picture: {}", PictErrorText());
  mPresets.push_back(std::move(r));
}

GrPortPtr RenderBrushCells(const BrushPalette& palette, bool highlight) {
  const SInt32 count = palette.GetBrushCount();
  // Six columns give 215 pixels: the last column's right grid line falls outside the image, as
  // does the last row's bottom line.
  const SInt16 width = SInt16(palette.Columns() * kBrushCellSize - 1);
  const SInt16 height = SInt16(palette.ImageHeightFor(count));
  GrPortPtr image;
  GraphicPort::NewOffscreen(image, Rect{0, 0, height, width}, kPixelFormatBGRA, 0, 1);
  ThrowIfNil(image.Get());
  StLockPxls lock(image, kLockWrite, kLockWait);
  UInt8* base = reinterpret_cast<UInt8*>(lock.GetBaseAddr());
  const SInt32 rowBytes = image->GetRowBytes();
  auto put = [&](SInt32 x, SInt32 y, UInt8 grey) {
    // Clips to the image, so the loops below need no bounds checks of their own.
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    UInt8* p = base + ptrdiff_t(y) * rowBytes + ptrdiff_t(x) * 4;
    p[0] = p[1] = p[2] = grey;
    p[3] = 255;
  };
  for (SInt32 y = 0; y < height; ++y)
    for (SInt32 x = 0; x < width; ++x) put(x, y, 255);
  // The FX set's thumbnails come from its catalogue, which is not kept here: its cells stay
  // empty.
  const bool presets = palette.ToolSet() != kNoBrushToolSet && palette.ToolSet() != kFXBrushToolSet;
  for (SInt32 n = 0; presets && n < count; ++n) {
    const Rect cell = palette.CellDrawingArea(n);
    const GrPortPtr& tip = palette.PresetAt(n).tip;
    // The loop below reads one byte per pixel, so a tip of another depth leaves its cell empty.
    if (tip && tip->GetPixelDepth() == 8) {
      StLockPxls tipLock(tip, kLockRead, kLockWait);
      const UInt8* t = reinterpret_cast<const UInt8*>(tipLock.GetBaseAddr());
      const SInt32 tw = tip->GetWidth(), th = tip->GetHeight();
      const SInt32 inner = kBrushCellSize - 1;
      // A tip that fits is drawn 1:1 in the middle of the cell, a larger one scaled into it.
      const bool fits = tw <= inner && th <= inner;
      // A 12-pixel tip starts (35 - 12) / 2 = 11 pixels into the cell.
      const SInt32 left = cell.left + (fits ? (inner - tw) / 2 : 0);
      const SInt32 top = cell.top + (fits ? (inner - th) / 2 : 0);
      const SInt32 dw = fits ? tw : inner, dh = fits ? th : inner;
      for (SInt32 y = 0; y < dh; ++y)
        for (SInt32 x = 0; x < dw; ++x) {
          // Takes the nearest source pixel, each axis on its own: a 70-pixel side is read at 0, 2,
          // 4 up to 68. A larger tip that is not square is thus stretched to fill the cell.
          const SInt32 sx = fits ? x : x * tw / dw, sy = fits ? y : y * th / dh;
          const UInt8 coverage = t[sy * tip->GetRowBytes() + sx];
          put(left + x, top + y, UInt8(255 - coverage));
        }
    }
  }
  // The grid lines of every cell of the image, then the selection's frame.
  for (SInt32 y = 0; y < height; ++y)
    for (SInt32 x = 0; x < width; ++x)
      if (x % kBrushCellSize == kBrushCellSize - 1 || y % kBrushCellSize == kBrushCellSize - 1)
        put(x, y, 128);
  const SInt32 selected = palette.GetSelectedIndex();
  // The selection can lie outside the shown set, for instance when that is empty, so it is checked
  // before the frame is drawn.
  if (highlight && count > 0 && selected >= 0 && selected < count) {
    const Rect c = palette.CellDrawingArea(selected);
    for (SInt32 y = c.top; y < c.bottom; ++y)
      for (SInt32 x = c.left; x < c.right; ++x)
        if (x < c.left + 2 || x >= c.right - 2 || y < c.top + 2 || y >= c.bottom - 2) put(x, y, 0);
  }
  return image;
}
