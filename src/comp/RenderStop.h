// A composition render's Stop. Apart from CompEval.h so the application, which has its own
// exception family, can lend one.
#pragma once

#include "platform/toolbox/MacTypes.h"

class LCommander;

// What the one who starts a render gives it with the request: whether the user stopped it other
// than by Escape (a progress window's Stop) after `ranTicks`, the request's end (a window shown
// for it goes), and what stops with a render that is interrupted or fails (the player).
class RenderStop {
 public:
  virtual ~RenderStop();
  virtual bool IsStopAsked(UInt32 ranTicks) = 0;
  virtual void RequestEnded() = 0;
  virtual void Stopped() = 0;
};

// The Stop lent up `commander`'s chain to the renders started under it, the application's when
// `commander` is null; null when none is lent.
RenderStop* RenderStopOf(const LCommander* commander = nullptr);
