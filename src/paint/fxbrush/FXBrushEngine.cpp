/*
 * Holds the engine's single state and the functions that start it, size its canvas and read or
 * change its brush. Startup must succeed before a brush setter or getter runs, because these go
 * straight to the brush that startup creates and shutdown destroys. Values are limited on the way
 * in, so getters hand back what is stored without checking. Failures inside startup, canvas sizing
 * and pattern setting are caught and returned as a code, so no exception leaves those three.
 */
#include "paint/fxbrush/FXBrushEngine.h"

#include <cmath>
#include <cstddef>
#include <cstring>
#include <new>

#include "paint/fxbrush/FXEngineState.h"
#include "platform/toolbox/Clock.h"

namespace {

FXEngineState gEngine;

// Folds the end number to 0 or 1, so 2 or -1 means end B and the array index stays in range. It
// dereferences the brush, which is null after shutdown.
FXBrushEnd& End(int32_t end) { return gEngine.brush->ends[end == 0 ? 0 : 1]; }
int32_t Effect(int32_t effect) { return effect == 1 ? 1 : 0; }

double Clamped(float value, double high) {
  // Tested first because every comparison with a NaN is false: it would pass both limits below and
  // be stored. Other values go to the nearer limit, so with a limit of 999, -5 gives 0 and 1200
  // gives 999.
  if (std::isnan(value)) return 0;
  const double v = value;
  return v < 0 ? 0 : v > high ? high : v;
}

// Elements of plain types are left uninitialised, so each table needs its Build function before
// use. A failed allocation becomes CxMemoryException.
template <typename T>
std::unique_ptr<T[]> Table(size_t n) {
  try {
    return std::unique_ptr<T[]>(new T[n]);
  } catch (const std::bad_alloc&) {
    throw CxMemoryException{};
  }
}

template <typename T>
std::unique_ptr<T> Object() {
  try {
    return std::unique_ptr<T>(new T());
  } catch (const std::bad_alloc&) {
    throw CxMemoryException{};
  }
}

// Cuts to the size the caller asked for, not to the canvas itself, which FXEngineSetCanvasSize
// builds one cell larger each way.
void ClampToCanvas(const FXRect& r, FXRect* out) {
  *out = r;
  if (out->left < 0) out->left = 0;
  if (out->top < 0) out->top = 0;
  if (out->right > gEngine.canvasWidth) out->right = gEngine.canvasWidth;
  if (out->bottom > gEngine.canvasHeight) out->bottom = gEngine.canvasHeight;
}

// The degree-3 basis on knots 0..7 at u by Cox-de Boor; n3 gets N(0..3, 3), n2 gets N(0..4, 2).
void CoxDeBoor(double u, double n3[4], double n2[5]) {
  double n[7];
  // Degree 0: just the knot interval that contains u gets 1. For u = 3 that is n[3], for u = 4 it
  // is n[4].
  for (int i = 0; i < 7; ++i) n[i] = (u >= i && u < i + 1) ? 1.0 : 0.0;
  for (int p = 1; p <= 3; ++p) {
    // Raises the degree in place. Going upwards matters: n[i] needs the lower-degree n[i + 1],
    // which has not been overwritten yet.
    for (int i = 0; i + p < 7; ++i) n[i] = (u - i) / p * n[i] + (i + p + 1 - u) / p * n[i + 1];
    // Degree 2 has to be saved here, as the next pass overwrites it; the derivatives are built
    // from it.
    if (p == 2)
      for (int i = 0; i < 5; ++i) n2[i] = n[i];
  }
  for (int i = 0; i < 4; ++i) n3[i] = n[i];
}

}  // namespace

FXEngineState& FXEngine() { return gEngine; }

