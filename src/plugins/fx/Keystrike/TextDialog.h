// The "Text to Display" dialog over a copy of the 516-byte record (TextDialog_win32.cpp; builds
// without windows have none).
#pragma once

#include <cstdint>
#include <string>

namespace fx {

// True when OK wrote the edited copy back over record.
bool RunKeystrikeDialog(void* owner, uint8_t* record);

// The system's font chooser over the scalable screen fonts, from `face` (Arial where empty): the
// chosen face's name (at most 31 characters) into chosen; false when cancelled. Both text
// effects' dialogs use it.
bool ChooseFaceName(void* owner, const std::string& face, std::string* chosen);

}  // namespace fx
