/*
 * Runs the FX engine's lifetime and puts its current brush back after temporary use. Starting
 * brings up the engine, then one shared offscreen port, and finally registers a hook that takes
 * both down with the port system. StSaveFXBrushState copies the two patterns into ports of its own
 * and the remaining parameters into a snapshot, and its destructor hands both back. The started
 * flag, the work port, the count of live scopes and the replay warning flag are shared by the
 * whole file.
 */
#include "paint/fxbrush/FXBrushState.h"

#include "graphics/StLockPxls.h"
#include "paint/fxbrush/FXBrushDirDbase.h"
#include "paint/fxbrush/FXBrushEngine.h"
#include "paint/fxbrush/FXEngineState.h"
#include "paint/fxbrush/FXPatternPorts.h"
#include "platform/classlib/LException.h"

namespace {

bool gStarted = false;
GrPortPtr gWorkPort;
int32_t gNesting = 0;
bool gReplayWarningShown = false;

constexpr SInt16 kWorkPortSide = 100;

// The port system's final clean-up: the catalogue's thumbnails go while their ports still live.
void ShutdownWithPorts() {
  GetFXBrushCatalogue().Clear();
  ShutdownFXBrushEngine();
}

// Toolbox rectangles run top, left, bottom, right, while FXRect is filled left, top, right,
// bottom, hence the reordering.
FXRect AreaOf(const GrPortPtr& port) {
  Rect r;
  port->GetBounds(&r);
  return FXRect{r.left, r.top, r.right, r.bottom};
}

}  // namespace

// The engine must have a brush, since the pointer is dereferenced untested.
void TakeFXBrushSnapshot(FXBrushSnapshot* out) {
  const FXBrush& b = *FXEngine().brush;
  for (int e = 0; e < 2; ++e) {
    const FXBrushEnd& s = b.ends[e];
    // Filled by position, so this list must follow the member order of FXBrushSnapshot::End; two
    // swapped doubles would still compile.
    out->ends[e] = {s.color,   s.size,    s.spacing,
                    s.opacity, s.feather, {s.effectAmount[0], s.effectAmount[1]},
                    s.tint};
  }
  out->tracked = b.tracked;
  out->angle = b.angle;
  out->featherType = b.featherType;
  out->effectType[0] = b.effectType[0];
  out->effectType[1] = b.effectType[1];
  out->borderOn = b.borderOn;
  out->borderWidth = b.borderWidth;
  out->borderColor = b.borderColor;
  for (int32_t p = 0; p < kFXParamCount; ++p) out->dynamics[p] = b.dynamics[p];
}

// Assigns the brush's fields directly instead of calling the setters, so the values return exactly
// as they were taken.
void RestoreFXBrushSnapshot(const FXBrushSnapshot* settings) {
  FXBrush& b = *FXEngine().brush;
  for (int e = 0; e < 2; ++e) {
    const FXBrushSnapshot::End& s = settings->ends[e];
    FXBrushEnd& d = b.ends[e];
    d.color = s.color;
    d.size = s.size;
    d.spacing = s.spacing;
    d.opacity = s.opacity;
    d.feather = s.feather;
    d.effectAmount[0] = s.effectAmount[0];
    d.effectAmount[1] = s.effectAmount[1];
    d.tint = s.tint;
  }
  b.tracked = settings->tracked;
  b.angle = settings->angle;
  b.effectType[0] = settings->effectType[0];
  b.effectType[1] = settings->effectType[1];
  b.borderOn = settings->borderOn;
  b.borderWidth = settings->borderWidth;
  b.borderColor = settings->borderColor;
  for (int32_t p = 0; p < kFXParamCount; ++p) b.dynamics[p] = settings->dynamics[p];
  // The one value that goes through a setter, because a plain assignment would leave the feather
  // table built for the previous type.
  FXEngineSetFeatherType(settings->featherType);
}

