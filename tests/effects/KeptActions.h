// The undo commander of the custom-UI tests: every posted action is kept, in order, for the test
// to look at and undo.
#pragma once

#include <vector>

#include "base/undo/UndoCommander.h"
#include "platform/classlib/LCommander.h"

namespace effectstest {

class KeptActions : public LCommander, public CUndoCommander {
 public:
  KeptActions() : LCommander(nullptr), CUndoCommander(this) { SetFallbackUndoCommander(this); }
  ~KeptActions() override {
    SetFallbackUndoCommander(nullptr);
    for (UndoAction* a : actions) delete a;
  }
  // As the undo stack does: the first Redo completes the step.
  void PostAction(UndoAction* action) override {
    actions.push_back(action);
    action->Redo();
  }
  std::vector<UndoAction*> actions;
};

}  // namespace effectstest
