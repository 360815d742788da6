// The FX-brush engine: free functions over one process-wide engine, one current brush and one
// coverage canvas. "end" selects end A when 0 and end B otherwise. Setters clamp, a NaN stores 0;
// getters return what is stored. Operations that allocate return 0, or 14 when that failed.
#pragma once

#include <cstdint>

#include "paint/fxbrush/FXTypes.h"

int32_t FXEngineStartup();
void FXEngineShutdown();
int32_t FXEngineSetCanvasSize(int32_t width, int32_t height);
double FXEngineGetTime();  // seconds, the stamp of timed stroke points

void FXEngineSetColor(uint32_t color, int32_t end);
void FXEngineGetColor(uint8_t bgra[4], int32_t end);
void FXEngineSetSize(float value, int32_t end);
double FXEngineGetSize(int32_t end);
void FXEngineSetSpacing(float value, int32_t end);
double FXEngineGetSpacing(int32_t end);
void FXEngineSetOpacity(float value, int32_t end);
double FXEngineGetOpacity(int32_t end);
void FXEngineSetFeather(float value, int32_t end);
double FXEngineGetFeather(int32_t end);
// effect 1 selects effect 2, any other value effect 1.
void FXEngineSetEffectAmount(int32_t effect, float value, int32_t end);
double FXEngineGetEffectAmount(int32_t effect, int32_t end);
void FXEngineSetTint(uint8_t tint, int32_t end);
uint8_t FXEngineGetTint(int32_t end);
// The angle is stored (unclamped) only when fixed; tracking = not fixed.
void FXEngineSetFixedAngle(uint8_t fixed, float angle);
bool FXEngineGetFixedAngle(float* angle);
// 1..4 kept, anything else 0; rebuilds the feather table.
void FXEngineSetFeatherType(int32_t type);
int32_t FXEngineGetFeatherType();
void FXEngineSetEffectType(int32_t effect, int32_t type);
int32_t FXEngineGetEffectType(int32_t effect);
// Width and colour are stored only when on.
void FXEngineSetBorder(uint8_t on, float width, uint32_t color);
uint8_t FXEngineGetBorder(float* width, uint32_t* color);
// The index must be 0..7 (unchecked, as callers keep it there).
void FXEngineSetDynamics(uint32_t parameter, int32_t source);
int32_t FXEngineGetDynamics(uint32_t parameter);

int32_t FXEngineSetPattern(const FXPixelMap* source, const FXRect* area, int32_t end);
void FXEngineGetPatternSize(int32_t* width, int32_t* height, int32_t end);
void FXEngineCopyPattern(FXPixelMap* destination, const FXRect* area, int32_t end);

// Paints a straight stroke of the current brush across the area (at most 64 x 64) of the
// destination over the background colour (0xAARRGGBB): previews and preset thumbnails.
void FXEngineDrawBrushSample(FXPixelMap* destination, const FXRect* area, uint32_t background);

// Composites the canvas pixels of area (clamped to the canvas) with opacity (0..256) and a blend
// mode (0 normal, 1..17) over base, between the under and over layers, through the mask, and
// writes the channels of writeMask (1 red, 2 green, 4 blue, 8 alpha; 0 whole pixels, over the
// backdrop) to the destination at (destX, destY). base, under, over and mask are in canvas
// coordinates and may be null. fields 1 skips odd canvas rows, 2 even ones. channelMask (1 red,
// 2 green, 4 blue; 0 all) keeps the base's value in the channels not named.
void FXEngineCompositeRect(const FXRect* area, FXPixelMap* destination, int32_t destX,
                           int32_t destY, uint32_t backdrop, const FXPixelMap* base,
                           const FXPixelMap* under, const FXPixelMap* over, const FXPixelMap* mask,
                           uint8_t maskInverted, uint8_t colorOnly, int32_t opacity, int32_t fields,
                           int32_t blendMode, int32_t writeMask, int32_t channelMask);

// Timed strokes: live input stamped with FXEngineGetTime; the engine derives speed and direction
// and renders one resampled point per add or render-pending call. mode 1 keeps the stroke on its
// first direction, 2 on the nearest 45-degree line, any other value leaves it free.
int32_t FXEngineBeginTimedStroke(const FXInputPoint* first, int32_t mode, double time);
int32_t FXEngineAddTimedPoint(const FXInputPoint* point, double time);
int32_t FXEngineRenderPending();
int32_t FXEngineEndTimedStroke();
// Untimed strokes: replayed input with the caller's speed; everything available renders at once.
int32_t FXEngineBeginStroke(const FXInputPoint* first, uint8_t endCap);
int32_t FXEngineAddPoint(const FXInputPoint* point);
int32_t FXEngineEndStroke(const FXInputPoint* last, uint8_t endCap);

void FXEngineClearCanvas();
void FXEngineGetStrokeRect(FXRect* out);
void FXEngineGetUpdateRect(FXRect* out);
void FXEngineResetUpdateRect();
