// The effects family in the command table: Windows > Effects Controls shows or hides the effect
// controls palette; Effects > Repeat Effect applies the last effect again, its item naming it.
// The Effects menu's own items, one a loaded plug-in, stay the application's.
#pragma once

class CommandTable;
class CZoetropeApp;

void RegisterEffectCommands(CommandTable& table, CZoetropeApp& app);
