/*
 * Drives one brush stroke through the engine, timed or untimed, and converts the host's channel,
 * blend, target and spacing settings to the engine's. A stroke begins in the constructor, takes
 * points through Add and Hold, and finishes with End. Its progress lives in the engine's shared
 * state, so strokes must not overlap. A timed stroke reports the canvas area to refresh after each
 * call, while an untimed one returns an empty rect until Remaining is asked. Engine error codes go
 * through ThrowIfFXEngineError.
 */
#include "paint/fxbrush/FXStrokeDrive.h"

namespace {

// The canvas's paint channel index (the clip layer's, above this one): RGB, RGBA, alpha, red,
// green, blue, and alpha while one channel shows.
enum : int32_t {
  kPaintRGB = 0,
  kPaintRGBA = 1,
  kPaintAlpha = 2,
  kPaintRed = 3,
  kPaintGreen = 4,
  kPaintBlue = 5,
  kPaintAlphaSingle = 6,
};

// Both maps' alpha modes for the length of one composite, put back also when it throws.
class AlphaModes {
 public:
  AlphaModes(FXPixelMap* a, FXPixelMap* b)
      : mA(a), mB(b), mSavedA(a->alphaMode), mSavedB(b->alphaMode) {}
  ~AlphaModes() {
    mA->alphaMode = mSavedA;
    mB->alphaMode = mSavedB;
  }
  void Set(int32_t mode) { mA->alphaMode = mB->alphaMode = mode; }

 private:
  FXPixelMap* mA;
  FXPixelMap* mB;
  int32_t mSavedA, mSavedB;
};

}  // namespace

// The alpha flag changes only plain RGB, into RGBA; single channels ignore it. The last value is a
// bit set: red 1, green 2, blue 4, together 7, and alpha 8.
FXChannelSettings FXChannelSettings::ForPaintChannel(int32_t paintChannel, bool alphaFlag) {
  if (paintChannel == kPaintRGB && alphaFlag) paintChannel = kPaintRGBA;
  switch (paintChannel) {
    case kPaintRGB:
      return {true, false, false, 7};
    case kPaintRGBA:
      return {true, true, true, 7};
    case kPaintAlpha:
    case kPaintAlphaSingle:
      return {false, true, true, 8};
    case kPaintRed:
      return {true, false, false, 1};
    case kPaintGreen:
      return {true, false, false, 2};
    case kPaintBlue:
      return {true, false, false, 4};
    default:
      ThrowLException(kGenericError, "FX-brush stroke: paint channel {}, 0 to 6 allowed",
                      paintChannel);
  }
}

void FXChannelSettings::CompositeFXCanvasRect(const FXRect* area, FXPixelMap* destination,
                                              int32_t destX, int32_t destY, FXPixelMap* base,
                                              const FXPixelMap* mask, uint8_t maskInverted,
                                              int32_t opacity, int32_t fields, int32_t blendMode,
                                              bool alphaFlag, bool preserveTransparency) const {
  // Must come before AlphaModes, which reads the base map's mode at once.
  if (!base) ThrowLException(kNilPointerError, "FX-brush composite: no base pixel map");
  AlphaModes modes(destination, base);
  modes.Set(0);
  auto pass = [&](uint32_t backdrop, bool colourOnly, int32_t writeMask, int32_t channelMask) {
    FXEngineCompositeRect(area, destination, destX, destY, backdrop, base, nullptr, nullptr, mask,
                          maskInverted, colourOnly ? 1 : 0, opacity, fields, blendMode, writeMask,
                          channelMask);
  };
  // With the flag set, one pass writes colour and alpha together. Preserving transparency makes
  // that pass colour only.
  if (alphaFlag) {
    modes.Set(1);
    pass(0x00FFFFFF, preserveTransparency, 15, writeColour && writeAlpha ? 15 : channelBits);
    return;
  }
  // Without the flag, colour and alpha go in separate passes: colour over opaque white with write
  // mask 7, then alpha over a zero backdrop with mask 8. The alpha mode changes in between, so the
  // order matters.
  if (writeColour) pass(0xFFFFFFFF, false, 7, channelBits);
  if (writeAlpha) {
    modes.Set(alphaAsGrey ? 3 : 1);
    pass(0x00000000, false, 8, 7);
  }
}

