// What the film image family takes from the program, handed to its commands, its dialogs and the
// canvas the image operations run on rather than looked up: the dialogs' super commander, the
// preference that shows their pictures, the two paint colours, the tool options' Preserve
// Transparency box, the cursor kept around the eyedropper, the keyboard back to the front
// document, and the few steps of the families above it that its commands start (the
// rotosplines' layer and Select All, the recording button, the trackers for the strokes).
#pragma once

#include <functional>

#include "platform/classlib/LCommander.h"
#include "platform/toolbox/MacTypes.h"

class CompLayer;
class FilmClass;
struct AppliedTrackerSettings;

struct FilmImageContext {
  // The dialogs' super commander, asked as each opens; none without it.
  std::function<LCommander*()> superCommander;
  // The dialogs show their picture; null reads as shown.
  const bool* showPicture = nullptr;
  // The first and second paint colours; false (or none) leaves the canvas's own.
  std::function<bool(RGBColor& colour)> foreColour;
  std::function<bool(RGBColor& colour)> backColour;
  // The tool options' Preserve Transparency box; none reads as off.
  std::function<bool()> preserveTransparency;
  // Runs body with the cursor from before put back at its end; none just runs it.
  std::function<void(const std::function<void()>& body)> keepCursorAround;
  std::function<void()> targetFrontDocument;
  // The layer whose rotosplines the canvas shows; none (or null) when there is none.
  std::function<CompLayer*(const FilmClass& canvas)> canvasRotoLayer;
  // Select All with the rotospline tool; false (or none) when it selects no points.
  std::function<bool(FilmClass& canvas)> selectAllRotosplinePoints;
  // Stroke recording on or off with the recording button following; none just toggles it.
  std::function<void()> toggleStrokeRecording;
  // The trackers the recorded strokes follow (the Apply Track Data To AutoPaint dialog); false
  // (or none) on Cancel.
  std::function<bool(AppliedTrackerSettings& settings)> chooseStrokeTrackers;

  LCommander* SuperCommander() const { return superCommander ? superCommander() : nullptr; }
  bool ShowsPicture() const { return showPicture == nullptr || *showPicture; }
  void KeepCursorAround(const std::function<void()>& body) const {
    if (keepCursorAround)
      keepCursorAround(body);
    else
      body();
  }
};
