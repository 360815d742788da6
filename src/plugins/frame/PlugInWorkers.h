// The workers a plug-in splits its own passes across: rows or columns of its own buffers, with no
// host callback from any of them (the host's abort is polled on the calling thread, the only one
// the host calls from). Linked into a program (the tests, the benchmarks) they are the program's
// row workers, whatever count it set; loaded as its own DLL the plug-in has its own copy of them,
// sized on first use as the program sizes its own, one a core. A count of 1 runs everything on
// the calling thread.
#pragma once

#include "pixel/common/RowBands.h"

namespace frame {

// Call from the host's thread only.
pixel::RowBands& PlugInWorkers();

// Whether this code runs from a module of its own (a plug-in DLL), not linked into the program;
// a DLL is then pinned, never to be unloaded, as the workers it starts wait in its code.
bool LoadedAsOwnModule();

}  // namespace frame
