// Windows > Effects Controls (1264): the effect controls palette, made at start-up from view 24500
// (hidden, "No Custom UI"), and its manager following the current composition while the program
// is idle. A project read from a file gives the palette its saved effect and place; a save writes
// the palette's state ('ppSt'). A palette grown or shown past the screen's bottom moves up onto
// it; one whose rows are taller than the screen keeps to the screen's height and scrolls them.
#pragma once

#include <functional>
#include <memory>

#include "app/core/AppPlatform.h"
#include "effects/PluginPalette.h"
#include "platform/classlib/LCommander.h"

class NodeGraph;
class PluginPaletteState;
class ProjectDoc;

enum : CommandT { cmd_ShowEffectControls = 1264 };
constexpr SInt16 kEffectControlsViewID = 24500;

class EffectControlsPalette {
 public:
  // A palette that is no class-library window (or lacks its view) leaves the manager without a
  // window; the command is then unavailable.
  // What the palette asks of the program: a change made in it to be shown, and the layers whose
  // effects it follows.
  struct Links {
    std::function<void()> changed;
    PluginPaletteManager::LayerSelection layerSelection;
  };
  EffectControlsPalette(std::unique_ptr<PaletteWindow> palette, Links links);
  ~EffectControlsPalette();

  bool HasWindow() const { return mManager.GetWindow() != nullptr; }
  bool IsVisible() const;
  // Hidden when visible, else shown and made the front palette.
  void Toggle();
  // The manager watches `composition` and follows its effects; a document not met before hands
  // over the state its file held.
  void Sync(NodeGraph* composition, ProjectDoc* document);
  PluginPaletteManager& GetManager() { return mManager; }
  // The palette's state for a save (its window's place and the effect it shows): false without
  // a window.
  bool CaptureState(PluginPaletteState& out);

 private:
  std::unique_ptr<PaletteWindow> mPalette;
  PluginPaletteManager mManager;
  const ProjectDoc* mStateTakenFrom = nullptr;  // compared only, never followed
  // The window's height when it was last kept on the screen, and whether it showed at the last
  // sync.
  SInt16 mPlacedHeight = 0;
  bool mWasVisible = false;
};
