/*
 * Answers the painting tools' questions about the brush, the opacity and each tool's options,
 * reading the linked controls and the option reader afresh at each call. Two brushes compete:
 * mPaletteCurrent decides whether size, feather, spacing and tip come from the palette's record or
 * from the controls. The control's round tip is costlier than a number, so it is cached with the
 * size and feather it was made for. Missing controls, reader or palette lead to fallbacks, so a
 * default-constructed object can be asked anything. Stroke settings take a separate path: noted
 * when a stroke starts, then shown in the controls again on request.
 */
#include "app/tools/ToolOptions.h"

#include <algorithm>

#include "paint/brush/BrushSettings.h"
#include "paint/tools/ToolTable.h"
#include "platform/classlib/LControl.h"
#include "platform/classlib/LWindow.h"

namespace {

// A null slot yields the fallback, which lets the getters work before LinkSlots and after the
// slots are emptied.
SInt32 ValueOr(const LControl* control, SInt32 fallback) {
  return control != nullptr ? control->GetValue() : fallback;
}

// Tolerances are 16-bit in the record the seed fill takes; the fill holds them to 255 itself.
SInt16 Tolerance(const ToolOptions& options, const char* pane) {
  // Clamped before narrowing, because a plain cast would wrap: 40000 would turn into -25536
  // instead of 32767.
  return SInt16(std::clamp<SInt32>(options.ReadToolOption(pane, 0), -32768, 32767));
}

}  // namespace

const ToolOptions& ToolOptionsOf(const LPane& pane) {
  // One shared, unchanging object, so the returned reference stays valid for callers when no
  // options are lent.
  static const ToolOptions kNone;
  const ToolOptions* lent = FindToolOptions(pane);
  return lent != nullptr ? *lent : kNone;
}

ToolOptions* FindToolOptions(const LPane& pane) {
  const LWindow* window = pane.GetWindow();
  return window != nullptr ? window->FindService<ToolOptions>() : nullptr;
}

void ToolOptions::LinkSlots(const ToolOptionSlots& slots) {
  mSlots = slots;
  // The tip is made again for the new slots; emptied here it also goes before the ports do at
  // exit.
  mTip = GrPortPtr();
  mTipSize = 0;
  UseControlBrush();
}

// A record without a tip does not become current. GetDabSpacing relies on this, as it dereferences
// the tip whenever mPaletteCurrent is set.
void ToolOptions::SetPaletteBrush(const BrushRecord& record) {
  mPaletteBrush = record;
  mPaletteCurrent = bool(record.tip);
}

void ToolOptions::UseControlBrush() {
  mPaletteCurrent = false;
  // Assigning an empty record also lets go of this object's share of the palette brush's tip.
  mPaletteBrush = BrushRecord();
}

SInt32 ToolOptions::GetToolOpacity() const {
  return std::clamp<SInt32>(ValueOr(mSlots.opacity, 100), 0, 100);
}

void ToolOptions::SetToolOpacity(SInt32 percent) {
  if (mSlots.opacity != nullptr) mSlots.opacity->SetValue(percent);
}

dab::BrushBlendMode ToolOptions::GetBrushMode() const {
  const SInt32 mode = ValueOr(mSlots.mode, dab::kBrushNormal);
  // A control value that is no known blend mode paints as Normal.
  return dab::IsBrushBlendMode(mode) ? mode : dab::kBrushNormal;
}

SInt32 ToolOptions::GetBrushSize() const {
  if (mPaletteCurrent) return mPaletteBrush.size;
  return std::clamp<SInt32>(ValueOr(mSlots.size, 1), 1, 999);
}

SInt32 ToolOptions::GetBrushFeather() const {
  // Hardness and feather are complements: a palette brush of hardness 80 answers feather 20.
  if (mPaletteCurrent) return std::clamp<SInt32>(100 - mPaletteBrush.hardness, 0, 100);
  return std::clamp<SInt32>(ValueOr(mSlots.feather, 1), 0, 100);
}