int32_t FXBlendModeForBrushMode(int32_t brushMode) {
  // "Add" and "Subtract" have no engine mode of their own: they share Overlay's and Difference's.
  static const int32_t kModes[21] = {0,  0,  9, 8, 5, 6,  3,  4, 0,  14, 15,
                                     17, 16, 0, 6, 7, 12, 13, 5, 10, 11};
  // A mode outside the table falls back to 0, the same as mode 0 itself; mode 2 gives 9.
  return brushMode >= 0 && brushMode < 21 ? kModes[brushMode] : 0;
}

// Kinds 1 and 2 change places: kind 1 gives 2 and kind 2 gives 1.
int32_t FXFieldsForPaintTarget(int32_t kind) {
  switch (kind) {
    case 0:
      return 0;
    case 1:
      return 2;
    case 2:
      return 1;
    default:
      ThrowLException(kGenericError, "FX-brush stroke: paint target kind {}, 0 to 2 allowed", kind);
  }
}

// The engine's scale runs the other way: 0 percent is 999, 50 is 499.5 and 100 is 0.
double SpacingPercentToEngine(float percent) { return 999.0 - double(percent) * 0.01 * 999.0; }

double SpacingEngineToPercent(float engine) {
  // The factor is 1/999, which undoes the conversion above: 499.5 gives 50 percent again.
  return 100.0 - double(engine) * 0.001001001001001001 * 100.0;
}

// Speed and direction stay 0; an untimed stroke reads both from the point, a timed one works them
// out itself.
void SetFXInputPoint(float x, float y, float pressure, float tilt, FXInputPoint* out) {
  *out = FXInputPoint{x, y, pressure, tilt, 0, 0};
}

// An open-ended stroke has no caps, but only an untimed one passes that on; timed strokes always
// render with caps.
FXEngineStroke::FXEngineStroke(const FXInputPoint& first, double time, bool timed, bool openEnded)
    : mTimed(timed), mEndCap(openEnded ? 0 : 1), mLast(first) {
  ThrowIfFXEngineError(mTimed ? FXEngineBeginTimedStroke(&first, 0, time)
                              : FXEngineBeginStroke(&first, mEndCap));
}

FXRect FXEngineStroke::Ready() const {
  FXRect r;
  if (mTimed) FXEngineGetUpdateRect(&r);
  return r;
}

FXRect FXEngineStroke::Add(const FXInputPoint& point, double time) {
  mLast = point;
  ThrowIfFXEngineError(mTimed ? FXEngineAddTimedPoint(&point, time) : FXEngineAddPoint(&point));
  return Ready();
}

// For a pointer that rests: a timed stroke draws one more waiting point, without queueing this
// one. An untimed stroke only remembers it as the point to end on.
FXRect FXEngineStroke::Hold(const FXInputPoint& point) {
  mLast = point;
  if (mTimed) ThrowIfFXEngineError(FXEngineRenderPending());
  return Ready();
}

// An untimed end queues the remembered point once more; a timed end uses the last queued one.
FXRect FXEngineStroke::End() {
  ThrowIfFXEngineError(mTimed ? FXEngineEndTimedStroke() : FXEngineEndStroke(&mLast, mEndCap));
  return Ready();
}

FXRect FXEngineStroke::Remaining() const {
  FXRect r;
  // A timed stroke has a rect merged over its whole length; an untimed one uses the canvas's
  // update rect.
  if (mTimed)
    FXEngineGetStrokeRect(&r);
  else
    FXEngineGetUpdateRect(&r);
  return r;
}

void FXEngineStroke::ClearCanvas() {
  // Remaining reads the update rect for untimed strokes, so it is reset along with the canvas.
  if (!mTimed) FXEngineResetUpdateRect();
  FXEngineClearCanvas();
}
