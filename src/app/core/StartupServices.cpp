#include "app/core/StartupServices.h"

#include "app/core/MovieFromSpec.h"
#include "platform/toolbox/Clock.h"

namespace {

constexpr SInt32 kRememberedToolId = 16;
constexpr SInt32 kNoTrackerLibrary = -1;
constexpr OSType kCrossDissolve = 'dslv';

struct Services {
  bool effectsMenuBuilt = false;
  bool tabletAsked = false;
  bool tabletPresent = false;
  bool movieToolboxReady = false;
  bool toolsCreated = false;
  SInt32 currentTool = kRememberedToolId;
  bool dodgeBurnTables = false;
  bool cloneDabFunctions = false;
  bool fxBrushEngine = false;
  bool multiplyTables = false;
  bool blurTables = false;
  OSType transitionEffect = 0;
  SInt32 pathListDisplayMode = 3;
};

Services gServices;

}  // namespace

void ScanEffectPlugins() { gServices.effectsMenuBuilt = true; }
void MarkEffectsMenuUnbuilt() { gServices.effectsMenuBuilt = false; }
bool IsEffectsMenuBuilt() { return gServices.effectsMenuBuilt; }
SInt32 CountEffectPlugins() { return 0; }

bool OpenTabletContext() {
  // No tablet library is loaded: the answer is "absent", now and on every later call.
  gServices.tabletAsked = true;
  return gServices.tabletPresent;
}

void CloseTabletLibrary() {
  // Nothing was loaded, so there is nothing to free.
}

bool IsTabletPresent() { return gServices.tabletPresent; }

void InitMovieToolbox() {
  SInt32 version = 0;
  gServices.movieToolboxReady = Gestalt('qtim', &version) == noErr;
  // Entering the movie services must succeed as well, once the movie layer supplies them.
  if (gServices.movieToolboxReady && GetMovieCalls().enterMovies != nullptr)
    gServices.movieToolboxReady = GetMovieCalls().enterMovies() == noErr;
}

bool IsMovieToolboxReady() { return gServices.movieToolboxReady; }

void CreatePaintTools() { gServices.toolsCreated = true; }
SInt32 GetCurrentToolId() { return gServices.currentTool; }
void InitDodgeBurnTables() { gServices.dodgeBurnTables = true; }

void InstallCloneDabFunctions() { gServices.cloneDabFunctions = true; }
void StartFXBrushEngine() { gServices.fxBrushEngine = true; }
void ShutdownFXBrushEngine() { gServices.fxBrushEngine = false; }
bool IsFXBrushEngineRunning() { return gServices.fxBrushEngine; }
void ResetCloneBrushTarget() {}
void ResetSuperCloneState() {}

void BuildMultiplyTables() { gServices.multiplyTables = true; }
void BuildBlurWhiteBlackTables() { gServices.blurTables = true; }

SInt32 InitTrackerLibrary() { return kNoTrackerLibrary; }
void ShutdownTrackerLibrary() {}

void StopPlayerPalette() {}
void InitFilmTransitionSettings() { gServices.transitionEffect = kCrossDissolve; }
OSType GetFilmTransitionEffect() { return gServices.transitionEffect; }

void EndPreviewMovie() {}

void SetPathListDisplayMode(SInt32 mode) { gServices.pathListDisplayMode = mode; }
SInt32 GetPathListDisplayMode() { return gServices.pathListDisplayMode; }
void ResetRotosplineRenderOptions() {}

void ResetStartupServicesForTesting() { gServices = Services(); }
