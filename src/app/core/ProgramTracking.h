// The tracking family in the program: the context it is handed (the application as the dialogs'
// super commander, the live preferences, the project, the composition's Layer menu commands, the
// film image family's stabilize run), and its dialogs as the program's other parts open them,
// with that context.
#pragma once

#include <string>

#include "app/tracking/TrackingContext.h"
#include "platform/classlib/LCommander.h"

// Declared only: the trackers' headers bring a second MemoryAllocFailure, which the application's
// own sources (that include base/Exceptions.h) must not see.
class AppliedTracker;
class MultiTrackers;
struct AppliedTrackerSettings;
struct PointApplySettings;
struct ScaleOrAxisSettings;
struct TrackerPairSettings;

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
