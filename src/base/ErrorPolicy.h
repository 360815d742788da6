// What the top-level handlers do with a failure that escapes a command. Code everywhere throws;
// only these few handlers turn a failure into an alert, all through this one place:
//
//   handler          LException                           any other exception
//   Command          'nilP': out of memory (-108)         message 165
//                    -1: message 165 and the words, once
//                    other: the code's Toolbox text
//   EffectCommand    as Command, and the words (which name the plug-in a library failure is of)
//                    after the code's Toolbox text and a blank line
//   PurgeAllCaches   the code's Toolbox text (-1 too)     not taken
//   ProjectOpener    -1: message 165 and the words, once  not taken (the opener catches
//                    other: the code's Toolbox text        UserCancelled and the version errors)
//
// A code is read as a signed 16-bit number, the low half of the 32-bit code, so a four-character
// code other than 'nilP' reads as an unknown error around its low half. The words of a -1 failure
// (what failed, "clip stream: proxy scale 0, above 0 allowed") follow message 165 after a blank
// line; without words the alert is message 165 alone.
#pragma once

#include "platform/classlib/LException.h"

enum class FailureHandler {
  Command,         // the application's key and palette-message handlers, the film document's
                   // command handler
  EffectCommand,   // the application's menu-command handler, for the Effects menu's items and
                   // Repeat Effect
  PurgeAllCaches,  // the application's menu-command handler, for Purge All Caches only
  ProjectOpener,
};

// Call from inside a catch block. Reports the exception being handled as the handler's policy says
// and returns true; returns false, showing nothing, when this handler does not take that exception
// (the caller then rethrows it with `throw;`). Called outside a catch block it returns false.
bool ReportCaughtException(FailureHandler handler);

// The policy for an LException's code.
void ReportExceptionCode(ExceptionCode code, FailureHandler handler);
