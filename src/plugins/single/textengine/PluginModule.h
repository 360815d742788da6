// The plug-in's own module, recorded when the library is loaded: its dialogs and bitmaps are
// resources of the DLL, not of the program.
#pragma once

namespace text {

// The module handle (an HINSTANCE on Windows; null elsewhere and before the library was loaded).
void* PluginModule();

}  // namespace text
