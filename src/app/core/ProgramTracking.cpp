#include "app/core/ProgramTracking.h"

#include "app/composition/CompositionCommands.h"
#include "app/core/CZoetropeApp.h"
#include "app/core/ProgramFilmImage.h"
#include "app/filmimage/FilmImageFamily.h"
#include "app/project/ProjectDoc.h"
#include "app/rotosplines/RotosplineTool.h"
#include "app/shell/PrefsSettings.h"
#include "app/shell/SmallDialogs.h"
#include "app/shell/WindowServices.h"
#include "app/tracking/ApplyTrackerDataDialogs.h"
#include "app/tracking/ApplyTrackerDialog.h"
#include "app/tracking/TrackerExportDialog.h"
#include "comp/CompLayer.h"
#include "comp/RotoMatteNode.h"

TrackingContext ProgramTrackingContext() {
  TrackingContext context;
  context.superCommander = []() -> LCommander* { return GetZoetropeApp(); };
  context.showPicture = &LiveDisplaySettings().showMascot;
  context.exportFrameRate = &LiveToolSettings().appliedTrackerDefault;
  context.markProjectModified = [] {
    if (ProjectDoc* doc = ProjectDocument()) doc->SetModified(true);
  };
  context.stabilizeFrames = [](FilmClass& canvas, const AppliedTracker& applied) {
    return StabilizeClipFrames(canvas, applied, ProgramFilmImageContext());
  };
  context.askPathResize = [](SInt32& choice, ConstStr255Param question) {
    return RunPathResizeDialog(choice, question);
  };
  context.targetFrontDocument = [] { SwitchTargetToFrontDocument(); };
  context.obeyLayerCommand = [](CommandT command) {
    ApplyLayerMenuCommand(GetZoetropeApp(), command);
  };
  context.layerCommandStatus = [](CommandT command, bool& enabled, bool& checked) {
    FindLayerMenuStatus(GetZoetropeApp(), command, enabled, checked);
  };
  context.canvasCurves = [](const FilmClass& canvas) -> MultiCurves* {
    CompLayer* layer = FindCanvasRotoLayer(canvas);
    return layer != nullptr ? layer->GetRotoMatteNode().PeekMultiCurves() : nullptr;
  };
  return context;
}

bool RunApplyTrackerDialog(AppliedTrackerSettings& settings, UInt32 mode, bool paintFlag) {
  return RunApplyTrackerDialog(settings, mode, paintFlag, ProgramTrackingContext());
}

bool RunRotosplineTrackerDialog(AppliedTrackerSettings& settings, bool& currentPoints,
                                bool& onlyExistingKeys) {
  return RunRotosplineTrackerDialog(settings, currentPoints, onlyExistingKeys,
                                    ProgramTrackingContext());
}

bool RunStabilizePositionDialog(PointApplySettings& settings) {
  return RunStabilizePositionDialog(settings, ProgramTrackingContext());
}

bool RunApplyTrackerRotationDialog(TrackerPairSettings& settings) {
  return RunApplyTrackerRotationDialog(settings, ProgramTrackingContext());
}

bool RunApplyTrackerScaleDialog(ScaleOrAxisSettings& settings, SInt32 page) {
  return RunApplyTrackerScaleDialog(settings, page, ProgramTrackingContext());
}

bool RunTrackerExportDialog(AppliedTracker& applied, MultiTrackers& set, const std::string& title,
                            UInt32 kind) {
  return RunTrackerExportDialog(applied, set, title, kind, ProgramTrackingContext());
}

bool Run3DExportDialog(float& fov) { return Run3DExportDialog(fov, ProgramTrackingContext()); }
