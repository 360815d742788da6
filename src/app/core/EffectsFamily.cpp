/*
 * Two handlers serve both commands, one to run them and one to fill in their menu status; each
 * reads the application's current state through a captured reference, so the application must
 * outlive their use.
 */
#include "app/core/EffectsFamily.h"

#include "app/commands/CommandTable.h"
#include "app/composition/CompositionCommands.h"
#include "app/core/CZoetropeApp.h"
#include "app/core/EffectControls.h"
#include "base/ErrorPolicy.h"
#include "base/PStrings.h"
#include "effects/EffectsMenu.h"
#include "platform/classlib/LException.h"

void RegisterEffectCommands(CommandTable& table, CZoetropeApp& app) {
  table.Register(
      "effects", {cmd_ShowEffectControls, kRepeatEffectCommand},
      [&app](CommandT command, void*) {
        if (command == cmd_ShowEffectControls) {
          // A palette without a window passes this test, but Toggle then throws the same error.
          if (!app.mEffectControls) ThrowLException(kNilPointerError);
          app.mEffectControls->Toggle();
          LCommander::SetUpdateCommandStatus(true);
          return;
        }
        // Only repeating an effect is guarded here; errors from the palette branch go straight to
        // the caller.
        try {
          RepeatEffect(app.mLastEffect);
        } catch (...) {
          if (!ReportCaughtException(FailureHandler::EffectCommand)) throw;
        }
      },
      [&app](CommandT command, CommandStatus& status) {
        if (command == cmd_ShowEffectControls) {
          const EffectControlsPalette* controls = app.mEffectControls.get();
          status.enabled = controls != nullptr && controls->HasWindow();
          status.usesMark = true;
          // A mark of 0 clears the check when the palette is hidden or absent.
          status.mark = controls != nullptr && controls->IsVisible() ? kCheckMarkChar : 0;
          return;
        }
        status.enabled = CanRepeatEffect(app.mLastEffect);
        StdStringToPStr(RepeatEffectItemText(app.mLastEffect), status.name);
      });
}
