// The windows a project's composition shows in besides its composition window: its timeline,
// opened when a project file read says the composition's window was open or from Windows >
// Timeline (1261), and closed with the project document.
#pragma once

#include "platform/classlib/LCommander.h"

enum : CommandT { cmd_ShowTimelineWindow = 1261 };

void InstallCompositionWindows();
// Windows > Timeline: the timeline of the project's composition, opened or brought forward;
// false without a composition or a screen.
bool ShowTimelineWindow();
