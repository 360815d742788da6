// The tool options every painting tool reads: opacity, blend mode, the brush and each tool's
// option panes.
#pragma once

#include "graphics/GraphicPort.h"
#include "paint/brush/BrushRecord.h"
#include "pixel/dab/DabRecord.h"

class LControl;
class LPane;

struct ToolOptionSlots {
  LControl* opacity = nullptr;  // 0 to 100
  LControl* size = nullptr;     // brush size, 1 to 999
  LControl* mode = nullptr;     // the brush blend mode pop-up
  LControl* feather = nullptr;  // percent of the radius feathered, 0 to 100
  LControl* spacing = nullptr;  // dab distance in percent of the size, 0 to 100
};

// The brushes palette as recorded strokes find their brush again: the selected brush's index and
// the tip of a brush by index (empty past the list).
struct PaletteBrushSource {
  SInt32 (*selected)() = nullptr;
  GrPortPtr (*tipAt)(SInt32 index) = nullptr;
};

// The stroke settings of the brush and of the eraser, kept between runs: the blend mode and the
// transparency (0 opaque to 65535) a stroke last painted with, the palette brush it used (-1 the
// control's) and the stylus switches, which only travel with the preferences. Every brush-like
// stroke leaves its mode and transparency in the brush's; an eraser stroke in both.
struct BrushToolSettings {
  SInt32 brushMode = 1;
  SInt32 transparency = 0;
  SInt32 brushNumber = 5;
  bool pressureEnabled = false, pressureColor = false, pressureSize = false,
       pressureOpacity = false;
};

// The options of the tools' panes (the tool-option values the preferences carry), read by the
// pane id of the control that shows each. Without a reader, or for an option it does not hold,
// every option answers its default.
using ToolOptionReader = bool (*)(const char* pane, SInt32& value);

// The bucket's region test and its cartoon band.
struct BucketOptions {
  bool rgb = true;  // per-channel tolerances, else hue, saturation and value
  bool antialias = false;
  SInt16 red = 0, green = 0, blue = 0;  // or hue degrees, saturation and value percent
  bool cartoon = false;
  SInt32 radius = 1;  // 1 to 10
};

// The dodge/burn tool: dodge or burn, the tone table of the range chosen for it (0 to 2 the dodge
// tables for "Hilights", "Midtones", "Shadows", 3 to 5 the burn ones), and whether painting in
// RGBA leaves the alpha to the store ("Paint Alpha") instead of taking it through the table.
struct DodgeBurnOptions {
  bool dodge = true;
  SInt32 table = 0;
  bool paintAlpha = false;
};
// The super clone: "Paint Alpha" (else the source's alpha is cloned) and "Obey Source Alpha" (the
// source's alpha limits each dab).
struct SuperCloneOptions {
  bool paintAlpha = false;
  bool obeySourceAlpha = true;
};
// A painting tool's two "Stylus Pressure:" options, "Opacity" and "Size" (the FX brush has the
// Brush's); both off for a tool without them.
struct StylusOptions {
  bool opacity = false, size = false;
};
// What the tablet does in a stroke of the tool: nothing unless packets wait at the press and one
// of its options is on; then each option drives its own. The pencil and the smudge tool take both
// when both options are on (or both off).
struct StylusDynamics {
  bool inUse = false, opacity = false, size = false;
};
StylusDynamics StrokeStylus(SInt32 tool, const StylusOptions& options, bool packetsWaiting);

// The wire-removal tool: Seam (else Restore), Restore's frame offset, and Seam's width, angle,
// noise, what the angle is measured from (2 Canvas, else Stroke) and sampling (2 Edge blend, else
// Crossfade).
struct WireRemovalOptions {
  bool seam = true;
  SInt32 frameOffset = 1, width = 1, degrees = 90, noise = 10;
  bool noiseOn = false;
  SInt32 relativeTo = 1, sampling = 1;
};

// The Tool Options palette as the tools read it: the controls the application links when it
// builds the palette, the brush chosen in the brushes palette, the option panes' values and the
// stroke settings kept for the preferences. The application owns one and lends it up its
// commander chain; a fresh one (and one without its controls) answers fixed defaults.
class ToolOptions {
 public:
  ToolOptions() = default;
  ToolOptions(const ToolOptions&) = delete;
  ToolOptions& operator=(const ToolOptions&) = delete;

  // Also drops the brush tip made for the old slots and the palette brush (the application
  // empties the slots before its palettes and ports go).
  void LinkSlots(const ToolOptionSlots& slots);
  void SetReader(ToolOptionReader reader) { mReader = reader; }
  void SetPaletteSource(const PaletteBrushSource& source) { mPaletteSource = source; }

