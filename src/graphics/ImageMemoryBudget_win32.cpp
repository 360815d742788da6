/*
 * Supplies the Windows answer to each step of the budget probe; a size beyond SIZE_T counts as
 * refused, not truncated.
 */
#include <windows.h>

#include "graphics/ImageMemoryBudget.h"

WorkingSetService& PlatformWorkingSetService() {
  struct ProcessWorkingSet : WorkingSetService {
    bool SetWorkingSetSize(UInt64 bytes) override {
      if (bytes > UInt64(SIZE_MAX)) return false;
      return SetProcessWorkingSetSize(GetCurrentProcess(), SIZE_T(bytes), SIZE_T(bytes)) != 0;
    }
  };
  static ProcessWorkingSet service;
  return service;
}
