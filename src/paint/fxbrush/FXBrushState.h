// The program side of the FX subsystem: its start-up and shut-down (the engine and a shared work
// port), the brush's settings record, and the scope that saves the engine's brush and puts it
// back around replays.
#pragma once

#include <cstdint>

#include "graphics/GraphicPort.h"
#include "paint/fxbrush/FXBrush.h"

// Every engine brush parameter except the two pattern images, exactly as the engine holds them
// (the options dialog's settings record rounds colours and spacing), so a replay's scope puts
// the user's brush back bit for bit.
struct FXBrushSnapshot {
  struct End {
    uint32_t color;
    double size, spacing, opacity, feather, effectAmount[2];
    uint8_t tint;
  } ends[2];
  uint8_t tracked;
  double angle;
  int32_t featherType;
  int32_t effectType[2];
  uint8_t borderOn;
  double borderWidth;
  uint32_t borderColor;
  int32_t dynamics[kFXParamCount];
};
void TakeFXBrushSnapshot(FXBrushSnapshot* out);
void RestoreFXBrushSnapshot(const FXBrushSnapshot* snapshot);  // rebuilds the feather table

// Idempotent: the engine and the 100 x 100 'BGRA' work port. An engine failure is thrown as
// LException with its code, a work port that cannot be made as 'asrt'. Shutting down releases
// both; the next start makes them again.
void StartFXBrushEngine();
void ShutdownFXBrushEngine();
bool IsFXBrushEngineRunning();
const GrPortPtr& GetFXWorkPort();

// end 0 is A, any other value B. The handle must be empty ('nilP' when no port can be made).
void SaveFXPatternToPort(int32_t end, GrPortPtr* out);
// keepAlpha takes the port's alpha; without it the pattern is opaque.
void SetFXPatternFromPort(int32_t end, GrPortPtr* port, bool keepAlpha);

// Saves both patterns and the settings; the destructor puts them back. Scopes nest: the
// replay warning may show again only once the outermost has ended.
class StSaveFXBrushState {
 public:
  StSaveFXBrushState();
  ~StSaveFXBrushState();
  StSaveFXBrushState(const StSaveFXBrushState&) = delete;
  StSaveFXBrushState& operator=(const StSaveFXBrushState&) = delete;

 private:
  GrPortPtr mPatternA;
  GrPortPtr mPatternB;
  FXBrushSnapshot mSettings;
};
int32_t GetFXBrushStateNesting();
bool GetFXReplayWarningShown();
void SetFXReplayWarningShown(bool shown);
