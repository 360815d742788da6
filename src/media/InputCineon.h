// Cineon footage ('SDPX'): a numbered sequence of Cineon files (a name without digits is a
// one-frame clip), found as StillSequenceImporter.h finds its runs. Every frame is converted with
// the clip's current Cineon settings; opening the footage resets them to the defaults.
//
// The opened file fixes the clip's size and channel count (1 grey or 3 colour). A later frame of
// another size or channel count, or one that is not a Cineon image, is an error naming file,
// frame and cause, and nothing of it reaches the port: a colour frame is only ever read into a
// 32-bit port of the clip's frame size.
#pragma once

#include "clip/Clip.h"
#include "media/Cineon.h"

// The importer of a clip's Cineon footage; describes the footage to the clip. A file that is
// not a Cineon image, or one this reader cannot take, throws with the file's name and why.
std::unique_ptr<InputClass> MakeCineonImporter(Clip& clip, const FSSpec& fileSpec);

// The header facts of one frame's file, checked for what a clip can hold; throws naming the
// file, the frame and the field.
CineonInfo ProbeCineonFrame(const FSSpec& spec, SInt32 frame);
