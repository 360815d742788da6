/*
 * Registers one family of commands as two handlers, one that carries a command out and one that
 * sets its menu status. Both switch on the same command numbers, so a new command needs a place in
 * the registered list and in both switches.
 */
#include "app/shell/ShellFamily.h"

#include "app/commands/CommandTable.h"
#include "app/shell/AppHelp.h"
#include "app/shell/StSetCursor.h"
#include "base/ErrorPolicy.h"
#include "clip/MonitorLUT.h"
#include "clip/cache/CacheManager.h"
#include "graphics/GraphicPort.h"

void RegisterShellCommands(CommandTable& table, AppHelp& help,
                           std::function<MonitorLUT*()> monitorLUT) {
  // Both handlers hold `help` by reference, so it must outlive them; each has its own copy of
  // `monitorLUT`.
  table.Register(
      "shell",
      {cmd_PurgeAllCaches, cmd_EnableLUT, cmd_SetLUT, cmd_HelpContents, cmd_HelpSearch,
       cmd_HelpIndex},
      [&help, monitorLUT](CommandT command, void*) {
        switch (command) {
          case cmd_PurgeAllCaches: {
            StSetCursor watch(kCursorWatch);
            try {
              PurgePorts(kPurgeAllBytes);
              CacheManager::DeleteInstance();
            } catch (...) {
              // An exception the policy does not take goes on to the caller.
              if (!ReportCaughtException(FailureHandler::PurgeAllCaches)) throw;
            }
            return;
          }
          case cmd_EnableLUT:
            // Greyed while no table is available: reaching here it changes nothing.
            return;
          case cmd_SetLUT:
            // No tables are offered yet, so none is chosen and the screen stays as it is.
            if (MonitorLUT* monitor = monitorLUT()) monitor->ChooseLUT();
            return;
          case cmd_HelpContents:
            help.ShowContents();
            return;
          case cmd_HelpSearch:
            help.ShowSearch();
            return;
          // Only cmd_HelpIndex is left for this branch.
          default:
            help.ShowIndex();
            return;
        }
      },
      [&help, monitorLUT](CommandT command, CommandStatus& status) {
        switch (command) {
          case cmd_PurgeAllCaches:
          case cmd_SetLUT:
            status.enabled = true;
            return;
          case cmd_EnableLUT: {
            // Asked afresh at each update, since the answer can change; null greys the item and
            // clears its mark.
            const MonitorLUT* monitor = monitorLUT();
            status.enabled = monitor != nullptr && monitor->IsAvailable();
            status.usesMark = true;
            status.mark = monitor != nullptr && monitor->IsOn() ? kCheckMarkChar : 0;
            return;
          }
          default:
            status.enabled = help.HasHelpFile();
            return;
        }
      });
}
