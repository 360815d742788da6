#include "app/shell/MovieFromSpec.h"

#include "base/Alerts.h"
#include "platform/toolbox/Resources.h"

namespace {

MovieCalls gMovieCalls;

}  // namespace

void SetMovieCalls(const MovieCalls& calls) { gMovieCalls = calls; }
const MovieCalls& GetMovieCalls() { return gMovieCalls; }

MovieRef OpenMovieFromSpec(const FSSpec& spec) {
  const SInt16 resFile = CurResFile();
  MovieRef movie = nullptr;
  SInt16 refNum = 0;
  OSErr err = gMovieCalls.openMovieFile != nullptr
                  ? gMovieCalls.openMovieFile(spec, refNum, fsRdPerm)
                  : kMovieToolboxUninitialized;
  ReportOSErr(err);
  const bool opened = err == noErr;
  if (opened) {
    err = gMovieCalls.newMovieFromFile != nullptr ? gMovieCalls.newMovieFromFile(movie, refNum)
                                                  : kMovieToolboxUninitialized;
    ReportOSErr(err);
    if (err != noErr) movie = nullptr;
    err = gMovieCalls.closeMovieFile != nullptr ? gMovieCalls.closeMovieFile(refNum)
                                                : kMovieToolboxUninitialized;
    ReportOSErr(err);
  }
  if (movie != nullptr && gMovieCalls.setMoviePlayHints != nullptr)
    ReportOSErr(gMovieCalls.setMoviePlayHints(movie, kHintsHighQuality, kHintsHighQuality));
  UseResFile(resFile);
  return movie;
}
