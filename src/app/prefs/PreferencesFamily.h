// The preferences family in the command table: Preferences... opens the dialog under the
// application handed in, on the panel it was last closed on (`lastPanel`, the caller's, which
// outlives the table).
#pragma once

#include "platform/classlib/LCommander.h"

class CommandTable;

enum : CommandT { cmd_Preferences = 6565 };

void RegisterPreferencesCommands(CommandTable& table, LCommander& app, SInt32& lastPanel);
