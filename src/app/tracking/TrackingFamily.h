// The tracking family in the program: its Layer menu commands (Stabilize and Match Move on the
// front composition's current layer) in the command table, the context it is handed (the
// application as the dialogs' super commander, the live preferences, the project), and its
// dialogs as the program's other parts open them, with that context.
#pragma once

#include <string>

#include "app/tracking/TrackingContext.h"
#include "platform/classlib/LCommander.h"

// Declared only: the trackers' headers bring a second MemoryAllocFailure, which the application's
// own sources (that include base/Exceptions.h) must not see.
class AppliedTracker;
class CommandTable;
class MultiTrackers;
struct AppliedTrackerSettings;
struct PointApplySettings;
struct ScaleOrAxisSettings;
struct TrackerPairSettings;

enum : CommandT {
  cmd_StabilizeLayer = 8340,
  cmd_MatchMoveLayer = 8341,
};

void RegisterTrackingCommands(CommandTable& table);

// The application and its live preferences as the tracking family sees them.
TrackingContext ProgramTrackingContext();

bool RunApplyTrackerDialog(AppliedTrackerSettings& settings, UInt32 mode, bool paintFlag);
bool RunRotosplineTrackerDialog(AppliedTrackerSettings& settings, bool& currentPoints,
                                bool& onlyExistingKeys);
bool RunStabilizePositionDialog(PointApplySettings& settings);
bool RunApplyTrackerRotationDialog(TrackerPairSettings& settings);
bool RunApplyTrackerScaleDialog(ScaleOrAxisSettings& settings, SInt32 page);
bool RunTrackerExportDialog(AppliedTracker& applied, MultiTrackers& set, const std::string& title,
                            UInt32 kind);
bool Run3DExportDialog(float& fov);
