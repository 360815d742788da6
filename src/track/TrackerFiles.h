// The native tracker file, the raw tracker text export and the adjustments of trackers loaded
// into a clip of another frame size.
//
// Native file (big-endian):
//   i32 version (2; 1 is read too)
//   u8 reserved, 4 x i16 frame rectangle (top, left, bottom, right)   -- version 2 and above
//   4 x i16 frame rectangle                                           -- the copy a reader compares
//   u32 tracker count, then each tracker's saved record (Tracker::Write)
#pragma once

#include <functional>

#include "anim/KeyframeText.h"
#include "base/PtrString.h"
#include "platform/classlib/LStream.h"
#include "platform/toolbox/MacTypes.h"
#include "track/MultiTrackers.h"

enum : OSType {
  kTrackerFileType = 'mtd ',
  kTrackerFileCreator = 'ZTRP',
  kTrackerTextType = 'TEXT',
};
enum : SInt32 {
  kTrackerFileVersion = 2,
  kTrackerTextCapacity = 32000,
  // The smallest saved tracker record: fixed fields, an empty name, the rectangles, no frames.
  kMinTrackerRecordBytes = 4 + 4 + 1 + 4 + 1 + 6 + 5 + 56 + 16,
  // The frames of all the data arrays one file may make (each tracker's array spans a clip's
  // frames, and the arrays are not in the file: a small file could otherwise ask for gigabytes).
  kTrackerFileFrameBudget = 1 << 22,
};

void WriteTrackerFile(LStream& stream, const Rect& frameRect, MultiTrackers& set);
// Appends the file's trackers to the set, in file order, and gives the saved frame rectangle.
// Fails with the stream's error or with words naming the field; trackers already read stay.
Rect ReadTrackerFile(LStream& stream, MultiTrackers& set);

// The file forms: a new file of type 'mtd ' (dupFNErr when the name is taken); errors of the
// writer are reported (ReportOSErr) and the stream closed, as the save command expects.
void SaveTrackerFile(const FSSpec& spec, const Rect& frameRect, MultiTrackers& set);
// LoadTrackerFile leaves the frame-size dialog to its caller: it answers the saved rectangle.
Rect LoadTrackerFile(const FSSpec& spec, MultiTrackers& set);

// The four answers of the frame-size dialog.
enum class TrackerResizeChoice {
  kKeepSize = 1,
  kKeepSizeCentered,
  kAdjustSizeAndRatio,
  kAdjustSizeKeepRatio
};
void AdjustLoadedTrackers(TrackerResizeChoice choice, const Rect& saved, const Rect& clip,
                          MultiTrackers& set);
void OffsetTrackers(float dx, float dy, MultiTrackers& set);
void CenterTrackersOnClip(const Rect& saved, const Rect& clip, MultiTrackers& set);
void ScaleTrackersToClip(bool keepRatio, const Rect& saved, const Rect& clip, MultiTrackers& set);

// The selected trackers' points of frames first .. last as tab-separated text.
void BuildRawTrackerText(SInt32 first, SInt32 last, MultiTrackers& set, PtrString& text);
// A new 'TEXT' file holding the raw text; -108 when the text buffer cannot be had.
OSErr ExportRawTrackerText(const FSSpec& spec, SInt32 first, SInt32 last, MultiTrackers& set);
// A new text file of the creator holding what `build` puts in a text of `capacity` bytes;
// memFullErr when the text cannot be had. The file is closed on every way out.
OSErr WriteTrackerTextFile(const FSSpec& spec, OSType creator, SInt32 capacity,
                           const std::function<void(PtrString&)>& build);
