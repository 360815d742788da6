#include "app/tools/ToolOptions.h"

#include <algorithm>

#include "paint/brush/BrushSettings.h"
#include "paint/tools/ToolTable.h"
#include "platform/classlib/LControl.h"

namespace {

ToolOptionSlots gSlots;
ToolOptionReader gReader = nullptr;
GrPortPtr gTip;
SInt32 gTipSize = 0, gTipFeather = -1;
bool gPaletteCurrent = false;
BrushRecord gPaletteBrush;
PaletteBrushSource gPaletteSource;
BrushToolSettings gBrushSettings;
BrushToolSettings gEraserSettings{1, 0, 19};

SInt32 ValueOr(const LControl* control, SInt32 fallback) {
  return control != nullptr ? control->GetValue() : fallback;
}

SInt32 Option(const char* pane, SInt32 fallback) {
  SInt32 value = fallback;
  if (gReader != nullptr && !gReader(pane, value)) value = fallback;
  return value;
}

// Tolerances are 16-bit in the record the seed fill takes; the fill holds them to 255 itself.
SInt16 Tolerance(const char* pane) {
  return SInt16(std::clamp<SInt32>(Option(pane, 0), -32768, 32767));
}

}  // namespace

void SetToolOptionReader(ToolOptionReader reader) { gReader = reader; }

void SetToolOptionSlots(const ToolOptionSlots& slots) {
  gSlots = slots;
  // The tip is made again for the new slots; emptied here it also goes before the ports do at
  // exit.
  gTip = GrPortPtr();
  gTipSize = 0;
  UseControlBrush();
}

void SetPaletteBrush(const BrushRecord& record) {
  gPaletteBrush = record;
  gPaletteCurrent = bool(record.tip);
}

void UseControlBrush() {
  gPaletteCurrent = false;
  gPaletteBrush = BrushRecord();
}

bool IsPaletteBrushCurrent() { return gPaletteCurrent; }

SInt32 GetToolOpacity() { return std::clamp<SInt32>(ValueOr(gSlots.opacity, 100), 0, 100); }

void SetToolOpacity(SInt32 percent) {
  if (gSlots.opacity != nullptr) gSlots.opacity->SetValue(percent);
}

dab::BrushBlendMode GetBrushMode() {
  const SInt32 mode = ValueOr(gSlots.mode, dab::kBrushNormal);
  return dab::IsBrushBlendMode(mode) ? mode : dab::kBrushNormal;
}

SInt32 GetBrushSize() {
  if (gPaletteCurrent) return gPaletteBrush.size;
  return std::clamp<SInt32>(ValueOr(gSlots.size, 1), 1, 999);
}

SInt32 GetBrushFeather() {
  if (gPaletteCurrent) return std::clamp<SInt32>(100 - gPaletteBrush.hardness, 0, 100);
  return std::clamp<SInt32>(ValueOr(gSlots.feather, 1), 0, 100);
}

SInt32 GetBrushSpacing() {
  if (gPaletteCurrent) return std::clamp<SInt32>(gPaletteBrush.spacing, 0, 100);
  return std::clamp<SInt32>(ValueOr(gSlots.spacing, 1), 0, 100);
}

SInt32 GetDabSpacing() {
  SInt32 size = GetBrushSize();
  if (gPaletteCurrent) {
    const Rect& b = gPaletteBrush.tip->Bounds();
    size = std::min<SInt32>(b.right - b.left, b.bottom - b.top);
  }
  return BrushSpacingPixels(size, GetBrushSpacing());
}

GrPortPtr GetBrushTip() {
  if (gPaletteCurrent) return gPaletteBrush.tip;
  const SInt32 size = GetBrushSize(), feather = GetBrushFeather();
  if (!gTip || size != gTipSize || feather != gTipFeather) {
    BrushRecord record;
    record.size = SInt16(size);
    record.hardness = SInt16(100 - feather);
    MakeTipFromRecord(record);
    gTip = record.tip;
    gTipSize = size;
    gTipFeather = feather;
  }
  return gTip;
}

void SetBrushControls(SInt32 size, SInt32 feather, SInt32 spacing) {
  if (gSlots.size != nullptr) gSlots.size->SetValue(std::clamp<SInt32>(size, 1, 999));
  if (gSlots.feather != nullptr) gSlots.feather->SetValue(std::clamp<SInt32>(feather, 0, 100));
  if (gSlots.spacing != nullptr) gSlots.spacing->SetValue(std::clamp<SInt32>(spacing, 0, 100));
  gTip = GrPortPtr();
  gTipSize = 0;
  if (!gPaletteCurrent) GetBrushTip();
}

OSErr SetBrushFromDrag(Point outer, Point inner, const Rect& extent) {
  if (gSlots.size == nullptr || gSlots.feather == nullptr) return paramErr;
  const SInt32 size = std::max<SInt32>(extent.bottom - extent.top, extent.right - extent.left);
  const bool wide = outer.h > outer.v;
  const SInt32 across = wide ? outer.h : outer.v;
  const SInt32 core = across > 0 ? SInt32(SInt64(wide ? inner.h : inner.v) * 100 / across) : 100;
  UseControlBrush();
  gSlots.size->SetValue(std::clamp<SInt32>(size, 1, 999));
  gSlots.feather->SetValue(100 - std::clamp<SInt32>(core, 0, 100));
  gTip = GrPortPtr();  // the control's tip is made again for the new size
  gTipSize = 0;
  return noErr;
}

void SetPaletteBrushSource(const PaletteBrushSource& source) { gPaletteSource = source; }

