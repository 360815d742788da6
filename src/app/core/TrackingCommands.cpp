#include "app/core/TrackingCommands.h"

#include "app/commands/CommandTable.h"
#include "app/core/CZoetropeApp.h"
#include "app/core/CompositionCommands.h"

void RegisterTrackingCommands(CommandTable& table) {
  // Both are Layer menu items: the layer carries them out as its context menu does, and they need
  // a layer that shows a clip and a tracker somewhere in the project.
  table.Register(
      "tracking", {cmd_StabilizeLayer, cmd_MatchMoveLayer},
      [](CommandT command, void*) { ApplyLayerMenuCommand(command); },
      [](CommandT command, CommandStatus& status) {
        bool enabled = false, checked = false;
        FindLayerMenuStatus(command, enabled, checked);
        status.enabled = enabled;
        status.usesMark = true;
        status.mark = checked ? kCheckMarkChar : 0;
      });
}
