// The headless backend driven by a script: each round of a dialog's loop takes the next step with
// the front dialog (typing into a field, choosing a popup item, clicking a button, looking at the
// panes). A loop that asks for more rounds than the script holds, or finds no dialog, throws.
#pragma once

#include <deque>
#include <functional>
#include <stdexcept>

#include "platform/classlib/HeadlessViewBackend.h"
#include "platform/classlib/LDialogBox.h"

class ScriptedBackend : public HeadlessViewBackend {
 public:
  using Step = std::function<void(LDialogBox&)>;
  bool ProcessOneEvent() override {
    if (steps.empty()) throw std::runtime_error("the dialog waits for more than the script gives");
    Step step = std::move(steps.front());
    steps.pop_front();
    LDialogBox* dialog = nullptr;
    for (LWindow* window : WindowsFrontToBack())
      if ((dialog = dynamic_cast<LDialogBox*>(window)) != nullptr) break;
    if (dialog == nullptr) throw std::runtime_error("no dialog in front");
    step(*dialog);
    ++rounds;
    return true;
  }
  std::deque<Step> steps;
  int rounds = 0;  // steps taken
};
