// Builds without a module of their own (Linux): no resource, no windows; ticks from the clock.
#include "plugins/AELib/GlobalMgr.h"

#include <chrono>

namespace aelib::platform {

bool OwnPiPL(const uint8_t*&, size_t&) { return false; }
void* WindowOfDC(void*) { return nullptr; }
void Beep() {}
void* ModuleHandle() { return nullptr; }
uint32_t Ticks() {
  using namespace std::chrono;
  return uint32_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

}  // namespace aelib::platform
