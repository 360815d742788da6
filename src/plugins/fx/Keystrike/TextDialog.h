// The "Text to Display" dialog over a copy of the 516-byte record (TextDialog_win32.cpp; builds
// without windows have none).
#pragma once

#include <cstdint>

namespace fx {

// True when OK wrote the edited copy back over record.
bool RunKeystrikeDialog(void* owner, uint8_t* record);

}  // namespace fx
