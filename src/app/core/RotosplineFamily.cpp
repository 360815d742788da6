#include "app/core/RotosplineFamily.h"

#include "app/core/CZoetropeApp.h"
#include "app/core/FilmImageFamily.h"
#include "app/core/TrackingFamily.h"

RotosplineContext ProgramRotosplineContext() {
  RotosplineContext context;
  context.superCommander = []() -> LCommander* { return GetZoetropeApp(); };
  context.strokeOverRange = StrokeRotosplinesOverRange;
  context.fillOverClip = FillRotosplinesOverClip;
  context.burnCurrentIntoAlpha = BurnCurrentRotosplineIntoAlpha;
  context.renderIntoAlpha = RenderRotosplinesIntoAlpha;
  context.renderIntoNewClip = RenderRotosplinesIntoNewClip;
  context.saveMattes = SaveRotosplineMattesOfCanvas;
  context.tracking = ProgramTrackingContext();
  return context;
}
