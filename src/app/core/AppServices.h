#pragma once

#include "app/core/EffectControls.h"

// What the layers below the application ask of it (windows to open, dialogs to run, the paint
// colours, the front document ...): one set, installed once at start-up before any step that may
// ask, and uninstalled in reverse order at shut-down and after a start that failed part way.
// The setters it goes through are listed in app/core/ServiceSeams.h.

// Installs the set; the application object must be the one GetZoetropeApp() answers.
void InstallAppServices();
// Takes back the services that reach into the application's windows and palettes, newest first;
// the rest ask GetZoetropeApp() and answer as without an application once it is null.
void UninstallAppServices();

// The effect controls palette's links, handed to it when the application makes it.
EffectControlsPalette::Links EffectControlsLinks();
