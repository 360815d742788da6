#include "plugins/single/textengine/Messages.h"

#include "plugins/single/textengine/EngineErrors.h"

namespace text {

void ShowMessage(AlertFn alert, int32_t code, const char* message) {
  if (code == kErrFatal) throw INErr{kErrFatal};
  if (alert) alert(message);
}

#if !defined(_WIN32)
void SystemAlert(const char*) {}
#endif

}  // namespace text
