#include "plugins/single/textengine/Messages.h"

#include <windows.h>

namespace text {

void SystemAlert(const char* message) {
  MessageBoxA(GetActiveWindow(), message, "Vistrel", MB_OK | MB_ICONWARNING | MB_TASKMODAL);
}

}  // namespace text
