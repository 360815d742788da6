// Splitting a command line into paths: blanks separate them, a double quote opens a run that keeps
// its blanks, and each path is cut to the buffer it is copied into.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/toolbox/MacTypes.h"

// Copies the next token of `text` into `token` (at most size - 1 characters, then a zero byte;
// further characters of the token are read and dropped) and returns the rest of the text, starting
// at the separating blank or at the end. Only the space character separates.
const char* NextCommandLineToken(const char* text, char* token, SInt32 size);

// Every path of a command line in order, as the program opens them: tokens of at most 259
// characters, up to the first empty one.
std::vector<std::string> SplitCommandLinePaths(const char* text);

// A path made absolute against the current directory (Windows' full-path rules on Windows).
std::string MakeAbsolutePath(const std::string& path);
