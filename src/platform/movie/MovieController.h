// The standard movie controller, as far as the program uses one: a movie that plays in its box,
// looping when asked, advanced by the events it is given (each null event moves it on by the
// time that passed), and drawn on request. It has no control bar: playing starts with the first
// event after it is made, and MCIsPlayerEvent never claims a click.
#pragma once

#include "platform/movie/Components.h"
#include "platform/movie/Movies.h"
#include "platform/movie/VideoOutput.h"

struct MovieControllerRecord;
using MovieController = MovieControllerRecord*;

enum : SInt32 { mcTopLeftMovie = 1 << 0, mcNotVisible = 1 << 3 };
enum : SInt16 {
  mcActionIdle = 1,
  mcActionDraw = 2,
  mcActionPlay = 8,
  mcActionGoToTime = 12,
  mcActionSetLooping = 21,
  mcActionGetLooping = 22,
};

// A controller for the movie, placed with its box's top-left at movieRect's (mcTopLeftMovie).
MovieController NewMovieController(Movie theMovie, const Rect* movieRect, SInt32 someFlags);
void DisposeMovieController(MovieController mc);
// mcActionSetLooping: params is a Boolean by value (cast); mcActionGetLooping: a Boolean*;
// mcActionPlay: a Fixed rate by value (0 stops); mcActionGoToTime: a TimeValue*;
// mcActionIdle, mcActionDraw: no params. badComponentSelector for any other action.
OSErr MCDoAction(MovieController mc, SInt16 action, void* params);
// Moves a playing movie on by the ticks since the last event and draws it when its frame
// changed; answers 0 (the event is not the controller's own).
SInt32 MCIsPlayerEvent(MovieController mc, const EventRecord* e);
OSErr MCDraw(MovieController mc, void* window);

// Video output components: VideoOutput.h.
