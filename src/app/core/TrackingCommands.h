// The tracking family's menu commands: Stabilize and Match Move on the front composition's current
// layer, each with the tracker dialog of its form.
#pragma once

#include "platform/classlib/LCommander.h"

class CommandTable;

enum : CommandT {
  cmd_StabilizeLayer = 8340,
  cmd_MatchMoveLayer = 8341,
};

void RegisterTrackingCommands(CommandTable& table);
