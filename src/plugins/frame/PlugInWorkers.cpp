#include "plugins/frame/PlugInWorkers.h"

namespace frame {

pixel::RowBands& PlugInWorkers() {
  pixel::RowBands& workers = pixel::RowBands::Get();
  // The DLL's copy starts at one thread; a program's copy is the program's to size.
  if (!workers.Sized() && LoadedAsOwnModule()) workers.SetThreads(pixel::ProcessorRowThreads());
  return workers;
}

}  // namespace frame
