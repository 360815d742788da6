// The Duplicate dialog (view 21109) of Duplicate Channel(s): the source film and channel with the
// frames to copy, the destination film ("New" makes one) and channel with its first frame.
#pragma once

#include <vector>

#include "app/filmimage/FilmImageContext.h"
#include "platform/toolbox/MacTypes.h"

class FilmClass;

struct DuplicateChoice {
  SInt32 sourceFilm = 0, destinationFilm = 0;        // 1-based items of the film menus
  SInt32 sourceChannel = 1, destinationChannel = 1;  // 1 RGB, 2 Red, 3 Green, 4 Blue, 5 Alpha
  SInt32 sourceStart = 0, destinationStart = 0, span = 0;
};

// The open views the film menus list, in the program's view order; a film whose clip is not 32
// bits deep (or a composition) is listed greyed.
std::vector<FilmClass*> DuplicateFilmViews();
bool IsDuplicateEligible(FilmClass& view);

// True on OK with the choice filled; false on Cancel, or with the alert that no 32-bit film is
// open. LException -1 for a missing pane.
bool RunDuplicateDialog(DuplicateChoice& choice, const FilmImageContext& context);
