// The shell family in the command table: Purge All Caches, the monitor's lookup table (Enable LUT,
// Set LUT...) and the help file's Contents, Search and Index, over the help connection and the
// lookup table the application hands in.
#pragma once

#include <functional>

#include "platform/classlib/LCommander.h"

class AppHelp;
class CommandTable;
class MonitorLUT;

enum : CommandT {
  cmd_PurgeAllCaches = 7080,
  cmd_EnableLUT = 8385,
  cmd_SetLUT = 8386,
  cmd_HelpContents = 13300,
  cmd_HelpSearch = 13301,
  cmd_HelpIndex = 13302,
};

// `monitorLUT` answers the application's table now: null before it is made and after the quit.
void RegisterShellCommands(CommandTable& table, AppHelp& help,
                           std::function<MonitorLUT*()> monitorLUT);
