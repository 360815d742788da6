#pragma once

#include <memory>

#include "app/core/EffectControls.h"

class AppPlatform;
class ColorSettings;
class CommandTable;
class LHintMouseTracker;
class ServiceSet;

// What the application lends the commanders and views under it (the clip and film windows' keys,
// dialogs and saved layouts ...): one object built at start-up, which the application lends up its
// commander chain before anything under it is made; each window finds its own there. The
// platform's own services (its part of the clip windows) are lent with them, the application's
// paint colours and hints, and the films' image commands routed to the application's command
// table; the colours, the hints and the table must outlive the object.
class AppServices {
 public:
  AppServices(AppPlatform& platform, const CommandTable& commands, ColorSettings& colors,
              LHintMouseTracker& hints);
  ~AppServices();
  AppServices(const AppServices&) = delete;
  AppServices& operator=(const AppServices&) = delete;
  const ServiceSet& Lent() const;

 private:
  struct Owned;
  std::unique_ptr<Owned> mOwned;
};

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