// Covers one curve segment in 256 steps with both ends included, hence 257 entries. Entry 0 weighs
// the four points 1/6, 4/6, 1/6, 0 and entry 256 weighs them 0, 1/6, 4/6, 1/6, so a segment ends
// where the next, one point further on, begins.
void BuildFXSplineTable(FXSplineWeights table[257]) {
  for (int k = 0; k <= 256; ++k) {
    double n3[4], n2[5];
    CoxDeBoor(3.0 + k / 256.0, n3, n2);
    for (int i = 0; i < 4; ++i) {
      table[k].b[i] = n3[i];
      // At u = 3 the degree-2 values are 0, 1/2, 1/2, 0, 0, which gives slopes -1/2, 0, 1/2, 0.
      // They sum to 0, so four equal points have no direction.
      table[k].d[i] = n2[i] - n2[i + 1];  // uniform knots: p / (knot span p) = 1
    }
  }
}

int32_t FXEngineStartup() {
  FXEngineState& e = gEngine;
  try {
    // Dropping everything first lets startup be called again on a running engine. The stroke
    // canvas and its size are not touched here.
    e.brush.reset();
    e.featherTable.reset();
    e.renderer.reset();
    e.queue.reset();
    e.sampleCanvas.reset();
    e.divisionTable.reset();
    e.grainMasks.reset();
    e.bitCounts.reset();
    try {
      e.brush.reset(new FXBrush());
    } catch (const std::bad_alloc&) {
      throw CxMemoryException{};
    }
    e.featherTable = Table<uint8_t>(65536);
    e.renderer = Object<FXStrokeRenderer>();
    e.queue = Object<FXPointQueue>();
    ResetFXPointQueue(*e.queue);
    BuildFXSpeedTable(e.queue->speedTable);
    BuildFXSplineTable(e.queue->spline);
    e.sampleCanvas = Object<FXCanvas>();
    e.sampleCanvas->Create(FXCanvas::kTileCells, FXCanvas::kTileCells);
    e.sampleCanvas->CellForWriting(0, 0);
    e.divisionTable = Table<uint8_t>(65536);
    BuildFXDivisionTable(e.divisionTable.get());
    e.grainMasks = Table<FXGrainMask>(64);
    BuildFXGrainMaskTable(e.grainMasks.get());
    e.bitCounts = Table<uint8_t>(65536);
    BuildFXBitCountTable(e.bitCounts.get());
    // Needs both the brush, for its feather type, and the table allocated above, so it cannot move
    // ahead of either.
    BuildFXFeatherTable(e.brush->featherType, e.featherTable.get());
    // A fixed seed makes the random sequence start the same after each startup.
    e.random.Seed(42);
  } catch (...) {
    // Whatever was allocated before the failure stays in place until shutdown or the next startup
    // resets it.
    return kFXResultNoMemory;
  }
  return kFXResultOk;
}

void FXEngineShutdown() {
  FXEngineState& e = gEngine;
  e.brush.reset();
  e.featherTable.reset();
  e.renderer.reset();
  e.queue.reset();
  e.sampleCanvas.reset();
  e.divisionTable.reset();
  e.grainMasks.reset();
  e.bitCounts.reset();
  e.canvas.Release();
  // The size goes with the cells: the same size given again must build them anew.
  e.canvasWidth = e.canvasHeight = 0;
  e.strokeRect = FXRect{};
}

int32_t FXEngineSetCanvasSize(int32_t width, int32_t height) {
  FXEngineState& e = gEngine;
  int32_t result = kFXResultOk;
  try {
    if (width == e.canvasWidth && height == e.canvasHeight) {
      // An unchanged size keeps the allocated canvas and only clears it.
      e.canvas.Clear();
    } else {
      // One cell more each way; 64-bit so the largest sizes fail as memory, not as overflow.
      const int64_t w = int64_t(width) + 1, h = int64_t(height) + 1;
      if (w > INT32_MAX || h > INT32_MAX) throw CxMemoryException{};
      e.canvas.Create(int32_t(w), int32_t(h));
      // The size is recorded only after Create succeeded, since a matching size is taken as proof
      // that the canvas exists.
      e.canvasWidth = width;
      e.canvasHeight = height;
    }
  } catch (...) {
    // The old canvas is gone: forget its size so that the next call builds one again.
    e.canvas.Release();
    e.canvasWidth = e.canvasHeight = 0;
    result = kFXResultNoMemory;
  }
  // Runs after success and failure alike: either way the old cells are gone, and both rectangles
  // would describe paint that no longer exists.
  e.strokeRect = FXRect{};
  e.canvas.UpdateRect() = FXRect{};
  return result;
}

