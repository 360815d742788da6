#include "app/core/RotosplineFamily.h"

#include "app/core/CZoetropeApp.h"
#include "app/core/ProgramFilmImage.h"
#include "app/core/ProgramTracking.h"
#include "app/filmimage/FilmImageFamily.h"
#include "app/tracking/TrackingFamily.h"

RotosplineContext ProgramRotosplineContext() {
  RotosplineContext context;
  context.superCommander = []() -> LCommander* { return GetZoetropeApp(); };
  // The film image family's runs, over the program's film image context.
  context.strokeOverRange = [](FilmClass& canvas, MultiCurves& set, UInt32 filter) {
    return StrokeRotosplinesOverRange(canvas, set, filter, ProgramFilmImageContext());
  };
  context.fillOverClip = [](FilmClass& canvas, MultiCurves& set, UInt32 filter,
                            const RGBColor& colour) {
    return FillRotosplinesOverClip(canvas, set, filter, colour, ProgramFilmImageContext());
  };
  context.burnCurrentIntoAlpha = [](FilmClass& canvas, MultiCurves& set) {
    return BurnCurrentRotosplineIntoAlpha(canvas, set, ProgramFilmImageContext());
  };
  context.renderIntoAlpha = [](FilmClass& canvas, MultiCurves& set, bool motionBlur) {
    return RenderRotosplinesIntoAlpha(canvas, set, motionBlur, ProgramFilmImageContext());
  };
  context.renderIntoNewClip = [](FilmClass& canvas, MultiCurves& set, bool motionBlur) {
    return RenderRotosplinesIntoNewClip(canvas, set, motionBlur, ProgramFilmImageContext());
  };
  context.saveMattes = SaveRotosplineMattesOfCanvas;
  context.tracking = ProgramTrackingContext();
  return context;
}
