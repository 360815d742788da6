// Movie footage ('MooV'): frame N (1-based) is the movie's N-th video sample, decoded by the movie
// layer straight into the clip's port (a movie FFmpeg reads), or drawn into a private world and
// copied into the port. Opening sets the clip's first and
// last frame (1 to the sample count), size, depth and time base.
#pragma once

#include "clip/Clip.h"

// The depth, grey and alpha flags a clip takes from the depth of a movie's first video sample
// description (-1: none could be read).
struct MovieDepthInfo {
  SInt32 depth = 32;
  bool grey = false;
  bool hasAlpha = true;
};
MovieDepthInfo MovieDepthFromVideoDepth(SInt32 videoDepth);

// A frame rate as time scale over frame duration from the first video track's media duration,
// time scale and sample count; durations below 1000 are scaled up by 1000 with the scale, so that
// rates stay exact in the clip's units.
struct MovieTiming {
  SInt32 timeScale = 0;
  SInt32 frameDuration = 0;
};
MovieTiming MovieFrameTiming(SInt64 mediaDuration, SInt64 mediaScale, SInt64 sampleCount);
// Frames per second as 16.16 fixed point, (n x 65536) x s / d in 64 bits; 0 for an empty media.
Fixed MovieVideoFps(SInt64 mediaDuration, SInt64 mediaScale, SInt64 sampleCount);

std::unique_ptr<InputClass> MakeMovieImporter(Clip& clip, const FSSpec& fileSpec);
