#include "app/prefs/PreferencesFamily.h"

#include "app/commands/CommandTable.h"
#include "app/prefs/PreferencesDialog.h"
#include "base/ErrorPolicy.h"

void RegisterPreferencesCommands(CommandTable& table, LCommander& app, SInt32& lastPanel) {
  table.Register(
      "preferences", {cmd_Preferences},
      [&app, &lastPanel](CommandT, void*) {
        // A damaged dialog resource is said, and the settings stay as they were.
        try {
          RunPreferencesDialog(&app, lastPanel);
        } catch (...) {
          if (!ReportCaughtException(FailureHandler::Command)) throw;
        }
      },
      [](CommandT, CommandStatus& status) { status.enabled = true; });
}
