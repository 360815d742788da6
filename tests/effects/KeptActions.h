// The undo commander of the custom-UI tests: every posted action is kept, in order, for the test
// to look at and undo.
#pragma once

#include <vector>

#include "base/undo/UndoCommander.h"
#include "platform/classlib/LCommander.h"

namespace effectstest {

class KeptActions : public LCommander, public CUndoCommander {
 public:
  // The target while it lives, so that the steps posted come here.
  KeptActions() : LCommander(nullptr), CUndoCommander(this) { LCommander::SwitchTarget(this); }
  ~KeptActions() override {
    if (IsTarget()) LCommander::SwitchTarget(nullptr);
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
