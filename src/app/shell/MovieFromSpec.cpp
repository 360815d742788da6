/*
 * Turns a file spec into a movie through a table of function pointers, testing a pointer before
 * its call and handing each step's result to ReportOSErr. The file reference stays inside the
 * function.
 */
#include "app/shell/MovieFromSpec.h"

#include "base/Alerts.h"
#include "platform/toolbox/Resources.h"

MovieRef OpenMovieFromSpec(const FSSpec& spec, const MovieCalls& calls) {
  const SInt16 resFile = CurResFile();
  MovieRef movie = nullptr;
  SInt16 refNum = 0;
  OSErr err = calls.openMovieFile != nullptr ? calls.openMovieFile(spec, refNum, fsRdPerm)
                                             : kMovieToolboxUninitialized;
  ReportOSErr(err);
  const bool opened = err == noErr;
  if (opened) {
    err = calls.newMovieFromFile != nullptr ? calls.newMovieFromFile(movie, refNum)
                                            : kMovieToolboxUninitialized;
    ReportOSErr(err);
    if (err != noErr) movie = nullptr;
    // The close runs after a failed read too; its own failure is reported but does not take the
    // movie away.
    err =
        calls.closeMovieFile != nullptr ? calls.closeMovieFile(refNum) : kMovieToolboxUninitialized;
    ReportOSErr(err);
  }
  if (movie != nullptr && calls.setMoviePlayHints != nullptr)
    ReportOSErr(calls.setMoviePlayHints(movie, kHintsHighQuality, kHintsHighQuality));
  UseResFile(resFile);
  return movie;
}
