#include "app/tracking/TrackingFamily.h"

#include "app/commands/CommandTable.h"

void RegisterTrackingCommands(CommandTable& table, const TrackingContext& context) {
  // Both are Layer menu items: the layer carries them out as its context menu does, and they need
  // a layer that shows a clip and a tracker somewhere in the project.
  table.Register(
      "tracking", {cmd_StabilizeLayer, cmd_MatchMoveLayer},
      [obey = context.obeyLayerCommand](CommandT command, void*) {
        if (obey) obey(command);
      },
      [status = context.layerCommandStatus](CommandT command, CommandStatus& out) {
        bool enabled = false, checked = false;
        if (status) status(command, enabled, checked);
        out.enabled = enabled;
        out.usesMark = true;
        out.mark = checked ? kCheckMarkChar : 0;
      });
}
