#include "app/core/CompositionFamily.h"

#include "app/core/CZoetropeApp.h"
#include "app/core/SuperClonePalette.h"
#include "app/core/TrackingFamily.h"
#include "app/rotosplines/RotosplinePalette.h"
#include "app/tools/SuperCloneSources.h"

namespace {

// The arrows of a composition window under the super clone with its overlay shown move the
// source's offset; the palette shows the new offset.
bool NudgeSuperCloneSource(const FilmClass& canvas, float dx, float dy) {
  float h = 0, v = 0;
  if (!IsSuperCloneOverlayShown(canvas) || !GetSuperCloneOffset(h, v)) return false;
  SetSuperCloneOffset(h + dx, v + dy);
  return true;
}

}  // namespace

CompositionContext ProgramCompositionContext() {
  CompositionContext context;
  context.superCommander = []() -> LCommander* { return GetZoetropeApp(); };
  context.showLayerRotosplines = [](NodeGraph& graph, CompLayer& layer) {
    if (PathListView* list = PathListView::GetInstance()) list->ShowLayer(&graph, &layer);
  };
  context.nudgeSuperCloneSource = NudgeSuperCloneSource;
  context.tracking = ProgramTrackingContext();
  return context;
}
