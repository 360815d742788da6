#include "app/core/TrackingFamily.h"

#include "app/commands/CommandTable.h"
#include "app/composition/CompositionCommands.h"
#include "app/core/CZoetropeApp.h"
#include "app/core/FilmImageFamily.h"
#include "app/project/ProjectDoc.h"
#include "app/shell/PrefsSettings.h"
#include "app/shell/SmallDialogs.h"
#include "app/shell/WindowServices.h"
#include "app/tracking/ApplyTrackerDataDialogs.h"
#include "app/tracking/ApplyTrackerDialog.h"
#include "app/tracking/TrackerExportDialog.h"

void RegisterTrackingCommands(CommandTable& table) {
  // Both are Layer menu items: the layer carries them out as its context menu does, and they need
  // a layer that shows a clip and a tracker somewhere in the project.
  table.Register(
      "tracking", {cmd_StabilizeLayer, cmd_MatchMoveLayer},
      [](CommandT command, void*) { ApplyLayerMenuCommand(command); },
      [](CommandT command, CommandStatus& status) {
        bool enabled = false, checked = false;
        FindLayerMenuStatus(command, enabled, checked);
        status.enabled = enabled;
        status.usesMark = true;
        status.mark = checked ? kCheckMarkChar : 0;
      });
}

TrackingContext ProgramTrackingContext() {
  TrackingContext context;
  context.superCommander = []() -> LCommander* { return GetZoetropeApp(); };
  context.showPicture = &LiveDisplaySettings().showMascot;
  context.exportFrameRate = &LiveToolSettings().appliedTrackerDefault;
  context.markProjectModified = [] {
    if (ProjectDoc* doc = ProjectDocument()) doc->SetModified(true);
  };
  context.stabilizeFrames = StabilizeClipFrames;
  context.askPathResize = [](SInt32& choice, ConstStr255Param question) {
    return RunPathResizeDialog(choice, question);
  };
  context.targetFrontDocument = [] { SwitchTargetToFrontDocument(); };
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
