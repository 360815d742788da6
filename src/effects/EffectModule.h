// Binding an effect node's plug-in library: the library loaded with the system's error boxes
// suppressed and its entry point looked up. The library stays loaded for the program's life.
#pragma once

#include <string>

#include "platform/pfsdk/PFInterface.h"

enum : int {
  kEffectModuleNoEntry = -2802,   // the library has no such entry point
  kEffectModuleNotLoaded = -2804  // the library does not load
};

// 0 with the entry, or one of the codes above with `entry` null and `why` saying which library and
// entry point failed.
int LoadEffectModule(const std::string& path, const std::string& entryName, PF_EffectEntry& entry,
                     std::string& why);
