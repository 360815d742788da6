// Every clip's tracker set. The clip library sits below tracking, so the sets live here, keyed by
// the clip, made on first use and deleted with their trackers when the clip goes (msg_ClipDying).
#pragma once

#include "clip/Clip.h"
#include "track/MultiTrackers.h"

// The clip's set, made empty the first time it is asked for.
MultiTrackers& GetClipTrackers(Clip& clip);
// The clip's set when one was made, else null.
MultiTrackers* FindClipTrackers(const Clip& clip);
// The trackers of every clip that has a set.
SInt32 GetTrackerCount();

// Makes every clip save its set inside its own stream record and read it back (a u32 count, then
// each tracker's saved record). A count the bytes left cannot hold, or records asking for more
// frames than a tracker file may, fail with words naming the field; the clip's set is replaced
// only once every record has been read.
void InstallClipTrackerStreaming();

// Makes inserting and deleting a clip's frames renumber its trackers' points in the same undo step.
void InstallClipTrackerFrameFollowing();
