// The windows a project's composition shows in. Until the composition window exists, that is its
// timeline, opened when a project file read says the composition's window was open, and closed
// with the project document.
#pragma once

void InstallCompositionWindows();
