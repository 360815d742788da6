#include "platform/movie/MovieController.h"

#include <cstdint>

#include "platform/toolbox/Clock.h"

struct MovieControllerRecord {
  Movie movie = nullptr;
  bool looping = false;
  Fixed rate = 0x10000;  // playing from the start
  UInt32 lastTick = 0;
  bool started = false;
  SInt64 time = 0;  // in the movie's scale, with the fraction of a tick carried in `remainder`
  SInt64 remainder = 0;
};

MovieController NewMovieController(Movie theMovie, const Rect* movieRect, SInt32 someFlags) {
  if (theMovie == nullptr) return nullptr;
  if (movieRect && (someFlags & mcTopLeftMovie)) {
    Rect box;
    GetMovieBox(theMovie, &box);
    SInt16 w = SInt16(box.right - box.left), h = SInt16(box.bottom - box.top);
    Rect placed{movieRect->top, movieRect->left, SInt16(movieRect->top + h),
                SInt16(movieRect->left + w)};
    SetMovieBox(theMovie, &placed);
  }
  auto* mc = new MovieControllerRecord;
  mc->movie = theMovie;
  mc->time = GetMovieTime(theMovie, nullptr);
  return mc;
}

void DisposeMovieController(MovieController mc) { delete mc; }

OSErr MCDoAction(MovieController mc, SInt16 action, void* params) {
  if (mc == nullptr) return invalidComponentID;
  switch (action) {
    case mcActionSetLooping:
      mc->looping = params != nullptr;
      return noErr;
    case mcActionGetLooping:
      if (params) *static_cast<Boolean*>(params) = mc->looping;
      return noErr;
    case mcActionPlay:
      mc->rate = Fixed(reinterpret_cast<intptr_t>(params));
      mc->started = false;
      return noErr;
    case mcActionGoToTime:
      if (params == nullptr) return paramErr;
      mc->time = *static_cast<TimeValue*>(params);
      mc->remainder = 0;
      SetMovieTimeValue(mc->movie, TimeValue(mc->time));
      return MCDraw(mc, nullptr);
    case mcActionIdle:
      MCIsPlayerEvent(mc, nullptr);
      return noErr;
    case mcActionDraw:
      return MCDraw(mc, nullptr);
    default:
      return badComponentSelector;
  }
}

SInt32 MCIsPlayerEvent(MovieController mc, const EventRecord*) {
  if (mc == nullptr || mc->rate == 0) return 0;
  UInt32 now = TickCount();
  if (!mc->started) {  // the first event starts the clock
    mc->started = true;
    mc->lastTick = now;
    MCDraw(mc, nullptr);
    return 0;
  }
  UInt32 ticks = now - mc->lastTick;
  mc->lastTick = now;
  if (ticks == 0) return 0;
  // Movie time moved on: ticks / 60 seconds at the rate, the fraction of a unit carried.
  SInt64 scaled = SInt64(ticks) * GetMovieTimeScale(mc->movie) * mc->rate + mc->remainder;
  SInt64 step = scaled / (60LL << 16);
  mc->remainder = scaled % (60LL << 16);
  SInt64 duration = GetMovieDuration(mc->movie);
  mc->time += step;
  if (mc->time >= duration) {
    if (mc->looping && duration > 0) {
      mc->time %= duration;
    } else {
      mc->time = duration;
      mc->rate = 0;
    }
  }
  SetMovieTimeValue(mc->movie, TimeValue(mc->time));
  MoviesTask(mc->movie, 0);
  return 0;
}

OSErr MCDraw(MovieController mc, void*) {
  if (mc == nullptr) return invalidComponentID;
  MoviesTask(mc->movie, 0);
  return GetMoviesError();
}
