// The window output's presenter (platform/movie/VideoOutput.h): a begun output shows its world in
// a plain top-level window titled "Video Output", in the screen's bottom right corner, that never
// takes the activation from the program's windows. It shows what is drawn into the world about
// twenty times a second; ending the output closes it.
#pragma once

void InstallWin32VideoOutputWindow();
