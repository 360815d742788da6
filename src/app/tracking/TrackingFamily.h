// The tracking family's commands: Stabilize and Match Move on the front composition's current
// layer, Layer menu items, in the command table, carried out through the context it is handed.
#pragma once

#include "app/tracking/TrackingContext.h"
#include "platform/classlib/LCommander.h"

class CommandTable;

enum : CommandT {
  cmd_StabilizeLayer = 8340,
  cmd_MatchMoveLayer = 8341,
};

void RegisterTrackingCommands(CommandTable& table, const TrackingContext& context);
