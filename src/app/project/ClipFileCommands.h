// The film window's file commands, run on the clip's item in the project's bin: Save (Save As
// while the item has no file yet), Save As, Save A Copy As and Revert (only with a file). The
// file dialogs start empty.
#pragma once

#include "platform/classlib/LCommander.h"

class BinItem;
class Clip;

// True when the command is one of the four; a null item does nothing.
bool RunClipFileCommand(BinItem* item, CommandT command);
// The clip's item in the current project's bin, or nothing when it has none.
void RunClipFileCommand(const Clip& clip, CommandT command);
