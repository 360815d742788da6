// OMF Interchange footage ('OMFI'): the picture track of the file's first composition mob (its
// clips in turn), or of its first master mob when it has none, through our OMF layer
// (platform/omf). Every call opens the file anew and closes it before it returns.
//
// The clip is 32-bit with alpha whatever the stored format, of the field width and the display
// height (two-field media give frames of both fields; rows above the display rectangle's offset
// are dropped), one frame a sample.
#pragma once

#include <string>
#include <vector>

#include "clip/Clip.h"

// What the open of a file found: the frame size and count, or why it failed.
struct OMFFootageInfo {
  SInt32 error = 0;  // 0, or the layer's error code
  std::string why;   // the failure in words
  SInt32 fieldWidth = 0, fieldHeight = 0, displayHeight = 0;
  SInt32 sampleCount = 0;
  char mobName[64] = {};
  // Media kept in other files that could not be read, in words naming each file; the frames of
  // the clips playing it are left as they were.
  std::vector<std::string> missing;
};

// Opens, describes and closes the file.
OMFFootageInfo ProbeOMFFile(const FSSpec& spec);

// The record gets the footage's size, depth 32 with alpha and its frame count when the file
// opens; otherwise it stays as it was. Always 0.
SInt16 GetOMFInfo(const FSSpec& spec, ClipImportInfo& record);
// Reads the frame (numbered from 1) into the destination, a 32-bit port of at least the clip's
// size; a frame that cannot be read leaves it untouched. Always 0.
SInt16 ReadOMFFrame(const FSSpec& spec, SInt32 frame, const GrPortPtr& destination,
                    const ClipImportInfo& record);

// The importer of a clip's OMF footage; a file the layer does not open throws with its name and
// why (no clip is made of it). Media kept in other files that are not to be had is named in a
// warning box, and the clip is made of the rest.
std::unique_ptr<InputClass> MakeOMFImporter(Clip& clip, const FSSpec& fileSpec);
