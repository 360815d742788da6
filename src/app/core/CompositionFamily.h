// The composition family in the program: its Composite menu commands (New Composite, Make
// Composite, Composite Settings..., Replace Layer..., Preview Web and DV, Render Composite...) in
// the command table, and the context its commands, dialogs and windows are handed (the
// application as the dialogs' super commander, the rotospline palette that lists a layer, the
// super clone's arrows over a composition window, the tracking family's context).
#pragma once

#include "app/composition/CompositionContext.h"

class CZoetropeApp;
class CommandTable;

// The menu tells the application to update its items after each of them.
void RegisterCompositionCommands(CommandTable& table, CZoetropeApp& app);
// The composition windows family: Windows > Composite, Timeline and Curve Editor (checked while
// theirs is the front document), the Timeline/Composite toggle (its item naming the window it
// brings) and Preview Selected (the player's playback over the in and out points).
void RegisterCompositionWindowCommands(CommandTable& table);

CompositionContext ProgramCompositionContext();
