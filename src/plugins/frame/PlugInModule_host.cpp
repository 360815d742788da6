#include "plugins/frame/PlugInWorkers.h"

namespace frame {

// No plug-in DLLs on the host build: the code is always linked into a test program.
bool LoadedAsOwnModule() { return false; }

}  // namespace frame
