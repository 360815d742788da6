// The in/out bar's Insert Frames and Delete Frames: blank frames put in at the current frame, or
// the frames from the current frame to an end frame taken out, each as one undo step that gives
// the clip back its frames, length, in/out and load ranges and current frame exactly.
#pragma once

#include "platform/classlib/LCommander.h"

class FilmClass;

enum : CommandT {
  cmd_InsertFrames = 0x494E5366,  // 'INSf'
  cmd_DeleteFrames = 0x44454C66,  // 'DELf'
};

// The two commands on the canvas's clip, of every kind: the dialog, then the step posted. A delete
// of every frame, or an insert past the most frames a clip holds, is told in a note and left.
// False for other commands.
bool ObeyFrameInsertDeleteCommand(FilmClass& canvas, CommandT command);
