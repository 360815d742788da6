// What the composition family takes from the program, handed to its commands, dialogs and windows
// rather than looked up: the dialogs' super commander, the rotospline palette that lists a layer
// whose clip window opens, the super clone's arrows over a composition window, and the tracking
// family's context for the layer menu's tracker dialogs.
#pragma once

#include <functional>

#include "app/tracking/TrackingContext.h"
#include "platform/classlib/LCommander.h"

class CompLayer;
class FilmClass;
class NodeGraph;

struct CompositionContext {
  // The dialogs' super commander, asked as each opens; none without it.
  std::function<LCommander*()> superCommander;
  // Lists the layer in the rotospline palette, so its clip window's canvas edits the layer's
  // rotosplines; none lists nothing.
  std::function<void(NodeGraph& graph, CompLayer& layer)> showLayerRotosplines;
  // The arrows of a composition window move the super clone's source offset instead of the
  // layers: true when they did. A plain function, as the composition windows keep it; null
  // leaves the arrows to the layers.
  bool (*nudgeSuperCloneSource)(const FilmClass& canvas, float dx, float dy) = nullptr;
  // The Layer menu's and the timeline's tracker dialogs.
  TrackingContext tracking;

  LCommander* SuperCommander() const { return superCommander ? superCommander() : nullptr; }
};