SInt32 ToolOptions::GetBrushSpacing() const {
  if (mPaletteCurrent) return std::clamp<SInt32>(mPaletteBrush.spacing, 0, 100);
  return std::clamp<SInt32>(ValueOr(mSlots.spacing, 1), 0, 100);
}

SInt32 ToolOptions::GetDabSpacing() const {
  SInt32 size = GetBrushSize();
  if (mPaletteCurrent) {
    const Rect& b = mPaletteBrush.tip->Bounds();
    // The tip's real bounds count here, not the recorded size: a tip 40 wide and 10 high at 25
    // percent spacing steps by 10 x 25 / 100, so 2 pixels.
    size = std::min<SInt32>(b.right - b.left, b.bottom - b.top);
  }
  return BrushSpacingPixels(size, GetBrushSpacing());
}

GrPortPtr ToolOptions::GetBrushTip() const {
  if (mPaletteCurrent) return mPaletteBrush.tip;
  const SInt32 size = GetBrushSize(), feather = GetBrushFeather();
  // An empty tip forces a rebuild even if size and feather match, so resetting mTip is enough to
  // invalidate the cache. The cache members are mutable because this const getter fills them.
  if (!mTip || size != mTipSize || feather != mTipFeather) {
    BrushRecord record;
    record.size = SInt16(size);
    record.hardness = SInt16(100 - feather);
    MakeTipFromRecord(record);
    // Options without the palette's controls (the defaults a canvas without lent options reads)
    // keep nothing: their tip is one pixel, made again for each call.
    if (mSlots.size == nullptr) return record.tip;
    mTip = record.tip;
    mTipSize = size;
    mTipFeather = feather;
  }
  return mTip;
}

void ToolOptions::SetBrushControls(SInt32 size, SInt32 feather, SInt32 spacing) {
  if (mSlots.size != nullptr) mSlots.size->SetValue(std::clamp<SInt32>(size, 1, 999));
  if (mSlots.feather != nullptr) mSlots.feather->SetValue(std::clamp<SInt32>(feather, 0, 100));
  if (mSlots.spacing != nullptr) mSlots.spacing->SetValue(std::clamp<SInt32>(spacing, 0, 100));
  mTip = GrPortPtr();
  mTipSize = 0;
  // Called for its side effect, filling the cache now. While a palette brush is current the round
  // tip waits until the control's brush is used again.
  if (!mPaletteCurrent) GetBrushTip();
}

// With outer 40 wide and 20 high and inner 10 wide, the size is 40, the core 10 x 100 / 40 = 25
// percent and the feather 75. Spacing keeps its value. The slots are checked first, so a paramErr
// leaves the current brush untouched.
OSErr ToolOptions::SetBrushFromDrag(Point outer, Point inner, const Rect& extent) {
  if (mSlots.size == nullptr || mSlots.feather == nullptr) return paramErr;
  const SInt32 size = std::max<SInt32>(extent.bottom - extent.top, extent.right - extent.left);
  const bool wide = outer.h > outer.v;
  const SInt32 across = wide ? outer.h : outer.v;
  // An outer extent of zero would divide by zero; it counts as fully hard, giving feather 0.
  const SInt32 core = across > 0 ? SInt32(SInt64(wide ? inner.h : inner.v) * 100 / across) : 100;
  // While the palette brush stayed current, the getters would ignore the size and feather set
  // below.
  UseControlBrush();
  mSlots.size->SetValue(std::clamp<SInt32>(size, 1, 999));
  mSlots.feather->SetValue(100 - std::clamp<SInt32>(core, 0, 100));
  mTip = GrPortPtr();  // the control's tip is made again for the new size
  mTipSize = 0;
  return noErr;
}

