/*
 * Binds the clip commands to one handler that carries them out and one that tells the menus
 * whether they are enabled. The first picks the command function, reports what it throws and then
 * runs the sync callback; the second makes the same kind of clip lookup without changing anything.
 */
#include "app/clipcommands/ClipFamily.h"

#include <utility>

#include "app/clipcommands/ClipCommands.h"
#include "app/commands/CommandTable.h"
#include "app/project/ProjectDoc.h"
#include "base/ErrorPolicy.h"
#include "platform/classlib/LApplication.h"

// Both handlers hold app by reference, so it must outlive the table's entries. The callback is
// moved into the first handler, which owns it from then on.
void RegisterClipCommands(CommandTable& table, LCommander& app,
                          std::function<void()> syncProjectWindows) {
  table.Register(
      "clip",
      {LDocApplication::cmd_New, cmd_ClipSettings, cmd_ClipSettingsAlt, cmd_ClipProxySettings,
       cmd_ClipProxySettingsAlt, cmd_LoadFrames, cmd_LoadFramesAlt, cmd_ReplaceFootage,
       cmd_ReplaceFootageAlt, cmd_RevertClip},
      [&app, sync = std::move(syncProjectWindows)](CommandT command, void* ioParam) {
        switch (command) {
          case LDocApplication::cmd_New:
          case cmd_ClipSettings:
          case cmd_ClipSettingsAlt:
          case cmd_ClipProxySettings:
          case cmd_ClipProxySettingsAlt:
          case cmd_LoadFrames:
          case cmd_LoadFramesAlt:
            // A reported exception ends here so that sync still runs; one that
            // ReportCaughtException declines is thrown on and skips it.
            try {
              if (command == LDocApplication::cmd_New)
                RunNewClipCommand(app);
              else
                RunClipSettingsCommand(app, command, ioParam);
            } catch (...) {
              if (!ReportCaughtException(FailureHandler::Command)) throw;
            }
            sync();
            return;
          default:
            try {
              // cmd_ReplaceFootage drops its parameter and so works on the front film window's
              // clip, while cmd_ReplaceFootageAlt passes the parameter on.
              if (command == cmd_RevertClip)
                RunRevertClipCommand(app, ioParam);
              else
                RunReplaceFootageCommand(app, command == cmd_ReplaceFootage ? nullptr : ioParam);
            } catch (...) {
              if (!ReportCaughtException(FailureHandler::Command)) throw;
            }
            sync();
            LCommander::SetUpdateCommandStatus(true);
            return;
        }
      },
      [&app](CommandT command, CommandStatus& status) {
        switch (command) {
          case LDocApplication::cmd_New:
            status.enabled = true;
            return;
          case cmd_ReplaceFootage:
            // The same lookup the command makes without a parameter, so the menu item and the
            // command agree on the clip.
            status.enabled = FrontFilmClip().HasClip();
            return;
          case cmd_ReplaceFootageAlt:
          case cmd_RevertClip:
            // Sent with their clip, which the command checks.
            status.enabled = ProjectDocument() != nullptr;
            return;
          default:
            // No parameter is available here, so the selected clip decides for the settings and
            // load commands, their Alt twins included.
            status.enabled = SelectedClip(app).HasClip();
            return;
        }
      });
}
