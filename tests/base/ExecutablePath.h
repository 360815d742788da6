// The full native path of the running program, as the program finds its own resource file.
#pragma once

#include <string>

std::string GetExecutablePath();
