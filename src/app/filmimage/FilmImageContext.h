// What the film image family takes from the program, handed to its dialogs and to the canvas the
// image operations run on rather than looked up: the dialogs' super commander, the preference
// that shows their pictures, the two paint colours, the tool options' Preserve Transparency box,
// the cursor kept around the eyedropper, and the keyboard back to the front document.
#pragma once

#include <functional>

#include "platform/classlib/LCommander.h"
#include "platform/toolbox/MacTypes.h"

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

  LCommander* SuperCommander() const { return superCommander ? superCommander() : nullptr; }
  bool ShowsPicture() const { return showPicture == nullptr || *showPicture; }
  void KeepCursorAround(const std::function<void()>& body) const {
    if (keepCursorAround)
      keepCursorAround(body);
    else
      body();
  }
};
