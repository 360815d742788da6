// The project family in the command table: New Project (the open project closed first, asking
// about its changes), Open..., Import Footage..., Show Project Window, and Save, Save As... and
// Save a Copy As..., which reach the application only without a frame pixel record to save and are
// off there.
#pragma once

#include "platform/classlib/LCommander.h"

class CommandTable;
class CZoetropeApp;

enum : CommandT {
  cmd_Save = 105,
  cmd_SaveAs = 106,
  cmd_SaveACopyAs = 118,
  cmd_NewProject = 1292,
  cmd_ShowProjectWindow = 1260,
  cmd_ImportFootage = 1285,
};

void RegisterProjectCommands(CommandTable& table, CZoetropeApp& app);
