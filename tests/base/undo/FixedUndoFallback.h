// A test's stand-in for the application's undo fallback: lent up a commander chain, it sends every
// step posted where the target chain holds no undo commander to the one given.
#pragma once

#include "base/undo/UndoCommander.h"

struct FixedUndoFallback : UndoFallback {
  explicit FixedUndoFallback(CUndoCommander& taker) : commander(&taker) {}
  CUndoCommander* GetUndoCommander() override { return commander; }
  CUndoCommander* commander;
};
