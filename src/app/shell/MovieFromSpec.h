// Opening a movie file as a movie, over the movie layer's calls, which the opener hands in; a call
// missing fails with movieToolboxUninitialized, which is reported, and the result is no movie.
#pragma once

#include "platform/toolbox/Files.h"
#include "platform/toolbox/MacTypes.h"

// A movie of the movie layer, opaque here.
struct MovieRecord;
using MovieRef = MovieRecord*;

constexpr OSErr kMovieToolboxUninitialized = -2020;
constexpr SInt32 kHintsHighQuality = 1 << 8;

struct MovieCalls {
  OSErr (*enterMovies)() = nullptr;
  OSErr (*openMovieFile)(const FSSpec& spec, SInt16& outRefNum, SInt8 permission) = nullptr;
  // The first movie resource of the file, made active.
  OSErr (*newMovieFromFile)(MovieRef& outMovie, SInt16 refNum) = nullptr;
  OSErr (*closeMovieFile)(SInt16 refNum) = nullptr;
  // Sets the hints of `mask` to those of `hints`.
  OSErr (*setMoviePlayHints)(MovieRef movie, SInt32 hints, SInt32 mask) = nullptr;
};
// Opens the file for reading, makes its movie, closes the file, asks for high-quality playback,
// with the current resource file the same before and after. Each failing step is reported and the
// rest still run; a failed open or read gives no movie (null). Never throws.
MovieRef OpenMovieFromSpec(const FSSpec& spec, const MovieCalls& calls);
