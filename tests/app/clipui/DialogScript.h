// Dialogs of the program's own view hierarchies over the headless backend, driven by a script:
// each round of a dialog's loop takes the next step (typing into a field, choosing a popup item,
// clicking a button, looking at the panes).
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <stdexcept>
#include <string>

#include "app/clipui/PanelSupport.h"
#include "base/PStrings.h"
#include "platform/classlib/HeadlessViewBackend.h"
#include "platform/classlib/LCommander.h"
#include "platform/classlib/LControl.h"
#include "platform/classlib/LDialogBox.h"
#include "tests/platform/classlib/ScriptedDialogBackend.h"

template <class T>
inline T& In(LDialogBox& dialog, PaneIDT id) {
  auto* pane = dynamic_cast<T*>(dialog.FindPaneByID(id));
  if (pane == nullptr) throw std::runtime_error("no such pane");
  return *pane;
}

// Typing: the text, then the field's change notice as a key would send it.
inline ScriptedBackend::Step Type(PaneIDT field, const std::string& text) {
  return [field, text](LDialogBox& d) {
    auto& edit = In<LEditText>(d, field);
    Str255 p;
    StdStringToPStr(text, p);
    edit.SetDescriptor(p);
    edit.UserChangedText();
  };
}
inline ScriptedBackend::Step Choose(PaneIDT popup, SInt32 item) {
  return [popup, item](LDialogBox& d) { In<LPopupButton>(d, popup).SelectionChanged(item - 1); };
}
inline ScriptedBackend::Step Click(PaneIDT control) {
  return [control](LDialogBox& d) { In<LControl>(d, control).SimulateHotSpotClick(1); };
}
inline ScriptedBackend::Step Look(std::function<void(LDialogBox&)> check) { return check; }
// The keyboard leaves the field typed into for `next` (null: the dialog's super commander), and
// the field tells its value.
inline ScriptedBackend::Step Leave(PaneIDT next = 0) {
  return [next](LDialogBox& d) {
    LCommander* to =
        next != 0 ? static_cast<LCommander*>(&In<LEditText>(d, next)) : d.GetSuperCommander();
    ASSERT_TRUE(LCommander::SwitchTarget(to));
  };
}
