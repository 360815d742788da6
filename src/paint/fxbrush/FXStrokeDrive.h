// From the program's stroke settings to the engine: which channels a paint channel writes, the
// brush menu's modes and the field selector as engine arguments, the composite of an engine
// rectangle into a target in one or two passes, and the drive of one engine stroke from a stream
// of input points.
#pragma once

#include <cstdint>

#include "paint/fxbrush/FXBrushEngine.h"
#include "platform/classlib/LException.h"

struct FXChannelSettings {
  bool writeColour = false;
  bool writeAlpha = false;
  bool alphaAsGrey = false;  // the alpha pass reads and writes alpha as grey (alpha mode 3)
  int32_t channelBits = 0;   // 1 red, 2 green, 4 blue, 8 alpha

  // Paint channel 0..6; RGB is read as RGBA on a clip with alpha. Throws LException -1 outside.
  static FXChannelSettings ForPaintChannel(int32_t paintChannel, bool alphaFlag);

  // Composites area of the engine canvas over base into destination at (destX, destY): with an
  // alpha channel one pass of all four bytes, else a colour pass and then an alpha pass. Both
  // maps' alpha modes are restored. base must not be null ('nilP').
  void CompositeFXCanvasRect(const FXRect* area, FXPixelMap* destination, int32_t destX,
                             int32_t destY, FXPixelMap* base, const FXPixelMap* mask,
                             uint8_t maskInverted, int32_t opacity, int32_t fields,
                             int32_t blendMode, bool alphaFlag, bool preserveTransparency) const;
};

// The engine blend mode of a "Brushes" menu item; separators and unknown items paint normally.
int32_t FXBlendModeForBrushMode(int32_t brushMode);
// The engine's fields argument for a paint-target kind 0..2; LException -1 outside.
int32_t FXFieldsForPaintTarget(int32_t kind);

// The options' spacing percent (100 = densest) and the engine's 0..999, in double precision.
double SpacingPercentToEngine(float percent);
double SpacingEngineToPercent(float engine);

void SetFXInputPoint(float x, float y, float pressure, float tilt, FXInputPoint* out);

// An engine code other than 0 as the exception the program side reports.
inline void ThrowIfFXEngineError(int32_t code) {
  if (code != kFXResultOk)
    ThrowLException(code, "FX-brush engine: stroke operation failed with {}", code);
}

// Drives one engine stroke. Input: IsTimed(), OpenEnded(), GetFirstPoint(FXInputPoint*, double*
// time) and GetNextPoint(FXInputPoint*, bool* moved, double* time), false at the end; a false
// answer with moved set still gives the stroke's last point (a live stroke's release). Hooks:
// Record(point, time) for the points a recorder keeps, Update() after every step of a timed
// stroke (the engine's update rectangle is then ready to composite), and Finish(rect) with the
// rectangle still to composite when it is not empty; the canvas is cleared after it. Engine codes
// and a missing first point (-1) are thrown as LException.
template <class Input, class Hooks>
void DriveFXEngineStroke(Input& input, Hooks& hooks) {
  FXInputPoint point;
  double time = 0;
  if (!input.GetFirstPoint(&point, &time))
    ThrowLException(kGenericError, "FX-brush stroke: the input has no first point");
  hooks.Record(point, time);
  const bool timed = input.IsTimed();
  const uint8_t endCap = input.OpenEnded() ? 0 : 1;
  ThrowIfFXEngineError(timed ? FXEngineBeginTimedStroke(&point, 0, time)
                             : FXEngineBeginStroke(&point, endCap));
  FXInputPoint last = point;
  for (;;) {
    bool moved = false;
    const bool more = input.GetNextPoint(&point, &moved, &time);
    if (!more && !moved) break;
    last = point;
    if (moved) {
      hooks.Record(point, time);
      ThrowIfFXEngineError(timed ? FXEngineAddTimedPoint(&point, time) : FXEngineAddPoint(&point));
    } else if (timed) {
      ThrowIfFXEngineError(FXEngineRenderPending());
    }
    if (timed) hooks.Update();
    if (!more) break;
  }
  ThrowIfFXEngineError(timed ? FXEngineEndTimedStroke() : FXEngineEndStroke(&last, endCap));

  FXRect rect;
  if (timed) {
    hooks.Update();
    FXEngineGetStrokeRect(&rect);
  } else {
    FXEngineGetUpdateRect(&rect);
  }
  if (rect.IsEmpty()) return;
  hooks.Finish(rect);
  if (!timed) FXEngineResetUpdateRect();
  FXEngineClearCanvas();
}
