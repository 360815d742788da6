// What the tracking family takes from the program, handed to its dialogs and palette rather than
// looked up: the dialogs' super commander, the two preferences they read and write, and the few
// steps of the program they start (the project's modified mark, the stabilize run on a clip's
// frames, the path-resize question, the keyboard back to the front document, the composition's
// Layer menu commands, a canvas's rotosplines).
#pragma once

#include <functional>

#include "platform/classlib/LCommander.h"
#include "platform/toolbox/MacTypes.h"

class AppliedTracker;
class FilmClass;
class MultiCurves;

struct TrackingContext {
  // The dialogs' super commander, asked as each opens; none without it.
  std::function<LCommander*()> superCommander;
  // The dialogs show their picture; null reads as shown.
  const bool* showPicture = nullptr;
  // The frames a second an export of applied-tracker data starts with, remembered on OK; null
  // starts at 24 and remembers nothing.
  float* exportFrameRate = nullptr;
  std::function<void()> markProjectModified;
  std::function<SInt16(FilmClass& canvas, const AppliedTracker& applied)> stabilizeFrames;
  // Asked when a loaded tracker file's frame differs from the clip's; false on Cancel.
  std::function<bool(SInt32& ioChoice, ConstStr255Param question)> askPathResize;
  std::function<void()> targetFrontDocument;
  // Stabilize and Match Move on the front composition's current layer, as its Layer menu does,
  // and their menu status; none leaves them undone and disabled.
  std::function<void(CommandT command)> obeyLayerCommand;
  std::function<void(CommandT command, bool& enabled, bool& checked)> layerCommandStatus;
  // The rotospline set a canvas edits, null for none (the palette's list drags its current curve).
  std::function<MultiCurves*(const FilmClass& canvas)> canvasCurves;

  LCommander* SuperCommander() const { return superCommander ? superCommander() : nullptr; }
  bool ShowsPicture() const { return showPicture == nullptr || *showPicture; }
};