SInt32 OpacityFromTransparency(SInt32 transparency) {
  const SInt32 t = std::clamp<SInt32>(transparency, 0, 65535);
  // Adding 32767, half the divisor, rounds to the nearest percent: 16384 gives 4947867 / 65535 =
  // 75. With t clamped, the product fits 32 bits.
  return std::clamp<SInt32>(((65535 - t) * 100 + 32767) / 65535, 0, 100);
}

void ToolOptions::NoteStrokeSettings(SInt32 tool, SInt32 blendMode, SInt32 opacityPercent,
                                     SInt32 brushIndex) {
  const SInt32 transparency = TransparencyFromOpacity(opacityPercent);
  mBrushSettings.brushMode = blendMode;
  mBrushSettings.transparency = transparency;
  // An eraser stroke leaves the brush's own brushNumber alone, so the brush keeps its palette
  // brush. The pressure switches are not touched in either record.
  if (tool == kToolErase) {
    mEraserSettings.brushMode = blendMode;
    mEraserSettings.transparency = transparency;
    mEraserSettings.brushNumber = brushIndex;
  } else {
    mBrushSettings.brushNumber = brushIndex;
  }
}

void ToolOptions::ShowKeptStrokeSettings(SInt32 tool) {
  const BrushToolSettings& kept = tool == kToolErase ? mEraserSettings : mBrushSettings;
  SetToolOpacity(OpacityFromTransparency(kept.transparency));
  // A mode no pop-up item stands for (a damaged file) leaves the pop-up as it is.
  if (mSlots.mode != nullptr && dab::IsBrushBlendMode(kept.brushMode))
    mSlots.mode->SetValue(kept.brushMode);
}

SInt32 ToolOptions::GetPaletteBrushIndex() const {
  // Without a palette the stroke's brush can only be the control's.
  if (mPaletteSource.selected == nullptr || !mPaletteCurrent) return -1;
  return mPaletteSource.selected();
}

GrPortPtr ToolOptions::GetSelectedBrushTip() const {
  if (mPaletteSource.selected != nullptr)
    if (GrPortPtr tip = GetTipForBrushIndex(mPaletteSource.selected())) return tip;
  return GetBrushTip();
}

GrPortPtr ToolOptions::GetTipForBrushIndex(SInt32 index) const {
  // Negative indexes, such as the -1 that stands for the control's brush, stop here; the upper end
  // of the list is left to tipAt.
  if (mPaletteSource.tipAt == nullptr || index < 0) return GrPortPtr();
  return mPaletteSource.tipAt(index);
}

BucketOptions ToolOptions::GetBucketOptions() const {
  BucketOptions o;
  o.rgb = ReadToolOption("B116", 1) != 0;
  o.antialias = ReadToolOption("AA16", 0) != 0;
  o.red = Tolerance(*this, "R_16");
  o.green = Tolerance(*this, "G_16");
  o.blue = Tolerance(*this, "B_16");
  o.cartoon = ReadToolOption("Toon", 0) != 0;
  // A preferences file can hold any number; the field offers 1 to 10.
  o.radius = std::clamp<SInt32>(ReadToolOption("CRad", 1), 1, 10);
  return o;
}

bool ToolOptions::IsGradientLinear() const { return ReadToolOption("B110", 1) != 0; }

WireRemovalOptions ToolOptions::GetWireRemovalOptions() const {
  WireRemovalOptions o;
  o.seam = ReadToolOption("B209", 1) != 0;
  // A preferences file can hold any number; the fields offer these ranges.
  o.frameOffset = std::clamp<SInt32>(ReadToolOption("Fr09", 1), -1000, 1000);
  o.width = std::clamp<SInt32>(ReadToolOption("Wd09", 1), 0, 100);
  o.degrees = std::clamp<SInt32>(ReadToolOption("WRAn", 90), 0, 180);
  o.noise = std::clamp<SInt32>(ReadToolOption("WRno", 10), 0, 100);
  o.noiseOn = ReadToolOption("NsOn", 0) != 0;
  // These two pass unclamped: 2 picks one choice and any other number the other.
  o.relativeTo = ReadToolOption("SRel", 1);
  o.sampling = ReadToolOption("Samp", 1);
  return o;
}

