// The recording strip's menu: the recorded strokes saved to and read from ".brs" files through
// the file dialogs, and the wiggle's amounts.
#pragma once

#include <vector>

#include "paint/brush/StrokeFile.h"

// The preset paths in the files are kept relative to `programFolder` (the program's folder as a
// file specification, its path as the name), so a moved program folder keeps finding them.

// "Save...": the list to a file chosen in the save dialog (named after the front clip). 0 when
// saved or cancelled, else the file system's error (the words shown here).
SInt16 SaveBrushStrokes(const std::vector<StrokeRecord>& strokes, const FSSpec& programFolder);
// "Load..." and "Append...": the strokes of a chosen file appended to the list. 0 when read whole;
// 1 when cancelled or the file is of a newer version (message 567 shown); else the reader's error,
// its words shown, the strokes read before the damage appended.
SInt16 LoadBrushStrokes(std::vector<StrokeRecord>& strokes, const FSSpec& programFolder);