void StartFXBrushEngine() {
  if (gStarted) return;
  // Set before the engine starts, so a nested call returns at once; both failure paths clear it so
  // that a later call can try again.
  gStarted = true;
  const int32_t result = FXEngineStartup();
  if (result != kFXResultOk) {
    gStarted = false;
    ThrowLException(result);
  }
  try {
    GraphicPort::NewOffscreen(gWorkPort, Rect{0, 0, kWorkPortSide, kWorkPortSide}, kPixelFormatBGRA,
                              0, 0);
  } catch (const LException&) {
    // A thrown error becomes an empty handle, so it shares the failure path below with a call that
    // returns no port.
    gWorkPort = nullptr;
  }
  if (gWorkPort.IsEmpty()) {
    // The engine is already running here and must be stopped, or the failed start would leave it
    // half up.
    FXEngineShutdown();
    gStarted = false;
    ThrowLException('asrt');
  }
  AddPortSystemShutdownHook(ShutdownWithPorts);
}

void ShutdownFXBrushEngine() {
  FXEngineShutdown();
  if (gWorkPort) gWorkPort.Release();
  gWorkPort = nullptr;
  gStarted = false;
}

bool IsFXBrushEngineRunning() { return gStarted; }
const GrPortPtr& GetFXWorkPort() { return gWorkPort; }

void SaveFXPatternToPort(int32_t end, GrPortPtr* out) {
  if (!out->IsEmpty())
    ThrowLException(-1, "FX brush pattern: the port for end {} is already made", end);
  int32_t w = 0, h = 0;
  FXEngineGetPatternSize(&w, &h, end);
  // Port rectangles hold signed 16-bit sides, so a width of 40000 would wrap to -25536 in the cast
  // below.
  if (w < 1 || h < 1 || w > 32767 || h > 32767) ThrowLException('nilP');
  // Height comes before width: a pattern 64 wide and 32 high needs Rect{0, 0, 32, 64}.
  GraphicPort::NewOffscreen(*out, Rect{0, 0, SInt16(h), SInt16(w)}, kPixelFormatBGRA, 0, 0);
  if (out->IsEmpty()) ThrowLException('nilP');
  StLockPxls lock(*out, kLockWrite, kLockWait);
  FXPixelMap map = FXPixelMapOfPort(lock, *out, 1);
  const FXRect area{0, 0, w, h};
  FXEngineCopyPattern(&map, &area, end);
}

void SetFXPatternFromPort(int32_t end, GrPortPtr* port, bool keepAlpha) {
  StLockPxls lock(*port, kLockRead, kLockWait);
  const FXPixelMap map = FXPixelMapOfPort(lock, *port, keepAlpha ? 1 : 0);
  const FXRect area = AreaOf(*port);
  const int32_t result = FXEngineSetPattern(&map, &area, end);
  if (result != kFXResultOk) ThrowLException(result);
}

StSaveFXBrushState::StSaveFXBrushState() {
  // If the constructor throws, the destructor never runs, so the handler below has to take this
  // count back itself.
  ++gNesting;
  try {
    SaveFXPatternToPort(0, &mPatternA);
    SaveFXPatternToPort(1, &mPatternB);
  } catch (...) {
    --gNesting;
    throw;
  }
  TakeFXBrushSnapshot(&mSettings);
}

StSaveFXBrushState::~StSaveFXBrushState() {
  if (--gNesting == 0) gReplayWarningShown = false;
  GrPortPtr* ports[2] = {&mPatternA, &mPatternB};
  for (int end = 0; end < 2; ++end) {
    GrPortPtr& port = *ports[end];
    if (port.IsEmpty()) continue;
    try {
      StLockPxls lock(port, kLockRead, kLockWait);
      const FXPixelMap map = FXPixelMapOfPort(lock, port, 1);
      const FXRect area = AreaOf(port);
      FXEngineSetPattern(&map, &area, end);
    } catch (...) {
      // A destructor must not throw; the pattern stays as the replay left it.
    }
    port.Release();
    port = nullptr;
  }
  // The brush is gone if the engine was shut down while the scope was alive; restoring would then
  // dereference null.
  if (FXEngine().brush) RestoreFXBrushSnapshot(&mSettings);
}

int32_t GetFXBrushStateNesting() { return gNesting; }
bool GetFXReplayWarningShown() { return gReplayWarningShown; }
void SetFXReplayWarningShown(bool shown) { gReplayWarningShown = shown; }
