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

// One engine stroke, pushed its points as they come (the live pointer, a recording, a path). Add,
// Hold and End answer the canvas rectangle their paint made ready: a timed stroke's (live and
// recorded input: the engine spaces its dabs by time) update rectangle, empty when nothing changed;
// always empty for an untimed one, whose paint is ready only at its end. The caller composites it
// and resets the engine's update rectangle before pushing again. Engine codes throw LException; a
// stroke given up on a throw is not ended (the next one clears the canvas by sizing it).
class FXEngineStroke {
 public:
  // Begins the stroke at `first`; openEnded false: a closed path, with no end caps.
  FXEngineStroke(const FXInputPoint& first, double time, bool timed, bool openEnded);
  FXEngineStroke(const FXEngineStroke&) = delete;
  FXEngineStroke& operator=(const FXEngineStroke&) = delete;

  bool Timed() const { return mTimed; }
  // A point the pointer moved to.
  FXRect Add(const FXInputPoint& point, double time);
  // The pointer still, at `point`: a timed stroke renders what its time has made pending.
  FXRect Hold(const FXInputPoint& point);
  // Ends the stroke at the last point added or held.
  FXRect End();
  // After End and its composite: the rectangle to composite once more, the whole stroke's (timed)
  // or all its paint (untimed); empty when it painted nothing.
  FXRect Remaining() const;
  // After that last composite: the canvas cleared for the next stroke.
  void ClearCanvas();

 private:
  FXRect Ready() const;

  bool mTimed;
  uint8_t mEndCap;
  FXInputPoint mLast;
};

// Drives one engine stroke. Input: IsTimed(), OpenEnded(), GetFirstPoint(FXInputPoint*, double*
// time) and GetNextPoint(FXInputPoint*, bool* moved, double* time), false at the end; a false
// answer with moved set still gives the stroke's last point (a live stroke's release). Hooks:
// Record(point, time) for the points a recorder keeps, Update() after every step of a timed
// stroke (the engine's update rectangle, the one the step answered, is then ready to composite),
// and Finish(rect) with the rectangle still to composite when it is not empty; the canvas is
// cleared after it. Engine codes and a missing first point (-1) are thrown as LException.
template <class Input, class Hooks>
void DriveFXEngineStroke(Input& input, Hooks& hooks) {
  FXInputPoint point;
  double time = 0;
  if (!input.GetFirstPoint(&point, &time))
    ThrowLException(kGenericError, "FX-brush stroke: the input has no first point");
  hooks.Record(point, time);
  FXEngineStroke stroke(point, time, input.IsTimed(), input.OpenEnded());
  for (;;) {
    bool moved = false;
    const bool more = input.GetNextPoint(&point, &moved, &time);
    if (!more && !moved) break;
    if (moved) {
      hooks.Record(point, time);
      stroke.Add(point, time);
    } else {
      stroke.Hold(point);
    }
    if (stroke.Timed()) hooks.Update();
    if (!more) break;
  }
  stroke.End();
  if (stroke.Timed()) hooks.Update();
  const FXRect rect = stroke.Remaining();
  if (rect.IsEmpty()) return;
  hooks.Finish(rect);
  stroke.ClearCanvas();
}
