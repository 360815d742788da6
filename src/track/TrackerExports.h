// The tracker save dialog's file types, and the keyframe texts other compositing programs read:
// one tracker's position and, with a second tracker, rotation and scale, one keyframe per frame.
#pragma once

#include <string>

#include "base/PtrString.h"
#include "platform/toolbox/Files.h"
#include "platform/toolbox/MacTypes.h"
#include "track/AppliedTracker.h"

// The rows of the save dialog's "Type:" pop-up, item 1 upwards (item 2 the separator).
struct TrackerExportType {
  const char* menuText;  // "-" for the separator
  OSType fileType;       // 0 for the separator
  const char* extension;
  const char* dialogTitle;  // null: no options dialog
  UInt32 dialogKind;        // kAppliedGenericExport or kAppliedKeyframeExport; 0 without dialog
};
enum : OSType {
  kTrackerAfterEffectsType = 'atd ',
  kTrackerComposerType = 'ctd ',
  kTrackerFlameType = 'ftd ',
  kTrackerSphereType = 'std ',
  kTrackerRawTextType = 'ttd ',
  kTracker3DType = 'tdd ',
  kTrackerEffettoType = 'etd ',
  kEffettoTextCreator = 'ttxt',
};
constexpr SInt16 kTrackerExportTypeCount = 9;
// The row of a pop-up item; null outside 1 .. 9.
const TrackerExportType* TrackerExportTypeAt(SInt16 item);
// The pop-up item of a file type; 0 when none has it.
SInt16 TrackerExportItemOf(OSType fileType);
// The name with its extension (after the last dot that follows the last path separator) replaced;
// the name unchanged when the result would pass 255 characters.
std::string ReplaceTrackerExtension(const std::string& name, const char* extension);

// The whole keyframe text: title, header by the settings' aeVersion, position, scale and rotation
// sections, every frame first .. last written as frame x multiplier. Fails with -1 for settings
// that no export dialog filled (kind neither 3 nor 4) and when the text reaches the capacity.
void BuildKeyframeText(const std::string& title, SInt32 multiplier, SInt32 first, SInt32 last,
                       const AppliedTracker& settings, PtrString& text);
// The After Effects text: version 4 writes After Effects 4.0 frames, any other version 3.0 with
// frames x 10 (the file and the clipboard copy).
void BuildAfterEffectsText(SInt32 first, SInt32 last, const AppliedTracker& settings,
                           PtrString& text);
// New 'TEXT' files; -108 when the text buffer cannot be had. Effetto Pronto never multiplies.
OSErr ExportAfterEffectsText(const FSSpec& spec, SInt32 first, SInt32 last,
                             const AppliedTracker& settings);
OSErr ExportEffettoText(const FSSpec& spec, SInt32 first, SInt32 last,
                        const AppliedTracker& settings);

// Composer spline expressions of the position (its Y axis points up: absolute y is measured from
// the frame's bottom) and Flame frame-value lines. Both write nothing when neither position box
// is on; -1 for settings of a kind other than 3 or 4.
void BuildComposerText(SInt32 first, SInt32 last, const AppliedTracker& settings, PtrString& text);
void BuildFlameText(SInt32 first, SInt32 last, const AppliedTracker& settings, PtrString& text);
// New 'TEXT' files from a 32000-byte text; the Flame file's name gets ".ascii" appended ('nilP'
// when the name has no room for it).
OSErr ExportComposerText(const FSSpec& spec, SInt32 first, SInt32 last,
                         const AppliedTracker& settings);
OSErr ExportFlameText(const FSSpec& spec, SInt32 first, SInt32 last,
                      const AppliedTracker& settings);

// A Sphere keyframe set: positions mapped onto a 720 x 486 frame centred on the clip's (-4 to 4
// across, -3 to 3 upward), frames counted from 0. -1 for settings of a kind other than 3 or 4.
void BuildSphereText(SInt32 first, SInt32 last, const AppliedTracker& settings, PtrString& text);
OSErr ExportSphereText(const FSSpec& spec, SInt32 first, SInt32 last,
                       const AppliedTracker& settings);
// A camera's pan and tilt in degrees from the position, at the clip's frame width over the
// horizontal field of view (degrees) in pixels a degree; nothing without a position box.
void Build3DMotionText(SInt32 first, SInt32 last, const AppliedTracker& settings, float fieldOfView,
                       PtrString& text);
OSErr Export3DMotionText(const FSSpec& spec, SInt32 first, SInt32 last,
                         const AppliedTracker& settings, float fieldOfView);
