#include "app/core/StartupServices.h"
#include "app/core/ProgramTracking.h"
#include "app/rotosplines/RotosplineTool.h"
#include "app/tracking/MotionTrackPalette.h"

#include "app/shell/MovieFromSpec.h"
#include "app/shell/SmallDialogs.h"
#include "app/tools/PaintTools.h"
#include "app/tools/SelectionTools.h"
#include "app/tools/ToolRegistry.h"
#include "base/Alerts.h"
#include "base/PStrings.h"
#include "effects/CompEffectNode.h"
#include "effects/EffectKinds.h"
#include "effects/EffectModule.h"
#include "effects/EffectNodeKinds.h"
#include "effects/EffectsMenu.h"
#include "effects/GlueLibrary.h"
#include "effects/PlugInScan.h"
#include "paint/tools/Tablet.h"
#include "pixel/imageops/MultiplyTable.h"
#include "platform/toolbox/Clock.h"
#include "player/PlayerPane.h"
#include "viewers/clip/ClipView.h"

namespace {

constexpr SInt32 kRememberedToolId = 16;
constexpr SInt32 kNoTrackerLibrary = -1;
constexpr OSType kCrossDissolve = 'dslv';

struct Services {
  bool effectsMenuBuilt = false;
  bool effectsScanned = false;
  bool tabletAsked = false;
  bool tabletPresent = false;
  bool movieToolboxReady = false;
  bool toolsCreated = false;
  SInt32 currentTool = kRememberedToolId;
  bool dodgeBurnTables = false;
  bool cloneDabFunctions = false;
  bool blurTables = false;
  OSType transitionEffect = 0;
  SInt32 pathListDisplayMode = 3;
};

Services gServices;

}  // namespace

namespace {
// The kinds without a menu, for a program whose menu bar has no Effects menu.
class NoEffectsMenu : public EffectsMenuBuilder {
 public:
  void AppendSubmenu(const std::string&) override {}
  void AppendItem(const std::string&, SInt32) override {}
};
}  // namespace

namespace {
// A plug-in's message in the plug-in message dialog; an effect's error in a warning box.
class ProgramEffectMessages : public EffectMessages {
 public:
  void ShowPlugInMessage(const std::string& effectName, const std::string& text) override {
    Str255 name, message;
    StdStringToPStr(effectName, name);
    StdStringToPStr(text, message);
    RunPlugInMessageDialog(name, message);
  }
  void ShowEffectError(const std::string& report) override {
    Str255 message;
    StdStringToPStr(report, message);
    ShowWarningBox(message);
  }
};
}  // namespace

void ScanEffectPlugins(PlugInScanSystem* files, const std::string& programFolder) {
  gServices.effectsMenuBuilt = true;
  if (files == nullptr || programFolder.empty() || gServices.effectsScanned) return;
  gServices.effectsScanned = true;
  LMenuBar* bar = LMenuBar::GetCurrentMenuBar();
  LMenu* effects = bar != nullptr ? FindEffectsMenu(*bar) : nullptr;
  NoEffectsMenu none;
  std::unique_ptr<MenuBarEffectsMenu> menu;
  if (effects != nullptr) menu = std::make_unique<MenuBarEffectsMenu>(*bar, *effects);
  EffectsMenuAdder adder(menu ? static_cast<EffectsMenuBuilder&>(*menu) : none, GetEffectKinds(),
                         "Geometrics", "viGeoProperties");
  ScanPlugInFolder(programFolder + "Plug-ins", adder, *files, GetFormatPlugInTable());
}

#ifdef _WIN32
namespace {
class ProgramEffectNodeMaker final : public KindEffectNodeMaker {
 public:
  // The base keeps the messages' address only.
  ProgramEffectNodeMaker() : KindEffectNodeMaker(GetEffectKinds(), LoadEffectModule, &mMessages) {}

 private:
  ProgramEffectMessages mMessages;
};
}  // namespace

std::shared_ptr<EffectNodeMaker> MakeProgramEffectNodeMaker() {
  return std::make_shared<ProgramEffectNodeMaker>();
}
#else
std::shared_ptr<EffectNodeMaker> MakeProgramEffectNodeMaker() { return nullptr; }
#endif

void MarkEffectsMenuUnbuilt() {
  gServices.effectsMenuBuilt = false;
  gServices.effectsScanned = false;
}
bool IsEffectsMenuBuilt() { return gServices.effectsMenuBuilt; }
SInt32 CountEffectPlugins() { return SInt32(GetEffectKinds().list.size()); }

bool OpenTabletContext(Tablet* tablet) {
  // Without the platform's tablet the answer is "absent", now and on every later call.
  if (!gServices.tabletAsked) {
    gServices.tabletAsked = true;
    gServices.tabletPresent = tablet != nullptr && tablet->Open();
  }
  return gServices.tabletPresent;
}

bool IsTabletPresent() { return gServices.tabletPresent; }

void InitMovieToolbox(const MovieCalls& calls) {
  SInt32 version = 0;
  gServices.movieToolboxReady = Gestalt('qtim', &version) == noErr;
  // Entering the movie services must succeed as well, once the movie layer supplies them.
  if (gServices.movieToolboxReady && calls.enterMovies != nullptr)
    gServices.movieToolboxReady = calls.enterMovies() == noErr;
}

bool IsMovieToolboxReady() { return gServices.movieToolboxReady; }

void CreatePaintTools() {
  ToolRegistry::Get().CreateTools();
  InstallMotionTracking(ProgramTrackingContext());
  InstallRotosplineTool();
  gServices.toolsCreated = true;
}
SInt32 GetCurrentToolId() { return gServices.currentTool; }
void InitDodgeBurnTables() { gServices.dodgeBurnTables = true; }

void InstallCloneDabFunctions() { gServices.cloneDabFunctions = true; }
void ResetCloneBrushTarget() {}
void ResetSuperCloneState() { ResetSuperCloneSource(); }

void BuildMultiplyTables() { imageops::BuildMultiplyTable(); }
void BuildBlurWhiteBlackTables() { gServices.blurTables = true; }

SInt32 InitTrackerLibrary() {
  if (!LoadGlueEntry(kGlueTrackerInit)) return kNoTrackerLibrary;
  StartGlueLibrary();
  return 0;
}
void ShutdownTrackerLibrary() { StopGlueLibrary(); }

void StopPlayerPalette() {
  if (PlayerPane* player = PlayerPane::GetPlayer()) player->SetStopped();
}
void InitFilmTransitionSettings() { gServices.transitionEffect = kCrossDissolve; }
OSType GetFilmTransitionEffect() { return gServices.transitionEffect; }

void EndPreviewMovie() {}

void SetPathListDisplayMode(SInt32 mode) { gServices.pathListDisplayMode = mode; }
SInt32 GetPathListDisplayMode() { return gServices.pathListDisplayMode; }
void ResetRotosplineRenderOptions() {}

void ResetStartupServicesForTesting() { gServices = Services(); }