SInt32 ToolOptions::ReadToolOption(const char* pane, SInt32 fallback) const {
  SInt32 value = fallback;
  // The fallback is put back because a reader that answers false may already have written to
  // value.
  if (mReader != nullptr && !mReader(pane, value)) value = fallback;
  return value;
}
SInt32 ToolOptions::GetLineWidth() const { return std::max<SInt32>(ReadToolOption("Wd07", 1), 1); }

DodgeBurnOptions ToolOptions::GetDodgeBurnOptions() const {
  DodgeBurnOptions o;
  o.dodge = ReadToolOption("B105", 1) != 0;
  // Each range remembers its own item of "Hilights", "Midtones", "Shadows".
  const SInt32 item = o.dodge ? ReadToolOption("MLt1", 1) - 1 : ReadToolOption("MLt2", 1) + 2;
  o.table = std::clamp<SInt32>(item, 0, 5);
  o.paintAlpha = ReadToolOption("PA05", 0) != 0;
  return o;
}

StylusOptions ToolOptions::GetStylusOptions(SInt32 tool) const {
  struct Row {
    SInt32 tool;
    const char *size, *opacity;
  };
  static constexpr Row kRows[] = {
      {kToolAirbrush, "SS01", "SO01"}, {kToolDodgeBurn, "SS05", "SO05"},
      {kToolErase, "SS08", "SO08"},    {kToolBlurSharpen, "SS11", "SO11"},
      {kToolSmudge, "SS12", "SO12"},   {kToolClone, "SS13", "SO13"},
      {kToolBrush, "SS17", "SO17"},    {kToolFXBrush, "SS17", "SO17"},
      {kToolPencil, "SS18", "SO18"},   {kToolSuperClone, "SS19", "SO19"},
  };
  StylusOptions o;
  // A tool with no row keeps both options off. The brush and the FX brush read the same two panes.
  for (const Row& row : kRows)
    if (row.tool == tool) {
      o.size = ReadToolOption(row.size, 0) != 0;
      o.opacity = ReadToolOption(row.opacity, 0) != 0;
    }
  return o;
}

StylusDynamics StrokeStylus(SInt32 tool, const StylusOptions& o, bool packetsWaiting) {
  StylusDynamics d;
  // Without waiting packets everything stays off, whatever the options say.
  d.inUse = packetsWaiting && (o.opacity || o.size);
  if (!d.inUse) return d;
  d.opacity = o.opacity;
  d.size = o.size;
  if ((tool == kToolPencil || tool == kToolSmudge) && d.opacity == d.size)
    d.opacity = d.size = true;
  return d;
}

// The pane's value is inverted: 0 means sharpen, and the default 1 means blur.
bool ToolOptions::IsSharpenChosen() const { return ReadToolOption("B111", 1) == 0; }
bool ToolOptions::IsBlurPaintAlpha() const { return ReadToolOption("PA11", 0) != 0; }
bool ToolOptions::IsCloneAbsolute() const { return ReadToolOption("B113", 1) != 0; }
bool ToolOptions::IsClonePaintAlpha() const { return ReadToolOption("PA13", 0) != 0; }
bool ToolOptions::IsEraseToBackground() const { return ReadToolOption("B108", 1) != 0; }
bool ToolOptions::IsSmudgePaintAlpha() const { return ReadToolOption("PA12", 0) != 0; }
SuperCloneOptions ToolOptions::GetSuperCloneOptions() const {
  SuperCloneOptions o;
  o.paintAlpha = ReadToolOption("PA19", 0) != 0;
  o.obeySourceAlpha = ReadToolOption("SCoa", 1) != 0;
  return o;
}
