// The services of other subsystems that start-up and shut-down call, in the least form that lets
// the program start, run and quit: each keeps the state its callers read (built, started, present)
// and does no more. The subsystem that owns a service replaces its form here with the real one;
// the callers, and the order in which they call, stay as they are.
//
//   effect plug-ins   the scan of "Plug-ins" beside the program into the effect kinds and the
//                     Effects menu, when the platform reads libraries; else it finds nothing
//   tablet            the program's tablet over the source the entry installs (none: absent)
//   movie services    ready when Gestalt knows QuickTime ('qtim')
//   player            stopping it stops nothing, as nothing plays
//   everything else   a flag that the step ran
#pragma once

#include <memory>
#include <string>

#include "app/shell/MovieFromSpec.h"
#include "paint/fxbrush/FXBrushState.h"
#include "platform/toolbox/MacTypes.h"

class EffectNodeMaker;
class PlugInScanSystem;
class Tablet;

// Effect plug-in host. The scan runs once: the "Plug-ins" folder of the program folder (which ends
// with its separator) through `files`, its effects into the kinds and the menu bar's Effects menu.
// Without files it walks no folder.
void ScanEffectPlugins(PlugInScanSystem* files, const std::string& programFolder);
// The program's effect maker over the kinds the scan finds (GetEffectKinds()), by match name for
// compositions read from files and by Effects-menu command; its effects say what they say in the
// plug-in message dialog and warning boxes. Null in a build that loads no effect libraries. The
// application lends it to its projects.
std::shared_ptr<EffectNodeMaker> MakeProgramEffectNodeMaker();
void MarkEffectsMenuUnbuilt();
bool IsEffectsMenuBuilt();
SInt32 CountEffectPlugins();

// The platform's tablet (null: none). The first call decides and later calls give the same
// answer; the platform closes its tablet's library when it goes.
bool OpenTabletContext(Tablet* tablet);
bool IsTabletPresent();

// Movie services: the ready flag follows Gestalt's 'qtim' answer, and entering the movie layer's
// services when it has that call.
void InitMovieToolbox(const MovieCalls& calls);
bool IsMovieToolboxReady();

// Paint tools and their tables.
void CreatePaintTools();  // every palette tool into the tool map
SInt32 GetCurrentToolId();
void InitDodgeBurnTables();

// Clone, FX brush and wire removal. The FX subsystem's start and shut-down are in
// paint/fxbrush/FXBrushState.h: it starts once; later starts do nothing.
void InstallCloneDabFunctions();
void ResetCloneBrushTarget();  // the target canvas and its aligned flag: none
void ResetSuperCloneState();

// Image operations' tables, built once before any pixel operation.
void BuildMultiplyTables();
void BuildBlurWhiteBlackTables();

// Motion tracking's optional accelerator library: its start-up and quit entries, when present.
SInt32 InitTrackerLibrary();  // 0 with the library, -1 without
void ShutdownTrackerLibrary();

// Clips and playback.
void StopPlayerPalette();           // the player in its stopped state
void InitFilmTransitionSettings();  // cross dissolve ('dslv'), other fields cleared
OSType GetFilmTransitionEffect();

// Media: the composition preview's movie state.
void EndPreviewMovie();

// Rotosplines: the list's display mode and the two render-option records.
void SetPathListDisplayMode(SInt32 mode);
SInt32 GetPathListDisplayMode();
void ResetRotosplineRenderOptions();

// For tests: every service back to its state before start-up.
void ResetStartupServicesForTesting();
