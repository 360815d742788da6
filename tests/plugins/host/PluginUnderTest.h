// The plug-in a test program links, named by the program's build in a generated source, so that
// the frame tests every plug-in shares are compiled once and linked into each program (they reach
// the plug-in through EffectMain, which the program links exactly once).
#pragma once

#include <cstdint>

namespace pftest {

// The deliverable's name, as in the table of deliverables.
extern const char* const kPluginUnderTest;
// The selectors it answers beyond ABOUT, GLOBAL_SETUP, GLOBAL_SETDOWN, PARAMS_SETUP and RENDER.
extern const int32_t kPluginAnswered[];
extern const int kPluginAnsweredCount;

}  // namespace pftest
