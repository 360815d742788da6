#include "app/shell/AppState.h"

#include <cstring>
#include <string>

#include "base/PStrings.h"
#include "platform/toolbox/Cursors.h"
#include "platform/toolbox/Resources.h"

namespace {

constexpr SInt16 kUntitledStringList = 800;
constexpr SInt16 kUntitledItem = 2;

struct AppState {
  bool waitCursor = false;
  SInt32 overlayOpacity = 50;
  RGBColor paintColor{40000, 40000, 40000};
  RGBColor secondPaintColor{0, 0, 0};
  SInt32 untitledCounter = 1;
  SInt32 splineDrawMode = 1;
  bool floatingPalettesShown = true;
  SInt32 cascadeCounter = 0;
};

AppState gState;

}  // namespace

void ResetApplicationState() {
  gState = AppState();
  SetStrokeRecording(false);
  RecordedStrokes().clear();
}

void SetWaitCursorShown(bool shown) {
  gState.waitCursor = shown;
  // The panes under the pointer leave the watch alone while it is up.
  SetCursorHeld(shown);
}
bool IsWaitCursorShown() { return gState.waitCursor; }
void SetOverlayOpacity(SInt32 percent) { gState.overlayOpacity = percent; }
SInt32 GetOverlayOpacity() { return gState.overlayOpacity; }
void SetPaintColor(const RGBColor& color) { gState.paintColor = color; }
void GetPaintColor(RGBColor& outColor) { outColor = gState.paintColor; }
void SetSecondPaintColor(const RGBColor& color) { gState.secondPaintColor = color; }
void GetSecondPaintColor(RGBColor& outColor) { outColor = gState.secondPaintColor; }
void SetSplineDrawMode(SInt32 mode) { gState.splineDrawMode = mode; }
SInt32 GetSplineDrawMode() { return gState.splineDrawMode; }
void SetFloatingPalettesShown(bool shown) { gState.floatingPalettesShown = shown; }
bool AreFloatingPalettesShown() { return gState.floatingPalettesShown; }

void MakeUntitledName(Str255 outName) {
  Str255 prefix;
  prefix[0] = 0;
  GetIndString(prefix, kUntitledStringList, kUntitledItem);
  std::string name = prefix[0] != 0 ? PStrToStdString(prefix) : std::string("Untitled-");
  name += std::to_string(gState.untitledCounter);
  ++gState.untitledCounter;
  StdStringToPStr(name, outName);
}

SInt32 GetUntitledCounter() { return gState.untitledCounter; }

void ResetWindowCascadeCounter() { gState.cascadeCounter = 0; }
void AdvanceWindowCascadeCounter() { ++gState.cascadeCounter; }
SInt32 GetWindowCascadeCounter() { return gState.cascadeCounter; }

Point CascadePosition(SInt32 desktopWidth, SInt32 desktopHeight, SInt32 n) {
  SInt32 columns = (desktopWidth - 60) / 10;
  SInt32 rows = (desktopHeight - 30) / 20;
  // A desktop too small for one step still cascades from the first place.
  if (columns < 1) columns = 1;
  if (rows < 1) rows = 1;
  if (n < 0) n = 0;
  Point where;
  where.h = SInt16(((n % columns) + 6) * 10);
  where.v = SInt16((n % rows) * 20 + 30);
  return where;
}