double FXEngineGetTime() { return MillisecondCount() / 1000.0; }

void FXEngineSetColor(uint32_t color, int32_t end) { End(end).color = color; }
// Splits the colour from its low byte up: 0xFF102030 gives 48, 32, 16, 255, that is blue, green,
// red, alpha.
void FXEngineGetColor(uint8_t bgra[4], int32_t end) {
  const uint32_t c = End(end).color;
  bgra[0] = uint8_t(c);
  bgra[1] = uint8_t(c >> 8);
  bgra[2] = uint8_t(c >> 16);
  bgra[3] = uint8_t(c >> 24);
}

void FXEngineSetSize(float value, int32_t end) { End(end).size = Clamped(value, 999); }
double FXEngineGetSize(int32_t end) { return End(end).size; }
void FXEngineSetSpacing(float value, int32_t end) { End(end).spacing = Clamped(value, 999); }
double FXEngineGetSpacing(int32_t end) { return End(end).spacing; }
void FXEngineSetOpacity(float value, int32_t end) { End(end).opacity = Clamped(value, 100); }
double FXEngineGetOpacity(int32_t end) { return End(end).opacity; }
void FXEngineSetFeather(float value, int32_t end) { End(end).feather = Clamped(value, 100); }
double FXEngineGetFeather(int32_t end) { return End(end).feather; }
void FXEngineSetEffectAmount(int32_t effect, float value, int32_t end) {
  End(end).effectAmount[Effect(effect)] = Clamped(value, 100);
}
double FXEngineGetEffectAmount(int32_t effect, int32_t end) {
  return End(end).effectAmount[Effect(effect)];
}
void FXEngineSetTint(uint8_t tint, int32_t end) { End(end).tint = tint; }
uint8_t FXEngineGetTint(int32_t end) { return End(end).tint; }

void FXEngineSetFixedAngle(uint8_t fixed, float angle) {
  gEngine.brush->tracked = fixed ? 0 : 1;
  if (fixed) gEngine.brush->angle = angle;
}
// Writes the stored angle even while tracking; the result tells whether it is in use.
bool FXEngineGetFixedAngle(float* angle) {
  *angle = float(gEngine.brush->angle);
  return gEngine.brush->tracked == 0;
}

void FXEngineSetFeatherType(int32_t type) {
  gEngine.brush->featherType = (type >= 1 && type <= 4) ? type : 0;
  // The table holds the curve of one feather type, so type and table must change together.
  BuildFXFeatherTable(gEngine.brush->featherType, gEngine.featherTable.get());
}
int32_t FXEngineGetFeatherType() { return gEngine.brush->featherType; }

void FXEngineSetEffectType(int32_t effect, int32_t type) {
  gEngine.brush->effectType[Effect(effect)] = (type >= 1 && type <= 4) ? type : 0;
}
int32_t FXEngineGetEffectType(int32_t effect) { return gEngine.brush->effectType[Effect(effect)]; }

void FXEngineSetBorder(uint8_t on, float width, uint32_t color) {
  FXBrush& b = *gEngine.brush;
  b.borderOn = on;
  if (on) {
    b.borderWidth = width;
    b.borderColor = color;
  }
}
uint8_t FXEngineGetBorder(float* width, uint32_t* color) {
  *width = float(gEngine.brush->borderWidth);
  *color = gEngine.brush->borderColor;
  return gEngine.brush->borderOn;
}

void FXEngineSetDynamics(uint32_t parameter, int32_t source) {
  gEngine.brush->dynamics[parameter] = source;
}
int32_t FXEngineGetDynamics(uint32_t parameter) { return gEngine.brush->dynamics[parameter]; }

