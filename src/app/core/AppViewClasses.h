#pragma once

// Registers every pane class the program's resources name, so a window or dialog read from its
// resource finds its panes' makers.
void RegisterAppViewClasses();
