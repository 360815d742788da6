// Footage stored as one still image per frame (a numbered PNG, TIFF, PICT, JPEG or BMP sequence,
// or a single still), read through the movie layer's graphics importers.
//
// Opening finds how far the numbered run around the opened file reaches, one file-attribute query
// per frame number: down from the opened number (to 0 at most), then up; a gap ends the run. The
// number is searched in the file's own name only (SequenceName.h), so a run never reaches into a
// sibling folder. A name without digits is a one-frame clip.
#pragma once

#include <functional>

#include "clip/Clip.h"
#include "media/SequenceName.h"

struct SequenceRun {
  SInt32 first = 1;
  SInt32 last = 1;
};
// The run of the parsed name; exists(n) says whether frame n's file is there.
SequenceRun FindSequenceRun(const NameBreakdownRecord& name, bool numbered,
                            const std::function<bool(SInt32)>& exists);
// The run of the files that are there beside the parsed name's own.
SequenceRun FindSequenceFiles(const NameBreakdownRecord& name, bool numbered);

// The importer of still footage of a graphics-importer file type; frames all have the size of
// the opened file, a frame of another size or one that cannot be read is an error naming file,
// frame and cause.
std::unique_ptr<InputClass> MakeStillSequenceImporter(Clip& clip, const FSSpec& fileSpec);