int32_t FXEngineSetPattern(const FXPixelMap* source, const FXRect* area, int32_t end) {
  FXImage& image = End(end).pattern;
  try {
    // 64-bit: an area spanning most of the i32 range must not wrap into a small size.
    const int64_t w = int64_t(area->right) - area->left, h = int64_t(area->bottom) - area->top;
    // An area from -2000000000 to 2000000000 is 4000000000 wide; it is refused here before the
    // narrowing below could change it.
    if (w > INT32_MAX || h > INT32_MAX) throw CxMemoryException{};
    image.Resize(int32_t(w), int32_t(h));
    // With no pixels after the resize there is nothing to copy, and that counts as success.
    if (!image.Pixels()) return kFXResultOk;
    for (int32_t y = 0; y < image.Height(); ++y) {
      // The area is in source coordinates and is not clamped, so the caller must keep it inside
      // the source.
      const uint8_t* s = source->pixels + (ptrdiff_t(area->top) + y) * ptrdiff_t(source->rowBytes) +
                         ptrdiff_t(area->left) * 4;
      uint8_t* d = image.Pixels() + ptrdiff_t(y) * image.RowBytes();
      for (int32_t x = 0; x < image.Width(); ++x, s += 4, d += 4) {
        d[0] = s[0];
        d[1] = s[1];
        d[2] = s[2];
        // Patterns keep plain alpha whatever the source uses: mode 1 is taken as is, mode 2 is
        // inverted (55 becomes 200), and other modes count as opaque.
        d[3] = source->alphaMode == 1 ? s[3] : source->alphaMode == 2 ? uint8_t(255 - s[3]) : 255;
      }
    }
  } catch (...) {
    return kFXResultNoMemory;
  }
  return kFXResultOk;
}

void FXEngineGetPatternSize(int32_t* width, int32_t* height, int32_t end) {
  *width = End(end).pattern.Width();
  *height = End(end).pattern.Height();
}

void FXEngineCopyPattern(FXPixelMap* destination, const FXRect* area, int32_t end) {
  const FXImage& image = End(end).pattern;
  if (!image.Pixels()) return;
  const int64_t aw = int64_t(area->right) - area->left, ah = int64_t(area->bottom) - area->top;
  // Copies without scaling, limited by the smaller of area and pattern: a 32 x 32 pattern into a
  // 20 x 50 area gives 20 x 32 pixels. A negative extent copies nothing.
  const int32_t w = int32_t(aw < image.Width() ? (aw < 0 ? 0 : aw) : image.Width());
  const int32_t h = int32_t(ah < image.Height() ? (ah < 0 ? 0 : ah) : image.Height());
  for (int32_t y = 0; y < h; ++y) {
    const uint8_t* s = image.Pixels() + ptrdiff_t(y) * image.RowBytes();
    uint8_t* d = destination->pixels +
                 (ptrdiff_t(area->top) + y) * ptrdiff_t(destination->rowBytes) +
                 ptrdiff_t(area->left) * 4;
    for (int32_t x = 0; x < w; ++x, s += 4, d += 4) {
      d[0] = s[0];
      d[1] = s[1];
      d[2] = s[2];
      // Turns alpha back into the destination's own convention; in other modes the fourth byte
      // keeps its old value.
      if (destination->alphaMode == 1)
        d[3] = s[3];
      else if (destination->alphaMode == 2)
        d[3] = uint8_t(255 - s[3]);
    }
  }
}

void FXEngineClearCanvas() {
  gEngine.canvas.Clear();
  gEngine.strokeRect = FXRect{};
}

void FXEngineGetStrokeRect(FXRect* out) { ClampToCanvas(gEngine.strokeRect, out); }
void FXEngineGetUpdateRect(FXRect* out) { ClampToCanvas(gEngine.canvas.UpdateRect(), out); }
// Leaves the stroke rectangle alone, so a caller can collect changes step by step while the
// stroke's whole extent is kept.
void FXEngineResetUpdateRect() { gEngine.canvas.UpdateRect() = FXRect{}; }
