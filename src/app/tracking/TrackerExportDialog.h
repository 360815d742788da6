// Choosing where tracker data goes: the save dialog with its "Type:" pop-up (the name's extension
// follows the type), and the export options dialog that picks the trackers and quantities.
#pragma once

#include <string>

#include "platform/movie/StandardFile.h"
#include "platform/toolbox/MacTypes.h"
#include "track/AppliedTracker.h"

struct TrackingContext;

class MultiTrackers;

enum : ResID {
  kTrackerExportSaveDialogID = 30065,
  kGenericTrackerExportDialogID = 30079,
  kKeyframeTrackerExportDialogID = 30080,
  k3DTrackerExportDialogID = 29047,
};
// The save dialog's type pop-up (its entries are the tracker export types, item 1 upwards).
constexpr SInt16 kTrackerTypePopupItem = 13;

// What the save dialog's hook keeps: the pop-up item last chosen and the type it gave (the
// separator leaves both the type and the name as they were).
struct TrackerExportChoice {
  SInt16 popupItem = 1;
  OSType fileType = 'mtd ';
};
SInt16 TrackerExportDialogHook(SInt16 item, SFDialogModel& dialog, TrackerExportChoice& choice);
// The save dialog; true when confirmed. A file the user chose to replace is deleted.
bool ChooseTrackerExportFile(const std::string& defaultName, FSSpec& spec, OSType& fileType);

// The export options over the set's trackers into `applied`; kind 3 the generic dialog, 4 the
// keyframe one (frame rate, aspect, version), any other -1. False when cancelled or when no tracker
// has data (the alert shown).
bool RunTrackerExportDialog(AppliedTracker& applied, MultiTrackers& set, const std::string& title,
                            UInt32 kind, const TrackingContext& context);

// The horizontal field of view of a 3-D export, in degrees: shows fov, stores the field's value
// there on OK (true).
bool Run3DExportDialog(float& fov, const TrackingContext& context);
// The last field of view confirmed in this run of the program; 0 before the first.
float& Last3DFieldOfView();