  SInt32 GetToolOpacity() const;  // 100 without the palette
  void SetToolOpacity(SInt32 percent);
  dab::BrushBlendMode GetBrushMode() const;  // Normal without the palette
  // The brush is one of two: the brush control's round brush (size, feather and spacing from its
  // slots) or, once one is chosen in the brushes palette, that brush, until the control changes.
  SInt32 GetBrushSize() const;     // 1
  SInt32 GetBrushFeather() const;  // 1
  SInt32 GetBrushSpacing() const;  // percent; 1
  // Size x spacing / 100, truncated, at least 1 (a palette brush's size: the smaller side of its
  // tip).
  SInt32 GetDabSpacing() const;
  // The palette brush's tip, or a round tip of the control's size and feather, remade when either
  // changes (made for each call without the size control).
  GrPortPtr GetBrushTip() const;
  // The brush control's size, feather and spacing (each held to its range, the slots missing left
  // alone); its round tip is made again for them.
  void SetBrushControls(SInt32 size, SInt32 feather, SInt32 spacing);
  // The palette brush becomes current (its record shared, tip and all).
  void SetPaletteBrush(const BrushRecord& record);
  void UseControlBrush();
  bool IsPaletteBrushCurrent() const { return mPaletteCurrent; }
  // The selected palette brush while it is current, else (the control's brush) -1.
  SInt32 GetPaletteBrushIndex() const;
  // Empty without a palette or past its list.
  GrPortPtr GetTipForBrushIndex(SInt32 index) const;
  // The tip of the brush selected in the brushes palette, current or not (Restore Film paints
  // with it); without a palette, or past its list, the current tip.
  GrPortPtr GetSelectedBrushTip() const;

  void SetBrushToolSettings(const BrushToolSettings& settings) { mBrushSettings = settings; }
  BrushToolSettings GetBrushToolSettings() const { return mBrushSettings; }
  void SetEraserSettings(const BrushToolSettings& settings) { mEraserSettings = settings; }
  BrushToolSettings GetEraserSettings() const { return mEraserSettings; }
  // The brush-shape drag on the canvas: the outer extent (height v, width h) and the inner one,
  // already in image pixels, and the rectangle (0, 0) to the outer extent, at least 1 by 1. The
  // control's round brush takes the rectangle's larger side as its size and the inner extent's
  // share of the outer one (along the outer's larger side) as its hard core; the palette's brush
  // is given up for it. 0, or paramErr without the options' slots.
  OSErr SetBrushFromDrag(Point outer, Point inner, const Rect& extent);
  // A stroke of the tool starts with this blend mode, opacity (0 to 100) and palette brush index.
  void NoteStrokeSettings(SInt32 tool, SInt32 blendMode, SInt32 opacityPercent, SInt32 brushIndex);
  // The options show the tool's kept mode and opacity (the eraser's for the eraser, the brush's
  // for the others): what the palette offers at start.
  void ShowKeptStrokeSettings(SInt32 tool);

  BucketOptions GetBucketOptions() const;
  // The gradient's shape: linear, else radial from the press out to the release's distance.
  bool IsGradientLinear() const;
  // One option of the tools' panes by its pane id, or the fallback without one.
  SInt32 ReadToolOption(const char* pane, SInt32 fallback) const;
  // The line's width in pixels, at least 1.
  SInt32 GetLineWidth() const;
  DodgeBurnOptions GetDodgeBurnOptions() const;
  // The blur/sharpen tool: sharpen instead of blur, and "Paint Alpha".
  bool IsSharpenChosen() const;
  bool IsBlurPaintAlpha() const;
  // The clone tool: each stroke starts sampling at the source point (absolute positioning), else
  // the offset captured after the source was set stays; and "Paint Alpha".
  bool IsCloneAbsolute() const;
  bool IsClonePaintAlpha() const;
  // The eraser: to the second paint colour ("To Background"), else back to the clip's saved
  // frame.
  bool IsEraseToBackground() const;
  // The smudge in RGBA: "Paint Alpha", else the alpha is smudged too.
  bool IsSmudgePaintAlpha() const;
  SuperCloneOptions GetSuperCloneOptions() const;
  StylusOptions GetStylusOptions(SInt32 tool) const;
  WireRemovalOptions GetWireRemovalOptions() const;

 private:
  ToolOptionSlots mSlots;
  ToolOptionReader mReader = nullptr;
  PaletteBrushSource mPaletteSource;
  // The control's round tip, for the size and feather it was made for.
  mutable GrPortPtr mTip;
  mutable SInt32 mTipSize = 0, mTipFeather = -1;
  bool mPaletteCurrent = false;
  BrushRecord mPaletteBrush;
  BrushToolSettings mBrushSettings;
  BrushToolSettings mEraserSettings{1, 0, 19};
};

// The options lent up the commander chain of the pane's window (a canvas, a palette's view);
// without them a set that answers the defaults.
const ToolOptions& ToolOptionsOf(const LPane& pane);
// The same to change (null without them).
ToolOptions* FindToolOptions(const LPane& pane);

// Transparency 0..65535 back to opacity 0..100, rounded.
SInt32 OpacityFromTransparency(SInt32 transparency);