void SetBrushToolSettings(const BrushToolSettings& settings) { gBrushSettings = settings; }
BrushToolSettings GetBrushToolSettings() { return gBrushSettings; }
void SetEraserSettings(const BrushToolSettings& settings) { gEraserSettings = settings; }
BrushToolSettings GetEraserSettings() { return gEraserSettings; }

SInt32 OpacityFromTransparency(SInt32 transparency) {
  const SInt32 t = std::clamp<SInt32>(transparency, 0, 65535);
  return std::clamp<SInt32>(((65535 - t) * 100 + 32767) / 65535, 0, 100);
}

void NoteStrokeSettings(SInt32 tool, SInt32 blendMode, SInt32 opacityPercent, SInt32 brushIndex) {
  const SInt32 transparency = TransparencyFromOpacity(opacityPercent);
  gBrushSettings.brushMode = blendMode;
  gBrushSettings.transparency = transparency;
  if (tool == kToolErase) {
    gEraserSettings.brushMode = blendMode;
    gEraserSettings.transparency = transparency;
    gEraserSettings.brushNumber = brushIndex;
  } else {
    gBrushSettings.brushNumber = brushIndex;
  }
}

void ShowKeptStrokeSettings(SInt32 tool) {
  const BrushToolSettings& kept = tool == kToolErase ? gEraserSettings : gBrushSettings;
  SetToolOpacity(OpacityFromTransparency(kept.transparency));
  // A mode no pop-up item stands for (a damaged file) leaves the pop-up as it is.
  if (gSlots.mode != nullptr && dab::IsBrushBlendMode(kept.brushMode))
    gSlots.mode->SetValue(kept.brushMode);
}

SInt32 GetPaletteBrushIndex() {
  // Without a palette the stroke's brush can only be the control's.
  if (gPaletteSource.selected == nullptr || !gPaletteCurrent) return -1;
  return gPaletteSource.selected();
}

GrPortPtr GetSelectedBrushTip() {
  if (gPaletteSource.selected != nullptr)
    if (GrPortPtr tip = GetTipForBrushIndex(gPaletteSource.selected())) return tip;
  return GetBrushTip();
}

GrPortPtr GetTipForBrushIndex(SInt32 index) {
  if (gPaletteSource.tipAt == nullptr || index < 0) return GrPortPtr();
  return gPaletteSource.tipAt(index);
}

BucketOptions GetBucketOptions() {
  BucketOptions o;
  o.rgb = Option("B116", 1) != 0;
  o.antialias = Option("AA16", 0) != 0;
  o.red = Tolerance("R_16");
  o.green = Tolerance("G_16");
  o.blue = Tolerance("B_16");
  o.cartoon = Option("Toon", 0) != 0;
  // A preferences file can hold any number; the field offers 1 to 10.
  o.radius = std::clamp<SInt32>(Option("CRad", 1), 1, 10);
  return o;
}

bool IsGradientLinear() { return Option("B110", 1) != 0; }

WireRemovalOptions GetWireRemovalOptions() {
  WireRemovalOptions o;
  o.seam = Option("B209", 1) != 0;
  // A preferences file can hold any number; the fields offer these ranges.
  o.frameOffset = std::clamp<SInt32>(Option("Fr09", 1), -1000, 1000);
  o.width = std::clamp<SInt32>(Option("Wd09", 1), 0, 100);
  o.degrees = std::clamp<SInt32>(Option("WRAn", 90), 0, 180);
  o.noise = std::clamp<SInt32>(Option("WRno", 10), 0, 100);
  o.noiseOn = Option("NsOn", 0) != 0;
  o.relativeTo = Option("SRel", 1);
  o.sampling = Option("Samp", 1);
  return o;
}

SInt32 ReadToolOption(const char* pane, SInt32 fallback) { return Option(pane, fallback); }
SInt32 GetLineWidth() { return std::max<SInt32>(Option("Wd07", 1), 1); }

DodgeBurnOptions GetDodgeBurnOptions() {
  DodgeBurnOptions o;
  o.dodge = Option("B105", 1) != 0;
  // Each range remembers its own item of "Hilights", "Midtones", "Shadows".
  const SInt32 item = o.dodge ? Option("MLt1", 1) - 1 : Option("MLt2", 1) + 2;
  o.table = std::clamp<SInt32>(item, 0, 5);
  o.paintAlpha = Option("PA05", 0) != 0;
  return o;
}

StylusOptions GetStylusOptions(SInt32 tool) {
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
  for (const Row& row : kRows)
    if (row.tool == tool) {
      o.size = Option(row.size, 0) != 0;
      o.opacity = Option(row.opacity, 0) != 0;
    }
  return o;
}

StylusDynamics StrokeStylus(SInt32 tool, const StylusOptions& o, bool packetsWaiting) {
  StylusDynamics d;
  d.inUse = packetsWaiting && (o.opacity || o.size);
  if (!d.inUse) return d;
  d.opacity = o.opacity;
  d.size = o.size;
  if ((tool == kToolPencil || tool == kToolSmudge) && d.opacity == d.size)
    d.opacity = d.size = true;
  return d;
}

bool IsSharpenChosen() { return Option("B111", 1) == 0; }
bool IsBlurPaintAlpha() { return Option("PA11", 0) != 0; }
bool IsCloneAbsolute() { return Option("B113", 1) != 0; }
bool IsClonePaintAlpha() { return Option("PA13", 0) != 0; }
bool IsEraseToBackground() { return Option("B108", 1) != 0; }
bool IsSmudgePaintAlpha() { return Option("PA12", 0) != 0; }
SuperCloneOptions GetSuperCloneOptions() {
  SuperCloneOptions o;
  o.paintAlpha = Option("PA19", 0) != 0;
  o.obeySourceAlpha = Option("SCoa", 1) != 0;
  return o;
}
