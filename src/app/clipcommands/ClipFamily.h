// The clip family in the command table: New Clip..., Clip Settings..., Clip Proxy Settings...,
// Load Frames..., Replace Footage... and Revert Clip... (with their bin-row twins), carried out for
// the application handed in; after each, also one that failed, the project's windows follow.
#pragma once

#include <functional>

class CommandTable;
class LCommander;

void RegisterClipCommands(CommandTable& table, LCommander& app,
                          std::function<void()> syncProjectWindows);
